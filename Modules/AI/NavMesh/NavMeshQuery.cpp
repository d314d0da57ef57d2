/*
 * Relates points to polygons and off-mesh connections through the mesh the query is attached to.
 * The per-reference methods handle connections first, from their two ends, and resolve other
 * references to a tile and polygon, working mostly in the tile's own frame and converting at the
 * boundary. The box search runs in two phases: a callback gathers one candidate per slot while the
 * mesh walks the box, then the caller converts the candidates to world space and picks between
 * them. None of these methods changes the query itself.
 */
#include "Modules/AI/NavMesh/NavMeshQuery.h"

#include "Modules/AI/NavMesh/NavMeshGeometry.h"

#include <cfloat>

// A reference of 0 marks a slot as empty, and FLT_MAX lets the first candidate with a smaller
// distance take it.
NavMeshQuery::NearestQuery::NearestQuery(const NavMeshQuery* query, const QueryFilter* filter, const Vector3f& center)
    : m_Query(query), m_Filter(filter),
      m_Center(center), m_BestDistance{FLT_MAX, FLT_MAX}, m_BestRef{0, 0}, m_BestPoint{Vector3f(0, 0, 0),
                                                                                       Vector3f(0, 0, 0)}
{
}

void NavMeshQuery::NearestQuery::ProcessPolygons(const NavMeshTile* tile, const NavMeshPolyRef* refs,
                                                 const NavMeshPoly** polys, int count)
{
    // All polygons of one call share a tile, so the centre is converted once; the points stored
    // below stay in that tile's frame.
    const Vector3f center = WorldToTile(*tile, m_Center);
    for (int i = 0; i < count; ++i)
    {
        if (!m_Filter->PassFilter(polys[i]->flags))
            continue;
        Vector3f p;
        const bool inside = ClampToPolygonXZ(center, *polys[i], *tile, p);
        // The height is sampled after clamping, so that it belongs to the clamped x and z rather
        // than to the centre's.
        p.y = PolygonDetailHeight(*tile, *polys[i], p);
        const int slot = inside ? 1 : 0;
        // Both distances are squared. With the centre at height 5 over ground at 2, slot 1 gets 9;
        // a polygon whose nearest point is 1 away sideways gets 1 in slot 0. The two are never
        // compared with each other.
        const float d = inside ? (center.y - p.y) * (center.y - p.y) : SqrMagnitude(center - p);
        // On a tie the polygon seen first stays.
        if (d < m_BestDistance[slot])
        {
            m_BestDistance[slot] = d;
            m_BestRef[slot] = refs[i];
            m_BestPoint[slot] = p;
        }
    }
}

NavStatus NavMeshQuery::SamplePolygonHeight(NavMeshPolyRef ref, const Vector3f& pos, float* height) const
{
    if (IsOffMeshConnectionRef(ref))
    {
        const OffMeshConnection* connection = m_NavMesh->GetOffMeshConnection(ref);
        if (connection == nullptr)
            return kNavStatusFailure | kNavStatusBadArgument;
        const Vector3f& a = connection->ends[0].segmentStart;
        const Vector3f& b = connection->ends[1].segmentStart;
        const float da = Magnitude(pos - a);
        const float db = Magnitude(pos - b);
        // Blends by the ratio of the distances, not by projecting onto the line. With a.y 2, b.y
        // 6, da 1 and db 3, u is 0.25 and the height 3.
        const float u = da / (da + db);
        *height = b.y * u + a.y * (1.0f - u);
        return kNavStatusSuccess;
    }
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    // The status is tested first, so the uninitialised pointers are not read after a failure.
    if (NavStatusFailed(m_NavMesh->GetTileAndPolyByRef(ref, &tile, &poly)) || tile == nullptr)
        return kNavStatusFailure | kNavStatusBadArgument;
    *height = PolygonDetailHeight(*tile, *poly, pos);
    return kNavStatusSuccess;
}

NavStatus NavMeshQuery::NearestPointOnPolygon(NavMeshPolyRef ref, const Vector3f& pos, Vector3f* result,
                                              bool detail) const
{
    if (IsOffMeshConnectionRef(ref))
    {
        const OffMeshConnection* connection = m_NavMesh->GetOffMeshConnection(ref);
        if (connection == nullptr)
            return kNavStatusFailure | kNavStatusBadArgument;
        // Both ends must be attached to a polygon; a half-connected one fails without the
        // bad-argument flag.
        if (connection->ends[0].connectedRef == 0 || connection->ends[1].connectedRef == 0)
            return kNavStatusFailure;
        const Vector3f& a = connection->ends[0].segmentStart;
        const Vector3f& b = connection->ends[1].segmentStart;
        *result = SqrMagnitude(pos - a) < SqrMagnitude(pos - b) ? a : b;
        return kNavStatusSuccess;
    }
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (NavStatusFailed(m_NavMesh->GetTileAndPolyByRef(ref, &tile, &poly)) || tile == nullptr)
        return kNavStatusFailure | kNavStatusBadArgument;
    Vector3f p;
    // Whether pos was inside does not matter here, so the return value is dropped.
    ClampToPolygonXZ(WorldToTile(*tile, pos), *poly, *tile, p);
    if (detail)
        p.y = PolygonDetailHeight(*tile, *poly, p);
    *result = TileToWorld(*tile, p);
    return kNavStatusSuccess;
}

NavStatus NavMeshQuery::NearestPointOnPolygon(NavMeshPolyRef ref, const Vector3f& pos, Vector3f* result) const
{
    return NearestPointOnPolygon(ref, pos, result, true);
}

NavStatus NavMeshQuery::NearestPointOnPolygonFlat(NavMeshPolyRef ref, const Vector3f& pos, Vector3f* result) const
{
    return NearestPointOnPolygon(ref, pos, result, false);
}

NavStatus NavMeshQuery::ProjectOntoPolygon(Vector3f* result, NavMeshPolyRef ref, const Vector3f& pos) const
{
    *result = pos;
    if (IsOffMeshConnectionRef(ref))
    {
        const OffMeshConnection* connection = m_NavMesh->GetOffMeshConnection(ref);
        if (connection == nullptr)
            return kNavStatusFailure | kNavStatusBadArgument;
        const Vector3f m0 = (connection->ends[0].segmentStart + connection->ends[0].segmentEnd) * 0.5f;
        const Vector3f m1 = (connection->ends[1].segmentStart + connection->ends[1].segmentEnd) * 0.5f;
        const float d0 = Magnitude(pos - m0);
        const float d1 = Magnitude(pos - m1);
        // u is 0 at the first end's midpoint and 1 at the second's. For a connection the result
        // lies on the line between the midpoints, so x and z change as well as the height.
        const float u = d0 / (d0 + d1);
        *result = m0 * (1.0f - u) + m1 * u;
        return kNavStatusSuccess;
    }
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (NavStatusFailed(m_NavMesh->GetTileAndPolyByRef(ref, &tile, &poly)) || tile == nullptr)
        return kNavStatusFailure | kNavStatusBadArgument;
    Vector3f p = WorldToTile(*tile, pos);
    p.y = PolygonDetailHeight(*tile, *poly, p);
    *result = TileToWorld(*tile, p);
    return kNavStatusSuccess;
}

NavStatus NavMeshQuery::GetSurfaceUp(NavMeshPolyRef ref, Vector3f* up) const
{
    if (IsOffMeshConnectionRef(ref))
    {
        const OffMeshConnection* connection = m_NavMesh->GetOffMeshConnection(ref);
        if (connection == nullptr)
            return kNavStatusFailure | kNavStatusBadArgument;
        *up = connection->up;
        return kNavStatusSuccess;
    }
    const NavMeshTile* tile = m_NavMesh->GetTileByRef(ref);
    if (tile == nullptr)
        return kNavStatusFailure | kNavStatusBadArgument;
    // The tile's rotation applied to (0, 1, 0), written out; the identity gives (0, 1, 0) back.
    // The slope of the single polygon plays no part.
    const Quaternionf& q = tile->rotation;
    *up =
        Vector3f(2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z), 2.0f * (q.y * q.z + q.w * q.x));
    return kNavStatusSuccess;
}

void NavMeshQuery::FindNearestPoly(const Vector3f& center, const Vector3f& extents, const QueryFilter* filter,
                                   NavMeshPolyRef* nearestRef, Vector3f* nearestPoint) const
{
    NearestQuery query(this, filter, center);
    m_NavMesh->QueryPolygons(filter->GetTypeID(), center, extents, &query);
    NavMeshPolyRef answer = 0;
    Vector3f point(0, 0, 0);
    // Slot 1 comes last so that a polygon under or over the centre overrides a closer one beside
    // it.
    for (int slot = 0; slot < 2; ++slot)
    {
        if (query.m_BestRef[slot] == 0)
            continue;
        const NavMeshTile* tile = m_NavMesh->GetTileByRef(query.m_BestRef[slot]);
        if (tile == nullptr)
            continue;
        const Vector3f world = TileToWorld(*tile, query.m_BestPoint[slot]);
        // The walk may deliver polygons whose nearest point is outside the box. If slot 1 fails
        // here, slot 0's answer stands; the runner-up within a slot was not kept.
        if (BoxContainsPoint(center, extents, world))
        {
            answer = query.m_BestRef[slot];
            point = world;
        }
    }
    if (nearestRef != nullptr)
        *nearestRef = answer;
    if (nearestPoint != nullptr && answer != 0)
        *nearestPoint = point;
}
