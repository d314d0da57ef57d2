/*
 * Defines the shared vector constants and the normalising helpers that need a fallback for
 * degenerate input. NormalizeRobust builds on NormalizeByLargestComponent, and
 * OrthoNormalizeVectors on PerpendicularUnitVector.
 */
#include "Runtime/Math/Vector3.h"

#include <limits>

// constinit forces compile-time initialisation, so static initialisers in other sources can read
// these constants.
constinit const Vector3f Vector3f::zero(0.0f, 0.0f, 0.0f);
constinit const Vector3f Vector3f::one(1.0f, 1.0f, 1.0f);
constinit const Vector3f Vector3f::infinity(std::numeric_limits<float>::infinity(),
                                            std::numeric_limits<float>::infinity(),
                                            std::numeric_limits<float>::infinity());
constinit const Vector3f Vector3f::xAxis(1.0f, 0.0f, 0.0f);
constinit const Vector3f Vector3f::yAxis(0.0f, 1.0f, 0.0f);
constinit const Vector3f Vector3f::zAxis(0.0f, 0.0f, 1.0f);

void OrthoNormalizeVectors(Vector3f& a, Vector3f& b)
{
    float length = Magnitude(a);
    if (length > 1e-5f)
        a /= length;
    else
        a = Vector3f(1.0f, 0.0f, 0.0f);

    // a must already be unit length here, or the projection removes the wrong amount. For b
    // parallel to a nothing is left, and a perpendicular is made up instead.
    b -= a * Dot(a, b);
    float length2 = Magnitude(b);
    if (length2 < 1e-5f)
        b = PerpendicularUnitVector(a);
    else
        b /= length2;
}

Vector3f PerpendicularUnitVector(const Vector3f& n)
{
    // The branch keeps the squared length under the root at about 0.5 or more for a unit n, so the
    // division stays well-conditioned.
    if (std::fabs(n.z) > 0.70710677f)
    {
        float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

Vector3f NormalizeByLargestComponent(const Vector3f& v, float& invLength, float& largest, float epsilon)
{
    Vector3f c;
    for (int i = 0; i < 3; ++i)
        c[i] = std::fabs(v[i]) <= epsilon ? 0.0f : v[i];
    float ax = std::fabs(c.x), ay = std::fabs(c.y), az = std::fabs(c.z);

    int axis;
    if (ay > ax)
        axis = az > ay ? 2 : 1;
    else if (az > ax)
        axis = 2;
    else if (ax > 0.0f)
        axis = 0;
    else
    {
        invLength = 0.0f;
        largest = 1.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }

    const int u = (axis + 1) % 3, w = (axis + 2) % 3;
    const float big = std::fabs(c[axis]);
    // For (3, 0, -4) the ratios are 0.75 and 0, invLength is 0.8 and the result (0.6, 0, -0.8).
    const float ru = c[u] / big, rw = c[w] / big;
    invLength = 1.0f / std::sqrt(ru * ru + rw * rw + 1.0f);
    largest = big;

    Vector3f result;
    result[u] = ru * invLength;
    result[w] = rw * invLength;
    result[axis] = c[axis] < 0.0f ? -invLength : invLength;
    return result;
}

Vector3f NormalizeRobust(const Vector3f& v, float& reciprocalLength, float epsilon)
{
    float invLength, largest;
    Vector3f result = NormalizeByLargestComponent(v, invLength, largest, epsilon);
    // In that example 0.8 / 4 = 0.2, which is 1/5.
    reciprocalLength = invLength / largest;
    return result;
}
