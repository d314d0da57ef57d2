#pragma once
// A box collider: a rectangle of its size about its offset, rounded by its edge radius, or with
// auto-tiling the rectangles of its sprite renderer's tiled layout.

#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/ColliderTilingExtension.h"

class BoxCollider2D final : public Collider2D, public ColliderTilingExtension
{
    ZORVA_DECLARE_OBJECT(BoxCollider2D, Collider2D)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    BoxCollider2D(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();

    void CheckConsistency() override;
    void Reset() override;
    // Added to a game object: fitted to its sprite, else to the renderer's bounds, when there are any.
    void ResetAfterAdd() override;

    const Vector2f& GetSize() const { return m_Size; }
    // Changes of squared length 1e-10 or less are ignored; each side is at least 0.0001.
    void SetSize(const Vector2f& size);
    float GetEdgeRadius() const { return m_EdgeRadius; }
    void SetEdgeRadius(float radius);

    int GetCompositeUsage() const override { return 1; }
    bool BuildShapes(ColliderShapes2D& shapes, const Matrix4x4f& matrix) override;
    // The bounds of every point of every path give the offset and the size.
    void SetPolygon(const Polygon2D& polygon) override;
    void RebuildForTiling() override { Recreate(nullptr); }

private:
    Vector2f m_Size{1.0f, 1.0f};
    float m_EdgeRadius = 0.0f;
};
