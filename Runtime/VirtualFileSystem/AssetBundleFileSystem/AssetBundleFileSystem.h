#pragma once
// The one handler for paths under "archive:/": the archives of loaded asset bundles, served through an
// inner ArchiveFileSystem. It is in the virtual file system exactly while it serves an archive (or a
// redirect). Entries never stay bound to it: Bind hands them to the inner handler or to the handler of a
// redirect target. Created on first use; ended at engine shutdown.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

#include <string>
#include <unordered_map>

class ArchiveFileSystem;
class ArchiveStorageReader;

class AssetBundleFileSystem : public FileSystemHandler
{
public:
    explicit AssetBundleFileSystem(MemLabelId label);
    ~AssetBundleFileSystem() override;

    // The reader's mount prefix is set by the caller; the caller keeps the reader.
    bool AddArchive(ArchiveStorageReader* reader);
    void RemoveArchive(ArchiveStorageReader* reader);
    bool IsMounted() const { return m_Mounted; }

    bool IsHandled(const char* path) override;
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override { return IsHandled(path); }
    void Bind(FilePathEntry& entry) override;
    void Release(FilePathEntry&) override {}
    const char* GetName() override { return "ArchiveRedirect"; }
    bool GetFileLocation(FilePathEntry& entry, core::string& path, uint64_t& offset, uint64_t& size) override;
    bool IsPresent(FilePathEntry& entry, uint32_t options) override;

    // Entries are handed on in Bind, so these never see one of their own.
    bool Open(FilePathEntry&, FileOpenMode) override { return false; }
    bool ReadAt(FilePathEntry&, uint64_t, uint64_t, void*, uint64_t&) override { return false; }
    bool Read(FilePathEntry&, uint64_t, void*, uint64_t&) override { return false; }
    bool WriteAt(FilePathEntry&, uint64_t, uint64_t, const void*, uint64_t&) override { return false; }
    bool Write(FilePathEntry&, uint64_t, const void*, uint64_t&) override { return false; }
    bool Close(FilePathEntry&) override { return false; }
    bool Seek(FilePathEntry&, int64_t, FileSeekOrigin) override { return false; }
    int64_t Position(FilePathEntry&) override { return 0; }
    bool SetLength(FilePathEntry&, uint64_t) override { return false; }
    uint64_t Size(FilePathEntry&) override { return 0; }
    bool IsDirectory(FilePathEntry&) override { return false; }
    bool CreateAsDirectory(FilePathEntry&) override { return false; }
    bool Delete(FilePathEntry&, bool) override { return false; }
    bool Enumerate(const char*, FileEnumerationList&, bool, uint64_t*, uint32_t) override { return false; }
    bool Exists(FilePathEntry&) override { return false; }

private:
    // The path after "archive:/" and any further slashes.
    static std::string RedirectKey(const char* path);
    void UnmountIfUnused();

    std::unordered_map<std::string, std::string> m_Redirects;
    ArchiveFileSystem* m_Inner;
    bool m_Mounted;
    Mutex m_Mutex;
    MemLabelId m_Label;
};

extern const char kAssetBundleArchivePrefix[]; // "archive:/"

AssetBundleFileSystem* GetAssetBundleFileSystem();
