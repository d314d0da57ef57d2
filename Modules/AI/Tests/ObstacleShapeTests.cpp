// Obstacle boxes and capsules cut between two heights: hulls, circles, rounded segments and the depth of a
// circle in them.

#include "Modules/AI/Obstacles/ObstacleShapes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const Vector3f kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

dynamic_array<Vector2f> BoxHull(const Vector3f& centre, const Vector3f& e, float yMin, float yMax)
{
    Vector3f corners[8];
    BoxCorners(corners, centre, e, kX, kY, kZ);
    dynamic_array<Vector2f> points(kMemTempAlloc), hull(kMemTempAlloc);
    SliceBoxCorners(points, corners, yMin, yMax);
    ConvexHullXZ(hull, points);
    return hull;
}

float Turn(const Vector2f& o, const Vector2f& a, const Vector2f& b)
{
    return (a.y - o.y) * (b.x - o.x) - (a.x - o.x) * (b.y - o.y);
}

TEST(ObstacleShapeTest, ABoxInsideTheBandSlicesToItsOutlineAndOneMissingItGivesNothing)
{
    Vector3f corners[8];
    BoxCorners(corners, Vector3f(2, 1, 3), Vector3f(1, 0.5f, 2), kX, kY, kZ);
    EXPECT_EQ(Vector3f(3, 1.5f, 5), corners[7]);
    EXPECT_EQ(Vector3f(1, 0.5f, 1), corners[0]);
    dynamic_array<Vector2f> points(kMemTempAlloc);
    SliceBoxCorners(points, corners, 0.0f, 2.0f);
    EXPECT_EQ(8u, points.size()) << "all corners, no crossings";

    const dynamic_array<Vector2f> hull = BoxHull(Vector3f(2, 1, 3), Vector3f(1, 0.5f, 2), 0.0f, 2.0f);
    ASSERT_EQ(4u, hull.size()) << "duplicates drop out";
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_TRUE((hull[i].x == 1 || hull[i].x == 3) && (hull[i].y == 1 || hull[i].y == 5));
        EXPECT_GT(Turn(hull[i], hull[(i + 1) % 4], hull[(i + 2) % 4]), 0.0f) << "the mesh's orientation";
    }

    // Cut through the middle: the same outline from the vertical edges' crossings.
    EXPECT_EQ(4u, BoxHull(Vector3f(2, 1, 3), Vector3f(1, 0.5f, 2), 0.9f, 1.1f).size());

    SliceBoxCorners(points, corners, 2.0f, 4.0f);
    EXPECT_TRUE(points.empty());
    float depth = 5.0f;
    EXPECT_FALSE(BoxSliceDepth(depth, corners, Vector3f(2, 0, 3), 0.5f, 2.0f, 4.0f));
    EXPECT_EQ(0.0f, depth);
}

TEST(ObstacleShapeTest, CircleDepthInAHullCountsAnEdgeAsOutside)
{
    const dynamic_array<Vector2f> hull = BoxHull(Vector3f(0, 0, 0), Vector3f(1, 1, 1), -2.0f, 2.0f);
    struct Case
    {
        Vector2f point;
        bool touches;
        float depth;
    } cases[] = {
        {Vector2f(0.5f, 0), true, 0.5f + 0.25f}, // inside: to the nearest edge plus the radius
        {Vector2f(1.0f, 0), true, 0.25f},        // on the edge: outside, the full radius
        {Vector2f(1.1f, 0), true, 0.15f},        {Vector2f(1.25f, 0), false, 0.0f}, {Vector2f(3, 3), false, 0.0f},
    };
    for (const Case& c : cases)
    {
        float depth = -1.0f;
        EXPECT_EQ(c.touches, HullCircleDepth(depth, hull, c.point, 0.25f)) << c.point.x;
        EXPECT_NEAR(c.depth, depth, 1e-5f) << c.point.x;
    }
}

TEST(ObstacleShapeTest, HullEdgesArePushedOutwardByTheRadiusUnlessTooShort)
{
    Vector3f corners[8];
    BoxCorners(corners, Vector3f(0, 0, 0), Vector3f(1, 1, 1), kX, kY, kZ);
    dynamic_array<Vector4f> edges(kMemTempAlloc);
    dynamic_array<Vector2f> vertices(kMemTempAlloc);
    ASSERT_EQ(4, ObstacleHullEdges(edges, vertices, corners, -2.0f, 2.0f, 0.5f));
    for (int i = 0; i < 4; ++i)
    {
        // Both ends of every pushed edge lie 1.5 out on one axis.
        const Vector4f& e = edges[size_t(i)];
        const bool alongX = std::fabs(e.x) == 1.5f && e.x == e.z;
        const bool alongZ = std::fabs(e.y) == 1.5f && e.y == e.w;
        EXPECT_TRUE(alongX != alongZ) << i;
        EXPECT_EQ(std::fabs(vertices[size_t(i)].x), 1.0f);
    }
    // Seen from the band missing the box there is no hull.
    EXPECT_EQ(0, ObstacleHullEdges(edges, vertices, corners, 2.0f, 3.0f, 0.5f));

    // A sliver box: its short edges (1e-6 long) stay where they are.
    Vector3f sliver[8];
    BoxCorners(sliver, Vector3f(0, 0, 0), Vector3f(1, 1, 0.5e-6f), kX, kY, kZ);
    ASSERT_EQ(4, ObstacleHullEdges(edges, vertices, sliver, -2.0f, 2.0f, 0.5f));
    int unmoved = 0;
    for (int i = 0; i < 4; ++i)
    {
        const Vector4f& e = edges[size_t(i)];
        const Vector2f& a = vertices[size_t(i)];
        if (e.x == a.x && e.y == a.y)
            ++unmoved;
    }
    EXPECT_EQ(2, unmoved);
}

TEST(ObstacleShapeTest, WorldExtentsFollowTheAxes)
{
    Vector3f out;
    BoxWorldExtents(out, Vector3f(1, 2, 3), kZ, kX, kY);
    EXPECT_EQ(Vector3f(2, 3, 1), out);
    CapsuleWorldExtents(out, Vector3f(0.5f, 2.0f, 0.25f), kX);
    EXPECT_EQ(Vector3f(0.5f + 1.5f, 0.5f, 0.5f), out) << "lying along x: radius plus the half axis";
}

TEST(ObstacleShapeTest, UprightCapsuleSlicesAreCirclesAboveAndBelowAndSegmentsAcross)
{
    // Radius 1, half height 3: the axis runs from y -2 to 2.
    const Vector3f e(1, 3, 1);
    CapsuleSlice s;
    float radius = 0.0f;
    EXPECT_EQ(kCapsuleSliceCircle, SliceCapsule(s, radius, Vector3f(5, 0, 7), e, kY, -3.0f, -2.6f));
    EXPECT_NEAR(std::sqrt(1.0f - 0.6f * 0.6f), radius, 1e-6f);
    EXPECT_EQ(Vector2f(5, 7), s.start);
    EXPECT_EQ(kCapsuleSliceCircle, SliceCapsule(s, radius, Vector3f(5, 0, 7), e, kY, 2.5f, 4.0f));
    EXPECT_NEAR(std::sqrt(1.0f - 0.25f), radius, 1e-6f);
    EXPECT_EQ(kCapsuleSliceNone, SliceCapsule(s, radius, Vector3f(5, 0, 7), e, kY, 3.5f, 4.0f));

    EXPECT_EQ(kCapsuleSliceSegment, SliceCapsule(s, radius, Vector3f(5, 0, 7), e, kY, -1.0f, 1.0f));
    EXPECT_EQ(1.0f, radius);
    EXPECT_EQ(s.start, s.end) << "upright: both axis points over one spot";
    EXPECT_EQ(Vector2f(5, 7), s.start);

    float depth = 0.0f;
    EXPECT_TRUE(CapsuleSliceDepth(depth, Vector3f(5, 0, 7), e, kY, Vector3f(6, 0, 7), 0.5f, -1.0f, 1.0f));
    EXPECT_NEAR(0.5f, depth, 1e-6f);
    EXPECT_FALSE(CapsuleSliceDepth(depth, Vector3f(5, 0, 7), e, kY, Vector3f(6.6f, 0, 7), 0.5f, -1.0f, 1.0f));
    EXPECT_EQ(0.0f, depth);
}

TEST(ObstacleShapeTest, ALyingCapsuleSlicesToARoundedSegmentAlongItsAxis)
{
    CapsuleSlice s;
    float radius = 0.0f;
    // Radius 0.5, half height 2, lying along x at height 0: the axis spans x -1.5 to 1.5.
    ASSERT_EQ(kCapsuleSliceSegment, SliceCapsule(s, radius, Vector3f(0, 0, 0), Vector3f(0.5f, 2, 0.5f), kX, -1, 1));
    EXPECT_EQ(0.5f, radius);
    EXPECT_EQ(Vector2f(-1.5f, 0), s.start);
    EXPECT_EQ(Vector2f(1.5f, 0), s.end);
    float depth = 0.0f;
    EXPECT_TRUE(
        CapsuleSliceDepth(depth, Vector3f(0, 0, 0), Vector3f(0.5f, 2, 0.5f), kX, Vector3f(1, 0, 0.75f), 0.5f, -1, 1));
    EXPECT_NEAR(0.25f, depth, 1e-6f);
}

TEST(ObstacleShapeTest, ACapsuleWithoutAxisSlicesAtItsCentreWithoutNaN)
{
    // As wide as tall and lying on its side: both axis ends coincide at one height, and a band touching its
    // top or bottom asks for the fraction 0 / 0 of that span.
    const struct
    {
        float yMin, yMax, radius;
    } bands[] = {{1.0f, 2.0f, 0.0f}, {-2.0f, -1.0f, 0.0f}, {-0.2f, 0.2f, 1.0f}};
    for (const auto& band : bands)
    {
        CapsuleSlice s;
        float radius = -1.0f;
        const int kind = SliceCapsule(s, radius, Vector3f(3, 0, 4), Vector3f(1, 1, 1), kX, band.yMin, band.yMax);
        ASSERT_EQ(kCapsuleSliceSegment, kind) << band.yMin;
        EXPECT_EQ(Vector2f(3, 4), s.start) << band.yMin;
        EXPECT_EQ(Vector2f(3, 4), s.end) << band.yMin;
        EXPECT_EQ(band.radius, radius) << band.yMin;
        float depth = -1.0f;
        EXPECT_TRUE(CapsuleSliceDepth(depth, Vector3f(3, 0, 4), Vector3f(1, 1, 1), kX, Vector3f(3.25f, 0, 4), 0.5f,
                                      band.yMin, band.yMax));
        EXPECT_NEAR(band.radius + 0.25f, depth, 1e-6f) << band.yMin;
    }
}
} // namespace
