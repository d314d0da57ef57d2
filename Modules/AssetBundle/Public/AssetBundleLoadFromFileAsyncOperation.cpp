/*
 * Runs a whole file load in one call: Run tries the archive in place, feeds the file piecewise to
 * the base class if it must be converted, and always ends in Complete.
 */
#include "Modules/AssetBundle/Public/AssetBundleLoadFromFileAsyncOperation.h"

#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

AssetBundleLoadFromFileAsyncOperation::AssetBundleLoadFromFileAsyncOperation(MemLabelId label)
    : AssetBundleLoadFromStreamAsyncOperation(label)
{
}

void AssetBundleLoadFromFileAsyncOperation::SetPath(const core::string& path)
{
    m_Path = path;
    SetAssetBundleName(GetLastPathNameComponent(path));
}

void AssetBundleLoadFromFileAsyncOperation::Run()
{
    if (OpenArchiveFromPath(m_Path, m_Offset) == kMustConvert)
        StreamFile();
    Complete();
}

void AssetBundleLoadFromFileAsyncOperation::StreamFile()
{
    // Has to precede the first FeedData, as Run finishes the load right after this method returns.
    SetConvertOnThread(false);
    FileAccessor file;
    if (!file.Open(GetFileSystemResolvedPath(m_Path).c_str(), kFileOpenRead))
        return;
    const uint64_t size = file.Size();
    if (file.Seek(static_cast<int64_t>(m_Offset), kFileSeekBegin))
    {
        dynamic_array<uint8_t> buffer(kMemTempAlloc);
        // A 1000-byte file gets a 1000-byte buffer, a 300 KiB file one of 128 KiB, and an empty
        // file one byte, so the read length is never zero.
        buffer.resize_uninitialized(static_cast<size_t>(size < kReadPieceSize ? (size > 0 ? size : 1) : kReadPieceSize));
        for (;;)
        {
            uint64_t read = 0;
            if (!file.Read(buffer.size(), buffer.data(), read) || read == 0)
            {
                FinishFeeding();
                break;
            }
            if (!FeedData(buffer.data(), static_cast<size_t>(read)))
                break;
        }
    }
    file.Close();
}

void AssetBundleLoadFromFileAsyncOperation::Complete()
{
    if (!Finish())
        LogResult();
    // Comes last, since this may drop the final reference and destroy the operation.
    ReleaseOwnReference();
}
