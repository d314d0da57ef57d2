#pragma once
// Questions about the navigation mesh: the point queries, which relate a point to one polygon or off-mesh
// connection (nearest point, height, projection, up direction) or find the nearest polygon in a box; the
// time-sliced path search; casts and slides along the surface; corner points of a corridor; the polygons and
// walls around a point. Positions in and out are world positions unless said otherwise. All search memory
// comes at construction: no query allocates. One query serves one caller at a time.

#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshNodePool.h"
#include "Modules/AI/NavMesh/QueryFilter.h"

// What CastAlongSurface reports.
struct SurfaceRayHit
{
    float t;         // where the walk stopped, 0 at the start, 1 when the segment ended inside a polygon
    Vector3f normal; // of the wall edge that stopped it; 0 when it ended inside
    float pathCost;  // of the stretch walked
    NavMeshPolyRef lastRef;
    NavMeshPolyRef blockingRef; // beyond the stopping edge: the refused polygon, or 0 for no neighbour
};

// Flags of StraightenPath's points.
enum : uint8_t
{
    kCornerStart = 1,
    kCornerEnd = 2,
    kCornerOffMeshConnection = 4,
};

class NavMeshQuery
{
public:
    // nodeCount 0 gives a query without path search; see Init.
    explicit NavMeshQuery(const NavMesh* navMesh, int nodeCount = 0);
    NavMeshQuery(const NavMeshQuery&) = delete;
    NavMeshQuery& operator=(const NavMeshQuery&) = delete;

    // Creates the small pool, and for a node count of 4 to 65535 the main pool and the open list; other
    // counts but 0 are refused. Called once, by the constructor.
    NavStatus Init(const NavMesh* navMesh, int nodeCount);
    NavStatus GetInitStatus() const { return m_InitStatus; }

    const NavMesh* GetAttachedNavMesh() const { return m_NavMesh; }

    // Path search: Begin, Continue until no longer in progress, Finish (or FinishAlong), Take.
    NavStatus BeginPathSearch(NavMeshPolyRef startRef, NavMeshPolyRef endRef, const Vector3f& startPos,
                              const Vector3f& endPos, const QueryFilter* filter);
    NavStatus ContinuePathSearch(int maxIterations, int* doneIterations = nullptr);
    NavStatus FinishPathSearch(int* pathCount);
    // Toward the last polygon of an earlier path that the search reached.
    NavStatus FinishPathSearchAlong(int* pathCount, const NavMeshPolyRef* existingPath, int existingCount);
    NavStatus TakePath(NavMeshPolyRef* refs, int* count, int maxCount);

    // The portal from one polygon or connection to the next, in world space.
    NavStatus GetCrossingSegment(NavMeshPolyRef fromRef, NavMeshPolyRef toRef, Vector3f* left,
                                 Vector3f* right) const;
    static float GetUnitCost(const NavMesh* navMesh, const QueryFilter* filter, NavMeshPolyRef ref);

    // Follows the segment over the surface (x and z) from startRef until it ends or meets a wall.
    NavStatus CastAlongSurface(NavMeshPolyRef startRef, const Vector3f& startPos, const Vector3f& endPos,
                               const QueryFilter* filter, SurfaceRayHit* hit, NavMeshPolyRef* path, int* pathCount,
                               int maxPath) const;
    // The reachable point nearest endPos within the circle over the move, and the polygons leading there.
    // Without a pool the query's small one is used.
    NavStatus SlideAlongSurface(NavMeshPolyRef startRef, const Vector3f& startPos, const Vector3f& endPos,
                                const QueryFilter* filter, Vector3f* resultPos, NavMeshPolyRef* visited,
                                int* visitedCount, int maxVisited, SearchNodePool* nodePool = nullptr);

    // Corner points of a corridor, funnelled on x and z, with both ends of every off-mesh connection on it.
    NavStatus StraightenPath(const Vector3f& startPos, const Vector3f& endPos, const NavMeshPolyRef* path,
                             int pathSize, Vector3f* points, uint8_t* pointFlags, NavMeshPolyRef* pointRefs,
                             int* pointCount, int maxPoints) const;

    // Polygons within radius reached through the mesh from startRef, none overlapping another seen from above;
    // parents (optional) receive the polygon each was reached from.
    NavStatus CollectLocalPolygons(NavMeshPolyRef startRef, const Vector3f& centre, float radius,
                                   const QueryFilter* filter, NavMeshPolyRef* refs, NavMeshPolyRef* parents,
                                   int* count, int maxCount);
    // The uncrossable parts of a polygon's edges as segment pairs (tile frame); with segmentRefs also the
    // crossable parts, each with the polygon behind it (0 for a wall).
    NavStatus GetPolygonWalls(NavMeshPolyRef ref, const QueryFilter* filter, Vector3f* segments,
                              NavMeshPolyRef* segmentRefs, int* count, int maxSegments) const;

    const SearchNodePool& GetNodePool() const { return m_NodePool; }
    const SearchNodePool& GetSmallNodePool() const { return m_SmallNodePool; }
    const SearchNodeHeap& GetOpenList() const { return m_OpenList; }

    // With the detail surface's height.
    NavStatus NearestPointOnPolygon(NavMeshPolyRef ref, const Vector3f& pos, Vector3f* result) const;
    // A point inside the outline keeps its height; outside, the height along the nearest edge.
    NavStatus NearestPointOnPolygonFlat(NavMeshPolyRef ref, const Vector3f& pos, Vector3f* result) const;
    // pos in the tile's frame for ground polygons, in world space for off-mesh connections.
    NavStatus SamplePolygonHeight(NavMeshPolyRef ref, const Vector3f& pos, float* height) const;
    // pos with its height replaced by the surface's; not clamped into the polygon.
    NavStatus ProjectOntoPolygon(Vector3f* result, NavMeshPolyRef ref, const Vector3f& pos) const;
    NavStatus GetSurfaceUp(NavMeshPolyRef ref, Vector3f* up) const;
    // No polygon in the box leaves nearestRef 0 and nearestPoint untouched.
    void FindNearestPoly(const Vector3f& center, const Vector3f& extents, const QueryFilter* filter,
                         NavMeshPolyRef* nearestRef, Vector3f* nearestPoint) const;

    // The nearest polygon of NavMeshQuery::FindNearestPoly: slot 0 the best polygon whose outline does not
    // contain the centre (3D distance), slot 1 the best whose outline does (vertical distance).
    class NearestQuery final : public NavMeshProcessCallback
    {
    public:
        NearestQuery(const NavMeshQuery* query, const QueryFilter* filter, const Vector3f& center);
        void ProcessPolygons(const NavMeshTile* tile, const NavMeshPolyRef* refs, const NavMeshPoly** polys,
                             int count) override;

        const NavMeshQuery* m_Query;
        const QueryFilter* m_Filter;
        Vector3f m_Center;
        float m_BestDistance[2];
        NavMeshPolyRef m_BestRef[2];
        Vector3f m_BestPoint[2];
    };

private:
    NavStatus NearestPointOnPolygon(NavMeshPolyRef ref, const Vector3f& pos, Vector3f* result, bool detail) const;
    void ExpandLink(SearchNode* current, NavMeshPolyRef parentRef, NavMeshPolyRef neighbourRef);
    void ClearSlicedState() { m_Sliced = SlicedState(); }
    // The finishes' common part: true with the result when there is no chain to reverse.
    bool FinishesWithoutChain(int* pathCount, NavStatus* result);
    void ReverseChain(SearchNode* last, SearchNodePool& pool, SearchNode** head, int* count) const;

    struct SlicedState
    {
        NavStatus status = 0;
        SearchNode* lastBestNode = nullptr;
        SearchNode* pathHead = nullptr;
        float lastBestHeuristic = 0.0f;
        NavMeshPolyRef startRef = 0;
        NavMeshPolyRef endRef = 0;
        Vector3f startPos = Vector3f(0, 0, 0);
        Vector3f endPos = Vector3f(0, 0, 0);
        const QueryFilter* filter = nullptr;
    };

    const NavMesh* m_NavMesh = nullptr;
    SlicedState m_Sliced;
    SearchNodePool m_SmallNodePool;
    SearchNodePool m_NodePool;
    SearchNodeHeap m_OpenList;
    NavStatus m_InitStatus = 0;
};

// The crossable parts of one border edge in ascending order, in 255ths of the edge.
constexpr int kEdgeSpanCapacity = 16;
struct EdgeSpanList
{
    NavMeshPolyRef ref[kEdgeSpanCapacity];
    int16_t tmin[kEdgeSpanCapacity];
    int16_t tmax[kEdgeSpanCapacity];
};
// Inserts before the first span starting at or after tmax; a full list takes nothing. Answers the new count.
int InsertSpan(EdgeSpanList& spans, int n, int tmin, int tmax, NavMeshPolyRef ref);
// Extent of the vertices along the axis, on x and z.
void ProjectPolygonOnAxis(float* min, float* max, const Vector3f& axis, const Vector3f* vertices, int n);

// Appends to the points the crossings of off-mesh connection ends between path indices fromIndex and toIndex,
// then the corner; answers the new count (stopping at maxPoints).
int AppendCrossingPoints(const NavMeshQuery& query, int fromIndex, int toIndex, const NavMeshPolyRef* path, int count,
                         const Vector3f& corner, Vector3f* points, uint8_t* pointFlags, NavMeshPolyRef* pointRefs,
                         int maxPoints);
