/*
 * Moves bytes between a caller's buffer and shared contents, at a position of its own and within
 * the limits of the open mode. Read and Write are ReadAt and WriteAt at m_Position, and those two
 * leave the position just past the bytes moved, so positioned and sequential calls affect each
 * other. After Close the transfers fail and the size is 0.
 */
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MultiBlocksMemoryFileData.h"

MemoryFile::MemoryFile(MemLabelId label, MemoryFileData* contents, FileOpenMode mode)
    : m_Contents(contents), m_Mode(mode), m_Label(label), m_Position(0)
{
    // Contents made here already start with a count of 1, so only given contents need AddRef;
    // either way Close owes one Release.
    if (m_Contents)
        m_Contents->AddRef();
    else
        m_Contents = ZORVA_NEW(MultiBlocksMemoryFileData, label)(label, MultiBlocksMemoryFileData::kDefaultBlockSize);
}

MemoryFile::~MemoryFile()
{
    Close();
}

bool MemoryFile::Close()
{
    // The null check lets the destructor run after an explicit Close without a second Release.
    if (m_Contents)
    {
        m_Contents->Release();
        m_Contents = nullptr;
    }
    return true;
}

bool MemoryFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    bytesRead = 0;
    if (m_Contents == nullptr || m_Mode == kFileOpenWrite || m_Mode == kFileOpenAppend)
        return false;
    uint64_t count = m_Contents->Read(position, size, buffer);
    bytesRead = count;
    // With 10 bytes stored, an empty read succeeds at position 10 and fails at 11; neither moves
    // the position.
    if (count > 0)
    {
        m_Position = position + count;
        return true;
    }
    // Reading at the end is not an error.
    return position <= m_Contents->Size();
}

bool MemoryFile::Read(uint64_t size, void* buffer, uint64_t& bytesRead)
{
    return ReadAt(m_Position, size, buffer, bytesRead);
}

bool MemoryFile::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t& bytesWritten)
{
    bytesWritten = 0;
    if (m_Contents == nullptr || m_Mode == kFileOpenRead)
        return false;
    uint64_t count = m_Contents->Write(position, size, data);
    m_Position = position + count;
    bytesWritten = count;
    return true;
}

bool MemoryFile::Write(uint64_t size, const void* data, uint64_t& bytesWritten)
{
    return WriteAt(m_Position, size, data, bytesWritten);
}

bool MemoryFile::Seek(int64_t offset, FileSeekOrigin origin)
{
    uint64_t size = Size();
    int64_t target;
    if (!ComputeSeekTarget(offset, origin, m_Position, size, target))
        return false;
    // The end itself is a valid target, which appending needs; a refused seek keeps the old
    // position.
    if (target < 0 || (uint64_t)target > size)
        return false;
    m_Position = (uint64_t)target;
    return true;
}

bool MemoryFile::SetLength(uint64_t length)
{
    if (m_Contents == nullptr || m_Mode == kFileOpenRead)
        return false;
    m_Contents->SetSize(length);
    return true;
}

uint64_t MemoryFile::Size()
{
    return m_Contents ? m_Contents->Size() : 0;
}
