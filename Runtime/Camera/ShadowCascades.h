#pragma once
// Fitting a directional light's shadow cascades to the camera's view: each cascade covers one depth slice of
// the shadow range, laid out as a tile of the shadow-map atlas, with an orthographic light view that is
// snapped to whole texels so that the shadow's edges do not crawl while the camera moves.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

struct ShadowCascadeInfo
{
    bool enabled = false;
    // Light-to-world: columns right, up, forward and the snapped origin.
    Matrix4x4f lightMatrix;
    Matrix4x4f view;
    Matrix4x4f projection;
    Matrix4x4f viewProjection;
    // World to the cascade's own [0, 1] texture space.
    Matrix4x4f worldToTexture;
    Vector3f sphereCentre{0, 0, 0};
    float sphereRadius = -1e9f;
    // World units per texel.
    Vector2f texelSize{0, 0};
    float splitNear = 0;
    float splitFar = 0;
    float nearPlane = 0;
    float farPlane = 0;
};

struct DirectionalCascadeFitInput
{
    Vector3f lightRight, lightUp, lightForward;
    // The casters' box (centre and half-size) and the box clipped slices are swept through in close fit.
    AABB casterBox;
    MinMaxAABB casterBounds;
    // Close fit slices the culling frustum in world space; stable fit the camera projection in camera space.
    Matrix4x4f inverseCullingMatrix;
    Matrix4x4f cameraProjection;
    Matrix4x4f cameraToWorld;
    float nearPlane, farPlane, shadowDistance, fieldOfView;
    bool orthographic;
    int32_t shadowProjection; // 0 close fit, 1 stable fit
    float nearPlaneOffset;
    bool reversedZ;
    int32_t cascadeCount;
    float splitFractions[5];
    int32_t width, height;
};

struct DirectionalCascadeFit
{
    ShadowCascadeInfo cascades[4];
    // Atlas placement: world to the map's texture space per cascade; zero (but the corner) when disabled.
    Matrix4x4f worldToShadow[4];
    Vector4f splitSpheres[4];
    int32_t gridColumns = 1, gridRows = 1, tileWidth = 0, tileHeight = 0;
    int32_t cascadesUsed = 0;
};

struct Plane;

// The box cascades are fitted to: for a directional light, the casters that touch the camera's culling planes;
// when none does, every caster, so that shadows thrown into the view from outside it still get a map.
// Other lights take every caster. Returns false (box untouched) without casters.
bool ComputeShadowCasterFitBox(const AABB* casterBoxes, int32_t count, const Plane cameraPlanes[6], bool directional,
                               AABB& box);

void FitDirectionalShadowCascades(const DirectionalCascadeFitInput& input, DirectionalCascadeFit& fit);
