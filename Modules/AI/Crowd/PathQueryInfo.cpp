/*
 * Turns the explored nodes of a search pool into a compact record of positions and parent slots,
 * detached from the pool. BuildPathQueryInfo counts the nodes, fills the positions, then resolves
 * the parents, and relies on the pool being visited in the same order each time. Records own their
 * arrays, so copies are deep and FreePathQueryInfo releases everything.
 */
#include "Modules/AI/Crowd/PathQueryInfo.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>

namespace
{
bool Explored(const SearchNode& node)
{
    return (node.flags & (kSearchNodeOpen | kSearchNodeClosed)) != 0;
}

// Leaves both arrays unfilled; the caller must write every slot.
void AllocateArrays(PathQueryInfo* info, int count)
{
    info->count = count;
    info->parents = static_cast<int32_t*>(ZORVA_MALLOC_ALIGNED(kMemAI, sizeof(int32_t) * size_t(count), 16));
    info->positions = static_cast<Vector3f*>(ZORVA_MALLOC_ALIGNED(kMemAI, sizeof(Vector3f) * size_t(count), 16));
}
} // namespace

PathQueryInfo* BuildPathQueryInfo(CrowdHandle agent, NavMeshPolyRef startRef, NavMeshPolyRef endRef,
                                  const Vector3f& startPos, const Vector3f& endPos, const SearchNodePool& pool)
{
    PathQueryInfo* info =
        ZORVA_NEW(PathQueryInfo, kMemAI)(PathQueryInfo{agent, startRef, endRef, startPos, endPos, nullptr, nullptr, 0});
    int count = 0;
    pool.ForEachNode([&](const SearchNode& node, int) { count += Explored(node) ? 1 : 0; });
    // With nothing explored, the record keeps null arrays and a count of 0.
    if (count == 0)
        return info;
    AllocateArrays(info, count);
    // Pool index + 1 of the node in each slot, to find parents by.
    dynamic_array<uint32_t> poolIndex(size_t(count), kMemTempAlloc);
    int slot = 0;
    pool.ForEachNode(
        [&](const SearchNode& node, int index)
        {
            if (!Explored(node))
                return;
            info->positions[slot] = node.pos;
            poolIndex[size_t(slot)] = uint32_t(index) + 1;
            ++slot;
        });
    // Parents need a pass of their own, since a parent may come later in the pool than its child.
    slot = 0;
    pool.ForEachNode(
        [&](const SearchNode& node, int)
        {
            if (!Explored(node))
                return;
            // If the slots hold pool indexes 3, 5 and 9, poolIndex is 4, 6, 10, and a
            // ParentIndex() of 6 gives slot 1. No parent, or one that was not explored, leaves -1.
            int32_t parent = -1;
            if (node.ParentIndex() != 0)
                for (int k = 0; k < count; ++k)
                    if (poolIndex[size_t(k)] == node.ParentIndex())
                    {
                        parent = k;
                        break;
                    }
            info->parents[slot++] = parent;
        });
    return info;
}

PathQueryInfo* CopyPathQueryInfo(const PathQueryInfo& info)
{
    PathQueryInfo* copy = ZORVA_NEW(PathQueryInfo, kMemAI)(info);
    // The struct copy also copied the source's pointers; they are cleared so that the two records
    // never share arrays.
    copy->parents = nullptr;
    copy->positions = nullptr;
    copy->count = 0;
    if (info.count > 0)
    {
        AllocateArrays(copy, info.count);
        std::memcpy(copy->parents, info.parents, sizeof(int32_t) * size_t(info.count));
        std::memcpy(copy->positions, info.positions, sizeof(Vector3f) * size_t(info.count));
    }
    return copy;
}

void FreePathQueryInfo(PathQueryInfo* info)
{
    if (info == nullptr)
        return;
    // Records without explored nodes have no arrays to free.
    if (info->parents != nullptr)
        ZORVA_FREE(kMemAI, info->parents);
    if (info->positions != nullptr)
        ZORVA_FREE(kMemAI, info->positions);
    ZORVA_DELETE(info, kMemAI);
}
