#pragma once
// The two handler interfaces of the virtual file system. FileAccessorHandler performs file I/O on an
// opened entry; FileSystemHandler adds the path and entry operations of one mounted file system (local
// files, memory files, archives, the asset catalog). Handlers never throw: they answer false, 0, an empty
// text or the empty time and leave the reason in the entry's status.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

#include <atomic>
#include <cstdint>

class FilePathEntry;
class FileEnumerationList;

class FileAccessorHandler
{
public:
    FileAccessorHandler() = default;
    FileAccessorHandler(const FileAccessorHandler&) = delete;
    FileAccessorHandler& operator=(const FileAccessorHandler&) = delete;
    virtual ~FileAccessorHandler() = default;

    // On success the entry's file is set and the entry is bound to this object.
    virtual bool Open(FilePathEntry& entry, FileOpenMode mode) = 0;
    virtual bool ReadAt(FilePathEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead) = 0;
    virtual bool Read(FilePathEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead) = 0;
    virtual bool WriteAt(FilePathEntry& entry, uint64_t position, uint64_t size, const void* data,
                         uint64_t& bytesWritten) = 0;
    virtual bool Write(FilePathEntry& entry, uint64_t size, const void* data, uint64_t& bytesWritten) = 0;
    // Clears the entry's file.
    virtual bool Close(FilePathEntry& entry) = 0;
    virtual bool Seek(FilePathEntry& entry, int64_t offset, FileSeekOrigin origin) = 0;
    virtual int64_t Position(FilePathEntry& entry) = 0;
    virtual bool SetLength(FilePathEntry& entry, uint64_t length) = 0;
    virtual uint64_t Size(FilePathEntry& entry) = 0;
};

class FileSystemHandler : public FileAccessorHandler
{
public:
    // Does this handler own the path?
    virtual bool IsHandled(const char* path) = 0;
    virtual core::string ToAbsolutePath(const char* path) = 0;
    virtual bool IsAbsolutePath(const char* path) = 0;
    // Makes this handler the entry's handler and accessor; may rewrite the path and hand the entry on.
    virtual void Bind(FilePathEntry& entry) = 0;
    // The entry leaves this handler.
    virtual void Release(FilePathEntry& entry) = 0;
    virtual const char* GetName() = 0;

    // The defaults below answer as a handler that does not implement the operation: most set the status
    // NotSupported and answer false.
    virtual bool GetParentPath(const char* path, core::string& parent);
    virtual const char* GetLastPathComponent(const char* path);
    virtual bool IsDirectory(FilePathEntry& entry) = 0;
    virtual bool HasMarkAttribute(FilePathEntry& entry);
    virtual bool IsSymbolicLink(FilePathEntry& entry);
    virtual bool IsReadOnly(FilePathEntry& entry);
    virtual DateTime GetLastModificationTime(FilePathEntry& entry);
    virtual bool IsLocked(FilePathEntry& entry);
    virtual bool SetAttributes(FilePathEntry& entry, uint32_t mask, uint32_t value);
    virtual bool CreateAsFile(FilePathEntry& entry);
    virtual bool CreateAsDirectory(FilePathEntry& entry) = 0;
    virtual bool Delete(FilePathEntry& entry, bool recursive) = 0;
    virtual bool DeleteRecursively(FilePathEntry& entry);
    virtual bool ResolveRealPath(FilePathEntry& entry, FilePathEntry& resolved);
    virtual bool Lock(FilePathEntry& entry, FileLockMode mode);
    virtual bool SetReadOnly(FilePathEntry& entry, bool readOnly);
    // Both entries belong to this handler.
    virtual bool Copy(FilePathEntry& source, FilePathEntry& destination);
    virtual bool Move(FilePathEntry& source, FilePathEntry& destination);
    virtual bool IsPresent(FilePathEntry& entry, uint32_t options);
    // The file that really holds the entry's bytes, and where in it.
    virtual bool GetFileLocation(FilePathEntry& entry, core::string& path, uint64_t& offset, uint64_t& size) = 0;
    // Appends the folder's items to records; with kEnumerateSizeOnly file sizes are added to *totalSize
    // (when given) instead.
    virtual bool Enumerate(const char* path, FileEnumerationList& records, bool recursive, uint64_t* totalSize,
                           uint32_t flags) = 0;
    virtual bool Touch(FilePathEntry& entry);
    virtual bool Exists(FilePathEntry& entry) = 0;
    // Does this handler resolve relative paths itself?
    virtual bool IsLocal();

    // Files opened through a FileAccessor on this handler and not closed yet. The virtual file system
    // does not unmount a handler that has any: their accessors would reach it after its owner freed it.
    void AddOpenFile() { m_OpenFiles.fetch_add(1, std::memory_order_relaxed); }
    void RemoveOpenFile() { m_OpenFiles.fetch_sub(1, std::memory_order_relaxed); }
    uint32_t GetOpenFileCount() const { return m_OpenFiles.load(std::memory_order_relaxed); }

private:
    std::atomic<uint32_t> m_OpenFiles{0};
};
