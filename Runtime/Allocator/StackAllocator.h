#pragma once
// Per-thread temporary allocator (label 1): a pointer bump in one block with a 16-byte header per
// allocation. Freeing the top pops it together with every freed block below it; a block freed out of order
// is only marked and returns when everything above it is gone. Requests that do not fit go to the allocator
// of the overflow label. Used by its own thread only.
//
// The stack's whole state is one word: where the top block ends (an offset into the memory, a multiple of
// 16; 0 when empty), and the blocks and bytes on the stack. A block's header keeps that word from before it,
// so a pop restores the state with one load and one store and counts nothing; a block's size is what it added
// to the bytes: the bytes above it (the next header's, or the state's for the top) less its header's. The top
// block's offset is kept just past where it ends, in what would be the next block's header (its second word):
// the pop compares against it, and so every header's second word names the block below.
//
// Marked blocks still count in the state; a second word counts them, and the statistics are the
// difference. The offset kept past the block right above a marked one has bit 0 set, so that its pop's one
// comparison fails and the slow path takes the marked blocks with it.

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
        : BaseAllocator("ALLOC_TEMP_NONE", true, 0), m_Block(s_NoMemory), m_Limit(s_NoMemory), m_FitLimit(0),
          m_CurrentSize(0), m_ConfiguredSize(0), m_OverflowLabel(MemLabelId(kMemTempAllocId)), m_Manager(nullptr)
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
        // A request beyond what the state's bytes hold gets a span that no memory holds, so the fit test below
        // refuses it too; for a constant size the choice folds away, and in a loop it leaves no test of its own.
        // Either span added to any end stays inside the end's bits.
        size_t span = size < kNoFitSpan ? AlignUp(size, 16) : kNoFitSpan;
        uint64_t state = m_State.load(std::memory_order_relaxed);
        size_t end = EndOf(state);
        size_t top, newEnd, fitEnd;
        uint64_t next = state + kHeaderSize + span + OneBlockOf(size);
        if (alignment == 16)
        {
            // The kept end is a multiple of 16; the new end is read off the new state, so that the span is
            // not needed beside the one sum a caller's loop keeps.
            top = end + kHeaderSize;
            newEnd = EndOf(next);
            fitEnd = newEnd;
        }
        else
        {
            // The memory starts on a page: up to that alignment an aligned offset is an aligned address.
            size_t p = alignment <= kMemoryAlignment ? AlignUp(end, alignment)
                                                     : AlignUp((size_t)m_Block + end, alignment) - (size_t)m_Block;
            top = p + AlignUp(kHeaderSize, alignment);
            newEnd = top + span;
            fitEnd = top + (span == kNoFitSpan ? kNoFitSpan : AlignUp(size, alignment));
        }
        // One comparison says both that the start lies inside the memory and that the rest holds the request;
        // the top's offset after it has its room past the stack's size. The fields are read where they are used: a read folds into its
        // comparison or addition instead of holding a register through a caller's loop.
        if (fitEnd > m_FitLimit)
            return nullptr;
        // Read once: the stores below may alias it.
        char* memory = m_Block;
        char* block = memory + top;
        Header& header = HeaderOf(block);
        header.previous = state;
        if (alignment == 16)
            state = next;
        else
        {
            // Only a block placed past the end leaves its header's second word unwritten.
            header.below = TopOffsetAt(memory, end);
            state = ((state & ~kEndMask) | newEnd) + OneBlockOf(size);
        }
        TopOffsetAt(memory, newEnd) = top;
        m_State.store(state, std::memory_order_relaxed);
        if (state > m_PeakThreshold) [[unlikely]]
            return RaisePeakFor(block, state);
        return block;
    }

    void Deallocate(void* p) override
    {
        // Fails for null (the memory is never at 0), for any block but the top, for an empty stack, and for a
        // top with a marked block right below it.
        if (p == m_Block + TopOffsetAt(EndOf(m_State.load(std::memory_order_relaxed)))) [[likely]]
        {
            m_State.store(HeaderOf(p).previous, std::memory_order_relaxed);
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

    bool IsEmpty() const { return EndOf(m_State.load(std::memory_order_relaxed)) == 0; }
    bool IsTop(const void* p) const { return p && p == Top(); }
    bool InStackMemory(const void* p) const { return p >= m_Block && p < m_Limit; }
    size_t GetBlockSize() const { return m_ConfiguredSize; }
    MemLabelId GetOverflowLabel() const { return m_OverflowLabel; }

    // The most memory a stack takes, its size and the room for the top's offset past it; a larger block size is
    // cut to fit it and the overflow label serves the rest.
    static constexpr size_t kMaxMemory = 1u << 22;

private:
    struct Header
    {
        // The stack's state before this block was taken: a pop restores it as it stands. The freed mark of a
        // block freed out of order is bit 0 (the end is a multiple of 16).
        uint64_t previous;
        // The offset of the block below (0: none); it was the top's offset kept past the end before this block.
        // Bit 0 is the slow-pop bit of the block below (or of the empty stack) and names no block.
        uint64_t below;
    };
    // State: the end in bits 0 to 22, blocks in bits 23 to 41, bytes in bits 42 to 63, so that one comparison
    // of the whole word finds a new peak of bytes. The memory holds at most 4 MB, at least 16 bytes a block;
    // the end's spare bit takes an end plus any span without carrying into the blocks.
    static constexpr int kBlocksShift = 23;
    static constexpr int kBytesShift = 42;
    static constexpr uint64_t kEndMask = (1ull << kBlocksShift) - 1;
    static constexpr uint64_t kBelowBytes = (1ull << kBytesShift) - 1;
    static constexpr uint64_t OneBlockOf(size_t size) { return (uint64_t)size << kBytesShift | 1ull << kBlocksShift; }
    static constexpr uint64_t kFreedMark = 1;
    static constexpr size_t kMemoryAlignment = 4096;
    // With a header and the top's offset, beyond every stack's memory; added to any end it stays inside the
    // end's bits.
    static constexpr size_t kNoFitSpan = kMaxMemory - kHeaderSize;
    // Stands in for memory the C library refused, and for the memory of the stack that stands for none: a
    // zero-size stack whose start is still a real address, with no top kept past its end and the slow-pop bit
    // set there.
    alignas(16) static char s_NoMemory[16];

    static size_t EndOf(uint64_t state) { return (size_t)(state & kEndMask); }
    static uint32_t Bytes(uint64_t totals) { return (uint32_t)(totals >> kBytesShift); }
    static uint32_t Blocks(uint64_t totals)
    {
        return (uint32_t)((totals >> kBlocksShift) & ((1u << (kBytesShift - kBlocksShift)) - 1));
    }
    // The blocks and bytes of a state, without its end.
    static uint64_t TotalsOf(uint64_t state) { return state & ~kEndMask; }
    // Where the top's offset is kept for a state that ends there.
    static uint64_t& TopOffsetAt(char* memory, size_t end) { return *(uint64_t*)(memory + end + 8); }
    uint64_t& TopOffsetAt(size_t end) const { return TopOffsetAt(m_Block, end); }
    // Kept past the end of an empty stack: no block, and no pop matches.
    static constexpr uint64_t kSlowPop = 1;
    char* BlockAt(uint64_t offset) const
    {
        offset &= ~kSlowPop;
        return offset ? m_Block + offset : nullptr;
    }
    // The top block; null when it is empty.
    char* Top() const { return BlockAt(TopOffsetAt(EndOf(m_State.load(std::memory_order_relaxed)))); }
    char* Below(const void* block) const { return BlockAt(HeaderOf(block).below); }

    static Header& HeaderOf(const void* block) { return *(Header*)((char*)block - kHeaderSize); }
    static bool IsFreed(const void* block) { return (HeaderOf(block).previous & kFreedMark) != 0; }
    static uint64_t StateBelow(const void* block) { return HeaderOf(block).previous & ~kFreedMark; }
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
    void RaisePeak(uint64_t state);
    // The same, handing back the new block: a caller keeps nothing of its own across the call.
    void* RaisePeakFor(void* block, uint64_t state);

    // The stack's memory from the C library heap, page-aligned; null when refused.
    static char* AllocateMemory(size_t size);
    // Empty, with no top kept past the start.
    void ResetMemory(char* block, size_t size);
    // Where a block ends (the end of the state for the top); 0 when it is not on the stack.
    size_t EndOfBlock(const char* block) const;
    BaseAllocator* OverflowAllocator() const;
    void* OverflowAllocate(size_t size, size_t alignment);
    void DeallocateSlow(void* p);
    void PopTop(char* top);
    void ReleaseBlock(char* block);

    // End, blocks and bytes.
    std::atomic<uint64_t> m_State{0};
    // The memory's start (never null) and end.
    char* m_Block;
    char* m_Limit;
    // The last end a block may have, the stack's size: the top's offset is kept in the 16 bytes of memory after it.
    size_t m_FitLimit;
    // The marked blocks' count and bytes, placed as in the state.
    std::atomic<uint64_t> m_Marked{0};
    // The peak of the live bytes, and the state above which it rises: the peak plus the marked bytes, with
    // every lower bit set.
    std::atomic<uint32_t> m_PeakUsed{0};
    uint64_t m_PeakThreshold = kBelowBytes;
    size_t m_CurrentSize;
    size_t m_ConfiguredSize;
    MemLabelId m_OverflowLabel;
    // Null only for the stack that stands for none.
    MemoryManager* m_Manager;
};
