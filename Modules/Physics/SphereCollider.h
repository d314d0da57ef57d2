#pragma once
// A sphere collider: a kit sphere whose radius grows with the largest axis of the transform's world scale,
// around a centre offset in the transform's local space.

#include "Modules/Physics/Collider.h"

class SphereCollider final : public Collider
{
    ZORVA_DECLARE_OBJECT(SphereCollider, Collider)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    SphereCollider(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void ResetAfterAdd() override;
    void Create(PhysicsBody* ignoredBody) override;
    void ApplyScale() override;
    void ApplyPose(bool refreshMass) override;
    Matrix4x4f GetShapeWorldMatrix(Transform& transform) const override;
    void UpdateStaticActorPose() override;
    AABB GetBoundsAtTransform(Transform& transform) override;

    float GetRadius() const { return m_Radius; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetRadius(float radius);
    void SetCenter(const Vector3f& centre);
    float ComputeScaledRadius() const;

private:
    float m_Radius = 0.5f;
    Vector3f m_Center = Vector3f(0.0f, 0.0f, 0.0f);
};
