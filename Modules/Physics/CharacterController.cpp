/*
 * Moves a capsule through the scene with the kit's character controller and reports what it
 * touched. Create builds the controller from the settings and ties it and its shape to the
 * component through their user data; ReleaseController undoes that. Move filters the contacts,
 * lets the kit do the move, sends the collected hits as messages and then writes flags, velocity
 * and transform. The hit report is shared between controllers, so a move empties it before its
 * messages go out. MoveByRootMotion adds gravity to an animator's step and goes through Move.
 */
#include "Modules/Physics/CharacterController.h"

#include "Modules/Physics/CapsuleCollider.h"
#include "Modules/Physics/ImmediateDestroyForbidden.h"
#include "Modules/Physics/PhysicsConversions.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsStatics.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "PhysX/PxController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Interfaces/RootMotionData.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(CharacterController, 143, kTypeNoFlags, &CharacterController::InitializeClass,
                                      nullptr, nullptr)

using namespace physx;

namespace
{
const char kHitClassAssembly[] = "ZorvaEngine.PhysicsModule.dll";
constexpr float kDegreesToRadians = 0.017453292f;

// One touch of a move, kept until the move's messages go out.
struct ControllerHitRecord
{
    Collider* collider = nullptr;
    Vector3f point = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f normal = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f direction = Vector3f(0.0f, 0.0f, 0.0f);
    float length = 0.0f;
};

// The script side's ControllerColliderHit fields, after the object header.
struct ScriptingControllerColliderHit
{
    ScriptingObjectPtr controller;
    ScriptingObjectPtr collider;
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength;
    int32_t push;
};

// Collects the touches the kit reports during a move, for controllers whose game object listens.
class ControllerHitReport final : public PxUserControllerHitReport
{
public:
    explicit ControllerHitReport(MemLabelId label) : m_Hits(label) {}
    void onShapeHit(const PxControllerShapeHit& hit) override
    {
        // The user data is null once ReleaseController has cut the shape off from its component,
        // and the hit is then recorded without a collider.
        Record(hit, hit.shape != nullptr ? static_cast<Collider*>(hit.shape->userData) : nullptr);
    }
    void onControllerHit(const PxControllersHit& hit) override
    {
        // The other controller's user data is the component that Create put there.
        Record(hit, hit.other != nullptr ? static_cast<Collider*>(hit.other->getUserData()) : nullptr);
    }
    void onObstacleHit(const PxControllerObstacleHit&) override {}

    // Hands the collected hits over, leaving none behind.
    void TakeHits(dynamic_array<ControllerHitRecord>& hits) { hits.swap(m_Hits); }

private:
    // Drops the touch unless the moving controller's game object handles the message, which spares
    // the list and the script objects when nobody listens. The kit's double positions are narrowed
    // to float here.
    void Record(const PxControllerHit& hit, Collider* collider)
    {
        CharacterController* moving =
            hit.controller != nullptr ? static_cast<CharacterController*>(hit.controller->getUserData()) : nullptr;
        GameObject* gameObject = moving != nullptr ? moving->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr || !gameObject->WillHandleMessage(kControllerColliderHit))
            return;
        ControllerHitRecord record;
        record.collider = collider;
        record.point = Vector3f(float(hit.worldPos.x), float(hit.worldPos.y), float(hit.worldPos.z));
        record.normal = ToVector(hit.worldNormal);
        record.direction = ToVector(hit.dir);
        record.length = hit.length;
        m_Hits.push_back(record);
    }

    dynamic_array<ControllerHitRecord> m_Hits;
};

Collider* ColliderOfKitShape(const PxShape& shape)
{
    const PxFilterData data = shape.getQueryFilterData();
    return Collider::ColliderFromFilterWords(data.word1, data.word3);
}

// Gives the actor's first shape, or null when there is no actor or it has no shape; callers must
// test for null.
PxShape* ShapeOfController(const PxController& controller)
{
    PxShape* shape = nullptr;
    PxRigidDynamic* actor = controller.getActor();
    return actor != nullptr && actor->getShapes(&shape, 1, 0) == 1 ? shape : nullptr;
}

// Reads both sides from filter words alone: the masked part of word 0 is the layer, and words 1
// and 3 together lead to the collider. A pair is ignored when the layer matrix says so or when
// both colliders are known and listed as an ignored pair. Without a manager nothing is ignored.
bool PairIgnored(const PxFilterData& a, const PxFilterData& b)
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
        return false;
    const Collider* colliderA = Collider::ColliderFromFilterWords(a.word1, a.word3);
    const Collider* colliderB = Collider::ColliderFromFilterWords(b.word1, b.word3);
    return manager->GetIgnoreLayerCollision(int(a.word0 & PhysicsFilterWords::kLayerMask),
                                            int(b.word0 & PhysicsFilterWords::kLayerMask)) ||
           (colliderA != nullptr && colliderB != nullptr && manager->GetIgnoreCollision(colliderA, colliderB));
}

// Whether two controllers collide: by the layer matrix and the ignored pairs of their shapes.
class ControllerFilterCallback final : public PxControllerFilterCallback
{
public:
    bool filter(const PxController& a, const PxController& b) override
    {
        const PxShape* shapeA = ShapeOfController(a);
        const PxShape* shapeB = ShapeOfController(b);
        // With no shape there are no filter words to judge by, so the two controllers collide.
        if (shapeA == nullptr || shapeB == nullptr)
            return true;
        return !PairIgnored(shapeA->getQueryFilterData(), shapeB->getQueryFilterData());
    }
};

// What one move may touch: not its own shape, not what the layers or ignored pairs keep apart, not a body whose
// collisions are off, not the colliders of its own game object and its children.
class ControllerContactFilter final : public PxQueryFilterCallback
{
public:
    ControllerContactFilter(const PxShape* own, Transform* transform) : m_Own(own), m_Transform(transform) {}
    // Decides for each shape whether the move is stopped by it, with cheap tests first and the
    // walk up the hierarchy last. Here filterData is the moving shape's own query data, as Move
    // passes it in. A shape with no collider behind it still blocks.
    PxQueryHitType::Enum preFilter(const PxFilterData& filterData, const PxShape* shape, const PxRigidActor*,
                                   PxHitFlags&) override
    {
        if (shape == m_Own)
            return PxQueryHitType::eNONE;
        if (shape == nullptr)
            return PxQueryHitType::eBLOCK;
        if (PairIgnored(filterData, shape->getQueryFilterData()))
            return PxQueryHitType::eNONE;
        Collider* collider = ColliderOfKitShape(*shape);
        if (collider == nullptr)
            return PxQueryHitType::eBLOCK;
        const PhysicsBody* body = collider->GetAttachedRigidbody();
        if (body != nullptr && !body->GetDetectCollisions())
            return PxQueryHitType::eNONE;
        const GameObject* gameObject = collider->GetGameObjectPtr();
        const Transform* colliderTransform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
        // Starting at the collider's own transform and climbing through the parents finds
        // colliders on the controller's object as well as on its descendants. Without a transform
        // of its own the controller excludes nothing here.
        for (const Transform* t = colliderTransform; t != nullptr && m_Transform != nullptr; t = t->GetParent())
            if (t == m_Transform)
                return PxQueryHitType::eNONE;
        return PxQueryHitType::eBLOCK;
    }
    // Move requests the prefilter alone, so the decision is made in preFilter.
    PxQueryHitType::Enum postFilter(const PxFilterData&, const PxQueryHit&) override { return PxQueryHitType::eBLOCK; }

private:
    const PxShape* m_Own;
    const Transform* m_Transform;
};

RuntimeStatic<ControllerHitReport> s_HitReport(kMemPhysics, 16, "Physics", "ControllerHitReport");
ControllerFilterCallback s_FilterCallback;

// The cast relies on InitializeClass registering this callback for CharacterController, with
// RootMotionData as the type of the message data.
void OnAnimatorMoveBuiltin(Object* receiver, int, MessageData& data)
{
    RootMotionData* motion = data.GetData<RootMotionData*>();
    if (motion != nullptr)
        static_cast<CharacterController*>(receiver)->MoveByRootMotion(*motion);
}

// Builds the script object for one hit, or returns null when the class is not found or the object
// cannot be made. The class is looked up on first use and kept in the physics statics; a failed
// lookup leaves it null and is tried again at the next hit.
ScriptingObjectPtr MakeScriptHit(CharacterController& controller, const ControllerHitRecord& record)
{
    PhysicsStatics& statics = GetPhysicsStatics();
    if (statics.controllerColliderHitClass == nullptr)
        statics.controllerColliderHitClass =
            ScriptingClassLookupNested(kHitClassAssembly, "ZorvaEngine", "ControllerColliderHit");
    ScriptingObjectPtr object =
        statics.controllerColliderHitClass != nullptr ? ScriptingObjectNew(statics.controllerColliderHitClass) : nullptr;
    if (object == nullptr)
        return nullptr;
    // The fields begin right behind the object header. The two object references go through Store,
    // while the plain values are written directly.
    ScriptingControllerColliderHit& fields =
        *reinterpret_cast<ScriptingControllerColliderHit*>(reinterpret_cast<char*>(object) + kScriptingObjectHeaderSize);
    ScriptingObjectRef::Store(&fields.controller, GetOrCreateScriptingWrapper(&controller));
    ScriptingObjectRef::Store(&fields.collider, GetOrCreateScriptingWrapper(record.collider));
    fields.point = record.point;
    fields.normal = record.normal;
    fields.moveDirection = record.direction;
    fields.moveLength = record.length;
    fields.push = 0;
    return object;
}

// Compares in double with a tolerance of 1e-5 on each axis, so a tiny rounding difference between
// the kit's position and the float transform does not count as a move.
bool CentreMoved(const PxExtendedVec3& a, const Vector3f& b)
{
    return std::fabs(a.x - double(b.x)) > 1e-5 || std::fabs(a.y - double(b.y)) > 1e-5 ||
           std::fabs(a.z - double(b.z)) > 1e-5;
}
} // namespace

CharacterController::CharacterController(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode) {}

void CharacterController::InitializeClass()
{
    MessageHandler::Get().SetClassMessageCallback(TypeOf<CharacterController>(), kAnimatorMoveBuiltin,
                                                  &OnAnimatorMoveBuiltin, &NonObjectTypes::RootMotionData);
}

template <class TransferFunction> void CharacterController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit");
    transfer.Transfer(m_StepOffset, "m_StepOffset");
    transfer.Transfer(m_SkinWidth, "m_SkinWidth");
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    transfer.Transfer(m_Center, "m_Center", MetaInlineStyle);
    // Older data allowed steeper slopes than the kit walks.
    if (transfer.IsReading() && transfer.IsVersionAtMost(1) && !(m_SlopeLimit < 45.0f))
        m_SlopeLimit = 45.0f;
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(CharacterController)

void CharacterController::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Data may ask for a trigger: it is refused as a script's request is.
    if (GetIsTrigger())
        SetIsTrigger(true);
    // A live controller is made again from the loaded settings; the base makes a missing one.
    if (m_Controller != nullptr && m_GameObject != nullptr && m_GameObject->IsActive() && GetEnabled())
        Create(nullptr);
    Super::AwakeFromLoad(mode);
}

void CharacterController::Reset()
{
    Super::Reset();
    m_MinMoveDistance = 0.001f;
    m_SkinWidth = 0.08f;
    m_SlopeLimit = 45.0f;
    m_StepOffset = 0.3f;
    m_Height = 2.0f;
    m_Radius = 0.3f;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void CharacterController::ResetAfterAdd()
{
    float height = 2.0f, radius = 0.5f;
    AABB bounds;
    if (GetRendererLocalBounds(bounds))
    {
        // Sized from the local origin, as m_Center is not changed here: the height is twice the
        // top of the bounds. Bounds centred at y 0.5 with an extent of 1 give 2 * 1.5 = 3, which
        // reaches from -1.5 to 1.5.
        height = 2.0f * (bounds.m_Center.y + bounds.m_Extent.y);
        radius = std::max(bounds.m_Center.x + bounds.m_Extent.x, bounds.m_Center.z + bounds.m_Extent.z);
    }
    SetRadius(radius);
    SetHeight(height);
}

// Whatever is asked for, the base gets false; a request for true also logs an error. AwakeFromLoad
// uses this to clear a loaded trigger flag.
void CharacterController::SetIsTrigger(bool trigger)
{
    if (trigger)
        DebugStringToFile("A Character Controller cannot be a trigger.", __FILE__, __LINE__, kLogModeError,
                          GetInstanceID());
    Super::SetIsTrigger(false);
}

void CharacterController::GetScaledRadiusAndLength(float& radius, float& length) const
{
    Transform* transform = GetTransformPtr();
    const Vector3f scale = transform != nullptr ? transform->GetLossyScale() : Vector3f(1.0f, 1.0f, 1.0f);
    // The axis is fixed to 1, so the height follows the Y scale and the radius the larger of the X
    // and Z scales.
    CapsuleCollider::ScaleRadiusAndLength(m_Radius, m_Height, 1, scale, radius, length);
}

Vector3f CharacterController::WorldCentre() const
{
    Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->TransformPoint(m_Center) : m_Center;
}

// May be called with no controller. The shape has to be cut off before release, since it cannot be
// reached through the controller afterwards.
void CharacterController::ReleaseController()
{
    if (m_Controller == nullptr)
        return;
    // Lost reports of the step may still name the shape; this component is no longer behind it.
    if (PxShape* shape = ShapeOfController(*m_Controller))
        shape->userData = nullptr;
    m_Controller->release();
    m_Controller = nullptr;
}

// Replaces any controller with one built from the current settings. The body argument is unused,
// because the kit makes the controller's actor itself. Every failure after the release leaves the
// component without controller and shape, which Move, ApplyScale and ApplyPose treat as nothing to
// do.
void CharacterController::Create(PhysicsBody*)
{
    CompletePendingJobs();
    if (m_GameObject == nullptr)
        return;
    PhysicsScene* scene = PhysicsManager::GetPhysicsSceneOfGameObject(*m_GameObject);

    PxCapsuleControllerDesc desc;
    const Vector3f centre = WorldCentre();
    desc.position = PxExtendedVec3(centre.x, centre.y, centre.z);
    desc.upDirection = PxVec3(0.0f, 1.0f, 0.0f);
    // The kit takes the cosine of the steepest slope: 45 degrees become about 0.707. Beyond 90
    // degrees the cosine is negative and is held at 0.
    desc.slopeLimit = std::max(std::cos(m_SlopeLimit * kDegreesToRadians), 0.0f);
    // Zero turns off the kit's invisible walls around slopes that are too steep.
    desc.invisibleWallHeight = 0.0f;
    desc.maxJumpHeight = 0.0f;
    desc.contactOffset = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.density = 10.0f;
    desc.scaleCoeff = 0.8f;
    desc.volumeGrowth = 1.5f;
    desc.reportCallback = s_HitReport.Get();
    desc.behaviorCallback = nullptr;
    desc.nonWalkableMode = PxControllerNonWalkableMode::ePREVENT_CLIMBING;
    desc.reservedFlag = 1;
    // The controller needs some material, so the kit's first one is used. If there is none, the
    // pointer stays null and the description fails the validity test below.
    PxMaterial* first = nullptr;
    if (PxPhysics* physics = GetPhysicsKit())
        physics->getMaterials(&first, 1, 0);
    desc.material = first;
    desc.registerDeletionListener = true;
    desc.userData = this;
    // The kit's height is the distance between the two cap centres, so the straight length is
    // passed and not m_Height.
    GetScaledRadiusAndLength(desc.radius, desc.height);
    desc.climbingMode = PxCapsuleClimbingMode::eCONSTRAINED;

    // The old controller goes before the test, so invalid settings do not leave an outdated
    // capsule in the scene.
    ReleaseController();
    SetKitShape(nullptr, nullptr);
    if (!desc.isValid())
    {
        // ValidateSettings logs the reasons it knows. The general message is for a description
        // that was refused although those checks passed, for example for want of a material.
        if (ValidateSettings())
            DebugStringToFile("Uncaught error", __FILE__, __LINE__, kLogModeError, GetInstanceID());
        return;
    }
    PxControllerManager* manager = scene != nullptr ? scene->GetControllerManager() : nullptr;
    m_Controller = manager != nullptr ? manager->createController(desc) : nullptr;
    PxShape* shape = m_Controller != nullptr ? ShapeOfController(*m_Controller) : nullptr;
    // A controller without a shape is of no use to the filters, so it is released again; with no
    // controller at all the release does nothing.
    if (shape == nullptr)
    {
        ReleaseController();
        return;
    }
    shape->userData = this;
    SetKitShape(shape, scene);
    // A new shape knows nothing of the component's state, so layer and collision detection are
    // applied again after SetKitShape.
    RefreshLayer();
    SetCollisionDetectionOff(!m_DetectCollisions);
}

void CharacterController::DestroyShape()
{
    CompletePendingJobs();
    ReleaseController();
    SetKitShape(nullptr, nullptr);
}

// Logs each problem found and returns false if there was one; it goes on after the first, so one
// call can report several. It changes no setting.
bool CharacterController::ValidateSettings()
{
    bool valid = true;
    auto report = [&](const char* message, uint32_t mode) {
        DebugStringToFile(message, __FILE__, __LINE__, mode, GetInstanceID());
        valid = false;
    };
    if (m_SlopeLimit > 90.0f)
        report("Slope Limit must be smaller than 90 degrees.", kLogModeError);
    if (m_SlopeLimit < 0.0f)
        report("Slope Limit should be positive or zero, clamping to zero.", kLogModeScriptingWarning);
    if (m_SkinWidth <= 0.0f)
        report("Skin Width must be positive.", kLogModeError);
    if (m_StepOffset <= 0.0f)
        report("Step Offset must be positive.", kLogModeError);
    float radius, length;
    GetScaledRadiusAndLength(radius, length);
    // A step may not be higher than the whole capsule, caps included, in scaled units. With length
    // 1 and radius 0.5 the limit is 2.
    if (m_StepOffset > length + 2.0f * radius)
    {
        char text[160];
        std::snprintf(text, sizeof(text), "Step Offset must be less or equal to %g + %g * 2", double(length),
                      double(radius));
        report(text, kLogModeError);
    }
    return valid;
}

void CharacterController::SetRadius(float radius)
{
    m_Radius = radius;
    ApplyScale();
}

void CharacterController::SetHeight(float height)
{
    m_Height = height;
    ApplyScale();
}

void CharacterController::SetDetectCollisions(bool detect)
{
    // Stored even without a controller, because Create applies it to the next shape.
    m_DetectCollisions = detect;
    if (m_Controller != nullptr)
    {
        CompletePendingJobs();
        SetCollisionDetectionOff(!detect);
    }
}

void CharacterController::ApplyScale()
{
    if (m_Controller == nullptr)
        return;
    CompletePendingJobs();
    float radius, length;
    GetScaledRadiusAndLength(radius, length);
    PxCapsuleController& capsule = static_cast<PxCapsuleController&>(*m_Controller);
    // Both are set on the live controller, so its position and cached state on the component
    // survive a change of scale.
    capsule.setRadius(radius);
    capsule.setHeight(length);
}

// Places the controller where the transform puts the centre. Leaving early when it is already
// there keeps the vertical speed, so a fall goes on; a real displacement counts as a fresh start
// and clears it.
void CharacterController::ApplyPose(bool)
{
    if (m_Controller == nullptr)
        return;
    CompletePendingJobs();
    const Vector3f centre = WorldCentre();
    if (!CentreMoved(m_Controller->getPosition(), centre))
        return;
    m_Controller->setPosition(PxExtendedVec3(centre.x, centre.y, centre.z));
    m_VerticalSpeed = 0.0f;
}

AABB CharacterController::GetBoundsAtTransform(Transform& transform)
{
    if (GetShape() == nullptr)
        return Super::GetBoundsAtTransform(transform);
    float radius, length;
    GetScaledRadiusAndLength(radius, length);
    // The half height is a cap radius plus half the straight part: radius 0.5 and length 1 give 1.
    // The transform's rotation does not enter the extents, as the controller stays upright.
    return AABB(transform.TransformPoint(m_Center), Vector3f(radius, radius + length * 0.5f, radius));
}

// Runs one move and returns the kit's collision flags, or 0 without a controller. Messages are
// sent between the kit's move and the transform's update, so handlers still see the object at its
// old place, and they may move it or disable the controller.
int32_t CharacterController::Move(const Vector3f& motion)
{
    if (m_Controller == nullptr)
        return 0;
    CompletePendingJobs();
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SyncTransformsIfAutoSync();
    // Tested again because the calls above may have changed the scene and taken the controller
    // away.
    if (m_Controller == nullptr)
        return 0;
    const PxExtendedVec3 old = m_Controller->getPosition();
    // Clears the geometry the kit kept from earlier moves, so this one gathers its surroundings
    // afresh under the current filters.
    m_Controller->invalidateCache();

    PxShape* own = GetShape();
    const PxFilterData data = own != nullptr ? own->getQueryFilterData() : PxFilterData();
    ControllerContactFilter contacts(own, GetTransformPtr());
    PxControllerFilters filters(&data, &contacts, &s_FilterCallback);
    filters.mFilterFlags = PxQueryFlags(PxQueryFlag::eSTATIC) | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER;

    TimeManager* time = GetTimeManagerPtr();
    const double now = time != nullptr ? time->GetCurTime() : 0.0;
    // The first move passes 0 because there is no earlier time to count from. A second move at the
    // same clock time also gets 0.
    m_LastMoveElapsed = m_LastMoveTime > 0.0 ? float(now - m_LastMoveTime) : 0.0f;
    m_LastMoveTime = now;
    const int32_t flags =
        int32_t(m_Controller->move(ToPx(motion), m_MinMoveDistance, m_LastMoveElapsed, filters, nullptr).bits());

    Transform* transform = GetTransformPtr();
    // Taken before any message goes out, so a later difference must come from a handler.
    const Vector3f before = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    {
        // Held for the whole delivery, because the loop goes on to use this component and
        // m_GameObject after each message.
        ImmediateDestroyForbidden restrictions;
        dynamic_array<ControllerHitRecord> hits(kMemTempAlloc);
        // The hits are taken out of the shared report before the first message. A handler that
        // calls Move then collects into an empty list and cannot disturb the one being walked.
        s_HitReport->TakeHits(hits);
        m_LastMoveHitCount = hits.size();
        for (const ControllerHitRecord& hit : hits)
        {
            MessageData message;
            message.SetData<Object*>(nullptr, &NonObjectTypes::MonoObject);
            message.scriptingObject = MakeScriptHit(*this, hit);
            m_GameObject->SendMessage(kControllerColliderHit, message);
            // A handler that disabled the controller ends the delivery; the move's results are dropped.
            if (m_Controller == nullptr)
                return flags;
        }
    }

    m_CollisionFlags = flags;
    // Landing ends the fall; without this the gravity gathered in MoveByRootMotion would keep
    // growing while the controller stands on the ground. An upward speed is kept.
    if ((flags & kCollidedBelow) != 0 && m_VerticalSpeed < 0.0f)
        m_VerticalSpeed = 0.0f;
    const PxExtendedVec3& moved = m_Controller->getPosition();
    Vector3f position(float(moved.x), float(moved.y), float(moved.z));
    // A handler that placed the object keeps it where it put it: the centre is where that puts it.
    if (transform != nullptr && transform->GetPosition() != before)
        position = transform->TransformPoint(m_Center);
    const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
    // Measures the centre's real displacement and not the requested motion, so a wall shows up as
    // a lower speed. A displacement of 0.1 with an inverse delta of 50 gives 5 units per second.
    m_Velocity = (position - Vector3f(float(old.x), float(old.y), float(old.z))) * inverseDelta;
    if (transform != nullptr)
        transform->SetPosition(position - (transform->TransformPoint(m_Center) - transform->GetPosition()));
    return flags;
}

// Turns an animator's step into a move. A disabled component returns before handled is set, so the
// motion stays marked as it came.
void CharacterController::MoveByRootMotion(RootMotionData& motion)
{
    if (!GetEnabled())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    const float gravity = manager != nullptr ? manager->GetGravity().y : -9.81f;
    // The speed gathers gravity whatever the weight is; Move and ApplyPose are what bring it back
    // to zero.
    m_VerticalSpeed += gravity * dt;
    const float w = std::clamp(motion.gravityWeight, 0.0f, 1.0f);
    Vector3f step = motion.deltaPosition;
    // Blends the fall with the animation's own vertical step. From rest, a gravity of -9.81 and a
    // dt of 0.02 give a speed of -0.1962 and, at weight 1, a step of about -0.0039; at weight 0
    // the animation's y is used alone.
    step.y = dt * m_VerticalSpeed * w + motion.deltaPosition.y * (1.0f - w);
    Move(step);
    // Applied after Move, whose transform update works out the centre offset with the rotation
    // still in place.
    if (Transform* transform = GetTransformPtr())
        transform->SetRotation(motion.rotation);
    motion.handled = 1;
}
