// The neighbourhood of a point: polygons reached through the mesh within a radius, dropping any whose outline
// overlaps one already gathered (stacked floors), and the walls and portals of one polygon's edges.

#include "Modules/AI/NavMesh/NavMeshGeometry.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"

#include <cstring>

namespace
{
// The queue does not wrap, so this also caps how many polygons one call expands, the start
// included.
constexpr int kLocalQueueSize = 48;
constexpr int kMaxSpans = kEdgeSpanCapacity;
// Spans of links on one border edge; the two sentinels take the rest of the list.
constexpr int kMaxLinkSpans = kMaxSpans - 2;

bool LinksTo(const NavMesh& mesh, NavMeshPolyRef from, NavMeshPolyRef to)
{
    for (const NavMeshLink* link = mesh.GetFirstLink(from); link != nullptr;
         link = link->next == -1 ? nullptr : &mesh.GetLink(link->next))
        if (link->ref == to)
            return true;
    return false;
}

// Separating axes on x and z: the outlines overlap when no edge normal of either parts them.
bool OverlapXZ(const Vector3f* a, int na, const Vector3f* b, int nb)
{
    // Keeps outlines that merely share an edge from counting as overlapping. The axis is not
    // normalised, so the slack shrinks with edge length: across an edge 2 units long it is 0.00005
    // units.
    const float kEpsilon = 0.0001f;
    for (int pass = 0; pass < 2; ++pass)
    {
        const Vector3f* edges = pass == 0 ? a : b;
        const int n = pass == 0 ? na : nb;
        for (int i = 0, j = n - 1; i < n; j = i++)
        {
            const Vector3f& p = edges[j];
            const Vector3f& q = edges[i];
            const Vector3f axis(q.z - p.z, 0.0f, p.x - q.x);
            float minA, maxA, minB, maxB;
            ProjectPolygonOnAxis(&minA, &maxA, axis, a, na);
            ProjectPolygonOnAxis(&minB, &maxB, axis, b, nb);
            if (maxA - kEpsilon < minB || minA + kEpsilon > maxB)
                return false;
        }
    }
    return true;
}

Vector3f EdgePoint(const Vector3f& a, const Vector3f& b, int t)
{
    return a + (b - a) * (float(t) / 255.0f);
}
} // namespace

// Works in x and z only. Vertex 0 seeds both ends, so n must be at least 1, and the results are
// scaled by the length of the axis.
void ProjectPolygonOnAxis(float* min, float* max, const Vector3f& axis, const Vector3f* vertices, int n)
{
    *min = *max = axis.x * vertices[0].x + axis.z * vertices[0].z;
    for (int i = 1; i < n; ++i)
    {
        const float d = axis.x * vertices[i].x + axis.z * vertices[i].z;
        *min = d < *min ? d : *min;
        *max = d > *max ? d : *max;
    }
}

// Puts the span before the first one that starts at or after its end, which keeps disjoint spans
// sorted, and returns the new count. Inserting 64..128 into 0..64, 128..255 stops at the second
// entry, since 128 >= 128, and lands between them. A full list is left as it is.
int InsertSpan(EdgeSpanList& spans, int n, int tmin, int tmax, NavMeshPolyRef ref)
{
    if (n >= kMaxSpans)
        return kMaxSpans;
    int at = n;
    for (int i = 0; i < n; ++i)
        if (spans.tmin[i] >= tmax)
        {
            at = i;
            break;
        }
    // Moves from the end down, so that no entry is overwritten before it is copied.
    for (int i = n; i > at; --i)
    {
        spans.tmin[i] = spans.tmin[i - 1];
        spans.tmax[i] = spans.tmax[i - 1];
        spans.ref[i] = spans.ref[i - 1];
    }
    spans.tmin[at] = int16_t(tmin);
    spans.tmax[at] = int16_t(tmax);
    spans.ref[at] = ref;
    return n + 1;
}

// Walks breadth first from the start over the links, entering a neighbour when the shared portal,
// not the polygon's centre, comes within the radius in x and z. The start is listed without a
// filter or distance test and has parent 0; the parent of any other listed polygon stands earlier
// in refs. With refs full the walk goes on, but the status carries kNavStatusResultFull.
NavStatus NavMeshQuery::CollectLocalPolygons(NavMeshPolyRef startRef, const Vector3f& centre, float radius,
                                             const QueryFilter* filter, NavMeshPolyRef* refs, NavMeshPolyRef* parents,
                                             int* count, int maxCount)
{
    *count = 0;
    if (startRef == 0 || filter == nullptr || !m_NavMesh->IsValidPolyRef(startRef))
        return kNavStatusFailure | kNavStatusBadArgument;

    SearchNodePool& pool = m_SmallNodePool;
    // Discards the nodes of whatever search used the small pool before.
    pool.Clear();
    SearchNode* startNode = pool.Acquire(startRef);
    if (startNode == nullptr)
        return kNavStatusFailure | kNavStatusNoMemory;
    startNode->flags = kSearchNodeClosed;
    SearchNode* queue[kLocalQueueSize];
    int head = 0;
    int tail = 0;
    queue[tail++] = startNode;

    NavStatus status = kNavStatusSuccess;
    int n = 0;
    if (maxCount >= 1)
    {
        refs[0] = startRef;
        if (parents != nullptr)
            parents[0] = 0;
        n = 1;
    }
    else
        status |= kNavStatusResultFull;

    const float radiusSq = radius * radius;
    Vector3f candidate[kNavMeshMaxVertsPerPoly];
    Vector3f listed[kNavMeshMaxVertsPerPoly];
    while (head < tail)
    {
        const SearchNode* cur = queue[head++];
        const NavMeshPolyRef curRef = cur->id;
        for (const NavMeshLink* link = m_NavMesh->GetFirstLink(curRef); link != nullptr;
             link = link->next == -1 ? nullptr : &m_NavMesh->GetLink(link->next))
        {
            const NavMeshPolyRef nb = link->ref;
            if (nb == 0 || IsOffMeshConnectionRef(nb))
                continue;
            SearchNode* node = pool.Acquire(nb);
            // A null node means that the pool has no room for this neighbour, which is then passed
            // over.
            if (node == nullptr || (node->flags & kSearchNodeClosed) != 0 ||
                !filter->PassFilter(m_NavMesh->GetPolyFlags(nb)))
                continue;
            Vector3f left, right;
            if (NavStatusFailed(GetCrossingSegment(curRef, nb, &left, &right)))
                continue;
            float t;
            if (SegmentDistanceSqXZ(t, centre, left, right) > radiusSq)
                continue;
            // Closing comes before the overlap test, so a polygon rejected there is not tried
            // again by another route. One turned down earlier, by filter or distance, stays open
            // and may still be reached through a different portal. The low part of the flags
            // records the node it was reached from.
            node->flags = kSearchNodeClosed | pool.GetNodeIndex(cur);

            const int candidateCount = m_NavMesh->GetPolyGeometry(nb, candidate, nullptr, 0);
            if (candidateCount == 0)
                continue;
            bool overlaps = false;
            for (int k = 0; k < n && !overlaps; ++k)
            {
                // Listed polygons that the current one links to directly are taken as its
                // neighbours on the same floor and skip the outline test.
                if (LinksTo(*m_NavMesh, curRef, refs[k]))
                    continue;
                const int listedCount = m_NavMesh->GetPolyGeometry(refs[k], listed, nullptr, 0);
                overlaps = listedCount > 0 && OverlapXZ(candidate, candidateCount, listed, listedCount);
            }
            if (overlaps)
                continue;
            if (n < maxCount)
            {
                refs[n] = nb;
                if (parents != nullptr)
                    parents[n] = curRef;
                ++n;
            }
            else
                status |= kNavStatusResultFull;
            // With the queue full the polygon stays in the result, but its own neighbours are not
            // explored from it.
            if (tail < kLocalQueueSize)
                queue[tail++] = node;
        }
    }
    *count = n;
    return status;
}

// Goes round the outline and writes two points per segment, so segments needs room for 2 *
// maxSegments, in the tile's frame. Passing segmentRefs asks for portals as well as walls, a wall
// having reference 0; without it only walls are written. On a bad argument count is left
// untouched.
NavStatus NavMeshQuery::GetPolygonWalls(NavMeshPolyRef ref, const QueryFilter* filter, Vector3f* segments,
                                        NavMeshPolyRef* segmentRefs, int* count, int maxSegments) const
{
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (IsOffMeshConnectionRef(ref) || filter == nullptr ||
        NavStatusFailed(m_NavMesh->GetTileAndPolyByRef(ref, &tile, &poly)))
        return kNavStatusFailure | kNavStatusBadArgument;

    NavStatus status = kNavStatusSuccess;
    int n = 0;
    auto output = [&](const Vector3f& a, const Vector3f& b, NavMeshPolyRef segmentRef)
    {
        if (n >= maxSegments)
        {
            status |= kNavStatusResultFull;
            return;
        }
        segments[n * 2] = a;
        segments[n * 2 + 1] = b;
        if (segmentRefs != nullptr)
            segmentRefs[n] = segmentRef;
        ++n;
    };

    const NavMeshPolyRef base = m_NavMesh->GetTileRef(tile);
    const int vertCount = poly->vertCount;
    for (int j = 0; j < vertCount; ++j)
    {
        const Vector3f& a = tile->verts[poly->verts[j]];
        const Vector3f& b = tile->verts[poly->verts[j + 1 < vertCount ? j + 1 : 0]];
        const uint16_t slot = poly->neis[j];
        // A border edge can meet several polygons of the next tile, each along part of its length,
        // so its neighbours are gathered from the links.
        if ((slot & kNavMeshExtLink) != 0)
        {
            EdgeSpanList spans;
            int spanCount = 0;
            for (const NavMeshLink* link = m_NavMesh->GetFirstLink(ref); link != nullptr;
                 link = link->next == -1 ? nullptr : &m_NavMesh->GetLink(link->next))
            {
                // A neighbour that fails the filter adds no span, so its stretch of the edge comes
                // out as wall.
                if (link->edge != j || link->ref == 0 || IsOffMeshConnectionRef(link->ref) ||
                    !filter->PassFilter(m_NavMesh->GetPolyFlags(link->ref)))
                    continue;
                // Room is kept for the sentinels: spans past it are dropped and reported.
                if (spanCount >= kMaxLinkSpans)
                {
                    status |= kNavStatusResultFull;
                    continue;
                }
                spanCount = InsertSpan(spans, spanCount, link->bmin, link->bmax, link->ref);
            }
            // The sentinels close both ends so that each wall is a gap between two consecutive
            // spans. A single link over 64..128 gives -1..0, 64..128, 255..256: walls at 0..64 and
            // 128..255 and a portal between. A link over 0..255 leaves no gap and no wall.
            spanCount = InsertSpan(spans, spanCount, -1, 0, 0);
            spanCount = InsertSpan(spans, spanCount, 255, 256, 0);
            for (int k = 1; k < spanCount; ++k)
            {
                // The end sentinel has reference 0 and is thus not written as a portal.
                if (segmentRefs != nullptr && spans.ref[k] != 0)
                    output(EdgePoint(a, b, spans.tmin[k]), EdgePoint(a, b, spans.tmax[k]), spans.ref[k]);
                if (spans.tmax[k - 1] != spans.tmin[k])
                    output(EdgePoint(a, b, spans.tmax[k - 1]), EdgePoint(a, b, spans.tmin[k]), 0);
            }
            continue;
        }
        // Inside the tile the slot holds the polygon index plus one, leaving 0 for no neighbour:
        // slot 3 is polygon 2, merged into the tile's base reference.
        const NavMeshPolyRef neighbour = slot == 0 ? 0 : base | NavMeshPolyRef(slot - 1);
        if (segmentRefs != nullptr)
            output(a, b, neighbour);
        else if (neighbour == 0 || !filter->PassFilter(m_NavMesh->GetPolyFlags(neighbour)))
            output(a, b, 0);
    }
    *count = n;
    return status;
}
