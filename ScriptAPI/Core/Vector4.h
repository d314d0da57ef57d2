/*
 * Declares the four-float vector with its inline arithmetic, which works by component and returns
 * new values. It offers two kinds of equality: Equals compares components exactly, while the ==
 * operator accepts vectors that lie close together.
 */
#pragma once
// ZorvaEngine.Vector4: four floats, the engine's Vector4f in place; shader and material values travel in it.

#include "ScriptAPI/Core/Vector3.h"

namespace ZorvaEngine
{
// One literal for every four-float text form of this kind (Vector4 and Quaternion print alike).
constexpr const char* kFourFloatsFormat = "({0:F4}, {1:F4}, {2:F4}, {3:F4})";

struct Vector4
{
    TARVIK_STRUCT(Vector4)

    float x, y, z, w;

    // A plain local declaration leaves the four floats unset; Vector4() with parentheses or braces
    // gives zeros.
    Vector4() = default;
    constexpr Vector4(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);

    int32_t GetHashCode() const;
    bool Equals(Tarvik::Object* other) const;
    bool Equals(const Vector4& other) const { return x == other.x && y == other.y && z == other.z && w == other.w; }
    // The sum runs from x to w; another grouping could change the last bits of the result.
    static float Dot(Vector4 a, Vector4 b) { return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w; }
    float get_magnitude() const;
    float get_sqrMagnitude() const { return Dot(*this, *this); }
    // Drops w without dividing by it.
    static Vector3 ImplicitToVector3(Vector4 v) { return Vector3(v.x, v.y, v.z); }
    operator Vector3() const { return ImplicitToVector3(*this); }
    Tarvik::String* ToString() const;

    static Vector4 get_zero();

    static Vector4 zeroVector, oneVector, positiveInfinityVector, negativeInfinityVector;
};

inline Vector4 operator+(Vector4 a, Vector4 b)
{
    return Vector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline Vector4 operator-(Vector4 a, Vector4 b)
{
    return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline Vector4 operator*(Vector4 a, float d)
{
    return Vector4(a.x * d, a.y * d, a.z * d, a.w * d);
}
inline Vector4 operator/(Vector4 a, float d)
{
    return Vector4(a.x / d, a.y / d, a.z / d, a.w / d);
}
inline bool operator==(Vector4 a, Vector4 b)
{
    // Tests the squared distance against the threshold, which avoids a square root. A NaN in a
    // difference makes the comparison false, so such vectors count as unequal.
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z, dw = a.w - b.w;
    return ((dx * dx + dy * dy) + dz * dz) + dw * dw < kVectorEqualityThreshold;
}
inline bool operator!=(Vector4 a, Vector4 b)
{
    return !(a == b);
}
} // namespace ZorvaEngine
