#pragma once
// Per-thread temporary allocator (label 1): a pointer bump in one block with a 16-byte header per
// allocation. Freeing the top pops it together with every freed block below it; a block freed out of order
// is only marked and returns when everything above it is gone. Requests that do not fit go to the allocator
// of the overflow label. Used by its own thread only.
//
// The stack's position is one word, the top block and where it ends (rounded up to 16 bytes), each as an
// offset into the memory (0 when empty). The statistics are one more word, the bytes and blocks on the
// stack. A block's header keeps both words from before it, so a pop restores them with two loads and two
// stores and counts nothing; a block's size is what it added to the bytes: the bytes above it (the next
// header's, or the stack's own for the top) less its header's.
//
// Marked blocks still count in that word; a second word counts them, and the statistics are the
// difference. While any are marked, the pop's one comparison fails (it compares against an odd base) and
// the slow path runs.

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryLabels.h"

#include <atomic>
#include <cstdint>

class MemoryManager;

class StackAllocator final : public BaseAllocator
{
public:
    static constexpr size_t kHeaderSize = 16;

    StackAllocator(size_t blockSize, MemLabelId overflowLabel, const char* name, MemoryManager* manager = nullptr);
    ~StackAllocator() override;

    // The stack that stands for none on the label-1 fast path: no memory, so no bump fits, and a pop base
    // that no block matches; what it is asked to free goes to the memory manager's full path.
    struct NoMemoryTag
    {
    };
    constexpr explicit StackAllocator(NoMemoryTag)
        : BaseAllocator("ALLOC_TEMP_NONE", true, 0), m_Block(s_NoMemory), m_Limit(s_NoMemory),
          m_PopBase(s_NoMemory + 1), m_CurrentSize(0), m_ConfiguredSize(0), m_OverflowLabel(MemLabelId(kMemTempAllocId)),
          m_Manager(nullptr)
    {
    }

    void* Allocate(size_t size, size_t alignment) override
    {
        if (void* block = AllocateInStack(size, alignment))
            return block;
        return OverflowAllocate(size, alignment);
    }

    // The bump itself: null when the request does not fit the stack's memory.
    void* AllocateInStack(size_t size, size_t alignment)
    {
        if (alignment < 16)
            alignment = 16;
        // A request beyond 32-bit offsets gets a span that no memory holds, so the fit test below refuses it
        // too; for a constant size the choice folds away, and in a loop it leaves no test of its own.
        size_t span = size < (1u << 31) ? AlignUp(size, 16) : kNoFitSpan;
        uint64_t position = m_Position;
        size_t end = EndOffset(position);
        size_t top, fitEnd;
        if (alignment == 16)
        {
            // The kept end is a multiple of 16.
            top = end + kHeaderSize;
            fitEnd = top + span;
        }
        else
        {
            // The memory starts on a page: up to that alignment an aligned offset is an aligned address.
            size_t p = alignment <= kMemoryAlignment ? AlignUp(end, alignment)
                                                     : AlignUp((size_t)m_Block + end, alignment) - (size_t)m_Block;
            top = p + AlignUp(kHeaderSize, alignment);
            fitEnd = top + (span == kNoFitSpan ? kNoFitSpan : AlignUp(size, alignment));
        }
        // One comparison says both that the start lies inside the memory and that the rest holds the request.
        // The fields are read where they are used: a read folds into its comparison or addition instead of
        // holding a register through a caller's loop.
        if (fitEnd > m_CurrentSize)
            return nullptr;
        char* block = m_Block + top;
        Header& header = HeaderOf(block);
        uint64_t totals = m_Totals.load(std::memory_order_relaxed);
        // The header's two words are written apart: as one 16-byte store they would not forward to the pop's
        // 8-byte loads.
        header.previousTotals = totals;
        totals += OneBlockOf(size);
        m_Totals.store(totals, std::memory_order_relaxed);
        header.previous = position;
        // Offsets below 4 GB: the halves need no masking.
        m_Position = (top + span) | (uint64_t)top << 32;
        if (totals > m_PeakThreshold) [[unlikely]]
            return RaisePeakFor(block, totals);
        return block;
    }

    void Deallocate(void* p) override
    {
        // Fails for null (the memory is never at 0), for any block but the top, and while blocks are marked.
        if (p == m_PopBase + (m_Position >> 32)) [[likely]]
        {
            const Header& header = HeaderOf(p);
            m_Position = header.previous;
            m_Totals.store(header.previousTotals, std::memory_order_relaxed);
            return;
        }
        DeallocateSlow(p);
    }
    bool TryDeallocate(void* p) override
    {
        Deallocate(p);
        return true;
    }

    void* Reallocate(void* p, size_t size, size_t alignment) override;
    bool Contains(const void* p) const override;
    size_t GetAllocationSize(const void* p) const override;
    void FrameUpdate(bool isFinal) override;

    // Kept on the owning thread, read from any: the holder sums the stacks of all threads.
    size_t GetUsedBytes() const override { return Bytes(LiveTotals()); }
    size_t GetPeakUsedBytes() const override { return m_PeakUsed.load(std::memory_order_relaxed); }
    size_t GetOverheadBytes() const override { return kHeaderSize * GetAllocationCount(); }
    uint32_t GetAllocationCount() const override { return Blocks(LiveTotals()); }

    // Marks every live block freed and empties the stack.
    void ReleaseAll();

    bool IsEmpty() const { return Top() == nullptr; }
    bool IsTop(const void* p) const { return p && p == Top(); }
    bool InStackMemory(const void* p) const { return p >= m_Block && p < m_Limit; }
    size_t GetBlockSize() const { return m_ConfiguredSize; }
    MemLabelId GetOverflowLabel() const { return m_OverflowLabel; }

private:
    struct Header
    {
        // The stack's position and totals before this block was taken: a pop restores them as they stand.
        // The freed mark of a block freed out of order is the top bit of its totals.
        uint64_t previous;
        uint64_t previousTotals;
    };
    // Totals: bytes in the high 32 bits (the memory stays below 4 GB), blocks in the low 32 bits, so that one
    // comparison of the whole word finds a new peak of bytes. A block's freed mark is the top bit of the
    // blocks, which never reach it.
    static constexpr uint64_t OneBlockOf(size_t size) { return (uint64_t)size << 32 | 1; }
    static constexpr uint64_t kFreedMark = 1ull << 31;
    static constexpr size_t kMemoryAlignment = 4096;
    // Far beyond every stack's memory (below 4 GB), and small enough to add to any start.
    static constexpr size_t kNoFitSpan = 1ull << 40;
    // Stands in for memory the C library refused, and for the memory of the stack that stands for none: a
    // zero-size stack whose start is still a real address.
    alignas(16) static char s_NoMemory[16];

    // The end in the low half: the bump reads it without a shift.
    static uint64_t MakePosition(uint32_t topOffset, uint32_t endOffset)
    {
        return endOffset | ((uint64_t)topOffset << 32);
    }
    static uint32_t TopOffset(uint64_t position) { return (uint32_t)(position >> 32); }
    static uint32_t EndOffset(uint64_t position) { return (uint32_t)position; }
    static uint32_t Bytes(uint64_t totals) { return (uint32_t)(totals >> 32); }
    static uint32_t Blocks(uint64_t totals) { return (uint32_t)totals; }
    // The top block of a position; null when it is empty.
    char* TopOf(uint64_t position) const
    {
        uint32_t offset = TopOffset(position);
        return offset ? m_Block + offset : nullptr;
    }
    char* Top() const { return TopOf(m_Position); }

    static Header& HeaderOf(const void* block) { return *(Header*)((char*)block - kHeaderSize); }
    static bool IsFreed(const void* block) { return (HeaderOf(block).previousTotals & kFreedMark) != 0; }
    static uint64_t TotalsBelow(const void* block) { return HeaderOf(block).previousTotals & ~kFreedMark; }
    static char* AlignUp(char* p, size_t alignment)
    {
        return (char*)(((uintptr_t)p + alignment - 1) & ~(uintptr_t)(alignment - 1));
    }
    static size_t AlignUp(size_t v, size_t alignment) { return (v + alignment - 1) & ~(alignment - 1); }

    // The totals without the marked blocks; a reader on another thread may see the two words from different
    // moments, and then never less than nothing.
    uint64_t LiveTotals() const;
    // The header of the block right above one under the top; null when the block is not on the stack.
    Header* HeaderAbove(const void* block) const;
    // A block's size, and the header above it (null for the top); 0 and null when it is not on the stack.
    uint32_t SizeOf(const void* block, Header** above = nullptr) const;
    void SetMarked(uint64_t marked);
    void RaisePeak(uint64_t totals);
    // The same, handing back the new block: a caller keeps nothing of its own across the call.
    void* RaisePeakFor(void* block, uint64_t totals);

    // The stack's memory from the C library heap, page-aligned; null when refused.
    static char* AllocateMemory(size_t size);
    BaseAllocator* OverflowAllocator() const;
    void* OverflowAllocate(size_t size, size_t alignment);
    void DeallocateSlow(void* p);
    void PopTop(char* top);
    void ReleaseBlock(char* block);

    // Top block and end offsets; the memory's start (never null) and end.
    uint64_t m_Position = 0;
    char* m_Block;
    char* m_Limit;
    // The memory's start while no block is marked, one byte past it otherwise: the pop's comparison then
    // matches no block.
    char* m_PopBase;
    // Bytes and blocks on the stack, marked ones included; the marked ones alone.
    std::atomic<uint64_t> m_Totals{0};
    std::atomic<uint64_t> m_Marked{0};
    // The peak of the live bytes, and the totals above which it rises: the peak plus the marked bytes, with
    // every block bit set.
    std::atomic<uint32_t> m_PeakUsed{0};
    uint64_t m_PeakThreshold = 0xffffffff;
    size_t m_CurrentSize;
    size_t m_ConfiguredSize;
    MemLabelId m_OverflowLabel;
    // Null only for the stack that stands for none.
    MemoryManager* m_Manager;
};
