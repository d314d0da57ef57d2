#include "Runtime/Allocator/StackAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"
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

alignas(16) char StackAllocator::s_NoMemory[16];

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
    m_PopBase = m_Block;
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

uint64_t StackAllocator::LiveTotals() const
{
    uint64_t totals = m_Totals.load(std::memory_order_relaxed);
    uint64_t marked = m_Marked.load(std::memory_order_relaxed);
    uint32_t bytes = Bytes(totals) > Bytes(marked) ? Bytes(totals) - Bytes(marked) : 0;
    uint32_t blocks = Blocks(totals) > Blocks(marked) ? Blocks(totals) - Blocks(marked) : 0;
    return OneBlockOf(bytes) - 1 + blocks;
}

void StackAllocator::RaisePeak(uint64_t totals)
{
    m_PeakThreshold = totals | 0xffffffff;
    m_PeakUsed.store(Bytes(totals) - Bytes(m_Marked.load(std::memory_order_relaxed)), std::memory_order_relaxed);
}

void* StackAllocator::RaisePeakFor(void* block, uint64_t totals)
{
    RaisePeak(totals);
    return block;
}

void StackAllocator::SetMarked(uint64_t marked)
{
    m_Marked.store(marked, std::memory_order_relaxed);
    // Beyond what 32 bits hold the stack can never reach it.
    uint64_t threshold = (uint64_t)m_PeakUsed.load(std::memory_order_relaxed) + Bytes(marked);
    m_PeakThreshold = threshold > 0xffffffff ? ~0ull : threshold << 32 | 0xffffffff;
    m_PopBase = marked ? m_Block + 1 : m_Block;
}

// A walk down from the top: a block freed out of order, resized under the top or asked for its size costs
// one step per block above it.
StackAllocator::Header* StackAllocator::HeaderAbove(const void* block) const
{
    for (char* above = Top(); above && above > block; above = TopOf(HeaderOf(above).previous))
    {
        if (TopOf(HeaderOf(above).previous) == block)
            return &HeaderOf(above);
    }
    return nullptr;
}

uint32_t StackAllocator::SizeOf(const void* block, Header** aboveOut) const
{
    Header* above = nullptr;
    uint64_t totalsAbove;
    if (block == Top())
        totalsAbove = m_Totals.load(std::memory_order_relaxed);
    else if ((above = HeaderAbove(block)))
        totalsAbove = above->previousTotals;
    else
        return 0;
    if (aboveOut)
        *aboveOut = above;
    return Bytes(totalsAbove) - Bytes(TotalsBelow(block));
}

void StackAllocator::DeallocateSlow(void* p)
{
    if (m_Manager == nullptr)
    {
        // The stack that stands for none: the manager finds the owner, as without a fast path.
        FreeWithLabelSlow(p, kMemTempAlloc);
        return;
    }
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
    uint64_t position = HeaderOf(top).previous;
    uint64_t totals = TotalsBelow(top);
    uint64_t marked = m_Marked.load(std::memory_order_relaxed);
    for (char* below = TopOf(position); below && IsFreed(below); below = TopOf(position))
    {
        uint64_t totalsBelow = TotalsBelow(below);
        marked -= totals - totalsBelow;
        totals = totalsBelow;
        position = HeaderOf(below).previous;
    }
    m_Position = position;
    // The marked count drops first: a reader between the two stores sees too many bytes, never too few.
    SetMarked(marked);
    m_Totals.store(totals, std::memory_order_relaxed);
}

// A block below the top: marked, and counted until the pop that passes it. A block marked already, or an
// address that is no block on the stack, is left alone.
void StackAllocator::ReleaseBlock(char* block)
{
    Header* above;
    uint32_t size = SizeOf(block, &above);
    if (!above || IsFreed(block))
        return;
    HeaderOf(block).previousTotals |= kFreedMark;
    SetMarked(m_Marked.load(std::memory_order_relaxed) + OneBlockOf(size));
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

    char* top = Top();
    Header* above = nullptr;
    size_t oldSize = SizeOf(p, &above);
    if (p != top && !above)
        return nullptr; // no block of this stack
    size_t room = 0;
    char* topEnd = AlignUp(top + SizeOf(top), alignment);
    if (topEnd < m_Limit)
        room = (size_t)(m_Limit - topEnd);
    bool aligned = ((uintptr_t)p & (alignment - 1)) == 0;
    if (aligned && (p == top || size <= oldSize) && oldSize + room > size && size < (1u << 31))
    {
        uint32_t offset = (uint32_t)((char*)p - m_Block);
        uint32_t end = offset + (uint32_t)AlignUp(size, 16);
        if (p == top)
            m_Position = MakePosition(offset, end);
        else
        {
            // The block above records where this one ends; it and every block above it recorded its old size.
            above->previous = (above->previous & ~0xffffffffull) | end;
            for (char* block = top; &HeaderOf(block) != above; block = TopOf(HeaderOf(block).previous))
                HeaderOf(block).previousTotals -= OneBlockOf(oldSize - size) - 1;
            above->previousTotals -= OneBlockOf(oldSize - size) - 1;
        }
        uint64_t totals = m_Totals.load(std::memory_order_relaxed) + OneBlockOf(size) - OneBlockOf(oldSize);
        if (IsFreed(p))
            SetMarked(m_Marked.load(std::memory_order_relaxed) + OneBlockOf(size) - OneBlockOf(oldSize));
        m_Totals.store(totals, std::memory_order_relaxed);
        if (totals > m_PeakThreshold)
            RaisePeak(totals);
        return p;
    }

    void* fresh = Allocate(size, alignment);
    if (!fresh)
        return nullptr;
    memcpy(fresh, p, std::min(oldSize, size));
    Deallocate(p);
    return fresh;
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
    m_PopBase = m_Block;
    m_ReservedBytes = m_CurrentSize;
}

void StackAllocator::ReleaseAll()
{
    for (char* top = Top(); top; top = TopOf(HeaderOf(top).previous))
        HeaderOf(top).previousTotals |= kFreedMark;
    m_Position = 0;
    SetMarked(0);
    // Everything the statistics count lives in the stack's memory: overflow blocks are the overflow's.
    m_Totals.store(0, std::memory_order_relaxed);
}
