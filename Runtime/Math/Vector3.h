#pragma once
// Three consecutive floats (12-byte stride in arrays); also the serialized type name.

#include "Runtime/Math/FloatMath.h"

class Vector3f
{
public:
    float x, y, z;

    Vector3f() = default;
    constexpr Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
    explicit Vector3f(const float* v) : x(v[0]), y(v[1]), z(v[2]) {}

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }

    Vector3f operator+(const Vector3f& o) const { return Vector3f(x + o.x, y + o.y, z + o.z); }
    Vector3f operator-(const Vector3f& o) const { return Vector3f(x - o.x, y - o.y, z - o.z); }
    Vector3f operator-() const { return Vector3f(-x, -y, -z); }
    Vector3f operator*(float s) const { return Vector3f(x * s, y * s, z * s); }
    Vector3f operator/(float s) const { return Vector3f(x / s, y / s, z / s); }
    Vector3f& operator+=(const Vector3f& o) { return *this = *this + o; }
    Vector3f& operator-=(const Vector3f& o) { return *this = *this - o; }
    Vector3f& operator*=(float s) { return *this = *this * s; }
    Vector3f& operator/=(float s) { return *this = *this / s; }
    bool operator==(const Vector3f& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vector3f& o) const { return !(*this == o); }

    static const Vector3f zero;
    static const Vector3f one;
    static const Vector3f infinity;
    static const Vector3f xAxis;
    static const Vector3f yAxis;
    static const Vector3f zAxis;
};

inline Vector3f operator*(float s, const Vector3f& v)
{
    return v * s;
}

inline float Dot(const Vector3f& a, const Vector3f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

inline Vector3f Scale(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z);
}

inline float SqrMagnitude(const Vector3f& v)
{
    return Dot(v, v);
}

inline float Magnitude(const Vector3f& v)
{
    return std::sqrt(Dot(v, v));
}

inline Vector3f Normalize(const Vector3f& v)
{
    return v / Magnitude(v);
}

inline bool CompareApproximately(const Vector3f& a, const Vector3f& b, float epsilon = 0.00001f)
{
    return CompareApproximately(a.x, b.x, epsilon) && CompareApproximately(a.y, b.y, epsilon) &&
           CompareApproximately(a.z, b.z, epsilon);
}

// In place: a normalised, b made a unit vector perpendicular to a.
void OrthoNormalizeVectors(Vector3f& a, Vector3f& b);

// A unit vector perpendicular to the unit vector n.
Vector3f PerpendicularUnitVector(const Vector3f& n);

// Normalises without overflow by dividing through the largest component first. Components within
// epsilon of zero count as zero; an all-zero vector gives (0, 1, 0) with invLength 0 and largest 1.
Vector3f NormalizeByLargestComponent(const Vector3f& v, float& invLength, float& largest, float epsilon);

// As NormalizeByLargestComponent; writes 1/|v| (0 for a vector that counts as zero).
Vector3f NormalizeRobust(const Vector3f& v, float& reciprocalLength, float epsilon);
