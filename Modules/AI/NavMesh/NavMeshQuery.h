#pragma once
// Questions about the navigation mesh: here the point queries, which relate a point to one polygon or
// off-mesh connection (nearest point, height, projection, up direction) or find the nearest polygon in a
// box. Positions in and out are world positions.

#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/QueryFilter.h"

class NavMeshQuery
{
public:
    explicit NavMeshQuery(const NavMesh* navMesh) : m_NavMesh(navMesh) {}

    const NavMesh* GetAttachedNavMesh() const { return m_NavMesh; }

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

    const NavMesh* m_NavMesh;
};
