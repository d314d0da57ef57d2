/*
 * Keeps one kit shape in step with the state of its collider component. Derived colliders hand
 * their geometry to CreateShapeAndAttach, which looks for an active body at or above the game
 * object and puts the shape on its actor, or else makes a static actor. The actor's userData tells
 * the two cases apart from then on: it names the body, or is null for a static actor, and pose
 * updates, mass refreshes and destruction branch on it. The shape's filter words carry layer,
 * report bits, actor kind and the collider's own address. Setters store their value first and then
 * touch the shape if there is one, so a shape built later picks the value up from the fields.
 */
#include "Modules/Physics/Collider.h"

#include "Modules/Physics/PhysicMaterial.h"
#include "Modules/Physics/PhysicsConversions.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsStatics.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Interfaces/IVehicles.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(Collider, 56, kTypeIsAbstract, &Collider::InitializeClass, nullptr, nullptr)

MessageIdentifier kForceRecreateCollider("ForceRecreateCollider", MessageIdentifier::kNoOptions);

namespace
{
using namespace physx;

// The stay set holds all the bits of the enter/exit set plus 0x800, so a mask that handles both
// kinds of message needs just the stay set.
constexpr uint32_t kReportFlagsStay = 0x21C00;
constexpr uint32_t kReportFlagsEnterExit = 0x21400;
constexpr uint32_t kContinuousBits = 0xC;

const char kCouldNotCreateActor[] = "Could not create actor. Maybe you are using too many colliders or rigidbodies in "
                                    "your scene?";
const char kCouldNotCreateShape[] = "Could not create shape for collider. Maybe you are attaching too many shapes to "
                                    "rigidbody?";
const char kNonFinitePose[] =
    "Infinity or NaN floating point numbers appear when calculating the transform matrix for a Collider. ";

// The range test comes before the shift, because shifting a 32-bit value by a negative amount or
// by 32 and more is undefined. An id of 5 tests bit 0x20; an id outside 0 to 31 counts as not
// handled.
bool HandlesMessage(uint32_t mask, const MessageIdentifier& message)
{
    const int32_t id = message.messageID;
    return id >= 0 && id < 32 && (mask & (1u << id)) != 0;
}

bool IsMeshLike(PxGeometryType::Enum type)
{
    return type == PxGeometryType::eTRIANGLEMESH || type == PxGeometryType::eHEIGHTFIELD;
}

bool IsDynamic(const PxRigidActor& actor)
{
    return actor.getType() == PxActorType::eRIGID_DYNAMIC;
}

// The type test must come first: the cast to PxRigidDynamic is valid only for a dynamic actor.
bool IsKinematic(const PxRigidActor& actor)
{
    return IsDynamic(actor) &&
           static_cast<const PxRigidDynamic&>(actor).getRigidBodyFlags().isSet(PxRigidBodyFlag::eKINEMATIC);
}

// The 13 elements the kit takes from a pose matrix: three rotation columns, the translation and the last one.
bool PoseElementsFinite(const Matrix4x4f& m)
{
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row)
            if (!std::isfinite(m.Get(row, column)))
                return false;
    return std::isfinite(m.Get(3, 3));
}

bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsFinite(const Quaternionf& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Composes the actor's world pose with the shape's pose inside the actor. The shape must be
// attached, since its actor is dereferenced unchecked.
PxTransform ShapeWorldPose(const PxShape& shape)
{
    return shape.getActor()->getGlobalPose().transform(shape.getLocalPose());
}
} // namespace

// The default contact offset is copied once here and reused for each shape the collider builds.
// Without a manager it stays 0.
Collider::Collider(MemLabelId label, ObjectCreationMode mode) : Component(label, mode), m_IgnoredColliders(kMemPhysics)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        m_ContactOffset = manager->GetDefaultContactOffset();
}

void Collider::InitializeClass()
{
    RegisterMessageCallback<&Collider::RefreshLayer>(kLayersChanged);
    RegisterMessageCallback<&Collider::ForceRecreate>(kForceRecreateCollider);
}

// The two Supports calls decide which fields are in the stream, so a derived type has to answer
// them the same way when reading as when writing. Loading writes the fields directly, past the
// setters; AwakeFromLoad brings an existing shape up to date afterwards.
template <class TransferFunction> void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (SupportsMaterial())
        transfer.Transfer(m_Material, "m_Material");
    if (SupportsIsTrigger())
        transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Transfer(m_Enabled, "m_Enabled", MetaBooleanByte | MetaHideInEditor);
    transfer.Align();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Collider)

Transform* Collider::GetTransformPtr() const
{
    return m_GameObject != nullptr ? m_GameObject->QueryComponent<Transform>() : nullptr;
}

// Run before an existing shape or its actor is changed, so that pending physics jobs are finished
// by then. Does nothing without a manager.
void Collider::CompletePendingJobs() const
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->CompletePendingPhysicsJobs();
}

uint32_t Collider::GameObjectMessageMask() const
{
    return m_GameObject != nullptr ? m_GameObject->GetSupportedMessages() : 0;
}

bool Collider::MaskHandles(uint32_t mask, const MessageIdentifier& message)
{
    return HandlesMessage(mask, message);
}

// Stay is tested first because its bits include those for enter and exit; the other order would
// lose 0x800 for an object that handles both.
uint32_t Collider::ReportFlagsForMask(uint32_t mask)
{
    if (HandlesMessage(mask, kStayContact))
        return kReportFlagsStay;
    if (HandlesMessage(mask, kEnterContact) || HandlesMessage(mask, kExitContact))
        return kReportFlagsEnterExit;
    return 0;
}

void Collider::PrepareDestroy()
{
    // Copied: each other collider's call reaches back into this set.
    dynamic_array<Collider*> ignored(kMemTempAlloc);
    ignored.assign(m_IgnoredColliders.begin(), m_IgnoredColliders.end());
    for (Collider* other : ignored)
        other->IgnoreCollisionWith(*this, false);
    m_IgnoredColliders.clear_dealloc();
    // A collider destroyed without being deactivated first leaves no shape naming it behind.
    if (m_Registered)
        Register(false);
    DestroyShape();
    Super::PrepareDestroy();
}

// Runs after loading as well as on activation, so a shape may already exist. An inactive object or
// a disabled collider ends up without one.
void Collider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_GameObject == nullptr || !m_GameObject->IsActive() || !GetEnabled())
    {
        DestroyShape();
        return;
    }
    if (!m_Registered)
        Register(true);
    // An existing shape still has the material and flags from before the load, so both are written
    // again from the fields. A shape made by CreateIfNeeded below reads the fields as it is built.
    if (m_Shape != nullptr)
    {
        if (SupportsMaterial())
            SetMaterial(m_Material);
        SetIsTrigger(m_IsTrigger);
    }
    CreateIfNeeded();
    RefreshBodyMass();
}

void Collider::Reset()
{
    Super::Reset();
    m_IsTrigger = false;
}

void Collider::Deactivate(int operation)
{
    (void)operation;
    if (m_Registered)
        Register(false);
    // Has to come before DestroyShape, which clears m_PhysicsScene and with it the way to the
    // scene that holds the pairs.
    if (m_PhysicsScene != nullptr)
        m_PhysicsScene->ForgetPairsOfCollider(*this);
    DestroyShape();
}

// Switches the collider's interest in changes of its transform on or off. The flag follows even
// when there is no transform, and callers test it so as not to register twice.
void Collider::Register(bool on)
{
    if (Transform* transform = GetTransformPtr())
        SetColliderTransformInterest(*transform, on);
    m_Registered = on;
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    CompletePendingJobs();
    // Stored before CreateIfNeeded runs, since that tests GetEnabled. On disabling, the shape is
    // destroyed and CreateIfNeeded then does nothing; on an inactive object, enabling just records
    // the flag.
    m_Enabled = enabled;
    if (m_GameObject != nullptr && m_GameObject->IsActive() && enabled)
    {
        if (!m_Registered)
            Register(true);
    }
    else if (!enabled)
    {
        if (m_Registered)
            Register(false);
    }
    DestroyShape();
    CreateIfNeeded();
}

// Recomputes the simulation, query and trigger flags and passes the others through. m_Shape must
// already be set and attached, because the choice depends on its actor and geometry. For example,
// a triangle mesh on a kinematic body gets query and simulation, on a moving body query alone, and
// as a trigger query and trigger.
PxShapeFlags Collider::ShapeFlagsFor(PxShapeFlags current) const
{
    uint8_t bits = uint8_t(current.bits() & ~uint8_t(PxShapeFlag::eSIMULATION_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE |
                                                    PxShapeFlag::eTRIGGER_SHAPE));
    bits |= PxShapeFlag::eSCENE_QUERY_SHAPE;
    // The kit does not accept a shape that is trigger and simulation shape at once, hence the
    // either/or and the clearing of both bits above.
    if (m_IsTrigger)
        bits |= PxShapeFlag::eTRIGGER_SHAPE;
    else
    {
        const PxRigidActor& actor = *m_Shape->getActor();
        // The kit cannot simulate a concave shape on a moving body; it stays queryable.
        const bool concaveOnMovingBody =
            IsDynamic(actor) && !IsKinematic(actor) && IsMeshLike(m_Shape->getGeometryType());
        if (!concaveOnMovingBody)
            bits |= PxShapeFlag::eSIMULATION_SHAPE;
    }
    return PxShapeFlags(bits, 0);
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    if (m_Shape != nullptr)
    {
        CompletePendingJobs();
        m_Shape->setFlags(ShapeFlagsFor(m_Shape->getFlags()));
    }
    // Comes after the new flags are on the shape, so the body works out its mass properties from
    // the shape's current state.
    RefreshBodyMass();
}

PxMaterial* Collider::GetKitMaterial() const
{
    PhysicMaterial* material = m_Material;
    return material != nullptr ? material->GetKitMaterial() : nullptr;
}

PxMaterial* Collider::ResolveKitMaterial() const
{
    // A material whose kit material was refused falls back to the default one as a missing material does.
    if (PxMaterial* own = GetKitMaterial())
        return own;
    PxPhysics* physics = GetPhysicsKit();
    PxMaterial* first = nullptr;
    // Asks the kit for one material starting at index 0; any count but 1 means there is none. Null
    // then makes CreateShapeOnActor refuse the shape.
    if (physics == nullptr || physics->getMaterials(&first, 1, 0) != 1)
        return nullptr;
    return first;
}

void Collider::SetMaterial(PPtr<PhysicMaterial> material)
{
    if (!SupportsMaterial())
    {
        char text[256];
        std::snprintf(text, sizeof(text), "Setting the Material property is not supported for Colliders of type %s.",
                      GetType()->GetName());
        DebugStringToFile(text, __FILE__, __LINE__, kLogModeError, GetInstanceID());
    }
    m_Material = material;
    if (m_Shape == nullptr)
        return;
    CompletePendingJobs();
    // A null m_Material resolves to the default material, so clearing the material resets the
    // shape too. If nothing resolves, the shape keeps what it has.
    if (PxMaterial* kitMaterial = ResolveKitMaterial())
        m_Shape->setMaterials(&kitMaterial, 1);
}

// The cast relies on the userData rule: a body's actor points to its PhysicsBody, and a static
// actor made here holds null.
PhysicsBody* Collider::GetAttachedRigidbody() const
{
    return m_Shape != nullptr ? static_cast<PhysicsBody*>(m_Shape->getActor()->userData) : nullptr;
}

// Tries the collider's own object first and then climbs the parents. Ignored bodies and those on
// inactive objects are stepped over without ending the search: with an ignored body on the parent
// and an active one on the root, the root's body is returned.
PhysicsBody* Collider::FindAttachedRigidbody(PhysicsBody* ignoredBody) const
{
    Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return nullptr;
    if (PhysicsBody* own = FindBodyOfTransform(*transform))
        if (own != ignoredBody && m_GameObject->IsActive())
            return own;
    for (Transform* parent = transform->GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        PhysicsBody* body = FindBodyOfTransform(*parent);
        if (body != nullptr && body != ignoredBody && parent->GetGameObject().IsActive())
            return body;
    }
    return nullptr;
}

// m_Shape must be null on entry. CreateShapeOnActor overwrites it without releasing anything, and
// a null m_Shape afterwards is how a refused shape is recognised here.
void Collider::CreateShapeAndAttach(const PxGeometry& geometry, PhysicsBody* ignoredBody)
{
    PxPhysics* physics = GetPhysicsKit();
    if (physics == nullptr || m_GameObject == nullptr)
        return;
    m_PhysicsScene = PhysicsManager::GetPhysicsSceneOfGameObject(*m_GameObject);
    if (PhysicsBody* body = FindAttachedRigidbody(ignoredBody))
    {
        PxRigidDynamic* actor = body->CreateActorIfNeeded() ? body->GetKitActor() : nullptr;
        if (actor == nullptr)
        {
            DebugStringToFile(kCouldNotCreateActor, __FILE__, __LINE__, kLogModeError, GetInstanceID());
            return;
        }
        // The body states whether it detects collisions, while the shape's filter bit states that
        // detection is off, hence the negation.
        CreateShapeOnActor(geometry, *actor, body->GetCollisionDetectionMode(), !body->GetDetectCollisions());
        if (m_Shape != nullptr)
        {
            Matrix4x4f local;
            // If the pose is not finite, the error is logged and the shape stays attached at the
            // local pose it was created with. No wake is asked for.
            if (ComputeLocalPoseToBody(body->GetBodyTransform(), local))
                SetShapeLocalPose(local, false);
            body->MarkVehicleDirty();
        }
        // Runs after the local pose is written, so the mass properties are taken with the shape in
        // place.
        body->UpdateMassProperties();
        return;
    }
    PxScene* kitScene = m_PhysicsScene != nullptr ? m_PhysicsScene->GetKitScene() : nullptr;
    // A missing scene also leaves the actor null and ends in the error below, so no actor is made
    // that could not be added.
    PxRigidStatic* actor = kitScene != nullptr ? physics->createRigidStatic(PxTransform()) : nullptr;
    if (actor == nullptr)
    {
        DebugStringToFile(kCouldNotCreateActor, __FILE__, __LINE__, kLogModeError, GetInstanceID());
        return;
    }
    // Null marks the actor as the collider's own: GetAttachedRigidbody then reports no body, and
    // DestroyShape releases the whole actor instead of detaching the shape.
    actor->userData = nullptr;
    CreateShapeOnActor(geometry, *actor, 0, false);
    if (m_Shape == nullptr)
    {
        // Nothing else holds the actor once its shape was refused.
        actor->release();
        return;
    }
    // The pose is set before the actor joins the scene, so the scene does not first see it in the
    // wrong place.
    UpdateStaticActorPose();
    kitScene->addActor(*actor);
    // Needed for trigger-stay tracking, which CreateShapeOnActor does not set up. It works now
    // because m_Shape and m_PhysicsScene are both set.
    SupportedMessagesDidChange(GameObjectMessageMask());
}

void Collider::CreateShapeOnActor(const PxGeometry& geometry, PxRigidActor& actor, int continuousMode,
                                  bool detectionOff)
{
    PxMaterial* material = ResolveKitMaterial();
    // A missing material is treated like a shape the kit refused: the error is logged and m_Shape
    // is left as it was.
    PxShape* shape = material != nullptr
                         ? actor.createShape(geometry, *material,
                                             PxShapeFlags(PxShapeFlag::eSIMULATION_SHAPE) |
                                                 PxShapeFlag::eSCENE_QUERY_SHAPE | PxShapeFlag::eVISUALIZATION)
                         : nullptr;
    if (shape == nullptr)
    {
        DebugStringToFile(kCouldNotCreateShape, __FILE__, __LINE__, kLogModeError, GetInstanceID());
        return;
    }
    // Assigned before the calls below, as ShapeFlagsFor and the two filter setters at the end read
    // m_Shape.
    m_Shape = shape;
    shape->userData = this;
    shape->setFlags(ShapeFlagsFor(shape->getFlags()));

    // On a body, messages handled by either the collider's object or the body's object count, so
    // contacts are reported if one of them listens.
    uint32_t mask = GameObjectMessageMask();
    if (const PhysicsBody* body = static_cast<const PhysicsBody*>(actor.userData))
        mask |= body->GetBodyTransform().GetGameObject().GetSupportedMessages();
    // Word 0 joins layer and report bits, words 1 and 3 hold the collider's address, and word 2
    // describes the actor and geometry. The query data gets 0 for word 2.
    const uint32_t word0 = (m_GameObject->GetLayer() & PhysicsFilterWords::kLayerMask) | ReportFlagsForMask(mask);
    uint32_t low, high;
    ColliderToFilterWords(this, low, high);
    uint32_t word2 = IsDynamic(actor) ? PhysicsFilterWords::kDynamicActor : PhysicsFilterWords::kStaticActor;
    if (IsMeshLike(shape->getGeometryType()))
        word2 |= PhysicsFilterWords::kMeshLike;
    shape->setSimulationFilterData(PxFilterData(word0, low, word2, high));
    shape->setQueryFilterData(PxFilterData(word0, low, 0, high));
    shape->setRestOffset(0.0f);
    shape->setContactOffset(m_ContactOffset);
    // These two read the filter data back and change bits of word 2, so they must follow
    // setSimulationFilterData, which would otherwise overwrite them.
    SetCollisionDetectionOff(detectionOff);
    SetContinuousMode(continuousMode);
}

void Collider::SupportedMessagesDidChange(uint32_t mask)
{
    // A body's colliders take their report bits from the body.
    if (m_Shape == nullptr || GetAttachedRigidbody() != nullptr)
        return;
    if (m_PhysicsScene != nullptr && HandlesMessage(mask, kStayTrigger))
        m_PhysicsScene->TrackStayPairsOfCollider(*this);
    PxFilterData data = m_Shape->getSimulationFilterData();
    // Replaces the report bits and keeps the layer, so a change of handlers does not disturb layer
    // filtering.
    data.word0 = ReportFlagsForMask(mask) | (data.word0 & PhysicsFilterWords::kLayerMask);
    m_Shape->setSimulationFilterData(data);
}

// Computes the inverse of the body's pose times the shape's world pose. With an unrotated body at
// (10, 0, 0) and a shape at (12, 1, 0), the result is a translation of (2, 1, 0). The body's scale
// does not enter, since just its position and rotation are read. On failure `out` still holds the
// non-finite matrix and must not be used.
bool Collider::ComputeLocalPoseToBody(Transform& bodyTransform, Matrix4x4f& out) const
{
    Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return false;
    const Matrix4x4f world = GetShapeWorldMatrix(*transform);
    Vector3f bodyPosition;
    Quaternionf bodyRotation;
    bodyTransform.GetPositionAndRotation(bodyPosition, bodyRotation);
    out.SetTRInverse(bodyPosition, bodyRotation);
    out *= world;
    if (PoseElementsFinite(out))
        return true;
    core::string text(kNonFinitePose);
    text += GetSceneHierarchyPathMessage(const_cast<Collider*>(this));
    DebugStringToFile(text.c_str(), __FILE__, __LINE__, kLogModeError, GetInstanceID());
    return false;
}

// The upper 3x3 part must be a pure rotation, because it is turned into a quaternion; column 3
// gives the position.
void Collider::SetShapeLocalPose(const Matrix4x4f& matrix, bool wake)
{
    Matrix3x3f rotation;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            rotation.Get(row, column) = matrix.Get(row, column);
    Quaternionf q;
    MatrixToQuaternion(rotation, q);
    m_Shape->setLocalPose(PxTransform(PxVec3(matrix.Get(0, 3), matrix.Get(1, 3), matrix.Get(2, 3)), ToPx(q)));
    PxRigidActor& actor = *m_Shape->getActor();
    // The kit allows wakeUp only on a dynamic, non-kinematic actor that is in a scene, so each
    // condition is needed.
    if (wake && IsDynamic(actor) && !IsKinematic(actor) && actor.getScene() != nullptr)
        static_cast<PxRigidDynamic&>(actor).wakeUp();
}

// Without a body the static actor itself is moved; with one, the shape is moved inside the body's
// actor.
void Collider::ApplyPoseToShape(bool refreshMass)
{
    CompletePendingJobs();
    if (m_Shape == nullptr)
        return;
    PhysicsBody* body = GetAttachedRigidbody();
    if (body == nullptr)
    {
        UpdateStaticActorPose();
        return;
    }
    Matrix4x4f local;
    if (ComputeLocalPoseToBody(body->GetBodyTransform(), local))
        SetShapeLocalPose(local, true);
    // A collider on the body's own object moves along with the body, so its mass properties are
    // refreshed just on request. One on a child object has shifted against the body, which changes
    // the mass distribution.
    if (&body->GetBodyTransform().GetGameObject() != m_GameObject || refreshMass)
        RefreshBodyMass();
}

Matrix4x4f Collider::GetShapeWorldMatrix(Transform& transform) const
{
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    return matrix;
}

// Moves the whole actor, so it is meant for a shape on its own static actor; with an attached body
// it would move the body's actor.
void Collider::SetStaticPose(const Vector3f& position, const Quaternionf& rotation)
{
    if (m_Shape == nullptr)
        return;
    // A static actor at a non-finite pose would poison the broad phase; it keeps its previous pose instead.
    if (!IsFinite(position) || !IsFinite(rotation))
    {
        core::string text(kNonFinitePose);
        text += GetSceneHierarchyPathMessage(this);
        DebugStringToFile(text.c_str(), __FILE__, __LINE__, kLogModeError, GetInstanceID());
        return;
    }
    m_Shape->getActor()->setGlobalPose(PxTransform(ToPx(position), ToPx(rotation)), true);
}

void Collider::UpdateStaticActorPose()
{
    if (Transform* transform = GetTransformPtr())
    {
        Vector3f position;
        Quaternionf rotation;
        transform->GetPositionAndRotation(position, rotation);
        SetStaticPose(position, rotation);
    }
}

// The counterpart of UpdateStaticActorPose for geometry with an offset: the actor sits at the
// world position of the centre, not at the transform's origin.
void Collider::SetStaticPoseFromCenter(const Vector3f& centre)
{
    if (Transform* transform = GetTransformPtr())
        SetStaticPose(transform->TransformPoint(centre), transform->GetRotation());
}

void Collider::DestroyShape()
{
    if (m_Shape != nullptr)
    {
        CompletePendingJobs();
        // Told first, while the shape is still attached and GetShape still answers it.
        if (IVehicles* vehicles = GetIVehicles())
            vehicles->ColliderRemoved(*this);
        PxRigidActor* actor = m_Shape->getActor();
        // A detached shape may still be named in the kit's lost reports; this collider is no longer behind it.
        m_Shape->userData = nullptr;
        // A body's actor may carry other shapes and belongs to the body, so just this shape is
        // taken off, waking objects that were touching it. A static actor belongs to this collider
        // and goes together with its shape.
        if (actor->userData != nullptr)
            actor->detachShape(*m_Shape, true);
        else
            actor->release();
        m_Shape = nullptr;
    }
    // Cleared even when there was no shape, so code that needs the scene must run before this
    // call.
    m_PhysicsScene = nullptr;
}

// Does nothing without a shape, so it cannot give one to an inactive or disabled collider. The new
// shape may land on another body, as the search for one runs again.
void Collider::RecreateShape()
{
    if (m_Shape == nullptr)
        return;
    DestroyShape();
    Create(nullptr);
}

void Collider::CreateIfNeeded()
{
    if (m_Shape == nullptr && m_GameObject != nullptr && m_GameObject->IsActive() && GetEnabled())
        Create(nullptr);
}

// Compares the body that carries the shape with the one a fresh search finds. If a body appears on
// a parent of a static collider, null differs from that body and the shape is rebuilt there; null
// on both sides means the static actor is still right.
bool Collider::RefreshAttachment()
{
    if (m_Shape == nullptr || GetAttachedRigidbody() == FindAttachedRigidbody(nullptr))
        return false;
    RecreateShape();
    return true;
}

// A change of scale runs both hooks, the pose first; a change of pose alone leaves ApplyScale out.
void Collider::TransformChanged(bool poseChanged, bool scaleChanged, bool refreshMass)
{
    if (poseChanged || scaleChanged)
        ApplyPose(refreshMass);
    if (scaleChanged)
        ApplyScale();
}

void Collider::RefreshBodyMass()
{
    if (PhysicsBody* body = GetAttachedRigidbody())
        body->UpdateMassProperties();
}

void Collider::IgnoreCollisionWith(Collider& other, bool ignore)
{
    if (&other == this)
        return;
    if (m_Shape != nullptr)
    {
        // Writing the words back makes the kit filter the shape's pairs again.
        CompletePendingJobs();
        m_Shape->setSimulationFilterData(m_Shape->getSimulationFilterData());
    }
    // One search gives both the membership test and the insertion point, which keeps the set
    // sorted and free of duplicates. With 0x10 and 0x30 stored, 0x20 finds the slot of 0x30 and
    // goes in before it. Ignoring twice, or restoring a pair that is not stored, changes nothing.
    Collider** at = std::lower_bound(m_IgnoredColliders.begin(), m_IgnoredColliders.end(), &other);
    const bool present = at != m_IgnoredColliders.end() && *at == &other;
    if (ignore && !present)
        m_IgnoredColliders.insert(at, &other);
    else if (!ignore && present)
        m_IgnoredColliders.erase(at);
}

// Depends on the address order kept by IgnoreCollisionWith. `other` is compared by address and not
// dereferenced.
bool Collider::IsIgnoring(const Collider& other) const
{
    return std::binary_search(m_IgnoredColliders.begin(), m_IgnoredColliders.end(), const_cast<Collider*>(&other));
}

Collider* Collider::ColliderFromFilterWords(uint32_t low, uint32_t high)
{
    // The high word is shifted as a 64-bit value before narrowing, since shifting a 32-bit
    // uintptr_t by 32 would be undefined. Low 0x89ABCDEF and high 0x123 give address
    // 0x12389ABCDEF.
    return reinterpret_cast<Collider*>(uintptr_t(low) | (uintptr_t(uint64_t(high) << 32)));
}

void Collider::ColliderToFilterWords(const Collider* collider, uint32_t& low, uint32_t& high)
{
    // Widened to 64 bits so that the shift is valid on 32-bit platforms too, where the high word
    // is 0.
    const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(collider));
    low = uint32_t(address);
    high = uint32_t(address >> 32);
}

// Both bits are cleared first, so going from mode 2 to mode 1 turns 0xC into 0x4. Modes 2 and 3
// give the same bits, and other values, 0 included, leave both clear. The mode is not stored in
// the collider; a rebuilt shape gets it from its body again.
void Collider::SetContinuousMode(int mode)
{
    if (m_Shape == nullptr)
        return;
    PxFilterData data = m_Shape->getSimulationFilterData();
    data.word2 &= ~kContinuousBits;
    if (mode == 1)
        data.word2 |= 0x4;
    else if (mode == 2 || mode == 3)
        data.word2 |= 0xC;
    m_Shape->setSimulationFilterData(data);
}

void Collider::SetCollisionDetectionOff(bool off)
{
    if (m_Shape == nullptr)
        return;
    PxFilterData data = m_Shape->getSimulationFilterData();
    data.word2 = off ? data.word2 | PhysicsFilterWords::kCollisionOff : data.word2 & ~PhysicsFilterWords::kCollisionOff;
    m_Shape->setSimulationFilterData(data);
}

void Collider::RefreshLayer()
{
    if (m_Shape == nullptr)
        return;
    CompletePendingJobs();
    uint32_t low, high;
    ColliderToFilterWords(this, low, high);
    const uint32_t layer = m_GameObject->GetLayer() & PhysicsFilterWords::kLayerMask;
    PxFilterData simulation = m_Shape->getSimulationFilterData();
    // Swaps the layer bits and keeps the report bits, so listeners stay served after a layer
    // change. Word 2 is left alone in both sets.
    simulation.word0 = (simulation.word0 & ~PhysicsFilterWords::kLayerMask) | layer;
    simulation.word1 = low;
    simulation.word3 = high;
    m_Shape->setSimulationFilterData(simulation);
    PxFilterData query = m_Shape->getQueryFilterData();
    query.word0 = simulation.word0;
    query.word1 = low;
    query.word3 = high;
    m_Shape->setQueryFilterData(query);
}

// Unlike CreateIfNeeded, it builds even if a shape exists. A change of kinematic state needs this,
// because ShapeFlagsFor decides by it whether a concave shape may simulate.
void Collider::ForceRecreate()
{
    if (m_GameObject != nullptr && m_GameObject->IsActive() && GetEnabled())
        Create(nullptr);
}

// The body is passed on so that the search skips it; the shape then goes to an active body further
// up, or to a static actor.
void Collider::RecreateIgnoring(PhysicsBody& body)
{
    if (m_GameObject != nullptr && m_GameObject->IsActive() && GetEnabled())
        Create(&body);
}

AABB Collider::KitBounds(const PxGeometry& geometry, const PxTransform& pose)
{
    // The factor of 1 keeps the kit from inflating the box. Corners (0, 0, 0) and (2, 4, 6) become
    // centre (1, 2, 3) and extent (1, 2, 3), as the extent is half the size.
    const PxBounds3 box = PxGeometryQuery::getWorldBounds(geometry, pose, 1.0f);
    const Vector3f low = ToVector(box.minimum), high = ToVector(box.maximum);
    return AABB((low + high) * 0.5f, (high - low) * 0.5f);
}

AABB Collider::GetBounds()
{
    if (m_Shape != nullptr)
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            manager->SyncTransformsIfAutoSync();
    // Tested again because the sync can move the collider to another body or leave it without a
    // shape.
    if (m_Shape != nullptr)
        return KitBounds(m_Shape->getGeometry().any(), ShapeWorldPose(*m_Shape));
    Transform* transform = GetTransformPtr();
    return AABB(transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f),
                Vector3f(0.0f, 0.0f, 0.0f));
}

AABB Collider::GetBoundsAtTransform(Transform& transform)
{
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    if (m_Shape == nullptr)
        return AABB(position, Vector3f(0.0f, 0.0f, 0.0f));
    // Uses the given transform's pose as it is; the shape's local pose in its actor and the
    // actor's own pose play no part, unlike in GetBounds.
    return KitBounds(m_Shape->getGeometry().any(), PxTransform(ToPx(position), ToPx(rotation)));
}

bool Collider::GetRendererLocalBounds(AABB& bounds) const
{
    Renderer* renderer = m_GameObject != nullptr ? m_GameObject->QueryComponent<Renderer>() : nullptr;
    if (renderer == nullptr)
        return false;
    renderer->GetLocalAABB(bounds);
    const Vector3f& e = bounds.m_Extent;
    // One positive axis is enough, so a flat renderer passes. On false, `bounds` may already have
    // been overwritten.
    return e.x > 0.0f || e.y > 0.0f || e.z > 0.0f;
}

Matrix4x4f Collider::CentredWorldMatrix(Transform& transform, const Vector3f& centre, const Quaternionf& turn)
{
    Matrix4x4f matrix;
    // `turn` is multiplied on the right, so it acts in the transform's local space, before the
    // transform's own rotation.
    matrix.SetTR(transform.TransformPoint(centre), transform.GetRotation() * turn);
    return matrix;
}

AABB Collider::BoundsAroundCentre(Transform& transform, const Vector3f& centre, const Quaternionf& turn)
{
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    if (m_Shape == nullptr)
        return AABB(position, Vector3f(0.0f, 0.0f, 0.0f));
    // The box is computed at the transform's position just for its extent, which depends on the
    // rotation but not on the place. The centre is then replaced.
    AABB bounds = KitBounds(m_Shape->getGeometry().any(), PxTransform(ToPx(position), ToPx(rotation * turn)));
    bounds.m_Center = transform.TransformPoint(centre);
    return bounds;
}

// `direction` must have unit length, as it goes to the kit unchanged. On a miss `hit` is left
// untouched.
bool Collider::Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, ColliderRaycastHit& hit)
{
    if (m_Shape == nullptr)
        return false;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr)
        manager->SyncTransformsIfAutoSync();
    if (m_Shape == nullptr)
        return false;
    // An endless ray becomes the longest finite one before it reaches the kit.
    if (maxDistance == INFINITY)
        maxDistance = FLT_MAX;
    // Position, normal, distance and texture coordinates; both sides of meshes when the settings ask.
    PxU16 bits = PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE | 0x8;
    if (manager != nullptr && manager->GetQueriesHitBackfaces())
        bits |= 0x80;
    PxRaycastHit kitHit;
    kitHit.faceIndex = 0xFFFFFFFFu;
    kitHit.distance = FLT_MAX;
    const PxU32 count = PxGeometryQuery::raycast(ToPx(origin), ToPx(direction), m_Shape->getGeometry().any(),
                                                 ShapeWorldPose(*m_Shape), maxDistance, PxHitFlags(bits, 0), 1,
                                                 &kitHit);
    // A hit at distance 0, which the kit reports when the ray starts inside a solid shape, counts
    // as a miss. Written as a negated comparison, the test rejects NaN too.
    if (count == 0 || !(kitHit.distance > 0.0f))
        return false;
    kitHit.shape = m_Shape;
    hit.point = ToVector(kitHit.position);
    hit.normal = ToVector(kitHit.normal);
    hit.distance = kitHit.distance;
    // The kit's 0xFFFFFFFF for no face becomes -1, the default in ColliderRaycastHit.
    hit.faceIndex = int32_t(kitHit.faceIndex);
    hit.collider = this;
    return true;
}

bool CollidersIgnoreEachOther(const Collider* a, const Collider* b)
{
    // A null on either side means that the pair is not excluded, so filter words of 0 and 0 simply
    // give false.
    return a != nullptr && b != nullptr && a->IsIgnoring(*b);
}

void ReleaseAllColliderShapes()
{
    dynamic_array<Object*> found(kMemTempAlloc);
    FindObjectsOfType(TypeOf<Collider>(), found, false);
    // Just the shapes go; the colliders stay enabled and registered, and CreateIfNeeded can build
    // for them again.
    for (Object* object : found)
        static_cast<Collider*>(object)->DestroyShape();
}
