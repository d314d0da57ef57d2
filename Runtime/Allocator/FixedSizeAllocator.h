#pragma once
// A pool of equal cells in blocks of 255, for small records made and freed often (one per texture, say). A free
// cell's first byte holds the index of the next free cell of its block, so the pool needs no memory beside the
// blocks. Not thread-safe: one owner thread.

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstddef>
#include <cstdint>

class FixedSizeAllocator
{
public:
    static constexpr uint32_t kCellsPerBlock = 255;

    FixedSizeAllocator(size_t cellSize, MemLabelId label);
    ~FixedSizeAllocator() { ReleaseAll(); }
    FixedSizeAllocator(const FixedSizeAllocator&) = delete;
    FixedSizeAllocator& operator=(const FixedSizeAllocator&) = delete;

    void* Allocate();
    // Null is ignored.
    void Free(void* cell);
    // Every block goes, with the cells still taken.
    void ReleaseAll();

    size_t GetCellSize() const { return m_CellSize; }
    size_t GetBlockCount() const;
    size_t GetTakenCount() const;

private:
    struct Block;
    Block* NewBlock();
    uint8_t* CellsOf(Block* block) const;
    bool Owns(Block* block, const void* cell) const;

    size_t m_CellSize;
    Block* m_First = nullptr;
    Block* m_Current = nullptr;
    Block* m_LastFreed = nullptr;
    MemLabelId m_Label;
};
