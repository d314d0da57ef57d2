#pragma once
// A circle collider: one circle at the transformed offset, its radius grown by the larger of the
// transform's two plane scales.

#include "Modules/Physics2D/Public/Collider2D.h"

class CircleCollider2D final : public Collider2D
{
    ZORVA_DECLARE_OBJECT(CircleCollider2D, Collider2D)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    CircleCollider2D(MemLabelId label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;
    // Added to a game object: about the renderer's bounds when it has any.
    void ResetAfterAdd() override;

    float GetRadius() const { return m_Radius; }
    // Changes within 0.000001 are ignored; the radius is kept in [0.0001, 1000000].
    void SetRadius(float radius);

    int GetCompositeUsage() const override { return 0; }
    bool BuildShapes(ColliderShapes2D& shapes, const Matrix4x4f& matrix) override;

private:
    float m_Radius = 0.5f;
};
