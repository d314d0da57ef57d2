// Points related to polygons: clamping into outlines, detail heights, projections, the nearest polygon in a
// box with its two rankings, segments over polygons, and tiles placed with a rotation.

#include "Modules/AI/NavMesh/NavMeshGeometry.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Modules/AI/Tests/NavMeshTestSupport.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Tools/DataWriters/NavMeshTileBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace navmeshtest;

TEST(NavMeshPointQueryTest, APointOnAnEdgeIsOutsideByCrossingsButInsideByDistanceAndRanksVertically)
{
    NavMeshTileBuilder builder(0, 0, Vector3f(0, -1, 0), Vector3f(10, 2, 10));
    builder.AddPolygon(Square(0, 0, 1, 1, 0));
    builder.AddPolygon(Square(1.05f, 0, 2, 1, 0.85f));
    PolygonMesh m(builder);
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    ASSERT_EQ(kNavStatusSuccess, m.mesh.GetTileAndPolyByRef(m.Poly(0), &tile, &poly));
    Vector3f clamped;
    // Taken from the edge, height and all.
    EXPECT_TRUE(ClampToPolygonXZ(Vector3f(1, 0.9f, 0.5f), *poly, *tile, clamped));
    EXPECT_EQ(Vector3f(1, 0, 0.5f), clamped);
    EXPECT_TRUE(ClampToPolygonXZ(Vector3f(0.5f, 0.9f, 0.5f), *poly, *tile, clamped));
    EXPECT_EQ(Vector3f(0.5f, 0.9f, 0.5f), clamped);
    EXPECT_FALSE(ClampToPolygonXZ(Vector3f(1.001f, 0.9f, 0.5f), *poly, *tile, clamped));
    EXPECT_NEAR(1.0f, clamped.x, 1e-6f);

    // The second polygon is nearer in 3D, but the first contains the centre and wins by height.
    NavMeshQuery query(&m.mesh);
    QueryFilter filter;
    NavMeshPolyRef found = 0;
    Vector3f point;
    query.FindNearestPoly(Vector3f(1, 0.9f, 0.5f), Vector3f(1, 1, 1), &filter, &found, &point);
    EXPECT_EQ(m.Poly(0), found);
    EXPECT_NEAR(0.0f, point.y, 1e-5f);
    // A filter without the polygons' area finds nothing and leaves the point alone.
    filter.SetIncludeFlags(0x2);
    point = Vector3f(7, 7, 7);
    query.FindNearestPoly(Vector3f(1, 0.9f, 0.5f), Vector3f(1, 1, 1), &filter, &found, &point);
    EXPECT_EQ(0u, found);
    EXPECT_EQ(Vector3f(7, 7, 7), point);
}

TEST(NavMeshPointQueryTest, OfStackedPolygonsTheVerticallyNearestInTheBoxWins)
{
    NavMeshTileBuilder builder(0, 0, Vector3f(0, -1, 0), Vector3f(10, 5, 10));
    builder.AddPolygon(Square(0, 0, 1, 1, 0));
    builder.AddPolygon(Square(0, 0, 1, 1, 3));
    builder.AddPolygon(Square(1.01f, 0, 2, 1, 2));
    PolygonMesh m(builder);
    NavMeshQuery query(&m.mesh);
    QueryFilter filter;
    const struct
    {
        Vector3f center, extents;
        NavMeshPolyRef expected;
    } cases[] = {
        {Vector3f(0.5f, 2, 0.5f), Vector3f(1, 2, 1), m.Poly(1)},
        {Vector3f(0.5f, 1, 0.5f), Vector3f(1, 2, 1), m.Poly(0)},
        // The vertically nearest polygon's point lies above the box: the polygon beside answers.
        {Vector3f(0.5f, 1.6f, 0.5f), Vector3f(1, 1.35f, 1), m.Poly(2)},
        // Only the polygon beside lies in this box.
        {Vector3f(1.5f, 2, 0.5f), Vector3f(0.6f, 0.5f, 1), m.Poly(2)},
    };
    for (const auto& c : cases)
    {
        NavMeshPolyRef found = 0;
        query.FindNearestPoly(c.center, c.extents, &filter, &found, nullptr);
        EXPECT_EQ(c.expected, found) << c.center.x << " " << c.center.y;
    }
}

TEST(NavMeshPointQueryTest, TheNearestPolygonWhosePointLiesOutsideTheBoxGivesNoAnswer)
{
    // A ramp rising along x: its bounds reach into the box, its surface under the centre does not.
    NavMeshTileBuilder builder(0, 0, Vector3f(0, -1, 0), Vector3f(10, 5, 10));
    builder.AddPolygon({Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(4, 4, 1), Vector3f(4, 4, 0)});
    PolygonMesh m(builder);
    NavMeshQuery query(&m.mesh);
    QueryFilter filter;
    NavMeshPolyRef found = 7;
    query.FindNearestPoly(Vector3f(0.5f, 3, 0.5f), Vector3f(1, 1, 1), &filter, &found, nullptr);
    EXPECT_EQ(0u, found);
    query.FindNearestPoly(Vector3f(3.5f, 3, 0.5f), Vector3f(1, 1, 1), &filter, &found, nullptr);
    EXPECT_EQ(m.Poly(0), found);
}

TEST(NavMeshPointQueryTest, HeightsComeFromDetailTrianglesThenFromTheNearestDetailEdge)
{
    // Two detail triangles leave a gap across the middle of the square.
    NavMeshTileBuilder builder(0, 0, Vector3f(0, -1, 0), Vector3f(10, 5, 10));
    const int poly = builder.AddPolygon(Square(0, 0, 2, 2, 0));
    builder.SetDetail(poly, {Vector3f(0.9f, 1, 1), Vector3f(1.3f, 3, 1)}, {{0, 1, 4}, {2, 3, 5}});
    PolygonMesh m(builder);
    NavMeshQuery query(&m.mesh);
    const struct
    {
        Vector3f at;
        float height;
    } cases[] = {
        {Vector3f(0.2f, 9, 1), 1.0f * 0.2f / 0.9f},
        {Vector3f(0.95f, 9, 1), 1.0f},
        {Vector3f(1.25f, 9, 1), 3.0f},
        {Vector3f(1.9f, 9, 1), 3.0f * (2.0f - 1.9f) / (2.0f - 1.3f)},
    };
    for (const auto& c : cases)
    {
        float height = -1;
        ASSERT_EQ(kNavStatusSuccess, query.SamplePolygonHeight(m.Poly(0), c.at, &height));
        EXPECT_NEAR(c.height, height, 1e-4f) << c.at.x;
    }
    // Projection replaces the height only, even outside the outline.
    Vector3f projected;
    ASSERT_EQ(kNavStatusSuccess, query.ProjectOntoPolygon(&projected, m.Poly(0), Vector3f(5, 9, 1)));
    EXPECT_EQ(5.0f, projected.x);
    EXPECT_EQ(1.0f, projected.z);
    EXPECT_NEAR(0.0f, projected.y, 1e-5f);
    // The nearest point is clamped into the outline; the flat form keeps the point's own height inside.
    Vector3f nearest, flat;
    ASSERT_EQ(kNavStatusSuccess, query.NearestPointOnPolygon(m.Poly(0), Vector3f(5, 9, 1), &nearest));
    EXPECT_NEAR(2.0f, nearest.x, 1e-5f);
    EXPECT_NEAR(0.0f, nearest.y, 1e-5f);
    ASSERT_EQ(kNavStatusSuccess, query.NearestPointOnPolygonFlat(m.Poly(0), Vector3f(0.95f, 9, 1), &flat));
    EXPECT_EQ(Vector3f(0.95f, 9, 1), flat);
    ASSERT_EQ(kNavStatusSuccess, query.NearestPointOnPolygon(m.Poly(0), Vector3f(0.95f, 9, 1), &nearest));
    EXPECT_NEAR(1.0f, nearest.y, 1e-5f);

    // Stale and wrong references.
    for (NavMeshPolyRef bad :
         {NavMeshPolyRef(0), m.Poly(1), m.tile + (NavMeshPolyRef(1) << 48), EncodeOffMeshRef(1, 0)})
    {
        float height;
        EXPECT_TRUE(NavStatusFailed(query.SamplePolygonHeight(bad, Vector3f(1, 0, 1), &height)));
        EXPECT_TRUE(NavStatusFailed(query.NearestPointOnPolygon(bad, Vector3f(1, 0, 1), &nearest)));
        EXPECT_TRUE(NavStatusFailed(query.ProjectOntoPolygon(&projected, bad, Vector3f(1, 0, 1))));
    }
}

TEST(NavMeshPointQueryTest, ASegmentAlongAnEdgeOverlapsOnlyFromItsInnerSide)
{
    const std::vector<Vector3f> square = Square(0, 0, 2, 2, 0);
    float tEnter, tLeave;
    int enterEdge, leaveEdge;
    EXPECT_FALSE(ClipSegmentToPolygonXZ(tEnter, tLeave, enterEdge, leaveEdge, Vector3f(-0.01f, 0, 0.5f),
                                        Vector3f(-0.01f, 0, 1.5f), square.data(), 4));
    EXPECT_TRUE(ClipSegmentToPolygonXZ(tEnter, tLeave, enterEdge, leaveEdge, Vector3f(0.01f, 0, 0.5f),
                                       Vector3f(0.01f, 0, 1.5f), square.data(), 4));
    EXPECT_EQ(0.0f, tEnter);
    EXPECT_EQ(1.0f, tLeave);
    // Across the square: entered by the edge at x = 0, left by the one at x = 2.
    ASSERT_TRUE(ClipSegmentToPolygonXZ(tEnter, tLeave, enterEdge, leaveEdge, Vector3f(-1, 0, 1), Vector3f(3, 0, 1),
                                       square.data(), 4));
    EXPECT_FLOAT_EQ(0.25f, tEnter);
    EXPECT_FLOAT_EQ(0.75f, tLeave);
    EXPECT_EQ(0, enterEdge);
    EXPECT_EQ(2, leaveEdge);

    // Through the mesh: the floor polygons a segment crosses, with its ranges over each.
    LoadedFloor f;
    NavMeshPolyRef refs[8];
    float ranges[16];
    int count = 0;
    f.mesh.FindPolygonsOverlappingSegment(-1, Vector3f(8, 0, 2), Vector3f(12, 0, 2), 0.5f, refs, ranges, &count, 8);
    ASSERT_EQ(4, count);
    float covered = 0;
    for (int i = 0; i < count; ++i)
        covered += ranges[i * 2 + 1] - ranges[i * 2];
    EXPECT_NEAR(1.0f, covered, 1e-5f);
    f.mesh.FindPolygonsOverlappingSegment(-1, Vector3f(8, 0, 2), Vector3f(12, 0, 2), 0.5f, refs, ranges, &count, 2);
    EXPECT_EQ(2, count);
}

TEST(NavMeshPointQueryTest, ARotatedTileAnswersAsTheUnrotatedTileAtTheRotatedPoints)
{
    const Quaternionf rotation = EulerToQuaternion(Vector3f(0, 0.7f, 0));
    const Vector3f position(5, 1, -3);
    LoadedFloor plain;
    LoadedFloor placed(true, position, rotation);
    Matrix4x4f toWorld;
    toWorld.SetTR(position, rotation);
    NavMeshQuery plainQuery(&plain.mesh);
    NavMeshQuery placedQuery(&placed.mesh);
    QueryFilter filter;
    for (const Vector3f& p :
         {Vector3f(4, 0.3f, 2), Vector3f(9.5f, -0.2f, 2), Vector3f(10.5f, 0.4f, 7), Vector3f(15, 0.1f, 18)})
    {
        NavMeshPolyRef a = 0, b = 0;
        Vector3f pa(0, 0, 0), pb(0, 0, 0);
        plainQuery.FindNearestPoly(p, Vector3f(2, 1, 2), &filter, &a, &pa);
        placedQuery.FindNearestPoly(toWorld.MultiplyPoint3(p), Vector3f(2, 1, 2), &filter, &b, &pb);
        EXPECT_EQ(a != 0, b != 0) << p.x << " " << p.z;
        if (a == 0 || b == 0)
            continue;
        EXPECT_EQ(DecodePolyIndex(a), DecodePolyIndex(b));
        const Vector3f expected = toWorld.MultiplyPoint3(pa);
        EXPECT_NEAR(expected.x, pb.x, 1e-4f);
        EXPECT_NEAR(expected.y, pb.y, 1e-4f);
        EXPECT_NEAR(expected.z, pb.z, 1e-4f);
        Vector3f up;
        ASSERT_EQ(kNavStatusSuccess, placedQuery.GetSurfaceUp(b, &up));
        EXPECT_NEAR(0.0f, up.x, 1e-6f);
        EXPECT_NEAR(1.0f, up.y, 1e-6f);
    }
}
} // namespace
