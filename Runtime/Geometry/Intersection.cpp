#include "Runtime/Geometry/Intersection.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

#include <algorithm>
#include <cmath>

bool AABBContainsAABB(const AABB& inner, const AABB& outer)
{
    const Vector3f innerMin = inner.GetMin(), innerMax = inner.GetMax();
    const Vector3f outerMin = outer.GetMin(), outerMax = outer.GetMax();
    for (int i = 0; i < 3; ++i)
    {
        if (innerMin[i] < outerMin[i] || innerMax[i] > outerMax[i])
            return false;
    }
    return true;
}

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
    {
        if (!(std::fabs(b.m_Center[i] - a.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    }
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
    {
        if (!(std::fabs(b.m_Center[i] - a.m_Center[i]) <= a.m_Extent[i] + b.m_Extent[i]))
            return false;
    }
    return true;
}

bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b)
{
    for (int i = 0; i < 3; ++i)
    {
        if (a.m_Min[i] > b.m_Max[i] || a.m_Max[i] < b.m_Min[i])
            return false;
    }
    return true;
}

bool IntersectionOfMinMaxAABBs(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& result)
{
    if (!IntersectMinMaxAABB(a, b))
        return false;
    for (int i = 0; i < 3; ++i)
    {
        result.m_Min[i] = std::max(a.m_Min[i], b.m_Min[i]);
        result.m_Max[i] = std::min(a.m_Max[i], b.m_Max[i]);
    }
    return true;
}

float SqrDistancePointAABB(const Vector3f& point, const AABB& box)
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float outside = std::max(std::fabs(point[i] - box.m_Center[i]) - box.m_Extent[i], 0.0f);
        sum += outside * outside;
    }
    return sum;
}

bool IntersectSphereAABB(const Sphere& sphere, const AABB& box)
{
    return SqrDistancePointAABB(sphere.center, box) < sphere.radius * sphere.radius;
}

bool DiscsInsideSphere(const Vector3f& p1, const Vector3f& p2, float discRadius, const Sphere& sphere)
{
    const float r2 = sphere.radius * sphere.radius;
    const float a2 = discRadius * discRadius;
    return r2 > a2 + SqrMagnitude(sphere.center - p1) && r2 > a2 + SqrMagnitude(sphere.center - p2);
}

float DistanceBehindPlanes(const Vector3f& point, const Plane* planes, int count)
{
    bool behind = false;
    float largest = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const float d = planes[i].GetDistanceToPoint(point);
        if (d < 0.0f && (!behind || d > largest))
        {
            largest = d;
            behind = true;
        }
    }
    return behind ? -largest : 0.0f;
}

namespace
{
// The box lies wholly behind the plane.
inline bool BoxBehindPlane(const AABB& box, const Plane& p)
{
    const float reach = std::fabs(p.normal.x) * box.m_Extent.x + std::fabs(p.normal.y) * box.m_Extent.y +
                        std::fabs(p.normal.z) * box.m_Extent.z;
    return Dot(p.normal, box.m_Center) + p.distance + reach < 0.0f;
}
} // namespace

bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (BoxBehindPlane(box, planes[i]))
            return false;
    }
    return true;
}

bool IntersectAABBFrustum(const AABB& box, const Plane planes[6])
{
    return IntersectAABBPlanes(box, planes, 6);
}

bool IntersectAABBPlanesMask(const AABB& box, const Plane* planes, uint32_t mask)
{
    for (int k = 0; mask != 0; ++k, mask >>= 1)
    {
        if ((mask & 1u) && BoxBehindPlane(box, planes[k]))
            return false;
    }
    return true;
}

bool IntersectAABBOptimizedPlanes(const AABB& box, const OptimizedPlanes* blocks, int planeCount)
{
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    for (int b = 0; b < planeCount / 4; ++b)
    {
        const OptimizedPlanes& p = blocks[b];
        bool rejected = false;
        for (int lane = 0; lane < 4; ++lane)
        {
            const float value = p.nx[lane] * c.x + p.ny[lane] * c.y + p.nz[lane] * c.z + p.d[lane] +
                                std::fabs(p.nx[lane]) * e.x + std::fabs(p.ny[lane]) * e.y + std::fabs(p.nz[lane]) * e.z;
            rejected |= value < 0.0f;
        }
        if (rejected)
            return false;
    }
    return true;
}

bool IntersectSphereOptimizedPlanes(const Sphere& sphere, const OptimizedPlanes* blocks, int planeCount)
{
    const Vector3f& c = sphere.center;
    for (int b = 0; b < planeCount / 4; ++b)
    {
        const OptimizedPlanes& p = blocks[b];
        bool rejected = false;
        for (int lane = 0; lane < 4; ++lane)
            rejected |= p.nx[lane] * c.x + p.ny[lane] * c.y + p.nz[lane] * c.z + p.d[lane] < -sphere.radius;
        if (rejected)
            return false;
    }
    return true;
}

int PrepareOptimizedPlanes(const Plane* planes, int count, OptimizedPlanes* blocks)
{
    if (count <= 0)
        return 0;
    const int rounded = (count + 3) & ~3;
    for (int i = 0; i < rounded; ++i)
    {
        const Plane& p = planes[std::min(i, count - 1)];
        OptimizedPlanes& block = blocks[i / 4];
        block.nx[i % 4] = p.normal.x;
        block.ny[i % 4] = p.normal.y;
        block.nz[i % 4] = p.normal.z;
        block.d[i % 4] = p.distance;
    }
    return rounded;
}

bool IntersectSphereTransformedAABB(const AABB& localBox, const Matrix4x4f& matrix, uint32_t transformType,
                                    const Sphere& sphere)
{
    const Vector3f translation = matrix.GetPosition();
    const Vector3f axes[3] = {matrix.GetAxisX(), matrix.GetAxisY(), matrix.GetAxisZ()};
    if ((transformType & 2u) == 0)
    {
        // Rotation with uniform scale: take the sphere into the box's space.
        const float k = transformType == 0 ? 1.0f : 1.0f / Magnitude(axes[0]);
        const Vector3f s = sphere.center - translation;
        const Vector3f q(k * k * Dot(axes[0], s), k * k * Dot(axes[1], s), k * k * Dot(axes[2], s));
        const float r = k * sphere.radius;
        return SqrDistancePointAABB(q, localBox) < r * r;
    }

    const Vector3f d = sphere.center - matrix.MultiplyPoint3(localBox.m_Center);
    const float r2 = sphere.radius * sphere.radius;
    if (r2 > SqrMagnitude(d))
        return true;
    float lengths[3];
    Vector3f units[3];
    for (int j = 0; j < 3; ++j)
    {
        lengths[j] = Magnitude(axes[j]);
        units[j] = lengths[j] > 0.0f ? axes[j] / lengths[j] : Vector3f(0.0f, 0.0f, 0.0f);
    }
    const float skew = std::max(
        {std::fabs(Dot(units[0], units[1])), std::fabs(Dot(units[1], units[2])), std::fabs(Dot(units[2], units[0]))});
    if (skew <= 1e-4f)
    {
        float sum = 0.0f;
        for (int j = 0; j < 3; ++j)
        {
            const float t = std::max(std::fabs(Dot(d, units[j])) - std::fabs(localBox.m_Extent[j] * lengths[j]), 0.0f);
            sum += t * t;
        }
        return sum < r2;
    }

    // Skewed axes: the face normals are the rows of the inverse of the unit-axis matrix.
    Matrix3x3f inverse;
    for (int j = 0; j < 3; ++j)
        inverse.SetColumn(j, units[j]);
    if (!inverse.Invert())
        return true;
    float largest = 0.0f;
    for (int j = 0; j < 3; ++j)
    {
        Vector3f n(inverse.Get(j, 0), inverse.Get(j, 1), inverse.Get(j, 2));
        const float length = Magnitude(n);
        n = length < 1e-5f ? Vector3f(0.0f, 0.0f, 0.0f) : n / length;
        const float h = localBox.m_Extent[j] * Dot(axes[j], n);
        largest = std::max(largest, std::max(std::fabs(Dot(d, n)) - std::fabs(h), 0.0f));
    }
    return largest < sphere.radius;
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t)
{
    const float k = Dot(plane.normal, ray.direction);
    if (std::fabs(k) <= 1e-6f)
        return false;
    t = (-Dot(plane.normal, ray.origin) - plane.distance) / k;
    return t > 0.0f;
}

bool IntersectRayPlaneFront(const Ray& ray, const Plane& plane, float& t)
{
    if (Dot(plane.normal, ray.direction) > 0.0f)
        return false;
    return IntersectRayPlane(ray, plane, t);
}

float RaycastNearestPlane(const Ray& ray, const Plane* planes, int count, int& index)
{
    float nearest = -1.0f;
    index = -1;
    for (int i = 0; i < count; ++i)
    {
        float t;
        if (IntersectRayPlaneFront(ray, planes[i], t) && (index < 0 || t < nearest))
        {
            nearest = t;
            index = i;
        }
    }
    return nearest;
}

bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& point)
{
    const Vector3f ab = b - a;
    const float h = Dot(plane.normal, ab);
    if (std::fabs(h) <= 1e-6f)
        return false;
    const float t = (-Dot(plane.normal, a) - plane.distance) / h;
    if (t < 0.0f || t > 1.0f)
        return false;
    point = a + ab * t;
    return true;
}

bool IntersectSegmentLine2D(const Vector2f& p0, const Vector2f& p1, const Vector2f& q0, const Vector2f& q1,
                            Vector2f& point)
{
    const float g = (q1.y - q0.y) * (p1.x - p0.x) - (q1.x - q0.x) * (p1.y - p0.y);
    if (std::fabs(g) <= 1e-6f)
        return false;
    const float t = ((q0.x - p0.x) * (q1.y - q0.y) - (q1.x - q0.x) * (q0.y - p0.y)) / g;
    if (t < -1e-5f || t > 1.0f + 1e-5f)
        return false;
    point = Vector2f(p0.x + (p1.x - p0.x) * t, p0.y + (p1.y - p0.y) * t);
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float* t)
{
    const Vector3f e1 = b - a;
    const Vector3f e2 = c - a;
    const Vector3f pv = Cross(ray.direction, e2);
    const float det = Dot(e1, pv);
    if (std::fabs(det) < 1e-6f)
        return false;
    const Vector3f tv = ray.origin - a;
    const float u = Dot(tv, pv) / det;
    if (u < 0.0f || u > 1.0f)
        return false;
    const Vector3f qv = Cross(tv, e1);
    const float v = Dot(ray.direction, qv) / det;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    const float hit = Dot(e2, qv) / det;
    if (hit < 0.0f)
        return false;
    if (t != nullptr)
        *t = hit;
    return true;
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5f * Magnitude(Cross(b - a, c - a));
}

Vector3f ComputeBarycentric(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const Vector3f n = Cross(b - a, c - a);
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // The two remaining axes in the cyclic order whose 2D cross product is the dropped normal component.
    int i = 0, j = 1;
    float normal = n.z;
    if (ax >= ay && ax >= az)
    {
        i = 1;
        j = 2;
        normal = n.x;
    }
    else if (ay >= az)
    {
        i = 2;
        j = 0;
        normal = n.y;
    }
    const auto cross = [i, j](const Vector3f& u, const Vector3f& v) { return u[i] * v[j] - u[j] * v[i]; };
    const float u = cross(b - p, c - p) / normal;
    const float v = cross(c - p, a - p) / normal;
    return Vector3f(u, v, 1.0f - u - v);
}
