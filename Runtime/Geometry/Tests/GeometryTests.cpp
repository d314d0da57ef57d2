/*
 * Checks the box, sphere, plane, ray and triangle functions against values worked out by hand, and
 * the four-wide plane blocks against the one-by-one test over random boxes. A Plane built from (a,
 * b, c, d) gives a point the signed distance ax + by + cz + d, with the front on the positive
 * side, and a box or sphere is culled when it lies wholly behind one plane. Ray results are
 * multiples of the ray's direction, not lengths. Cases that touch exactly matter, since some
 * functions count touching as overlap and others do not.
 */
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// A quaternion holds half the angle, hence 360 rather than 180 in the conversion: 90 degrees gives
// about 0.785 radians for the sine and cosine.
Matrix4x4f RotationZ(float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    Matrix4x4f m;
    m.SetTR(Vector3f(0, 0, 0), Quaternionf(0, 0, std::sin(half), std::cos(half)));
    return m;
}

TEST(GeometryBoxTransforms, TurnsScalesAndCorners)
{
    const AABB box(Vector3f(1, 0, 0), Vector3f(1, 2, 3));
    struct Case
    {
        const char* name;
        Matrix4x4f matrix;
        Vector3f center;
        Vector3f extent;
    };
    Matrix4x4f mirrored;
    mirrored.SetScale(Vector3f(-2, 1, 1));
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(0, 5, 0));
    // The box spans x 0..2. Turned by 90 degrees, its centre goes from +x to +y and the extents 1
    // and 2 change places; scaled by -2 in x, the centre becomes -2 and the extent 2.
    const Case cases[] = {
        {"90 degrees about z swaps x and y extents", RotationZ(90), Vector3f(0, 1, 0), Vector3f(2, 1, 3)},
        {"a negative scale keeps the extent positive", mirrored, Vector3f(-2, 0, 0), Vector3f(2, 2, 3)},
        {"a translation moves the centre only", moved, Vector3f(1, 5, 0), Vector3f(1, 2, 3)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const AABB fast = TransformAABB(box, c.matrix);
        ExpectNear(c.center, fast.m_Center);
        ExpectNear(c.extent, fast.m_Extent);
        // For these axis-aligned results the corner transform agrees.
        const AABB corners = TransformAABBCorners(box, c.matrix);
        ExpectNear(c.center, corners.m_Center);
        ExpectNear(c.extent, corners.m_Extent);
    }

    // A rigid pose and its inverse bring a box back.
    const Quaternionf rotation(0, 0, std::sin(0.5f), std::cos(0.5f));
    const AABB there = TransformAABBRigid(AABB(Vector3f(1, 2, 3), Vector3f(0, 0, 0)), Vector3f(4, 0, 0), rotation);
    const AABB back = InverseTransformAABBRigid(there, Vector3f(4, 0, 0), rotation);
    ExpectNear(Vector3f(1, 2, 3), back.m_Center);

    // A perspective matrix is not divided by w.
    Matrix4x4f perspective;
    perspective.SetPerspective(90, 1, 1, 10);
    const MinMaxAABB slow = TransformAABBSlow(MinMaxAABB(Vector3f(-1, -1, -2), Vector3f(1, 1, -1)), perspective);
    // The z row has a negative scale, so the face z = -1 gives the minimum and z = -2 the maximum.
    // x and y keep their size because a 90 degree field with aspect 1 scales them by 1.
    ExpectNear(Vector3f(-1, -1, perspective.Get(2, 2) * -1 + perspective.Get(2, 3)), slow.m_Min);
    ExpectNear(Vector3f(1, 1, perspective.Get(2, 2) * -2 + perspective.Get(2, 3)), slow.m_Max);

    Vector3f corners[8];
    GetAABBCorners(AABB(Vector3f(0, 0, 0), Vector3f(1, 2, 3)), corners);
    // Here bit 0 of the index picks +x, bit 1 +y and bit 2 +z. GetMinMaxAABBCorners goes round
    // each face instead, so index 2 is (+x, +y) there and the two orders cannot be mixed.
    ExpectNear(Vector3f(-1, -2, -3), corners[0]);
    ExpectNear(Vector3f(1, -2, -3), corners[1]);
    ExpectNear(Vector3f(-1, 2, -3), corners[2]);
    ExpectNear(Vector3f(1, 2, 3), corners[7]);
    GetMinMaxAABBCorners(MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 2, 3)), corners);
    ExpectNear(Vector3f(1, 2, 0), corners[2]);
    ExpectNear(Vector3f(0, 2, 3), corners[7]);
}

TEST(GeometryOverlap, BoxesSpheresAndContainment)
{
    const AABB unit(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    struct Case
    {
        const char* name;
        AABB other;
        bool strict;
        bool inclusive;
    };
    const Case cases[] = {
        {"centres 2 apart touch", AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1)), false, true},
        {"overlapping", AABB(Vector3f(1.5f, 0.5f, 0), Vector3f(1, 1, 1)), true, true},
        {"apart on z only", AABB(Vector3f(0, 0, 2.5f), Vector3f(1, 1, 1)), false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.strict, IntersectAABBAABB(unit, c.other));
        EXPECT_EQ(c.inclusive, IntersectAABBAABBInclusive(unit, c.other));
    }

    EXPECT_TRUE(unit.Contains(Vector3f(1, -1, 0)));
    EXPECT_FALSE(unit.Contains(Vector3f(1.001f, 0, 0)));
    // The first argument is the inner box. It spans x 0..1 and shares the face x = 1 with the
    // outer box, which still counts as contained.
    EXPECT_TRUE(AABBContainsAABB(AABB(Vector3f(0.5f, 0, 0), Vector3f(0.5f, 1, 1)), unit));
    EXPECT_FALSE(AABBContainsAABB(unit, AABB(Vector3f(0.5f, 0, 0), Vector3f(0.5f, 1, 1))));

    MinMaxAABB overlap;
    EXPECT_TRUE(IntersectionOfMinMaxAABBs(MinMaxAABB(Vector3f(0, 0, 0), Vector3f(2, 2, 2)),
                                          MinMaxAABB(Vector3f(1, -1, 1), Vector3f(3, 1, 5)), overlap));
    ExpectNear(Vector3f(1, 0, 1), overlap.m_Min);
    ExpectNear(Vector3f(2, 1, 2), overlap.m_Max);
    EXPECT_FALSE(IntersectMinMaxAABB(MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)),
                                     MinMaxAABB(Vector3f(1.5f, 0, 0), Vector3f(2, 1, 1))));

    EXPECT_FLOAT_EQ(4.0f + 1.0f, SqrDistancePointAABB(Vector3f(3, 0, -2), unit));
    EXPECT_TRUE(IntersectSphereAABB(Sphere(Vector3f(2.9f, 0, 0), 2.0f), unit));
    EXPECT_FALSE(IntersectSphereAABB(Sphere(Vector3f(3, 0, 0), 2.0f), unit)); // touching is outside
    EXPECT_TRUE(DiscsInsideSphere(Vector3f(0, 0, 0), Vector3f(1, 0, 0), 0.5f, Sphere(Vector3f(0.5f, 0, 0), 1.0f)));
    EXPECT_FALSE(DiscsInsideSphere(Vector3f(0, 0, 0), Vector3f(2, 0, 0), 0.5f, Sphere(Vector3f(0, 0, 0), 1.0f)));
}

TEST(GeometryPlanes, CullingTests)
{
    // The box at the origin lies behind both planes (x >= 5 and y >= 5 are in front).
    const Plane away[2] = {Plane(1, 0, 0, -5), Plane(0, 1, 0, -5)};
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    EXPECT_FALSE(IntersectAABBPlanes(box, away, 2));
    EXPECT_TRUE(IntersectAABBPlanes(box, away, 0));
    EXPECT_TRUE(IntersectAABBPlanesMask(box, away, 0)); // mask 0 accepts a box behind every plane
    EXPECT_FALSE(IntersectAABBPlanesMask(box, away, 2));
    EXPECT_TRUE(IntersectAABBPlanes(AABB(Vector3f(4.5f, 4.5f, 0), Vector3f(1, 1, 1)), away, 2));

    const Plane behind[3] = {Plane(1, 0, 0, -3), Plane(0, 1, 0, -1), Plane(0, 0, 1, 2)};
    // The signed distances are -3, -1 and 2. The result is the smaller depth, 1, not the deepest,
    // and the plane that has the point in front adds nothing.
    EXPECT_FLOAT_EQ(1.0f, DistanceBehindPlanes(Vector3f(0, 0, 0), behind, 3));
    EXPECT_FLOAT_EQ(0.0f, DistanceBehindPlanes(Vector3f(3, 1, 0), behind, 3));

    // Seven planes as two blocks answer as the seven tested one by one.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    Plane planes[7];
    // Offsets from 1 to 2 keep the origin in front of every plane, so boxes near it are accepted
    // and those farther out may be rejected.
    for (Plane& p : planes)
        p = Plane(Normalize(Vector3f(value(random), value(random), value(random))), 1.0f + std::fabs(value(random)));
    OptimizedPlanes blocks[2];
    // Planes are packed four to a block, so 7 round up to 8, and that padded count is what the
    // block tests take below.
    ASSERT_EQ(8, PrepareOptimizedPlanes(planes, 7, blocks));
    EXPECT_EQ(planes[6].distance, blocks[1].d[3]); // the free slot repeats the last plane
    int accepted = 0;
    for (int i = 0; i < 500; ++i)
    {
        const AABB b(Vector3f(value(random), value(random), value(random)) * 3.0f,
                     Vector3f(std::fabs(value(random)), std::fabs(value(random)), std::fabs(value(random))) * 0.5f);
        const bool one = IntersectAABBPlanes(b, planes, 7);
        ASSERT_EQ(one, IntersectAABBOptimizedPlanes(b, blocks, 8)) << i;
        const Sphere s(b.m_Center, b.m_Extent.x);
        // The reference for the blocks: a sphere is out when its centre lies more than its radius
        // behind a plane, so touching counts as in.
        bool sphereOne = true;
        for (const Plane& p : planes)
            sphereOne &= !(p.GetDistanceToPoint(s.center) < -s.radius);
        ASSERT_EQ(sphereOne, IntersectSphereOptimizedPlanes(s, blocks, 8)) << i;
        accepted += one;
    }
    // If each box gave the same answer, the comparison above would prove little.
    EXPECT_GT(accepted, 0);
    EXPECT_LT(accepted, 500);
}

TEST(GeometryPlanes, SphereAgainstTransformedBox)
{
    const AABB local(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    Matrix4x4f uniform;
    // Scale 2 about x = 10. The first sphere reaches 13.5 - 2 = 11.5, inside the face at 12; the
    // second stops at 12.5.
    uniform.SetTRS(Vector3f(10, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2));
    // The box spans x 8..12 in the world.
    EXPECT_TRUE(IntersectSphereTransformedAABB(local, uniform, 1, Sphere(Vector3f(13.5f, 0, 0), 2.0f)));
    EXPECT_FALSE(IntersectSphereTransformedAABB(local, uniform, 1, Sphere(Vector3f(14.5f, 0, 0), 2.0f)));

    Matrix4x4f stretched;
    stretched.SetTRS(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(4, 1, 1));
    // Non-uniform: x spans -4..4, y -1..1.
    EXPECT_TRUE(IntersectSphereTransformedAABB(local, stretched, 2, Sphere(Vector3f(4.5f, 0, 0), 1.0f)));
    EXPECT_FALSE(IntersectSphereTransformedAABB(local, stretched, 2, Sphere(Vector3f(0, 2.5f, 0), 1.0f)));

    // A skewed matrix uses the face normals: the box's +y face is the plane y = 1.
    Matrix4x4f skewed = Matrix4x4f::identity;
    skewed.Get(0, 1) = 1.0f; // y axis leans along x
    // Measured along the leaning axis (1, 1, 0) / sqrt(2), this centre would be 1.77 out, less
    // than sqrt(2) + 1, and the sphere would be accepted; against the face y = 1 it stays 0.5
    // clear.
    EXPECT_FALSE(IntersectSphereTransformedAABB(local, skewed, 2, Sphere(Vector3f(0, 2.5f, 0), 1.0f)));
    EXPECT_TRUE(IntersectSphereTransformedAABB(local, skewed, 2, Sphere(Vector3f(0, 1.5f, 0), 1.0f)));
}

TEST(GeometryRays, RaysSegmentsAndTriangles)
{
    const Ray ray(Vector3f(0, 0, 0), Vector3f(0, 0, 2));
    float t = 0;
    EXPECT_TRUE(IntersectRayPlane(ray, Plane(0, 0, 1, -4), t));
    EXPECT_FLOAT_EQ(2.0f, t);
    EXPECT_FALSE(IntersectRayPlaneFront(ray, Plane(0, 0, 1, -4), t)); // faces along the ray
    EXPECT_TRUE(IntersectRayPlaneFront(ray, Plane(0, 0, -1, 4), t));
    EXPECT_FALSE(IntersectRayPlane(ray, Plane(1, 0, 0, -4), t)); // parallel

    // The planes sit at z = 2, 6 and 3. The first faces along the ray and is skipped, leaving t =
    // 3 and t = 1.5. When nothing is hit, both the distance and the index are -1.
    const Plane planes[3] = {Plane(0, 0, 1, -2), Plane(0, 0, -1, 6), Plane(0, 0, -1, 3)};
    int index = 7;
    EXPECT_FLOAT_EQ(1.5f, RaycastNearestPlane(ray, planes, 3, index)); // plane 0 points along the ray
    EXPECT_EQ(2, index);
    EXPECT_FLOAT_EQ(-1.0f, RaycastNearestPlane(ray, planes, 1, index));
    EXPECT_EQ(-1, index);

    Vector3f point;
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(0, 0, 4), Plane(0, 0, 1, -1), point));
    ExpectNear(Vector3f(0, 0, 1), point);
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(0, 0, 0.5f), Plane(0, 0, 1, -1), point));

    // q0-q1 is an unbounded line: the crossing lies beyond q1 but on p0-p1.
    Vector2f crossing;
    EXPECT_TRUE(IntersectSegmentLine2D(Vector2f(5, -1), Vector2f(5, 1), Vector2f(0, 0), Vector2f(1, 0), crossing));
    EXPECT_FLOAT_EQ(5.0f, crossing.x);
    EXPECT_FLOAT_EQ(0.0f, crossing.y);
    EXPECT_FALSE(IntersectSegmentLine2D(Vector2f(5, 1), Vector2f(5, 2), Vector2f(0, 0), Vector2f(1, 0), crossing));

    const Vector3f a(-1, -1, 3), b(1, -1, 3), c(0, 1, 3);
    float hit = 0;
    EXPECT_TRUE(IntersectRayTriangle(ray, a, b, c, &hit));
    EXPECT_FLOAT_EQ(1.5f, hit);
    EXPECT_TRUE(IntersectRayTriangle(ray, a, c, b, nullptr));                                     // two-sided
    EXPECT_FALSE(IntersectRayTriangle(Ray(Vector3f(0, 0, 5), Vector3f(0, 0, 1)), a, b, c, &hit)); // behind
    EXPECT_FALSE(IntersectRayTriangle(Ray(Vector3f(2, 0, 0), Vector3f(0, 0, 1)), a, b, c, &hit));
    EXPECT_FLOAT_EQ(2.0f, TriangleArea(a, b, c));
}

TEST(GeometryRays, BarycentricWeightsInEveryDroppedAxis)
{
    struct Case
    {
        const char* name;
        Vector3f a, b, c;
    };
    // The normals cover each main axis, so each choice of the dropped coordinate is tried; the
    // clockwise case turns the sign of the projected area, which must cancel out in the weights.
    const Case cases[] = {
        {"normal along z", Vector3f(0, 0, 1), Vector3f(4, 0, 1), Vector3f(0, 2, 1)},
        {"normal along x", Vector3f(2, 0, 0), Vector3f(2, 4, 0), Vector3f(2, 0, 3)},
        {"normal along y, tilted", Vector3f(0, 1, 0), Vector3f(3, 1.5f, 0), Vector3f(0, 1.2f, 5)},
        {"clockwise", Vector3f(0, 0, 0), Vector3f(0, 2, 0), Vector3f(4, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const float w[3] = {0.2f, 0.5f, 0.3f};
        const Vector3f p = c.a * w[0] + c.b * w[1] + c.c * w[2];
        const Vector3f weights = ComputeBarycentric(p, c.a, c.b, c.c);
        ExpectNear(Vector3f(w[0], w[1], w[2]), weights);
        ExpectNear(Vector3f(1, 0, 0), ComputeBarycentric(c.a, c.a, c.b, c.c));
    }
    // Outside the triangle a weight goes negative.
    EXPECT_LT(ComputeBarycentric(Vector3f(5, 5, 1), cases[0].a, cases[0].b, cases[0].c).x, 0.0f);
    // Three points on a line span no area, so the weights come out as infinity or NaN; there is no
    // error return, and a caller has to check for it.
    EXPECT_FALSE(std::isfinite(
        ComputeBarycentric(Vector3f(1, 1, 1), Vector3f(0, 0, 0), Vector3f(1, 1, 1), Vector3f(2, 2, 2)).x));
}
} // namespace
