#pragma once
// Per-thread temporary allocator (label 1): a pointer bump in one block with a 16-byte header per
// allocation. Freeing the top pops it together with every freed block below it; a block freed out of order
// is only marked and returns when everything above it is gone. Requests that do not fit go to the allocator
// of the overflow label. Used by its own thread only.
//
// The stack's whole position is one word, the top block and where it ends, each as an offset into the
// memory (0 when empty); a block's header keeps the word from before it, so a pop is one load and one store.
// Bit 0 of the top offset (blocks start at even offsets) is set while marked blocks lie under the top: the
// pop's one comparison then fails and the slow path runs.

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
        // The memory starts on a page: up to that alignment an aligned offset is an aligned address.
        size_t p = alignment <= kMemoryAlignment
                       ? AlignUp((size_t)EndOffset(position), alignment)
                       : AlignUp((size_t)m_Block + EndOffset(position), alignment) - (size_t)m_Block;
        size_t headerRoom = AlignUp(kHeaderSize, alignment);
        // One comparison says both that p lies inside the memory and that the rest holds the request.
        if (size >= (1u << 31) || p + AlignUp(size + headerRoom, alignment) > m_CurrentSize)
            return nullptr;
        uint32_t top = (uint32_t)(p + headerRoom);
        char* block = m_Block + top;
        Header& header = HeaderOf(block);
        header.previous = position;
        header.sizeAndFreed = (uint32_t)(size << 1);
        m_Position = MakePosition(top, top + (uint32_t)size) | (position & kSlowPathFlag);
        AddStats(size);
        return block;
    }

    void Deallocate(void* p) override
    {
        // Fails for null (the memory is never at 0), for any block but the top, and while the flag is set.
        uint64_t position = m_Position;
        if (p == m_Block + (position >> 32))
        {
            Header& header = HeaderOf(p);
            SubtractStats(header.sizeAndFreed >> 1);
            m_Position = header.previous;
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

    // Counted on the owning thread, read from any: the holder sums the stacks of all threads.
    size_t GetUsedBytes() const override { return (uint32_t)m_UsedAndCount.load(std::memory_order_relaxed); }
    size_t GetPeakUsedBytes() const override { return m_PeakUsed.load(std::memory_order_relaxed); }
    size_t GetOverheadBytes() const override { return kHeaderSize * GetAllocationCount(); }
    uint32_t GetAllocationCount() const override
    {
        return (uint32_t)(m_UsedAndCount.load(std::memory_order_relaxed) >> 32);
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
    static constexpr uint64_t kOneAllocation = 1ull << 32;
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

    // Only the owning thread writes the statistics, so a plain load and store suffice; they are atomics so
    // that another thread may read them.
    void AddStats(size_t size)
    {
        uint64_t word = m_UsedAndCount.load(std::memory_order_relaxed) + kOneAllocation + size;
        m_UsedAndCount.store(word, std::memory_order_relaxed);
        if ((uint32_t)word > m_PeakUsed.load(std::memory_order_relaxed))
            m_PeakUsed.store((uint32_t)word, std::memory_order_relaxed);
    }
    void SubtractStats(size_t size)
    {
        m_UsedAndCount.store(m_UsedAndCount.load(std::memory_order_relaxed) - kOneAllocation - size,
                             std::memory_order_relaxed);
    }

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
    // Live bytes in the low 32 bits (the memory stays below 4 GB), live blocks in the high 32 bits.
    std::atomic<uint64_t> m_UsedAndCount{0};
    std::atomic<uint32_t> m_PeakUsed{0};
    size_t m_CurrentSize;
    size_t m_ConfiguredSize;
    MemLabelId m_OverflowLabel;
    MemoryManager* m_Manager;
};
