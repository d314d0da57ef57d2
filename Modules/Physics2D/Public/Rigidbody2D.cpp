/*
 * Ties a component's stored settings to a Box2D body that is made only while the game object is
 * active. AwakeFromLoad creates that body from the settings or gives them to it again, and
 * Deactivate passes the colliders on and destroys it. The setters for stored settings keep the
 * value even without a body, so CreateBody can pick it up later. A move to a target runs as a
 * temporary velocity, while the real one waits in m_Poses until the matching finish call restores
 * it with the drag. Frozen axes are joints to the scene's ground body, rebuilt when the mass data
 * changes.
 */
#include "Modules/Physics2D/Public/Rigidbody2D.h"

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2Fixture.h"
#include "External/Box2D/Box2D/Jobs/b2WheelJoint.h"
#include "External/Box2D/Box2D/Jobs/b2World.h"
#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Joint2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Interfaces/RootMotionData.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(Rigidbody2D, 50, kTypeNoFlags, &Rigidbody2D::InitializeClass, nullptr, nullptr)

namespace
{
constexpr float kMinMass = 0.0001f;
constexpr float kMaxValue = 1000000.0f;
constexpr float kRadToDeg = 57.29578f;
constexpr float kDegToRad = 0.017453292f;

// Both moves divide by this, so the fallback without a time manager has to be a usable step and
// not zero.
float FixedStep()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
}

// The getters and moves see a transform that scripts moved since the last step.
void SyncChangedTransforms()
{
    if (PhysicsManager2D* manager = GetPhysicsManager2DPtr())
        manager->SyncTransforms();
}

// Any number other than dynamic or kinematic gives a static world body, so a 3 that has not yet
// been folded into static behaves as static too.
zorva2d::b2BodyType WorldType(int type)
{
    switch (type)
    {
    case kRigidbodyDynamic: return zorva2d::b2_dynamicBody;
    case kRigidbodyKinematic: return zorva2d::b2_kinematicBody;
    default: return zorva2d::b2_staticBody;
    }
}

// A quaternion and its negation are the same rotation, so the sign is moved onto z to keep the
// result within half a turn either way. A quarter turn has z = w = 0.7071 and gives 1.5708; with
// both negated, z is flipped back and the result is the same.
float ZAngle(const Quaternionf& q)
{
    const float z = q.w < 0.0f ? -q.z : q.z;
    return 2.0f * std::atan2(z, std::fabs(q.w));
}

void OnAnimatorMoveBuiltin(Object* receiver, int, MessageData& data)
{
    if (RootMotionData* motion = data.GetData<RootMotionData*>())
        static_cast<Rigidbody2D*>(receiver)->MoveByRootMotion(*motion);
}
} // namespace

Rigidbody2D::Rigidbody2D(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

void Rigidbody2D::InitializeClass()
{
    RegisterMessageCallback<&Rigidbody2D::WakeForLayers>(kLayersChanged);
    MessageHandler::Get().SetClassMessageCallback(TypeOf<Rigidbody2D>(), kAnimatorMoveBuiltin, &OnAnimatorMoveBuiltin,
                                                  &NonObjectTypes::RootMotionData);
}

template <class TransferFunction> void Rigidbody2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_BodyType, "m_BodyType", 0x800000);
    transfer.Transfer(m_Simulated, "m_Simulated");
    transfer.Transfer(m_UseFullKinematicContacts, "m_UseFullKinematicContacts");
    transfer.Transfer(m_UseAutoMass, "m_UseAutoMass");
    transfer.Align();
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_LinearDrag, "m_LinearDrag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_GravityScale, "m_GravityScale");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Transfer(m_SleepingMode, "m_SleepingMode");
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    transfer.Transfer(m_Constraints, "m_Constraints", 0xC00000);
    // Old data held the rotation freeze as a bool, which becomes bit 4 of the constraints. This
    // must come after m_Constraints is transferred, because it edits that value and keeps the
    // other bits.
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
    {
        bool fixedAngle = false;
        transfer.Transfer(fixedAngle, "m_FixedAngle");
        m_Constraints = fixedAngle ? (m_Constraints | 4) : (m_Constraints & ~4);
    }
    // Before version 4 a bool chose between two types, so it replaces whatever m_BodyType was read
    // above. Data of version 1 passes through both conversions.
    if (transfer.IsReading() && transfer.IsVersionAtMost(3))
    {
        bool kinematic = false;
        transfer.Transfer(kinematic, "m_IsKinematic");
        m_BodyType = kinematic ? kRigidbodyKinematic : kRigidbodyDynamic;
    }
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Rigidbody2D)

void Rigidbody2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Mass = std::clamp(m_Mass, kMinMass, kMaxValue);
    m_LinearDrag = std::clamp(m_LinearDrag, 0.0f, kMaxValue);
    m_AngularDrag = std::clamp(m_AngularDrag, 0.0f, kMaxValue);
    m_GravityScale = std::clamp(m_GravityScale, -kMaxValue, kMaxValue);
    // The cast to unsigned catches negative numbers with the same test: -1 becomes a huge value,
    // fails the range and falls back to the default that Reset also uses.
    if (static_cast<uint32_t>(m_Interpolate) >= 3)
        m_Interpolate = 0;
    if (static_cast<uint32_t>(m_SleepingMode) >= 3)
        m_SleepingMode = 1;
    if (static_cast<uint32_t>(m_CollisionDetection) >= 2)
        m_CollisionDetection = 0;
    // A stored 3 names no type; it is the static world body it becomes, so every static test sees it.
    if (static_cast<uint32_t>(m_BodyType) >= 4)
        m_BodyType = kRigidbodyDynamic;
    else if (m_BodyType == 3)
        m_BodyType = kRigidbodyStatic;
}

void Rigidbody2D::Reset()
{
    Super::Reset();
    m_BodyType = kRigidbodyDynamic;
    m_Simulated = true;
    m_UseFullKinematicContacts = false;
    m_UseAutoMass = false;
    m_Mass = 1.0f;
    m_LinearDrag = 0.0f;
    m_AngularDrag = 0.05f;
    m_GravityScale = 1.0f;
    m_Material = PPtr<PhysicsMaterial2D>();
    m_Interpolate = 0;
    m_SleepingMode = 1;
    m_CollisionDetection = 0;
    m_Constraints = 0;
}

Transform& Rigidbody2D::GetTransformRef() const
{
    return *GetGameObjectPtr()->QueryComponent<Transform>();
}

void Rigidbody2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    GameObject* go = GetGameObjectPtr();
    // A body that already exists is kept, so a repeated load changes settings on it without losing
    // its motion state to a new one.
    if (go != nullptr && go->IsActive() && m_Body == nullptr)
        CreateBody();
    // Still null here when the object is inactive, or when there is no manager, scene or world to
    // make the body in.
    if (m_Body == nullptr)
        return;
    // The mode bits pick the work. Mode 0 reapplies the settings and then refreshes material,
    // filtering and parent; mode 4 skips the reapplying but adopts the colliders and then
    // refreshes; mode 16 does both the reapplying and the refresh.
    if ((mode & (1 | 2 | 4)) == 0)
        ReapplySettings(mode);
    // Added to a game object: its colliders and those below come over, and the bodies below now have this
    // one as their parent body.
    if ((mode & 4) != 0)
    {
        dynamic_array<Component*> below(kMemTempAlloc);
        GetComponentsInChildren(*GetGameObjectPtr(), false, TypeOf<Collider2D>(), below);
        for (Component* collider : below)
            if (static_cast<Collider2D*>(collider)->IsActiveAndEnabled())
                static_cast<Collider2D*>(collider)->AttachToRigidbody(*this);
        // The list is used again for another type. A collider left in it would be cast to
        // Rigidbody2D by the next loop.
        below.resize_uninitialized(0);
        GetComponentsInChildren(*GetGameObjectPtr(), false, TypeOf<Rigidbody2D>(), below);
        for (Component* body : below)
            if (body != this)
                static_cast<Rigidbody2D*>(body)->RecalculateParentBody();
    }
    if (mode == 0 || (mode & (4 | 16)) != 0)
    {
        SetMaterial(m_Material);
        RefreshColliderFiltering();
        RecalculateParentBody();
    }
}

void Rigidbody2D::ReapplySettings(AwakeFromLoadMode mode)
{
    SetSimulated(m_Simulated, false);
    // A load writes m_BodyType directly, so the setter would see no change and return early. The
    // force flag makes it push the type to the body anyway.
    SetBodyType(m_BodyType, true);
    // SetMass refuses and warns in auto-mass mode, so that case goes straight to the mass
    // computation.
    if (m_UseAutoMass)
        m_Body->ResetMassData();
    else
        SetMass(m_Mass);
    m_LinearDrag = std::clamp(m_LinearDrag, 0.0f, kMaxValue);
    m_AngularDrag = std::clamp(m_AngularDrag, 0.0f, kMaxValue);
    // A pending move owns its damping until it finishes.
    if (!m_Poses.movePositionPending)
        m_Body->SetLinearDamping(m_LinearDrag);
    if (!m_Poses.moveRotationPending)
        m_Body->SetAngularDamping(m_AngularDrag);
    SetGravityScale(m_GravityScale);
    ResetPoses();
    m_Body->SetBullet(m_CollisionDetection == 1);
    SetSleepMode(m_SleepingMode);
    // A body that may not sleep is woken on every reapply. For the other modes only an activation
    // decides the state: mode 1 starts awake, while mode 2 and static bodies start asleep.
    if (m_SleepingMode == 0)
        m_Body->SetAwake(true);
    else if ((mode & kActivateAwakeFromLoad) != 0)
        m_Body->SetAwake(m_SleepingMode != 2 && m_BodyType != kRigidbodyStatic);
}

void Rigidbody2D::RefreshColliderFiltering()
{
    if (m_Body == nullptr)
        return;
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    GetAttachedColliders(colliders);
    for (Collider2D* collider : colliders)
    {
        if (!collider->GetEnabled() || collider->GetFixtures().empty())
            continue;
        collider->RefilterShapes();
        // Box2D updates a contact only when one of its bodies is awake and not static. Waking a
        // static body is therefore not enough, and the bodies touching it have to be woken for the
        // new filtering to reach their contacts.
        if (m_BodyType == kRigidbodyStatic)
            collider->WakeTouchingBodies();
    }
    m_Body->SetAwake(true);
}

void Rigidbody2D::SetMaterial(PPtr<PhysicsMaterial2D> material)
{
    m_Material = material;
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    GetAttachedColliders(colliders);
    for (Collider2D* collider : colliders)
        collider->RefreshMaterial();
}

// Appends to the list and returns how many were added; entries already there are left alone and
// are not checked for duplicates. A collider can own several fixtures, so the new part is sorted
// to bring repeats together. Owners A, B, A become A, A, B, then A, B, and the result is 2.
// Callers that rebuild or destroy shapes depend on having this copy, since doing so changes the
// fixture list being walked.
size_t Rigidbody2D::GetAttachedColliders(dynamic_array<Collider2D*>& colliders) const
{
    if (m_Body == nullptr)
        return 0;
    const size_t first = colliders.size();
    for (zorva2d::b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        if (fixture->GetUserData() != nullptr)
            colliders.push_back(static_cast<Collider2D*>(fixture->GetUserData()));
    std::sort(colliders.begin() + first, colliders.end());
    colliders.erase(std::unique(colliders.begin() + first, colliders.end()), colliders.end());
    return colliders.size() - first;
}

// An inactive or excluded body does not end the search, which goes on to the parents. Null means
// that no body was found up to the root.
Rigidbody2D* Rigidbody2D::FindAttachedRigidbody(GameObject& go, Rigidbody2D* excluded)
{
    for (Transform* t = go.QueryComponent<Transform>(); t != nullptr; t = t->GetParent())
    {
        Rigidbody2D* body = t->GetGameObject().QueryComponent<Rigidbody2D>();
        if (body != nullptr && body != excluded && t->GetGameObject().IsActive())
            return body;
    }
    return nullptr;
}

void Rigidbody2D::CreateBody()
{
    PhysicsManager2D* manager = GetPhysicsManager2DPtr();
    if (manager == nullptr)
        return;
    // The scene must be known before anything else, since the world that owns the body comes from
    // it. On failure m_Body stays null, which the other methods take as having no body.
    m_Scene = manager->GetPhysicsScene(*GetGameObjectPtr());
    if (m_Scene == nullptr || m_Scene->GetWorld() == nullptr)
        return;
    Transform& transform = GetTransformRef();
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    zorva2d::b2BodyDef def;
    def.type = WorldType(m_BodyType);
    def.position = b2Vec2(position.x, position.y);
    def.angle = ZAngle(rotation);
    def.linearDamping = m_LinearDrag;
    def.angularDamping = m_AngularDrag;
    def.gravityScale = m_GravityScale;
    def.fixedRotation = (m_Constraints & 4) != 0;
    def.bullet = m_CollisionDetection == 1;
    def.active = m_Simulated;
    def.userData = this;
    // The sleeping mode is ignored for a static body: it starts asleep and may sleep, even when
    // mode 0 is stored.
    if (def.type == zorva2d::b2_staticBody)
    {
        def.allowSleep = true;
        def.awake = false;
    }
    else
    {
        def.allowSleep = m_SleepingMode != 0;
        def.awake = m_SleepingMode != 2;
    }
    m_Body = m_Scene->GetWorld()->CreateBody(&def);
    m_Body->SetStartAsleep(m_SleepingMode == 2);
    // The definition carries no mass, so it is worked out here from the component through the
    // b2BodyOwner calls. The freeze joints are not made directly in this method either; they come
    // from ApplyConstraints, which OnMassDataChanged runs.
    m_Body->ResetMassData();
    // The full 3D pose is kept because the body holds only x, y and an angle. It has to be stored
    // before ResetPoses, which copies the interpolated pose into the other two.
    m_Poses.interpolated.position = position;
    m_Poses.interpolated.rotation = rotation;
    ResetPoses();
    m_Scene->AddBodyToDepthList(*this);
    RecalculateParentBody();
    manager->AddRigidbodyTransformInterest(*this);
    manager->NotifyFixturesChanged(m_Scene->GetHandle());
}

void Rigidbody2D::DestroyBody()
{
    if (m_Body == nullptr)
        return;
    // The poses outlive the body, and the finish calls do nothing once m_Body is null. A flag left
    // pending would make the next body report the saved velocity of the old one.
    FinishMovePosition();
    FinishMoveRotation();
    // The colliders move to the next body up or to the ground before the body's fixtures go with it.
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    GetAttachedColliders(colliders);
    // This tells a component leaving a live object, whose colliders go on without it, from an
    // object that is itself going inactive, whose shapes are destroyed.
    const bool active = GetGameObjectPtr() != nullptr && GetGameObjectPtr()->IsActive();
    for (Collider2D* collider : colliders)
    {
        if (active)
            collider->Recreate(this);
        else
            collider->DestroyShapes(m_DeactivateKind == 0 ? kDestroyDisable : kDestroyLeave, m_DeactivateKind != 2);
    }
    // Box2D destroys a body's joints together with the body. The freeze joints are removed first
    // so that m_ConstraintJoints holds no pointers to freed joints, and the joint components
    // release theirs next for the same reason.
    ApplyConstraints(true);
    DestroyAttachedJoints(m_DeactivateKind == 1 || m_DeactivateKind == 2);
    if (PhysicsManager2D* manager = GetPhysicsManager2DPtr())
        manager->RemoveRigidbodyTransformInterest(*this);
    if (PhysicsContacts2D* contacts = m_Scene->GetContacts())
        contacts->ForgetRigidbody(this);
    m_Scene->RemoveBodyFromDepthList(*this);
    m_Scene->GetWorld()->DestroyBody(m_Body);
    NotifyFixturesChanged(m_Scene);
    // Cleared last, because the steps above still need the body and its scene.
    m_Body = nullptr;
    m_Scene = nullptr;
    m_ParentBody = nullptr;
}

void Rigidbody2D::Deactivate(int operation)
{
    Super::Deactivate(operation);
    // DestroyBody takes no argument and reads the kind from this field, so it is set just around
    // the call and returns to 0 for any other use.
    m_DeactivateKind = operation;
    DestroyBody();
    m_DeactivateKind = 0;
}

void Rigidbody2D::ResetPoses()
{
    m_Poses.previousValid = false;
    m_Poses.previous = m_Poses.interpolated;
    m_Poses.current = m_Poses.interpolated;
}

// Takes the nearest body above this object, whether or not its game object is active, and never
// the object's own. A static body has no parent, so SetBodyType calls this again after a change of
// type.
void Rigidbody2D::RecalculateParentBody()
{
    m_ParentBody = nullptr;
    if (m_BodyType == kRigidbodyStatic)
        return;
    for (Transform* parent = GetTransformRef().GetParent(); parent != nullptr; parent = parent->GetParent())
        if (Rigidbody2D* body = parent->GetGameObjectPtr()->QueryComponent<Rigidbody2D>())
        {
            m_ParentBody = body;
            return;
        }
}

void Rigidbody2D::SetBodyType(int type, bool force)
{
    if (type == 3)
        type = kRigidbodyStatic;
    // Kept as given, any other number would make a body that the static checks do not know.
    if (type < kRigidbodyDynamic || type > kRigidbodyStatic)
    {
        char message[96];
        std::snprintf(message, sizeof(message),
                      "Rigidbody2D body type %d is not a body type; the body stays as it was.", type);
        ErrorStringObject(message, GetInstanceID());
        return;
    }
    // The new type is stored before the early return, so it is kept without a body, and before the
    // colliders rebuild, so they can already read it.
    const bool changed = type != m_BodyType;
    m_BodyType = type;
    if ((!changed && !force) || m_Body == nullptr)
        return;
    // The colliders rebuild with the densities the new type gives them.
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    GetAttachedColliders(colliders);
    for (Collider2D* collider : colliders)
        collider->Recreate(nullptr);
    m_Body->SetType(WorldType(m_BodyType));
    if (m_BodyType == kRigidbodyStatic)
    {
        m_Body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        if (!m_Body->IsFixedRotation())
            m_Body->SetAngularVelocity(0.0f);
    }
    ResetPoses();
    // Ends any move in progress: the flags clear, the drag returns and a moving body gets its
    // saved velocity back. Box2D ignores a velocity set on a static body.
    FinishMovePosition();
    FinishMoveRotation();
    m_Body->SetAwake(true);
    RecalculateParentBody();
    NotifyFixturesChanged(m_Scene);
}

void Rigidbody2D::SetSimulated(bool simulated, bool resync)
{
    m_Simulated = simulated;
    if (m_Body == nullptr)
        return;
    // The transform may have moved while the body was out of the simulation. The body is placed
    // before SetActive because activation enters its shapes into the collision tree where the body
    // then stands.
    if (simulated && resync)
    {
        ResetPoses();
        FinishMovePosition();
        FinishMoveRotation();
        Vector3f position;
        Quaternionf rotation;
        GetTransformRef().GetPositionAndRotation(position, rotation);
        m_Body->SetTransform(b2Vec2(position.x, position.y), ZAngle(rotation));
    }
    m_Body->SetActive(simulated);
}

void Rigidbody2D::SetMass(float mass)
{
    if (m_UseAutoMass)
    {
        WarningStringObject("Mass cannot be set on the rigid-body when it is using auto-mass.", GetInstanceID());
        return;
    }
    // The body is not given the number itself; it asks the component for its mass while resetting
    // the mass data. Zero or a negative mass becomes 0.0001.
    m_Mass = std::clamp(mass, kMinMass, kMaxValue);
    if (m_Body != nullptr)
        m_Body->ResetMassData();
}

void Rigidbody2D::SetGravityScale(float scale)
{
    m_GravityScale = std::clamp(scale, -kMaxValue, kMaxValue);
    // An unchanged scale returns here without waking the body, so reapplying the same settings
    // does not disturb one at rest.
    if (m_Body == nullptr || std::fabs(m_Body->GetGravityScale() - m_GravityScale) <= 0.000001f)
        return;
    m_Body->SetGravityScale(m_GravityScale);
    if (m_GravityScale != 0.0f)
        m_Body->SetAwake(true);
}

void Rigidbody2D::SetSleepMode(int mode)
{
    m_SleepingMode = mode;
    if (m_Body == nullptr)
        return;
    m_Body->SetSleepingAllowed(mode != 0);
    if (mode == 0)
        m_Body->SetAwake(true);
    m_Body->SetStartAsleep(mode == 2);
    const float epsilon = 1.1920929e-7f;
    // Only a body at rest is put to sleep at once. The linear test compares a squared length, so
    // its limit is a speed of about 0.000345, while the angular speed is compared as it is.
    if (mode == 2 && m_Body->GetLinearVelocity().LengthSquared() < epsilon &&
        std::fabs(m_Body->GetAngularVelocity()) < epsilon)
        m_Body->SetAwake(false);
}

// Bit 1 freezes X, bit 2 freezes Y and bit 4 freezes rotation, so 5 freezes X and rotation. The
// value is stored on a static body too and takes effect if the type changes later.
void Rigidbody2D::SetConstraints(int constraints)
{
    if (constraints == m_Constraints)
        return;
    m_Constraints = constraints;
    ApplyConstraints(false);
    if (m_Constraints != 0 && m_BodyType == kRigidbodyStatic)
        WarningStringObject("Cannot use 'constraints' on a static body.", GetInstanceID());
}

Vector2f Rigidbody2D::GetVelocity() const
{
    if (m_Body == nullptr || m_BodyType == kRigidbodyStatic)
        return Vector2f(0.0f, 0.0f);
    // During a move the body's own velocity is only the one that carries it to the target, so
    // callers are shown the velocity it will have afterwards.
    if (m_Poses.movePositionPending)
        return m_Poses.savedVelocity;
    return Vector2f(m_Body->GetLinearVelocity().x, m_Body->GetLinearVelocity().y);
}

void Rigidbody2D::SetVelocity(const Vector2f& velocity)
{
    if (m_BodyType == kRigidbodyStatic)
    {
        WarningStringObject("Cannot use 'velocity' on a static body.", GetInstanceID());
        return;
    }
    if (m_Body == nullptr)
        return;
    // Writing to the body now would spoil the move in progress. The value replaces the saved one
    // and takes effect in FinishMovePosition.
    if (m_Poses.movePositionPending)
    {
        m_Poses.savedVelocity = velocity;
        return;
    }
    if (m_Body->GetType() == zorva2d::b2_staticBody)
        return;
    m_Body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
    if (velocity.x != 0.0f || velocity.y != 0.0f)
        m_Body->SetAwake(true);
}

void Rigidbody2D::MovePosition(const Vector2f& target)
{
    SyncChangedTransforms();
    if (m_BodyType == kRigidbodyStatic)
    {
        WarningStringObject("Cannot use 'MovePosition' on a static body.", GetInstanceID());
        return;
    }
    if (m_Body == nullptr)
        return;
    // This is the velocity that covers the whole distance in one fixed step: 1 unit at a step of
    // 0.02 gives 50 units per second.
    const b2Vec2 velocity = (1.0f / FixedStep()) * (b2Vec2(target.x, target.y) - m_Body->GetPosition());
    // Saved only for the first move. A second call before the finish would otherwise store the
    // velocity of the first move as the real one.
    if (!m_Poses.movePositionPending)
        m_Poses.savedVelocity = Vector2f(m_Body->GetLinearVelocity().x, m_Body->GetLinearVelocity().y);
    m_Body->SetLinearVelocity(velocity);
    if (velocity.x != 0.0f || velocity.y != 0.0f)
        m_Body->SetAwake(true);
    // Damping would slow the body during the step and leave it short of the target.
    // FinishMovePosition puts the drag back.
    m_Body->SetLinearDamping(0.0f);
    m_Poses.movePositionPending = true;
}

void Rigidbody2D::FinishMovePosition()
{
    if (!m_Poses.movePositionPending || m_Body == nullptr)
        return;
    m_Poses.movePositionPending = false;
    m_Body->SetLinearVelocity(b2Vec2(m_Poses.savedVelocity.x, m_Poses.savedVelocity.y));
    if (m_Poses.savedVelocity.x != 0.0f || m_Poses.savedVelocity.y != 0.0f)
        m_Body->SetAwake(true);
    m_Body->SetLinearDamping(m_LinearDrag);
}

Vector2f Rigidbody2D::GetPosition() const
{
    SyncChangedTransforms();
    if (m_Body == nullptr)
    {
        const Vector3f position = GetTransformRef().GetPosition();
        return Vector2f(position.x, position.y);
    }
    return Vector2f(m_Body->GetPosition().x, m_Body->GetPosition().y);
}

void Rigidbody2D::SetPosition(const Vector2f& position)
{
    if (m_Body == nullptr)
        return;
    // Each coordinate is limited on its own to a million units either way; the angle is kept as it
    // is.
    const b2Vec2 clamped(std::clamp(position.x, -kMaxValue, kMaxValue), std::clamp(position.y, -kMaxValue, kMaxValue));
    m_Body->SetTransform(clamped, m_Body->GetAngle());
    m_Body->SetAwake(true);
    // A pending move had its velocity worked out from the old place, so it ends here. Clearing the
    // valid flag marks the previous pose as one that no longer fits the new place.
    FinishMovePosition();
    m_Poses.previousValid = false;
}

float Rigidbody2D::GetRotation() const
{
    SyncChangedTransforms();
    if (m_Body == nullptr)
        return ZAngle(GetTransformRef().GetRotation()) * kRadToDeg;
    // The body's angle is not wrapped: after one and a quarter turns it reads 450 degrees. The
    // transform used when there is no body gives a value within 180 degrees either way.
    return m_Body->GetAngle() * kRadToDeg;
}

float Rigidbody2D::GetAngularVelocity() const
{
    if (m_Body == nullptr || m_BodyType == kRigidbodyStatic)
        return 0.0f;
    if (m_Poses.moveRotationPending)
        return m_Poses.savedAngularVelocity * kRadToDeg;
    return m_Body->GetAngularVelocity() * kRadToDeg;
}

void Rigidbody2D::MoveRotation(float degrees)
{
    SyncChangedTransforms();
    if (m_BodyType == kRigidbodyStatic)
    {
        WarningStringObject("Cannot use 'MoveRotation' on a static body.", GetInstanceID());
        return;
    }
    if (m_Body == nullptr)
        return;
    const float turn = degrees * kDegToRad - m_Body->GetAngle();
    // Sine and cosine drop whole turns, which leaves the shortest way round. From 350 to 10
    // degrees the plain difference is -340, and this gives +20; at a step of 0.02 that is 1000
    // degrees per second.
    const float delta = std::atan2(std::sin(turn), std::cos(turn));
    if (!m_Poses.moveRotationPending)
        m_Poses.savedAngularVelocity = m_Body->GetAngularVelocity();
    if (m_Body->GetType() != zorva2d::b2_staticBody && !m_Body->IsFixedRotation())
    {
        m_Body->SetAngularVelocity(delta / FixedStep());
        if (delta != 0.0f)
            m_Body->SetAwake(true);
    }
    m_Body->SetAngularDamping(0.0f);
    m_Poses.moveRotationPending = true;
}

void Rigidbody2D::FinishMoveRotation()
{
    if (!m_Poses.moveRotationPending || m_Body == nullptr)
        return;
    m_Poses.moveRotationPending = false;
    if (m_Body->GetType() != zorva2d::b2_staticBody && !m_Body->IsFixedRotation())
        m_Body->SetAngularVelocity(m_Poses.savedAngularVelocity);
    m_Body->SetAngularDamping(m_AngularDrag);
}

// Kinematic and static bodies ignore forces without a warning. Mode 0 acts over the next step, and
// any other number is applied as an impulse at the centre of mass, so it adds no spin.
void Rigidbody2D::AddForce(const Vector2f& force, int mode)
{
    if (m_Body == nullptr || m_BodyType != kRigidbodyDynamic)
        return;
    if (mode == 0)
        m_Body->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
    else
        m_Body->ApplyLinearImpulse(b2Vec2(force.x, force.y), m_Body->GetWorldCenter(), true);
}

void Rigidbody2D::AddRelativeForce(const Vector2f& force, int mode)
{
    if (m_Body == nullptr)
        return;
    // Turns the force from the body's frame into the world's. For a body at 90 degrees, c is 0 and
    // s is 1, so (1, 0) becomes (0, 1).
    const float c = std::cos(m_Body->GetAngle());
    const float s = std::sin(m_Body->GetAngle());
    AddForce(Vector2f(c * force.x - s * force.y, s * force.x + c * force.y), mode);
}

void Rigidbody2D::AddTorque(float torque, int mode)
{
    if (m_Body == nullptr || m_BodyType != kRigidbodyDynamic)
        return;
    if (mode == 0)
        m_Body->ApplyTorque(torque, true);
    else
        m_Body->ApplyAngularImpulse(torque, true);
}

bool Rigidbody2D::IsSleeping() const
{
    return m_Body != nullptr && !m_Body->IsAwake();
}

void Rigidbody2D::WakeForLayers()
{
    if (m_Body != nullptr)
        m_Body->SetAwake(true);
}

void Rigidbody2D::MoveByRootMotion(RootMotionData& motion)
{
    // The handled flag lets one receiver consume the motion. It is set only at the end, so a body
    // that returns here leaves the motion for others.
    if (m_Body == nullptr || m_BodyType == kRigidbodyStatic || motion.handled != 0)
        return;
    // The rotation is used as the angle to reach, not as a turn to add, while the position is a
    // change from where the body stands.
    const Quaternionf& turn = motion.rotation;
    const float angle = 2.0f * std::atan2(turn.z, turn.w);
    if (m_BodyType == kRigidbodyKinematic)
    {
        const b2Vec2 at = m_Body->GetPosition() + b2Vec2(motion.deltaPosition.x, motion.deltaPosition.y);
        m_Body->SetTransform(at, angle);
    }
    else
    {
        // Weight 1 leaves gravity alone and weight 0 cancels it. With gravity -10, scale 1, mass 2
        // and weight 0 the added force is +20 against a pull of -20.
        const float w = motion.gravityWeight;
        if (m_GravityScale > 0.0f)
            if (const Physics2DSettings* settings = GetPhysics2DSettings())
                AddForce(settings->GetGravity() * (m_GravityScale * m_Mass * (w - 1.0f)), 0);
        if (m_Body->GetType() != zorva2d::b2_staticBody)
        {
            // In the transform's frame the animation decides the motion across; the gravity weight shares the
            // vertical part between the animation and what the body already does.
            const TimeManager* time = GetTimeManagerPtr();
            const float inverseFrame = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
            const Vector2f now = m_Poses.movePositionPending
                                     ? m_Poses.savedVelocity
                                     : Vector2f(m_Body->GetLinearVelocity().x, m_Body->GetLinearVelocity().y);
            const Quaternionf q = GetTransformRef().GetRotation();
            const Quaternionf toLocal = Conjugate(q);
            Vector3f local = RotateVectorByQuat(toLocal, motion.deltaPosition * inverseFrame);
            const Vector3f current = RotateVectorByQuat(toLocal, Vector3f(now.x, now.y, 0.0f));
            // With a weight of 0.25, a current vertical speed of -4 and an animated one of 2, the
            // result is -1 + 1.5 = 0.5.
            local.y = w * current.y + (1.0f - w) * local.y;
            const Vector3f velocity = RotateVectorByQuat(q, local);
            m_Body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
            if (velocity.x != 0.0f || velocity.y != 0.0f)
                m_Body->SetAwake(true);
        }
        MoveRotation(angle * kRadToDeg);
    }
    m_Body->SetAwake(true);
    motion.handled = 1;
}

void Rigidbody2D::ResetBodyPose()
{
    if (m_Body == nullptr)
        return;
    m_Body->SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
    // A velocity that is not finite would spoil the pose again in the next step, so it is cleared
    // along with the position.
    m_Body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    if (!m_Body->IsFixedRotation())
        m_Body->SetAngularVelocity(0.0f);
    RecreateAttachedJoints(!IsWorldPlaying());
}

zorva2d::b2Body* Rigidbody2D::GetOrCreateBody()
{
    GameObject* go = GetGameObjectPtr();
    // The result can still be null, when the object is inactive or there is no world to create the
    // body in.
    if (m_Body == nullptr && go != nullptr && go->IsActive())
        CreateBody();
    return m_Body;
}

void Rigidbody2D::ApplyConstraints(bool removeOnly)
{
    if (m_Body == nullptr)
        return;
    // Box2D's SetFixedRotation resets the mass data only when the flag changes. If that leads back
    // here through OnMassDataChanged, the inner pass finds the flag already set and goes no
    // deeper, and the loop below replaces any joints it made.
    m_Body->SetFixedRotation((m_Constraints & 4) != 0);
    zorva2d::b2World* world = m_Body->GetWorld();
    for (zorva2d::b2Joint*& joint : m_ConstraintJoints)
    {
        if (joint != nullptr)
            world->DestroyJoint(joint);
        joint = nullptr;
    }
    if (removeOnly || m_BodyType == kRigidbodyStatic || m_Scene == nullptr || m_Scene->GetGroundBody() == nullptr)
        return;
    // Freezing X leaves the body free along Y, and the other way round.
    const b2Vec2 axes[2] = {b2Vec2(0.0f, 1.0f), b2Vec2(1.0f, 0.0f)};
    for (int axis = 0; axis < 2; ++axis)
    {
        if ((m_Constraints & (1 << axis)) == 0)
            continue;
        zorva2d::b2WheelJointDef def;
        def.bodyA = m_Scene->GetGroundBody();
        def.bodyB = m_Body;
        // The world centre is used as an anchor local to the ground body, which holds while that
        // body stands unrotated at the origin. Both anchors follow the centre of mass, so the
        // joints must be rebuilt when it shifts.
        def.localAnchorA = m_Body->GetWorldCenter();
        def.localAnchorB = m_Body->GetLocalCenter();
        def.localAxisA = axes[axis];
        def.enableMotor = false;
        // With a frequency of 0 the wheel joint has no spring, so the body slides freely along the
        // axis and is held only across it. The joint also leaves rotation free, which the
        // fixed-rotation flag handles instead.
        def.frequencyHz = 0.0f;
        def.dampingRatio = 0.7f;
        // Box2D stops two joined bodies from colliding unless this is set, and a frozen body would
        // then pass through shapes on the ground body.
        def.collideConnected = true;
        m_ConstraintJoints[axis] = world->CreateJoint(&def);
    }
}

namespace
{
// The joint components on a body's world joints (the freeze joints have none).
void CollectJointComponents(zorva2d::b2Body* body, dynamic_array<Joint2D*>& joints)
{
    for (zorva2d::b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next)
        if (edge->joint->GetUserData() != nullptr)
            joints.push_back(static_cast<Joint2D*>(edge->joint->GetUserData()));
}
} // namespace

void Rigidbody2D::DestroyAttachedJoints(bool forget)
{
    // The joints are gathered first because destroying one unlinks it from the list being walked.
    // Both methods need a body, which their callers check.
    dynamic_array<Joint2D*> joints(kMemTempAlloc);
    CollectJointComponents(m_Body, joints);
    for (Joint2D* joint : joints)
        joint->DestroyJoint(forget);
}

void Rigidbody2D::RecreateAttachedJoints(bool forget)
{
    dynamic_array<Joint2D*> joints(kMemTempAlloc);
    CollectJointComponents(m_Body, joints);
    for (Joint2D* joint : joints)
        joint->RecreateJoint(forget);
}
