#pragma once
// Shadow-caster culling: the planes that bound the space from which a renderer can throw a shadow into a
// camera's view, for one light. A caster outside any of them can never darken a visible pixel.

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

enum
{
    kMaxShadowCasterCullingPlanes = 10,
};

// Planes are left, right, bottom, top, near, far, inside where Dot(n, p) + d >= 0. `lightVector` is the
// direction a directional light travels, or a local light's position. Excluded planes give no plane of their
// own and no silhouette edge. nearScale and farScale move a perspective camera's near and far edge points
// along their rays (the far plane of the culling matrix rarely is the shadow distance). Returns the count.
int CalculateShadowCasterCullingPlanes(bool orthographic, const Plane planes[6], const Matrix4x4f& inverseCullingMatrix,
                                       const Vector3f& cameraPosition, int32_t lightType, const Vector3f& lightVector,
                                       Plane outPlanes[kMaxShadowCasterCullingPlanes], const bool planeExcluded[6],
                                       float nearScale, float farScale);

struct AABB;
struct DirectionalCascadeFit;

// The camera's side of a directional light's per-cascade caster culling.
struct CascadeCasterCullInput
{
    // Left, right, bottom, top, near, far; the far plane at the shadow distance.
    Plane shadowCullingPlanes[6];
    Matrix4x4f inverseCullingMatrix;
    Vector3f cameraPosition;
    bool orthographic;
    float nearPlane, farPlane, shadowDistance;
    Vector3f lightRight, lightUp, lightForward;
    int32_t shadowProjection; // 0 close fit, 1 stable fit
};

// The planes of each enabled cascade's slice for the light (empty for a single stable-fit cascade).
struct CascadeCasterPlanes
{
    Plane planes[4][kMaxShadowCasterCullingPlanes];
    int32_t counts[4] = {};
};

// Bit j of masks[i]: caster box i can throw a shadow into cascade j. Close fit starts every caster in every
// cascade; stable fit tests the caster, swept along the light to the view's border, against the cascade
// spheres. With two or more enabled cascades, a cascade's own planes clear what they reject.
void CullCastersByCascades(const CascadeCasterCullInput& input, const DirectionalCascadeFit& fit, int32_t cascadeCount,
                           const AABB* boxes, int32_t count, uint8_t* masks, CascadeCasterPlanes& splitPlanes);
// One list per split of the indices whose mask has the split's bit.
void CombineSplitCasterLists(const uint8_t* masks, const int32_t* indices, int32_t count, int32_t splitCount,
                             dynamic_array<int32_t>* lists);
