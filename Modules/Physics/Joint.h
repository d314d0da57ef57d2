#pragma once
// The base of the 3D joints: ties the Rigidbody of its game object to a connected body, or to the world, through
// at most one kit joint. It turns the anchor, connected anchor and axis into the kit joint's two local frames,
// keeps the kit joint's actors equal to the bodies' current actors, and pushes the break limits, switches and
// mass scales. A joint on a game object without a Rigidbody makes no kit joint until a body is there.

#include "Modules/Physics/Public/PhysicsScene.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"

#include <cstdint>

class Rigidbody;
namespace physx
{
class PxD6Joint;
class PxJoint;
class PxRigidActor;
} // namespace physx

class Joint : public Component, public PhysicsJoint
{
    ZORVA_DECLARE_OBJECT(Joint, Component)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    // Flags of the frame writes.
    enum FrameParts : int
    {
        kRotation = 1,
        kPosition = 2,
        kBoth = 3
    };

    Joint(MemLabelId label, ObjectCreationMode mode);

    void PrepareDestroy() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int operation) override;
    Component& GetJointComponent() override { return *this; }
    Vector3f GetCurrentLinearForce() const override;

    virtual void SetAxis(const Vector3f& axis);
    virtual void SetAnchor(const Vector3f& anchor);
    virtual void SetConnectedAnchor(const Vector3f& anchor);
    virtual void SetAutoConfigureConnectedAnchor(bool on);
    virtual void SetEnableCollision(bool on);
    // The world anchor point, axis and normal of the joint.
    virtual void CalculateWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal);
    // Makes or re-attaches the kit joint; each kind makes its own.
    virtual void Create() = 0;
    // Writes those parts of the frames while the kit joint is alive on an active game object.
    virtual void RefreshFrames(int parts);

    void SetConnectedBody(PPtr<Rigidbody> body);
    PPtr<Rigidbody> GetConnectedBody() const { return m_ConnectedBody; }
    void SetEnablePreprocessing(bool on);
    void SetMassScale(float scale);
    void SetConnectedMassScale(float scale);
    void SetBreakForce(float force) { m_BreakForce = force; }
    void SetBreakTorque(float torque) { m_BreakTorque = torque; }

    const Vector3f& GetAxis() const { return m_Axis; }
    const Vector3f& GetAnchor() const { return m_Anchor; }
    const Vector3f& GetConnectedAnchor() const { return m_ConnectedAnchor; }
    bool GetAutoConfigureConnectedAnchor() const { return m_AutoConfigureConnectedAnchor; }
    bool GetEnableCollision() const { return m_EnableCollision; }
    bool GetEnablePreprocessing() const { return m_EnablePreprocessing; }
    float GetMassScale() const { return m_MassScale; }
    float GetConnectedMassScale() const { return m_ConnectedMassScale; }

    physx::PxJoint* GetKitJoint() const { return m_KitJoint; }
    bool IsKitJointAlive() const;
    void ReleaseKitJoint();
    // The force and torque the kit joint applied in the last step; zero without a kit joint.
    void GetConstraintForces(Vector3f& linear, Vector3f& angular) const;
    void WakeJointActors();
    // Writes the local frames from the joint's space and the connected anchor: the own body's frame into the
    // kit slot the own body takes.
    void ApplyFrames(int parts);
    // The connected anchor in world space; with autoConfigure it follows the anchor first.
    Vector3f GetWorldConnectedAnchor(bool autoConfigure);

protected:
    // The last step of every Create: limits, user data, switches, mass scales, the actors in their slots and,
    // when those changed or the frames are dirty, the frames.
    void SetupKitJoint(int ownActorIndex);
    // Before Create makes a kit joint: waits for the step, drops a broken kit joint, and answers the own body's
    // actor (null without a body, when nothing is made).
    physx::PxRigidActor* PrepareCreate();
    // The connected body's actor for a new kit joint: null for the world.
    physx::PxRigidActor* ConnectedActor();
    // Create's six-axis kit joint: the one kept, else a new one between the own and the connected body (`made`
    // then set); null without a body or when the kit gives none, and the frames are written afresh next time.
    physx::PxD6Joint* PrepareSixAxisKitJoint(bool& made);
    Rigidbody* GetOwnBody() const;
    Rigidbody* GetLiveConnectedBody() const;
    void CompletePendingJobs() const;
    void MarkFramesDirty() { m_FramesDirty = true; }
    // The joint space of the kinds whose normal starts as a stored axis: the axis ((1, 0, 0) when too short) and
    // that normal made orthonormal, turned by the own transform unless they are world directions.
    void CalculateFrameFromNormal(const Vector3f& storedNormal, bool worldDirections, Vector3f& anchor, Vector3f& axis,
                                  Vector3f& normal);

    // How much of the leading block a kind stores: the fixed joint only the body, the spring joint no axis.
    enum LeadingFields
    {
        kBodyOnly,
        kAnchors,
        kAnchorsAndAxis
    };
    template <class TransferFunction> void TransferJointLeadingFields(TransferFunction& transfer, LeadingFields fields);
    template <class TransferFunction> void TransferJointTrailingFields(TransferFunction& transfer);

    physx::PxJoint* m_KitJoint = nullptr;
    bool m_AutoConfigureConnectedAnchor = true;
    Vector3f m_Anchor = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_ConnectedAnchor = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_Axis = Vector3f(1.0f, 0.0f, 0.0f);
    bool m_FramesDirty = true;
    // The kit slot of the own body: 1 when the joint swaps its bodies.
    int m_OwnActorSlot = 0;
    float m_BreakForce;
    float m_BreakTorque;
    bool m_EnableCollision = false;
    bool m_EnablePreprocessing = true;
    float m_MassScale = 1.0f;
    float m_ConnectedMassScale = 1.0f;
    PPtr<Rigidbody> m_ConnectedBody;
};

template <class TransferFunction>
void Joint::TransferJointLeadingFields(TransferFunction& transfer, LeadingFields fields)
{
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody");
    if (fields == kBodyOnly)
        return;
    transfer.Transfer(m_Anchor, "m_Anchor", MetaInlineStyle);
    if (fields == kAnchorsAndAxis)
        transfer.Transfer(m_Axis, "m_Axis", MetaInlineStyle);
    transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor");
    transfer.Align();
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", TransferMetaFlags(MetaInlineStyle | MetaReferenceMember));
}

template <class TransferFunction> void Joint::TransferJointTrailingFields(TransferFunction& transfer)
{
    transfer.Transfer(m_BreakForce, "m_BreakForce");
    transfer.Transfer(m_BreakTorque, "m_BreakTorque");
    transfer.Transfer(m_EnableCollision, "m_EnableCollision");
    transfer.Transfer(m_EnablePreprocessing, "m_EnablePreprocessing");
    transfer.Align();
    transfer.Transfer(m_MassScale, "m_MassScale", MetaReferenceMember);
    transfer.Transfer(m_ConnectedMassScale, "m_ConnectedMassScale", MetaReferenceMember);
}
