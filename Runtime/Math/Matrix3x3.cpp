/*
 * Implements 3x3 matrix arithmetic and builds rotations from direction vectors. Inversion goes
 * through the 4x4 elimination, and the remaining operations work on the nine column-major floats
 * directly. The two rotation builders handle degenerate directions before they divide by a length.
 */
#include "Runtime/Math/Matrix3x3.h"

#include "Runtime/Math/Matrix4x4.h"

#include <utility>

// Constant initialisation lets initialisers of other static objects read these values whatever the
// order they run in.
constinit const Matrix3x3f Matrix3x3f::identity(1, 0, 0, 0, 1, 0, 0, 0, 1);
constinit const Matrix3x3f Matrix3x3f::zero(0, 0, 0, 0, 0, 0, 0, 0, 0);

Matrix3x3f& Matrix3x3f::FromMatrix4x4(const Matrix4x4f& m)
{
    // Skips indices 3, 7 and 11, the bottom row of the 4x4 matrix.
    static constexpr int kBlock[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    for (int i = 0; i < 9; ++i)
        m_Data[i] = m.m_Data[kBlock[i]];
    return *this;
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    return *this = identity;
}

Matrix3x3f& Matrix3x3f::Scale(const Vector3f& s)
{
    for (int r = 0; r < 3; ++r)
    {
        m_Data[r] *= s.x;
        m_Data[3 + r] *= s.y;
        m_Data[6 + r] *= s.z;
    }
    return *this;
}

float Matrix3x3f::GetDeterminant() const
{
    const float* m = m_Data;
    return m[0] * m[4] * m[8] + m[3] * m[7] * m[2] + m[6] * m[1] * m[5] - m[2] * m[4] * m[6] - m[8] * m[3] * m[1] -
           m[0] * m[7] * m[5];
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

bool Matrix3x3f::Invert()
{
    Matrix4x4f m;
    m.FromMatrix3x3(*this);
    // InvertFull allows its output to be its source. On failure it leaves zeros, which the copy
    // back carries into this matrix.
    bool ok = m.InvertFull(m);
    FromMatrix4x4(m);
    return ok;
}

bool Matrix3x3f::InvertTranspose()
{
    bool ok = Invert();
    Transpose();
    return ok;
}

Matrix3x3f operator*(const Matrix3x3f& a, const Matrix3x3f& b)
{
    // The separate result lets either operand be the destination, as operator*= needs.
    Matrix3x3f out;
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            out.Get(r, c) = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c);
    }
    return out;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& other)
{
    return *this = *this * other;
}

void FromToRotation(const Vector3f& from, const Vector3f& to, Matrix3x3f& out)
{
    const double e =
        static_cast<double>(from.x) * to.x + static_cast<double>(from.y) * to.y + static_cast<double>(from.z) * to.z;
    // Nearly equal vectors have a cross product close to zero, and the general formula divides by
    // its squared length.
    if (e > 0.999999)
    {
        out.SetIdentity();
        return;
    }
    if (e < -0.999999)
    {
        // Opposite vectors: a half turn about an axis perpendicular to from.
        Vector3f left = Cross(from, Vector3f(1.0f, 0.0f, 0.0f));
        // Crossing with the x axis leaves only from's y and z parts, so a from along x needs the y
        // axis instead.
        if (from.y * from.y + from.z * from.z < 0.000001f)
            left = Cross(from, Vector3f(0.0f, 1.0f, 0.0f));
        left = Normalize(left);
        const Vector3f up = Cross(left, from);
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
                out.Get(r, c) = up[r] * up[c] - from[r] * from[c] - left[r] * left[c];
        }
        return;
    }
    const Vector3f v = Cross(from, to);
    const float ef = static_cast<float>(e);
    // For unit vectors this equals 1 / (1 + e). The loop writes the symmetric part, and the lines
    // after it add the antisymmetric part. Turning x into y gives e = 0, v = (0, 0, 1) and h = 1,
    // and column 0 becomes (0, 1, 0).
    const float h = (1.0f - ef) / Dot(v, v);
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            out.Get(r, c) = h * v[r] * v[c] + (r == c ? ef : 0.0f);
    }
    out.Get(1, 0) += v.z;
    out.Get(0, 1) -= v.z;
    out.Get(0, 2) += v.y;
    out.Get(2, 0) -= v.y;
    out.Get(2, 1) += v.x;
    out.Get(1, 2) -= v.x;
}

bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f& out)
{
    const float length = Magnitude(forward);
    if (length < 0.00001f)
    {
        out.SetIdentity();
        return false;
    }
    const Vector3f z = forward / length;
    // A zero up, or one parallel to forward, gives no usable x axis and fails below.
    Vector3f x = Cross(up, z);
    const float xLength = Magnitude(x);
    if (xLength < 0.00001f)
    {
        out.SetIdentity();
        return false;
    }
    x /= xLength;
    // Up is rebuilt, so it need not be perpendicular to forward: (0, 1, 1) with forward (0, 0, 1)
    // gives y = (0, 1, 0).
    const Vector3f y = Cross(z, x);
    if (std::fabs(SqrMagnitude(y) - 1.0f) > 0.000001f)
        return false;
    out.SetColumn(0, x);
    out.SetColumn(1, y);
    out.SetColumn(2, z);
    return true;
}
