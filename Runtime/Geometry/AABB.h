#pragma once
// Axis-aligned boxes: AABB as centre and half size (the bounds of renderers, meshes and scripts) and
// MinMaxAABB as its two corners; box transforms and corners. Extents are never negative.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <cmath>

class Matrix4x4f;
class Quaternionf;

struct AABB
{
    Vector3f m_Center;
    Vector3f m_Extent;

    AABB() = default;
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}

    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }
    // Bounds included.
    bool Contains(const Vector3f& point) const;

    static const AABB zero;

    static const char* GetTypeString() { return "AABB"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Center, "m_Center", MetaInlineStyle);
        transfer.Transfer(m_Extent, "m_Extent", MetaInlineStyle);
    }
};

struct MinMaxAABB
{
    Vector3f m_Min;
    Vector3f m_Max;

    MinMaxAABB() = default;
    constexpr MinMaxAABB(const Vector3f& minimum, const Vector3f& maximum) : m_Min(minimum), m_Max(maximum) {}
    explicit MinMaxAABB(const AABB& box) : m_Min(box.GetMin()), m_Max(box.GetMax()) {}

    Vector3f GetCenter() const { return (m_Min + m_Max) * 0.5f; }
    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5f; }
    // Grows the box to hold the point.
    void Encapsulate(const Vector3f& point);

    static const char* GetTypeString() { return "MinMaxAABB"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Min, "m_Min");
        transfer.Transfer(m_Max, "m_Max");
    }
};

// centre' = M centre, extent'_i = sum_j |M_ij extent_j|.
AABB TransformAABB(const AABB& box, const Matrix4x4f& matrix);
// The box of the eight transformed corners (never divided by w).
AABB TransformAABBCorners(const AABB& box, const Matrix4x4f& matrix);
MinMaxAABB TransformAABBSlow(const MinMaxAABB& box, const Matrix4x4f& matrix);
AABB TransformAABBRigid(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
// The box in the local space of the pose (position, rotation).
AABB InverseTransformAABBRigid(const AABB& box, const Vector3f& position, const Quaternionf& rotation);

// Corner k takes +extent on x for bit 0 of k, on y for bit 1, on z for bit 2.
void GetAABBCorners(const AABB& box, Vector3f corners[8]);
// The bottom face (min z) counter-clockwise from the minimum, then the top face.
void GetMinMaxAABBCorners(const MinMaxAABB& box, Vector3f corners[8]);
