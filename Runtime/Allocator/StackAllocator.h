#pragma once
// Per-thread temporary allocator (label 1): a pointer bump in one block with a 16-byte header per
// allocation. Freeing the top pops it together with every freed block below it; a block freed out of order
// is only marked and returns when everything above it is gone. Requests that do not fit go to the allocator
// of the overflow label. Used by its own thread only.
//
// The stack's whole position is one word, the top block and where it ends, each as an offset into the
// memory (0 when empty); a block's header keeps the word from before it, so a pop is one load and one store.
// Bit 0 of the top offset (blocks start at even offsets) is set while marked blocks lie under the top: the
// pop's one comparison then fails and the slow path runs. The end is kept rounded up to 16 bytes, where the
// next block's header starts at the least alignment.
//
// Nothing is counted as blocks come and go: used bytes and live blocks are summed from the headers when they
// are read on the owning thread. Another thread cannot walk a live stack; it reads the totals as the owner
// last summed them (on its own reads and on each frame update of the stack).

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

    void* Allocate(size_t size, size_t alignment) override
    {
        if (void* block = AllocateInStack(size, alignment))
            return block;
        return OverflowAllocate(size, alignment);
    }

    // The bump itself: null when the request does not fit the stack's memory.
    void* AllocateInStack(size_t size, size_t alignment)
    {
        // Blocks start at even offsets so that bit 0 of the top is free for the flag.
        if (alignment < 16)
            alignment = 16;
        // Offsets throughout: the chain from one bump to the next is a few additions on the end offset.
        uint64_t position = m_Position;
        // The end is a multiple of 16; the memory starts on a page, so up to that alignment an aligned offset
        // is an aligned address.
        size_t end = EndOffset(position);
        size_t p = alignment == 16                  ? end
                   : alignment <= kMemoryAlignment ? AlignUp(end, alignment)
                                                   : AlignUp((size_t)m_Block + end, alignment) - (size_t)m_Block;
        size_t headerRoom = AlignUp(kHeaderSize, alignment);
        // One comparison says both that p lies inside the memory and that the rest holds the request.
        if (size >= (1u << 31) || p + AlignUp(size + headerRoom, alignment) > m_CurrentSize)
            return nullptr;
        uint32_t top = (uint32_t)(p + headerRoom);
        char* block = m_Block + top;
        Header& header = HeaderOf(block);
        header.previous = position;
        header.sizeAndFreed = (uint32_t)(size << 1);
        m_Position = MakePosition(top, top + (uint32_t)AlignUp(size, 16)) | (position & kSlowPathFlag);
        return block;
    }

    void Deallocate(void* p) override
    {
        // Fails for null (the memory is never at 0), for any block but the top, and while the flag is set.
        uint64_t position = m_Position;
        if (p == m_Block + (position >> 32))
        {
            m_Position = HeaderOf(p).previous;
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

    // Summed from the headers: on the owning thread only.
    size_t GetUsedBytes() const override { return (uint32_t)SumLiveBlocks(); }
    size_t GetPeakUsedBytes() const override;
    size_t GetOverheadBytes() const override { return kHeaderSize * GetAllocationCount(); }
    uint32_t GetAllocationCount() const override { return (uint32_t)(SumLiveBlocks() >> 32); }
    // The totals as the owner last summed them: for readers on other threads.
    size_t GetSummedUsedBytes() const { return (uint32_t)m_Summed.load(std::memory_order_relaxed); }
    size_t GetSummedOverheadBytes() const
    {
        return kHeaderSize * (uint32_t)(m_Summed.load(std::memory_order_relaxed) >> 32);
    }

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
        // The stack's position before this block was taken: a pop restores it as it stands.
        uint64_t previous;
        uint32_t sizeAndFreed;
        uint32_t padding;
    };
    static constexpr size_t kMemoryAlignment = 4096;
    // Bit 0 of the top offset.
    static constexpr uint64_t kSlowPathFlag = 1ull << 32;

    // The end in the low half: the bump reads it without a shift.
    static uint64_t MakePosition(uint32_t topOffset, uint32_t endOffset)
    {
        return endOffset | ((uint64_t)topOffset << 32);
    }
    static uint32_t TopOffset(uint64_t position) { return (uint32_t)(position >> 32) & ~1u; }
    static uint32_t EndOffset(uint64_t position) { return (uint32_t)position; }
    static uint64_t WithEndOffset(uint64_t position, uint32_t endOffset)
    {
        return (position & ~0xffffffffull) | endOffset;
    }
    // The top block of a position; null when it is empty.
    char* TopOf(uint64_t position) const
    {
        uint32_t offset = TopOffset(position);
        return offset ? m_Block + offset : nullptr;
    }
    char* Top() const { return TopOf(m_Position); }

    static Header& HeaderOf(const void* block) { return *(Header*)((char*)block - kHeaderSize); }
    static size_t SizeOf(const void* block) { return HeaderOf(block).sizeAndFreed >> 1; }
    static bool IsFreed(const void* block) { return (HeaderOf(block).sizeAndFreed & 1) != 0; }
    static char* AlignUp(char* p, size_t alignment)
    {
        return (char*)(((uintptr_t)p + alignment - 1) & ~(uintptr_t)(alignment - 1));
    }
    static size_t AlignUp(size_t v, size_t alignment) { return (v + alignment - 1) & ~(alignment - 1); }

    // Live bytes in the low 32 bits, live blocks in the high 32 bits, summed over the blocks on the stack;
    // the sum is kept for other threads and raises the peak.
    uint64_t SumLiveBlocks() const;

    // The position with the flag as the marked blocks require.
    uint64_t Flagged(uint64_t position) const
    {
        return (position & ~kSlowPathFlag) | (m_MarkedBlocks != 0 ? kSlowPathFlag : 0);
    }

    // The stack's memory from the C library heap, page-aligned; null when refused.
    static char* AllocateMemory(size_t size);
    BaseAllocator* OverflowAllocator() const;
    void* OverflowAllocate(size_t size, size_t alignment);
    void DeallocateSlow(void* p);
    void PopTop(char* top);
    void ReleaseBlock(char* block);
    void SetEndBelowBlockAbove(char* block);

    // Top block and end offsets with the slow-path flag; the memory's start (never null) and end.
    uint64_t m_Position = 0;
    char* m_Block;
    char* m_Limit;
    // Blocks marked freed that still lie under the top.
    uint32_t m_MarkedBlocks = 0;
    // The last sum of SumLiveBlocks (the memory stays below 4 GB) and the largest used bytes it found.
    mutable std::atomic<uint64_t> m_Summed{0};
    mutable std::atomic<uint32_t> m_PeakUsed{0};
    size_t m_CurrentSize;
    size_t m_ConfiguredSize;
    MemLabelId m_OverflowLabel;
    MemoryManager* m_Manager;
};
