#pragma once
// A carving call's copy of a tile's detail surface, the heights under its polygons: each polygon's triangles
// index one vertex list (its polygon vertices, then its detail vertices), and polygons with many triangles get
// a small BV tree. Queries hand the triangles under a box (x and z only) to a callback in batches of 32.
// Carving uses it to find an obstacle's footprint on the surface, to give new vertices their heights and to
// cut the detail triangles of the new polygons. Coordinates are relative to the tile centre.

#include "Modules/AI/Obstacles/DynamicMesh.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct NavMeshTile;
struct NavMeshTileHeader;

struct DetailMeshPoly
{
    int32_t vertexBase;
    // Polygon vertices plus detail vertices.
    int32_t vertexCount;
    int32_t triangleBase;
    int32_t triangleCount;
    int32_t nodeBase;
    // 0: no tree, the triangles are scanned.
    int32_t nodeCount;
};

// A leaf holds the triangle's number within its polygon; an inner node minus the count of nodes below it.
// Depth-first: an inner node, its first subtree, then its second.
struct DetailMeshBVNode
{
    Vector3f min;
    Vector3f max;
    int32_t index;
};

struct DetailMesh
{
    // Polygons with more triangles than this get a tree.
    static constexpr int kTreeTriangleCount = 6;

    dynamic_array<Vector3f> vertices{kMemTempAlloc};
    // Three vertex indices local to the polygon, then the tile's edge-flag word.
    dynamic_array<uint16_t> triangles{kMemTempAlloc};
    dynamic_array<DetailMeshPoly> polygons{kMemTempAlloc};
    dynamic_array<DetailMeshBVNode> nodes{kMemTempAlloc};

    // The tile's detail data less its centre.
    void Build(const NavMeshTile& tile, const Vector3f& center);
    const Vector3f& TriangleVertex(const DetailMeshPoly& poly, int32_t triangle, int corner) const
    {
        return vertices[size_t(poly.vertexBase + triangles[size_t(triangle) * 4 + size_t(corner)])];
    }
};

class QueryDetailBVTreeCallback
{
public:
    // Absolute triangle numbers (triangleBase + local), 1 to 32 of them.
    virtual void ProcessTriangles(const DetailMesh& detailMesh, const DetailMeshPoly& polygon,
                                  const int32_t* triangleIndices, int count) = 0;

protected:
    ~QueryDetailBVTreeCallback() = default;
};

void QueryDetailBVTree(const DetailMesh& detailMesh, int32_t polygon, const Vector3f& min, const Vector3f& max,
                       QueryDetailBVTreeCallback& callback);
// The detail surface's height under position (x, z): the last triangle holding it, else the nearest edge point
// of the triangles within 0.1; position.y when none is near.
float PickDetailPolyHeight(const DetailMesh& detailMesh, int32_t polygonIndex, const Vector3f& position);
// Cuts polygon by each plane in turn (no labels); empty once a plane leaves nothing.
void ClipPolygonByPlanes(dynamic_array<Vector3f>& polygon, const dynamic_array<Plane>& planes, float tolerance,
                         dynamic_array<Vector3f>& scratch);

// The detail surface of one cut polygon, clipped to its outline.
struct ClippedDetailMesh
{
    int32_t polygon;
    dynamic_array<Vector3f> vertices{kMemTempAlloc};
    dynamic_array<uint16_t> indices{kMemTempAlloc};
};

// The footprint prisms of one obstacle's polygon groups (their polygon lists filled): each group keeps the
// polygons whose detail triangles meet the hull and gets the vertical planes of the footprint's outline.
void BuildDetailHulls(dynamic_array<DynamicMesh::DetailHull>& hulls, const dynamic_array<Plane>& obstaclePlanes,
                      const MinMaxAABB& hullBounds, const DetailMesh& detailMesh, const NavMeshTileHeader& header,
                      const Vector3f& center, float tolerance);
// One slot per polygon of the finished mesh: the clipped detail mesh of a carved polygon, or null when it
// keeps a fan (not carved, no detail to clip, or too little left). The caller deletes the meshes.
void ClipDetailMeshes(dynamic_array<ClippedDetailMesh*>& clipped, const DynamicMesh& mesh, const DetailMesh& detailMesh,
                      const Vector3f& center, float tolerance);
void DeleteClippedDetailMeshes(dynamic_array<ClippedDetailMesh*>& clipped);

// Drops vertices lying within tolerance of the segment between their neighbours, down to two vertices.
void SimplifyHullXZ(dynamic_array<Vector2f>& hull, float tolerance);
