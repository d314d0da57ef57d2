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

// Stands in for memory the C library refused: a zero-size stack whose start is still a real address.
alignas(16) char s_NoMemory[16];
} // namespace

char* StackAllocator::AllocateMemory(size_t size)
{
    void* memory = nullptr;
    if (size == 0 || posix_memalign(&memory, kMemoryAlignment, size) != 0)
        return nullptr;
    return (char*)memory;
}

StackAllocator::StackAllocator(size_t blockSize, MemLabelId overflowLabel, const char* name, MemoryManager* manager)
    : BaseAllocator(name, true), m_CurrentSize(LimitSize(blockSize)), m_ConfiguredSize(LimitSize(blockSize)),
      m_OverflowLabel(overflowLabel), m_Manager(manager ? manager : &GetMemoryManager())
{
    m_Block = AllocateMemory(m_ConfiguredSize);
    if (!m_Block)
    {
        m_Block = s_NoMemory;
        m_CurrentSize = 0;
    }
    m_Limit = m_Block + m_CurrentSize;
    m_ReservedBytes = m_CurrentSize;
}

StackAllocator::~StackAllocator()
{
    if (m_Block != s_NoMemory)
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
    char* top = Top();
    if (p == top)
        PopTop(top);
    else
        ReleaseBlock((char*)p);
}

void StackAllocator::PopTop(char* top)
{
    Header& header = HeaderOf(top);
    SubtractStats(header.sizeAndFreed >> 1);
    uint64_t position = header.previous;
    for (char* below = TopOf(position); below && IsFreed(below); below = TopOf(position))
    {
        --m_MarkedBlocks;
        position = HeaderOf(below).previous;
    }
    m_Position = Flagged(position);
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
    m_Position |= kSlowPathFlag;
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
    char* top = Top();
    if (top)
    {
        char* topEnd = AlignUp(m_Block + EndOffset(m_Position), alignment);
        if (topEnd < m_Limit)
            room = (size_t)(m_Limit - topEnd);
    }
    bool aligned = ((uintptr_t)p & (alignment - 1)) == 0;
    if (aligned && (p == top || size <= oldSize) && oldSize + room > size && size < (1u << 31))
    {
        Header& header = HeaderOf(p);
        header.sizeAndFreed = (uint32_t)(size << 1) | (header.sizeAndFreed & 1);
        if (p == top)
        {
            uint32_t offset = (uint32_t)((char*)p - m_Block);
            m_Position = MakePosition(offset, offset + (uint32_t)size) | (m_Position & kSlowPathFlag);
        }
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
    for (char* above = Top(); above; above = TopOf(HeaderOf(above).previous))
    {
        uint64_t& below = HeaderOf(above).previous;
        if (TopOf(below) == block)
        {
            below = WithEndOffset(below, (uint32_t)(block + SizeOf(block) - m_Block));
            return;
        }
    }
}

bool StackAllocator::Contains(const void* p) const
{
    if (IsTop(p))
        return true;
    if (!IsEmpty() && InStackMemory(p))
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
    if (!IsEmpty() || m_CurrentSize == m_ConfiguredSize)
        return;
    char* block = AllocateMemory(m_ConfiguredSize);
    if (!block)
        return;
    if (m_Block != s_NoMemory)
        free(m_Block);
    m_Block = block;
    m_CurrentSize = m_ConfiguredSize;
    m_Position = 0;
    m_Limit = m_Block + m_CurrentSize;
    m_ReservedBytes = m_CurrentSize;
}

void StackAllocator::ReleaseAll()
{
    for (char* top = Top(); top; top = TopOf(HeaderOf(top).previous))
        HeaderOf(top).sizeAndFreed |= 1;
    m_Position = 0;
    m_MarkedBlocks = 0;
    // Everything the statistics count lives in the stack's memory: overflow blocks are the overflow's.
    m_UsedAndCount.store(0, std::memory_order_relaxed);
}
