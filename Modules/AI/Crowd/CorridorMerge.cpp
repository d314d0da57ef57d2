/*
 * Both merges work in three steps: scan the lists from their ends for the shared polygon, shift
 * the path's tail to leave a gap of the right size, then copy walked polygons into it. They differ
 * in which side of the match they copy, and in which direction.
 */
#include "Modules/AI/Crowd/CorridorMerge.h"

#include <cstring>

namespace
{
// The largest path index with any match, and for it the largest visited index.
bool FindFurthestCommon(const dynamic_array<NavMeshPolyRef>& path, const NavMeshPolyRef* visited, int n, int* pathIndex,
                        int* visitedIndex)
{
    for (int i = int(path.size()) - 1; i >= 0; --i)
        for (int j = n - 1; j >= 0; --j)
            if (path[i] == visited[j])
            {
                *pathIndex = i;
                *visitedIndex = j;
                return true;
            }
    return false;
}

// Moves path[keepFrom ..] to start at frontCount and answers where the front goes.
NavMeshPolyRef* MakeRoomInFront(dynamic_array<NavMeshPolyRef>& path, int keepFrom, int frontCount)
{
    const size_t tail = path.size() - size_t(keepFrom);
    const size_t newSize = size_t(frontCount) + tail;
    // Growing comes before the move so the tail has somewhere to land; shrinking waits until after
    // it, or the tail's end would be cut off unmoved.
    if (newSize > path.size())
        path.resize_uninitialized(newSize);
    std::memmove(path.data() + frontCount, path.data() + keepFrom, tail * sizeof(NavMeshPolyRef));
    if (newSize < path.size())
        path.resize_uninitialized(newSize);
    return path.data();
}
} // namespace

bool MergeVisitedPrefix(dynamic_array<NavMeshPolyRef>& path, const NavMeshPolyRef* visited, int n)
{
    int i = 0, j = 0;
    if (path.empty() || !FindFurthestCommon(path, visited, n, &i, &j))
        return false;
    NavMeshPolyRef* front = MakeRoomInFront(path, i, j);
    std::memcpy(front, visited, size_t(j) * sizeof(NavMeshPolyRef));
    return true;
}

bool MergeVisitedReversed(dynamic_array<NavMeshPolyRef>& path, const NavMeshPolyRef* visited, int n)
{
    int i = 0, j = 0;
    if (path.empty() || !FindFurthestCommon(path, visited, n, &i, &j))
        return false;
    // With path A B C and visited A X Y, the match is A, m is 2 and the result is Y X A B C.
    const int m = n - 1 - j;
    NavMeshPolyRef* front = MakeRoomInFront(path, i, m);
    for (int k = 0; k < m; ++k)
        front[k] = visited[n - 1 - k];
    return true;
}
