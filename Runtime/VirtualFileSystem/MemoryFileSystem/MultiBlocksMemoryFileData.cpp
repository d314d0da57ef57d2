/*
 * Maps each byte position to a block index and an offset inside that block, over a list in which a
 * null entry stands for a hole. Write and SetSize lengthen the list before they touch its entries,
 * and Read turns holes into zeros. Write and SetSize also keep the bytes past m_Size in an
 * allocated block at zero, so a later write or growth beyond the end has nothing to clear.
 * GetDataPointer leaves the mutex locked until ReleaseDataPointer, so the two calls must be paired
 * on one thread.
 */
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MultiBlocksMemoryFileData.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <algorithm>
#include <cstring>

MultiBlocksMemoryFileData::MultiBlocksMemoryFileData(MemLabelId label, uint64_t blockSize)
    : MemoryFileData(label), m_BlockSize(blockSize), m_Blocks(label), m_Size(0)
{
    m_Blocks.reserve(kBlocksReserved);
}

MultiBlocksMemoryFileData::~MultiBlocksMemoryFileData()
{
    ResizeBlockList(0);
}

// New entries are empty; blocks beyond the new count are freed.
void MultiBlocksMemoryFileData::ResizeBlockList(size_t count)
{
    // Takes no lock itself: Write and SetSize call it with the mutex held, and Clone calls it on a
    // copy that nobody else has seen yet.
    size_t old = m_Blocks.size();
    for (size_t i = count; i < old; ++i)
        ZORVA_FREE(GetMemoryLabel(), m_Blocks[i]);
    // The resize leaves new entries with arbitrary values. They must become null below, or Read
    // would take them for allocated blocks.
    m_Blocks.resize_uninitialized(count);
    for (size_t i = old; i < count; ++i)
        m_Blocks[i] = nullptr;
}

bool MultiBlocksMemoryFileData::GetDataPointer(void*& data)
{
    m_Mutex.Lock();
    if (m_Size == 0)
        data = nullptr;
    else if (m_Size <= m_BlockSize)
        data = m_Blocks[0];
    else
    {
        // This buffer is a snapshot, so changes made through it do not reach the blocks. Read
        // locks the mutex a second time, which works because it is recursive.
        data = ZORVA_MALLOC_ALIGNED(GetMemoryLabel(), (size_t)m_Size, 16);
        Read(0, m_Size, data);
    }
    return true;
}

void MultiBlocksMemoryFileData::ReleaseDataPointer(void* data)
{
    // A pointer other than the first block is a buffer made by GetDataPointer; the first block
    // itself stays with the file.
    if (data != nullptr && (m_Blocks.size() == 0 || data != m_Blocks[0]))
        ZORVA_FREE(GetMemoryLabel(), data);
    m_Mutex.Unlock();
}

uint64_t MultiBlocksMemoryFileData::Read(uint64_t position, uint64_t size, void* destination)
{
    Mutex::AutoLock lock(m_Mutex);
    if (position >= m_Size)
        return 0;
    size = std::min(size, m_Size - position);

    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t done = 0;
    while (done < size)
    {
        // Position 20000 with 8192-byte blocks gives index 2 and offset 3616, so at most 4576
        // bytes come from this block and the next turn starts at offset 0.
        uint64_t at = position + done;
        size_t index = (size_t)(at / m_BlockSize);
        uint64_t offset = at % m_BlockSize;
        uint64_t count = std::min(size - done, m_BlockSize - offset);
        const uint8_t* block = index < m_Blocks.size() ? m_Blocks[index] : nullptr;
        if (block)
            std::memcpy(out + done, block + offset, (size_t)count);
        else
            std::memset(out + done, 0, (size_t)count);
        done += count;
    }
    return size;
}

uint64_t MultiBlocksMemoryFileData::Write(uint64_t position, uint64_t size, const void* source)
{
    Mutex::AutoLock lock(m_Mutex);
    // The + 1 covers a partial last block. On an exact multiple it adds an empty entry: a write
    // ending at 8192 gives two entries, the second still null.
    size_t needed = (size_t)((position + size) / m_BlockSize + 1);
    if (m_Blocks.size() < needed)
        ResizeBlockList(needed);

    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t done = 0;
    while (done < size)
    {
        uint64_t at = position + done;
        size_t index = (size_t)(at / m_BlockSize);
        uint64_t offset = at % m_BlockSize;
        uint64_t count = std::min(size - done, m_BlockSize - offset);
        if (m_Blocks[index] == nullptr)
        {
            // Zeroed, so the unwritten part of a new block reads as zeros like a missing block.
            m_Blocks[index] = static_cast<uint8_t*>(ZORVA_MALLOC_ALIGNED(GetMemoryLabel(), (size_t)m_BlockSize, 16));
            std::memset(m_Blocks[index], 0, (size_t)m_BlockSize);
        }
        std::memcpy(m_Blocks[index] + offset, in + done, (size_t)count);
        done += count;
    }
    m_Size = std::max(m_Size, position + done);
    return done;
}

void MultiBlocksMemoryFileData::SetSize(uint64_t size)
{
    Mutex::AutoLock lock(m_Mutex);
    // Growing adds null entries but no storage. The + 1 also makes m_Blocks[last] below a valid
    // entry for an exact multiple and for size 0.
    ResizeBlockList((size_t)(size / m_BlockSize + 1));
    // Bytes past a shrunken end are cleared, so growing again later never brings old contents back.
    if (size < m_Size)
    {
        size_t last = (size_t)(size / m_BlockSize);
        uint64_t offset = size % m_BlockSize;
        if (m_Blocks[last])
            std::memset(m_Blocks[last] + offset, 0, (size_t)(m_BlockSize - offset));
    }
    m_Size = size;
}

uint64_t MultiBlocksMemoryFileData::Size()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Size;
}

MemoryFileData* MultiBlocksMemoryFileData::Clone()
{
    Mutex::AutoLock lock(m_Mutex);
    MultiBlocksMemoryFileData* copy = ZORVA_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, m_BlockSize);
    copy->ResizeBlockList(m_Blocks.size());
    for (size_t i = 0; i < m_Blocks.size(); ++i)
    {
        // A hole stays a hole in the copy, so cloning a sparse file allocates no more blocks than
        // the source has.
        if (m_Blocks[i] == nullptr)
            continue;
        copy->m_Blocks[i] = static_cast<uint8_t*>(ZORVA_MALLOC_ALIGNED(kMemFile, (size_t)m_BlockSize, 16));
        std::memcpy(copy->m_Blocks[i], m_Blocks[i], (size_t)m_BlockSize);
    }
    copy->m_Size = m_Size;
    return copy;
}

size_t MultiBlocksMemoryFileData::GetBlockEntryCount()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Blocks.size();
}

bool MultiBlocksMemoryFileData::IsBlockAllocated(size_t index)
{
    Mutex::AutoLock lock(m_Mutex);
    return index < m_Blocks.size() && m_Blocks[index] != nullptr;
}
