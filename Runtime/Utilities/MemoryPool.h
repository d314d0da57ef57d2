#pragma once
// Fixed-size blocks served from large bubbles through a free list: allocation and release are a
// pointer pop and push, and the memory manager is only asked once per bubble. Blocks go back to
// the free list, never to the memory manager one by one. The newest bubble's blocks that were never
// handed out are taken in address order after the free list, without being linked first. Not
// thread-safe.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

class MemoryPool
{
public:
    // blockSize is raised to 8 (a free block holds the next-free pointer); bubbleSize is rounded up
    // to a multiple of 4096 that holds at least one block.
    MemoryPool(MemLabelId label, size_t blockSize, size_t bubbleSize, size_t alignment = 16);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // Null, with an error, for a size above the block size or when no bubble can be had.
    void* Allocate(size_t size);
    void* Allocate() { return Allocate(m_BlockSize); }
    void Deallocate(void* block);
    // Frees every bubble; every block handed out becomes invalid.
    void DeallocateAll();

    size_t GetBlockSize() const { return m_BlockSize; }
    size_t GetBubbleSize() const { return m_BubbleSize; }
    size_t GetBlocksPerBubble() const { return m_BlocksPerBubble; }
    size_t GetBubbleCount() const { return m_Bubbles.size(); }

private:
    void AddBubble();

    size_t m_BlockSize;
    size_t m_BubbleSize;
    size_t m_BlocksPerBubble;
    dynamic_array<void*> m_Bubbles;
    void* m_FreeHead;
    // The newest bubble's part never handed out.
    char* m_Unused = nullptr;
    char* m_UnusedEnd = nullptr;
    size_t m_Alignment;
    MemLabelId m_Label;
};

// The process-wide list of the per-size static pools, from the start-up callbacks to shutdown.
void RegisterStaticMemoryPool(MemoryPool* pool);
size_t GetStaticMemoryPoolCount();

// Bubble size and alignment of the per-size static pools.
constexpr size_t kStaticMemoryPoolBubbleSize = 0x8000;
constexpr size_t kStaticMemoryPoolAlignment = 16;

// The shared pool for blocks of `Size` bytes, created on first use under "PoolAlloc" and
// registered with the static pool list. Typed pool allocators build on it.
template <size_t Size> MemoryPool& GetStaticMemoryPool()
{
    static MemoryPool* s_Pool = []
    {
        MemoryPool* pool = new MemoryPool(kMemPoolAlloc, Size, kStaticMemoryPoolBubbleSize, kStaticMemoryPoolAlignment);
        RegisterStaticMemoryPool(pool);
        return pool;
    }();
    return *s_Pool;
}
