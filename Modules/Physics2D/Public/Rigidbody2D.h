#pragma once
// The component that makes its game object move as one rigid body of its scene's 2D world. It keeps the
// body's settings in serialized fields, applies them whenever they change, and keeps the three poses the
// manager blends between steps.

#include "External/Box2D/Box2D/Jobs/b2WorldTypes.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Collider2D;
class Joint2D;
namespace zorva2d
{
class b2Joint;
}
class GameObject;
class PhysicsMaterial2D;
class PhysicsScene2D;
class Transform;
struct RootMotionData;

enum RigidbodyType2D
{
    kRigidbodyDynamic = 0,
    kRigidbodyKinematic = 1,
    kRigidbodyStatic = 2,
};

struct RigidbodyPose2D
{
    Vector3f position{0.0f, 0.0f, 0.0f};
    Quaternionf rotation = Quaternionf::identity();
};

// What the manager keeps per body between steps.
struct InterpolationPoses2D
{
    RigidbodyPose2D previous, interpolated, current;
    bool previousValid = false;
    bool movePositionPending = false;
    bool moveRotationPending = false;
    Vector2f savedVelocity{0.0f, 0.0f};
    float savedAngularVelocity = 0.0f;
};

class Rigidbody2D final : public Component, public zorva2d::b2BodyOwner
{
    ZORVA_DECLARE_OBJECT(Rigidbody2D, Component)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    Rigidbody2D(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int operation) override;

    int GetBodyType() const { return m_BodyType; }
    void SetBodyType(int type, bool force = false);
    bool GetSimulated() const { return m_Simulated; }
    // With `resync`, turning simulation on first puts the body at its transform, ending pending moves.
    void SetSimulated(bool simulated, bool resync);
    float GetMassValue() const { return m_Mass; }
    void SetMass(float mass);
    float GetLinearDrag() const { return m_LinearDrag; }
    float GetAngularDrag() const { return m_AngularDrag; }
    float GetGravityScale() const { return m_GravityScale; }
    void SetGravityScale(float scale);
    int GetInterpolation() const { return m_Interpolate; }
    void SetInterpolation(int mode) { m_Interpolate = mode; }
    int GetSleepingMode() const { return m_SleepingMode; }
    void SetSleepMode(int mode);
    int GetCollisionDetection() const { return m_CollisionDetection; }
    int GetConstraints() const { return m_Constraints; }
    void SetConstraints(int constraints);
    bool GetUseAutoMass() const { return m_UseAutoMass; }
    void SetUseAutoMass(bool autoMass) { m_UseAutoMass = autoMass; }
    bool GetUseFullKinematicContacts() const { return m_UseFullKinematicContacts; }
    void SetUseFullKinematicContacts(bool full) { m_UseFullKinematicContacts = full; }

    // Positions in world units, angles in degrees; the getters and moves sync changed transforms first.
    Vector2f GetPosition() const;
    void SetPosition(const Vector2f& position);
    float GetRotation() const;
    Vector2f GetVelocity() const;
    void SetVelocity(const Vector2f& velocity);
    float GetAngularVelocity() const;
    void MovePosition(const Vector2f& target);
    void FinishMovePosition();
    void MoveRotation(float degrees);
    void FinishMoveRotation();
    // Mode 0 is a force for the next step, mode 1 an impulse.
    void AddForce(const Vector2f& force, int mode);
    void AddRelativeForce(const Vector2f& force, int mode);
    void AddTorque(float torque, int mode);
    bool IsSleeping() const;
    PPtr<PhysicsMaterial2D> GetMaterial() const { return m_Material; }
    // Stores the material; the attached colliders take its friction and bounciness.
    void SetMaterial(PPtr<PhysicsMaterial2D> material);

    // The distinct colliders owning the body's fixtures, in address order.
    size_t GetAttachedColliders(dynamic_array<Collider2D*>& colliders) const;
    // The nearest Rigidbody2D of an active game object, on `go` or above it, that is not `excluded`.
    static Rigidbody2D* FindAttachedRigidbody(GameObject& go, Rigidbody2D* excluded);

    zorva2d::b2Body* GetBody() const { return m_Body; }
    // The body, made first when the game object is active and has none yet (a joint asks for it).
    zorva2d::b2Body* GetOrCreateBody();
    // The attached colliders filter their contacts again and the body wakes.
    void RefreshFilteringAndWake() { RefreshColliderFiltering(); }
    // The freeze-position joints to the ground body (null when not frozen on that axis).
    zorva2d::b2Joint* GetConstraintJoint(int axis) const { return m_ConstraintJoints[axis]; }
    PhysicsScene2D* GetPhysicsScene() const { return m_Scene; }
    InterpolationPoses2D& GetPoses() { return m_Poses; }
    Rigidbody2D* GetParentBody() const { return m_ParentBody; }
    Transform& GetTransformRef() const;
    int GetDepthListIndex() const { return m_DepthList; }
    void SetDepthListIndex(int list) { m_DepthList = list; }
    // The "OnLayersChanged" handler.
    void WakeForLayers();
    // The "OnAnimatorMoveBuiltin" handler: the body takes the animation's motion as its velocity and turn (a
    // kinematic body its pose), so the world step moves it.
    void MoveByRootMotion(RootMotionData& motion);
    // Puts the body at the origin at rest; the manager calls it for a pose that is no longer finite.
    void ResetBodyPose();
    // Clears the valid flag and copies the last applied pose into the other two.
    void ResetPoses();
    void RecalculateParentBody();

    // b2BodyOwner: the mass rules of the world consult the component.
    float GetMass() const override { return m_Mass; }
    void SetMassFromBody(float mass) override { m_Mass = mass; }
    bool UsesAutoMass() const override { return m_UseAutoMass; }
    bool HasExplicitInertia() const override { return false; }
    float GetExplicitInertia() const override { return 1.0f; }
    bool HasExplicitCenterOfMass() const override { return false; }
    b2Vec2 GetExplicitCenterOfMass() const override { return b2Vec2(0.0f, 0.0f); }
    void OnMassDataChanged(zorva2d::b2Body*) override { ApplyConstraints(false); }

private:
    void CreateBody();
    void DestroyBody();
    // Gives an existing body every stored setting again, as a load or an activation asks.
    void ReapplySettings(AwakeFromLoadMode mode);
    void RefreshColliderFiltering();
    // Fixed rotation from the rotation freeze; the position freezes as wheel joints to the ground body.
    void ApplyConstraints(bool removeOnly);
    // Each joint on the body destroys its world joint (or makes it again) before the body changes under it.
    void DestroyAttachedJoints(bool forget);
    void RecreateAttachedJoints(bool forget);

    int32_t m_BodyType = kRigidbodyDynamic;
    bool m_Simulated = true;
    bool m_UseFullKinematicContacts = false;
    bool m_UseAutoMass = false;
    float m_Mass = 1.0f;
    float m_LinearDrag = 0.0f;
    float m_AngularDrag = 0.05f;
    float m_GravityScale = 1.0f;
    PPtr<PhysicsMaterial2D> m_Material;
    int32_t m_Interpolate = 0;
    int32_t m_SleepingMode = 1;
    int32_t m_CollisionDetection = 0;
    int32_t m_Constraints = 0;

    zorva2d::b2Body* m_Body = nullptr;
    zorva2d::b2Joint* m_ConstraintJoints[2] = {nullptr, nullptr};
    PhysicsScene2D* m_Scene = nullptr;
    Rigidbody2D* m_ParentBody = nullptr;
    int m_DepthList = -1;
    // The deactivation kind while the body is destroyed by one; 0 otherwise.
    int m_DeactivateKind = 0;
    InterpolationPoses2D m_Poses;
};
