#pragma once
// The open-file handle that readers and writers hold: its own copy of an entry, opened through the entry's
// accessor handler, which performs every operation. Destruction closes what was opened.

#include "Runtime/VirtualFileSystem/FilePathEntry.h"

#include <cstdint>

class FileAccessor
{
public:
    FileAccessor() = default;
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;
    ~FileAccessor();

    // The accessor's entry becomes a copy of the given one (or one made from the path) and is opened. The
    // accessor counts as opened from the attempt on, whatever its result.
    bool Open(const FilePathEntry& entry, FileOpenMode mode);
    bool Open(const char* path, FileOpenMode mode);
    // True when never opened; otherwise the accessor handler's answer. A second close reaches the handler
    // again, which finds no open file.
    bool Close();

    bool Read(uint64_t size, void* buffer, uint64_t& bytesRead);
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead);
    bool Write(uint64_t size, const void* data, uint64_t& bytesWritten);
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t& bytesWritten);
    bool Seek(int64_t offset, FileSeekOrigin origin);
    int64_t Position();
    bool SetLength(uint64_t length);
    uint64_t Size();

    FilePathEntry& GetEntry() { return m_Entry; }
    bool IsOpened() const { return m_Opened; }

private:
    friend class FilePathEntry;
    // Reads and writes the file that a locked entry holds open; the entry keeps ownership of it.
    void ViewOpenFile(const FilePathEntry& lockedEntry);

    // Counts the open file on its handler until the close.
    void CountOpenFile();
    void UncountOpenFile();

    FilePathEntry m_Entry;
    bool m_Opened = false;
    FileSystemHandler* m_CountedHandler = nullptr;
};
