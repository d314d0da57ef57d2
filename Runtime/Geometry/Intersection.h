#pragma once
// Overlap, containment and distance tests of boxes, spheres, planes, rays, segments and triangles, shared by
// renderers, culling, shadows and 2D code. Plane tests answer true when the shape is not rejected (it may
// intersect the volume the planes bound). Free functions without state, single precision.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Vector2.h"

#include <cstdint>

class Matrix4x4f;

struct Sphere
{
    Vector3f center;
    float radius;

    Sphere() = default;
    constexpr Sphere(const Vector3f& c, float r) : center(c), radius(r) {}
};

// Containment, overlap and distance.
bool AABBContainsAABB(const AABB& inner, const AABB& outer);
// Touching boxes do not intersect.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b);
// The overlap box in result when the boxes intersect.
bool IntersectionOfMinMaxAABBs(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& result);
float SqrDistancePointAABB(const Vector3f& point, const AABB& box);
bool IntersectSphereAABB(const Sphere& sphere, const AABB& box);
// Both discs of radius discRadius around p1 and p2 lie inside the sphere.
bool DiscsInsideSphere(const Vector3f& p1, const Vector3f& p2, float discRadius, const Sphere& sphere);
// How far the point lies behind the plane it is least behind; 0 when it is in front of or on every plane.
float DistanceBehindPlanes(const Vector3f& point, const Plane* planes, int count);

// Plane tests for culling. A count of 0 or less accepts.
bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count);
bool IntersectAABBFrustum(const AABB& box, const Plane planes[6]);
// Plane k is tested only when bit k of the mask is set.
bool IntersectAABBPlanesMask(const AABB& box, const Plane* planes, uint32_t mask);
// planeCount is a multiple of 4: the blocks PrepareOptimizedPlanes wrote.
bool IntersectAABBOptimizedPlanes(const AABB& box, const OptimizedPlanes* blocks, int planeCount);
bool IntersectSphereOptimizedPlanes(const Sphere& sphere, const OptimizedPlanes* blocks, int planeCount);
// The world sphere against the local box placed by the matrix; transformType is the matrix's scale class
// bits (bit 1: non-uniform scale).
bool IntersectSphereTransformedAABB(const AABB& localBox, const Matrix4x4f& matrix, uint32_t transformType,
                                    const Sphere& sphere);
// Writes ceil(count / 4) blocks, repeating the last plane in the unused slots; returns count rounded up to
// a multiple of 4.
int PrepareOptimizedPlanes(const Plane* planes, int count, OptimizedPlanes* blocks);

// Rays, segments, triangles.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t);
// Only planes that face the ray.
bool IntersectRayPlaneFront(const Ray& ray, const Plane& plane, float& t);
// The smallest t > 0 over the planes facing the ray and its plane index; -1 and index -1 when none is hit.
float RaycastNearestPlane(const Ray& ray, const Plane* planes, int count, int& index);
bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& point);
// The segment p0-p1 against the unbounded line through q0 and q1.
bool IntersectSegmentLine2D(const Vector2f& p0, const Vector2f& p1, const Vector2f& q0, const Vector2f& q1,
                            Vector2f& point);
// Two-sided; t may be null.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float* t);
float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c);
// The weights of a, b and c for p, computed in the plane of the two axes that remain after dropping the axis
// of the normal's largest component (x before y before z on ties); exact for a point in the triangle's plane.
// A degenerate triangle gives non-finite weights.
Vector3f ComputeBarycentric(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c);
