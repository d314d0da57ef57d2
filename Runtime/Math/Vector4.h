#pragma once
// Four consecutive floats; also the serialized type name.

#include "Runtime/Math/FloatMath.h"

class Vector4f
{
public:
    float x, y, z, w;

    Vector4f() = default;
    constexpr Vector4f(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }

    bool operator==(const Vector4f& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const Vector4f& o) const { return !(*this == o); }
};

// True when every component differs by at most epsilon; a NaN difference gives false. Setters use it
// to skip redundant updates.
inline bool CompareApproximately4(const Vector4f& a, const Vector4f& b, float epsilon)
{
    for (int i = 0; i < 4; ++i)
    {
        if (!(std::fabs(a[i] - b[i]) <= epsilon))
            return false;
    }
    return true;
}
