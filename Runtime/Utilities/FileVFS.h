#pragma once
// The engine's handle to one open file, over the virtual file system: sequential and positioned reads and
// writes, advisory locks. A failed open leaves it closed and ready for another open.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

#include <cstdint>

class FileAccessor;
class FilePathEntry;

class File
{
public:
    enum OpenFlags
    {
        // Up to 5 attempts to open, 0.2 seconds apart.
        kRetryOpen = 2,
    };

    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // Resolves the path through the virtual file system.
    bool Open(const core::string& path, FileOpenMode permission, uint32_t flags = 0);
    bool Open(const FilePathEntry& entry, FileOpenMode permission, uint32_t flags = 0);
    // Logs "Closing file <path>" when the file system fails to close it.
    bool Close();

    // Bytes read; afterwards the position is the given position plus the count.
    uint64_t Read(uint64_t position, void* buffer, uint64_t size);
    // Bytes read at the current place.
    uint64_t Read(void* buffer, uint64_t size);
    // True when all bytes were written.
    bool Write(const void* buffer, uint64_t size);
    uint64_t GetFileLength();
    // Shared, exclusive or unlock, through the file's own file system; local files use non-blocking
    // advisory locks, and unlocking closes the file.
    bool Lock(FileLockMode mode);

    bool IsValid() const { return m_Entry != nullptr && m_Accessor != nullptr; }
    uint64_t GetPosition() const { return m_Position; }
    const core::string& GetPath() const { return m_Path; }

private:
    void Release();

    FilePathEntry* m_Entry = nullptr;
    FileAccessor* m_Accessor = nullptr;
    uint64_t m_Position = 0;
    core::string m_Path;
};
