// The path search of NavMeshQuery: A* over polygons and off-mesh connections in time slices, each node placed
// once on the portal it was entered by, with the filter's area costs; then the chain is reversed in place.

#include "Modules/AI/NavMesh/NavMeshQuery.h"

#include <algorithm>

namespace
{
constexpr int kSmallPoolCapacity = 64;
// Has to be a power of two, because SearchNodePool picks buckets with a mask.
constexpr int kSmallPoolHashSize = 32;
// Keeps the estimate slightly below the straight distance: 100 units count as 99.9.
constexpr float kHeuristicScale = 0.999f;

// Rounds up and returns at least 1: 0 gives 1, 5 gives 8 and 16 stays 16. Init passes at most
// 16383, so the shift cannot overflow.
int NextPowerOfTwo(int v)
{
    int p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

Vector3f Lerp(const Vector3f& a, const Vector3f& b, float t)
{
    return a + (b - a) * t;
}
} // namespace

NavMeshQuery::NavMeshQuery(const NavMesh* navMesh, int nodeCount)
{
    // A constructor has no return value, so the outcome is kept in m_InitStatus.
    m_InitStatus = Init(navMesh, nodeCount);
}

// A nodeCount of 0 is valid and sets up only the small pool. Otherwise the main pool gets about
// one bucket per four nodes: 1000 nodes give 250, rounded up to 256.
NavStatus NavMeshQuery::Init(const NavMesh* navMesh, int nodeCount)
{
    m_NavMesh = navMesh;
    ClearSlicedState();
    // The 16-bit chains reserve 0xFFFF; below 4 nodes the bucket table would be empty.
    if (nodeCount != 0 && (nodeCount < 4 || nodeCount > 65535))
        return kNavStatusFailure | kNavStatusBadArgument;
    if (!m_SmallNodePool.Create(kSmallPoolCapacity, kSmallPoolHashSize))
        return kNavStatusFailure | kNavStatusNoMemory;
    if (nodeCount == 0)
        return kNavStatusSuccess;
    if (!m_NodePool.Create(nodeCount, NextPowerOfTwo(nodeCount / 4)) || !m_OpenList.Create(nodeCount))
        return kNavStatusFailure | kNavStatusNoMemory;
    return kNavStatusSuccess;
}

// Price per unit of distance. A connection's own modifier wins unless it is -1; in all other cases
// the filter's area cost applies, with the mask keeping the index below kNavMeshAreaCount.
float NavMeshQuery::GetUnitCost(const NavMesh* navMesh, const QueryFilter* filter, NavMeshPolyRef ref)
{
    if (IsOffMeshConnectionRef(ref))
    {
        const OffMeshConnection* connection = navMesh->GetOffMeshConnection(ref);
        if (connection != nullptr && connection->costModifier != -1.0f)
            return connection->costModifier;
    }
    return filter->GetAreaCost(navMesh->GetPolyArea(ref) & (kNavMeshAreaCount - 1));
}

// Finds the portal between two neighbours by searching the links of fromRef for toRef. With an
// off-mesh connection involved, it is the linked part of that end's segment; between polygons, it
// is the shared edge in world space, cut down to the linked part.
NavStatus NavMeshQuery::GetCrossingSegment(NavMeshPolyRef fromRef, NavMeshPolyRef toRef, Vector3f* left,
                                           Vector3f* right) const
{
    if (IsOffMeshConnectionRef(fromRef) || IsOffMeshConnectionRef(toRef))
    {
        const OffMeshConnection* connection =
            m_NavMesh->GetOffMeshConnection(IsOffMeshConnectionRef(fromRef) ? fromRef : toRef);
        if (connection == nullptr)
            return kNavStatusFailure;
        for (const NavMeshLink* link = m_NavMesh->GetFirstLink(fromRef); link != nullptr;
             link = link->next == -1 ? nullptr : &m_NavMesh->GetLink(link->next))
        {
            if (link->ref != toRef)
                continue;
            // Both directions of a link carry the same end index and range, so it does not matter
            // whether the polygon or the connection is fromRef.
            const OffMeshConnectionEnd& end = connection->ends[link->edge & 1];
            const Vector3f& a = end.segmentStart;
            const Vector3f& b = end.segmentEnd;
            if (link->bmin == 0 && link->bmax == 255)
            {
                *left = a;
                *right = b;
            }
            else
            {
                *left = Lerp(a, b, float(link->bmin) / 255.0f);
                *right = Lerp(a, b, std::min(float(link->bmax) / 255.0f, 1.0f));
            }
            return kNavStatusSuccess;
        }
        return kNavStatusFailure;
    }

    const NavMeshTile* fromTile;
    const NavMeshPoly* fromPoly;
    const NavMeshTile* toTile;
    const NavMeshPoly* toPoly;
    if (NavStatusFailed(m_NavMesh->GetTileAndPolyByRef(fromRef, &fromTile, &fromPoly)) ||
        NavStatusFailed(m_NavMesh->GetTileAndPolyByRef(toRef, &toTile, &toPoly)))
        return kNavStatusFailure | kNavStatusBadArgument;
    for (const NavMeshLink* link = m_NavMesh->GetFirstLink(fromRef); link != nullptr;
         link = link->next == -1 ? nullptr : &m_NavMesh->GetLink(link->next))
    {
        if (link->ref != toRef || link->edge >= fromPoly->vertCount)
            continue;
        const int edge = link->edge;
        // The last edge closes the polygon: with 4 vertices, edge 3 runs from vertex 3 to vertex
        // 0.
        const int next = edge + 1 < fromPoly->vertCount ? edge + 1 : 0;
        Vector3f a = fromTile->verts[fromPoly->verts[edge]];
        Vector3f b = fromTile->verts[fromPoly->verts[next]];
        if (link->side != kNavMeshLinkInternal && !(link->bmin == 0 && link->bmax == 255))
        {
            const Vector3f d = b - a;
            // b is set first because it still needs the unmoved a. For an edge from x 0 to 10 with
            // range 51 to 102, b becomes 4 and a becomes 2.
            b = a + d * std::min(float(link->bmax) / 255.0f, 1.0f);
            a = a + d * (float(link->bmin) / 255.0f);
        }
        *left = TileToWorld(*fromTile, a);
        *right = TileToWorld(*fromTile, b);
        return kNavStatusSuccess;
    }
    return kNavStatusFailure | kNavStatusBadArgument;
}

// Starts a sliced search; ContinuePathSearch advances it, a finish call builds the chain and
// TakePath copies it out. The failure status is stored before the checks, so the later calls also
// fail if this one returns early.
NavStatus NavMeshQuery::BeginPathSearch(NavMeshPolyRef startRef, NavMeshPolyRef endRef, const Vector3f& startPos,
                                        const Vector3f& endPos, const QueryFilter* filter)
{
    ClearSlicedState();
    m_Sliced.status = kNavStatusFailure;
    m_Sliced.startRef = startRef;
    m_Sliced.endRef = endRef;
    m_Sliced.startPos = startPos;
    m_Sliced.endPos = endPos;
    m_Sliced.filter = filter;

    if (filter == nullptr || startRef == 0 || endRef == 0 || !m_NavMesh->IsValidPolyRef(startRef) ||
        !m_NavMesh->IsValidPolyRef(endRef))
        return kNavStatusFailure | kNavStatusBadArgument;
    // Only the start is tested here. An end polygon the filter rejects is never entered by
    // ExpandLink, so the search then leads to the closest node instead.
    if (!filter->PassFilter(m_NavMesh->GetPolyFlags(startRef)))
        return kNavStatusFailure;
    if (startRef == endRef)
    {
        m_Sliced.status = kNavStatusSuccess;
        return kNavStatusSuccess;
    }
    // A query made without a main pool cannot search.
    if (m_NodePool.GetCapacity() == 0)
        return kNavStatusFailure | kNavStatusNoMemory;

    m_NodePool.Clear();
    m_OpenList.Clear();

    float heuristic = 0.0f;
    Vector3f closest;
    if (!NavStatusFailed(NearestPointOnPolygon(startRef, endPos, &closest)))
        heuristic = Magnitude(endPos - closest) * kHeuristicScale;

    // Cannot be null: the pool was just cleared and a created pool holds at least 4 nodes.
    SearchNode* start = m_NodePool.Acquire(startRef);
    start->pos = startPos;
    start->cost = 0.0f;
    start->total = heuristic;
    // The parent index stays 0, which marks the root and ends the walk in ReverseChain.
    start->flags = kSearchNodeOpen;
    m_OpenList.Push(start);

    m_Sliced.status = kNavStatusInProgress;
    m_Sliced.lastBestNode = start;
    m_Sliced.lastBestHeuristic = heuristic;
    return kNavStatusInProgress;
}

// Tries to reach neighbourRef through current, and queues its node if it is new or now cheaper to
// reach. The step straight back to the parent is skipped.
void NavMeshQuery::ExpandLink(SearchNode* current, NavMeshPolyRef parentRef, NavMeshPolyRef neighbourRef)
{
    if (neighbourRef == 0 || neighbourRef == parentRef)
        return;
    const QueryFilter* filter = m_Sliced.filter;
    if (!filter->PassFilter(m_NavMesh->GetPolyFlags(neighbourRef)))
        return;
    SearchNode* node = m_NodePool.Acquire(neighbourRef);
    if (node == nullptr)
    {
        // Running out of nodes does not stop the search; it goes on with the nodes it has and
        // remembers the fact in the status.
        m_Sliced.status |= kNavStatusPoolExhausted;
        return;
    }
    const NavMeshPolyRef currentRef = current->id;
    // The position is chosen on the first visit only, so later, cheaper routes are all measured to
    // the same point.
    if ((node->flags & (kSearchNodeOpen | kSearchNodeClosed)) == 0)
    {
        Vector3f left, right;
        if (NavStatusFailed(GetCrossingSegment(currentRef, neighbourRef, &left, &right)))
            return;
        const Vector3f d = right - left;
        const float lengthSq = SqrMagnitude(d);
        if (lengthSq > 0.0001f)
        {
            // Takes the portal point nearest to the current position, but keeps 5 percent away
            // from its corners. On a portal from x 0 to 10, a position at x 12 gives 1.2, clamped
            // to 0.95, so x 9.5.
            const float t = std::clamp(Dot(d, current->pos - left) / lengthSq, 0.05f, 0.95f);
            node->pos = left + d * t;
        }
        else
            node->pos = left;
    }

    // The stretch lies inside the current polygon, so that polygon's price applies: cost 10 plus
    // distance 4 at price 2 gives 18.
    float cost = current->cost + Magnitude(current->pos - node->pos) * GetUnitCost(m_NavMesh, filter, currentRef);
    float heuristic = 0.0f;
    // The end node also pays for the last stretch to the goal and needs no estimate, so its total
    // is the cost of the whole path.
    if (neighbourRef == m_Sliced.endRef)
        cost += Magnitude(node->pos - m_Sliced.endPos) * GetUnitCost(m_NavMesh, filter, m_Sliced.endRef);
    else
    {
        Vector3f closest;
        if (NavStatusFailed(NearestPointOnPolygonFlat(neighbourRef, m_Sliced.endPos, &closest)))
            return;
        heuristic = Magnitude(m_Sliced.endPos - closest) * kHeuristicScale;
    }
    if (heuristic < m_Sliced.lastBestHeuristic)
    {
        m_Sliced.lastBestHeuristic = heuristic;
        m_Sliced.lastBestNode = node;
    }

    const float total = cost + heuristic;
    // The estimate belongs to the polygon, so a lower total means a cheaper route. Equal totals
    // are turned down, which avoids pointless requeuing.
    if ((node->flags & (kSearchNodeOpen | kSearchNodeClosed)) != 0 && total >= node->total)
        return;

    const bool wasOpen = (node->flags & kSearchNodeOpen) != 0;
    node->id = neighbourRef;
    node->cost = cost;
    node->total = total;
    // Drops the closed bit and the old parent, so a closed node reached more cheaply is opened
    // again and pushed below.
    node->flags = (node->flags & kSearchNodeOpen) | m_NodePool.GetNodeIndex(current);
    if (wasOpen)
        m_OpenList.Reorder(node);
    else
    {
        node->flags |= kSearchNodeOpen;
        m_OpenList.Push(node);
    }
}

// Runs at most maxIterations node expansions and returns the current status. With no search in
// progress it does no work and repeats the stored status.
NavStatus NavMeshQuery::ContinuePathSearch(int maxIterations, int* doneIterations)
{
    if ((m_Sliced.status & kNavStatusInProgress) == 0)
    {
        if (doneIterations != nullptr)
            *doneIterations = 0;
        return m_Sliced.status;
    }
    // Polygons may have gone since the last slice, so both ends are checked again before their
    // data is used.
    if (!m_NavMesh->IsValidPolyRef(m_Sliced.startRef) || !m_NavMesh->IsValidPolyRef(m_Sliced.endRef))
    {
        m_Sliced.status = kNavStatusFailure;
        if (doneIterations != nullptr)
            *doneIterations = 0;
        return kNavStatusFailure;
    }

    int iterations = 0;
    while (iterations < maxIterations && !m_OpenList.Empty())
    {
        SearchNode* best = m_OpenList.Pop();
        best->flags = (best->flags & ~kSearchNodeOpen) | kSearchNodeClosed;
        ++iterations;

        const NavMeshPolyRef bestRef = best->id;
        // The goal is accepted when popped, not when first reached, since a cheaper way to it may
        // turn up while it is queued.
        if (bestRef == m_Sliced.endRef)
        {
            m_Sliced.lastBestNode = best;
            m_Sliced.status = kNavStatusSuccess | (m_Sliced.status & kNavStatusDetailMask);
            if (doneIterations != nullptr)
                *doneIterations = iterations;
            return m_Sliced.status;
        }

        const SearchNode* parent = m_NodePool.GetNodeAtIndex(best->ParentIndex());
        const NavMeshPolyRef parentRef = parent != nullptr ? parent->id : 0;
        if (!m_NavMesh->IsValidPolyRef(bestRef) || (parentRef != 0 && !m_NavMesh->IsValidPolyRef(parentRef)))
        {
            m_Sliced.status = kNavStatusFailure;
            if (doneIterations != nullptr)
                *doneIterations = iterations;
            return kNavStatusFailure;
        }

        for (const NavMeshLink* link = m_NavMesh->GetFirstLink(bestRef); link != nullptr;
             link = link->next == -1 ? nullptr : &m_NavMesh->GetLink(link->next))
            ExpandLink(best, parentRef, link->ref);
    }

    // With nothing left to expand the search still counts as a success; FinishPathSearch adds the
    // incomplete bit if the goal was not reached.
    if (m_OpenList.Empty())
        m_Sliced.status = kNavStatusSuccess | (m_Sliced.status & kNavStatusDetailMask);
    if (doneIterations != nullptr)
        *doneIterations = iterations;
    return m_Sliced.status;
}

// Turns the parent links around: for A, B, C with last = C, C gets no successor, B points to C and
// A to B, so head is A and count is 3. Run it once per search, as a second run from C would find C
// alone.
void NavMeshQuery::ReverseChain(SearchNode* last, SearchNodePool& pool, SearchNode** head, int* count) const
{
    SearchNode* previous = nullptr;
    SearchNode* node = last;
    int n = 0;
    // Each node's parent index is made to point at the node after it; the flags stay.
    while (node != nullptr)
    {
        SearchNode* next = pool.GetNodeAtIndex(node->ParentIndex());
        node->SetParentIndex(pool.GetNodeIndex(previous));
        previous = node;
        node = next;
        ++n;
    }
    *head = previous;
    *count = n;
}

// Handles the outcomes that need no chain; true means the caller returns *result at once. Start
// and end in the same polygon give a count of 1 without any node.
bool NavMeshQuery::FinishesWithoutChain(int* pathCount, NavStatus* result)
{
    *result = kNavStatusFailure;
    if (NavStatusFailed(m_Sliced.status))
    {
        ClearSlicedState();
        return true;
    }
    // Nothing was begun, or the path was taken already.
    if (m_Sliced.status == 0)
        return true;
    if (m_Sliced.startRef == m_Sliced.endRef)
    {
        *pathCount = 1;
        *result = kNavStatusSuccess | (m_Sliced.status & kNavStatusDetailMask);
        return true;
    }
    return m_Sliced.lastBestNode == nullptr;
}

// Builds the path to the goal, or to the node with the lowest estimate if the goal was not
// reached. It may also be called while the search is still running.
NavStatus NavMeshQuery::FinishPathSearch(int* pathCount)
{
    *pathCount = 0;
    NavStatus result;
    if (FinishesWithoutChain(pathCount, &result))
        return result;
    if (m_Sliced.lastBestNode->id != m_Sliced.endRef)
        m_Sliced.status |= kNavStatusIncomplete;
    ReverseChain(m_Sliced.lastBestNode, m_NodePool, &m_Sliced.pathHead, pathCount);
    return kNavStatusSuccess | (m_Sliced.status & kNavStatusDetailMask);
}

NavStatus NavMeshQuery::FinishPathSearchAlong(int* pathCount, const NavMeshPolyRef* existingPath, int existingCount)
{
    *pathCount = 0;
    if (existingCount <= 0 || existingPath == nullptr)
        return kNavStatusFailure;
    NavStatus result;
    if (FinishesWithoutChain(pathCount, &result))
        return result;
    const NavStatus details = m_Sliced.status & kNavStatusDetailMask;
    SearchNode* node = nullptr;
    // Goes backwards to find the furthest entry of the existing path that has a node. If the path
    // is A, B, C, D and only A to C have nodes, the chain ends at C.
    for (int i = existingCount - 1; i >= 0 && node == nullptr; --i)
        node = m_NodePool.Find(existingPath[i]);
    if (node == nullptr)
        return kNavStatusFailure;
    ReverseChain(node, m_NodePool, &m_Sliced.pathHead, pathCount);
    return kNavStatusSuccess | details;
}

// Copies the path from the start onwards, at most maxCount references, and clears the search, so a
// path can be taken once. The count is written only on success.
NavStatus NavMeshQuery::TakePath(NavMeshPolyRef* refs, int* count, int maxCount)
{
    if (NavStatusFailed(m_Sliced.status))
    {
        ClearSlicedState();
        return kNavStatusFailure;
    }
    int n = 0;
    // The test against 0 keeps two unset references, which are also equal, from passing as a
    // one-polygon path.
    if (m_Sliced.startRef != 0 && m_Sliced.startRef == m_Sliced.endRef)
    {
        if (maxCount >= 1)
            refs[n++] = m_Sliced.startRef;
        else
            m_Sliced.status |= kNavStatusResultFull;
    }
    else
    {
        if (m_Sliced.pathHead == nullptr)
            return kNavStatusFailure;
        if (maxCount < 1)
            m_Sliced.status |= kNavStatusResultFull;
        for (const SearchNode* node = m_Sliced.pathHead; node != nullptr && n < maxCount;
             node = m_NodePool.GetNodeAtIndex(node->ParentIndex()))
        {
            refs[n++] = node->id;
            if (n >= maxCount)
                m_Sliced.status |= kNavStatusResultFull;
        }
    }
    // Saved first, because clearing the state also discards the status.
    const NavStatus details = m_Sliced.status & kNavStatusDetailMask;
    ClearSlicedState();
    *count = n;
    return kNavStatusSuccess | details;
}
