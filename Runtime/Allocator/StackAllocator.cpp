#include "Runtime/Allocator/StackAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
// The state's bytes and end hold up to 4 MB, the stack's size and the top's offset kept past it: a larger stack
// keeps that much, and the overflow label serves what does not fit. Below the room for one block, no memory is
// taken.
size_t LimitSize(size_t blockSize)
{
    if (blockSize < 2 * StackAllocator::kHeaderSize)
        return 0;
    constexpr size_t kLargest = StackAllocator::kMaxMemory - StackAllocator::kHeaderSize;
    return blockSize < kLargest ? blockSize : kLargest;
}
} // namespace

alignas(16) char StackAllocator::s_NoMemory[16] = {0, 0, 0, 0, 0, 0, 0, 0, (char)kSlowPop};

char* StackAllocator::AllocateMemory(size_t size)
{
    void* memory = nullptr;
    // Room past the last block for the top's offset kept there: a block that fits the stack's size exactly
    // still has it.
    if (size == 0 || posix_memalign(&memory, kMemoryAlignment, size + kHeaderSize) != 0)
        return nullptr;
    return (char*)memory;
}

void StackAllocator::ResetMemory(char* block, size_t size)
{
    m_Block = block;
    m_CurrentSize = size;
    m_Limit = m_Block + m_CurrentSize;
    m_FitLimit = size;
    m_State.store(0, std::memory_order_relaxed);
    if (m_Block != s_NoMemory)
        TopOffsetAt(0) = kSlowPop;
    m_ReservedBytes = m_CurrentSize;
}

StackAllocator::StackAllocator(size_t blockSize, MemLabelId overflowLabel, const char* name, MemoryManager* manager)
    : BaseAllocator(name, true), m_CurrentSize(LimitSize(blockSize)), m_ConfiguredSize(LimitSize(blockSize)),
      m_OverflowLabel(overflowLabel), m_Manager(manager ? manager : &GetMemoryManager())
{
    char* block = AllocateMemory(m_ConfiguredSize);
    if (block)
        ResetMemory(block, m_ConfiguredSize);
    else
        ResetMemory(s_NoMemory, 0);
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
    uint64_t totals = m_State.load(std::memory_order_relaxed);
    uint64_t marked = m_Marked.load(std::memory_order_relaxed);
    uint32_t bytes = Bytes(totals) > Bytes(marked) ? Bytes(totals) - Bytes(marked) : 0;
    uint32_t blocks = Blocks(totals) > Blocks(marked) ? Blocks(totals) - Blocks(marked) : 0;
    return (uint64_t)bytes << kBytesShift | (uint64_t)blocks << kBlocksShift;
}

void StackAllocator::RaisePeak(uint64_t state)
{
    m_PeakThreshold = state | kBelowBytes;
    m_PeakUsed.store(Bytes(state) - Bytes(m_Marked.load(std::memory_order_relaxed)), std::memory_order_relaxed);
}

void* StackAllocator::RaisePeakFor(void* block, uint64_t state)
{
    RaisePeak(state);
    return block;
}

void StackAllocator::SetMarked(uint64_t marked)
{
    m_Marked.store(marked, std::memory_order_relaxed);
    // Beyond what the state's bytes hold the stack can never reach it.
    uint64_t threshold = (uint64_t)m_PeakUsed.load(std::memory_order_relaxed) + Bytes(marked);
    m_PeakThreshold = threshold >= (1ull << (64 - kBytesShift)) ? ~0ull : threshold << kBytesShift | kBelowBytes;
}

size_t StackAllocator::EndOfBlock(const char* block) const
{
    if (block == Top())
        return EndOf(m_State.load(std::memory_order_relaxed));
    const Header* above = HeaderAbove(block);
    return above ? EndOf(above->previous & ~kFreedMark) : 0;
}

// A walk down from the top: a block freed out of order, resized under the top or asked for its size costs
// one step per block above it.
StackAllocator::Header* StackAllocator::HeaderAbove(const void* block) const
{
    for (char* above = Top(); above && above > block; above = Below(above))
    {
        if (Below(above) == block)
            return &HeaderOf(above);
    }
    return nullptr;
}

uint32_t StackAllocator::SizeOf(const void* block, Header** aboveOut) const
{
    Header* above = nullptr;
    uint64_t stateAbove;
    if (block == Top())
        stateAbove = m_State.load(std::memory_order_relaxed);
    else if ((above = HeaderAbove(block)))
        stateAbove = above->previous;
    else
        return 0;
    if (aboveOut)
        *aboveOut = above;
    return Bytes(stateAbove) - Bytes(StateBelow(block));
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

// The top and every marked block under it go; the top's offset kept past the new end is the one the lowest of
// them found there when it was taken.
void StackAllocator::PopTop(char* top)
{
    uint64_t state = StateBelow(top);
    uint64_t marked = m_Marked.load(std::memory_order_relaxed);
    for (char* below = Below(top); below && IsFreed(below); below = Below(below))
    {
        uint64_t stateBelow = StateBelow(below);
        marked -= TotalsOf(state) - TotalsOf(stateBelow);
        state = stateBelow;
    }
    // The marked count drops first: a reader between the two stores sees too many bytes, never too few.
    SetMarked(marked);
    m_State.store(state, std::memory_order_relaxed);
}

// A block below the top: marked, and counted until the pop that passes it. A block marked already, or an
// address that is no block on the stack, is left alone.
void StackAllocator::ReleaseBlock(char* block)
{
    Header* above;
    uint32_t size = SizeOf(block, &above);
    if (!above || IsFreed(block))
        return;
    HeaderOf(block).previous |= kFreedMark;
    SetMarked(m_Marked.load(std::memory_order_relaxed) + OneBlockOf(size));
    // The block above pops through the slow path, which takes this one with it.
    TopOffsetAt(EndOfBlock((char*)above + kHeaderSize)) |= kSlowPop;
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
    size_t offset = (size_t)((char*)p - m_Block);
    size_t end = offset + AlignUp(size, 16);
    // The top's offset is kept past its end, in the room past the stack's size.
    bool fits = size < kMaxMemory && (p != top || end <= m_CurrentSize);
    if (aligned && (p == top || size <= oldSize) && oldSize + room > size && fits)
    {
        uint64_t state = m_State.load(std::memory_order_relaxed);
        const uint64_t shrink = OneBlockOf(oldSize - size) - OneBlockOf(0);
        // The slow-pop bit moves with the kept offset.
        const uint64_t slowPop = TopOffsetAt(EndOfBlock((char*)p)) & kSlowPop;
        if (p == top)
            state = (state & ~kEndMask) | end;
        else
        {
            // The block above records where this one ends, and finds this one's offset past that end; it and
            // every block above it recorded its old size.
            above->previous = (above->previous & ~kEndMask) | end | (above->previous & kFreedMark);
            for (char* block = top; &HeaderOf(block) != above; block = Below(block))
                HeaderOf(block).previous -= shrink;
            above->previous -= shrink;
        }
        TopOffsetAt(end) = offset | slowPop;
        state = state + OneBlockOf(size) - OneBlockOf(oldSize);
        if (IsFreed(p))
            SetMarked(m_Marked.load(std::memory_order_relaxed) + OneBlockOf(size) - OneBlockOf(oldSize));
        m_State.store(state, std::memory_order_relaxed);
        if (state > m_PeakThreshold)
            RaisePeak(state);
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
    ResetMemory(block, m_ConfiguredSize);
}

void StackAllocator::ReleaseAll()
{
    for (char* top = Top(); top; top = Below(top))
        HeaderOf(top).previous |= kFreedMark;
    SetMarked(0);
    // Everything the statistics count lives in the stack's memory: overflow blocks are the overflow's.
    m_State.store(0, std::memory_order_relaxed);
    if (m_Block != s_NoMemory)
        TopOffsetAt(0) = kSlowPop;
}
