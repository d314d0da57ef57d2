/*
 * Checks the editable polygon mesh used for carving: cutting polygons with convex hulls, merging
 * the pieces, welding vertices, removing slivers and linking neighbours. Small helpers turn lists
 * of points into hulls, polygons and pieces, and read polygons back as points. Outlines share one
 * winding, for which NavCrossXZ is positive at every convex corner, and the hull planes depend on
 * it. The order of work is to add polygons, clip them with ClipPolys, then call Finish; neighbours
 * are read only after Finish.
 */
#include "Modules/AI/Obstacles/DynamicMesh.h"

#include <gtest/gtest.h>

#include <vector>

namespace dynamicmeshtest
{
// Vertical planes around an outline in the mesh's orientation: inside is inside every plane.
DynamicMesh::DetailHull Prism(const std::vector<Vector3f>& outline, std::vector<int32_t> sources)
{
    DynamicMesh::DetailHull hull;
    for (size_t i = 0; i < outline.size(); ++i)
    {
        const Vector3f& p = outline[i];
        const Vector3f& q = outline[(i + 1) % outline.size()];
        // The normal points out of the outline. For the edge from (0, 0) to (0, 1) of a unit
        // square it is (-1, 0, 0), and an inner point at x = 0.5 gets -0.5, so inside means
        // negative. Reversed winding would turn the hull inside out, and two equal points in a row
        // would divide by zero.
        const Vector3f normal = Vector3f(-(q.z - p.z), 0.0f, q.x - p.x) / Magnitude(q - p);
        hull.planes.push_back(Plane(normal, -Dot(normal, p)));
    }
    for (int32_t s : sources)
        hull.polygons.push_back(s);
    return hull;
}

// Corners are listed in the mesh's winding provided x0 < x1 and z0 < z1.
std::vector<Vector3f> Square(float x0, float z0, float x1, float z1)
{
    return {Vector3f(x0, 0, z0), Vector3f(x0, 0, z1), Vector3f(x1, 0, z1), Vector3f(x1, 0, z0)};
}

// Uses AddVertex, which does not weld, so two outlines with a common corner get separate vertices
// there and would not be linked along a common edge by index.
void AddOutline(DynamicMesh& mesh, const std::vector<Vector3f>& outline, int32_t source)
{
    std::vector<uint16_t> indices;
    for (const Vector3f& v : outline)
        indices.push_back(uint16_t(mesh.AddVertex(v)));
    mesh.AddPolygon(indices.data(), int(indices.size()), source);
}

std::vector<Vector3f> Outline(const DynamicMesh& mesh, size_t p)
{
    std::vector<Vector3f> out;
    const DynamicMesh::Poly& poly = mesh.GetPolygon(p);
    for (int k = 0; k < poly.vertexCount; ++k)
        out.push_back(mesh.GetVertex(poly.vertices[k]));
    return out;
}

// The copy does not check the size, so the points must fit the fixed array of a Piece.
DynamicMesh::Piece PieceOf(const std::vector<Vector3f>& points)
{
    DynamicMesh::Piece piece;
    piece.count = int(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        piece.v[i] = points[i];
    return piece;
}

TEST(DynamicMesh, APolygonTouchingAHullAtOnePointIsRebuiltFromItsFanAndMergedBack)
{
    DynamicMesh mesh(0.01f, 0.01f);
    AddOutline(mesh, Square(0, 0, 1, 1), 0);
    dynamic_array<DynamicMesh::DetailHull> hulls(kMemTempAlloc);
    // The hull shares only the corner (1, 1) with the polygon, so no area is lost.
    hulls.push_back(Prism(Square(1, 1, 2, 2), {0}));
    // The result tells whether any polygon was rebuilt, not whether any became smaller: it is true
    // here and the polygon is marked as carved.
    ASSERT_TRUE(mesh.ClipPolys(hulls));
    ASSERT_EQ(1u, mesh.GetPolygonCount()) << "the two fan triangles around the corner merge into the square";
    EXPECT_EQ(1, mesh.GetPolygon(0).carved);
    EXPECT_EQ(0, mesh.GetSource(0));
    const std::vector<Vector3f> outline = Outline(mesh, 0);
    ASSERT_EQ(4u, outline.size());
    // A positive cross product of the previous, current and next corner means that the merged
    // square kept its winding and has no straight or reflex corner.
    for (size_t k = 0; k < 4; ++k)
        EXPECT_GT(NavCrossXZ(outline[(k + 3) % 4], outline[k], outline[(k + 1) % 4]), 0.0f);
}

TEST(DynamicMesh, CutsLeaveTheRingAroundAHoleInConvexPiecesAndPolygonsInsideDisappear)
{
    DynamicMesh mesh(0.01f, 0.01f);
    AddOutline(mesh, Square(0, 0, 4, 4), 7);
    AddOutline(mesh, Square(10, 10, 11, 11), 8);
    dynamic_array<DynamicMesh::DetailHull> hulls(kMemTempAlloc);
    // The first hull lies in the middle of its polygon and leaves a ring. The second encloses its
    // polygon, of which nothing may remain.
    hulls.push_back(Prism(Square(1, 1, 3, 3), {7}));
    hulls.push_back(Prism(Square(9, 9, 12, 12), {8}));
    ASSERT_TRUE(mesh.ClipPolys(hulls));
    float area = 0.0f;
    for (size_t p = 0; p < mesh.GetPolygonCount(); ++p)
    {
        EXPECT_EQ(7, mesh.GetSource(p)) << "the polygon wholly inside its hull is gone";
        EXPECT_EQ(1, mesh.GetPolygon(p).carved);
        const std::vector<Vector3f> o = Outline(mesh, p);
        ASSERT_LE(o.size(), 6u);
        for (size_t k = 0; k < o.size(); ++k)
        {
            EXPECT_GT(NavCrossXZ(o[(k + o.size() - 1) % o.size()], o[k], o[(k + 1) % o.size()]), 0.0f);
            // No corner may lie inside the hole; the margin of 0.001 lets corners sit on its
            // border.
            EXPECT_FALSE(o[k].x > 1.001f && o[k].x < 2.999f && o[k].z > 1.001f && o[k].z < 2.999f);
        }
        // Sums the piece's area as a fan around its first corner. All pieces together must make 4
        // x 4 less the 2 x 2 hole, so neither gaps nor overlaps can hide behind correct corners.
        for (size_t k = 1; k + 1 < o.size(); ++k)
            area += NavCrossXZ(o[0], o[k], o[k + 1]) * 0.5f;
    }
    EXPECT_NEAR(16.0f - 4.0f, area, 1e-4f);

    mesh.Finish();
    // Every piece of the ring borders two others.
    for (size_t p = 0; p < mesh.GetPolygonCount(); ++p)
    {
        int linked = 0;
        // A neighbour entry of 0 means an open edge; any other value is a linked one.
        for (int k = 0; k < mesh.GetPolygon(p).vertexCount; ++k)
            linked += mesh.GetPolygon(p).neighbours[k] != 0;
        EXPECT_GE(linked, 2) << "polygon " << p;
    }
}

TEST(DynamicMesh, HullsCutOnlyTheSourcesTheyName)
{
    DynamicMesh mesh(0.01f, 0.01f);
    AddOutline(mesh, Square(0, 0, 4, 4), 0);
    dynamic_array<DynamicMesh::DetailHull> hulls(kMemTempAlloc);
    // Both hulls lie over the polygon, but one names source 5 and the other names none, while the
    // polygon has source 0. Position alone must not cut.
    hulls.push_back(Prism(Square(1, 1, 3, 3), {5}));
    hulls.push_back(Prism(Square(1, 1, 3, 3), {}));
    EXPECT_FALSE(mesh.ClipPolys(hulls));
    ASSERT_EQ(1u, mesh.GetPolygonCount());
    EXPECT_EQ(0, mesh.GetPolygon(0).carved);
}

TEST(DynamicMesh, MergingNeedsASharedEdgeConvexCornersAndAtMostSixVertices)
{
    struct Case
    {
        const char* name;
        std::vector<Vector3f> a, b;
        // The vertex count expected of the union, or 0 when the merge must be refused.
        int merged;
    };
    const Vector3f o(0, 0, 0), up(0, 0, 1), diag(1, 0, 1), right(1, 0, 0);
    // The second piece runs along the shared edge in the opposite direction to the first. A union
    // has the vertices of both less two: 3 + 3 - 2 = 4 for the square and 6 + 3 - 2 = 7 in the
    // last case, over the limit of six. The straight corner is (1, 1), between (0, 2) and (2, 0);
    // the reflex one is the origin.
    const std::vector<Case> cases = {
        {"two triangles of a square", {o, up, diag}, {o, diag, right}, 4},
        {"no shared edge", {o, up, diag}, {right, Vector3f(2, 0, 1), Vector3f(2, 0, 0)}, 0},
        {"a straight corner in the union", {o, Vector3f(0, 0, 2), diag}, {o, diag, Vector3f(2, 0, 0)}, 0},
        {"a reflex corner in the union", {o, up, diag}, {o, diag, Vector3f(-0.5f, 0, -1)}, 0},
        {"seven vertices",
         {Vector3f(0, 0, 0), Vector3f(-1, 0, 1), Vector3f(-1, 0, 2), Vector3f(0, 0, 3), Vector3f(1, 0, 2),
          Vector3f(1, 0, 1)},
         {Vector3f(0, 0, 0), Vector3f(1, 0, 1), Vector3f(1.5f, 0, 0.2f)},
         0},
    };
    for (const Case& c : cases)
    {
        DynamicMesh::Piece merged;
        const bool ok = DynamicMesh::MergePolygons(merged, PieceOf(c.a), PieceOf(c.b));
        EXPECT_EQ(c.merged != 0, ok) << c.name;
        if (ok)
        {
            EXPECT_EQ(c.merged, merged.count) << c.name;
        }
    }
}

TEST(DynamicMesh, WeldingFindsVerticesCloserThanTheWeldDistanceAcrossCells)
{
    // Cells are 2.5 wide; each vertex sits near a cell border so the points beside it fall into the next cell.
    // The values are exact in floats, so "at w" is exactly the weld distance.
    const float w = 0.25f;
    struct Case
    {
        Vector3f base;
        Vector3f direction;
    };
    // From 2.375, a step of 0.99 x 0.25 ends at 2.6225, across the border at 2.5. A search of the
    // point's own cell alone would miss the vertex. The cases cover all three axes and negative
    // coordinates.
    const Case cases[] = {
        {Vector3f(2.375f, 1, 1), Vector3f(1, 0, 0)},  {Vector3f(2.625f, 1, 1), Vector3f(-1, 0, 0)},
        {Vector3f(1, 2.375f, 1), Vector3f(0, 1, 0)},  {Vector3f(1, 1, 2.375f), Vector3f(0, 0, 1)},
        {Vector3f(-2.625f, 1, 1), Vector3f(1, 0, 0)}, {Vector3f(1, 1, -2.375f), Vector3f(0, 0, -1)},
    };
    for (const Case& c : cases)
    {
        DynamicMesh mesh(w, w);
        ASSERT_EQ(0, mesh.AddVertex(c.base));
        EXPECT_EQ(0, mesh.FindOrAddVertex(c.base + c.direction * (0.99f * w))) << c.base.x << " " << c.base.z;
        // The comparison is strict: exactly 0.25 away is not close enough. The count of 2 below
        // also shows that the nearer point added nothing.
        EXPECT_EQ(1, mesh.FindOrAddVertex(c.base + c.direction * w)) << "at the weld distance a vertex is added";
        EXPECT_EQ(2u, mesh.GetVertexCount());
    }
    DynamicMesh mesh(w, w);
    mesh.AddVertex(Vector3f(-0.5f, 0, 0));
    // AddVertex keeps this vertex although it is within the weld distance of the first. The point
    // looked up next is 0.9w from vertex 0 and 0.3w from vertex 1, so both qualify and the closer
    // must win.
    mesh.AddVertex(Vector3f(-0.5f + 0.6f * w, 0, 0));
    EXPECT_EQ(1, mesh.FindOrAddVertex(Vector3f(-0.5f + 0.9f * w, 0, 0))) << "the nearer of two candidates";
}

TEST(DynamicMesh, SliversCollapseTheirShortEdgesAcrossTheMeshAndGo)
{
    const float t = 0.01f;
    DynamicMesh mesh(t, t);
    const int32_t v0 = mesh.AddVertex(Vector3f(0, 0, 0));
    const int32_t v1 = mesh.AddVertex(Vector3f(0, 0, 1));
    // The edge from v1 to v2 is about 0.005 long, below t, and the doubled area of the first
    // triangle is 0.00001, below 0.01 x t x 1 = 0.0001. It therefore counts as a sliver.
    const int32_t v2 = mesh.AddVertex(Vector3f(0.00001f, 0, 0.995f));
    const int32_t v3 = mesh.AddVertex(Vector3f(0, 0, 2));
    const int32_t v4 = mesh.AddVertex(Vector3f(1, 0, 2));
    const int32_t v5 = mesh.AddVertex(Vector3f(1, 0, 1));
    // A thin triangle whose doubled area (0.0006) is above 0.01 * t * 1: kept.
    const int32_t v6 = mesh.AddVertex(Vector3f(3, 0, 0));
    const int32_t v7 = mesh.AddVertex(Vector3f(3, 0, 1));
    const int32_t v8 = mesh.AddVertex(Vector3f(3.0006f, 0, 0.5f));
    const uint16_t sliver[] = {uint16_t(v0), uint16_t(v1), uint16_t(v2)};
    const uint16_t quad[] = {uint16_t(v1), uint16_t(v3), uint16_t(v4), uint16_t(v5)};
    const uint16_t thin[] = {uint16_t(v6), uint16_t(v7), uint16_t(v8)};
    mesh.AddPolygon(sliver, 3, 0);
    mesh.AddPolygon(quad, 4, 1);
    mesh.AddPolygon(thin, 3, 2);
    mesh.Finish();
    ASSERT_EQ(2u, mesh.GetPolygonCount());
    // Nine vertices went in. The quad and the thin triangle use 4 + 3 = 7 of them once v1 has been
    // replaced by v2.
    EXPECT_EQ(7u, mesh.GetVertexCount()) << "the sliver's own vertices are dropped";
    for (size_t p = 0; p < 2; ++p)
    {
        // Polygons are told apart by their source, since removing one may change their order.
        if (mesh.GetSource(p) != 1)
        {
            EXPECT_EQ(2, mesh.GetSource(p));
            continue;
        }
        const std::vector<Vector3f> o = Outline(mesh, p);
        ASSERT_EQ(4u, o.size());
        // The quad never contained v2. Its corner moved because the collapse applies to the whole
        // mesh, which keeps polygons around a removed sliver joined.
        EXPECT_EQ(Vector3f(0.00001f, 0, 0.995f), o[0]) << "the short edge's first end moved onto its second";
    }
}

TEST(DynamicMesh, NeighboursLinkOppositeEdgesOnly)
{
    DynamicMesh mesh(0.01f, 0.01f);
    const int32_t a = mesh.AddVertex(Vector3f(0, 0, 0)), b = mesh.AddVertex(Vector3f(0, 0, 1));
    const int32_t c = mesh.AddVertex(Vector3f(1, 0, 1)), d = mesh.AddVertex(Vector3f(1, 0, 0));
    const int32_t e = mesh.AddVertex(Vector3f(2, 0, 1)), f = mesh.AddVertex(Vector3f(2, 0, 0));
    const uint16_t left[] = {uint16_t(a), uint16_t(b), uint16_t(c), uint16_t(d)};
    // The left square runs along the common edge from c to d and this one from d to c; edges link
    // only when they run in opposite directions.
    const uint16_t right[] = {uint16_t(d), uint16_t(c), uint16_t(e), uint16_t(f)};
    mesh.AddPolygon(left, 4, 0);
    mesh.AddPolygon(right, 4, 1);
    mesh.Finish();
    ASSERT_EQ(2u, mesh.GetPolygonCount());
    // An entry is the neighbour's polygon number plus one, so 0 can mean none. Edge 2 of the left
    // square leads to polygon 1, stored as 2, and edge 0 of the right one to polygon 0, stored as
    // 1. Unused entries stay 0.
    const uint16_t expectLeft[6] = {0, 0, 2, 0, 0, 0};
    const uint16_t expectRight[6] = {1, 0, 0, 0, 0, 0};
    for (int k = 0; k < 6; ++k)
    {
        EXPECT_EQ(expectLeft[k], mesh.GetPolygon(0).neighbours[k]) << k;
        EXPECT_EQ(expectRight[k], mesh.GetPolygon(1).neighbours[k]) << k;
    }
}
} // namespace dynamicmeshtest
