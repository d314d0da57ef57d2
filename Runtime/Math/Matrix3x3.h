#pragma once
// Column-major 3x3 matrices: element (row r, column c) at index 3c + r.

#include "Runtime/Math/Vector3.h"

class Matrix4x4f;

class Matrix3x3f
{
public:
    float m_Data[9];

    Matrix3x3f() = default;
    constexpr Matrix3x3f(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                         float m22)
        : m_Data{m00, m10, m20, m01, m11, m21, m02, m12, m22}
    {
    }

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    float Get(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator[](int i) { return m_Data[i]; }
    float operator[](int i) const { return m_Data[i]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetColumn(int c) const { return Vector3f(m_Data + 3 * c); }
    void SetColumn(int c, const Vector3f& v)
    {
        m_Data[3 * c] = v.x;
        m_Data[3 * c + 1] = v.y;
        m_Data[3 * c + 2] = v.z;
    }

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }

    // Copies the upper-left block of m.
    Matrix3x3f& FromMatrix4x4(const Matrix4x4f& m);
    Matrix3x3f& SetIdentity();
    // this = this * diag(s)
    Matrix3x3f& Scale(const Vector3f& s);
    float GetDeterminant() const;
    Matrix3x3f& Transpose();
    // Through the full 4x4 inverse; a singular matrix comes back all zeros with false.
    bool Invert();
    // Invert, then Transpose (also when Invert failed).
    bool InvertTranspose();
    Matrix3x3f& operator*=(const Matrix3x3f& other);

    static const Matrix3x3f identity;
    static const Matrix3x3f zero;
};

Matrix3x3f operator*(const Matrix3x3f& a, const Matrix3x3f& b);

// Rotation that turns the unit vector from into the unit vector to.
void FromToRotation(const Vector3f& from, const Vector3f& to, Matrix3x3f& out);

// Basis with z along forward and x along cross(up, forward). Fails with the identity written when
// forward or the cross product is too short, and with out untouched when the rebuilt basis is not
// orthonormal.
bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f& out);
