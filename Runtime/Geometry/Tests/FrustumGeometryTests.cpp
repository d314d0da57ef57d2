/*
 * Checks the frustum helpers on shapes whose answers can be worked out by hand: corners and
 * slices, enclosing spheres, pyramids, projected bounds and clipping. Several tests start from the
 * identity matrix, so the frustum is the cube from -1 to 1 and a wrong sign or corner order shows
 * at once. Corner arrays hold the near face in 0 to 3 and the far face in 4 to 7, so corners i and
 * i + 4 share an edge; the slice, sphere and extrusion tests rely on that order.
 */
#include "Runtime/Geometry/FrustumGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
void ExpectVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

Matrix4x4f IdentityMatrix()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

// An empty result is an inverted box, minimum at +infinity and maximum at -infinity, so growing it
// by a point would give just that point. The y and z axes are not looked at.
bool IsEmptyBox(const MinMaxAABB& box)
{
    return std::isinf(box.m_Min.x) && box.m_Min.x > 0 && std::isinf(box.m_Max.x) && box.m_Max.x < 0;
}
} // namespace

TEST(FrustumGeometryCorners, IdentityGivesDeviceCubeAndFullSliceGivesInput)
{
    Vector3f corners[8];
    GetFrustumCorners(IdentityMatrix(), corners);
    const Vector3f expected[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                  {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    for (int i = 0; i < 8; ++i)
        ExpectVectorNear(expected[i], corners[i]);

    Vector3f slice[8];
    GetFrustumSliceCorners(corners, 0.0f, 1.0f, slice);
    for (int i = 0; i < 8; ++i)
        ExpectVectorNear(corners[i], slice[i], 0.0f);

    // A quarter slice sits a quarter and three quarters along each edge.
    GetFrustumSliceCorners(corners, 0.25f, 0.75f, slice);
    // Corner 0 moves along its edge from z = -1 to z = 1: -1 + 0.25 * 2 = -0.5. Corner 6 belongs
    // to the far end and gets -1 + 0.75 * 2 = 0.5.
    ExpectVectorNear(Vector3f(-1, -1, -0.5f), slice[0]);
    ExpectVectorNear(Vector3f(1, 1, 0.5f), slice[6]);

    // A corner at w = 0 is put at the origin instead of dividing by zero.
    Matrix4x4f flat = IdentityMatrix();
    flat[3] = 1.0f; // w = x + 1
    GetFrustumCorners(flat, corners);
    ExpectVectorNear(Vector3f(0, 0, 0), corners[0], 0.0f);
    ExpectVectorNear(Vector3f(0.5f, -0.5f, -0.5f), corners[1]);
}

TEST(FrustumGeometrySpheres, CircumsphereAndSliceSphereHoldTheirCorners)
{
    const Vector3f onUnit[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}};
    Vector3f centre(9, 9, 9);
    float radius = -1.0f;
    ASSERT_TRUE(GetCircumsphere(onUnit, centre, radius));
    ExpectVectorNear(Vector3f(0, 0, 0), centre);
    EXPECT_NEAR(1.0f, radius, 1e-5f);

    const Vector3f shifted[4] = {{3, 2, 1}, {2, 3, 1}, {2, 2, 2}, {1, 2, 1}};
    ASSERT_TRUE(GetCircumsphere(shifted, centre, radius));
    ExpectVectorNear(Vector3f(2, 2, 1), centre);
    EXPECT_NEAR(1.0f, radius, 1e-5f);

    // Four points in one plane span no volume and fix no single sphere, so the call has to return
    // false.
    const Vector3f coplanar[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    EXPECT_FALSE(GetCircumsphere(coplanar, centre, radius));

    // A perspective-like slice (far end wider than near end) and a box-like one: the sphere holds every
    // corner, and the box's sphere is its tight one.
    struct Case
    {
        const char* name;
        float nearHalf, farHalf, nearZ, farZ;
    };
    const Case cases[] = {{"box", 1, 1, -1, 1}, {"wide far", 0.1f, 4, 0.3f, 10}, {"long thin", 0.1f, 0.5f, 0.3f, 100}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vector3f corners[8];
        for (int i = 0; i < 8; ++i)
        {
            const float half = i < 4 ? c.nearHalf : c.farHalf;
            const int k = i % 4;
            // k runs round each face in the order of GetFrustumCorners: k = 1 and 2 lie at +x, k =
            // 2 and 3 at +y.
            corners[i] = Vector3f((k == 1 || k == 2) ? half : -half, k >= 2 ? half : -half, i < 4 ? c.nearZ : c.farZ);
        }
        GetFrustumBoundingSphere(corners, centre, radius);
        for (const Vector3f& corner : corners)
            EXPECT_LE(Magnitude(corner - centre), radius * 1.0001f + 1e-5f);
        // Picks the box case by the first letter of its name, so a new case starting with b would
        // be held to this radius too. The half-diagonal of a cube of half-size 1 is sqrt(3).
        if (c.name[0] == 'b')
        {
            EXPECT_NEAR(std::sqrt(3.0f), radius, 1e-5f);
        }
    }
}

TEST(FrustumGeometryPyramid, ApexAtPoseAndBaseAlongItsZ)
{
    Matrix4x4f pose = IdentityMatrix();
    pose[12] = 1;
    pose[13] = 2;
    pose[14] = 3;
    Vector3f corners[5];
    // Length 4 and half-width 2 from the apex (1, 2, 3): the base lies at z = 3 + 4 = 7, with x =
    // 1 ± 2 and y = 2 ± 2.
    GetPyramidCorners(pose, 4.0f, 2.0f, corners);
    ExpectVectorNear(Vector3f(1, 2, 3), corners[0]);
    ExpectVectorNear(Vector3f(-1, 0, 7), corners[1]);
    ExpectVectorNear(Vector3f(3, 0, 7), corners[2]);
    ExpectVectorNear(Vector3f(3, 4, 7), corners[3]);
    ExpectVectorNear(Vector3f(-1, 4, 7), corners[4]);
}

TEST(FrustumGeometryProjectedBounds, ClipsToTheVisibleSideAndClamps)
{
    struct Case
    {
        const char* name;
        Vector3f quad[4];
        float w; // the same w for every vertex (column 3 of the matrix)
        bool empty;
        Vector3f min, max;
    };
    const Case cases[] = {
        {"inside",
         {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0.2f}, {-0.5f, 0.5f, 0.2f}},
         1,
         false,
         {-0.5f, -0.5f, 0},
         {0.5f, 0.5f, 0.2f}},
        {"behind the camera", {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, -1, true, {}, {}},
        {"larger than the screen",
         {{-5, -5, -5}, {5, -5, -5}, {5, 5, 5}, {-5, 5, 5}},
         1,
         false,
         {-1, -1, -1},
         {1, 1, 1}},
        {"beside the screen", {{2, -1, 0}, {3, -1, 0}, {3, 1, 0}, {2, 1, 0}}, 1, true, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix4x4f m = IdentityMatrix();
        // With the rest an identity, w equals this element for each vertex; -1 puts the whole quad
        // behind the camera.
        m[15] = c.w;
        const uint8_t counts[1] = {4};
        MinMaxAABB box;
        // An empty result still returns true; false is for input the function refuses, such as the
        // nine polygons below.
        ASSERT_TRUE(GetProjectedBounds(c.quad, counts, 1, m, box));
        if (c.empty)
        {
            EXPECT_TRUE(IsEmptyBox(box));
            continue;
        }
        ExpectVectorNear(c.min, box.m_Min);
        ExpectVectorNear(c.max, box.m_Max);
    }

    MinMaxAABB box;
    const uint8_t tooMany[9] = {3, 3, 3, 3, 3, 3, 3, 3, 3};
    Vector3f points[27] = {};
    EXPECT_FALSE(GetProjectedBounds(points, tooMany, 9, IdentityMatrix(), box));
}

TEST(FrustumGeometryClipping, PolygonByPlaneKeepsFrontAndRecordsCrossings)
{
    const Vector3f square[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    Vector3f out[255];
    dynamic_array<Vector3f> crossings(kMemTempAlloc);

    // The planes read x + 5 >= 0 and x - 5 >= 0: the square lies wholly in front of the first and
    // wholly behind the second. Two points are no polygon and give 0 even in front.
    EXPECT_EQ(4, ClipPolygonByPlane(square, 4, Plane(1, 0, 0, 5), out, &crossings));
    EXPECT_EQ(0u, crossings.size());
    EXPECT_EQ(0, ClipPolygonByPlane(square, 4, Plane(1, 0, 0, -5), out, &crossings));
    EXPECT_EQ(0, ClipPolygonByPlane(square, 2, Plane(1, 0, 0, 5), out, &crossings));

    // x >= 0 keeps the right half: two crossings at x = 0.
    const int n = ClipPolygonByPlane(square, 4, Plane(1, 0, 0, 0), out, &crossings);
    // Two corners at x = 1 stay and two crossings at x = 0 join them, one on the edge y = -1 and
    // one on y = 1.
    ASSERT_EQ(4, n);
    ASSERT_EQ(2u, crossings.size());
    for (int i = 0; i < n; ++i)
        EXPECT_GE(out[i].x, 0.0f);
    EXPECT_FLOAT_EQ(0.0f, crossings[0].x);
    EXPECT_FLOAT_EQ(0.0f, crossings[1].x);
    EXPECT_NE(crossings[0].y, crossings[1].y);
}

TEST(FrustumGeometryClipping, FrustumInsideBoxExtrudesEveryFaceVertex)
{
    Vector3f corners[8];
    GetFrustumCorners(IdentityMatrix(), corners);
    const Vector3f down(0, -1, 0); // light shining down: points extrude up to the box's top
    dynamic_array<Vector3f> points(kMemTempAlloc);

    ClipFrustumAndExtrude(corners, down, MinMaxAABB(Vector3f(-10, -10, -10), Vector3f(10, 10, 10)), points);
    // Six faces of four vertices, each stored as a pair: the vertex, then its extrusion against
    // the light to the box's top at y = 10.
    ASSERT_EQ(48u, points.size());
    for (size_t i = 0; i < points.size(); i += 2)
    {
        EXPECT_LE(std::fabs(points[i].y), 1.0f);
        ExpectVectorNear(Vector3f(points[i].x, 10, points[i].z), points[i + 1]);
    }

    points.clear();
    ClipFrustumAndExtrude(corners, down, MinMaxAABB(Vector3f(20, 20, 20), Vector3f(30, 30, 30)), points);
    EXPECT_EQ(0u, points.size());

    // A box cutting the cube at y = 0: nothing of the result lies below it, and the cut adds its cap.
    ClipFrustumAndExtrude(corners, down, MinMaxAABB(Vector3f(-10, 0, -10), Vector3f(10, 10, 10)), points);
    ASSERT_GT(points.size(), 0u);
    bool capSeen = false;
    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_GE(points[i].y, -1e-5f);
        // The cube itself has no vertex at y = 0, so a point there can come only from the cut.
        capSeen = capSeen || std::fabs(points[i].y) < 1e-5f;
    }
    EXPECT_TRUE(capSeen);
}
