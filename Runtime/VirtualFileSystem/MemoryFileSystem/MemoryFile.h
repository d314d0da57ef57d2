#pragma once
// An open memory file: a position over shared contents, in one open mode. One thread uses it at a time.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/VirtualFileSystem/IFile.h"

class MemoryFileData;

class MemoryFile : public IFile
{
public:
    // Takes one reference on the contents; with null contents the file makes growable contents of its own.
    MemoryFile(MemLabelId label, MemoryFileData* contents, FileOpenMode mode);
    ~MemoryFile() override;

    bool IsValid() override { return m_Contents != nullptr; }
    // Releases the contents.
    bool Close() override;
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t& bytesWritten) override;
    bool Write(uint64_t size, const void* data, uint64_t& bytesWritten) override;
    bool Seek(int64_t offset, FileSeekOrigin origin) override;
    int64_t Position() override { return (int64_t)m_Position; }
    bool SetLength(uint64_t length) override;
    uint64_t Size() override;

    MemoryFileData* GetContents() const { return m_Contents; }

private:
    MemoryFileData* m_Contents;
    FileOpenMode m_Mode;
    MemLabelId m_Label;
    uint64_t m_Position;
};
