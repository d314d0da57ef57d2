#pragma once
// A capsule collider: a cylinder capped by two half spheres along the local X, Y or Z axis, around a centre
// offset. The kit's capsule lies along its own x axis, so the shape is turned onto the chosen axis.

#include "Modules/Physics/Collider.h"

class CapsuleCollider final : public Collider
{
    ZORVA_DECLARE_OBJECT(CapsuleCollider, Collider)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    CapsuleCollider(MemLabelId label, ObjectCreationMode mode);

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
    float GetHeight() const { return m_Height; }
    // 0 X, 1 Y, 2 Z.
    int32_t GetDirection() const { return m_Direction; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetRadius(float radius);
    void SetHeight(float height);
    void SetCenter(const Vector3f& centre);
    // A value outside 0 to 2 is taken as 0.
    void SetDirection(int32_t direction);

    // The kit capsule's radius and full straight length for the lossy scale times `multiplier`.
    void GetScaledRadiusAndLength(const Vector3f& multiplier, float& radius, float& length) const;
    // The same for any capsule of the given size along the axis (0 X, 1 Y, 2 Z) under the scale.
    static void ScaleRadiusAndLength(float radius, float height, int32_t direction, const Vector3f& scale,
                                     float& scaledRadius, float& scaledLength);
    Vector3f GetWorldCenter() const;
    // Turns the kit capsule's x axis onto the chosen axis.
    Quaternionf GetDirectionRotation() const;

private:
    void UpdateGeometry();

    float m_Radius = 0.5f;
    float m_Height = 1.0f;
    int32_t m_Direction = 1;
    Vector3f m_Center = Vector3f(0.0f, 0.0f, 0.0f);
};
