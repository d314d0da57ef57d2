#pragma once
// The stream operation fed from a local file, run to completion on the calling thread: an archive that
// reads in place opens directly; any other is read in pieces of up to 128 KiB and converted.

#include "Modules/AssetBundle/Public/AssetBundleLoadFromStreamAsyncOperation.h"

class AssetBundleLoadFromFileAsyncOperation : public AssetBundleLoadFromStreamAsyncOperation
{
public:
    static constexpr uint64_t kReadPieceSize = 0x20000;

    explicit AssetBundleLoadFromFileAsyncOperation(MemLabelId label);

    // The display name becomes the path's last component.
    void SetPath(const core::string& path);
    void SetOffset(uint64_t offset) { m_Offset = offset; }
    // Opens or converts, then loads the bundle; drops the operation's own reference at the end.
    void Run();

private:
    void StreamFile();
    void Complete();

    core::string m_Path;
    uint64_t m_Offset = 0;
};
