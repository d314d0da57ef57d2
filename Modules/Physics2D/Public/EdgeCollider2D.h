#pragma once
// An edge collider: an open chain through its points, optionally rounded by an edge radius.

#include "Modules/Physics2D/Public/Collider2D.h"

class EdgeCollider2D final : public Collider2D
{
    ZORVA_DECLARE_OBJECT(EdgeCollider2D, Collider2D)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    EdgeCollider2D(MemLabelId label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;
    // Added to a game object: across the renderer's bounds when it has any.
    void ResetAfterAdd() override;

    const dynamic_array<Vector2f>& GetPoints() const { return m_Points; }
    // Refused (false, nothing changed) for fewer than 2 points; non-finite points are stored as (0, 0).
    bool SetPoints(const Vector2f* points, size_t count);
    float GetEdgeRadius() const { return m_EdgeRadius; }
    void SetEdgeRadius(float radius);

    int GetCompositeUsage() const override { return 0; }
    bool BuildShapes(ColliderShapes2D& shapes, const Matrix4x4f& matrix) override;
    // The first path becomes the points.
    void SetPolygon(const Polygon2D& polygon) override;

private:
    float m_EdgeRadius = 0.0f;
    dynamic_array<Vector2f> m_Points;
};
