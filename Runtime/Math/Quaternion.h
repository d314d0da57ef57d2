#pragma once
// Quaternions (x, y, z, w; w is the scalar part) and the scalar rotation conversions between
// quaternions, Euler angles and rotation matrices. q1 * q2 applies q2 first. Angles are radians.

#include "Runtime/Math/Vector3.h"

class Matrix3x3f;
class Matrix4x4f;

class Quaternionf
{
public:
    float x, y, z, w;

    Quaternionf() = default;
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    static constexpr Quaternionf identity() { return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f); }

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }

    Quaternionf operator+(const Quaternionf& o) const { return Quaternionf(x + o.x, y + o.y, z + o.z, w + o.w); }
    Quaternionf operator-(const Quaternionf& o) const { return Quaternionf(x - o.x, y - o.y, z - o.z, w - o.w); }
    Quaternionf operator-() const { return Quaternionf(-x, -y, -z, -w); }
    Quaternionf operator*(float s) const { return Quaternionf(x * s, y * s, z * s, w * s); }
    bool operator==(const Quaternionf& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const Quaternionf& o) const { return !(*this == o); }
};

// Hamilton product: a * b applies b first.
inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                       a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

inline float Dot(const Quaternionf& a, const Quaternionf& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

inline float Magnitude(const Quaternionf& q)
{
    return std::sqrt(Dot(q, q));
}

inline Quaternionf Normalize(const Quaternionf& q)
{
    return q * (1.0f / Magnitude(q));
}

inline Quaternionf Conjugate(const Quaternionf& q)
{
    return Quaternionf(-q.x, -q.y, -q.z, q.w);
}

// q * v * q^-1 for a unit q.
inline Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    Quaternionf r = q * Quaternionf(v.x, v.y, v.z, 0.0f) * Conjugate(q);
    return Vector3f(r.x, r.y, r.z);
}

inline bool CompareApproximately(const Quaternionf& a, const Quaternionf& b, float epsilon = 0.00001f)
{
    return CompareApproximately(a.x, b.x, epsilon) && CompareApproximately(a.y, b.y, epsilon) &&
           CompareApproximately(a.z, b.z, epsilon) && CompareApproximately(a.w, b.w, epsilon);
}

// Order in which the axis rotations of an Euler triple are applied to a vector, first to last.
enum RotationOrder
{
    kOrderXYZ = 0,
    kOrderXZY = 1,
    kOrderYZX = 2,
    kOrderYXZ = 3,
    kOrderZXY = 4, // the engine's own order
    kOrderZYX = 5,
    kRotationOrderCount = 6,
};

constexpr int kDefaultRotationOrder = kOrderZXY;

// A * B * C, A * B formed first.
Quaternionf MultiplyQuaternions3(const Quaternionf& a, const Quaternionf& b, const Quaternionf& c);

// No normalisation. An order outside 0..5 gives the identity.
Quaternionf EulerToQuaternion(const Vector3f& euler, int order = kDefaultRotationOrder);

// q is expected to be of unit length. At gimbal lock the first-applied axis comes back as 0; an order
// outside 0..5 gives (0, 0, 0).
Vector3f QuaternionToEuler(const Quaternionf& q, int order = kDefaultRotationOrder);

// q is not normalised.
void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& out);
void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out);

// Unit quaternion of a rotation block.
void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q);
Quaternionf Matrix4x4ToQuaternion(const Matrix4x4f& m);

// Unit quaternion of the rotation in a 3x3 block that may carry scale, shear or mirroring.
Quaternionf ExtractRotation(const Matrix4x4f& m);

// False (q untouched) when forward or cross(up, forward) is too short to build a basis.
bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf& q);

Quaternionf FromToRotationQuaternion(const Vector3f& from, const Vector3f& to);

// Takes the shorter arc; t is not clamped and the result is normalised only on the near-linear branch.
Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2, float t);

// Radians between two rotations.
float AngleBetween(const Quaternionf& q1, const Quaternionf& q2);
