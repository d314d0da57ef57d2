#pragma once
// A capsule collider: a capsule fitted into its size's rectangle, standing (direction 0) or lying (1).

#include "Modules/Physics2D/Public/Collider2D.h"

class CapsuleCollider2D final : public Collider2D
{
    ZORVA_DECLARE_OBJECT(CapsuleCollider2D, Collider2D)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    enum Direction
    {
        kVertical = 0,
        kHorizontal = 1,
    };

    CapsuleCollider2D(MemLabelId label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;
    // Added to a game object: fitted to the renderer's bounds when it has any.
    void ResetAfterAdd() override;

    const Vector2f& GetSize() const { return m_Size; }
    void SetSize(const Vector2f& size);
    int GetDirection() const { return m_Direction; }
    void SetDirection(int direction);

    int GetCompositeUsage() const override { return 0; }
    bool BuildShapes(ColliderShapes2D& shapes, const Matrix4x4f& matrix) override;

private:
    Vector2f m_Size{0.5f, 1.0f};
    int32_t m_Direction = kVertical;
};
