#pragma once
// Allocates from a chain of blocks that are freed only all together: an asset's relocatable constants live
// here for as long as the asset. Reserve lets a reader that knows a constant's total size take it from one
// block, so that the loaded constant lies in one piece.

#include "Modules/Animation/kestrane/memory/RuntimeBaseAllocator.h"
#include "Runtime/Allocator/MemoryLabels.h"

#include <cstdint>

namespace kestrane
{
namespace memory
{
class ChainedAllocator : public RuntimeBaseAllocator
{
public:
    // One heap allocation: this header, padding up to start, then capacity usable bytes.
    struct Block
    {
        Block* next;
        uint8_t* start;
        uint64_t capacity;
    };
    static constexpr uint64_t kHeaderSize = sizeof(Block);

    ChainedAllocator(uint64_t blockSize, MemLabelId label) : m_BlockSize(blockSize), m_Label(label) {}
    ~ChainedAllocator() { Reset(); }

    void* Allocate(uint64_t size, uint64_t alignment) override;
    void Deallocate(void*) override {}
    // Makes a block of at least size bytes current: exactly size on an empty chain.
    void Reserve(uint64_t size);
    // Frees every block; the chain is empty afterwards.
    void Reset();

    const Block* GetFirstBlock() const { return m_First; }
    const Block* GetCurrentBlock() const { return m_Current; }
    const uint8_t* GetPosition() const { return m_Position; }
    uint64_t GetBlockSize() const { return m_BlockSize; }
    MemLabelId GetLabel() const { return m_Label; }

private:
    Block* MakeBlock(uint64_t capacity, uint64_t alignment);
    void Append(Block* block);

    Block* m_First = nullptr;
    Block* m_Current = nullptr;
    uint8_t* m_Position = nullptr;
    uint64_t m_BlockSize;
    MemLabelId m_Label;
};
} // namespace memory
} // namespace kestrane
