/*
 * Keeps a short list of the walls around a position, sorted nearest first. Update gathers the
 * polygons within range, asks the query for the walls of each, and passes those close enough to
 * Insert, which holds the order and the size limit. A zero polygon ref empties the list through
 * Reset.
 */
#include "Modules/AI/Crowd/CrowdAgent.h"
#include "Modules/AI/NavMesh/NavMeshGeometry.h"

namespace
{
constexpr int kMaxLocalPolygons = 16;
constexpr int kMaxPolygonWalls = 18;
} // namespace

void LocalWalls::Reset()
{
    centre = Vector3f(FLT_MAX, FLT_MAX, FLT_MAX);
    polygon = 0;
    range = 0.0f;
    count = 0;
}

void LocalWalls::Insert(const Vector3f& start, const Vector3f& end, float key)
{
    // A wall no nearer than the last one is appended, or dropped when the list is full. Otherwise
    // it goes before the first key not below its own: 3 into keys 1, 4, 9 lands at index 1.
    int at = 0;
    if (count > 0 && segments[count - 1].key <= key)
    {
        if (count >= kCrowdMaxWalls)
            return;
        at = count;
    }
    else
        while (at < count && segments[at].key < key)
            ++at;
    // In a full list the shift overwrites the last entry, so the farthest wall makes room.
    const int last = count < kCrowdMaxWalls ? count : kCrowdMaxWalls - 1;
    for (int i = last; i > at; --i)
        segments[i] = segments[i - 1];
    segments[at] = Segment{start, end, key};
    if (count < kCrowdMaxWalls)
        ++count;
}

void LocalWalls::Update(NavMeshPolyRef ref, const Vector3f& at, NavMeshQuery& query, const QueryFilter* filter,
                        float wallRange)
{
    if (ref == 0)
    {
        Reset();
        return;
    }
    centre = at;
    polygon = ref;
    range = wallRange;
    count = 0;
    NavMeshPolyRef polygons[kMaxLocalPolygons];
    int polygonCount = 0;
    query.CollectLocalPolygons(ref, at, wallRange, filter, polygons, nullptr, &polygonCount, kMaxLocalPolygons);
    const NavMesh* mesh = query.GetAttachedNavMesh();
    for (int p = 0; p < polygonCount; ++p)
    {
        Vector3f walls[kMaxPolygonWalls * 2];
        int wallCount = 0;
        if (NavStatusFailed(query.GetPolygonWalls(polygons[p], filter, walls, nullptr, &wallCount, kMaxPolygonWalls)))
            continue;
        const NavMeshTile* tile = mesh->GetTileByRef(polygons[p]);
        for (int w = 0; w < wallCount; ++w)
        {
            Vector3f a = walls[2 * w], b = walls[2 * w + 1];
            if (tile != nullptr)
            {
                a = TileToWorld(*tile, a);
                b = TileToWorld(*tile, b);
            }
            float t = 0.0f;
            // Keys are squared distances, so the range is squared too; the ends must already be in
            // world space, like the position.
            const float key = SegmentDistanceSqXZ(t, at, a, b);
            if (key <= wallRange * wallRange)
                Insert(a, b, key);
        }
    }
}
