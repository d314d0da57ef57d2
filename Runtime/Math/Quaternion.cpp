/*
 * Converts rotations between quaternions, Euler triples and matrices, and blends and compares
 * quaternions. Every path from a matrix ends in MatrixToQuaternion, which expects a pure rotation;
 * ExtractRotation first strips scale, shear or mirroring to meet that. The paths to a matrix share
 * QuaternionToRotation, which expects a unit quaternion. EulerToQuaternion and QuaternionToEuler
 * must agree on each order, so a change to one needs its counterpart and the kOrderInfo row
 * changed too.
 */
#include "Runtime/Math/Quaternion.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Simd/SimdMath.h"
#include "Runtime/Math/Simd/Svd3x3.h"

#include <algorithm>

Quaternionf MultiplyQuaternions3(const Quaternionf& a, const Quaternionf& b, const Quaternionf& c)
{
    // Float products are not associative, so regrouping would change the low bits of the result.
    return (a * b) * c;
}

// Builds one half-angle quaternion per axis and multiplies them with the first-applied axis
// rightmost. For kOrderZXY that is qy * qx * qz: z turns the vector first, then x, then y.
Quaternionf EulerToQuaternion(const Vector3f& euler, int order)
{
    const Quaternionf qx(std::sin(euler.x * 0.5f), 0.0f, 0.0f, std::cos(euler.x * 0.5f));
    const Quaternionf qy(0.0f, std::sin(euler.y * 0.5f), 0.0f, std::cos(euler.y * 0.5f));
    const Quaternionf qz(0.0f, 0.0f, std::sin(euler.z * 0.5f), std::cos(euler.z * 0.5f));
    switch (order)
    {
    case kOrderXYZ:
        return MultiplyQuaternions3(qz, qy, qx);
    case kOrderXZY:
        return MultiplyQuaternions3(qy, qz, qx);
    case kOrderYZX:
        return MultiplyQuaternions3(qx, qz, qy);
    case kOrderYXZ:
        return MultiplyQuaternions3(qz, qx, qy);
    case kOrderZXY:
        return MultiplyQuaternions3(qy, qx, qz);
    case kOrderZYX:
        return MultiplyQuaternions3(qx, qy, qz);
    default:
        return Quaternionf::identity();
    }
}

namespace
{
// The angle functions of the Euler conversion; each order picks one per output component.
float Atan2Angle(float y, float x)
{
    return std::atan2(y, x);
}

float AsinAngle(float sign, float v)
{
    // Rounding can push the doubled sine term a hair past 1, where asin would give NaN.
    return sign * std::asin(Clamp(v, -1.0f, 1.0f));
}

float ZeroAngle(float, float)
{
    return 0.0f;
}

enum AngleKind
{
    kAtan2,
    kAsin,
};

// Per order: which component is the asin one, the sign it carries, and which component the
// singular case zeroes (the axis applied first).
struct OrderInfo
{
    int asinComponent;
    float asinSign;
    int zeroedWhenSingular;
};

// Rows are indexed by the RotationOrder value and must stay in enum order. Row 4, ZXY, reads: x
// comes from the asin with its sign flipped, and z is zeroed at gimbal lock.
constexpr OrderInfo kOrderInfo[kRotationOrderCount] = {
    {1, -1.0f, 0}, // XYZ
    {2, 1.0f, 0},  // XZY
    {2, -1.0f, 1}, // YZX
    {0, 1.0f, 1},  // YXZ
    {0, -1.0f, 2}, // ZXY
    {1, 1.0f, 2},  // ZYX
};
} // namespace

// Reads the angles off entries of the rotation matrix that q stands for, without building it. For
// ZXY and a quarter turn about x, x = w = 0.7071, so t = -0.5 and the singular branch runs: x =
// -asin(-1) = pi/2, z = 0 and y = atan2(0, 0.25) = 0.
Vector3f QuaternionToEuler(const Quaternionf& q, int order)
{
    // The order indexes kOrderInfo further down, so a value out of range has to leave here.
    if (order < 0 || order >= kRotationOrderCount)
        return Vector3f::zero;

    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float xx = x * x, yy = y * y, zz = z * z, ww = w * w;
    const float xy = x * y, xz = x * z, xw = x * w, yz = y * z, yw = y * w, zw = z * w;

    // The sine term of the middle axis and the (y, x) arguments of each atan2 component, regular and
    // singular.
    float t = 0.0f;
    // Only the rows of the two atan2 components get filled; the asin component's row stays 0 and
    // the loop at the end does not read it.
    float args[3][2] = {};
    float singular[2] = {};
    switch (order)
    {
    case kOrderXYZ:
        t = xz - yw;
        args[0][0] = 2.0f * (yz + xw), args[0][1] = ww - xx - yy + zz;
        args[2][0] = 2.0f * (xy + zw), args[2][1] = ww + xx - yy - zz;
        singular[0] = t * (xw - yz) + (yz + xw) * (xz + yw);
        singular[1] = (yz + xw) * (xw - yz) - t * (xz + yw);
        break;
    case kOrderXZY:
        t = xy + zw;
        args[0][0] = 2.0f * (xw - yz), args[0][1] = ww - xx + yy - zz;
        args[1][0] = 2.0f * (yw - xz), args[1][1] = ww + xx - yy - zz;
        singular[0] = t * (yz + xw) + (xw - yz) * (xy - zw);
        singular[1] = (xw - yz) * (yz + xw) - t * (xy - zw);
        break;
    case kOrderYZX:
        t = xy - zw;
        args[0][0] = 2.0f * (yz + xw), args[0][1] = ww - xx + yy - zz;
        args[1][0] = 2.0f * (xz + yw), args[1][1] = ww + xx - yy - zz;
        singular[0] = t * (yw - xz) + (xz + yw) * (xy + zw);
        singular[1] = (xz + yw) * (yw - xz) - t * (xy + zw);
        break;
    case kOrderYXZ:
        t = yz + xw;
        args[1][0] = 2.0f * (yw - xz), args[1][1] = ww - xx - yy + zz;
        args[2][0] = 2.0f * (zw - xy), args[2][1] = ww - xx + yy - zz;
        singular[0] = t * (xz + yw) + (yw - xz) * (yz - xw);
        singular[1] = (yw - xz) * (xz + yw) - t * (yz - xw);
        break;
    case kOrderZXY:
        t = yz - xw;
        args[1][0] = 2.0f * (xz + yw), args[1][1] = ww - xx - yy + zz;
        args[2][0] = 2.0f * (xy + zw), args[2][1] = ww - xx + yy - zz;
        singular[0] = (xy + zw) * (yz + xw) + (xw - yz) * (xy - zw);
        singular[1] = (xw - yz) * (yz + xw) - (xy + zw) * (xy - zw);
        break;
    case kOrderZYX:
        t = xz + yw;
        args[0][0] = 2.0f * (xw - yz), args[0][1] = ww - xx - yy + zz;
        args[2][0] = 2.0f * (zw - xy), args[2][1] = ww + xx - yy - zz;
        singular[0] = t * (xy + zw) + (zw - xy) * (xz - yw);
        singular[1] = (zw - xy) * (xy + zw) - t * (xz - yw);
        break;
    }

    const OrderInfo& info = kOrderInfo[order];
    // NaN takes the singular branch too.
    const bool regular = std::fabs(t) < 0.499999f;
    Vector3f result;
    for (int i = 0; i < 3; ++i)
    {
        if (i == info.asinComponent)
            result[i] = AsinAngle(info.asinSign, 2.0f * t);
        else if (regular)
            result[i] = Atan2Angle(args[i][0], args[i][1]);
        else if (i == info.zeroedWhenSingular)
            result[i] = ZeroAngle(0.0f, 0.0f);
        else
            // The remaining atan2 component carries the whole rotation about the two parallel axes.
            result[i] = Atan2Angle(singular[0], singular[1]);
    }
    return result;
}

namespace
{
// Writes three floats through each column pointer, so the caller sets the column stride. A quarter
// turn about z (z = w = 0.7071) gives zz = wz = 1 and col0 = (0, 1, 0): x maps to y. A zero q
// gives the identity.
void QuaternionToRotation(const Quaternionf& q, float* col0, float* col1, float* col2)
{
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    col0[0] = 1.0f - (yy + zz);
    col0[1] = xy + wz;
    col0[2] = xz - wy;
    col1[0] = xy - wz;
    col1[1] = 1.0f - (xx + zz);
    col1[2] = yz + wx;
    col2[0] = xz + wy;
    col2[1] = yz - wx;
    col2[2] = 1.0f - (xx + yy);
}
} // namespace

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& out)
{
    float* m = out.m_Data;
    // Columns start four floats apart and the helper leaves the fourth float of each alone, so the
    // bottom row and the translation are filled here.
    QuaternionToRotation(q, m, m + 4, m + 8);
    m[3] = m[7] = m[11] = 0.0f;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
}

void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out)
{
    float* m = out.m_Data;
    QuaternionToRotation(q, m, m + 3, m + 6);
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q)
{
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0f)
    {
        // For a rotation the trace is 4w^2 - 1, so s is 2w and exceeds 1 here, which keeps the
        // division below accurate. The identity has trace 3: s = 2, w = 1.
        float s = std::sqrt(trace + 1.0f);
        q.w = s * 0.5f;
        s = 0.5f / s;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * s;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * s;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * s;
    }
    else
    {
        static constexpr int kNext[3] = {1, 2, 0};
        // Here w may be near 0, so the largest of x, y and z, marked by the largest diagonal
        // entry, is found first and divided by instead. A half turn about y has diagonal (-1, 1,
        // -1): i = 1, s = 2, y = 1 and the rest 0.
        int i = m.Get(1, 1) > m.Get(0, 0) ? 1 : 0;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        // Taking j and k cyclically after i keeps the sign of the difference that gives w right
        // for each i.
        const int j = kNext[i], k = kNext[j];
        float s = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        q[i] = s * 0.5f;
        s = 0.5f / s;
        q.w = (m.Get(k, j) - m.Get(j, k)) * s;
        q[j] = (m.Get(j, i) + m.Get(i, j)) * s;
        q[k] = (m.Get(k, i) + m.Get(i, k)) * s;
    }
    // Absorbs rounding; it cannot undo scale in m, which would already have skewed the components
    // against each other.
    q = Normalize(q);
}

Quaternionf Matrix4x4ToQuaternion(const Matrix4x4f& m)
{
    Matrix3x3f m3;
    m3.FromMatrix4x4(m);
    Quaternionf q;
    MatrixToQuaternion(m3, q);
    return q;
}

Quaternionf ExtractRotation(const Matrix4x4f& m)
{
    Vector3f c[3] = {m.GetAxisX(), m.GetAxisY(), m.GetAxisZ()};
    float det = Dot(Cross(c[0], c[1]), c[2]);

    bool usable = std::fabs(1.0f - det) < 1e-6f;
    // The determinant guard keeps zero-length columns away from the reciprocal square root. A tiny
    // uniform scale such as 0.005 (determinant 1.25e-7) therefore goes to the SVD too.
    if (!usable && std::fabs(det) > 1e-6f)
    {
        Vector3f scaled[3];
        for (int i = 0; i < 3; ++i)
            scaled[i] = c[i] * RsqrtRefined(SqrMagnitude(c[i]));
        // Unit columns have determinant 1 only when perpendicular and right-handed, so this
        // rejects shear and mirroring. Scale (2, 3, 4) passes; scale (-1, 1, 1) stays at -1 and
        // fails.
        det = Dot(Cross(scaled[0], scaled[1]), scaled[2]);
        if (std::fabs(1.0f - det) < 1e-6f)
        {
            std::copy(scaled, scaled + 3, c);
            usable = true;
        }
    }

    Matrix3x3f rotation;
    if (usable)
    {
        for (int i = 0; i < 3; ++i)
            rotation.SetColumn(i, c[i]);
    }
    else
    {
        // Nearly singular, mirrored or sheared beyond what column scaling repairs.
        Matrix3x3f block;
        block.FromMatrix4x4(m);
        QuaternionToMatrix3x3(SvdRotation3x3(block), rotation);
    }
    Quaternionf q;
    MatrixToQuaternion(rotation, q);
    return q;
}

bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf& q)
{
    Matrix3x3f basis;
    if (!LookRotationToMatrix(forward, up, basis))
        return false;
    MatrixToQuaternion(basis, q);
    return true;
}

Quaternionf FromToRotationQuaternion(const Vector3f& from, const Vector3f& to)
{
    Matrix3x3f m;
    FromToRotation(from, to, m);
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return q;
}

Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2In, float t)
{
    Quaternionf q2 = q2In;
    float d = Dot(q1, q2);
    // q and -q are the same rotation, and flipping one picks the shorter arc. At t = 1 the result
    // is then -q2In.
    if (d < 0.0f)
    {
        d = -d;
        q2 = -q2;
    }
    if (d < 0.95f)
    {
        // d lies in [0, 0.95) here, so acos is defined and the sine is at least about 0.31. With d
        // = 0 and t = 0.5 both weights are 0.7071.
        const float angle = std::acos(d);
        const float invSin = 1.0f / std::sin(angle);
        return (q1 * std::sin((1.0f - t) * angle) + q2 * std::sin(t * angle)) * invSin;
    }
    // Nearly parallel: normalised linear interpolation avoids dividing by a tiny sine.
    return Normalize(q1 + (q2 - q1) * t);
}

float AngleBetween(const Quaternionf& q1, const Quaternionf& q2)
{
    // The absolute value treats q and -q as one rotation, and min keeps rounding from leaving the
    // domain of acos. A dot of 0.7071 gives 2 * pi/4 = pi/2.
    return 2.0f * std::acos(std::min(std::fabs(Dot(q1, q2)), 1.0f));
}
