/*
 * Cuts each request at block borders: with capacity 4, two requests of 3 give the ranges {0, 3},
 * then {0, 1} and {1, 2}.
 */
#include "Runtime/Jobs/BlockRangeAllocator.h"

#include <algorithm>

std::pair<uint32_t, uint32_t> BlockRangeAllocator::Allocate(uint32_t items, dynamic_array<BlockRange>& ranges,
                                                            dynamic_array<uint32_t>& owners)
{
    const uint32_t first = (uint32_t)ranges.size();
    uint32_t offset = 0;
    while (offset < items && m_BlockCapacity > 0)
    {
        // The constructor sets the used count to the capacity, so the first request opens a block
        // before index -1 is used.
        if (m_UsedInBlock >= m_BlockCapacity)
        {
            m_Blocks.push_back(BlockRecord{(uint32_t)ranges.size(), 0});
            ++m_CurrentBlock;
            m_UsedInBlock = 0;
        }
        uint32_t m = std::min(m_BlockCapacity - m_UsedInBlock, items - offset);
        ranges.push_back(BlockRange{offset, m});
        owners.push_back(m_OwnerTag);
        m_Blocks[(size_t)m_CurrentBlock].rangeCount++;
        m_UsedInBlock += m;
        offset += m;
    }
    ++m_Requests;
    return {first, (uint32_t)ranges.size() - first};
}
