/*
 * Checks the matrices that shadow maps of point and spot lights are rendered with, by projecting
 * points whose image is known beforehand. The point light test builds its six faces once, proves
 * the direction of each and then culls boxes against those same faces. The spot test uses the
 * combined world-to-shadow matrix, in both depth directions. The near plane rule has a table of
 * its own.
 */
#include "Runtime/Camera/ShadowLocalLightViews.h"
#include "Runtime/Geometry/FrustumGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ShadowLocalLightViews, NearPlaneByRangeAndLightSetting)
{
    struct Case
    {
        float lightNear, range, expected;
    };
    // The values fit the larger of the light's setting and a hundredth of the range, the latter
    // capped at 0.1: range 5 gives 0.05, while range 50 would give 0.5 and stays at 0.1.
    const Case cases[] = {{0.2f, 100, 0.2f}, {0.01f, 5, 0.05f}, {0.01f, 50, 0.1f}, {0, 0, 0}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.expected, GetLocalShadowNearPlane(c.lightNear, c.range)) << c.range;
}

TEST(ShadowLocalLightViews, EachCubeFaceLooksAlongItsAxis)
{
    const Vector3f light(1, 2, 3);
    PointLightShadowFaces faces;
    CalculatePointLightShadowFaces(light, 10, 0.2f, faces);
    const Vector3f axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int face = 0; face < 6; ++face)
    {
        SCOPED_TRACE(face);
        EXPECT_FLOAT_EQ(1.0f, Dot(axes[face], faces.direction[face]));
        Matrix4x4f viewProjection = faces.projection[face];
        // The product is projection times view, so the view applies to a point first.
        viewProjection *= faces.view[face];
        const Vector4f ahead = MultiplyPoint4(viewProjection, light + axes[face] * 5);
        ASSERT_GT(ahead.w, 0.0f);
        EXPECT_NEAR(0.0f, ahead.x / ahead.w, 1e-5f);
        EXPECT_NEAR(0.0f, ahead.y / ahead.w, 1e-5f);
        EXPECT_GT(ahead.z / ahead.w, -1.0f);
        EXPECT_LT(ahead.z / ahead.w, 1.0f);
        // The far plane sits just past the range.
        const Vector4f atRange = MultiplyPoint4(viewProjection, light + axes[face] * 10);
        EXPECT_LT(atRange.z / atRange.w, 1.0f);
        // A point behind the light also divides to x = y = 0, so the sign of w is what tells a
        // face from its opposite.
        EXPECT_LT(MultiplyPoint4(viewProjection, light - axes[face] * 5).w, 0.0f);
    }

    struct Case
    {
        const char* name;
        AABB box;
        uint8_t mask;
    };
    // Bit i of a mask stands for face i in the order of the axes above. The diagonal box straddles
    // the plane x = y between +x and +y, so it needs bits 0 and 2, a mask of 5.
    const Case cases[] = {
        {"ahead on +x", AABB(light + Vector3f(5, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), 1 << 0},
        {"below", AABB(light + Vector3f(0, -5, 0), Vector3f(0.5f, 0.5f, 0.5f)), 1 << 3},
        {"on the +x +y diagonal", AABB(light + Vector3f(5, 5, 0), Vector3f(0.5f, 0.5f, 0.5f)), (1 << 0) | (1 << 2)},
        {"round the light", AABB(light, Vector3f(1, 1, 1)), 0x3F},
    };
    AABB boxes[4];
    for (int i = 0; i < 4; ++i)
        boxes[i] = cases[i].box;
    uint8_t masks[4] = {};
    CullCastersByCubeFaces(faces, boxes, 4, masks);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cases[i].mask, masks[i]) << cases[i].name;
}

TEST(ShadowLocalLightViews, SpotMapCoversTheCone)
{
    // A light at the origin looking along +z, a 90 degree cone (cotangent 1), range 10.
    Matrix4x4f worldToLocal;
    worldToLocal.SetIdentity();
    for (bool reversed : {false, true})
    {
        SCOPED_TRACE(reversed);
        Matrix4x4f view, projection;
        const Matrix4x4f worldToShadow =
            CalculateSpotLightShadowMatrices(worldToLocal, 1, 10, 0.2f, reversed, view, projection);
        const Vector4f centre = MultiplyPoint4(worldToShadow, Vector3f(0, 0, 5));
        EXPECT_NEAR(0.5f, centre.x / centre.w, 1e-5f);
        EXPECT_NEAR(0.5f, centre.y / centre.w, 1e-5f);
        const float depth = centre.z / centre.w;
        EXPECT_GT(depth, 0.0f);
        EXPECT_LT(depth, 1.0f);
        // With cotangent 1 the map is 5 units wide to either side at z = 5, so this point is a
        // corner: x = 5 / 5 = 1 maps to 1 and y = -1 maps to 0.
        const Vector4f edge = MultiplyPoint4(worldToShadow, Vector3f(5, -5, 5));
        EXPECT_NEAR(1.0f, edge.x / edge.w, 1e-5f);
        EXPECT_NEAR(0.0f, edge.y / edge.w, 1e-5f);
        // Nearer is smaller in the plain depth range and larger in the reversed one.
        const Vector4f nearer = MultiplyPoint4(worldToShadow, Vector3f(0, 0, 2));
        EXPECT_EQ(!reversed, nearer.z / nearer.w < depth);
    }
}
