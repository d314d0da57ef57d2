#pragma once
// ZorvaEngine.Vector3: three floats, passed by value in scripts and by address to the engine, which reads
// them as its own Vector3f. The equality operators are approximate (squared distance below
// 9.9999994e-11), Equals is exact.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Tarvik
{
class String;
}

namespace ZorvaEngine
{
// The single-precision square of 1e-5: the squared distance below which the operators call vectors equal.
constexpr float kVectorEqualityThreshold = 9.9999994e-11f;
// A vector is scaled to unit length only when it is longer than this.
constexpr float kVectorNormalizeThreshold = 0.00001f;

struct Vector3
{
    TARVIK_STRUCT(Vector3)

    float x, y, z;

    Vector3() = default;
    constexpr Vector3(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
    constexpr Vector3(float inX, float inY) : x(inX), y(inY), z(0.0f) {}

    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);

    static Vector3 Lerp(Vector3 a, Vector3 b, float t);
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
    void Scale(Vector3 scale)
    {
        x *= scale.x;
        y *= scale.y;
        z *= scale.z;
    }
    static Vector3 Cross(Vector3 a, Vector3 b)
    {
        return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }
    int32_t GetHashCode() const;
    bool Equals(Tarvik::Object* other) const;
    bool Equals(const Vector3& other) const { return x == other.x && y == other.y && z == other.z; }
    static Vector3 Normalize(Vector3 value);
    void Normalize() { *this = Normalize(*this); }
    Vector3 get_normalized() const { return Normalize(*this); }
    static float Dot(Vector3 a, Vector3 b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }
    static float Angle(Vector3 from, Vector3 to);
    static float Distance(Vector3 a, Vector3 b);
    static Vector3 ClampMagnitude(Vector3 vector, float maxLength);
    static float Magnitude(Vector3 v);
    float get_magnitude() const { return Magnitude(*this); }
    float get_sqrMagnitude() const { return (x * x + y * y) + z * z; }
    static Vector3 Min(Vector3 a, Vector3 b);
    static Vector3 Max(Vector3 a, Vector3 b);
    Tarvik::String* ToString() const;

    static Vector3 get_zero();
    static Vector3 get_one();
    static Vector3 get_forward();
    static Vector3 get_back();
    static Vector3 get_up();
    static Vector3 get_down();
    static Vector3 get_left();
    static Vector3 get_right();

    // The constants, set once by the class initialisation in this order.
    static Vector3 zeroVector, oneVector, upVector, downVector, leftVector, rightVector, forwardVector, backVector,
        positiveInfinityVector, negativeInfinityVector;
};

inline Vector3 operator+(Vector3 a, Vector3 b)
{
    return Vector3(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline Vector3 operator-(Vector3 a, Vector3 b)
{
    return Vector3(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline Vector3 operator-(Vector3 a)
{
    return Vector3(-a.x, -a.y, -a.z);
}
inline Vector3 operator*(Vector3 a, float d)
{
    return Vector3(a.x * d, a.y * d, a.z * d);
}
inline Vector3 operator*(float d, Vector3 a)
{
    return Vector3(a.x * d, a.y * d, a.z * d);
}
inline Vector3 operator/(Vector3 a, float d)
{
    return Vector3(a.x / d, a.y / d, a.z / d);
}
inline bool operator==(Vector3 a, Vector3 b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return (dx * dx + dy * dy) + dz * dz < kVectorEqualityThreshold;
}
inline bool operator!=(Vector3 a, Vector3 b)
{
    return !(a == b);
}
} // namespace ZorvaEngine
