/*
 * Builds small navigation tiles in memory and checks the detail mesh made from them: the size of
 * its bounding volume trees, box queries, height picks and clipping to carved polygons. A test
 * fills a tile builder with polygons and detail triangles and passes it to DetailTile, whose
 * constructor builds the blob, reads it into a tile and builds the detail mesh from that. Triangle
 * indices count the polygon's own corners first and the added detail vertices after them. The hull
 * outline test at the end needs no tile.
 */
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/Obstacles/DetailMesh.h"
#include "Modules/AI/Obstacles/DynamicMesh.h"
#include "Tools/DataWriters/NavMeshTileBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace detailmeshtest
{
using navmeshtest::NavMeshTileBuilder;

// A polygon's blob read back as the mesh reads it, with its detail mesh (tile centre at the origin).
struct DetailTile
{
    // The blob is made in the initializer list because the body reads the tile out of it. It stays
    // a member, so the bytes live as long as the tile and the detail mesh.
    explicit DetailTile(NavMeshTileBuilder& builder) : blob(builder.Build())
    {
        EXPECT_EQ(kNavStatusSuccess, ReadTileBlob(blob.data(), int32_t(blob.size()), tile));
        detail.Build(tile, Vector3f(0, 0, 0));
    }
    NavMeshTileBlob blob;
    NavMeshTile tile = {};
    DetailMesh detail;
};

NavMeshTileBuilder SquareTile()
{
    return NavMeshTileBuilder(0, 0, Vector3f(-10, -1, -10), Vector3f(10, 1, 10));
}

// The square 0..n by 0..1 cut into n columns of two triangles (2n triangles) over detail vertices.
void AddStrip(NavMeshTileBuilder& builder, int columns, float height = 0.0f)
{
    // The columns are one unit wide, so column c covers x from c to c + 1 and owns triangles 2c
    // and 2c + 1. The queries below rely on that numbering.
    const float n = float(columns);
    const int poly = builder.AddPolygon(
        {Vector3f(0, height, 0), Vector3f(0, height, 1), Vector3f(n, height, 1), Vector3f(n, height, 0)});
    std::vector<Vector3f> verts;
    std::vector<std::array<uint8_t, 3>> tris;
    for (int c = 0; c <= columns; ++c)
    {
        verts.push_back(Vector3f(float(c), height, 0));
        verts.push_back(Vector3f(float(c), height, 1));
    }
    for (int c = 0; c < columns; ++c)
    {
        // Indices 0 to 3 are the polygon's corners, so the strip's vertices start at 4. Column 0
        // has a = 4, b = 5, d = 6, e = 7 and gives the triangles (4, 5, 7) and (4, 7, 6). The
        // highest index is 2 x columns + 5, which fits a byte up to 125 columns.
        const uint8_t a = uint8_t(4 + 2 * c), b = uint8_t(a + 1), d = uint8_t(a + 2), e = uint8_t(a + 3);
        tris.push_back({a, b, e});
        tris.push_back({a, e, d});
    }
    builder.SetDetail(poly, verts, tris);
}

// Records the size of each batch and gathers the triangle numbers of all batches, so a test can
// check both how results are split and what was found.
class CountBatches final : public QueryDetailBVTreeCallback
{
public:
    void ProcessTriangles(const DetailMesh&, const DetailMeshPoly&, const int32_t* triangles, int count) override
    {
        batches.push_back(count);
        found.insert(found.end(), triangles, triangles + count);
    }
    std::vector<int> batches;
    std::vector<int32_t> found;
};

TEST(DetailMesh, PolygonsWithMoreThanSixTrianglesGetATreeOfTwiceTheirTrianglesLessOne)
{
    struct Case
    {
        int triangles;
        int nodes;
    };
    // A fan polygon of 5 vertices has 3 triangles; strips give even counts; 7 comes from a strip of 4 less one.
    for (const Case& c : {Case{6, 0}, Case{8, 15}, Case{34, 67}})
    {
        // Six triangles are the most a polygon may have without a tree. Above that the count is 2n
        // - 1: 8 give 15 nodes and 34 give 67.
        NavMeshTileBuilder builder = SquareTile();
        AddStrip(builder, c.triangles / 2);
        DetailTile t(builder);
        ASSERT_EQ(1u, t.detail.polygons.size());
        EXPECT_EQ(c.triangles, t.detail.polygons[0].triangleCount);
        EXPECT_EQ(c.nodes, t.detail.polygons[0].nodeCount) << c.triangles << " triangles";
        EXPECT_EQ(size_t(c.nodes), t.detail.nodes.size());
    }
    // Seven triangles exactly.
    NavMeshTileBuilder builder = SquareTile();
    const int poly = builder.AddPolygon({Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(4, 0, 1), Vector3f(4, 0, 0)});
    // Only the number of triangles matters here, not that they tile the polygon: (1, 2, 6)
    // overlaps others and (0, 4, 3) is flat. Seven is the smallest count that gets a tree, with 2
    // x 7 - 1 = 13 nodes.
    builder.SetDetail(poly, {Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(3, 0, 0)},
                      {{0, 1, 4}, {1, 5, 4}, {1, 2, 5}, {2, 6, 5}, {2, 3, 6}, {1, 2, 6}, {0, 4, 3}});
    DetailTile seven(builder);
    EXPECT_EQ(13, seven.detail.polygons[0].nodeCount);
    const DetailMeshBVNode& root = seven.detail.nodes[0];
    // An inner node holds a negative index whose size is the number of nodes to skip when its box
    // is missed. For the root that is 13 - 1 = 12.
    EXPECT_EQ(-12, root.index) << "the root counts every node below it";
}

TEST(DetailMesh, QueriesHandTrianglesOverInBatchesOf32AndSkipSubtreesOutsideTheBox)
{
    NavMeshTileBuilder builder = SquareTile();
    AddStrip(builder, 17); // 34 triangles
    DetailTile t(builder);
    CountBatches all;
    QueryDetailBVTree(t.detail, 0, Vector3f(-1, 0, -1), Vector3f(100, 0, 2), all);
    EXPECT_EQ((std::vector<int>{32, 2}), all.batches);

    CountBatches part;
    // Both triangles of a column have the whole column as their bounding box, so the narrow z
    // range still returns both. The x range 0.5 to 2.5 touches columns 0, 1 and 2, hence triangles
    // 0 to 5.
    QueryDetailBVTree(t.detail, 0, Vector3f(0.5f, 0, 0.2f), Vector3f(2.5f, 0, 0.4f), part);
    // Sorted because matches come in tree order, which need not be triangle order.
    std::sort(part.found.begin(), part.found.end());
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4, 5}), part.found) << "columns 0 to 2 only";

    NavMeshTileBuilder small = SquareTile();
    AddStrip(small, 3);
    DetailTile s(small);
    CountBatches scanned;
    // The box is far from the strip, yet all 6 triangles arrive: without a tree nothing is
    // filtered, and a callback must do its own test.
    QueryDetailBVTree(s.detail, 0, Vector3f(50, 0, 50), Vector3f(60, 0, 60), scanned);
    EXPECT_EQ((std::vector<int>{6}), scanned.batches) << "a polygon without a tree hands over every triangle";
}

TEST(DetailMesh, ThirtyThreeMatchesArriveAs32ThenOne)
{
    NavMeshTileBuilder builder = SquareTile();
    const int poly = builder.AddPolygon({Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 0, 0)});
    // Identical triangles share one bounding box, so a box over the polygon matches all 33. The
    // single one left over must still be handed on after the full batch.
    std::vector<std::array<uint8_t, 3>> tris(33, std::array<uint8_t, 3>{0, 1, 2});
    builder.SetDetail(poly, {}, tris);
    DetailTile t(builder);
    CountBatches all;
    QueryDetailBVTree(t.detail, 0, Vector3f(0, 0, 0), Vector3f(1, 0, 1), all);
    EXPECT_EQ((std::vector<int>{32, 1}), all.batches);
}

TEST(DetailMesh, HeightPicksTakeTheLastTriangleOverThePointElseTheNearestEdge)
{
    // Two triangles over the same square: the polygon's own corners at 0, and detail corners at 1 (an upper
    // layer), so the shared diagonal has two heights.
    NavMeshTileBuilder builder = SquareTile();
    const int poly = builder.AddPolygon({Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 0, 0)});
    builder.SetDetail(poly, {Vector3f(0, 1, 0), Vector3f(1, 1, 1), Vector3f(1, 1, 0)}, {{0, 1, 2}, {4, 5, 6}});
    // The point (0.5, 0.5) lies on the diagonal that both triangles share, so the later one, at
    // height 1, wins. (0.2, 0.7) lies only over the first, at 0. The query's own height of 7 plays
    // no part when a triangle is found.
    DetailTile t(builder);
    EXPECT_FLOAT_EQ(1.0f, PickDetailPolyHeight(t.detail, 0, Vector3f(0.5f, 7, 0.5f))) << "on the shared edge";
    EXPECT_FLOAT_EQ(0.0f, PickDetailPolyHeight(t.detail, 0, Vector3f(0.2f, 7, 0.7f)));

    NavMeshTileBuilder swapped = SquareTile();
    const int p2 = swapped.AddPolygon({Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 0, 0)});
    swapped.SetDetail(p2, {Vector3f(0, 1, 0), Vector3f(1, 1, 1), Vector3f(1, 1, 0)}, {{4, 5, 6}, {0, 1, 2}});
    DetailTile u(swapped);
    // The same triangles in the other order give the other height, so order decides and not which
    // layer is higher.
    EXPECT_FLOAT_EQ(0.0f, PickDetailPolyHeight(u.detail, 0, Vector3f(0.5f, 7, 0.5f)));

    // A slope rising along x: outside it by 0.05 the height of the nearest edge point; far away the start.
    NavMeshTileBuilder slope = SquareTile();
    const int p3 = slope.AddPolygon({Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(2, 2, 1), Vector3f(2, 2, 0)});
    slope.SetDetail(p3, {}, {{0, 1, 2}, {0, 2, 3}});
    // Height equals x on this slope. The nearest edge point to (1.5, 1.05) is (1.5, 1), at height
    // 1.5; for (2.06, 0.5) it is (2, 0.5), at height 2.
    DetailTile v(slope);
    EXPECT_NEAR(1.5f, PickDetailPolyHeight(v.detail, 0, Vector3f(1.5f, 9, 1.05f)), 1e-5f);
    EXPECT_NEAR(2.0f, PickDetailPolyHeight(v.detail, 0, Vector3f(2.06f, 9, 0.5f)), 1e-5f);

    // A box missing every triangle of a polygon with a tree leaves the start height.
    NavMeshTileBuilder strip = SquareTile();
    // Four columns make 8 triangles, enough for a tree, so a query can come back empty. At x = 7,
    // beyond the strip's end at 4, the height passed in, 9, is returned.
    AddStrip(strip, 4, 3.0f);
    DetailTile w(strip);
    EXPECT_FLOAT_EQ(9.0f, PickDetailPolyHeight(w.detail, 0, Vector3f(7, 9, 0.5f)));
    EXPECT_FLOAT_EQ(3.0f, PickDetailPolyHeight(w.detail, 0, Vector3f(2.5f, 9, 0.5f)));
}

TEST(DetailMesh, ClippingATriangleToACarvedPolygonKeepsOnlyWhatLiesInside)
{
    // Source: one triangle polygon with its fan detail; output polygons are carved squares of it.
    NavMeshTileBuilder builder = SquareTile();
    builder.AddPolygon({Vector3f(0, 0, 0), Vector3f(0, 0, 4), Vector3f(4, 0, 0)});
    DetailTile t(builder);
    struct Case
    {
        const char* name;
        float x0, z0, x1, z1;
        size_t vertices;
        size_t triangles;
    };
    // The source triangle is the area where x + z is at most 4. It cuts off only the corner (3, 3)
    // of the first square, between (1, 3) and (3, 1), leaving five corners and a fan of three
    // triangles.
    const Case cases[] = {
        {"cut into a pentagon", 0.5f, 0.5f, 3, 3, 5, 3},
        {"wholly outside", 5, 5, 6, 6, 0, 0},
    };
    for (const Case& c : cases)
    {
        DynamicMesh mesh(0.01f, 0.01f);
        DynamicMesh::Piece square;
        square.count = 4;
        square.v[0] = Vector3f(c.x0, 0, c.z0);
        square.v[1] = Vector3f(c.x0, 0, c.z1);
        square.v[2] = Vector3f(c.x1, 0, c.z1);
        square.v[3] = Vector3f(c.x1, 0, c.z0);
        // The 0 names the detail polygon that the square was carved from, which is the one it is
        // clipped against.
        mesh.AddCarvedPolygon(square, 0);
        dynamic_array<ClippedDetailMesh*> clipped(kMemTempAlloc);
        ClipDetailMeshes(clipped, mesh, t.detail, Vector3f(0, 0, 0), 0.01f);
        // There is one entry for each polygon of the carved mesh, null when nothing of its detail
        // is left, so entries keep matching polygon numbers.
        ASSERT_EQ(1u, clipped.size());
        if (c.vertices == 0)
        {
            EXPECT_EQ(nullptr, clipped[0]) << c.name;
        }
        else
        {
            ASSERT_NE(nullptr, clipped[0]) << c.name;
            EXPECT_EQ(c.vertices, clipped[0]->vertices.size()) << c.name;
            EXPECT_EQ(c.triangles * 3, clipped[0]->indices.size()) << c.name;
            for (const Vector3f& v : clipped[0]->vertices)
                EXPECT_TRUE(v.x >= c.x0 - 1e-4f && v.x <= c.x1 + 1e-4f && v.x + v.z <= 4.0001f) << c.name;
        }
        // The array holds plain pointers, so the clipped meshes have to be released explicitly.
        DeleteClippedDetailMeshes(clipped);
    }
}

TEST(DetailMesh, HullOutlinesLoseOnlyVerticesWithinToleranceOfTheirNeighboursSegment)
{
    dynamic_array<Vector2f> hull(kMemTempAlloc);
    for (const Vector2f& p : {Vector2f(0, 0), Vector2f(0, 1), Vector2f(0.5f, 1.004f), Vector2f(1, 1), Vector2f(1, 0)})
        hull.push_back(p);
    // The third point is 0.004 off the line between its neighbours, under the tolerance of 0.01,
    // so it goes. The corners are about 0.7 from theirs and stay until the tolerance of 10 below
    // covers them.
    SimplifyHullXZ(hull, 0.01f);
    EXPECT_EQ(4u, hull.size());
    SimplifyHullXZ(hull, 0.001f);
    EXPECT_EQ(4u, hull.size());
    SimplifyHullXZ(hull, 10.0f);
    EXPECT_EQ(2u, hull.size()) << "never fewer than two";
}
} // namespace detailmeshtest
