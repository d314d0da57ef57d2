/*
 * Hands out equal cells from a linked list of blocks, each with its own free list threaded through
 * the first bytes of its free cells. Allocate tries the newest block, then the list from the
 * oldest on, and adds a block only when none has a free cell. Free finds the owner by address
 * range, trying the block of the previous Free first. Blocks stay until ReleaseAll, even when
 * their cells are all free.
 */
#include "Runtime/Allocator/FixedSizeAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <algorithm>
#include <cassert>

// Lies after the cells of its block.
struct FixedSizeAllocator::Block
{
    // Links blocks in order of creation.
    Block* next;
    // Index of the first free cell; meaningful only while freeCount is above 0.
    uint8_t firstFree;
    uint8_t freeCount;
};

namespace
{
// Multiples of 8 also keep the Block record behind the cells aligned for its pointer. Size 1
// becomes 8, size 12 becomes 16.
size_t CellBytes(size_t cellSize)
{
    // A cell holds at least its free-list byte; cells stay aligned like the block.
    return (std::max<size_t>(cellSize, 1) + 7) & ~size_t(7);
}
} // namespace

FixedSizeAllocator::FixedSizeAllocator(size_t cellSize, MemLabelId label) : m_CellSize(CellBytes(cellSize)), m_Label(label)
{
}

uint8_t* FixedSizeAllocator::CellsOf(Block* block) const
{
    // The cells end where the Block record begins, so stepping back 255 cells gives the start of
    // the allocation, which is also the address to free.
    return reinterpret_cast<uint8_t*>(block) - m_CellSize * kCellsPerBlock;
}

bool FixedSizeAllocator::Owns(Block* block, const void* cell) const
{
    const uint8_t* cells = CellsOf(block);
    const uint8_t* p = static_cast<const uint8_t*>(cell);
    return p >= cells && p < reinterpret_cast<const uint8_t*>(block);
}

FixedSizeAllocator::Block* FixedSizeAllocator::NewBlock()
{
    uint8_t* memory = static_cast<uint8_t*>(
        ZORVA_MALLOC_ALIGNED(m_Label, m_CellSize * kCellsPerBlock + sizeof(Block), 16));
    // Cell 0 links to 1, cell 1 to 2, and so on. Cell 254 gets 255, which is no cell; it is not
    // followed because freeCount is 0 by then.
    for (uint32_t i = 0; i < kCellsPerBlock; ++i)
        memory[i * m_CellSize] = uint8_t(i + 1);
    Block* block = reinterpret_cast<Block*>(memory + m_CellSize * kCellsPerBlock);
    block->next = nullptr;
    block->firstFree = 0;
    block->freeCount = uint8_t(kCellsPerBlock);
    if (m_First == nullptr)
        m_First = block;
    else
    {
        Block* last = m_First;
        while (last->next != nullptr)
            last = last->next;
        last->next = block;
    }
    m_Current = block;
    return block;
}

void* FixedSizeAllocator::Allocate()
{
    Block* block = m_Current != nullptr && m_Current->freeCount > 0 ? m_Current : nullptr;
    for (Block* b = m_First; block == nullptr && b != nullptr; b = b->next)
        if (b->freeCount > 0)
            block = b;
    if (block == nullptr)
        block = NewBlock();
    // Pops the head of the free list; the link must be read before the caller overwrites the cell.
    // The cell is not cleared.
    uint8_t* cell = CellsOf(block) + block->firstFree * m_CellSize;
    block->firstFree = cell[0];
    --block->freeCount;
    return cell;
}

void FixedSizeAllocator::Free(void* cell)
{
    if (cell == nullptr)
        return;
    Block* block = m_LastFreed != nullptr && Owns(m_LastFreed, cell) ? m_LastFreed : nullptr;
    for (Block* b = m_First; block == nullptr && b != nullptr; b = b->next)
        if (Owns(b, cell))
            block = b;
    assert(block != nullptr && "a cell of another allocator");
    if (block == nullptr)
        return;
    uint8_t* bytes = static_cast<uint8_t*>(cell);
    // Pushes the cell as the new head. With 16-byte cells and firstFree 7, freeing the cell at
    // byte 48 stores 7 in it and sets firstFree to 3, so the next cell taken from this block is 3.
    bytes[0] = block->firstFree;
    block->firstFree = uint8_t((bytes - CellsOf(block)) / m_CellSize);
    ++block->freeCount;
    m_LastFreed = block;
}

void FixedSizeAllocator::ReleaseAll()
{
    for (Block* block = m_First; block != nullptr;)
    {
        // Read before the free, since the link lies inside the memory being released.
        Block* next = block->next;
        ZORVA_FREE(m_Label, CellsOf(block));
        block = next;
    }
    // Cleared pointers let the pool be used again, and make a second call, such as the
    // destructor's, do nothing.
    m_First = m_Current = m_LastFreed = nullptr;
}

size_t FixedSizeAllocator::GetBlockCount() const
{
    size_t count = 0;
    for (Block* b = m_First; b != nullptr; b = b->next)
        ++count;
    return count;
}

size_t FixedSizeAllocator::GetTakenCount() const
{
    size_t count = 0;
    for (Block* b = m_First; b != nullptr; b = b->next)
        count += kCellsPerBlock - b->freeCount;
    return count;
}
