#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/Camera/ShadowCascades.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Geometry/FrustumGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// A camera at (x, 0, 0) looking along +z (60 degrees, near 0.3, far 100) under a light shining straight down,
// over a caster box 40 wide, 4 high and 40 deep in front of it.
DirectionalCascadeFitInput MakeInput(int32_t cascades, float cameraX = 0)
{
    DirectionalCascadeFitInput in;
    in.lightRight = Vector3f(1, 0, 0);
    in.lightUp = Vector3f(0, 0, 1);
    in.lightForward = Vector3f(0, -1, 0);
    in.casterBox = AABB(Vector3f(0, 0, 10), Vector3f(20, 2, 20));
    in.casterBounds = MinMaxAABB(in.casterBox);
    in.cameraProjection.SetPerspective(60, 1, 0.3f, 100);
    in.cameraToWorld.SetTranslate(Vector3f(cameraX, 0, 0));
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1, 1, -1));
    in.cameraToWorld *= flip;
    Matrix4x4f worldToCamera;
    in.cameraToWorld.InvertFull(worldToCamera);
    Matrix4x4f culling = in.cameraProjection;
    culling *= worldToCamera;
    culling.InvertFull(in.inverseCullingMatrix);
    in.nearPlane = 0.3f;
    in.farPlane = 100;
    in.shadowDistance = 20;
    in.fieldOfView = 60;
    in.orthographic = false;
    in.shadowProjection = 0;
    in.nearPlaneOffset = 0;
    in.reversedZ = false;
    in.cascadeCount = cascades;
    const float splits[3][5] = {{0, 1, 1.01f, 1.0201f, 1.03f}, {0, 0.4f, 1, 1.01f, 1.0201f}, {0, 0.1f, 0.25f, 0.5f, 1}};
    std::copy(splits[cascades == 4   ? 2
                     : cascades == 2 ? 1
                                     : 0],
              splits[cascades == 4   ? 2
                     : cascades == 2 ? 1
                                     : 0] +
                  5,
              in.splitFractions);
    in.width = 1024;
    in.height = cascades == 2 ? 512 : 1024;
    return in;
}

} // namespace

TEST(ShadowCascadeFit, TilesLayOutTheAtlasAndEachCascadeCoversItsSlice)
{
    struct Case
    {
        int32_t count;
        int32_t columns, rows;
    };
    const Case cases[] = {{1, 1, 1}, {2, 2, 1}, {3, 1, 1}, {4, 2, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        DirectionalCascadeFit fit;
        FitDirectionalShadowCascades(MakeInput(c.count), fit);
        EXPECT_EQ(c.columns, fit.gridColumns);
        EXPECT_EQ(c.rows, fit.gridRows);
        ASSERT_EQ(c.columns * c.rows, fit.cascadesUsed);
        for (int k = 0; k < fit.cascadesUsed; ++k)
        {
            const ShadowCascadeInfo& cascade = fit.cascades[k];
            ASSERT_TRUE(cascade.enabled) << k;
            // A point on the view axis inside the cascade's slice lands inside the cascade's own tile.
            const float depth = 0.5f * (cascade.splitNear + cascade.splitFar);
            const Vector4f t = MultiplyPoint4(fit.worldToShadow[k], Vector3f(0, 0, depth));
            const float column = float(k % fit.gridColumns), row = float(k / fit.gridColumns);
            EXPECT_GT(t.x, column / fit.gridColumns);
            EXPECT_LT(t.x, (column + 1) / fit.gridColumns);
            EXPECT_GT(t.y, row / fit.gridRows);
            EXPECT_LT(t.y, (row + 1) / fit.gridRows);
            EXPECT_GT(t.z, 0.0f);
            EXPECT_LT(t.z, 1.0f);
            if (k > 0)
            {
                EXPECT_FLOAT_EQ(fit.cascades[k - 1].splitFar, cascade.splitNear);
            }
        }
    }
}

TEST(ShadowCascadeFit, OnlySeveralCascadesKeepATenTexelBorder)
{
    for (int32_t count : {1, 2, 4})
    {
        SCOPED_TRACE(count);
        const DirectionalCascadeFitInput in = MakeInput(count);
        DirectionalCascadeFit fit;
        FitDirectionalShadowCascades(in, fit);
        const ShadowCascadeInfo& cascade = fit.cascades[0];
        // The same points the fit saw: the first slice clipped to the casters' box and swept up to it.
        const float fraction = (in.shadowDistance - in.nearPlane) / (in.farPlane - in.nearPlane);
        Vector3f corners[8], slice[8];
        GetFrustumCorners(in.inverseCullingMatrix, corners);
        GetFrustumSliceCorners(corners, fraction * in.splitFractions[0], fraction * in.splitFractions[1], slice);
        dynamic_array<Vector3f> points(kMemTempAlloc);
        ClipFrustumAndExtrude(slice, in.lightForward, in.casterBounds, points);
        ASSERT_GT(points.size(), 0u);
        float reachX = 0;
        for (const Vector3f& p : points)
            reachX = std::max(reachX, std::fabs(MultiplyPoint4(cascade.viewProjection, p).x));
        // Snapping shifts the window by less than a texel.
        const float texel = 2.0f / float(fit.tileWidth);
        const float expected = count == 1 ? 1.0f : 1.0f / (1.0f + 10.0f / float(fit.tileWidth));
        EXPECT_NEAR(expected, reachX, 2 * texel);
        EXPECT_LE(reachX, 1.0f + 2 * texel);
    }
}

TEST(ShadowCascadeFit, MovingTheCameraWithinATexelKeepsTheLightTranslation)
{
    DirectionalCascadeFit fit;
    FitDirectionalShadowCascades(MakeInput(1), fit);
    const float texel = fit.cascades[0].texelSize.x;
    ASSERT_GT(texel, 0.0f);
    const float start = fit.cascades[0].lightMatrix.Get(0, 3);
    int kept = 0;
    for (int i = 1; i < 10; ++i)
    {
        DirectionalCascadeFit moved;
        FitDirectionalShadowCascades(MakeInput(1, texel * float(i) / 10.0f), moved);
        const float shift = moved.cascades[0].lightMatrix.Get(0, 3) - start;
        // Whole texels only: either the same origin or the next texel over.
        EXPECT_TRUE(std::fabs(shift) < 1e-4f || std::fabs(shift - texel) < 1e-3f * texel + 1e-4f) << i << " " << shift;
        kept += std::fabs(shift) < 1e-4f ? 1 : 0;
        EXPECT_NEAR(fit.cascades[0].lightMatrix.Get(2, 3), moved.cascades[0].lightMatrix.Get(2, 3), 1e-4f);
    }
    EXPECT_GT(kept, 0);
}

TEST(ShadowCascadeFit, DisabledCascadesNearPlaneOffsetAndStableFit)
{
    // A shadow distance at or below the near plane leaves nothing to fit.
    DirectionalCascadeFitInput in = MakeInput(4);
    in.shadowDistance = 0.3f;
    DirectionalCascadeFit fit;
    FitDirectionalShadowCascades(in, fit);
    ASSERT_EQ(4, fit.cascadesUsed);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_FALSE(fit.cascades[k].enabled);
        // Samples fall at the far depth: nothing is in shadow there.
        const Vector4f t = MultiplyPoint4(fit.worldToShadow[k], Vector3f(3, 4, 5));
        EXPECT_EQ(0.0f, t.x);
        EXPECT_EQ(0.0f, t.z);
        EXPECT_EQ(1.0f, t.w);
    }

    // A negative near-plane offset counts as none; a positive one pulls the near plane back ten times over.
    float nearPlanes[3];
    const float offsets[3] = {-2, 0, 0.5f};
    for (int i = 0; i < 3; ++i)
    {
        in = MakeInput(1);
        in.nearPlaneOffset = offsets[i];
        FitDirectionalShadowCascades(in, fit);
        nearPlanes[i] = fit.cascades[0].nearPlane;
    }
    EXPECT_FLOAT_EQ(nearPlanes[1], nearPlanes[0]);
    EXPECT_FLOAT_EQ(nearPlanes[1] - 5.0f, nearPlanes[2]);

    // Stable fit: spheres, and no split reaches past the shadow distance.
    in = MakeInput(4);
    in.shadowProjection = 1;
    FitDirectionalShadowCascades(in, fit);
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_TRUE(fit.cascades[k].enabled);
        EXPECT_LE(fit.cascades[k].splitFar, in.shadowDistance);
        EXPECT_GT(fit.cascades[k].sphereRadius, 0.0f);
        EXPECT_FLOAT_EQ(fit.cascades[k].sphereRadius * fit.cascades[k].sphereRadius, fit.splitSpheres[k].w);
        // The sphere's centre is in front of the camera, in world space.
        EXPECT_GT(fit.cascades[k].sphereCentre.z, 0.0f);
    }
}

namespace
{
CascadeCasterCullInput MakeCullInput(const DirectionalCascadeFitInput& fitInput)
{
    CascadeCasterCullInput in;
    Matrix4x4f culling;
    fitInput.inverseCullingMatrix.InvertFull(culling);
    ExtractProjectionPlanes(culling, in.shadowCullingPlanes);
    in.shadowCullingPlanes[5] = Plane(0, 0, -1, fitInput.shadowDistance);
    in.inverseCullingMatrix = fitInput.inverseCullingMatrix;
    in.cameraPosition = fitInput.cameraToWorld.GetPosition();
    in.orthographic = false;
    in.nearPlane = fitInput.nearPlane;
    in.farPlane = fitInput.farPlane;
    in.shadowDistance = fitInput.shadowDistance;
    in.lightRight = fitInput.lightRight;
    in.lightUp = fitInput.lightUp;
    in.lightForward = fitInput.lightForward;
    in.shadowProjection = fitInput.shadowProjection;
    return in;
}

// A light travelling forward and down, 45 degrees.
void TiltLight(DirectionalCascadeFitInput& in)
{
    const float a = std::sqrt(0.5f);
    in.lightRight = Vector3f(1, 0, 0);
    in.lightUp = Vector3f(0, a, a);
    in.lightForward = Vector3f(0, -a, a);
}
} // namespace

TEST(ShadowCascadeCasters, SplitMasksByFitAndCascadePlanes)
{
    const AABB boxes[3] = {AABB(Vector3f(0, 0, 1), Vector3f(0.2f, 0.2f, 0.2f)),
                           AABB(Vector3f(0, 0, 15), Vector3f(0.2f, 0.2f, 0.2f)),
                           AABB(Vector3f(500, 0, 300), Vector3f(0.2f, 0.2f, 0.2f))};
    uint8_t masks[3];
    CascadeCasterPlanes planes;

    // One cascade in close fit: every caster, near, far or nowhere near the view, is in cascade 0.
    DirectionalCascadeFitInput fitInput = MakeInput(1);
    TiltLight(fitInput);
    DirectionalCascadeFit fit;
    FitDirectionalShadowCascades(fitInput, fit);
    CullCastersByCascades(MakeCullInput(fitInput), fit, 1, boxes, 3, masks, planes);
    for (uint8_t mask : masks)
        EXPECT_EQ(1, mask);
    EXPECT_EQ(0, planes.counts[0]);

    // Four cascades in close fit: the slices' own near and far planes leave the far caster out of the first
    // cascade, whose slice ends near the camera, and keep the near one there.
    fitInput = MakeInput(4);
    TiltLight(fitInput);
    FitDirectionalShadowCascades(fitInput, fit);
    CullCastersByCascades(MakeCullInput(fitInput), fit, 4, boxes, 3, masks, planes);
    EXPECT_GT(planes.counts[0], 0);
    EXPECT_NE(0, masks[0] & 1);
    EXPECT_EQ(0, masks[1] & 1);
    EXPECT_NE(0, masks[1] & 8);

    // Stable fit: spheres decide; a caster far off the view is in none, the near caster starts in cascade 0.
    fitInput.shadowProjection = 1;
    FitDirectionalShadowCascades(fitInput, fit);
    CullCastersByCascades(MakeCullInput(fitInput), fit, 4, boxes, 3, masks, planes);
    EXPECT_NE(0, masks[0] & 1);
    EXPECT_EQ(0, masks[2]);

    dynamic_array<int32_t> lists[2] = {dynamic_array<int32_t>(kMemTempAlloc), dynamic_array<int32_t>(kMemTempAlloc)};
    const uint8_t split[4] = {1, 3, 2, 0};
    const int32_t indices[4] = {10, 11, 12, 13};
    CombineSplitCasterLists(split, indices, 4, 2, lists);
    ASSERT_EQ(2u, lists[0].size());
    EXPECT_EQ(10, lists[0][0]);
    EXPECT_EQ(11, lists[0][1]);
    ASSERT_EQ(2u, lists[1].size());
    EXPECT_EQ(11, lists[1][0]);
    EXPECT_EQ(12, lists[1][1]);
}

TEST(ShadowCascadeFit, CastersOutsideTheViewStillGetFittedCascades)
{
    DirectionalCascadeFitInput in = MakeInput(2);
    Matrix4x4f culling;
    in.inverseCullingMatrix.InvertFull(culling);
    Plane planes[6];
    ExtractProjectionPlanes(culling, planes);

    // One caster in view and one far off to the side: the in-view one alone is fitted for a directional light.
    const AABB mixed[2] = {AABB(Vector3f(0, 0, 5), Vector3f(1, 1, 1)), AABB(Vector3f(-400, 0, 5), Vector3f(1, 1, 1))};
    AABB box;
    ASSERT_TRUE(ComputeShadowCasterFitBox(mixed, 2, planes, true, box));
    EXPECT_FLOAT_EQ(0.0f, box.m_Center.x);
    EXPECT_FLOAT_EQ(1.0f, box.m_Extent.x);
    // Other lights take both.
    ASSERT_TRUE(ComputeShadowCasterFitBox(mixed, 2, planes, false, box));
    EXPECT_FLOAT_EQ(-200.0f, box.m_Center.x);

    // Every caster above the view (the camera looks along +z, the casters sit high over it): their union.
    const AABB above[2] = {AABB(Vector3f(-3, 60, 5), Vector3f(1, 1, 1)), AABB(Vector3f(3, 60, 8), Vector3f(1, 1, 1))};
    ASSERT_TRUE(ComputeShadowCasterFitBox(above, 2, planes, true, box));
    EXPECT_FLOAT_EQ(0.0f, box.m_Center.x);
    EXPECT_FLOAT_EQ(4.0f, box.m_Extent.x);
    in.casterBox = box;
    DirectionalCascadeFit fit;
    FitDirectionalShadowCascades(in, fit);
    EXPECT_TRUE(fit.cascades[0].enabled);
    EXPECT_TRUE(fit.cascades[1].enabled);

    EXPECT_FALSE(ComputeShadowCasterFitBox(above, 0, planes, true, box));
}
