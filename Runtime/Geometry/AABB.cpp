/*
 * Tests, grows and transforms axis-aligned boxes in both their forms. A box is transformed in one
 * of two ways: by moving the centre and projecting the extent through absolute matrix entries, or
 * by collecting the eight transformed corners into a box that starts empty. For an affine matrix
 * both give the same box apart from rounding. The rigid variants turn a quaternion into a matrix
 * first and add or remove the position separately.
 */
#include "Runtime/Geometry/AABB.h"

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

#include <algorithm>
#include <limits>

const AABB AABB::zero(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));

bool AABB::Contains(const Vector3f& point) const
{
    for (int i = 0; i < 3; ++i)
    {
        if (point[i] < m_Center[i] - m_Extent[i] || point[i] > m_Center[i] + m_Extent[i])
            return false;
    }
    return true;
}

void MinMaxAABB::Encapsulate(const Vector3f& point)
{
    // Both sides are updated for each point, so the first point put into an empty box becomes its
    // minimum and its maximum.
    for (int i = 0; i < 3; ++i)
    {
        m_Min[i] = std::min(m_Min[i], point[i]);
        m_Max[i] = std::max(m_Max[i], point[i]);
    }
}

namespace
{
// extent'_i = sum_j |R_ij extent_j| for the rotation block of a matrix.
Vector3f RotateExtent(const Matrix4x4f& m, const Vector3f& extent)
{
    Vector3f out;
    // The absolute values pick the corner reaching furthest along axis i. A unit cube of extent 1
    // turned 45 degrees about z gets 0.707 + 0.707 = 1.414 on x and y and keeps 1 on z.
    for (int i = 0; i < 3; ++i)
        out[i] =
            std::fabs(m.Get(i, 0) * extent.x) + std::fabs(m.Get(i, 1) * extent.y) + std::fabs(m.Get(i, 2) * extent.z);
    return out;
}

// Inside out, so that any finite point replaces both corners. Its centre would be inf - inf, a
// NaN, so at least one point has to go in before it is used.
MinMaxAABB EmptyMinMax()
{
    const float inf = std::numeric_limits<float>::infinity();
    return MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
}
} // namespace

AABB TransformAABB(const AABB& box, const Matrix4x4f& matrix)
{
    return AABB(matrix.MultiplyPoint3(box.m_Center), RotateExtent(matrix, box.m_Extent));
}

AABB TransformAABBCorners(const AABB& box, const Matrix4x4f& matrix)
{
    Vector3f corners[8];
    GetAABBCorners(box, corners);
    MinMaxAABB bounds = EmptyMinMax();
    for (const Vector3f& corner : corners)
        bounds.Encapsulate(matrix.MultiplyPoint3(corner));
    return AABB(bounds.GetCenter(), bounds.GetExtent());
}

MinMaxAABB TransformAABBSlow(const MinMaxAABB& box, const Matrix4x4f& matrix)
{
    Vector3f corners[8];
    GetMinMaxAABBCorners(box, corners);
    MinMaxAABB bounds = EmptyMinMax();
    for (const Vector3f& corner : corners)
        bounds.Encapsulate(matrix.MultiplyPoint3(corner));
    return bounds;
}

AABB TransformAABBRigid(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    Matrix4x4f r;
    QuaternionToMatrix(rotation, r);
    return AABB(r.MultiplyVector3(box.m_Center) + position, RotateExtent(r, box.m_Extent));
}

// Undoes the pose in reverse order, position first and then rotation. The conjugate is the inverse
// only for a unit quaternion.
AABB InverseTransformAABBRigid(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    Matrix4x4f r;
    QuaternionToMatrix(Conjugate(rotation), r);
    return AABB(r.MultiplyVector3(box.m_Center - position), RotateExtent(r, box.m_Extent));
}

void GetAABBCorners(const AABB& box, Vector3f corners[8])
{
    for (int k = 0; k < 8; ++k)
    {
        const Vector3f e((k & 1) ? box.m_Extent.x : -box.m_Extent.x, (k & 2) ? box.m_Extent.y : -box.m_Extent.y,
                         (k & 4) ? box.m_Extent.z : -box.m_Extent.z);
        corners[k] = box.m_Center + e;
    }
}

// Not the order of GetAABBCorners: corners 2 and 3 change places, and so do 6 and 7, so an index
// table made for one does not fit the other.
void GetMinMaxAABBCorners(const MinMaxAABB& box, Vector3f corners[8])
{
    const Vector3f& a = box.m_Min;
    const Vector3f& b = box.m_Max;
    corners[0] = Vector3f(a.x, a.y, a.z);
    corners[1] = Vector3f(b.x, a.y, a.z);
    corners[2] = Vector3f(b.x, b.y, a.z);
    corners[3] = Vector3f(a.x, b.y, a.z);
    corners[4] = Vector3f(a.x, a.y, b.z);
    corners[5] = Vector3f(b.x, a.y, b.z);
    corners[6] = Vector3f(b.x, b.y, b.z);
    corners[7] = Vector3f(a.x, b.y, b.z);
}
