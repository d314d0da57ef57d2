#pragma once
// Per-thread temporary allocator (label 1): a pointer bump in one block with a 16-byte header per
// allocation (previous top, size * 2 + freed flag). Freeing the top pops it together with every freed block
// below it; a block freed out of order is only marked and returns when everything above it is gone.
// Requests that do not fit go to the allocator of the overflow label. Used by its own thread only.

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryLabels.h"

class MemoryManager;

class StackAllocator final : public BaseAllocator
{
public:
    static constexpr size_t kHeaderSize = 16;

    StackAllocator(size_t blockSize, MemLabelId overflowLabel, const char* name, MemoryManager* manager = nullptr);
    ~StackAllocator() override;

    void* Allocate(size_t size, size_t alignment) override
    {
        char* end = m_Top ? m_Top + SizeOf(m_Top) : m_Block;
        char* p = AlignUp(end, alignment);
        size_t headerRoom = AlignUp(kHeaderSize, alignment);
        size_t offset = (size_t)(p - m_Block);
        if (offset < m_CurrentSize && m_CurrentSize - offset >= AlignUp(size + headerRoom, alignment) &&
            size < (1u << 31))
        {
            char* block = p + headerRoom;
            Header& header = HeaderOf(block);
            header.previous = m_Top;
            header.sizeAndFreed = (uint32_t)(size << 1);
            m_Top = block;
            RegisterAllocationStats(size, kHeaderSize, 0);
            return block;
        }
        return OverflowAllocate(size, alignment);
    }

    void Deallocate(void* p) override
    {
        if (p == m_Top && p)
        {
            ReleaseBlock(m_Top);
            char* top = m_Top;
            do
                top = HeaderOf(top).previous;
            while (top && IsFreed(top));
            m_Top = top;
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

    // Marks every live block freed and empties the stack.
    void ReleaseAll();

    bool IsEmpty() const { return m_Top == nullptr; }
    bool InStackMemory(const void* p) const { return p >= m_Block && p < m_Block + m_CurrentSize; }
    size_t GetBlockSize() const { return m_ConfiguredSize; }
    MemLabelId GetOverflowLabel() const { return m_OverflowLabel; }

private:
    struct Header
    {
        char* previous;
        uint32_t sizeAndFreed;
        uint32_t padding;
    };

    static Header& HeaderOf(const void* block) { return *(Header*)((char*)block - kHeaderSize); }
    static size_t SizeOf(const void* block) { return HeaderOf(block).sizeAndFreed >> 1; }
    static bool IsFreed(const void* block) { return (HeaderOf(block).sizeAndFreed & 1) != 0; }
    static char* AlignUp(char* p, size_t alignment)
    {
        return (char*)(((uintptr_t)p + alignment - 1) & ~(uintptr_t)(alignment - 1));
    }
    static size_t AlignUp(size_t v, size_t alignment) { return (v + alignment - 1) & ~(alignment - 1); }

    void ReleaseBlock(char* block)
    {
        RegisterDeallocationStats(SizeOf(block), kHeaderSize, 0);
        HeaderOf(block).sizeAndFreed |= 1;
    }

    BaseAllocator* OverflowAllocator() const;
    void* OverflowAllocate(size_t size, size_t alignment);
    void DeallocateSlow(void* p);

    char* m_Block;
    size_t m_CurrentSize;
    size_t m_ConfiguredSize;
    MemLabelId m_OverflowLabel;
    char* m_Top = nullptr;
    MemoryManager* m_Manager;
};
