/*
 * Fits a directional light's shadow map to the camera's view. One function reduces the casters'
 * boxes to a single box; the other cuts the shadow range into depth slices, one per atlas tile,
 * and wraps each in an orthographic light view. Close fit takes its size from the slice clipped
 * against the casters' bounds, stable fit from a sphere around the slice. The matrices that take
 * world positions into the atlas come last, in a second loop over the enabled cascades; the others
 * keep the constant matrix set at the start.
 */
#include "Runtime/Camera/ShadowCascades.h"

#include "Runtime/Camera/ShadowMapSizes.h"
#include "Runtime/Geometry/FrustumGeometry.h"
#include "Runtime/Geometry/Intersection.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Clip space -1..1 to texture space 0..1.
Matrix4x4f TextureBiasMatrix()
{
    Matrix4x4f m;
    m.SetIdentity();
    for (int i = 0; i < 3; ++i)
    {
        m.Get(i, i) = 0.5f;
        m.Get(i, 3) = 0.5f;
    }
    return m;
}

Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out = a;
    out *= b;
    return out;
}

// Leaves placeholder matrices behind; the cleared flag makes the atlas loop skip the cascade, so
// its worldToShadow entry stays at the constant matrix.
void DisableCascade(ShadowCascadeInfo& cascade)
{
    cascade.lightMatrix.SetIdentity();
    cascade.projection.SetOrtho(-1, 1, -1, 1, 0.1f, 10);
    cascade.enabled = false;
}

bool IsEmptyBox(const AABB& box)
{
    // Negating the whole test makes a NaN extent count as empty too, since a comparison with NaN
    // is false; an inverted box has negative extents and is caught the same way.
    return !(box.m_Extent.x >= 0.0f && box.m_Extent.y >= 0.0f && box.m_Extent.z >= 0.0f) || std::isinf(box.m_Extent.x);
}

// A sample outside every cascade lands at the far depth.
Matrix4x4f FarDepthMatrix(bool reversedZ)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = 0.0f;
    m.Get(3, 3) = 1.0f;
    if (reversedZ)
        m.Get(2, 3) = 1.0f;
    return m;
}
} // namespace

bool ComputeShadowCasterFitBox(const AABB* casterBoxes, int32_t count, const Plane cameraPlanes[6], bool directional,
                               AABB& box)
{
    if (count <= 0)
        return false;
    const float inf = std::numeric_limits<float>::infinity();
    MinMaxAABB inView(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
    MinMaxAABB outOfView = inView;
    bool anyInView = false;
    for (int32_t i = 0; i < count; ++i)
    {
        // For another kind of light the frustum test is not run and the boxes all land in
        // outOfView, which becomes the result through the fallback below.
        const bool visible = directional && IntersectAABBFrustum(casterBoxes[i], cameraPlanes);
        MinMaxAABB& target = visible ? inView : outOfView;
        target.Encapsulate(casterBoxes[i].GetMin());
        target.Encapsulate(casterBoxes[i].GetMax());
        anyInView = anyInView || visible;
    }
    if (!anyInView)
        inView = outOfView;
    box = AABB(inView.GetCenter(), inView.GetExtent());
    return true;
}

void FitDirectionalShadowCascades(const DirectionalCascadeFitInput& in, DirectionalCascadeFit& fit)
{
    static const int kGrid[5][2] = {{1, 1}, {1, 1}, {2, 1}, {1, 1}, {2, 2}};
    // Clamping keeps the count a valid row of kGrid; row 0 is a filler. The grid sets how many
    // cascades are fitted: a count of 4 in a 2048 x 2048 map gives 2 x 2 tiles of 1024 x 1024.
    const int count = std::clamp(in.cascadeCount, 1, 4);
    fit.gridColumns = kGrid[count][0];
    fit.gridRows = kGrid[count][1];
    fit.tileWidth = in.width / fit.gridColumns;
    fit.tileHeight = in.height / fit.gridRows;
    fit.cascadesUsed = 0;
    // All four entries are filled first, because disabled cascades and unused slots are not
    // written again below.
    for (Matrix4x4f& m : fit.worldToShadow)
        m = FarDepthMatrix(in.reversedZ);

    const Vector3f centre = in.casterBox.m_Center;
    const float radius = Magnitude(in.casterBox.m_Extent);
    const bool stable = in.shadowProjection == 1;
    const Matrix4x4f bias = TextureBiasMatrix();
    const float depthRange = in.farPlane - in.nearPlane;
    dynamic_array<Vector3f> points(kMemTempAlloc);

    for (int row = 0; row < fit.gridRows; ++row)
    {
        for (int column = 0; column < fit.gridColumns; ++column)
        {
            const int k = fit.cascadesUsed;
            ShadowCascadeInfo& cascade = fit.cascades[k];
            cascade = ShadowCascadeInfo();
            cascade.worldToTexture.SetIdentity();
            fit.cascadesUsed += 1;
            auto finish = [&]()
            {
                fit.splitSpheres[k] = Vector4f(cascade.sphereCentre.x, cascade.sphereCentre.y, cascade.sphereCentre.z,
                                               cascade.sphereRadius * cascade.sphereRadius);
            };
            if (IsEmptyBox(in.casterBox) || depthRange <= 0.0f)
            {
                DisableCascade(cascade);
                finish();
                continue;
            }

            // Stable fit covers the shadow range with spheres, which reach further along the view than the
            // frustum's depth: the slices run over a fraction f of it.
            float f = 1.0f;
            Matrix4x4f inverseProjection;
            bool cameraSpace = false;
            if (stable && in.cameraProjection.InvertFull(inverseProjection))
            {
                const Matrix4x4f& m = inverseProjection;
                const float w = m[3] + m[7] + m[11] + m[15];
                if (std::fabs(w) > 1e-7f)
                {
                    const Vector3f p(m[0] + m[4] + m[8] + m[12], m[1] + m[5] + m[9] + m[13],
                                     m[2] + m[6] + m[10] + m[14]);
                    // t is the far corner's squared distance over the squared far plane. f is the
                    // larger root of t*f*f - 2*s*f + s*s = (1-s)*(1-s): in a perspective view, the
                    // depth where the frustum's edge meets a sphere centred s along the view with
                    // radius 1-s, in units of the shadow distance. With s = 0.5 and t = 1.5, f is
                    // (0.5 + 0.5) / 1.5, about 0.67.
                    const float t = SqrMagnitude(p / w) / (in.farPlane * in.farPlane);
                    const float s = GetCascadeSphereFactor(in.fieldOfView, in.orthographic);
                    f = (s + std::sqrt(s * s + (1 - s) * (1 - s) * t - s * s * t)) / t;
                    cameraSpace = true;
                }
            }
            // The shadow distance as a share of the near-to-far range: near 0.3, far 1000,
            // distance 150 and f = 1 give about 0.15. It is zero or negative when the shadows end
            // before the near plane.
            const float fraction = (f * in.shadowDistance - in.nearPlane) / depthRange;
            if (fraction <= 1e-5f)
            {
                DisableCascade(cascade);
                finish();
                continue;
            }
            const float t0 = fraction * in.splitFractions[k];
            const float t1 = fraction * in.splitFractions[k + 1];
            cascade.splitNear = in.nearPlane + depthRange * t0;
            cascade.splitFar = in.nearPlane + depthRange * t1;
            Vector3f corners[8], slice[8];
            GetFrustumCorners(cameraSpace ? inverseProjection : in.inverseCullingMatrix, corners);
            GetFrustumSliceCorners(corners, t0, t1, slice);

            points.clear();
            if (!stable)
            {
                ClipFrustumAndExtrude(slice, in.lightForward, in.casterBounds, points);
                if (points.size() == 0)
                {
                    DisableCascade(cascade);
                    finish();
                    continue;
                }
            }

            // This origin is just a reference for measuring: the box is taken relative to it,
            // MultiplyPoint3 adds it back, and the snapped position then replaces it.
            const Vector3f origin = centre - in.lightForward * (radius * 1.2f);
            Matrix4x4f& light = cascade.lightMatrix;
            light.SetIdentity();
            for (int i = 0; i < 3; ++i)
            {
                light.Get(i, 0) = in.lightRight[i];
                light.Get(i, 1) = in.lightUp[i];
                light.Get(i, 2) = in.lightForward[i];
                light.Get(i, 3) = origin[i];
            }
            const Vector3f axes[3] = {in.lightRight, in.lightUp, in.lightForward};
            Vector3f boxMin, boxMax;
            if (!stable)
            {
                const float inf = std::numeric_limits<float>::infinity();
                boxMin = Vector3f(inf, inf, inf);
                boxMax = -boxMin;
                for (const Vector3f& p : points)
                    for (int a = 0; a < 3; ++a)
                    {
                        const float d = Dot(p - origin, axes[a]);
                        boxMin[a] = std::min(boxMin[a], d);
                        boxMax[a] = std::max(boxMax[a], d);
                    }
            }
            else
            {
                Vector3f sphereCentre;
                float sphereRadius;
                // The box is built around a sphere, so its size does not change when the camera or
                // the light turns; the texel size then stays constant and the snapping holds.
                GetFrustumBoundingSphere(slice, sphereCentre, sphereRadius);
                cascade.splitFar = std::min(in.shadowDistance, sphereRadius + std::fabs(sphereCentre.z));
                const Vector3f world = cameraSpace ? in.cameraToWorld.MultiplyPoint3(sphereCentre) : sphereCentre;
                cascade.sphereCentre = world;
                cascade.sphereRadius = sphereRadius;
                for (int a = 0; a < 3; ++a)
                {
                    const float d = Dot(world - origin, axes[a]);
                    boxMin[a] = d - sphereRadius;
                    boxMax[a] = d + sphereRadius;
                }
            }

            Vector3f extent = boxMax - boxMin;
            // Filtering across tiles would bleed into the neighbour: a 10-texel border keeps them apart.
            if (count > 1)
            {
                // The projection is symmetric, so five texels fall on each side. At 100 units over
                // 1024 texels the border adds about 0.98 units; the texel size is taken afterwards
                // to match the widened projection.
                extent.x += extent.x / float(fit.tileWidth) * 10.0f;
                extent.y += extent.y / float(fit.tileHeight) * 10.0f;
            }
            cascade.texelSize = Vector2f(extent.x / float(fit.tileWidth), extent.y / float(fit.tileHeight));

            // Whole texels only: the map's content stays put while the camera moves within a texel.
            const Vector3f world = light.MultiplyPoint3((boxMin + boxMax) * 0.5f);
            // fmod gives the part of the position beyond the last whole texel: 10.37 with a texel
            // of 0.1 leaves 0.07, and the view moves back to 10.3.
            const double sx = std::fmod(double(Dot(world, in.lightRight)), double(cascade.texelSize.x));
            const double sy = std::fmod(double(Dot(world, in.lightUp)), double(cascade.texelSize.y));
            const float halfDepth = extent.z * 0.5f;
            // The eye sits 1.2 half depths before the box's centre, so the box spans 0.2 to 2.2
            // half depths and the planes leave a margin of 0.1. A half depth of 50 puts the box at
            // 10 to 110 and the planes at 5 and 115. An offset of 1 pulls the near plane back by
            // 10 units; negative offsets count as 0.
            cascade.nearPlane = halfDepth * 0.1f - std::max(in.nearPlaneOffset, 0.0f) * 10.0f;
            cascade.farPlane = halfDepth * 2.3f;
            const Vector3f snapped =
                world - in.lightRight * float(sx) - in.lightUp * float(sy) - in.lightForward * (halfDepth * 1.2f);
            for (int i = 0; i < 3; ++i)
                light.Get(i, 3) = snapped[i];

            cascade.projection.SetOrtho(-extent.x * 0.5f, extent.x * 0.5f, -extent.y * 0.5f, extent.y * 0.5f,
                                        cascade.nearPlane, cascade.farPlane);
            // View space looks down -z: the light's forward axis flips.
            Matrix4x4f worldToLight;
            light.InvertFull(worldToLight);
            Matrix4x4f flip;
            flip.SetScale(Vector3f(1, 1, -1));
            cascade.view = Multiply(flip, worldToLight);
            // A copy is flipped: cascade.projection keeps its normal depth, while viewProjection
            // and worldToTexture carry the reversed one, with the near plane at 1 and the far
            // plane at 0 after the bias.
            Matrix4x4f projection = cascade.projection;
            if (in.reversedZ)
                for (int c = 0; c < 4; ++c)
                    projection.Get(2, c) = -projection.Get(2, c);
            cascade.viewProjection = Multiply(projection, cascade.view);
            cascade.worldToTexture = Multiply(bias, cascade.viewProjection);
            cascade.enabled = true;
            finish();
        }
    }
    for (int k = 0; k < fit.cascadesUsed; ++k)
    {
        if (!fit.cascades[k].enabled)
            continue;
        // Tiles fill row by row, as in the fitting loops. Cascade 3 of a 2 x 2 grid is column 1,
        // row 1, so its u of 0.25 becomes 0.25 * 0.5 + 0.5 = 0.625.
        const int column = k % fit.gridColumns;
        const int row = k / fit.gridColumns;
        Matrix4x4f atlas;
        atlas.SetIdentity();
        atlas.Get(0, 0) = 1.0f / float(fit.gridColumns);
        atlas.Get(1, 1) = 1.0f / float(fit.gridRows);
        atlas.Get(0, 3) = float(column) / float(fit.gridColumns);
        atlas.Get(1, 3) = float(row) / float(fit.gridRows);
        fit.worldToShadow[k] = Multiply(atlas, fit.cascades[k].worldToTexture);
    }
}
