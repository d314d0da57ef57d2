#pragma once
// The views a local light's shadow map is drawn from: the six faces of a point light's cube and the cone of
// a spot light, and which caster boxes each cube face sees.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

struct PointLightShadowFaces
{
    Matrix4x4f view[6];
    Matrix4x4f projection[6];
    // The world direction each face looks along.
    Vector3f direction[6];
};

// The depth range of a local light's map: near from the light's near plane (at most a tenth, at least 1% of
// the range), far a little past the range for point lights.
float GetLocalShadowNearPlane(float lightNearPlane, float range);

void CalculatePointLightShadowFaces(const Vector3f& lightPosition, float range, float lightNearPlane,
                                    PointLightShadowFaces& faces);
// worldToLocal is the light's; the cone's half angle comes as its cotangent. Returns world to the map's
// [0, 1] texture space.
Matrix4x4f CalculateSpotLightShadowMatrices(const Matrix4x4f& worldToLocal, float spotCotangent, float range,
                                            float lightNearPlane, bool reversedZ, Matrix4x4f& view,
                                            Matrix4x4f& projection);
// Bit j of masks[i] is set when box i touches the side planes of face j.
void CullCastersByCubeFaces(const PointLightShadowFaces& faces, const AABB* boxes, int32_t count, uint8_t* masks);
