/*
 * Copies a tile's detail surface into centre-relative lists, then queries its triangles for an
 * obstacle's footprint, for the height at a point and for the detail of cut polygons. Build comes
 * first, as the rest reads its polygons, triangles and trees. Each use is a callback:
 * QueryDetailBVTree feeds it candidate triangles, and the callback does the exact work and keeps
 * the result. Footprints become vertical planes; ClipDetailMeshes works on the finished polygons
 * and returns vertices in the tile's frame.
 */
#include "Modules/AI/Obstacles/DetailMesh.h"

#include "Modules/AI/NavMesh/NavMeshGeometry.h"
#include "Modules/AI/NavMesh/NavMeshTypes.h"
#include "Modules/AI/Obstacles/ObstacleShapes.h"
#include "Runtime/Allocator/MemoryMacros.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
Vector3f Min(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}
Vector3f Max(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}
float Dot(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.x + a.y * b.y;
}

struct TreeItem
{
    Vector3f min;
    Vector3f max;
    int32_t triangle;
};

// Appends the subtree of items [first, end), which must not be empty, root first. Three items
// split into 1 and 2: the root is node 0, the first leaf 1, the second inner node 2, its leaves 3
// and 4. The root's index becomes -(5 - 0 - 1) = -4, node 2's -(5 - 2 - 1) = -2.
void Subdivide(dynamic_array<TreeItem>& items, int first, int end, dynamic_array<DetailMeshBVNode>& nodes)
{
    const size_t at = nodes.size();
    DetailMeshBVNode node;
    node.min = items[size_t(first)].min;
    node.max = items[size_t(first)].max;
    for (int i = first + 1; i < end; ++i)
    {
        node.min = Min(node.min, items[size_t(i)].min);
        node.max = Max(node.max, items[size_t(i)].max);
    }
    node.index = items[size_t(first)].triangle;
    nodes.push_back(node);
    if (end - first < 2)
        return;
    const Vector3f extent = node.max - node.min;
    int axis = 0;
    if (extent.y > extent.x)
        axis = 1;
    if (extent.z > extent[axis])
        axis = 2;
    // Sorted by box centre along the longest side, then halved by count, so the tree stays
    // balanced even when centres coincide.
    std::sort(items.begin() + first, items.begin() + end, [axis](const TreeItem& a, const TreeItem& b) {
        return (a.min[axis] + a.max[axis]) * 0.5f < (b.min[axis] + b.max[axis]) * 0.5f;
    });
    const int mid = first + (end - first) / 2;
    Subdivide(items, first, mid, nodes);
    Subdivide(items, mid, end, nodes);
    // Reached by position, since the recursive pushes may have moved the array. The result is
    // below zero, so it can't be taken for a leaf's number.
    nodes[at].index = -int32_t(nodes.size() - at - 1);
}
} // namespace

void DetailMesh::Build(const NavMeshTile& tile, const Vector3f& center)
{
    const NavMeshTileHeader& h = *tile.header;
    vertices.clear();
    polygons.clear();
    nodes.clear();
    vertices.reserve(size_t(h.vertCount) + size_t(h.detailVertCount));
    triangles.resize_uninitialized(size_t(h.detailTriCount) * 4, true);
    polygons.reserve(size_t(h.polyCount));
    size_t treeTriangles = 0;
    for (int32_t p = 0; p < h.polyCount; ++p)
    {
        const NavMeshPoly& poly = tile.polys[p];
        const NavMeshPolyDetail& detail = tile.detailMeshes[p];
        DetailMeshPoly out = {};
        // Corners first, then detail vertices, as the triangle indices count through both in that
        // order. With 5 corners, index 6 is the second detail vertex.
        out.vertexBase = int32_t(vertices.size());
        out.vertexCount = int32_t(poly.vertCount) + detail.vertCount;
        out.triangleBase = int32_t(detail.triBase);
        out.triangleCount = detail.triCount;
        for (int k = 0; k < poly.vertCount; ++k)
            vertices.push_back(tile.verts[poly.verts[k]] - center);
        for (uint32_t k = 0; k < detail.vertCount; ++k)
            vertices.push_back(tile.detailVerts[detail.vertBase + k] - center);
        // Triangles keep their tile positions, so triBase serves as triangleBase unchanged; each
        // takes four entries.
        std::copy(tile.detailTris + size_t(detail.triBase) * 4,
                  tile.detailTris + (size_t(detail.triBase) + detail.triCount) * 4,
                  triangles.data() + size_t(detail.triBase) * 4);
        if (out.triangleCount > kTreeTriangleCount)
            treeTriangles += size_t(out.triangleCount);
        polygons.push_back(out);
    }
    if (treeTriangles == 0)
        return;
    // A tree over n triangles has 2n - 1 nodes, 13 for 7 triangles, so twice the total is enough.
    nodes.reserve(treeTriangles * 2);
    dynamic_array<TreeItem> items(kMemTempAlloc);
    dynamic_array<DetailMeshBVNode> scratch(kMemTempAlloc);
    for (DetailMeshPoly& poly : polygons)
    {
        if (poly.triangleCount <= kTreeTriangleCount)
            continue;
        items.clear();
        for (int32_t t = 0; t < poly.triangleCount; ++t)
        {
            const int32_t triangle = poly.triangleBase + t;
            TreeItem item{TriangleVertex(poly, triangle, 0), TriangleVertex(poly, triangle, 0), t};
            for (int c = 1; c < 3; ++c)
            {
                item.min = Min(item.min, TriangleVertex(poly, triangle, c));
                item.max = Max(item.max, TriangleVertex(poly, triangle, c));
            }
            items.push_back(item);
        }
        scratch.clear();
        Subdivide(items, 0, poly.triangleCount, scratch);
        // Inner nodes hold relative counts, so the tree can be copied to any place in the shared
        // list.
        poly.nodeBase = int32_t(nodes.size());
        poly.nodeCount = int32_t(scratch.size());
        for (const DetailMeshBVNode& node : scratch)
            nodes.push_back(node);
    }
}

// Walks the polygon's tree without a stack. Where there is no tree, every triangle is handed over
// and the box isn't tested, so a callback has to do its own exact test.
void QueryDetailBVTree(const DetailMesh& detailMesh, int32_t polygon, const Vector3f& min, const Vector3f& max,
                       QueryDetailBVTreeCallback& callback)
{
    const DetailMeshPoly& poly = detailMesh.polygons[size_t(polygon)];
    int32_t batch[32];
    int count = 0;
    auto collect = [&](int32_t triangle) {
        // Flushed only when one more triangle arrives, so no batch is empty: 40 triangles go out
        // as 32 and 8.
        if (count == 32)
        {
            callback.ProcessTriangles(detailMesh, poly, batch, count);
            count = 0;
        }
        batch[count++] = triangle;
    };
    if (poly.nodeCount == 0)
        for (int32_t t = 0; t < poly.triangleCount; ++t)
            collect(poly.triangleBase + t);
    else
        for (int32_t i = 0; i < poly.nodeCount;)
        {
            const DetailMeshBVNode& node = detailMesh.nodes[size_t(poly.nodeBase + i)];
            const bool overlap =
                !(min.x > node.max.x || max.x < node.min.x || min.z > node.max.z || max.z < node.min.z);
            // An inner node that overlaps steps to its first child. One that misses jumps by the
            // count below it, onto its subtree's last leaf; that leaf's box lies within the missed
            // one, so it misses too and the walk leaves the subtree. For a missed root of 5 nodes,
            // i goes 0, 4, 5.
            if (node.index >= 0)
            {
                if (overlap)
                    collect(poly.triangleBase + node.index);
                ++i;
            }
            else
                i = overlap ? i + 1 : i - node.index;
        }
    if (count != 0)
        callback.ProcessTriangles(detailMesh, poly, batch, count);
}

namespace
{
// A triangle that holds the point sets the height outright and ends the edge search; until then
// the nearest edge point counts. If no triangle gives a height, the point's own y stands.
class PickHeightCallback final : public QueryDetailBVTreeCallback
{
public:
    explicit PickHeightCallback(const Vector3f& p) : m_P(p), m_Height(p.y) {}
    void ProcessTriangles(const DetailMesh& mesh, const DetailMeshPoly& poly, const int32_t* triangles,
                          int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            const Vector3f* v[3] = {&mesh.TriangleVertex(poly, triangles[i], 0),
                                    &mesh.TriangleVertex(poly, triangles[i], 1),
                                    &mesh.TriangleVertex(poly, triangles[i], 2)};
            float h;
            if (TriangleHeightAt(h, m_P, *v[0], *v[1], *v[2]))
            {
                m_Height = h;
                m_Best = 0.0f;
                continue;
            }
            // At 0 a triangle already holds the point or an edge runs through it, so a later
            // triangle can win only by holding it too.
            if (!(m_Best > 0.0f))
                continue;
            float bestD = FLT_MAX, candidate = m_Height;
            for (int e = 0; e < 3; ++e)
            {
                const Vector3f& a = *v[e];
                const Vector3f& b = *v[(e + 1) % 3];
                float t;
                const float d = SegmentDistanceSqXZ(t, m_P, a, b);
                if (e == 0 || d < bestD)
                {
                    bestD = d;
                    // Height at the edge's nearest point: from y 1 to y 3, t 0.25 gives 1.5.
                    candidate = a.y + (b.y - a.y) * t;
                }
            }
            if (bestD < m_Best)
            {
                m_Height = candidate;
                m_Best = bestD;
            }
        }
    }
    float GetHeight() const { return m_Height; }

private:
    Vector3f m_P;
    float m_Height;
    float m_Best = FLT_MAX;
};
} // namespace

float PickDetailPolyHeight(const DetailMesh& detailMesh, int32_t polygonIndex, const Vector3f& position)
{
    // The margin only narrows a tree query. A polygon without a tree offers all its triangles, so
    // its nearest edge counts at any distance.
    PickHeightCallback pick(position);
    QueryDetailBVTree(detailMesh, polygonIndex, position - Vector3f(0.1f, 0.0f, 0.1f),
                      position + Vector3f(0.1f, 0.0f, 0.1f), pick);
    return pick.GetHeight();
}

void ClipPolygonByPlanes(dynamic_array<Vector3f>& polygon, const dynamic_array<Plane>& planes, float tolerance,
                         dynamic_array<Vector3f>& scratch)
{
    dynamic_array<uint8_t> noLabels(kMemTempAlloc);
    // A result of 1 means nothing is left inside this plane. With no planes the polygon stays
    // whole.
    for (size_t j = 0; j < planes.size(); ++j)
        if (SplitPolygonByPlane(polygon, nullptr, planes[j], int(j & 0x7f), tolerance, scratch, noLabels) == 1)
        {
            polygon.clear();
            return;
        }
}

namespace
{
// What is left of one detail triangle inside the planes.
void ClipDetailTriangle(dynamic_array<Vector3f>& polygon, dynamic_array<Vector3f>& scratch, const DetailMesh& mesh,
                        const DetailMeshPoly& poly, int32_t triangle, const dynamic_array<Plane>& planes,
                        float tolerance)
{
    polygon.clear();
    for (int c = 0; c < 3; ++c)
        polygon.push_back(mesh.TriangleVertex(poly, triangle, c));
    ClipPolygonByPlanes(polygon, planes, tolerance, scratch);
}
} // namespace

// Edits the outline in place in one pass. After a drop i stays, so the next vertex is measured
// against its new neighbours; vertices already kept aren't tested again.
void SimplifyHullXZ(dynamic_array<Vector2f>& hull, float tolerance)
{
    const float tolerance2 = tolerance * tolerance;
    for (size_t i = 0; i < hull.size() && hull.size() > 2;)
    {
        const size_t n = hull.size();
        const Vector2f& prev = hull[(i + n - 1) % n];
        const Vector2f& next = hull[(i + 1) % n];
        const Vector2f toV = hull[i] - prev;
        const Vector2f span = next - prev;
        const float spanLength2 = Dot(span, span);
        // Squared distance from the vertex to the segment. For (0, 0) to (10, 0) and a vertex at
        // (5, 0.1), t is 0.5 and d2 is 0.01; a tolerance of 0.2 squares to 0.04, so the vertex
        // goes. Neighbours at the same place would divide by zero, hence the plain distance to
        // prev.
        float d2;
        if (spanLength2 == 0.0f)
            d2 = Dot(toV, toV);
        else
        {
            const float t = std::clamp(Dot(toV, span) / spanLength2, 0.0f, 1.0f);
            const Vector2f off = span * t - toV;
            d2 = Dot(off, off);
        }
        if (d2 < tolerance2)
            hull.erase(hull.begin() + i);
        else
            ++i;
    }
}

namespace
{
// Collects the (x, z) of what is left of each detail triangle inside the obstacle's hull.
class HullClipCallback final : public QueryDetailBVTreeCallback
{
public:
    HullClipCallback(const dynamic_array<Plane>& planes, dynamic_array<Vector2f>& points, float tolerance)
        : m_Planes(planes), m_Points(points), m_Tolerance(tolerance)
    {
    }
    void ProcessTriangles(const DetailMesh& mesh, const DetailMeshPoly& poly, const int32_t* triangles,
                          int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            ClipDetailTriangle(m_Polygon, m_Scratch, mesh, poly, triangles[i], m_Planes, m_Tolerance);
            // Non-finite corners (from a tile's own bad numbers) would break the outline's sort.
            for (const Vector3f& v : m_Polygon)
                if (std::isfinite(v.x) && std::isfinite(v.z))
                    m_Points.push_back(Vector2f(v.x, v.z));
            found = found || !m_Polygon.empty();
        }
    }
    // Tells whether the queried polygon meets the hull. The shared point list can't, as it also
    // holds points from earlier polygons of the group.
    bool found = false;

private:
    const dynamic_array<Plane>& m_Planes;
    dynamic_array<Vector2f>& m_Points;
    float m_Tolerance;
    dynamic_array<Vector3f> m_Polygon{kMemTempAlloc}, m_Scratch{kMemTempAlloc};
};
} // namespace

// Takes the convex outline of all that a group's polygons leave inside the hull and turns its
// edges into planes. A group without a usable outline ends with no polygons. Planes are appended,
// so the lists should come in empty.
void BuildDetailHulls(dynamic_array<DynamicMesh::DetailHull>& hulls, const dynamic_array<Plane>& obstaclePlanes,
                      const MinMaxAABB& hullBounds, const DetailMesh& detailMesh, const NavMeshTileHeader& header,
                      const Vector3f& center, float tolerance)
{
    dynamic_array<Vector2f> points(kMemTempAlloc), outline(kMemTempAlloc);
    for (DynamicMesh::DetailHull& hull : hulls)
    {
        points.clear();
        for (size_t i = 0; i < hull.polygons.size();)
        {
            HullClipCallback clip(obstaclePlanes, points, tolerance);
            QueryDetailBVTree(detailMesh, hull.polygons[i], hullBounds.m_Min, hullBounds.m_Max, clip);
            if (clip.found)
                ++i;
            else
            {
                // The last polygon fills the gap and is tested next, so i stays; the group's order
                // changes.
                hull.polygons[i] = hull.polygons.back();
                hull.polygons.pop_back();
            }
        }
        // Polygons may still be listed here, if none of their clipped corners were finite.
        if (points.empty())
        {
            hull.polygons.clear();
            continue;
        }
        ConvexHullXZ(outline, points);
        Vector2f lo(FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX);
        for (const Vector2f& p : outline)
        {
            lo = Vector2f(std::min(lo.x, p.x), std::min(lo.y, p.y));
            hi = Vector2f(std::max(hi.x, p.x), std::max(hi.y, p.y));
        }
        // Within 0.01, as the gap is squared: 0.004 apart gives 0.000016.
        auto near = [](float a, float b) { return (a - b) * (a - b) < 0.0001f; };
        // The y of a Vector2f holds z here. An outline that reaches the tile's border keeps all
        // its vertices, since dropping one could pull it back from the border.
        const bool onBorder = near(lo.x, header.bmin[0] - center.x) || near(lo.y, header.bmin[2] - center.z) ||
                              near(hi.x, header.bmax[0] - center.x) || near(hi.y, header.bmax[2] - center.z);
        if (!onBorder)
            SimplifyHullXZ(outline, tolerance);
        if (outline.size() <= 2)
        {
            hull.polygons.clear();
            continue;
        }
        for (size_t k = 0; k < outline.size(); ++k)
        {
            const Vector2f& p = outline[k];
            const Vector2f& q = outline[(k + 1) % outline.size()];
            float length;
            const Plane plane = VerticalEdgePlane(p.x, p.y, q.x, q.y, length);
            // Too short an edge gives no dependable direction for a plane.
            if (length > 1e-5f)
                hull.planes.push_back(plane);
        }
    }
}

namespace
{
// Cuts a source polygon's detail triangles to one output polygon and welds what is left into its mesh.
class DetailClipCallback final : public QueryDetailBVTreeCallback
{
public:
    DetailClipCallback(float weld) : m_Welder(m_Unused, weld), m_Tolerance(weld) {}
    // Has to run before each query, as m_Target and m_Planes start out null. Both point at the
    // caller's objects, which must outlive the query.
    void Begin(ClippedDetailMesh& target, const dynamic_array<Plane>& planes)
    {
        m_Target = &target;
        m_Planes = &planes;
        m_Welder.Reset(target.vertices);
    }
    void ProcessTriangles(const DetailMesh& mesh, const DetailMeshPoly& poly, const int32_t* triangles,
                          int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            ClipDetailTriangle(m_Polygon, m_Scratch, mesh, poly, triangles[i], *m_Planes, m_Tolerance);
            const size_t m = m_Polygon.size();
            if (m < 3)
                continue;
            const Vector3f* r = m_Polygon.data();
            int32_t d[3] = {m_Welder.FindOrAddVertex(r[0]), m_Welder.FindOrAddVertex(r[1]), 0};
            // Splits the remainder as a fan around r[0]: four corners give (0, 1, 2) and (0, 2,
            // 3).
            for (size_t k = 0; k + 2 < m; ++k)
            {
                d[2] = m_Welder.FindOrAddVertex(r[k + 2]);
                // Welding can give two corners one index, which leaves no triangle. The cross
                // product test drops slivers and triangles turned the other way. Vertices added
                // for a dropped triangle stay in the list.
                const bool repeated = d[0] == d[1] || d[1] == d[2] || d[0] == d[2];
                if (!repeated && !(NavCrossXZ(r[0], r[k + 1], r[k + 2]) < 0.0001f))
                    for (const int32_t index : d)
                        m_Target->indices.push_back(uint16_t(index));
                d[1] = d[2];
            }
        }
    }

private:
    dynamic_array<Vector3f> m_Unused{kMemTempAlloc};
    VertexWelder<64> m_Welder;
    float m_Tolerance;
    ClippedDetailMesh* m_Target = nullptr;
    const dynamic_array<Plane>* m_Planes = nullptr;
    dynamic_array<Vector3f> m_Polygon{kMemTempAlloc}, m_Scratch{kMemTempAlloc};
};
} // namespace

void ClipDetailMeshes(dynamic_array<ClippedDetailMesh*>& clipped, const DynamicMesh& mesh, const DetailMesh& detailMesh,
                      const Vector3f& center, float tolerance)
{
    clipped.resize_initialized(mesh.GetPolygonCount(), nullptr);
    DetailClipCallback clip(tolerance);
    dynamic_array<Plane> planes(kMemTempAlloc);
    for (size_t p = 0; p < mesh.GetPolygonCount(); ++p)
    {
        const DynamicMesh::Poly& poly = mesh.GetPolygon(p);
        const int32_t source = mesh.GetSource(p);
        if (!poly.carved || poly.vertexCount == detailMesh.polygons[size_t(source)].vertexCount)
            continue;
        planes.clear();
        Vector3f lo = mesh.GetVertex(poly.vertices[0]), hi = lo;
        for (int k = 0; k < poly.vertexCount; ++k)
        {
            const Vector3f& a = mesh.GetVertex(poly.vertices[k]);
            const Vector3f& b = mesh.GetVertex(poly.vertices[(k + 1) % poly.vertexCount]);
            lo = Min(lo, a);
            hi = Max(hi, a);
            float length;
            planes.push_back(VerticalEdgePlane(a.x, a.z, b.x, b.z, length));
        }
        // Widened by twice the tolerance so triangles right at the outline are still offered; y
        // stays, as the query ignores it.
        lo -= Vector3f(2.0f * tolerance, 0.0f, 2.0f * tolerance);
        hi += Vector3f(2.0f * tolerance, 0.0f, 2.0f * tolerance);
        ClippedDetailMesh* target = ZORVA_NEW(ClippedDetailMesh, kMemTempAlloc)();
        target->polygon = int32_t(p);
        clip.Begin(*target, planes);
        QueryDetailBVTree(detailMesh, source, lo, hi, clip);
        // Back to the tile's frame only after the query, since clipping and welding work relative
        // to the centre.
        for (Vector3f& v : target->vertices)
            v += center;
        // Indices come in threes, so two or fewer means no triangle was kept. The slot then stays
        // null.
        if (target->vertices.size() < 3 || target->indices.size() <= 2)
        {
            ZORVA_DELETE(target, kMemTempAlloc);
            continue;
        }
        clipped[p] = target;
    }
}

// Has to free under the label ClipDetailMeshes allocated with. Slots become null, so a second call
// does nothing.
void DeleteClippedDetailMeshes(dynamic_array<ClippedDetailMesh*>& clipped)
{
    for (ClippedDetailMesh*& mesh : clipped)
        if (mesh != nullptr)
        {
            ZORVA_DELETE(mesh, kMemTempAlloc);
            mesh = nullptr;
        }
}
