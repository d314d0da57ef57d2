#pragma once
// Frustum and shadow-volume geometry for camera culling and the shadow passes: frustum corners from an inverse
// view-projection, depth slices, bounding spheres, pyramids, projected screen bounds of polygons and the clip of
// a frustum against the scene bounds extruded toward a light. Free functions; callers own every buffer.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// M (p, 1) without the divide by w.
inline Vector4f MultiplyPoint4(const Matrix4x4f& m, const Vector3f& p)
{
    return Vector4f(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                    m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14], m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15]);
}

// The point divided by w; a point on the w = 0 plane (|w| <= 1e-7) becomes the origin.
Vector3f ProjectHomogeneous(const Vector4f& p);

// Corners in device order: 0 (-1,-1,-1), 1 (+1,-1,-1), 2 (+1,+1,-1), 3 (-1,+1,-1), then the same at z = +1;
// corner i + 4 lies behind corner i.
void GetFrustumCorners(const Matrix4x4f& inverseViewProjection, Vector3f corners[8]);
// Near corners moved a fraction `nearFraction` along each edge, far corners `farFraction`.
void GetFrustumSliceCorners(const Vector3f corners[8], float nearFraction, float farFraction, Vector3f out[8]);
// A sphere holding corners 0, 3, 5 and 7 (the slice's extremes).
void GetFrustumBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius);
// The sphere through four points. Coplanar points have none: returns false and leaves the outputs untouched.
bool GetCircumsphere(const Vector3f points[4], Vector3f& center, float& radius);
// Apex at the pose's origin, then the base at `distance` along its z axis, half-size distance / divisor.
void GetPyramidCorners(const Matrix4x4f& pose, float distance, float divisor, Vector3f corners[5]);
// Device-space box covered by convex polygons (at most 8, 64 vertices each) clipped to w >= 0 and z + w >= 0,
// then clamped to [-1, 1]; the empty box (min +inf, max -inf) when nothing is on screen. Returns false when the
// input is over those limits.
bool GetProjectedBounds(const Vector3f* points, const uint8_t* vertexCounts, int polygonCount, const Matrix4x4f& matrix,
                        MinMaxAABB& bounds);
// Sutherland-Hodgman: the part of the polygon with Dot(n, v) + d >= 0. Returns the output vertex count (at most
// 255); each crossing point made is also appended to `crossings` (when not null, at most 255 per call).
int ClipPolygonByPlane(const Vector3f* polygon, int count, const Plane& plane, Vector3f* out,
                       dynamic_array<Vector3f>* crossings);
// Appends the vertices of the frustum clipped to `bounds`, each followed by the point where the ray from it
// along -direction leaves `bounds` (when it hits).
void ClipFrustumAndExtrude(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& bounds,
                           dynamic_array<Vector3f>& points);
