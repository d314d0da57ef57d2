/*
 * Turns the saved settings of the 2D joint components into live Box2D joints and keeps the two in
 * step. A concrete type's CreateJoint fills a Box2D definition from its fields and hands it to
 * CreateBox2DJoint, which picks and checks the two bodies and stores the world joint. Later
 * changes reach that joint in one of two ways: motor, limit and similar settings are pushed
 * straight into it, while a new anchor or connected body destroys and rebuilds it through
 * RecreateJoint. The scene pointer has to be set before a joint is created and may be cleared only
 * after it is destroyed.
 */
#include "Modules/Physics2D/Public/Joint2D.h"

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2DistanceJoint.h"
#include "External/Box2D/Box2D/Jobs/b2FrictionJoint.h"
#include "External/Box2D/Box2D/Jobs/b2MouseJoint.h"
#include "External/Box2D/Box2D/Jobs/b2PrismaticJoint.h"
#include "External/Box2D/Box2D/Jobs/b2RevoluteJoint.h"
#include "External/Box2D/Box2D/Jobs/b2WeldJoint.h"
#include "External/Box2D/Box2D/Jobs/b2WheelJoint.h"
#include "External/Box2D/Box2D/Jobs/b2World.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/FiniteValueCheck.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <limits>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(Joint2D, 230, kTypeIsAbstract, &Joint2D::InitializeClass, nullptr, nullptr)
ZORVA_IMPLEMENT_OBJECT(AnchoredJoint2D, 229, kTypeIsAbstract)
ZORVA_IMPLEMENT_OBJECT(HingeJoint2D, 233, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT(WheelJoint2D, 235, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT(SpringJoint2D, 231, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT(DistanceJoint2D, 232, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT(FrictionJoint2D, 256, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT(FixedJoint2D, 255, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT(SliderJoint2D, 234, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT(RelativeJoint2D, 254, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT(TargetJoint2D, 257, kTypeNoFlags)

namespace
{
// Angles are kept in degrees in the components and in radians in Box2D, so each angle crosses this
// factor on the way in: 90 becomes about 1.5708.
constexpr float kJointDegreesToRadians = 0.017453292f;
// The common bound of the clamps below, for distances, forces, speeds and angles alike.
constexpr float kMaxValue = 1000000.0f;
// Stands for "does not break" in the break force and torque. UpdateBreakRegistration compares with
// it exactly, so a large finite limit still counts as breakable.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Steps shorter than this give no reaction force or torque, which also keeps the division by the
// step time away from zero.
constexpr float kMinStepTime = 0.0001f;
constexpr float kRadiansToDegrees = 57.29578f;
// The shortest distance a distance or spring joint keeps: the solvers' linear slop.
constexpr float kMinDistance = 0.005f;

// Brings -3 to 0 and 2000000 to 1000000.
float ClampNonNegative(float value)
{
    return std::clamp(value, 0.0f, kMaxValue);
}

float ClampRatio(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

// Never yields 0: two anchors at the same point give a length of 0.005, not a joint of no length.
float ClampDistance(float value)
{
    return std::clamp(value, kMinDistance, kMaxValue);
}

// Both components have to be finite. The callers reset the whole vector when this fails, so one
// bad component also discards the good one.
bool IsFinite(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Scales by component, which takes an anchor from the transform's local space to body space, where
// Box2D knows no scale: (0.5, 1) at scale (2, 3) gives (1, 3).
b2Vec2 Scaled(const Vector2f& v, const Vector2f& scale)
{
    return b2Vec2(v.x * scale.x, v.y * scale.y);
}

// The wake rule of a new joint: a body kept asleep from the start stays so; a static body is put to rest.
void WakeForNewJoint(zorva2d::b2Body* body)
{
    // SetAwake is skipped altogether here, so adding a joint does not undo a body's choice to
    // start asleep.
    if ((body->m_flags & zorva2d::b2Body::e_startAsleepFlag) != 0)
        return;
    body->SetAwake(body->GetType() != zorva2d::b2_staticBody);
}
} // namespace

template <class TransferFunction> void JointMotor2D::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_MotorSpeed, "m_MotorSpeed");
    transfer.Transfer(m_MaximumMotorForce, "m_MaximumMotorForce");
}

// The units depend on the joint that holds the motor. Hinge and wheel read the speed as degrees
// per second and the maximum as a torque; the slider hands both over unconverted, as a linear
// speed and a force. The speed may be negative to run backwards, the maximum may not.
void JointMotor2D::Clamp()
{
    m_MotorSpeed = std::clamp(m_MotorSpeed, -kMaxValue, kMaxValue);
    m_MaximumMotorForce = std::clamp(m_MaximumMotorForce, 0.0f, kMaxValue);
}

// The two angles are stored as given, in either order; the hinge sorts them when it hands them to
// Box2D.
template <class TransferFunction> void JointAngleLimits2D::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_LowerAngle, "m_LowerAngle");
    transfer.Transfer(m_UpperAngle, "m_UpperAngle");
}

// Unlike the hinge's angles, these are put in order by ClampTranslationLimits when they are
// checked or set.
template <class TransferFunction> void JointTranslationLimits2D::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_LowerTranslation, "m_LowerTranslation");
    transfer.Transfer(m_UpperTranslation, "m_UpperTranslation");
}

template <class TransferFunction> void JointSuspension2D::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_DampingRatio, "m_DampingRatio");
    transfer.Transfer(m_Frequency, "m_Frequency");
    transfer.Transfer(m_Angle, "m_Angle");
}

// ---- Joint2D

Joint2D::Joint2D(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_BreakForce(kInfinity), m_BreakTorque(kInfinity), m_SceneNode(this)
{
}

// Releases no world joint. That has to have happened before, through RemoveFromManager or
// Deactivate.
Joint2D::~Joint2D() = default;

void Joint2D::InitializeClass()
{
    // Lets data saved under the older field name m_CollideConnected load into m_EnableCollision.
    // It is registered for the derived types because Joint2D itself is abstract and data is saved
    // under the concrete types.
    RegisterAllowNameConversionInDerivedTypes("Joint2D", "m_CollideConnected", "m_EnableCollision");
}

// Derived types call this first, so the version set here is the one their own IsVersionAtMost
// tests rely on. Raising it affects the upgrade steps of the whole family.
template <class TransferFunction> void Joint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Align();
    // Types that do not let the user choose the connected body mark both fields that describe the
    // connection differently from the others.
    const int connectedFlag = CanSetConnectedBody() ? 0 : 1;
    transfer.Transfer(m_EnableCollision, "m_EnableCollision", connectedFlag);
    transfer.Align();
    transfer.Transfer(m_ConnectedRigidBody, "m_ConnectedRigidBody", connectedFlag);
    transfer.Transfer(m_BreakForce, "m_BreakForce", 1);
    transfer.Transfer(m_BreakTorque, "m_BreakTorque", 1);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Joint2D)

void Joint2D::CheckConsistency()
{
    Super::CheckConsistency();
    // A negative limit becomes 0; infinity passes through unchanged and keeps the joint
    // unbreakable.
    m_BreakForce = std::max(m_BreakForce, 0.0f);
    m_BreakTorque = std::max(m_BreakTorque, 0.0f);
}

void Joint2D::Reset()
{
    Super::Reset();
    m_ConnectedRigidBody = PPtr<Rigidbody2D>();
    m_EnableCollision = false;
    m_BreakForce = kInfinity;
    m_BreakTorque = kInfinity;
    // With no previous body remembered, the next load that finds a connected body counts as a
    // change of connection.
    m_PreviousConnectedBody = 0;
}

// Depending on the mode, this either only notes the connected body or rebuilds the joint. Derived
// types call it first and then, for property changes, push their values into whatever joint exists
// afterwards.
void Joint2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const int32_t connected = m_ConnectedRigidBody.GetInstanceID();
    // Any mode that is neither the default load nor an instantiation or creation from code leaves
    // the existing joint alone, so a property change does not disturb a running simulation. The
    // connected body is still noted, to keep the comparison below right next time.
    if (mode != kDefaultAwakeFromLoad && (mode & kInstantiateOrCreateFromCodeAwakeFromLoad) == 0)
    {
        m_PreviousConnectedBody = connected;
        return;
    }
    // DestroyJoint clears this only when there is a joint to destroy, so it is cleared here for
    // the case without one.
    m_Configured = false;
    // A changed connection makes any kept reference angle meaningless, so it is forgotten; with
    // the same body it may be carried over to the new joint. The previous ID must be updated after
    // this comparison, not before.
    RecreateJoint(connected != m_PreviousConnectedBody);
    m_PreviousConnectedBody = connected;
    if (mode == kDefaultAwakeFromLoad)
    {
        // Done after the rebuild so that both ends are refiltered with the loaded collision
        // setting. Either body may be missing, for instance when the joint is connected to the
        // ground.
        if (Rigidbody2D* own =
                GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryComponent<Rigidbody2D>() : nullptr)
            own->RefreshFilteringAndWake();
        if (Rigidbody2D* other = ResolveConnectedRigidbody())
            other->RefreshFilteringAndWake();
    }
}

// Operations 1 and 2 drop the joint together with its kept reference. This runs before the base
// class, while the scene pointer still leads to the world that owns the joint.
void Joint2D::Deactivate(int operation)
{
    m_Configured = false;
    if (operation == 1 || operation == 2)
        DestroyJoint(true);
    Super::Deactivate(operation);
}

// The scene is looked up first because RecreateJoint creates nothing while m_Scene is null. The
// reference is not forgotten, so disabling and enabling a joint can keep its rest angle.
void Joint2D::AddToManager()
{
    PhysicsManager2D* manager = GetPhysicsManager2DPtr();
    m_Scene = manager != nullptr ? manager->GetPhysicsScene(GetGameObject()) : nullptr;
    RecreateJoint(false);
}

void Joint2D::RemoveFromManager()
{
    // Must come before m_Scene is cleared, since the joint can be handed back to its world only
    // through the scene.
    DestroyJoint(false);
    // DestroyJoint returns early when there is no joint and then leaves the list node alone, so it
    // is unlinked here in either case.
    m_SceneNode.RemoveFromList();
    m_Scene = nullptr;
}

// Removes the world joint if there is one; calling it again is harmless. The base has no use for
// `forget`: the overrides of the types with a reference angle read it before they call here.
void Joint2D::DestroyJoint(bool forget)
{
    (void)forget;
    if (m_Joint == nullptr)
        return;
    m_Configured = false;
    zorva2d::b2Joint* joint = m_Joint;
    // Cleared before the world is called, so that a nested call finds no joint and returns instead
    // of destroying the same one twice.
    m_Joint = nullptr;
    if (m_Scene != nullptr && m_Scene->GetWorld() != nullptr)
        m_Scene->GetWorld()->DestroyJoint(joint);
    m_SceneNode.RemoveFromList();
    NotifyFixturesChanged(m_Scene);
}

void Joint2D::OnJointDestroyedWithBody(zorva2d::b2Joint* joint)
{
    // A notice about a joint other than the current one is ignored, so a late one cannot take down
    // a joint that has since been rebuilt.
    if (joint == m_Joint)
        DestroyJoint(true);
}

// The usual way to apply a change that Box2D cannot take on a live joint. DestroyJoint and
// CreateJoint are virtual, so the concrete type saves its reference angle and builds its own
// definition. If the component is disabled, inactive or outside a scene, the old joint goes and no
// new one is made.
void Joint2D::RecreateJoint(bool forget)
{
    DestroyJoint(forget);
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActive() && GetEnabled() && m_Scene != nullptr)
        CreateJoint();
}

// Tells whether the two ends allow a joint now. No connected body is fine, as is an ID that
// resolves to nothing, since both fall back to the ground body. Only a connected body that exists
// but is inactive prevents the joint.
bool Joint2D::MayCreate() const
{
    const GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
        return false;
    if (m_ConnectedRigidBody.GetInstanceID() == 0)
        return true;
    const Rigidbody2D* connected = ResolveConnectedRigidbody();
    return connected == nullptr ||
           (connected->GetGameObjectPtr() != nullptr && connected->GetGameObjectPtr()->IsActive());
}

// Looks the ID up afresh on each call, so a destroyed or not yet loaded body gives null and
// callers must check for it.
Rigidbody2D* Joint2D::ResolveConnectedRigidbody() const
{
    if (m_ConnectedRigidBody.GetInstanceID() == 0)
        return nullptr;
    return object_cast<Rigidbody2D>(Object::IDToPointer(m_ConnectedRigidBody.GetInstanceID()));
}

// Creates the body on demand, so a joint that wakes before its rigidbody still finds one. Null
// means that the game object has no Rigidbody2D or that it could not supply a body.
zorva2d::b2Body* Joint2D::GetBody()
{
    GameObject* go = GetGameObjectPtr();
    Rigidbody2D* own = go != nullptr ? go->QueryComponent<Rigidbody2D>() : nullptr;
    return own != nullptr ? own->GetOrCreateBody() : nullptr;
}

// Falls back to the scene's ground body both when nothing is connected and when the connected
// rigidbody yields no body. It is null only if there is no scene or no ground body either.
zorva2d::b2Body* Joint2D::GetConnectedBody()
{
    if (Rigidbody2D* connected = ResolveConnectedRigidbody())
        if (zorva2d::b2Body* body = connected->GetOrCreateBody())
            return body;
    return m_Scene != nullptr ? m_Scene->GetGroundBody() : nullptr;
}

// Own angle subtracted from the other's, in radians, as Box2D defines the reference angle when the
// own body is body A: own at 0.5 and other at 2.0 give 1.5. A missing body gives 0.
float Joint2D::CurrentReferenceAngle()
{
    zorva2d::b2Body* own = GetBody();
    zorva2d::b2Body* other = GetConnectedBody();
    return own != nullptr && other != nullptr ? other->GetAngle() - own->GetAngle() : 0.0f;
}

// The last step of each CreateJoint. The caller fills in what is particular to its type; bodies,
// collision flag and back pointer are set here and would overwrite the caller's. On any refusal
// m_Joint stays null, so callers and setters must cope with having no joint.
void Joint2D::CreateBox2DJoint(zorva2d::b2JointDef& def)
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive() || m_Scene == nullptr || m_Scene->GetWorld() == nullptr)
        return;
    zorva2d::b2Body* own = GetBody();
    if (own == nullptr)
    {
        WarningStringObject(Format("Cannot create 2D joint on '%s' because somehow the Joint2D is on a GameObject "
                                   "with no Rigidbody2D.\n",
                                   go->GetName())
                                .c_str(),
                            GetInstanceID());
        return;
    }
    zorva2d::b2Body* other = GetConnectedBody();
    // Reached when the connected body is the joint's own rigidbody. Box2D needs two different
    // bodies.
    if (other == own)
    {
        WarningStringObject(
            Format("Cannot create the 2D joint on '%s' because it connects to itself.\n", go->GetName()).c_str(),
            GetInstanceID());
        return;
    }
    // Covers a missing ground body as well as a body from another world; a Box2D joint can link
    // bodies of one world only.
    if (other == nullptr || other->GetWorld() != own->GetWorld())
    {
        WarningStringObject(Format("Cannot create the 2D joint on '%s' because it connects to a Rigidbody2D in a "
                                   "different physics scene. This is not supported.\n",
                                   go->GetName())
                                .c_str(),
                            GetInstanceID());
        return;
    }
    // Most Box2D joints measure offsets, axes and angles from body A, so which side the own body
    // takes decides the meaning of the anchors in the definition.
    def.bodyA = OwnBodyIsBodyB() ? other : own;
    def.bodyB = OwnBodyIsBodyB() ? own : other;
    def.collideConnected = m_EnableCollision;
    // Leads from the world joint back to this component. It has to be in the definition before
    // CreateJoint reads it.
    def.userData = this;
    m_Joint = own->GetWorld()->CreateJoint(&def);
    if (m_Joint == nullptr)
        return;
    WakeForNewJoint(own);
    WakeForNewJoint(other);
    // Needs the joint's break limits only, but runs after creation so that a refused joint is
    // never put on the scene's list.
    UpdateBreakRegistration();
    // While the world is not playing the joint stays unconfigured, so moving the bodies and
    // rebuilding measures the automatic anchors, distances and offsets again.
    m_Configured = IsWorldPlaying();
    NotifyFixturesChanged(m_Scene);
}

// Keeps only breakable joints on the scene's list: one finite limit is enough to be added. A force
// limit of 50 with an infinite torque limit is listed; two infinite limits take the joint off.
void Joint2D::UpdateBreakRegistration()
{
    if (m_Scene == nullptr)
        return;
    if (m_BreakForce != kInfinity || m_BreakTorque != kInfinity)
        m_Scene->AddJoint(*this);
    else
        m_SceneNode.RemoveFromList();
}

// An ID of 0 disconnects, which leaves the joint attached to the ground body. Refused changes
// leave both the field and the joint as they were.
void Joint2D::SetConnectedBody(int32_t rigidbodyInstanceID)
{
    if (!CanSetConnectedBody())
    {
        WarningStringObject(
            Format("The connected rigidbody for the '%s' type cannot be set.", GetType()->GetName()).c_str(),
            GetInstanceID());
        return;
    }
    PhysicsManager2D* manager = GetPhysicsManager2DPtr();
    Object* object = rigidbodyInstanceID != 0 ? Object::IDToPointer(rigidbodyInstanceID) : nullptr;
    Component* component = object_cast<Component>(object);
    // The scenes are compared only if both game objects are known, so 0 or an ID that does not
    // resolve skips the test and is stored.
    if (manager != nullptr && component != nullptr && component->GetGameObjectPtr() != nullptr &&
        GetGameObjectPtr() != nullptr &&
        manager->GetPhysicsSceneHandle(*component->GetGameObjectPtr()) !=
            manager->GetPhysicsSceneHandle(*GetGameObjectPtr()))
    {
        WarningStringObject(Format("Cannot set the connected rigidbody for the '%s' type because it connects to a "
                                   "rigidbody in a different physics scene.\n",
                                   GetType()->GetName())
                                .c_str(),
                            GetInstanceID());
        return;
    }
    m_ConnectedRigidBody.SetInstanceID(rigidbodyInstanceID);
    // Updated together with the field, so that the next AwakeFromLoad does not take this change
    // for a new one and forget the reference again.
    m_PreviousConnectedBody = rigidbodyInstanceID;
    // Pending transform changes have to reach the bodies first, because the rebuild may measure
    // anchors and angles from the body poses.
    if (manager != nullptr && manager->GetAutoSyncTransforms())
        manager->SyncTransforms();
    RecreateJoint(true);
}

Vector2f Joint2D::GetReactionForce(float stepTime) const
{
    if (stepTime < kMinStepTime || m_Joint == nullptr)
        return Vector2f(0.0f, 0.0f);
    // Box2D turns the impulse of the last step into a force by the inverse step time: a step of
    // 0.02 passes 50.
    const b2Vec2 force = m_Joint->GetReactionForce(1.0f / stepTime);
    return Vector2f(force.x, force.y);
}

float Joint2D::GetReactionTorque(float stepTime) const
{
    if (stepTime < kMinStepTime || m_Joint == nullptr)
        return 0.0f;
    return m_Joint->GetReactionTorque(1.0f / stepTime);
}

// ---- AnchoredJoint2D

AnchoredJoint2D::AnchoredJoint2D(MemLabelId label, ObjectCreationMode mode) : Joint2D(label, mode) {}

template <class TransferFunction> void AnchoredJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor");
    transfer.Align();
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", 0x800000);
    // Data of version 3 or older was saved with a connected anchor meant to be used as it is.
    // Switching the automatic mode off keeps it from being overwritten when the joint is created.
    if (transfer.IsReading() && transfer.IsVersionAtMost(3))
        m_AutoConfigureConnectedAnchor = false;
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(AnchoredJoint2D)

void AnchoredJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    if (!IsFinite(m_Anchor))
        m_Anchor = Vector2f(0.0f, 0.0f);
    if (!IsFinite(m_ConnectedAnchor))
        m_ConnectedAnchor = Vector2f(0.0f, 0.0f);
}

void AnchoredJoint2D::Reset()
{
    Super::Reset();
    m_Anchor = Vector2f(0.0f, 0.0f);
    m_ConnectedAnchor = Vector2f(0.0f, 0.0f);
    m_AutoConfigureConnectedAnchor = true;
}

// Without a world joint the value is only stored and the next CreateJoint picks it up. With one,
// the joint is rebuilt, as the anchors enter through the definition; the reference angle is kept.
void AnchoredJoint2D::SetAnchor(const Vector2f& anchor)
{
    m_Anchor = anchor;
    if (GetWorldJoint() != nullptr)
        RecreateJoint(false);
}

void AnchoredJoint2D::SetConnectedAnchor(const Vector2f& anchor)
{
    m_ConnectedAnchor = anchor;
    if (GetWorldJoint() != nullptr)
        RecreateJoint(false);
}

// Needs a game object, which CreateJoint has checked through MayCreate before it comes here.
Vector2f AnchoredJoint2D::OwnScale()
{
    const Vector3f scale = GetGameObjectPtr()->QueryComponent<Transform>()->GetLossyScale();
    return Vector2f(scale.x, scale.y);
}

Vector2f AnchoredJoint2D::ConnectedScale()
{
    Rigidbody2D* connected = ResolveConnectedRigidbody();
    // The ground body has no scale of its own, so its anchors are taken as plain world units.
    if (connected == nullptr)
        return Vector2f(1.0f, 1.0f);
    const Vector3f scale = connected->GetTransformRef().GetLossyScale();
    return Vector2f(scale.x, scale.y);
}

// Gives both anchors in body space. In automatic mode the connected anchor is measured so that
// both anchors meet at one world point, and the result is written back to m_ConnectedAnchor;
// otherwise the stored value is used.
void AnchoredJoint2D::CalculateAnchors(b2Vec2& localA, b2Vec2& localB)
{
    localA = Scaled(m_Anchor, OwnScale());
    const Vector2f scaleB = ConnectedScale();
    zorva2d::b2Body* own = GetBody();
    // Once the joint is configured the stored anchor must stand, or bodies that have since moved
    // would shift the attachment point. Without an own body there is nothing to measure from.
    if (!m_AutoConfigureConnectedAnchor || IsConfigured() || own == nullptr)
    {
        localB = Scaled(m_ConnectedAnchor, scaleB);
        return;
    }
    const b2Vec2 world = own->GetWorldPoint(localA);
    Rigidbody2D* connected = ResolveConnectedRigidbody();
    zorva2d::b2Body* other = connected != nullptr ? connected->GetOrCreateBody() : nullptr;
    if (other != nullptr)
    {
        localB = other->GetLocalPoint(world);
        // Undoes the scale, so that Scaled gives localB again from the stored value: a body-space
        // 3 at scale 2 is stored as 1.5. An axis of scale 0 has no inverse and is stored as 0.
        m_ConnectedAnchor =
            Vector2f(scaleB.x != 0.0f ? localB.x / scaleB.x : 0.0f, scaleB.y != 0.0f ? localB.y / scaleB.y : 0.0f);
    }
    else
    {
        // With no body on the other side the anchor belongs to the ground, whose local coordinates
        // are treated as world coordinates. ConnectedScale is 1 in that case, so the stored value
        // needs no correction.
        localB = world;
        m_ConnectedAnchor = Vector2f(world.x, world.y);
    }
}

// The present world distance between the anchors, for the types that take their rest length from
// the scene. A missing body gives 0, which the callers raise to the shortest allowed distance.
float AnchoredJoint2D::GetAnchorDistance(const b2Vec2& localA, const b2Vec2& localB)
{
    zorva2d::b2Body* own = GetBody();
    zorva2d::b2Body* other = GetConnectedBody();
    if (own == nullptr || other == nullptr)
        return 0.0f;
    return (other->GetWorldPoint(localB) - own->GetWorldPoint(localA)).Length();
}

// ---- HingeJoint2D

HingeJoint2D::HingeJoint2D(MemLabelId label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode) {}

template <class TransferFunction> void HingeJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_AngleLimits, "m_AngleLimits");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(HingeJoint2D)

void HingeJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    {
        // Comes before the clamps because std::clamp returns a NaN unchanged.
        FiniteValueCheck check(*this);
        check.EachValue(m_Motor, JointMotor2D(), "m_Motor");
        check.EachValue(m_AngleLimits, JointAngleLimits2D(), "m_AngleLimits");
    }
    m_Motor.Clamp();
    m_AngleLimits.m_LowerAngle = std::clamp(m_AngleLimits.m_LowerAngle, -kMaxValue, kMaxValue);
    m_AngleLimits.m_UpperAngle = std::clamp(m_AngleLimits.m_UpperAngle, -kMaxValue, kMaxValue);
}

void HingeJoint2D::Reset()
{
    Super::Reset();
    m_Motor = JointMotor2D();
    m_AngleLimits = JointAngleLimits2D();
    m_UseMotor = false;
    m_UseLimits = false;
}

// The cast needs no type test, since CreateJoint only ever builds a revolute joint here. Null
// stays null, so callers test the result instead of asking for the joint twice.
zorva2d::b2RevoluteJoint* HingeJoint2D::Revolute() const
{
    return static_cast<zorva2d::b2RevoluteJoint*>(GetWorldJoint());
}

void HingeJoint2D::CreateJoint()
{
    if (!MayCreate())
        return;
    zorva2d::b2RevoluteJointDef def;
    CalculateAnchors(def.localAnchorA, def.localAnchorB);
    // The zero of the limits. If it were measured anew on each rebuild, changing an anchor in
    // mid-swing would move the allowed range along with the body.
    def.referenceAngle = ReferenceAngle(m_KeptReference);
    def.enableLimit = m_UseLimits;
    // Box2D needs lower <= upper while the fields may be in either order: limits of 30 and -30
    // become about -0.524 to 0.524.
    def.lowerAngle = std::min(m_AngleLimits.m_LowerAngle, m_AngleLimits.m_UpperAngle) * kJointDegreesToRadians;
    def.upperAngle = std::max(m_AngleLimits.m_LowerAngle, m_AngleLimits.m_UpperAngle) * kJointDegreesToRadians;
    def.enableMotor = m_UseMotor;
    def.motorSpeed = m_Motor.m_MotorSpeed * kJointDegreesToRadians;
    def.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    CreateBox2DJoint(def);
}

void HingeJoint2D::DestroyJoint(bool forget)
{
    // Reads the live joint, so it must run before the base destroys it; there may be none, in
    // which case it is given null.
    m_KeptReference.Capture(forget, Revolute());
    Super::DestroyJoint(forget);
}

void HingeJoint2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kAwakeFromLoadPropertyChange2D) == 0)
        return;
    // SetMotor and SetLimits switch their feature on as a side effect. The flags are saved first
    // and put back afterwards, in the fields and in the joint, or any edit of a property would
    // enable both.
    const bool useMotor = m_UseMotor, useLimits = m_UseLimits;
    SetMotor(m_Motor);
    SetLimits(m_AngleLimits);
    m_UseMotor = useMotor;
    m_UseLimits = useLimits;
    if (zorva2d::b2RevoluteJoint* joint = Revolute())
    {
        joint->EnableMotor(useMotor);
        joint->EnableLimit(useLimits);
    }
}

// Giving a motor also turns it on. The clamped copy is kept even without a world joint and is used
// by the next CreateJoint.
void HingeJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = motor;
    m_Motor.Clamp();
    m_UseMotor = true;
    if (zorva2d::b2RevoluteJoint* joint = Revolute())
    {
        joint->EnableMotor(true);
        joint->SetMotorSpeed(m_Motor.m_MotorSpeed * kJointDegreesToRadians);
        joint->SetMaxMotorTorque(m_Motor.m_MaximumMotorForce);
    }
}

// Stores the angles in the order given and sorts them only for Box2D, so reading the field back
// returns what was set apart from the clamp.
void HingeJoint2D::SetLimits(const JointAngleLimits2D& limits)
{
    m_AngleLimits.m_LowerAngle = std::clamp(limits.m_LowerAngle, -kMaxValue, kMaxValue);
    m_AngleLimits.m_UpperAngle = std::clamp(limits.m_UpperAngle, -kMaxValue, kMaxValue);
    m_UseLimits = true;
    if (zorva2d::b2RevoluteJoint* joint = Revolute())
    {
        joint->EnableLimit(true);
        joint->SetLimits(std::min(m_AngleLimits.m_LowerAngle, m_AngleLimits.m_UpperAngle) * kJointDegreesToRadians,
                         std::max(m_AngleLimits.m_LowerAngle, m_AngleLimits.m_UpperAngle) * kJointDegreesToRadians);
    }
}

void HingeJoint2D::SetUseLimits(bool use)
{
    m_UseLimits = use;
    if (zorva2d::b2RevoluteJoint* joint = Revolute())
        joint->EnableLimit(use);
}

void HingeJoint2D::SetUseMotor(bool use)
{
    m_UseMotor = use;
    if (zorva2d::b2RevoluteJoint* joint = Revolute())
        joint->EnableMotor(use);
}

// ---- WheelJoint2D

WheelJoint2D::WheelJoint2D(MemLabelId label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode) {}

template <class TransferFunction> void WheelJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Suspension, "m_Suspension");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(WheelJoint2D)

void WheelJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    {
        FiniteValueCheck check(*this);
        check.EachValue(m_Suspension, JointSuspension2D(), "m_Suspension");
        check.EachValue(m_Motor, JointMotor2D(), "m_Motor");
    }
    m_Suspension.m_DampingRatio = std::clamp(m_Suspension.m_DampingRatio, 0.0f, 1.0f);
    m_Suspension.m_Frequency = std::clamp(m_Suspension.m_Frequency, 0.0f, kMaxValue);
    m_Suspension.m_Angle = std::clamp(m_Suspension.m_Angle, -kMaxValue, kMaxValue);
    m_Motor.Clamp();
}

void WheelJoint2D::Reset()
{
    Super::Reset();
    m_Suspension = JointSuspension2D();
    m_UseMotor = false;
    m_Motor = JointMotor2D();
}

zorva2d::b2WheelJoint* WheelJoint2D::Wheel() const
{
    return static_cast<zorva2d::b2WheelJoint*>(GetWorldJoint());
}

void WheelJoint2D::CreateJoint()
{
    // A wheel needs an axle: without an active connected body there is no joint.
    const Rigidbody2D* connected = ResolveConnectedRigidbody();
    // MayCreate lets a missing connection through because other joints then use the ground; the
    // null test takes that case out for wheels.
    if (!MayCreate() || connected == nullptr)
        return;
    zorva2d::b2WheelJointDef def;
    def.localAnchorA = Scaled(m_Anchor, OwnScale());
    def.localAnchorB = Scaled(m_ConnectedAnchor, ConnectedScale());
    // Degrees to radians: 90 gives about 1.5708 and so the axis (0, 1), a suspension that moves
    // vertically in the own body's frame.
    const float angle = m_Suspension.m_Angle / 360.0f * 2.0f * 3.14159265f;
    def.localAxisA = b2Vec2(std::cos(angle), std::sin(angle));
    def.enableMotor = m_UseMotor;
    def.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    def.motorSpeed = m_Motor.m_MotorSpeed * kJointDegreesToRadians;
    def.frequencyHz = m_Suspension.m_Frequency;
    def.dampingRatio = m_Suspension.m_DampingRatio;
    CreateBox2DJoint(def);
}

void WheelJoint2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kAwakeFromLoadPropertyChange2D) == 0)
        return;
    const bool useMotor = m_UseMotor;
    // SetMotor turns the motor on, so the saved flag is applied last.
    SetMotor(m_Motor);
    SetUseMotor(useMotor);
}

void WheelJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = motor;
    m_Motor.Clamp();
    m_UseMotor = true;
    if (zorva2d::b2WheelJoint* joint = Wheel())
    {
        joint->EnableMotor(true);
        joint->SetMotorSpeed(m_Motor.m_MotorSpeed * kJointDegreesToRadians);
        joint->SetMaxMotorTorque(m_Motor.m_MaximumMotorForce);
    }
}

void WheelJoint2D::SetUseMotor(bool use)
{
    m_UseMotor = use;
    if (zorva2d::b2WheelJoint* joint = Wheel())
        joint->EnableMotor(use);
}

// ---- SpringJoint2D

SpringJoint2D::SpringJoint2D(MemLabelId label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode) {}

template <class TransferFunction> void SpringJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AutoConfigureDistance, "m_AutoConfigureDistance");
    transfer.Align();
    transfer.Transfer(m_Distance, "m_Distance");
    transfer.Transfer(m_DampingRatio, "m_DampingRatio");
    transfer.Transfer(m_Frequency, "m_Frequency");
    // Older data carries a distance that was set by hand; measuring would replace it at the first
    // creation.
    if (transfer.IsReading() && transfer.IsVersionAtMost(3))
        m_AutoConfigureDistance = false;
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(SpringJoint2D)

void SpringJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Distance = ClampDistance(m_Distance);
    m_DampingRatio = ClampRatio(m_DampingRatio);
    m_Frequency = ClampNonNegative(m_Frequency);
}

void SpringJoint2D::Reset()
{
    Super::Reset();
    // The automatic connected anchor would put both anchors at one point, and the automatic
    // distance would then measure 0. New springs therefore measure the distance and leave the
    // anchor alone. The base has just set the flag to true, so this has to follow Super::Reset.
    m_AutoConfigureConnectedAnchor = false;
    m_AutoConfigureDistance = true;
    m_Distance = 1.0f;
    m_DampingRatio = 0.0f;
    m_Frequency = 1.0f;
}

void SpringJoint2D::CreateJoint()
{
    if (!MayCreate())
        return;
    zorva2d::b2DistanceJointDef def;
    CalculateAnchors(def.localAnchorA, def.localAnchorB);
    // Follows CalculateAnchors, which supplies the points to measure between. Anchors 3 units
    // apart give a rest length of 3; once configured the stored length stays, even if the spring
    // is stretched when it is rebuilt.
    if (m_AutoConfigureDistance && !IsConfigured())
        m_Distance = ClampDistance(GetAnchorDistance(def.localAnchorA, def.localAnchorB));
    def.length = m_Distance;
    def.frequencyHz = m_Frequency;
    def.dampingRatio = m_DampingRatio;
    CreateBox2DJoint(def);
}

void SpringJoint2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kAwakeFromLoadPropertyChange2D) == 0)
        return;
    // The values are clamped again here, so that the live joint gets the same ranges as
    // CheckConsistency enforces.
    m_Distance = ClampDistance(m_Distance);
    m_DampingRatio = ClampRatio(m_DampingRatio);
    m_Frequency = ClampNonNegative(m_Frequency);
    if (auto* joint = static_cast<zorva2d::b2DistanceJoint*>(GetWorldJoint()))
    {
        joint->SetLength(m_Distance);
        joint->SetDampingRatio(m_DampingRatio);
        joint->SetFrequency(m_Frequency);
    }
}

// ---- DistanceJoint2D

DistanceJoint2D::DistanceJoint2D(MemLabelId label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode) {}

template <class TransferFunction> void DistanceJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AutoConfigureDistance, "m_AutoConfigureDistance");
    transfer.Align();
    transfer.Transfer(m_Distance, "m_Distance");
    transfer.Transfer(m_MaxDistanceOnly, "m_MaxDistanceOnly");
    transfer.Align();
    if (transfer.IsReading() && transfer.IsVersionAtMost(3))
        m_AutoConfigureDistance = false;
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(DistanceJoint2D)

void DistanceJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Distance = ClampDistance(m_Distance);
}

void DistanceJoint2D::Reset()
{
    Super::Reset();
    // As with the spring, coinciding anchors would leave the automatic distance nothing to
    // measure.
    m_AutoConfigureConnectedAnchor = false;
    m_AutoConfigureDistance = true;
    m_Distance = 1.0f;
    m_MaxDistanceOnly = false;
}

// Builds one of two joints from the same anchors and distance: a rope, which lets the bodies come
// closer but not move further apart, or a rigid rod, which holds the distance both ways.
void DistanceJoint2D::CreateJoint()
{
    if (!MayCreate())
        return;
    b2Vec2 localA, localB;
    CalculateAnchors(localA, localB);
    if (m_AutoConfigureDistance && !IsConfigured())
        m_Distance = ClampDistance(GetAnchorDistance(localA, localB));
    if (m_MaxDistanceOnly)
    {
        zorva2d::b2RopeJointDef def;
        def.localAnchorA = localA;
        def.localAnchorB = localB;
        def.maxLength = m_Distance;
        CreateBox2DJoint(def);
        return;
    }
    zorva2d::b2DistanceJointDef def;
    def.localAnchorA = localA;
    def.localAnchorB = localB;
    def.length = m_Distance;
    // A frequency of 0 switches off Box2D's spring softness, which makes the distance a hard
    // constraint; the damping ratio has no effect then.
    def.frequencyHz = 0.0f;
    def.dampingRatio = 1.0f;
    CreateBox2DJoint(def);
}

void DistanceJoint2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kAwakeFromLoadPropertyChange2D) == 0)
        return;
    m_Distance = ClampDistance(m_Distance);
    zorva2d::b2Joint* joint = GetWorldJoint();
    if (joint == nullptr)
        return;
    // Asks the live joint for its type and not m_MaxDistanceOnly: the flag may have been changed
    // since the joint was built, and a cast chosen by it would then treat a rod as a rope or the
    // reverse.
    if (joint->GetType() == zorva2d::e_ropeJoint)
        static_cast<zorva2d::b2RopeJoint*>(joint)->SetMaxLength(m_Distance);
    else
        static_cast<zorva2d::b2DistanceJoint*>(joint)->SetLength(m_Distance);
}

// ---- FrictionJoint2D

FrictionJoint2D::FrictionJoint2D(MemLabelId label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode) {}

template <class TransferFunction> void FrictionJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_MaxForce, "m_MaxForce");
    transfer.Transfer(m_MaxTorque, "m_MaxTorque");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(FrictionJoint2D)

void FrictionJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_MaxForce = ClampNonNegative(m_MaxForce);
    m_MaxTorque = ClampNonNegative(m_MaxTorque);
}

void FrictionJoint2D::Reset()
{
    Super::Reset();
    m_MaxForce = 1.0f;
    m_MaxTorque = 1.0f;
}

// Holds no position or angle; it only resists relative motion at the anchors, up to the given
// force and torque. A limit of 0 switches that part off.
void FrictionJoint2D::CreateJoint()
{
    if (!MayCreate())
        return;
    zorva2d::b2FrictionJointDef def;
    CalculateAnchors(def.localAnchorA, def.localAnchorB);
    def.maxForce = m_MaxForce;
    def.maxTorque = m_MaxTorque;
    CreateBox2DJoint(def);
}

void FrictionJoint2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kAwakeFromLoadPropertyChange2D) == 0)
        return;
    m_MaxForce = ClampNonNegative(m_MaxForce);
    m_MaxTorque = ClampNonNegative(m_MaxTorque);
    if (auto* joint = static_cast<zorva2d::b2FrictionJoint*>(GetWorldJoint()))
    {
        joint->SetMaxForce(m_MaxForce);
        joint->SetMaxTorque(m_MaxTorque);
    }
}

// ---- FixedJoint2D

FixedJoint2D::FixedJoint2D(MemLabelId label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode) {}

template <class TransferFunction> void FixedJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DampingRatio, "m_DampingRatio");
    transfer.Transfer(m_Frequency, "m_Frequency");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(FixedJoint2D)

void FixedJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_DampingRatio = ClampRatio(m_DampingRatio);
    m_Frequency = ClampNonNegative(m_Frequency);
}

void FixedJoint2D::Reset()
{
    Super::Reset();
    m_DampingRatio = 0.0f;
    // Both at 0 is a stiff weld, as Box2D treats a frequency of 0 as no softness.
    m_Frequency = 0.0f;
}

zorva2d::b2WeldJoint* FixedJoint2D::Weld() const
{
    return static_cast<zorva2d::b2WeldJoint*>(GetWorldJoint());
}

void FixedJoint2D::CreateJoint()
{
    if (!MayCreate())
        return;
    zorva2d::b2WeldJointDef def;
    CalculateAnchors(def.localAnchorA, def.localAnchorB);
    // The relative angle that the weld holds. Keeping it over a rebuild stops a weld that has bent
    // under load from settling in its bent pose.
    def.referenceAngle = ReferenceAngle(m_KeptReference);
    def.frequencyHz = m_Frequency;
    def.dampingRatio = m_DampingRatio;
    CreateBox2DJoint(def);
}

void FixedJoint2D::DestroyJoint(bool forget)
{
    // Has to read the joint before the base destroys it, as for the hinge.
    m_KeptReference.Capture(forget, Weld());
    Super::DestroyJoint(forget);
}

void FixedJoint2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kAwakeFromLoadPropertyChange2D) == 0)
        return;
    m_DampingRatio = ClampRatio(m_DampingRatio);
    m_Frequency = ClampNonNegative(m_Frequency);
    if (zorva2d::b2WeldJoint* joint = Weld())
    {
        joint->SetDampingRatio(m_DampingRatio);
        joint->SetFrequency(m_Frequency);
    }
}

// ---- SliderJoint2D

namespace
{
// Raises the upper limit to the lower one instead of swapping them: lower 5 and upper 2 become 5
// and 5, which pins the slider at 5. The lower limit is clamped first because the upper is
// compared with the result.
void ClampTranslationLimits(JointTranslationLimits2D& limits)
{
    limits.m_LowerTranslation = std::clamp(limits.m_LowerTranslation, -kMaxValue, kMaxValue);
    limits.m_UpperTranslation =
        std::max(std::clamp(limits.m_UpperTranslation, -kMaxValue, kMaxValue), limits.m_LowerTranslation);
}
} // namespace

SliderJoint2D::SliderJoint2D(MemLabelId label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode) {}

template <class TransferFunction> void SliderJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AutoConfigureAngle, "m_AutoConfigureAngle");
    transfer.Align();
    transfer.Transfer(m_Angle, "m_Angle");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_TranslationLimits, "m_TranslationLimits");
    if (!transfer.IsReading())
        return;
    // The first version measured the angle from the vertical; until version 4 the motor ran in degrees.
    if (transfer.IsVersionAtMost(1))
        m_Angle -= 90.0f;
    else if (transfer.IsVersionAtMost(3))
    {
        // Keeps the saved angle, which the automatic mode would otherwise replace when the joint
        // is created.
        m_AutoConfigureAngle = false;
        // The slider gives its motor speed to Box2D unconverted, so the old value is scaled once
        // on loading: 180 becomes about 3.14.
        m_Motor.m_MotorSpeed *= kJointDegreesToRadians;
    }
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(SliderJoint2D)

void SliderJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    {
        FiniteValueCheck check(*this);
        check.EachValue(m_Motor, JointMotor2D(), "m_Motor");
        check.EachValue(m_TranslationLimits, JointTranslationLimits2D(), "m_TranslationLimits");
    }
    m_Angle = std::clamp(m_Angle, -kMaxValue, kMaxValue);
    m_Motor.Clamp();
    ClampTranslationLimits(m_TranslationLimits);
}

void SliderJoint2D::Reset()
{
    Super::Reset();
    // With the automatic connected anchor both anchors coincide and give no direction to derive
    // the angle from.
    m_AutoConfigureConnectedAnchor = false;
    m_AutoConfigureAngle = true;
    m_Angle = 0.0f;
    m_UseMotor = false;
    m_Motor = JointMotor2D();
    m_UseLimits = false;
    m_TranslationLimits = JointTranslationLimits2D();
}

zorva2d::b2PrismaticJoint* SliderJoint2D::Prismatic() const
{
    return static_cast<zorva2d::b2PrismaticJoint*>(GetWorldJoint());
}

void SliderJoint2D::CreateJoint()
{
    if (!MayCreate())
        return;
    zorva2d::b2PrismaticJointDef def;
    CalculateAnchors(def.localAnchorA, def.localAnchorB);
    zorva2d::b2Body* own = GetBody();
    zorva2d::b2Body* other = GetConnectedBody();
    if (m_AutoConfigureAngle && !IsConfigured() && own != nullptr && other != nullptr)
    {
        // Points from the own anchor to the connected one, in world space. An offset of (0, 2)
        // gives an angle of 90 degrees; (0, 0) gives 0 and so a horizontal axis.
        const b2Vec2 d = other->GetWorldPoint(def.localAnchorB) - own->GetWorldPoint(def.localAnchorA);
        m_Angle = std::clamp(std::atan2(d.y, d.x) * kRadiansToDegrees, -kMaxValue, kMaxValue);
    }
    const float angle = m_Angle * kJointDegreesToRadians;
    // Box2D expects a unit vector in body A's frame; cosine and sine give one without normalising.
    def.localAxisA = b2Vec2(std::cos(angle), std::sin(angle));
    def.referenceAngle = ReferenceAngle(m_KeptReference);
    def.enableLimit = m_UseLimits;
    // The sorting matters only for limits that did not go through ClampTranslationLimits, which
    // already orders them.
    def.lowerTranslation = std::min(m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation);
    def.upperTranslation = std::max(m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation);
    def.enableMotor = m_UseMotor;
    def.maxMotorForce = m_Motor.m_MaximumMotorForce;
    // No conversion to radians as for hinge and wheel: this is a speed along the axis.
    def.motorSpeed = m_Motor.m_MotorSpeed;
    CreateBox2DJoint(def);
}

void SliderJoint2D::DestroyJoint(bool forget)
{
    m_KeptReference.Capture(forget, Prismatic());
    Super::DestroyJoint(forget);
}

void SliderJoint2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kAwakeFromLoadPropertyChange2D) == 0)
        return;
    const bool useMotor = m_UseMotor, useLimits = m_UseLimits;
    SetMotor(m_Motor);
    SetLimits(m_TranslationLimits);
    // The two setters above enable motor and limits, so the loaded flags are applied after them.
    SetUseMotor(useMotor);
    SetUseLimits(useLimits);
}

void SliderJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = motor;
    m_Motor.Clamp();
    m_UseMotor = true;
    if (zorva2d::b2PrismaticJoint* joint = Prismatic())
    {
        joint->EnableMotor(true);
        joint->SetMotorSpeed(m_Motor.m_MotorSpeed);
        joint->SetMaxMotorForce(m_Motor.m_MaximumMotorForce);
    }
}

void SliderJoint2D::SetLimits(const JointTranslationLimits2D& limits)
{
    m_TranslationLimits = limits;
    ClampTranslationLimits(m_TranslationLimits);
    m_UseLimits = true;
    if (zorva2d::b2PrismaticJoint* joint = Prismatic())
    {
        joint->EnableLimit(true);
        joint->SetLimits(m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation);
    }
}

void SliderJoint2D::SetUseMotor(bool use)
{
    m_UseMotor = use;
    if (zorva2d::b2PrismaticJoint* joint = Prismatic())
        joint->EnableMotor(use);
}

void SliderJoint2D::SetUseLimits(bool use)
{
    m_UseLimits = use;
    if (zorva2d::b2PrismaticJoint* joint = Prismatic())
        joint->EnableLimit(use);
}

// ---- RelativeJoint2D

RelativeJoint2D::RelativeJoint2D(MemLabelId label, ObjectCreationMode mode) : Joint2D(label, mode) {}

template <class TransferFunction> void RelativeJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_MaxForce, "m_MaxForce");
    transfer.Transfer(m_MaxTorque, "m_MaxTorque");
    transfer.Transfer(m_CorrectionScale, "m_CorrectionScale");
    transfer.Transfer(m_AutoConfigureOffset, "m_AutoConfigureOffset");
    transfer.Align();
    transfer.Transfer(m_LinearOffset, "m_LinearOffset");
    transfer.Transfer(m_AngularOffset, "m_AngularOffset");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(RelativeJoint2D)

void RelativeJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_MaxForce = ClampNonNegative(m_MaxForce);
    m_MaxTorque = ClampNonNegative(m_MaxTorque);
    m_CorrectionScale = ClampRatio(m_CorrectionScale);
    if (!IsFinite(m_LinearOffset))
        m_LinearOffset = Vector2f(0.0f, 0.0f);
    if (!std::isfinite(m_AngularOffset))
        m_AngularOffset = 0.0f;
}

void RelativeJoint2D::Reset()
{
    Super::Reset();
    m_MaxForce = 10000.0f;
    m_MaxTorque = 10000.0f;
    m_CorrectionScale = 0.3f;
    m_AutoConfigureOffset = true;
    m_LinearOffset = Vector2f(0.0f, 0.0f);
    m_AngularOffset = 0.0f;
}

zorva2d::b2MotorJoint* RelativeJoint2D::Motor() const
{
    return static_cast<zorva2d::b2MotorJoint*>(GetWorldJoint());
}

void RelativeJoint2D::CreateJoint()
{
    if (!MayCreate())
        return;
    zorva2d::b2Body* own = GetBody();
    zorva2d::b2Body* other = GetConnectedBody();
    // In automatic mode the present placement of the bodies becomes the one the joint keeps. It is
    // measured only until the joint is configured, or a rebuild would accept any drift as the new
    // target.
    if (m_AutoConfigureOffset && !IsConfigured() && own != nullptr && other != nullptr)
    {
        // Turns the world offset into the own body's frame, as the motor joint expects: with the
        // own body rotated by 90 degrees, a world offset of (0, 2) becomes (2, 0).
        const b2Vec2 offset = b2MulT(own->GetTransform().q, other->GetPosition() - own->GetPosition());
        m_LinearOffset = Vector2f(offset.x, offset.y);
        // Stored in degrees like the other angles and turned back into radians for the definition.
        // Body angles are not wrapped, so full turns between the bodies are part of the offset.
        m_AngularOffset = (other->GetAngle() - own->GetAngle()) * kRadiansToDegrees;
    }
    zorva2d::b2MotorJointDef def;
    def.linearOffset = b2Vec2(m_LinearOffset.x, m_LinearOffset.y);
    def.angularOffset = m_AngularOffset * kJointDegreesToRadians;
    def.maxForce = m_MaxForce;
    def.maxTorque = m_MaxTorque;
    def.correctionFactor = m_CorrectionScale;
    CreateBox2DJoint(def);
}

void RelativeJoint2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kAwakeFromLoadPropertyChange2D) == 0)
        return;
    m_MaxForce = ClampNonNegative(m_MaxForce);
    m_MaxTorque = ClampNonNegative(m_MaxTorque);
    m_CorrectionScale = ClampRatio(m_CorrectionScale);
    if (zorva2d::b2MotorJoint* joint = Motor())
    {
        joint->SetMaxForce(m_MaxForce);
        joint->SetMaxTorque(m_MaxTorque);
        joint->SetCorrectionFactor(m_CorrectionScale);
    }
    // The offsets are sent to the joint as loaded, without a clamp; the angular one needs the
    // conversion to radians.
    SetLinearOffset(m_LinearOffset);
    if (zorva2d::b2MotorJoint* joint = Motor())
        joint->SetAngularOffset(m_AngularOffset * kJointDegreesToRadians);
}

void RelativeJoint2D::SetLinearOffset(const Vector2f& offset)
{
    m_LinearOffset = offset;
    if (zorva2d::b2MotorJoint* joint = Motor())
        joint->SetLinearOffset(b2Vec2(offset.x, offset.y));
}

// ---- TargetJoint2D

TargetJoint2D::TargetJoint2D(MemLabelId label, ObjectCreationMode mode) : Joint2D(label, mode) {}

template <class TransferFunction> void TargetJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Target, "m_Target");
    transfer.Transfer(m_AutoConfigureTarget, "m_AutoConfigureTarget");
    transfer.Align();
    transfer.Transfer(m_MaxForce, "m_MaxForce");
    transfer.Transfer(m_DampingRatio, "m_DampingRatio");
    transfer.Transfer(m_Frequency, "m_Frequency");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(TargetJoint2D)

void TargetJoint2D::ClampSettings()
{
    m_MaxForce = ClampNonNegative(m_MaxForce);
    m_DampingRatio = ClampRatio(m_DampingRatio);
    m_Frequency = ClampNonNegative(m_Frequency);
}

void TargetJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    if (!IsFinite(m_Anchor))
        m_Anchor = Vector2f(0.0f, 0.0f);
    if (!IsFinite(m_Target))
        m_Target = Vector2f(0.0f, 0.0f);
    ClampSettings();
    // This joint pulls towards a point and not a body, so a connection found in loaded data is
    // dropped. CreateJoint does the same for values changed after loading.
    m_ConnectedRigidBody = PPtr<Rigidbody2D>();
    m_EnableCollision = true;
}

void TargetJoint2D::Reset()
{
    Super::Reset();
    m_Anchor = Vector2f(0.0f, 0.0f);
    m_Target = Vector2f(0.0f, 0.0f);
    m_AutoConfigureTarget = true;
    m_MaxForce = 10000.0f;
    m_DampingRatio = 1.0f;
    m_Frequency = 5.0f;
}

// Starts the target at the object's own position, where the joint does not pull, instead of at the
// world origin that Reset leaves.
void TargetJoint2D::ContextualReset()
{
    const Vector3f position = GetGameObject().QueryComponent<Transform>()->GetPosition();
    m_Target = Vector2f(position.x, position.y);
}

zorva2d::b2MouseJoint* TargetJoint2D::Mouse() const
{
    return static_cast<zorva2d::b2MouseJoint*>(GetWorldJoint());
}

void TargetJoint2D::CreateJoint()
{
    GameObject* go = GetGameObjectPtr();
    // Does not use MayCreate, because its test of the connected body has no meaning for a joint
    // that always uses the ground.
    if (go == nullptr || !go->IsActive())
        return;
    Transform& transform = *go->QueryComponent<Transform>();
    if (m_AutoConfigureTarget && !IsConfigured())
    {
        const Vector3f position = transform.GetPosition();
        m_Target = Vector2f(position.x, position.y);
    }
    const Vector3f scale = transform.GetLossyScale();
    zorva2d::b2MouseJointDef def;
    // The target is a world point, so unlike the anchor it is not scaled.
    def.target = b2Vec2(m_Target.x, m_Target.y);
    // Box2D's mouse joint drags body B, so the own anchor goes to side B here, where the other
    // types use side A.
    def.localAnchorB = Scaled(m_Anchor, Vector2f(scale.x, scale.y));
    def.maxForce = m_MaxForce;
    def.frequencyHz = m_Frequency;
    def.dampingRatio = m_DampingRatio;
    // Always against the ground body, which it may touch.
    m_ConnectedRigidBody = PPtr<Rigidbody2D>();
    // Both fields have to be set before the next call, which reads them to pick the other body and
    // the collision flag.
    m_EnableCollision = true;
    CreateBox2DJoint(def);
}

void TargetJoint2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kAwakeFromLoadPropertyChange2D) == 0)
        return;
    SetTarget(m_Target);
    ClampSettings();
    if (zorva2d::b2MouseJoint* joint = Mouse())
    {
        joint->SetMaxForce(m_MaxForce);
        joint->SetDampingRatio(m_DampingRatio);
        joint->SetFrequency(m_Frequency);
    }
}

// Moves the target of a live joint without a rebuild, so it suits a target that changes every
// frame. With no joint the value waits for CreateJoint, which replaces it if the automatic target
// applies.
void TargetJoint2D::SetTarget(const Vector2f& target)
{
    m_Target = target;
    if (zorva2d::b2MouseJoint* joint = Mouse())
        joint->SetTarget(b2Vec2(target.x, target.y));
}
