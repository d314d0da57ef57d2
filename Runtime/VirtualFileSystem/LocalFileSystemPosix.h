#pragma once
// Local files on the POSIX calls. Every interruptible call is repeated while it fails with EINTR. An open
// entry holds a small cell with the file descriptor (-1 after a failed open) until Close.

#include "Runtime/VirtualFileSystem/LocalFileSystem.h"

#include <mutex>

class LocalFileSystemPosix : public LocalFileSystemHandler
{
public:
    LocalFileSystemPosix();
    ~LocalFileSystemPosix() override;

    bool Open(FilePathEntry& entry, FileOpenMode mode) override;
    bool ReadAt(FilePathEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool Read(FilePathEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    // One positioned read that leaves the file position alone, for readers that only ever read at explicit
    // positions and share the file between threads. Same answers as ReadAt.
    bool ReadAtWithoutSeek(FilePathEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead);
    // A read-only map of the whole open regular file as it is now, or null (empty, not a regular file, or the
    // map failed). The file must not shrink while mapped. Released with UnmapFile.
    const uint8_t* MapFile(FilePathEntry& entry, uint64_t& size);
    static void UnmapFile(const uint8_t* map, uint64_t size);
    bool WriteAt(FilePathEntry& entry, uint64_t position, uint64_t size, const void* data,
                 uint64_t& bytesWritten) override;
    bool Write(FilePathEntry& entry, uint64_t size, const void* data, uint64_t& bytesWritten) override;
    bool Close(FilePathEntry& entry) override;
    bool Seek(FilePathEntry& entry, int64_t offset, FileSeekOrigin origin) override;
    int64_t Position(FilePathEntry& entry) override;
    bool SetLength(FilePathEntry& entry, uint64_t length) override;
    uint64_t Size(FilePathEntry& entry) override;

    bool IsHandled(const char*) override { return true; }
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void Bind(FilePathEntry& entry) override;
    void Release(FilePathEntry&) override {}
    const char* GetName() override { return "Local"; }
    bool GetParentPath(const char* path, core::string& parent) override;
    const char* GetLastPathComponent(const char* path) override;
    bool IsDirectory(FilePathEntry& entry) override;
    bool HasMarkAttribute(FilePathEntry&) override { return false; }
    bool IsSymbolicLink(FilePathEntry& entry) override;
    bool IsReadOnly(FilePathEntry& entry) override;
    DateTime GetLastModificationTime(FilePathEntry& entry) override;
    bool IsLocked(FilePathEntry& entry) override;
    bool SetAttributes(FilePathEntry& entry, uint32_t mask, uint32_t value) override;
    bool CreateAsFile(FilePathEntry& entry) override;
    bool CreateAsDirectory(FilePathEntry& entry) override;
    bool Delete(FilePathEntry& entry, bool recursive) override;
    bool ResolveRealPath(FilePathEntry& entry, FilePathEntry& resolved) override;
    bool Lock(FilePathEntry& entry, FileLockMode mode) override;
    bool SetReadOnly(FilePathEntry& entry, bool readOnly) override;
    bool Copy(FilePathEntry& source, FilePathEntry& destination) override;
    bool Move(FilePathEntry& source, FilePathEntry& destination) override;
    bool IsPresent(FilePathEntry& entry, uint32_t options) override;
    bool GetFileLocation(FilePathEntry& entry, core::string& path, uint64_t& offset, uint64_t& size) override;
    bool Enumerate(const char* path, FileEnumerationList& records, bool recursive, uint64_t* totalSize,
                   uint32_t flags) override;
    bool Touch(FilePathEntry& entry) override;
    bool Exists(FilePathEntry& entry) override;
    bool IsLocal() override { return true; }

    core::string GetApplicationPath() override;
    core::string GetApplicationContentsPath() override;
    core::string GetManagedPath() override;
    core::string GetDataPath() override;
    core::string GetTemporaryCachePath() override;
    core::string GetUserAppDataPath() override;
    core::string GetUserConfigFolder() override;
    core::string GetLastErrorText() override { return core::string(); }
    bool GetAvailableDiskSpace(const char* path, uint64_t& bytes) override;

private:
    // Filled from HOME, else the user database, on the first "~" path.
    const core::string& GetHomeFolder();
    bool EnumerateInto(core::string& base, FileEnumerationList& records, bool recursive, uint64_t* totalSize,
                       uint32_t flags);

    core::string m_HomeFolder;
    std::once_flag m_HomeFolderOnce;
};
