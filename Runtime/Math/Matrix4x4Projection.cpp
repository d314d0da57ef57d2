// Projection builders and readers of Matrix4x4f.

#include "Runtime/Math/Matrix4x4.h"

#include <cstring>

namespace
{
void SetZero(Matrix4x4f& m)
{
    std::memset(m.m_Data, 0, sizeof(m.m_Data));
}
} // namespace

Matrix4x4f& Matrix4x4f::SetPerspective(float fovYDegrees, float aspect, float zNear, float zFar)
{
    // A field of view of 60 degrees gives a half angle of (30 / 360) * 2 * pi = pi / 6 and a
    // cotangent of about 1.732.
    const float halfAngle = ((fovYDegrees * 0.5f) / 360.0f) * 2.0f * kPI;
    const float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    // Must follow the call above, which clears the matrix and writes the undivided cotangent here.
    m_Data[0] = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    SetZero(*this);
    const float depth = zNear - zFar;
    m_Data[0] = cotangent;
    m_Data[5] = cotangent;
    // Depth follows from clip z = m10 * z + m14 divided by w = -z. With zNear 1 and zFar 3, depth
    // is -2, m10 is -2 and m14 is -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1.
    m_Data[10] = (zNear + zFar) / depth;
    m_Data[11] = -1.0f;
    m_Data[14] = 2.0f * zNear * zFar / depth;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero(*this);
    m_Data[0] = 2.0f / (right - left);
    m_Data[5] = 2.0f / (top - bottom);
    m_Data[10] = -2.0f / (zFar - zNear);
    m_Data[12] = -(left + right) / (right - left);
    m_Data[13] = -(bottom + top) / (top - bottom);
    m_Data[14] = -(zNear + zFar) / (zFar - zNear);
    // Completes the projective row (0, 0, 0, 1) that IsOrthographic tests for.
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero(*this);
    m_Data[0] = 2.0f * zNear / (right - left);
    m_Data[5] = 2.0f * zNear / (top - bottom);
    // Off-centre shift, 0 when left = -right. It sits in the z column so that the divide by -z
    // makes it constant on screen.
    m_Data[8] = (left + right) / (right - left);
    m_Data[9] = (bottom + top) / (top - bottom);
    m_Data[10] = -(zNear + zFar) / (zFar - zNear);
    m_Data[11] = -1.0f;
    m_Data[14] = -2.0f * zFar * zNear / (zFar - zNear);
    return *this;
}

bool Matrix4x4f::IsOrthographic() const
{
    return m_Data[3] == 0.0f && m_Data[7] == 0.0f && m_Data[11] == 0.0f && m_Data[15] == 1.0f;
}

Matrix4x4f& Matrix4x4f::AdjustDepthRange(float zNear, float zFar)
{
    // The projective row picks the formulas, so it must already be in place; the perspective ones
    // assume -1 at index 11, as the builders write it.
    if (IsOrthographic())
    {
        m_Data[10] = -2.0f / (zFar - zNear);
        m_Data[14] = -(zNear + zFar) / (zFar - zNear);
    }
    else
    {
        m_Data[10] = -(zNear + zFar) / (zFar - zNear);
        m_Data[14] = -2.0f * zFar * zNear / (zFar - zNear);
    }
    return *this;
}

ProjectionExtents Matrix4x4f::GetProjectionExtents() const
{
    const float* m = m_Data;
    ProjectionExtents e;
    if (IsOrthographic())
    {
        // Solves SetOrtho's mapping backwards. For zNear 1 and zFar 3, m10 is -1 and m14 is -2,
        // which gives (-2 + 1) / -1 = 1 and (-2 - 1) / -1 = 3.
        e.zNear = (m[14] + 1.0f) / m[10];
        e.zFar = (m[14] - 1.0f) / m[10];
        e.left = (-1.0f - m[12]) / m[0];
        e.right = (1.0f - m[12]) / m[0];
        e.bottom = (-1.0f - m[13]) / m[5];
        e.top = (1.0f - m[13]) / m[5];
    }
    else
    {
        // zNear comes first because the four sides below are scaled by it. With m10 = -2 and m14 =
        // -3 the results are -3 / -3 = 1 and -3 / -1 = 3.
        e.zNear = m[14] / (m[10] - 1.0f);
        e.zFar = m[14] / (m[10] + 1.0f);
        e.left = (m[8] - 1.0f) * e.zNear / m[0];
        e.right = (m[8] + 1.0f) * e.zNear / m[0];
        e.bottom = (m[9] - 1.0f) * e.zNear / m[5];
        e.top = (m[9] + 1.0f) * e.zNear / m[5];
    }
    return e;
}
