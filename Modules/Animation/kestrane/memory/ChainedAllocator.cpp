#include "Modules/Animation/kestrane/memory/ChainedAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <algorithm>

namespace kestrane
{
namespace memory
{
static uint64_t ChainRoundUp(uint64_t value, uint64_t alignment)
{
    return alignment > 1 ? (value + alignment - 1) & ~(alignment - 1) : value;
}

static uint8_t* ChainAlignAddress(uint8_t* address, uint64_t alignment)
{
    const uintptr_t value = reinterpret_cast<uintptr_t>(address);
    return address + (ChainRoundUp(value, alignment) - value);
}

ChainedAllocator::Block* ChainedAllocator::MakeBlock(uint64_t capacity, uint64_t alignment)
{
    // The block itself is aligned to the request when that is above 16, so that the padding counted in
    // the allocation always covers the distance from the header to start.
    const uint64_t slack = std::max<uint64_t>(alignment, 16);
    const uint64_t bytes = ChainRoundUp(kHeaderSize, slack) + ChainRoundUp(capacity, slack);
    if (bytes < capacity)
        return nullptr;
    void* memory = AllocateWithLabel((size_t)bytes, (size_t)slack, m_Label, 0, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    Block* block = static_cast<Block*>(memory);
    block->next = nullptr;
    block->capacity = capacity;
    block->start = ChainAlignAddress(static_cast<uint8_t*>(memory) + kHeaderSize, alignment);
    return block;
}

void ChainedAllocator::Append(Block* block)
{
    // What remains of the current block is given up.
    if (m_First == nullptr)
        m_First = block;
    else
        m_Current->next = block;
    m_Current = block;
    m_Position = block->start;
}

void* ChainedAllocator::Allocate(uint64_t size, uint64_t alignment)
{
    if (m_First != nullptr)
    {
        const uint64_t used = (uint64_t)(ChainAlignAddress(m_Position, alignment) - m_Current->start);
        if (used <= m_Current->capacity && size <= m_Current->capacity - used)
        {
            uint8_t* result = m_Current->start + used;
            m_Position = result + size;
            return result;
        }
    }
    Block* block = MakeBlock(std::max(m_BlockSize, size), alignment);
    if (block == nullptr)
        return nullptr;
    Append(block);
    m_Position = block->start + size;
    return block->start;
}

void ChainedAllocator::Reserve(uint64_t size)
{
    if (size == 0)
        return;
    // The first block is exactly the reserved size; a later one is at least an ordinary block.
    const uint64_t capacity = m_First == nullptr ? size : std::max(m_BlockSize, size);
    Block* block = MakeBlock(capacity, 16);
    if (block != nullptr)
        Append(block);
}

void ChainedAllocator::Reset()
{
    for (Block* block = m_First; block != nullptr;)
    {
        Block* next = block->next;
        FreeWithLabel(block, m_Label);
        block = next;
    }
    m_First = m_Current = nullptr;
    m_Position = nullptr;
}
} // namespace memory
} // namespace kestrane
