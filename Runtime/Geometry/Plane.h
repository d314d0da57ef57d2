#pragma once
// A plane as normal and distance: a point p lies in front when Dot(normal, p) + distance >= 0. The normal
// is not required to be of unit length.

#include "Runtime/Math/Vector3.h"

struct Plane
{
    Vector3f normal;
    float distance;

    Plane() = default;
    constexpr Plane(const Vector3f& n, float d) : normal(n), distance(d) {}
    constexpr Plane(float a, float b, float c, float d) : normal(a, b, c), distance(d) {}

    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
};

// Four planes stored component-wise (four normal x, four normal y, four normal z, four distances), so that
// one box is tested against four planes at once.
struct OptimizedPlanes
{
    float nx[4];
    float ny[4];
    float nz[4];
    float d[4];
};
