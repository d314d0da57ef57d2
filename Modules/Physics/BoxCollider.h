#pragma once
// A box collider: a kit box of the transform's world scale times the size, around a centre offset in the
// transform's local space. Negative sizes or scales are forced positive with a warning at the next step.

#include "Modules/Physics/Collider.h"

class BoxCollider final : public Collider
{
    ZORVA_DECLARE_OBJECT(BoxCollider, Collider)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    BoxCollider(MemLabelId label, ObjectCreationMode mode);

    void PrepareDestroy() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // Sizes itself from the game object's renderer.
    void ResetAfterAdd() override;
    void Create(PhysicsBody* ignoredBody) override;
    void DestroyShape() override;
    void ApplyScale() override;
    void ApplyPose(bool refreshMass) override;
    Matrix4x4f GetShapeWorldMatrix(Transform& transform) const override;
    void UpdateStaticActorPose() override;
    AABB GetBoundsAtTransform(Transform& transform) override;

    const Vector3f& GetSize() const { return m_Size; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetSize(const Vector3f& size);
    void SetCenter(const Vector3f& centre);
    // Half extents from the size and the lossy scale; queues the negative-size warning when a shape exists.
    Vector3f ComputeHalfExtents();

private:
    void UnqueueWarnings();

    Vector3f m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_Size = Vector3f(1.0f, 1.0f, 1.0f);
};
