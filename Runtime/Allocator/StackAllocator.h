#pragma once
// Per-thread temporary allocator (label 1): a pointer bump in one block with a 16-byte header per
// allocation (previous top, size * 2 + freed flag, where the stack ended below it). Freeing the top pops it
// together with every freed block below it; a block freed out of order is only marked and returns when
// everything above it is gone. Requests that do not fit go to the allocator of the overflow label. Used by
// its own thread only; statistics are kept as one packed word so that the bump stays a handful of
// instructions, and while no block is marked the pop reads nothing but the popped block's header.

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
        char* end = m_End;
        char* p = AlignUp(end, alignment);
        size_t headerRoom = AlignUp(kHeaderSize, alignment);
        // One comparison says both that p lies inside the memory and that the rest holds the request.
        if (size >= (1u << 31) || (uintptr_t)p + AlignUp(size + headerRoom, alignment) > (uintptr_t)m_Limit)
            return nullptr;
        char* block = p + headerRoom;
        Header& header = HeaderOf(block);
        header.previous = m_Top;
        header.sizeAndFreed = (uint32_t)(size << 1);
        header.endBelow = (uint32_t)(end - m_Block);
        m_Top = block;
        m_End = block + size;
        AddStats(size);
        return block;
    }

    void Deallocate(void* p) override
    {
        if (p == m_Top && p && m_MarkedBlocks == 0)
        {
            Header& header = HeaderOf(p);
            SubtractStats(header.sizeAndFreed >> 1);
            m_Top = header.previous;
            m_End = m_Block + header.endBelow;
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

    bool IsEmpty() const { return m_Top == nullptr; }
    bool IsTop(const void* p) const { return p == m_Top; }
    bool InStackMemory(const void* p) const { return p >= m_Block && p < m_Limit; }
    size_t GetBlockSize() const { return m_ConfiguredSize; }
    MemLabelId GetOverflowLabel() const { return m_OverflowLabel; }

private:
    struct Header
    {
        char* previous;
        uint32_t sizeAndFreed;
        // The previous top's end, from the memory's start: a pop restores the end without reading the
        // header below.
        uint32_t endBelow;
    };
    static constexpr uint64_t kOneAllocation = 1ull << 32;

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

    void SetTop(char* top)
    {
        m_Top = top;
        m_End = top ? top + SizeOf(top) : m_Block;
    }

    BaseAllocator* OverflowAllocator() const;
    void* OverflowAllocate(size_t size, size_t alignment);
    void DeallocateSlow(void* p);
    void PopTop();
    void ReleaseBlock(char* block);
    void SetEndBelowBlockAbove(char* block);

    // The top block's end (the block start when empty) and the memory's end: the bump reads no header.
    char* m_End;
    char* m_Limit;
    char* m_Top = nullptr;
    char* m_Block;
    // Blocks marked freed that still lie under the top: while there are none, a pop stops at the next block.
    uint32_t m_MarkedBlocks = 0;
    // Live bytes in the low 32 bits (the memory stays below 4 GB), live blocks in the high 32 bits.
    std::atomic<uint64_t> m_UsedAndCount{0};
    std::atomic<uint32_t> m_PeakUsed{0};
    size_t m_CurrentSize;
    size_t m_ConfiguredSize;
    MemLabelId m_OverflowLabel;
    MemoryManager* m_Manager;
};
