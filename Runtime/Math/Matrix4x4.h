#pragma once
// Column-major 4x4 matrices: element (row r, column c) at index 4c + r, translation at 12, 13, 14.
// A point p maps to M * (p, 1), a direction d to M * (d, 0).

#include "Runtime/Math/Vector3.h"

#include <cstddef>

class Matrix3x3f;
class Quaternionf;

enum ScaleClass
{
    kNoScale = 0,
    kUniformScale = 1,
    kNonUniformScale = 2,
};

// What a projection matrix maps to the clip volume; left, right, bottom and top of a perspective
// projection are measured at the distance zNear.
struct ProjectionExtents
{
    float left, right, bottom, top, zNear, zFar;
};

class Matrix4x4f
{
public:
    float m_Data[16];

    Matrix4x4f() = default;
    // Sixteen values in storage (column-major) order.
    constexpr explicit Matrix4x4f(const float (&data)[16])
        : m_Data{data[0], data[1], data[2],  data[3],  data[4],  data[5],  data[6],  data[7],
                 data[8], data[9], data[10], data[11], data[12], data[13], data[14], data[15]}
    {
    }

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    float Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int i) { return m_Data[i]; }
    float operator[](int i) const { return m_Data[i]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetAxisX() const { return Vector3f(m_Data + 0); }
    Vector3f GetAxisY() const { return Vector3f(m_Data + 4); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data + 8); }
    Vector3f GetPosition() const { return Vector3f(m_Data + 12); }

    Vector3f MultiplyPoint3(const Vector3f& p) const
    {
        return Vector3f(m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12],
                        m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13],
                        m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]);
    }
    Vector3f MultiplyVector3(const Vector3f& d) const
    {
        return Vector3f(m_Data[0] * d.x + m_Data[4] * d.y + m_Data[8] * d.z,
                        m_Data[1] * d.x + m_Data[5] * d.y + m_Data[9] * d.z,
                        m_Data[2] * d.x + m_Data[6] * d.y + m_Data[10] * d.z);
    }

    // Construction: each overwrites all sixteen elements.
    Matrix4x4f& SetIdentity();
    Matrix4x4f& CopyFrom(const Matrix4x4f& other);
    Matrix4x4f& FromMatrix3x3(const Matrix3x3f& m);
    Matrix4x4f& SetScale(const Vector3f& s);
    Matrix4x4f& SetTranslate(const Vector3f& t);
    Matrix4x4f& SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    // Rows 0..2 = x, y, z: the inverse of an orthonormal basis.
    Matrix4x4f& SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetPositionAndBasis(const Vector3f& p, const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetTR(const Vector3f& t, const Quaternionf& q);
    Matrix4x4f& SetTRS(const Vector3f& t, const Quaternionf& q, const Vector3f& s);
    // The inverse of SetTR for a unit q.
    Matrix4x4f& SetTRInverse(const Vector3f& t, const Quaternionf& q);

    // In place, as post-multiplications.
    Matrix4x4f& ScaleAxes(const Vector3f& s);
    Matrix4x4f& Translate(const Vector3f& t);
    Matrix4x4f& Transpose();
    Matrix4x4f& operator*=(const Matrix4x4f& other);

    // Gauss-Jordan with partial pivoting; out may be this matrix. False leaves out all zero.
    bool InvertFull(Matrix4x4f& out) const;
    // Reads rows 0..2 only; out must not be this matrix. False (determinant^2 below 1e-25) leaves out
    // all zero.
    bool InvertAffine(Matrix4x4f& out) const;
    // Evaluated in double precision.
    float GetDeterminant() const;
    ScaleClass ComputeScaleClass(float epsilon) const;
    // Column lengths of the 3x3 block; a mirrored block puts its sign on x.
    Vector3f GetLossyScale() const;

    // Projections: right-handed view space looking down -z, clip depth -1 at zNear and +1 at zFar.
    Matrix4x4f& SetPerspective(float fovYDegrees, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    Matrix4x4f& SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar);
    // Changes only indices 10 and 14.
    Matrix4x4f& AdjustDepthRange(float zNear, float zFar);
    // Orthographic exactly when the projective row is (0, 0, 0, 1).
    bool IsOrthographic() const;
    ProjectionExtents GetProjectionExtents() const;

    static const Matrix4x4f identity;
};

// a = a * b; b may be a itself.
void MultiplyMatrices4x4InPlace(Matrix4x4f& a, const Matrix4x4f& b);

// out = a * b from rows 0..2 of both, row 3 of out = (0, 0, 0, 1); out must not alias a or b.
void MultiplyAffineMatrices(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon);

// Array transforms; nothing happens for count <= 0. Strides are in bytes.
void TransformDirections(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
void TransformDirectionsStrided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride,
                                int count);
void TransformPointsStrided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride,
                            int count);
