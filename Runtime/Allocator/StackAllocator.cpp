#include "Runtime/Allocator/StackAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
// The used-bytes half of the statistics word is 32 bits: a larger stack gets no memory, and the overflow
// label serves all its requests.
size_t LimitSize(size_t blockSize)
{
    return blockSize < (1ull << 32) ? blockSize : 0;
}
} // namespace

StackAllocator::StackAllocator(size_t blockSize, MemLabelId overflowLabel, const char* name, MemoryManager* manager)
    : BaseAllocator(name, true), m_CurrentSize(LimitSize(blockSize)), m_ConfiguredSize(LimitSize(blockSize)),
      m_OverflowLabel(overflowLabel), m_Manager(manager ? manager : &GetMemoryManager())
{
    m_Block = (char*)malloc(m_ConfiguredSize);
    if (!m_Block)
        m_CurrentSize = 0;
    m_End = m_Block;
    m_Limit = m_Block + m_CurrentSize;
    m_ReservedBytes = m_CurrentSize;
}

StackAllocator::~StackAllocator()
{
    free(m_Block);
}

BaseAllocator* StackAllocator::OverflowAllocator() const
{
    return m_Manager->GetAllocator(m_OverflowLabel);
}

void* StackAllocator::OverflowAllocate(size_t size, size_t alignment)
{
    BaseAllocator* overflow = OverflowAllocator();
    return overflow ? overflow->Allocate(size, std::max<size_t>(alignment, 16)) : nullptr;
}

void StackAllocator::DeallocateSlow(void* p)
{
    if (!p)
        return;
    if (!InStackMemory(p))
    {
        if (BaseAllocator* overflow = OverflowAllocator())
            overflow->Deallocate(p);
        return;
    }
    if (p == m_Top)
        PopTop();
    else
        ReleaseBlock((char*)p);
}

void StackAllocator::PopTop()
{
    Header& header = HeaderOf(m_Top);
    SubtractStats(header.sizeAndFreed >> 1);
    char* top = header.previous;
    for (; top && IsFreed(top); top = HeaderOf(top).previous)
        --m_MarkedBlocks;
    SetTop(top);
}

// A block below the top: marked, and counted until the pop that passes it. A block marked already is not
// counted twice.
void StackAllocator::ReleaseBlock(char* block)
{
    Header& header = HeaderOf(block);
    if (header.sizeAndFreed & 1)
        return;
    SubtractStats(header.sizeAndFreed >> 1);
    header.sizeAndFreed |= 1;
    ++m_MarkedBlocks;
}

void* StackAllocator::Reallocate(void* p, size_t size, size_t alignment)
{
    if (!p)
        return Allocate(size, alignment);
    if (!InStackMemory(p))
    {
        BaseAllocator* overflow = OverflowAllocator();
        return overflow ? overflow->Reallocate(p, size, std::max<size_t>(alignment, 16)) : nullptr;
    }

    size_t oldSize = SizeOf(p);
    size_t room = 0;
    if (m_Top)
    {
        char* topEnd = AlignUp(m_Top + SizeOf(m_Top), alignment);
        if (topEnd < m_Block + m_CurrentSize)
            room = (size_t)(m_Block + m_CurrentSize - topEnd);
    }
    bool aligned = ((uintptr_t)p & (alignment - 1)) == 0;
    if (aligned && (p == m_Top || size <= oldSize) && oldSize + room > size && size < (1u << 31))
    {
        Header& header = HeaderOf(p);
        header.sizeAndFreed = (uint32_t)(size << 1) | (header.sizeAndFreed & 1);
        if (p == m_Top)
            m_End = (char*)p + size;
        else
            SetEndBelowBlockAbove((char*)p);
        SubtractStats(oldSize); // and the block count back by the one that AddStats adds
        AddStats(size);
        return p;
    }

    void* fresh = Allocate(size, alignment);
    if (!fresh)
        return nullptr;
    memcpy(fresh, p, std::min(oldSize, size));
    Deallocate(p);
    return fresh;
}

// A block that shrank in place under the top: the block right above it records where it now ends.
void StackAllocator::SetEndBelowBlockAbove(char* block)
{
    for (char* above = m_Top; above; above = HeaderOf(above).previous)
    {
        if (HeaderOf(above).previous == block)
        {
            HeaderOf(above).endBelow = (uint32_t)(block + SizeOf(block) - m_Block);
            return;
        }
    }
}

bool StackAllocator::Contains(const void* p) const
{
    if (p && p == m_Top)
        return true;
    if (m_Top && InStackMemory(p))
        return true;
    BaseAllocator* overflow = OverflowAllocator();
    return overflow && overflow->Contains(p);
}

size_t StackAllocator::GetAllocationSize(const void* p) const
{
    if (InStackMemory(p))
        return SizeOf(p);
    BaseAllocator* overflow = OverflowAllocator();
    return overflow ? overflow->GetAllocationSize(p) : 0;
}

void StackAllocator::FrameUpdate(bool)
{
    if (m_Top || m_CurrentSize == m_ConfiguredSize)
        return;
    char* block = (char*)realloc(m_Block, m_ConfiguredSize);
    if (!block)
        return;
    m_Block = block;
    m_CurrentSize = m_ConfiguredSize;
    m_End = m_Block;
    m_Limit = m_Block + m_CurrentSize;
    m_ReservedBytes = m_CurrentSize;
}

void StackAllocator::ReleaseAll()
{
    for (char* top = m_Top; top; top = HeaderOf(top).previous)
        HeaderOf(top).sizeAndFreed |= 1;
    SetTop(nullptr);
    m_MarkedBlocks = 0;
    // Everything the statistics count lives in the stack's memory: overflow blocks are the overflow's.
    m_UsedAndCount.store(0, std::memory_order_relaxed);
}
