/*
 * Builds the camera matrix for a provider's view projection and compares four-float records. The
 * pointer overload does the work and the by-value one wraps it. The result starts as the identity,
 * so an unknown kind or an unset record simply leaves that in place.
 */
#include "Modules/XR/XRProjection.h"

#include <cmath>
#include <cstring>

namespace
{
// Below this every half angle is taken as unset, which an all-zero record from a provider means.
const float kXRUnsetTangent = 0.0001f;
} // namespace

void ProjectionToMatrix(const XRViewProjection& projection, float nearPlane, float farPlane, Matrix4x4f* result)
{
    if (result == nullptr)
        return;
    Matrix4x4f& m = *result;
    m = Matrix4x4f::identity;
    if (projection.kind == 1)
    {
        std::memcpy(m.GetPtr(), projection.data, sizeof(projection.data));
        return;
    }
    if (projection.kind != 0)
        return;
    const float* t = projection.data;
    if (std::fabs(t[0]) <= kXRUnsetTangent && std::fabs(t[1]) <= kXRUnsetTangent &&
        std::fabs(t[2]) <= kXRUnsetTangent && std::fabs(t[3]) <= kXRUnsetTangent)
        return;
    // Scaling the tangents gives the frustum edges on the near plane. With left -1, right 0.5 and
    // near 0.1 they are -0.1 and 0.05, so m(0,0) = 0.2 / 0.15 = 1.33 and the off-centre term
    // m(0,2) = -0.05 / 0.15 = -0.33.
    const float left = t[0] * nearPlane, right = t[1] * nearPlane;
    const float top = t[2] * nearPlane, bottom = t[3] * nearPlane;
    for (int i = 0; i < 16; ++i)
        m.GetPtr()[i] = 0.0f;
    m.Get(0, 0) = 2.0f * nearPlane / (right - left);
    m.Get(1, 1) = 2.0f * nearPlane / (top - bottom);
    m.Get(0, 2) = (right + left) / (right - left);
    m.Get(1, 2) = (top + bottom) / (top - bottom);
    m.Get(2, 2) = -(farPlane + nearPlane) / (farPlane - nearPlane);
    m.Get(2, 3) = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
    m.Get(3, 2) = -1.0f;
}

Matrix4x4f ProjectionToMatrix(const XRViewProjection& projection, float nearPlane, float farPlane)
{
    Matrix4x4f result;
    ProjectionToMatrix(projection, nearPlane, farPlane, &result);
    return result;
}

bool NearlyEqual4(const float* a, const float* b, float tolerance)
{
    // Negated on purpose: a NaN difference fails <= and so counts as unequal, which a plain > test
    // would miss.
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return false;
    return true;
}
