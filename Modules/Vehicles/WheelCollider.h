#pragma once
// A wheel: no kit shape of its own, but one wheel slot of the vehicle of the nearest rigid body on its game
// object or above it. All wheels of a body share the body's vehicle (at most 20); each is a suspension ray
// from its centre, a spring and damper, a tyre with a forward and a sideways friction curve, and a wheel mass
// with rolling damping.

#include "Modules/Physics/Collider.h"
#include "Modules/Physics/JointValues.h"

namespace physx
{
class PxVehicleNoDrive;
}
class Rigidbody;

// Slip to force factor: a rise to the extremum, a fall to the asymptote, flat beyond it.
struct WheelFrictionCurve
{
    float extremumSlip = 0.4f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.0f;

    static const char* GetTypeString() { return "WheelFrictionCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(extremumSlip, "m_ExtremumSlip");
        transfer.Transfer(extremumValue, "m_ExtremumValue");
        transfer.Transfer(asymptoteSlip, "m_AsymptoteSlip");
        transfer.Transfer(asymptoteValue, "m_AsymptoteValue");
        transfer.Transfer(stiffness, "m_Stiffness");
    }
};

// The curve's factor for a slip magnitude.
float EvaluateWheelFrictionCurve(const WheelFrictionCurve& curve, float slip);

// The tyre function of every vehicle: its data is a wheel's forward curve, followed by its sideways curve.
void ComputeWheelTireForce(const void* shaderData, float tireFriction, float longSlip, float latSlip, float camber,
                           float wheelOmega, float wheelRadius, float recipWheelRadius, float restTireLoad,
                           float normalisedTireLoad, float tireLoad, float gravity, float recipGravity,
                           float& wheelTorque, float& tireLongForceMag, float& tireLatForceMag,
                           float& tireAlignMoment);

class WheelCollider final : public Collider
{
    ZORVA_DECLARE_OBJECT(WheelCollider, Collider)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    static constexpr int kMaxWheels = 20;

    WheelCollider(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void ResetAfterAdd() override;
    void Deactivate(int operation) override;
    bool SupportsMaterial() const override { return false; }
    bool SupportsIsTrigger() const override { return false; }
    PhysicsBody* GetAttachedRigidbody() const override;
    void Create(PhysicsBody* ignoredBody) override;
    void DestroyShape() override;
    void CreateIfNeeded() override;
    bool RefreshAttachment() override;
    void ApplyScale() override {}
    void ApplyPose(bool refreshMass) override;

    const Vector3f& GetCenter() const { return m_Center; }
    float GetRadius() const { return m_Radius; }
    const JointSpring& GetSuspensionSpring() const { return m_SuspensionSpring; }
    float GetSuspensionDistance() const { return m_SuspensionDistance; }
    float GetForceAppPointDistance() const { return m_ForceAppPointDistance; }
    float GetMass() const { return m_Mass; }
    float GetWheelDampingRate() const { return m_WheelDampingRate; }
    const WheelFrictionCurve& GetForwardFriction() const { return m_ForwardFriction; }
    const WheelFrictionCurve& GetSidewaysFriction() const { return m_SidewaysFriction; }
    void SetCenter(const Vector3f& centre);
    void SetRadius(float radius);
    void SetSuspensionSpring(const JointSpring& spring);
    void SetSuspensionDistance(float distance);
    void SetForceAppPointDistance(float distance);
    void SetMass(float mass);
    void SetWheelDampingRate(float rate);
    void SetForwardFriction(const WheelFrictionCurve& curve);
    void SetSidewaysFriction(const WheelFrictionCurve& curve);

    int GetWheelIndex() const { return m_WheelIndex; }
    Rigidbody* GetWheelRigidbody() const { return m_AttachedRigidbody; }
    // The body on this game object, else on the nearest ancestor, that is not the one to ignore; activity is
    // not asked.
    Rigidbody* FindWheelRigidbody(const PhysicsBody* ignoredBody) const;

    float ScaledRadius() const;
    float ScaledSuspensionDistance() const;
    float ScaledForceAppPointDistance() const;

    // The wheel's offsets in its vehicle from the body's centre of mass and its own centre.
    void UpdateWheelGeometry();
    // The body's mass over the enabled wheels of the vehicle.
    static void UpdateSprungMasses(physx::PxVehicleNoDrive& vehicle, float totalMass);
    // The "OnLayersChanged" handler.
    void RefreshWheelLayer();

private:
    void SetupWheel(Rigidbody& body, physx::PxVehicleNoDrive& vehicle, int slot);
    void RebuildVehicle(Rigidbody& body);
    // The vehicle this wheel is a slot of, when the body has an actor and a vehicle; null otherwise.
    physx::PxVehicleNoDrive* JoinedVehicle() const;
    void PushForcePoints(physx::PxVehicleNoDrive& vehicle);
    void PushSuspension(physx::PxVehicleNoDrive& vehicle);
    void PushWheelData(physx::PxVehicleNoDrive& vehicle);
    void WakeBody() const;
    // |y| of the transform's approximate world scale.
    float ScaleY() const;
    void PushAllSettings();

    Vector3f m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    float m_Radius = 0.5f;
    JointSpring m_SuspensionSpring{35000.0f, 4500.0f, 0.5f};
    float m_SuspensionDistance = 0.3f;
    float m_ForceAppPointDistance = 0.0f;
    float m_Mass = 20.0f;
    float m_WheelDampingRate = 0.25f;
    // The forward curve lies right before the sideways one: the tyre function reads both from one pointer.
    WheelFrictionCurve m_ForwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    WheelFrictionCurve m_SidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    Rigidbody* m_AttachedRigidbody = nullptr;
    int32_t m_WheelIndex = -1;
};
