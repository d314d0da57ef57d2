#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <algorithm>
#include <cstring>

void MemoryCacheReader::ReadUncached(void* dst, size_t position, size_t size)
{
    memcpy(dst, m_Data->data() + position, size);
}

void MemoryCacheReader::LockBlock(size_t index, uint8_t*& start, uint8_t*& end)
{
    ++m_LockCount;
    const size_t first = kBlockSize * index;
    if (first >= m_Data->size())
    {
        start = end = nullptr;
        return;
    }
    start = m_Data->data() + first;
    end = start + std::min(kBlockSize, m_Data->size() - first);
}

void MemoryCacheWriter::LockBlock(size_t index, uint8_t*& start, uint8_t*& end)
{
    ++m_LockCount;
    constexpr size_t kLarge = 0x40000000;
    constexpr size_t kStep = 0x10000000;
    size_t required = kBlockSize * index + kBlockSize;
    if (m_Data->size() >= kLarge)
    {
        // Past 1 GiB the array grows in 256 MiB steps instead of doubling.
        required = (required + kStep) / kStep * kStep;
        if (m_Data->capacity() < required)
            m_Data->reserve(required, true);
    }
    else if (required > m_Data->capacity())
        m_Data->reserve(std::max(required, m_Data->capacity() * 2), true);
    if (m_Data->size() < required)
        m_Data->resize_uninitialized(required);
    start = m_Data->data() + kBlockSize * index;
    end = start + kBlockSize;
}

bool MemoryCacheWriter::FinishWriting(size_t size)
{
    m_Data->resize_uninitialized(size);
    m_Data->shrink_to_fit();
    return true;
}

void MemoryCacherReadBlocks::LockBlock(size_t index, uint8_t*& start, uint8_t*& end)
{
    const size_t first = index * m_BlockSize;
    if (first >= m_Length)
    {
        start = end = nullptr;
        return;
    }
    start = m_Blocks[index];
    end = start + std::min(m_BlockSize, m_Length - first);
}

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemLabelId label) : m_Label(label), m_Blocks(label), m_Size(0)
{
    m_Blocks.reserve(256);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    for (uint8_t* block : m_Blocks)
        ZORVA_FREE(m_Label, block);
}

void BlockMemoryCacheWriter::LockBlock(size_t index, uint8_t*& start, uint8_t*& end)
{
    while (m_Blocks.size() < index + 1)
        m_Blocks.push_back(static_cast<uint8_t*>(ZORVA_MALLOC_ALIGNED(m_Label, kBlockSize, 16)));
    start = m_Blocks[index];
    end = start + kBlockSize;
}

bool BlockMemoryCacheWriter::FinishWriting(size_t size)
{
    const size_t keep = size / kBlockSize + 1;
    while (m_Blocks.size() > keep)
    {
        ZORVA_FREE(m_Label, m_Blocks.back());
        m_Blocks.pop_back();
    }
    // The reader asks for block 0 even of an empty stream.
    if (m_Blocks.empty())
        m_Blocks.push_back(static_cast<uint8_t*>(ZORVA_MALLOC_ALIGNED(m_Label, kBlockSize, 16)));
    m_Size = size;
    return true;
}
