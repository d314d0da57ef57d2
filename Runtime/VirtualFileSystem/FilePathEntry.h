#pragma once
// A path bound to the handler that owns it: the unit every file-system operation works on. The path
// buffer is fixed so that entries live on the stack; binding allocates nothing beyond what a handler does
// in Bind. One thread uses an entry at a time.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

#include <cstdint>

class FileAccessor;
class FileAccessorHandler;
class FileSystemHandler;

class FilePathEntry
{
public:
    FilePathEntry();
    explicit FilePathEntry(const char* path);
    // Copies re-bind: the copy has no open file and status None.
    FilePathEntry(const FilePathEntry& other);
    FilePathEntry& operator=(const FilePathEntry& other);
    ~FilePathEntry();

    // Binds the entry to the handler that owns the path. A path longer than kFilePathMaxLength is refused:
    // the entry stays empty and unbound with status Failed, so that no operation reaches a shorter path.
    void Set(const char* path);

    const char* GetPath() const { return m_Path; }
    // The text after the last "/" (else after the last "\\", else the whole path).
    const char* GetFileName() const;

    FileSystemHandler* GetHandler() const { return m_Handler; }
    FileAccessorHandler* GetAccessor() const { return m_Accessor; }
    bool IsBound() const { return m_Handler != nullptr; }
    // Bind calls this; an entry over an IFile has an accessor and no handler.
    void SetHandler(FileSystemHandler* handler, FileAccessorHandler* accessor)
    {
        m_Handler = handler;
        m_Accessor = accessor;
    }

    // Per-open state kept by the accessor while the entry is open.
    void* GetFile() const { return m_File; }
    void SetFile(void* file) { m_File = file; }

    FileSystemError GetStatus() const { return m_Status; }
    void SetStatus(FileSystemError status) { m_Status = status; }

    // Forwarders to the owning handler; false or 0 when the entry is unbound.
    bool Exists();
    bool IsDirectory();
    bool IsExistingDirectory();
    bool Delete(bool recursive);
    bool CreateAsDirectory();
    bool CreateAsFile();
    bool SetAttributes(uint32_t mask, uint32_t value);
    bool IsLocked();
    bool GetFileLocation(core::string& path, uint64_t& offset, uint64_t& size);
    // Asks the accessor, not the handler.
    uint64_t Size();
    // On success, a given accessor becomes a view of the locked file so that the caller can read and write
    // it; the entry keeps ownership of the open file.
    bool Lock(FileLockMode mode, FileAccessor* accessor = nullptr);

private:
    void Reset();
    void CopyFrom(const FilePathEntry& other);

    char m_Path[kFilePathBufferSize];
    FileSystemHandler* m_Handler;
    FileAccessorHandler* m_Accessor;
    void* m_File;
    FileSystemError m_Status;
};
