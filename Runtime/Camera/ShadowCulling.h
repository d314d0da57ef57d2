#pragma once
// Shadow-caster culling: the planes that bound the space from which a renderer can throw a shadow into a
// camera's view, for one light. A caster outside any of them can never darken a visible pixel.

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"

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
