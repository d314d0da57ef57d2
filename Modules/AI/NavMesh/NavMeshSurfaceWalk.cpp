// Walks over the surface without a path search: a segment cast from polygon to polygon until it ends or meets
// a wall, and a slide toward a target over the polygons within the circle around the move. Both work in the
// start tile's frame, on x and z.

#include "Modules/AI/NavMesh/NavMeshGeometry.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace
{
// The slide never reuses a queue slot, so this also bounds how many polygons one call examines,
// the start polygon included.
constexpr int kSlideQueueSize = 48;
constexpr int kNeighboursPerEdge = 4;
constexpr int kSpotCapacity = 16;

// Whether a border link covers the point where the segment crosses edge a b (sides 0 and 4 run along z,
// 2 and 6 along x).
bool LinkCoversCrossing(const NavMeshLink& link, const Vector3f& a, const Vector3f& b, const Vector3f& crossing)
{
    // Links inside a tile, and border links with the full byte range, cover the whole edge, so the
    // crossing point does not matter.
    if (link.side == kNavMeshLinkInternal || (link.bmin == 0 && link.bmax == 255))
        return true;
    // bmin and bmax are fractions of the way from a to b in steps of 1/255. With 51 and 102 on an
    // edge from z = 0 to z = 10, s0 is 0.2 and s1 is 0.4, so the link covers z = 2 to 4.
    const float s0 = float(link.bmin) / 255.0f;
    const float s1 = float(link.bmax) / 255.0f;
    float lo, hi, v;
    if (link.side == 0 || link.side == 4)
    {
        lo = a.z + (b.z - a.z) * s0;
        hi = a.z + (b.z - a.z) * s1;
        v = crossing.z;
    }
    else if (link.side == 2 || link.side == 6)
    {
        lo = a.x + (b.x - a.x) * s0;
        hi = a.x + (b.x - a.x) * s1;
        v = crossing.x;
    }
    else
        return false;
    // An edge running toward smaller coordinates gives its range reversed, and the test below
    // would then match nothing.
    if (lo > hi)
        std::swap(lo, hi);
    return v >= lo && v <= hi;
}
} // namespace

// Each round clips the whole segment against the current polygon, charges the newly covered part,
// then moves over the first link on the leaving edge that covers the crossing. hit is written
// before the arguments are checked and must not be null; pathCount may be null, path may not.
NavStatus NavMeshQuery::CastAlongSurface(NavMeshPolyRef startRef, const Vector3f& startPos, const Vector3f& endPos,
                                         const QueryFilter* filter, SurfaceRayHit* hit, NavMeshPolyRef* path,
                                         int* pathCount, int maxPath) const
{
    *hit = SurfaceRayHit();
    hit->normal = Vector3f(0, 0, 0);
    if (pathCount != nullptr)
        *pathCount = 0;
    const NavMeshTile* startTile = m_NavMesh->GetTileByRef(startRef);
    if (startTile == nullptr || filter == nullptr || path == nullptr || maxPath < 1)
        return kNavStatusFailure | kNavStatusBadArgument;

    const Vector3f start = WorldToTile(*startTile, startPos);
    const Vector3f end = WorldToTile(*startTile, endPos);
    NavStatus status = kNavStatusSuccess;
    int n = 0;
    NavMeshPolyRef cur = startRef;
    NavMeshPolyRef lastRef = startRef;
    NavMeshPolyRef blockingRef = 0;
    Vector3f normal(0, 0, 0);
    float reached = 0.0f;
    float costSum = 0.0f;
    Vector3f verts[kNavMeshMaxVertsPerPoly];
    // The polygons left since the walk last got further along the segment.
    NavMeshPolyRef spot[kSpotCapacity];
    int spotCount = 0;
    // Lower than any value of reached, so the first step to a neighbour starts a fresh list.
    float spotT = -1.0f;

    for (;;)
    {
        const int count = m_NavMesh->GetPolyGeometry(cur, verts, nullptr, 0);
        if (count == 0)
            break;
        float tEnter, tLeave;
        int enterEdge, leaveEdge;
        const bool clipped = ClipSegmentToPolygonXZ(tEnter, tLeave, enterEdge, leaveEdge, start, end, verts, count);
        // The start may lie on or just past its own leaving edge.
        if (!clipped && leaveEdge != -1 && !(cur == startRef && tLeave <= 0.0f))
            break;
        // Only the part beyond reached is charged, so overlapping polygons do not count twice.
        // Going from 0.25 to 0.75 through an area of cost 2 adds 1.0. The mask keeps the area
        // within the 32 cost entries.
        if (tLeave > reached)
        {
            costSum += (tLeave - reached) * filter->GetAreaCost(m_NavMesh->GetPolyArea(cur) & (kNavMeshAreaCount - 1));
            reached = tLeave;
        }
        // A full path array does not stop the walk: t and the cost still describe the whole cast,
        // and the status tells that the path is cut short.
        if (n < maxPath)
            path[n++] = cur;
        else
            status |= kNavStatusResultFull;

        // Without a leaving edge the segment ends in this polygon. blockingRef then names the
        // polygon itself and the normal stays zero, so a nonzero blockingRef alone does not mean a
        // wall.
        if (leaveEdge == -1)
        {
            reached = 1.0f;
            lastRef = cur;
            blockingRef = cur;
            break;
        }

        const Vector3f& a = verts[leaveEdge];
        const Vector3f& b = verts[leaveEdge + 1 < count ? leaveEdge + 1 : 0];
        const Vector3f crossing = start + (end - start) * tLeave;
        const NavMeshLink* taken = nullptr;
        for (const NavMeshLink* link = m_NavMesh->GetFirstLink(cur); link != nullptr;
             link = link->next == -1 ? nullptr : &m_NavMesh->GetLink(link->next))
        {
            // Off-mesh connections are not part of the surface, so the cast does not travel along
            // them.
            if (IsOffMeshConnectionRef(link->ref) || link->edge != leaveEdge)
                continue;
            if (LinkCoversCrossing(*link, a, b, crossing))
            {
                taken = link;
                break;
            }
        }
        // A neighbour the filter refuses is treated like a wall, but its reference is kept for
        // blockingRef; a bare wall reports 0.
        if (taken != nullptr && taken->ref != 0 && filter->PassFilter(m_NavMesh->GetPolyFlags(taken->ref)))
        {
            // A polygon is never entered twice at one point of the segment: outlines that are not convex or
            // turn the wrong way could otherwise hand the walk back and forth for ever.
            if (reached > spotT)
            {
                spotT = reached;
                spotCount = 0;
            }
            // A full list counts as a repeat, which ends the walk after 16 steps at one point of
            // the segment.
            bool again = spotCount == kSpotCapacity;
            for (int k = 0; k < spotCount && !again; ++k)
                again = spot[k] == taken->ref;
            if (again)
            {
                lastRef = cur;
                blockingRef = taken->ref;
                break;
            }
            spot[spotCount++] = cur;
            lastRef = cur;
            cur = taken->ref;
            continue;
        }
        // The edge direction turned by a quarter in the xz plane, pointing into the polygon: an
        // edge from (0, 0, 0) to (0, 0, 4) gives (1, 0, 0). An edge without length leaves the
        // normal zero.
        const float dx = b.x - a.x;
        const float dz = b.z - a.z;
        const float lengthSq = dx * dx + dz * dz;
        if (lengthSq > 0.0f)
        {
            const float inv = 1.0f / std::sqrt(lengthSq);
            normal = Vector3f(dz * inv, 0.0f, -dx * inv);
        }
        lastRef = cur;
        blockingRef = taken != nullptr ? taken->ref : 0;
        break;
    }

    hit->t = reached;
    // costSum is a weighted fraction of the segment, so the length turns it into a cost: 4 units
    // entirely in an area of cost 2 give 8.
    hit->pathCost = costSum * Magnitude(endPos - startPos);
    hit->lastRef = lastRef;
    hit->blockingRef = blockingRef;
    hit->normal = TileToWorldDirection(*startTile, normal);
    if (pathCount != nullptr)
        *pathCount = n;
    return status;
}

// Floods outward breadth first from the start polygon until one contains the target; otherwise the
// nearest edge point found becomes the result. Calls that fail return before resultPos is written,
// with visitedCount at 0.
NavStatus NavMeshQuery::SlideAlongSurface(NavMeshPolyRef startRef, const Vector3f& startPos, const Vector3f& endPos,
                                          const QueryFilter* filter, Vector3f* resultPos, NavMeshPolyRef* visited,
                                          int* visitedCount, int maxVisited, SearchNodePool* nodePool)
{
    *visitedCount = 0;
    if (startRef == 0 || !m_NavMesh->IsValidPolyRef(startRef) || filter == nullptr || visited == nullptr ||
        maxVisited < 1)
        return kNavStatusFailure | kNavStatusBadArgument;
    if (!filter->PassFilter(m_NavMesh->GetPolyFlags(startRef)))
        return kNavStatusFailure;
    const NavMeshTile* startTile = m_NavMesh->GetTileByRef(startRef);
    if (startTile == nullptr)
        return kNavStatusFailure | kNavStatusBadArgument;

    SearchNodePool& pool = nodePool != nullptr ? *nodePool : m_SmallNodePool;
    const Vector3f start = WorldToTile(*startTile, startPos);
    const Vector3f end = WorldToTile(*startTile, endPos);
    // Clearing drops whatever an earlier search left in the pool, a caller's own pool included.
    pool.Clear();
    SearchNode* startNode = pool.Acquire(startRef);
    if (startNode == nullptr)
        return kNavStatusFailure | kNavStatusNoMemory;
    // Closed from the outset, so no neighbour can queue the start again. Its flags carry no parent
    // index, which marks the end of the chain.
    startNode->pos = start;
    startNode->cost = 0.0f;
    startNode->total = 0.0f;
    startNode->flags = kSearchNodeClosed;

    SearchNode* bestNode = nullptr;
    Vector3f bestPos = start;
    float bestDistance = FLT_MAX;
    // The circle has the move as its diameter: from x = 0 to x = 4 the centre is 2 and the radius
    // 2.001. The small addition keeps the radius above zero when start and end coincide.
    const Vector3f centre = (start + end) * 0.5f;
    const float radius = Magnitude(end - start) * 0.5f + 0.001f;
    const float radiusSq = radius * radius;

    SearchNode* queue[kSlideQueueSize];
    int head = 0;
    int tail = 0;
    queue[tail++] = startNode;
    Vector3f verts[kNavMeshMaxVertsPerPoly];
    NavMeshPolyRef neighbours[kNavMeshMaxVertsPerPoly * kNeighboursPerEdge];

    while (head < tail)
    {
        SearchNode* cur = queue[head++];
        const int count = m_NavMesh->GetPolyGeometry(cur->id, verts, neighbours, kNeighboursPerEdge);
        if (count == 0)
            continue;
        bool inside = true;
        // The target must lie on the inner side of each edge or exactly on it; the first edge that
        // fails ends the test.
        for (int i = 0, j = count - 1; i < count && inside; j = i++)
            inside = (end.x - verts[j].x) * (verts[i].z - verts[j].z) >= (end.z - verts[j].z) * (verts[i].x - verts[j].x);
        if (inside)
        {
            bestNode = cur;
            bestPos = end;
            break;
        }
        for (int i = 0, j = count - 1; i < count; j = i++)
        {
            // The neighbour slots of edge j (from vertex j to vertex i).
            const NavMeshPolyRef* slots = neighbours + j * kNeighboursPerEdge;
            float t;
            const float edgeDistanceSq = SegmentDistanceSqXZ(t, centre, verts[j], verts[i]);
            bool counted = false;
            for (int s = 0; s < kNeighboursPerEdge && slots[s] != 0; ++s)
            {
                SearchNode* node = pool.Acquire(slots[s]);
                if (node == nullptr || (node->flags & kSearchNodeClosed) != 0)
                    continue;
                if (!filter->PassFilter(m_NavMesh->GetPolyFlags(slots[s])) || edgeDistanceSq > radiusSq)
                    continue;
                counted = true;
                // Closing a node as it is found, rather than when it is taken from the queue, lets
                // each polygon enter the queue once. The same word stores the parent for the chain
                // back.
                node->flags = kSearchNodeClosed | pool.GetNodeIndex(cur);
                if (tail < kSlideQueueSize)
                    queue[tail++] = node;
            }
            if (counted)
                continue;
            const float wallDistanceSq = SegmentDistanceSqXZ(t, end, verts[j], verts[i]);
            if (wallDistanceSq < bestDistance)
            {
                bestDistance = wallDistanceSq;
                // Here the height comes from the edge, whereas a target inside a polygon is
                // returned with its own height.
                bestPos = verts[j] + (verts[i] - verts[j]) * t;
                bestNode = cur;
            }
        }
    }

    NavStatus status = kNavStatusSuccess;
    // Without a chosen polygon, as when the start has no geometry, the result is the start
    // position and visitedCount stays 0.
    if (bestNode != nullptr)
    {
        SearchNode* first;
        int chain;
        // After the reversal the parent indices lead from the start polygon toward bestNode, so
        // visited is filled in walking order.
        ReverseChain(bestNode, pool, &first, &chain);
        int n = 0;
        for (const SearchNode* node = first; node != nullptr; node = pool.GetNodeAtIndex(node->ParentIndex()))
        {
            visited[n++] = node->id;
            // The status is set once the array is full, even if the chain ends exactly there.
            if (n >= maxVisited)
            {
                status |= kNavStatusResultFull;
                break;
            }
        }
        *visitedCount = n;
    }
    *resultPos = TileToWorld(*startTile, bestPos);
    return status;
}
