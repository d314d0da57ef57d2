#pragma once
// Hands out ranges of items in blocks of a fixed capacity: a request that does not fit the current block
// continues in the next one, so one request may give several ranges (used by culling groups).

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <utility>

struct BlockRange
{
    uint32_t offset; // of these items within the request
    uint32_t count;
};

class BlockRangeAllocator
{
public:
    BlockRangeAllocator(uint32_t blockCapacity, uint32_t ownerTag, MemLabelId label = kMemDynamicArray)
        : m_UsedInBlock(blockCapacity), m_OwnerTag(ownerTag), m_BlockCapacity(blockCapacity), m_Blocks(label)
    {
    }

    // Returns {index of the first range added, number of ranges added}.
    std::pair<uint32_t, uint32_t> Allocate(uint32_t items, dynamic_array<BlockRange>& ranges,
                                           dynamic_array<uint32_t>& owners);

    struct BlockRecord
    {
        uint32_t firstRange;
        uint32_t rangeCount;
    };
    const dynamic_array<BlockRecord>& GetBlocks() const { return m_Blocks; }
    uint32_t GetRequestCount() const { return m_Requests; }

private:
    int32_t m_CurrentBlock = -1;
    uint32_t m_UsedInBlock;
    uint32_t m_OwnerTag;
    uint32_t m_BlockCapacity;
    uint32_t m_Requests = 0;
    dynamic_array<BlockRecord> m_Blocks;
};
