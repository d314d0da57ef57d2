#pragma once
// 2D joints: the base that decides when its world joint exists, creates it between its game object's body and
// a connected body (or the scene's ground body), re-creates it when things change and keeps it in its scene's
// list of joints that can break; the anchored base with its two anchors; and the joint types over the world's
// joint kinds.

#include "External/Box2D/Box2D/Jobs/b2Joint.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector2.h"

#include <cstdint>

class PhysicsScene2D;
class Rigidbody2D;
namespace zorva2d
{
class b2Body;
class b2DistanceJoint;
class b2FrictionJoint;
class b2MotorJoint;
class b2MouseJoint;
class b2PrismaticJoint;
class b2RevoluteJoint;
class b2RopeJoint;
class b2WeldJoint;
class b2WheelJoint;
} // namespace zorva2d

struct JointMotor2D
{
    float m_MotorSpeed = 0.0f;
    float m_MaximumMotorForce = 10000.0f;
    static const char* GetTypeString() { return "JointMotor2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    // Speed to [-1000000, 1000000], force to [0, 1000000].
    void Clamp();
};

struct JointAngleLimits2D
{
    float m_LowerAngle = 0.0f;
    float m_UpperAngle = 359.0f;
    static const char* GetTypeString() { return "JointAngleLimits2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct JointTranslationLimits2D
{
    float m_LowerTranslation = 0.0f;
    float m_UpperTranslation = 0.0f;
    static const char* GetTypeString() { return "JointTranslationLimits2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct JointSuspension2D
{
    float m_DampingRatio = 0.7f;
    float m_Frequency = 2.0f;
    float m_Angle = 90.0f;
    static const char* GetTypeString() { return "JointSuspension2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The rest angle a joint type keeps across re-creation with the same connected body.
struct KeptReferenceAngle2D
{
    bool keep = false;
    float angle = 0.0f;
    // On destruction: forget it, or take the live joint's reference angle.
    template <class WorldJoint> void Capture(bool forget, const WorldJoint* joint)
    {
        if (forget)
            keep = false;
        else if (joint != nullptr)
        {
            angle = joint->GetReferenceAngle();
            keep = true;
        }
    }
};

// Awake-mode bit of a property changed in place: a live joint takes the new values without re-creation.
constexpr int kAwakeFromLoadPropertyChange2D = 0x10;

class Joint2D : public Behaviour, public zorva2d::b2JointOwner
{
    ZORVA_DECLARE_OBJECT(Joint2D, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    Joint2D(MemLabelId label, ObjectCreationMode mode);
    ~Joint2D() override;

    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int operation) override;

    // Destroys the live joint; `forget` drops what a joint type keeps across re-creation (its rest angle).
    virtual void DestroyJoint(bool forget);
    virtual bool OwnBodyIsBodyB() const { return false; }
    virtual bool CanSetConnectedBody() const { return true; }

    void RecreateJoint(bool forget);
    // 0 connects to the scene's ground body; a body of another physics scene is refused with a warning.
    void SetConnectedBody(int32_t rigidbodyInstanceID);
    PPtr<Rigidbody2D> GetConnectedRigidbody() const { return m_ConnectedRigidBody; }
    // The game object's body (made on demand), or null without a Rigidbody2D.
    zorva2d::b2Body* GetBody();
    // The connected body's body (made on demand), or the scene's ground body.
    zorva2d::b2Body* GetConnectedBody();
    // Zero for steps below 0.0001 s or without a live joint.
    Vector2f GetReactionForce(float stepTime) const;
    float GetReactionTorque(float stepTime) const;

    bool GetEnableCollision() const { return m_EnableCollision; }
    void SetEnableCollision(bool enable) { m_EnableCollision = enable; }
    float GetBreakForce() const { return m_BreakForce; }
    void SetBreakForce(float force) { m_BreakForce = force; }
    float GetBreakTorque() const { return m_BreakTorque; }
    void SetBreakTorque(float torque) { m_BreakTorque = torque; }
    zorva2d::b2Joint* GetWorldJoint() const { return m_Joint; }
    PhysicsScene2D* GetScene() const { return m_Scene; }
    IntrusiveListNode<Joint2D>& GetSceneNode() { return m_SceneNode; }

    void OnJointDestroyedWithBody(zorva2d::b2Joint* joint) override;

protected:
    void AddToManager() override;
    void RemoveFromManager() override;
    // The joint type fills a definition and hands it to CreateBox2DJoint.
    virtual void CreateJoint() = 0;
    void CreateBox2DJoint(zorva2d::b2JointDef& def);
    // What every type but the target joint checks first: an active game object and, when a connected body is
    // set, an active connected game object.
    bool MayCreate() const;
    Rigidbody2D* ResolveConnectedRigidbody() const;
    // The connected body's angle minus the own body's.
    float CurrentReferenceAngle();
    // The kept angle when there is one, else the current one.
    float ReferenceAngle(const KeptReferenceAngle2D& kept)
    {
        return kept.keep ? kept.angle : CurrentReferenceAngle();
    }
    bool IsConfigured() const { return m_Configured; }

    PPtr<Rigidbody2D> m_ConnectedRigidBody;
    bool m_EnableCollision = false;
    float m_BreakForce;
    float m_BreakTorque;

private:
    void UpdateBreakRegistration();

    bool m_Configured = false;
    int32_t m_PreviousConnectedBody = 0;
    zorva2d::b2Joint* m_Joint = nullptr;
    IntrusiveListNode<Joint2D> m_SceneNode;
    PhysicsScene2D* m_Scene = nullptr;
};

class AnchoredJoint2D : public Joint2D
{
    ZORVA_DECLARE_OBJECT(AnchoredJoint2D, Joint2D)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    AnchoredJoint2D(MemLabelId label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;

    virtual void SetAnchor(const Vector2f& anchor);
    virtual void SetConnectedAnchor(const Vector2f& anchor);
    const Vector2f& GetAnchor() const { return m_Anchor; }
    const Vector2f& GetConnectedAnchor() const { return m_ConnectedAnchor; }
    bool GetAutoConfigureConnectedAnchor() const { return m_AutoConfigureConnectedAnchor; }
    void SetAutoConfigureConnectedAnchor(bool on) { m_AutoConfigureConnectedAnchor = on; }

    // The local anchors on the own and the connected body; auto-configuration moves the connected anchor to
    // where the own anchor stands now and stores it.
    void CalculateAnchors(b2Vec2& localA, b2Vec2& localB);
    float GetAnchorDistance(const b2Vec2& localA, const b2Vec2& localB);

protected:
    Vector2f OwnScale();
    Vector2f ConnectedScale();

    Vector2f m_Anchor{0.0f, 0.0f};
    Vector2f m_ConnectedAnchor{0.0f, 0.0f};
    bool m_AutoConfigureConnectedAnchor = true;
};

class HingeJoint2D final : public AnchoredJoint2D
{
    ZORVA_DECLARE_OBJECT(HingeJoint2D, AnchoredJoint2D)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    HingeJoint2D(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void DestroyJoint(bool forget) override;

    const JointMotor2D& GetMotor() const { return m_Motor; }
    void SetMotor(const JointMotor2D& motor);
    const JointAngleLimits2D& GetLimits() const { return m_AngleLimits; }
    void SetLimits(const JointAngleLimits2D& limits);
    bool GetUseLimits() const { return m_UseLimits; }
    void SetUseLimits(bool use);
    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool use);
    const KeptReferenceAngle2D& GetKeptReference() const { return m_KeptReference; }

protected:
    void CreateJoint() override;

private:
    zorva2d::b2RevoluteJoint* Revolute() const;

    JointMotor2D m_Motor;
    JointAngleLimits2D m_AngleLimits;
    bool m_UseMotor = false;
    bool m_UseLimits = false;
    KeptReferenceAngle2D m_KeptReference;
};

class WheelJoint2D final : public AnchoredJoint2D
{
    ZORVA_DECLARE_OBJECT(WheelJoint2D, AnchoredJoint2D)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    WheelJoint2D(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;

    const JointSuspension2D& GetSuspension() const { return m_Suspension; }
    void SetSuspension(const JointSuspension2D& suspension) { m_Suspension = suspension; }
    const JointMotor2D& GetMotor() const { return m_Motor; }
    // Enables the motor; a live joint takes it at once.
    void SetMotor(const JointMotor2D& motor);
    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool use);

protected:
    void CreateJoint() override;

private:
    zorva2d::b2WheelJoint* Wheel() const;

    JointSuspension2D m_Suspension;
    bool m_UseMotor = false;
    JointMotor2D m_Motor;
};

// A spring between the anchors: a soft distance joint of its frequency and damping ratio.
class SpringJoint2D final : public AnchoredJoint2D
{
    ZORVA_DECLARE_OBJECT(SpringJoint2D, AnchoredJoint2D)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    SpringJoint2D(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;

    float GetDistance() const { return m_Distance; }
    void SetDistance(float distance) { m_Distance = distance; }
    float GetDampingRatio() const { return m_DampingRatio; }
    void SetDampingRatio(float ratio) { m_DampingRatio = ratio; }
    float GetFrequency() const { return m_Frequency; }
    void SetFrequency(float frequency) { m_Frequency = frequency; }
    bool GetAutoConfigureDistance() const { return m_AutoConfigureDistance; }
    void SetAutoConfigureDistance(bool on) { m_AutoConfigureDistance = on; }

protected:
    void CreateJoint() override;

private:
    bool m_AutoConfigureDistance = true;
    float m_Distance = 1.0f;
    float m_DampingRatio = 0.0f;
    float m_Frequency = 1.0f;
};

// A rigid distance between the anchors, or with "maximum distance only" a rope that only keeps them from
// parting further.
class DistanceJoint2D final : public AnchoredJoint2D
{
    ZORVA_DECLARE_OBJECT(DistanceJoint2D, AnchoredJoint2D)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    DistanceJoint2D(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;

    float GetDistance() const { return m_Distance; }
    void SetDistance(float distance) { m_Distance = distance; }
    bool GetMaxDistanceOnly() const { return m_MaxDistanceOnly; }
    void SetMaxDistanceOnly(bool on) { m_MaxDistanceOnly = on; }
    bool GetAutoConfigureDistance() const { return m_AutoConfigureDistance; }
    void SetAutoConfigureDistance(bool on) { m_AutoConfigureDistance = on; }

protected:
    void CreateJoint() override;

private:
    bool m_AutoConfigureDistance = true;
    float m_Distance = 1.0f;
    bool m_MaxDistanceOnly = false;
};

// Top-down friction: resists the bodies' relative motion up to a maximum force and torque.
class FrictionJoint2D final : public AnchoredJoint2D
{
    ZORVA_DECLARE_OBJECT(FrictionJoint2D, AnchoredJoint2D)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    FrictionJoint2D(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;

    float GetMaxForce() const { return m_MaxForce; }
    void SetMaxForce(float force) { m_MaxForce = force; }
    float GetMaxTorque() const { return m_MaxTorque; }
    void SetMaxTorque(float torque) { m_MaxTorque = torque; }

protected:
    void CreateJoint() override;

private:
    float m_MaxForce = 1.0f;
    float m_MaxTorque = 1.0f;
};

// Welds the bodies at the anchors and at their rest angle; a frequency makes the angle springy.
class FixedJoint2D final : public AnchoredJoint2D
{
    ZORVA_DECLARE_OBJECT(FixedJoint2D, AnchoredJoint2D)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    FixedJoint2D(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void DestroyJoint(bool forget) override;

    float GetDampingRatio() const { return m_DampingRatio; }
    void SetDampingRatio(float ratio) { m_DampingRatio = ratio; }
    float GetFrequency() const { return m_Frequency; }
    void SetFrequency(float frequency) { m_Frequency = frequency; }
    const KeptReferenceAngle2D& GetKeptReference() const { return m_KeptReference; }

protected:
    void CreateJoint() override;

private:
    zorva2d::b2WeldJoint* Weld() const;

    float m_DampingRatio = 0.0f;
    float m_Frequency = 0.0f;
    KeptReferenceAngle2D m_KeptReference;
};

// Slides the connected anchor along a line at an angle through the own anchor, with limits and a motor.
class SliderJoint2D final : public AnchoredJoint2D
{
    ZORVA_DECLARE_OBJECT(SliderJoint2D, AnchoredJoint2D)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    SliderJoint2D(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void DestroyJoint(bool forget) override;

    float GetAngle() const { return m_Angle; }
    // Turns the axis at the next creation.
    void SetAngle(float degrees) { m_Angle = degrees; }
    bool GetAutoConfigureAngle() const { return m_AutoConfigureAngle; }
    void SetAutoConfigureAngle(bool on) { m_AutoConfigureAngle = on; }
    const JointMotor2D& GetMotor() const { return m_Motor; }
    void SetMotor(const JointMotor2D& motor);
    const JointTranslationLimits2D& GetLimits() const { return m_TranslationLimits; }
    void SetLimits(const JointTranslationLimits2D& limits);
    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool use);
    bool GetUseLimits() const { return m_UseLimits; }
    void SetUseLimits(bool use);
    const KeptReferenceAngle2D& GetKeptReference() const { return m_KeptReference; }

protected:
    void CreateJoint() override;

private:
    zorva2d::b2PrismaticJoint* Prismatic() const;

    bool m_AutoConfigureAngle = true;
    float m_Angle = 0.0f;
    bool m_UseMotor = false;
    JointMotor2D m_Motor;
    bool m_UseLimits = false;
    JointTranslationLimits2D m_TranslationLimits;
    KeptReferenceAngle2D m_KeptReference;
};

// Holds the connected body (or the ground) at an offset pose from the own body with limited force and torque.
class RelativeJoint2D final : public Joint2D
{
    ZORVA_DECLARE_OBJECT(RelativeJoint2D, Joint2D)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    RelativeJoint2D(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;

    float GetMaxForce() const { return m_MaxForce; }
    void SetMaxForce(float force) { m_MaxForce = force; }
    float GetMaxTorque() const { return m_MaxTorque; }
    void SetMaxTorque(float torque) { m_MaxTorque = torque; }
    float GetCorrectionScale() const { return m_CorrectionScale; }
    void SetCorrectionScale(float scale) { m_CorrectionScale = scale; }
    const Vector2f& GetLinearOffset() const { return m_LinearOffset; }
    void SetLinearOffset(const Vector2f& offset);
    float GetAngularOffset() const { return m_AngularOffset; }
    void SetAngularOffset(float degrees) { m_AngularOffset = degrees; }
    bool GetAutoConfigureOffset() const { return m_AutoConfigureOffset; }
    void SetAutoConfigureOffset(bool on) { m_AutoConfigureOffset = on; }

protected:
    void CreateJoint() override;

private:
    zorva2d::b2MotorJoint* Motor() const;

    float m_MaxForce = 10000.0f;
    float m_MaxTorque = 10000.0f;
    float m_CorrectionScale = 0.3f;
    bool m_AutoConfigureOffset = true;
    Vector2f m_LinearOffset{0.0f, 0.0f};
    float m_AngularOffset = 0.0f;
};

// Pulls an anchor on its own body towards a world target; it never has a connected body.
class TargetJoint2D final : public Joint2D
{
    ZORVA_DECLARE_OBJECT(TargetJoint2D, Joint2D)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    TargetJoint2D(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    // Reset for a component added by hand: the target starts where the joint stands.
    void ContextualReset();
    bool OwnBodyIsBodyB() const override { return true; }
    bool CanSetConnectedBody() const override { return false; }

    const Vector2f& GetAnchor() const { return m_Anchor; }
    void SetAnchor(const Vector2f& anchor) { m_Anchor = anchor; }
    const Vector2f& GetTarget() const { return m_Target; }
    void SetTarget(const Vector2f& target);
    bool GetAutoConfigureTarget() const { return m_AutoConfigureTarget; }
    void SetAutoConfigureTarget(bool on) { m_AutoConfigureTarget = on; }
    float GetMaxForce() const { return m_MaxForce; }
    void SetMaxForce(float force) { m_MaxForce = force; }
    float GetDampingRatio() const { return m_DampingRatio; }
    void SetDampingRatio(float ratio) { m_DampingRatio = ratio; }
    float GetFrequency() const { return m_Frequency; }
    void SetFrequency(float frequency) { m_Frequency = frequency; }

protected:
    void CreateJoint() override;

private:
    zorva2d::b2MouseJoint* Mouse() const;
    void ClampSettings();

    Vector2f m_Anchor{0.0f, 0.0f};
    Vector2f m_Target{0.0f, 0.0f};
    bool m_AutoConfigureTarget = true;
    float m_MaxForce = 10000.0f;
    float m_DampingRatio = 1.0f;
    float m_Frequency = 5.0f;
};
