#pragma once
// ZorvaEngine.Quaternion: a rotation (x, y, z, w), the engine's Quaternionf in place. Products and the
// rotation of vectors are script arithmetic; blending, Euler, axis-angle and look rotations are engine
// calls. Two rotations are equal when their dot product exceeds 0.999999, so q and -q are not.

#include "ScriptAPI/Core/Vector3.h"

namespace ZorvaEngine
{
struct Quaternion
{
    TARVIK_STRUCT(Quaternion)

    float x, y, z, w;

    Quaternion() = default;
    constexpr Quaternion(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    static Quaternion Inverse(Quaternion rotation);
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    static Quaternion Internal_FromEulerRad(Vector3 euler);
    static Vector3 Internal_ToEulerRad(Quaternion rotation);
    static Quaternion AngleAxis(float angle, Vector3 axis);
    static Quaternion LookRotation(Vector3 forward, Vector3 upwards);
    static Quaternion get_identity();
    static bool IsEqualUsingDot(float dot) { return dot > 0.999999f; }
    static float Dot(Quaternion a, Quaternion b) { return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w; }
    static float Angle(Quaternion a, Quaternion b);
    static Vector3 Internal_MakePositive(Vector3 euler);
    Vector3 get_eulerAngles() const;
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 euler);
    static Quaternion Normalize(Quaternion q);
    void Normalize() { *this = Normalize(*this); }
    Quaternion get_normalized() const { return Normalize(*this); }
    int32_t GetHashCode() const;
    bool Equals(Tarvik::Object* other) const;
    bool Equals(const Quaternion& other) const;
    Tarvik::String* ToString() const;
    Vector3 ToEulerRadA() const { return Internal_ToEulerRad(*this); }
    Vector3 ToEulerRadB() const { return Internal_ToEulerRad(*this); }

    static Quaternion identityQuaternion;
};

inline Quaternion operator*(Quaternion l, Quaternion r)
{
    return Quaternion(l.w * r.x + l.x * r.w + l.y * r.z - l.z * r.y, l.w * r.y + l.y * r.w + l.z * r.x - l.x * r.z,
                      l.w * r.z + l.z * r.w + l.x * r.y - l.y * r.x, l.w * r.w - l.x * r.x - l.y * r.y - l.z * r.z);
}

// The vector rotated by the quaternion; a quaternion that is not of unit length scales as well.
inline Vector3 operator*(Quaternion q, Vector3 v)
{
    const float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return Vector3((1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                   (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
                   (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z);
}

inline bool operator==(Quaternion a, Quaternion b)
{
    return Quaternion::IsEqualUsingDot(Quaternion::Dot(a, b));
}
inline bool operator!=(Quaternion a, Quaternion b)
{
    return !(a == b);
}
} // namespace ZorvaEngine
