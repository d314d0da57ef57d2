#pragma once
// A collider that moves its game object by displacements instead of by simulation. It owns one capsule
// controller of its physics scene's controller manager, whose single shape is the collider's shape; a move is
// resolved by the kit against the scene (sliding, steps, the slope limit), after which the shapes it touched
// are told to scripts as "OnControllerColliderHit", and the collision flags, velocity and transform follow.
// It also moves by the animator's root motion. It never hangs on a rigid body and is never a trigger.

#include "Modules/Physics/Collider.h"

#include <cstdint>

namespace physx
{
class PxController;
}
struct RootMotionData;

class CharacterController final : public Collider
{
    ZORVA_DECLARE_OBJECT(CharacterController, Collider)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    enum CollisionFlags : int32_t
    {
        kCollidedSides = 1,
        kCollidedAbove = 2,
        kCollidedBelow = 4
    };

    CharacterController(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void ResetAfterAdd() override;
    void SetIsTrigger(bool trigger) override;
    AABB GetBoundsAtTransform(Transform& transform) override;
    // Releases a previous controller and makes one from the settings; the body argument is not used.
    void Create(PhysicsBody* ignoredBody) override;
    // Releases the controller.
    void DestroyShape() override;
    // A controller never hangs on a body, so nothing ever changes.
    bool RefreshAttachment() override { return false; }
    void ApplyScale() override;
    void ApplyPose(bool refreshMass) override;

    // The collision flags of the move; 0 without a controller.
    int32_t Move(const Vector3f& motion);
    bool IsGrounded() const { return (m_CollisionFlags & kCollidedBelow) != 0; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    int32_t GetCollisionFlags() const { return m_CollisionFlags; }
    float GetVerticalSpeed() const { return m_VerticalSpeed; }
    void SetVerticalSpeed(float speed) { m_VerticalSpeed = speed; }
    // The elapsed time the last move passed to the kit.
    float GetLastMoveElapsed() const { return m_LastMoveElapsed; }
    // The hits the kit's report kept for the last move (only a game object that listens gets any).
    size_t GetLastMoveHitCount() const { return m_LastMoveHitCount; }
    physx::PxController* GetController() const { return m_Controller; }

    float GetRadius() const { return m_Radius; }
    float GetHeight() const { return m_Height; }
    // Stored without an equality test; a controller takes both scaled sizes at once.
    void SetRadius(float radius);
    void SetHeight(float height);
    // The other settings reach the kit when the controller is next made.
    float GetSlopeLimit() const { return m_SlopeLimit; }
    void SetSlopeLimit(float degrees) { m_SlopeLimit = degrees; }
    float GetStepOffset() const { return m_StepOffset; }
    void SetStepOffset(float offset) { m_StepOffset = offset; }
    float GetSkinWidth() const { return m_SkinWidth; }
    void SetSkinWidth(float width) { m_SkinWidth = width; }
    float GetMinMoveDistance() const { return m_MinMoveDistance; }
    void SetMinMoveDistance(float distance) { m_MinMoveDistance = distance; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& centre) { m_Center = centre; }
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    void SetDetectCollisions(bool detect);

    // The kit capsule's radius and straight length under the transform's lossy scale.
    void GetScaledRadiusAndLength(float& radius, float& length) const;
    // Logs each setting the kit would refuse; false when any was logged.
    bool ValidateSettings();
    // The "OnAnimatorMoveBuiltin" handler.
    void MoveByRootMotion(RootMotionData& motion);

private:
    void ReleaseController();
    Vector3f WorldCentre() const;

    physx::PxController* m_Controller = nullptr;
    float m_MinMoveDistance = 0.001f;
    float m_SkinWidth = 0.08f;
    float m_SlopeLimit = 45.0f;
    float m_StepOffset = 0.3f;
    float m_Height = 2.0f;
    float m_Radius = 0.3f;
    Vector3f m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    bool m_DetectCollisions = true;
    float m_VerticalSpeed = 0.0f;
    Vector3f m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    int32_t m_CollisionFlags = 0;
    double m_LastMoveTime = 0.0;
    float m_LastMoveElapsed = 0.0f;
    size_t m_LastMoveHitCount = 0;
};
