#pragma once
// A simulated 3D body: one dynamic kit actor for the component's whole life, in the game object's physics
// scene while the game object is active and outside every scene otherwise. The colliders of the game object
// and its children hang their shapes on that actor. Settings live both here and in the actor, so a fresh
// actor (activation, deactivation) takes them over.

#include "Modules/Physics/Public/PhysicsScene.h"
#include "PhysX/PxPhysics.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

namespace physx
{
class PxVehicleNoDrive;
struct PxWheelQueryResult;
} // namespace physx

struct RootMotionData;

class Rigidbody final : public Component, public PhysicsBody
{
    ZORVA_DECLARE_OBJECT(Rigidbody, Component)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    // Freeze bits of the constraints.
    enum Constraint : int32_t
    {
        kFreezePositionX = 2,
        kFreezePositionY = 4,
        kFreezePositionZ = 8,
        kFreezeRotationX = 16,
        kFreezeRotationY = 32,
        kFreezeRotationZ = 64,
        kFreezeRotation = 112
    };
    enum CollisionDetection : int32_t
    {
        kDiscrete = 0,
        kContinuous = 1,
        kContinuousDynamic = 2,
        kContinuousSpeculative = 3
    };
    // The script-side force modes.
    enum ForceMode : int32_t
    {
        kForce = 0,
        kImpulse = 1,
        kVelocityChange = 2,
        kAcceleration = 5
    };

    Rigidbody(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();

    void PrepareDestroy() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SupportedMessagesDidChange(uint32_t mask) override;
    void Deactivate(int operation) override;

    // Builds the actor, taking over the state of the one before; `addToScene` puts it in the game object's
    // physics scene. Answers whether an actor exists afterwards.
    bool Create(bool addToScene);
    // Drops the actor; with `reattach` the colliders that were on it build again without this body.
    void ReleaseActor(bool reattach);

    void SetMass(float mass);
    float GetMass() const;
    float GetStoredMass() const { return m_Mass; }
    void SetDrag(float drag);
    void SetAngularDrag(float drag);
    float GetDrag() const { return m_Drag; }
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetUseGravity(bool use);
    bool GetUseGravity() const { return m_UseGravity; }
    // A kinematic change builds these colliders again (concave mesh colliders, which only a kinematic body
    // carries); each unlinks itself.
    void AddKinematicDependent(IntrusiveListNode<Object>& node) { m_KinematicDependents.push_back(node); }
    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetConstraints(int32_t constraints);
    int32_t GetConstraints() const { return m_Constraints; }
    void SetCollisionDetectionMode(int32_t mode);
    int32_t GetStoredCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetDetectCollisions(bool detect);
    void SetInterpolation(uint8_t interpolation) { m_Interpolate = interpolation; }
    bool HasInterpolationRecord() const { return m_InterpolationNode.IsInList(); }
    void SetCenterOfMass(const Vector3f& centre);
    Vector3f GetCenterOfMass() const;
    void SetInertiaTensor(const Vector3f& tensor);
    Vector3f GetInertiaTensor() const;
    void SetInertiaTensorRotation(const Quaternionf& rotation);
    void SetSolverIterations(int count);
    void SetSolverVelocityIterations(int count);
    int GetSolverVelocityIterations() const;
    bool IsSleeping() const;
    bool IsInScene() const { return m_InScene; }

    Vector3f GetVelocity() const;
    Vector3f GetAngularVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    void SetAngularVelocity(const Vector3f& velocity);

    void AddForce(const Vector3f& force, int mode);
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode);
    void AddRelativeForce(const Vector3f& force, int mode);
    void AddTorque(const Vector3f& torque, int mode);
    void AddRelativeTorque(const Vector3f& torque, int mode);

    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void MovePosition(const Vector3f& position);
    void MoveRotation(const Quaternionf& rotation);
    void WakeUp();
    // Re-applies the transform's pose (activation).
    void Teleport();
    // The "OnAnimatorMoveBuiltin" handler: the body takes the animation's motion as its own velocity and
    // rotation (a kinematic body its pose), so the step moves it with its contacts and interpolation.
    void MoveByRootMotion(RootMotionData& motion);

    void UpdateMassDistribution();
    void UpdateInterpolationRecord();

    // The vehicle that wheel colliders built on this body, and its index in the body's physics scene (-1 none);
    // set by the vehicles module.
    void SetVehicle(physx::PxVehicleNoDrive* vehicle, int index)
    {
        m_Vehicle = vehicle;
        m_VehicleIndex = vehicle != nullptr ? index : -1;
    }
    physx::PxVehicleNoDrive* GetVehicle() const { return m_Vehicle; }
    int GetVehicleIndex() const { return m_VehicleIndex; }
    // The scene moved the vehicle to another index.
    void SetVehicleIndex(int index) { m_VehicleIndex = m_Vehicle != nullptr ? index : -1; }
    // One record per wheel slot of the vehicle, owned by the vehicles module.
    void SetWheelQueryResults(physx::PxWheelQueryResult* results) { m_WheelQueryResults = results; }
    physx::PxWheelQueryResult* GetWheelQueryResults() const { return m_WheelQueryResults; }

    // The body seam of the step and the colliders.
    physx::PxRigidDynamic* GetKitActor() const override { return m_Actor; }
    Transform& GetBodyTransform() const override;
    PhysicsBody* GetAncestorBody() const override { return m_AncestorBody; }
    int GetInterpolation() const override { return m_Interpolate; }
    bool IsTransformDrivenKinematic() const override { return m_TransformDrivenKinematic; }
    void SyncFromTransform(bool teleport) override;
    void SetPosition(const Vector3f& position, bool wake, bool transformDriven) override;
    void SetRotation(const Quaternionf& rotation, bool wake, bool transformDriven) override;
    bool HasConstraints() const override { return m_Constraints != 0; }
    void ApplyConstraints() override;
    bool CreateActorIfNeeded() override;
    int GetCollisionDetectionMode() const override { return m_CollisionDetection; }
    bool GetDetectCollisions() const override { return m_DetectCollisions; }
    void UpdateMassProperties() override { UpdateMassDistribution(); }
    void MarkVehicleDirty() override;
    Component* GetBodyComponent() const override { return const_cast<Rigidbody*>(this); }

    // Unit length within 0.01, all components finite.
    static bool IsUnitQuaternion(const Quaternionf& q);

private:
    template <class F> void ForEachShape(F&& visit) const;
    void CompletePendingJobs() const;
    // The kinematic target (or, without one, the pose) with the given parts replaced.
    void SetKinematicTarget(const Vector3f* position, const Quaternionf* rotation);
    // In a scene, not zero, and (after the pending jobs) not kinematic.
    bool TakesPush(const Vector3f& push) const;
    // The unit test, with the error when it fails.
    bool AcceptsRotation(const Quaternionf& rotation) const;
    void ApplyDetectionFlags();
    void FindAncestorBody(const Rigidbody* excluded);
    void UpdateVehicleMass() const;
    void RefreshDescendantAncestors(const Rigidbody* excluded);

    physx::PxRigidDynamic* m_Actor = nullptr;
    PhysicsScene* m_PhysicsScene = nullptr;
    Rigidbody* m_AncestorBody = nullptr;
    physx::PxVehicleNoDrive* m_Vehicle = nullptr;
    physx::PxWheelQueryResult* m_WheelQueryResults = nullptr;
    int m_VehicleIndex = -1;
    float m_Mass = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    bool m_InScene = false;
    bool m_AutomaticInertiaTensor = true;
    bool m_AutomaticCenterOfMass = true;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    IntrusiveList<Object> m_KinematicDependents;
    void RebuildKinematicDependents();
    int32_t m_Constraints = 0;
    int32_t m_CollisionDetection = kDiscrete;
    int32_t m_AppliedCollisionDetection = kDiscrete;
    bool m_DetectCollisions = true;
    bool m_AppliedDetectCollisions = true;
    bool m_TransformDrivenKinematic = false;
    uint8_t m_Interpolate = 0;
};
