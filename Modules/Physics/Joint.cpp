/*
 * Keeps a PhysX joint in step with the stored joint settings. Loading on an active object and
 * SetConnectedBody lead to the kind's own Create, which gets actors through PrepareCreate or
 * PrepareSixAxisKitJoint and ends in SetupKitJoint. Setters here store their value first and write
 * it to the kit only while the joint is alive; otherwise the stored value waits for the next
 * SetupKitJoint. ReleaseKitJoint and SetupKitJoint share m_FramesDirty: a release sets it, so a
 * newly made joint gets its local frames written. Paths that make, release or re-attach the joint
 * first wait for pending physics jobs.
 */
#include "Modules/Physics/Joint.h"

#include "Modules/Physics/PhysicsConversions.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsStatics.h"
#include "Modules/Physics/Rigidbody.h"
#include "PhysX/PxJoint.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstdio>
#include <limits>

ZORVA_IMPLEMENT_OBJECT(Joint, 57, kTypeIsAbstract)

namespace
{
using namespace physx;

constexpr float kJointKitLargest = 3.4028235e38f;
constexpr float kMinResponseWithoutPreprocessing = 1e-8f;
const char kJointLogSource[] = "./Modules/Physics/Joint";
const char kOtherSceneWarning[] = "Cannot set the connected rigidbody for the '%s' type because it connects to a "
                                  "rigidbody in a different physics scene.\n";
const char kSelfConnectionError[] = "A joint can't connect the body to itself.";

float JointKitLimit(float value)
{
    // Infinity is the stored form of "never breaks", while PhysX uses the largest finite float for
    // it.
    return value == std::numeric_limits<float>::infinity() ? kJointKitLargest : value;
}

// The rotation whose x axis is the axis and whose y axis is the normal.
PxQuat JointFrameRotation(const Vector3f& axis, const Vector3f& normal)
{
    // The axis and normal must be perpendicular unit vectors, or the matrix is no rotation. Axis
    // (1, 0, 0) with normal (0, 0, 1) gives z = (0, -1, 0), a right-handed basis.
    const Vector3f z = Cross(axis, normal);
    Matrix3x3f basis;
    basis.SetColumn(0, axis);
    basis.SetColumn(1, normal);
    basis.SetColumn(2, z);
    Quaternionf q;
    MatrixToQuaternion(basis, q);
    return ToPx(q);
}

// Not above 0 (not-a-number included) gives 0, not below the largest float gives the largest float.
float ValidJointMassScale(float scale)
{
    // Written as a negated test because a comparison with not-a-number is false; scale <= 0 would
    // let it through.
    if (!(scale > 0.0f))
        return 0.0f;
    return scale >= kJointKitLargest ? kJointKitLargest : scale;
}
} // namespace

Joint::Joint(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), m_BreakForce(std::numeric_limits<float>::infinity()),
      m_BreakTorque(std::numeric_limits<float>::infinity())
{
}

template <class TransferFunction> void Joint::Transfer(TransferFunction& transfer)
{
    // The joint fields are not transferred here, since the kinds differ in which leading fields
    // they store; the two field templates in the header serve them.
    Super::Transfer(transfer);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Joint)

void Joint::CompletePendingJobs() const
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->CompletePendingPhysicsJobs();
}

Rigidbody* Joint::GetOwnBody() const
{
    return m_GameObject != nullptr ? m_GameObject->QueryComponent<Rigidbody>() : nullptr;
}

Rigidbody* Joint::GetLiveConnectedBody() const
{
    return m_ConnectedBody;
}

// ---- life cycle

void Joint::PrepareDestroy()
{
    // Goes before the base class teardown, because the release still looks up the own body through
    // the game object to wake it.
    ReleaseKitJoint();
    Super::PrepareDestroy();
}

void Joint::AwakeFromLoad(AwakeFromLoadMode mode)
{
    CompletePendingJobs();
    Super::AwakeFromLoad(mode);
    // A load can also hit a joint that already has a kit joint, so the inactive case drops it
    // rather than just skipping Create.
    if (m_GameObject != nullptr && m_GameObject->IsActive())
        Create();
    else
        ReleaseKitJoint();
}

void Joint::Deactivate(int operation)
{
    CompletePendingJobs();
    ReleaseKitJoint();
    Super::Deactivate(operation);
}

void Joint::CheckConsistency()
{
    Super::CheckConsistency();
    Rigidbody* connected = m_ConnectedBody;
    // PhysX joints need two different actors, so stored data that names the own body falls back to
    // the world.
    if (connected == GetOwnBody())
        m_ConnectedBody = PPtr<Rigidbody>();
    m_MassScale = ValidJointMassScale(m_MassScale);
    m_ConnectedMassScale = ValidJointMassScale(m_ConnectedMassScale);
}

void Joint::Reset()
{
    Super::Reset();
    m_Anchor = Vector3f(0.0f, 0.0f, 0.0f);
    // Only the height comes from the box: centre y 0.5 and extent y 1 give the anchor (0, 1.5, 0),
    // with x and z at 0 even for an off-centre box. Without a renderer, or with an empty box, the
    // anchor stays at the origin.
    Renderer* renderer = m_GameObject != nullptr ? m_GameObject->QueryComponent<Renderer>() : nullptr;
    if (renderer != nullptr)
    {
        AABB bounds;
        renderer->GetLocalAABB(bounds);
        const Vector3f& e = bounds.m_Extent;
        // The top of the renderer's box.
        if (e.x > 0.0f || e.y > 0.0f || e.z > 0.0f)
            m_Anchor = Vector3f(0.0f, bounds.m_Center.y + e.y, 0.0f);
    }
    m_ConnectedAnchor = Vector3f(0.0f, 0.0f, 0.0f);
    m_AutoConfigureConnectedAnchor = true;
    m_Axis = Vector3f(1.0f, 0.0f, 0.0f);
    m_MassScale = m_ConnectedMassScale = 1.0f;
}

// ---- settings

void Joint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    RefreshFrames(kRotation);
}

void Joint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    RefreshFrames(kPosition);
}

void Joint::SetConnectedAnchor(const Vector3f& anchor)
{
    m_ConnectedAnchor = anchor;
    RefreshFrames(kPosition);
}

void Joint::SetAutoConfigureConnectedAnchor(bool on)
{
    m_AutoConfigureConnectedAnchor = on;
    RefreshFrames(kBoth);
}

void Joint::SetEnableCollision(bool on)
{
    m_EnableCollision = on;
    if (IsKitJointAlive())
        m_KitJoint->setConstraintFlag(PxConstraintFlag::eCOLLISION_ENABLED, on);
}

void Joint::SetEnablePreprocessing(bool on)
{
    m_EnablePreprocessing = on;
    if (!IsKitJointAlive())
        return;
    // The kit flag has the opposite sense: it disables preprocessing. With preprocessing off, the
    // small threshold makes the solver ignore constraint rows where a huge impulse would barely
    // change the velocity, which would otherwise make stiff joints unstable.
    m_KitJoint->setConstraintFlag(PxConstraintFlag::eDISABLE_PREPROCESSING, !on);
    m_KitJoint->getConstraint()->setMinResponseThreshold(on ? 0.0f : kMinResponseWithoutPreprocessing);
}

void Joint::SetMassScale(float scale)
{
    m_MassScale = scale;
    if (!IsKitJointAlive())
        return;
    // The kit scales the inverse mass and inertia, so 2 makes the body act half as heavy towards
    // this joint and 0 makes it immovable for it. Both are set alike to keep linear and angular
    // response in proportion.
    m_KitJoint->setInvMassScale0(scale);
    m_KitJoint->setInvInertiaScale0(scale);
}

void Joint::SetConnectedMassScale(float scale)
{
    m_ConnectedMassScale = scale;
    if (!IsKitJointAlive())
        return;
    m_KitJoint->setInvMassScale1(scale);
    m_KitJoint->setInvInertiaScale1(scale);
}

void Joint::SetConnectedBody(PPtr<Rigidbody> body)
{
    CompletePendingJobs();
    if (body.GetInstanceID() != m_ConnectedBody.GetInstanceID())
    {
        Rigidbody* target = body;
        // Bodies in different physics scenes cannot share a constraint. A null target means the
        // world and skips this test; a refused target leaves both the old connection and the kit
        // joint as they were.
        if (target != nullptr && m_GameObject != nullptr && target->GetGameObjectPtr() != nullptr &&
            PhysicsManager::GetPhysicsSceneOfGameObject(*m_GameObject) !=
                PhysicsManager::GetPhysicsSceneOfGameObject(*target->GetGameObjectPtr()))
        {
            char message[256];
            std::snprintf(message, sizeof(message), kOtherSceneWarning, GetClassName());
            DebugStringToFile(message, kJointLogSource, 0, kLogModeScriptingWarning, GetInstanceID());
            return;
        }
        if (target == GetOwnBody())
            DebugStringToFile(kSelfConnectionError, kJointLogSource, 0, kLogModeError);
        else
            m_ConnectedBody = body;
    }
    // Runs even when the body did not change, so setting the same body again still makes a missing
    // kit joint or replaces a broken one.
    if (m_GameObject != nullptr && m_GameObject->IsActive())
        Create();
}

// ---- the kit joint

bool Joint::IsKitJointAlive() const
{
    // When a break limit is exceeded PhysX only flags the constraint as broken; the joint object
    // stays until it is released. Non-null is therefore not enough to treat the joint as working.
    return m_KitJoint != nullptr && !m_KitJoint->getConstraintFlags().isSet(PxConstraintFlag::eBROKEN);
}

void Joint::ReleaseKitJoint()
{
    CompletePendingJobs();
    if (m_KitJoint == nullptr)
        return;
    m_KitJoint->release();
    m_KitJoint = nullptr;
    // The next kit joint starts without usable frames, so SetupKitJoint must write them even if
    // its actors already match.
    m_FramesDirty = true;
    // A sleeping body would not notice that its constraint is gone: one hanging from the joint
    // would stay in the air.
    if (Rigidbody* connected = GetLiveConnectedBody())
        connected->WakeUp();
    if (Rigidbody* own = GetOwnBody())
        own->WakeUp();
}

void Joint::GetConstraintForces(Vector3f& linear, Vector3f& angular) const
{
    linear = angular = Vector3f(0.0f, 0.0f, 0.0f);
    if (m_KitJoint == nullptr)
        return;
    PxVec3 force, torque;
    m_KitJoint->getConstraint()->getForce(force, torque);
    linear = ToVector(force);
    angular = ToVector(torque);
}

Vector3f Joint::GetCurrentLinearForce() const
{
    Vector3f linear, angular;
    GetConstraintForces(linear, angular);
    return linear;
}

void Joint::WakeJointActors()
{
    if (m_KitJoint == nullptr)
        return;
    PxRigidActor* actors[2] = {nullptr, nullptr};
    m_KitJoint->getActors(actors[0], actors[1]);
    for (PxRigidActor* actor : actors)
    {
        // A null actor stands for the world. PhysX allows wakeUp only on a dynamic, non-kinematic
        // actor that is in a scene, so the others are passed over.
        if (actor == nullptr || actor->getType() != PxActorType::eRIGID_DYNAMIC || actor->getScene() == nullptr)
            continue;
        PxRigidDynamic* body = static_cast<PxRigidDynamic*>(actor);
        if (!body->getRigidBodyFlags().isSet(PxRigidBodyFlag::eKINEMATIC) && body->isSleeping())
            body->wakeUp();
    }
}

PxRigidActor* Joint::PrepareCreate()
{
    CompletePendingJobs();
    // A broken joint is dropped here so that Create makes a new one; a live one is kept and only
    // re-attached.
    if (m_KitJoint != nullptr && !IsKitJointAlive())
        ReleaseKitJoint();
    // Without a body of its own the joint waits: the next Create after the body arrives makes the kit joint.
    Rigidbody* own = GetOwnBody();
    if (own == nullptr || !own->CreateActorIfNeeded())
        return nullptr;
    return own->GetKitActor();
}

PxRigidActor* Joint::ConnectedActor()
{
    Rigidbody* connected = GetLiveConnectedBody();
    // An inactive connected body counts as the world; SetupKitJoint applies the same rule, so the
    // two agree on the actor.
    if (connected == nullptr || connected->GetGameObjectPtr() == nullptr ||
        !connected->GetGameObjectPtr()->IsActive() || !connected->CreateActorIfNeeded())
        return nullptr;
    return connected->GetKitActor();
}

PxD6Joint* Joint::PrepareSixAxisKitJoint(bool& made)
{
    made = false;
    PxRigidActor* own = PrepareCreate();
    PxPhysics* kit = GetPhysicsKit();
    if (own == nullptr || kit == nullptr)
        return nullptr;
    if (m_KitJoint == nullptr)
    {
        // The poses given here do not last: the frames are dirty whenever there is no kit joint,
        // so SetupKitJoint overwrites both.
        m_KitJoint = PxD6JointCreate(*kit, own, PxTransform(), ConnectedActor(), PxTransform());
        made = m_KitJoint != nullptr;
    }
    if (m_KitJoint == nullptr)
        MarkFramesDirty();
    // The cast holds only if the kept joint is a six-axis one. A kind that switches between kit
    // joint types must release the other type before calling this.
    return static_cast<PxD6Joint*>(m_KitJoint);
}

void Joint::SetupKitJoint(int ownActorIndex)
{
    CompletePendingJobs();
    if (!IsKitJointAlive())
        return;
    m_KitJoint->setBreakForce(JointKitLimit(m_BreakForce), JointKitLimit(m_BreakTorque));
    // PhysicsJoint is the second base, so its address can differ from that of the Joint. Readers
    // of userData must cast the void pointer back to PhysicsJoint, not to Joint.
    m_KitJoint->userData = static_cast<PhysicsJoint*>(this);
    SetEnablePreprocessing(m_EnablePreprocessing);
    SetMassScale(m_MassScale);
    SetConnectedMassScale(m_ConnectedMassScale);
    m_KitJoint->setConstraintFlag(PxConstraintFlag::eCOLLISION_ENABLED, m_EnableCollision);
    m_KitJoint->setConstraintFlag(PxConstraintFlag::eREPORTING, true);
    m_KitJoint->setConstraintFlag(PxConstraintFlag::eVISUALIZATION, true);

    Rigidbody* own = GetOwnBody();
    if (own == nullptr)
        return;
    own->Create(true);
    own->Teleport();
    // Fetched only after Create and Teleport, so the comparison below uses the body's current
    // actor and not one that Create may have replaced.
    PxRigidActor* ownActor = own->GetKitActor();
    PxRigidActor* actors[2] = {nullptr, nullptr};
    m_KitJoint->getActors(actors[0], actors[1]);
    // Reduced to 0 or 1 so that 1 - own0 is the other slot: with index 1 the own actor goes into
    // actors[1] and the connected one into actors[0]. ApplyFrames reads the same choice from
    // m_OwnActorSlot, so it is stored before any frames are written.
    const int own0 = ownActorIndex != 0 ? 1 : 0;
    m_OwnActorSlot = own0;
    bool changed = false;
    if (actors[own0] != ownActor)
    {
        actors[own0] = ownActor;
        changed = true;
    }
    PxRigidActor* other = nullptr;
    Rigidbody* connected = GetLiveConnectedBody();
    if (connected != nullptr && connected->GetGameObjectPtr() != nullptr && connected->GetGameObjectPtr()->IsActive())
    {
        connected->Create(true);
        connected->Teleport();
        other = connected->GetKitActor();
    }
    if (actors[1 - own0] != other)
    {
        actors[1 - own0] = other;
        changed = true;
    }
    // Local frames are relative to their actors, so new actors need both frames written again.
    // Equal actors are never handed to the kit, which needs two different ones.
    if (changed && actors[0] != actors[1])
    {
        m_KitJoint->setActors(actors[0], actors[1]);
        ApplyFrames(kBoth);
    }
    if (m_FramesDirty)
    {
        ApplyFrames(kBoth);
        m_FramesDirty = false;
    }
}

// ---- frames

void Joint::CalculateWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    CompletePendingJobs();
    Transform& transform = *m_GameObject->QueryComponent<Transform>();
    Vector3f a = m_Axis;
    // An axis shorter than about 0.003 has no reliable direction, so the x axis replaces it.
    if (SqrMagnitude(a) < 1e-5f)
        a = Vector3f(1.0f, 0.0f, 0.0f);
    anchor = transform.TransformPoint(m_Anchor);
    // The anchor only picks a direction across the axis: axis (1, 0, 0) and anchor (0, 0.5, 0)
    // give (0, 0, 0.5), normalised to (0, 0, 1). An anchor at the origin or along the axis gives a
    // zero vector, and the normal is then left to OrthoNormalizeVectors.
    Vector3f n = Cross(a, m_Anchor);
    OrthoNormalizeVectors(a, n);
    axis = transform.TransformDirection(a);
    normal = transform.TransformDirection(n);
}

void Joint::CalculateFrameFromNormal(const Vector3f& storedNormal, bool worldDirections, Vector3f& anchor,
                                     Vector3f& axis, Vector3f& normal)
{
    CompletePendingJobs();
    Transform& transform = *m_GameObject->QueryComponent<Transform>();
    axis = m_Axis;
    if (SqrMagnitude(axis) < 1e-5f)
        axis = Vector3f(1.0f, 0.0f, 0.0f);
    normal = storedNormal;
    OrthoNormalizeVectors(axis, normal);
    anchor = transform.TransformPoint(m_Anchor);
    // The anchor is in world space either way; only the two directions skip the transform.
    if (worldDirections)
        return;
    axis = transform.TransformDirection(axis);
    normal = transform.TransformDirection(normal);
}

Vector3f Joint::GetWorldConnectedAnchor(bool autoConfigure)
{
    CompletePendingJobs();
    Rigidbody* connected = GetLiveConnectedBody();
    Transform* other = connected != nullptr && connected->GetGameObjectPtr() != nullptr
                           ? connected->GetGameObjectPtr()->QueryComponent<Transform>()
                           : nullptr;
    // Despite its name this also writes m_ConnectedAnchor, which is in the connected body's space,
    // or in world space without one. With unrotated, unscaled transforms, an own position of (0,
    // 5, 0) and anchor (0, 1, 0) give world (0, 6, 0); for a connected body at (2, 0, 0) that is
    // stored as (-2, 6, 0).
    if (autoConfigure)
    {
        const Vector3f world = m_GameObject->QueryComponent<Transform>()->TransformPoint(m_Anchor);
        m_ConnectedAnchor = other != nullptr ? other->InverseTransformPoint(world) : world;
    }
    return other != nullptr ? other->TransformPoint(m_ConnectedAnchor) : m_ConnectedAnchor;
}

void Joint::ApplyFrames(int parts)
{
    CompletePendingJobs();
    if (m_KitJoint == nullptr || m_GameObject == nullptr)
        return;
    Vector3f anchor, axis, normal;
    // A virtual call, so a kind with its own joint space changes both kit frames by overriding
    // only that method.
    CalculateWorldFrame(anchor, axis, normal);
    const Vector3f connectedAnchor = GetWorldConnectedAnchor(m_AutoConfigureConnectedAnchor);
    Transform& own = *m_GameObject->QueryComponent<Transform>();
    Rigidbody* connected = GetLiveConnectedBody();
    Transform* other = connected != nullptr && connected->GetGameObjectPtr() != nullptr
                           ? connected->GetGameObjectPtr()->QueryComponent<Transform>()
                           : nullptr;

    const PxJointActorIndex::Enum ownSlot =
        m_OwnActorSlot != 0 ? PxJointActorIndex::eACTOR1 : PxJointActorIndex::eACTOR0;
    const PxJointActorIndex::Enum otherSlot =
        m_OwnActorSlot != 0 ? PxJointActorIndex::eACTOR0 : PxJointActorIndex::eACTOR1;
    // Starts from the pose the kit holds, so a part that was not asked for keeps its value.
    PxTransform frame0 = m_KitJoint->getLocalPose(ownSlot);
    // A kit pose has a rotation and a position but no scale, so the world offset from the body is
    // turned as a direction, not converted back as a point.
    if ((parts & kPosition) != 0)
        frame0.p = ToPx(own.InverseTransformDirection(anchor - own.GetPosition()));
    if ((parts & kRotation) != 0)
        frame0.q = JointFrameRotation(own.InverseTransformDirection(axis), own.InverseTransformDirection(normal));
    m_KitJoint->setLocalPose(ownSlot, frame0);

    PxTransform frame1 = m_KitJoint->getLocalPose(otherSlot);
    // Without a connected body the kit reads this frame in world space, so the world anchor and
    // directions go in unchanged.
    if ((parts & kPosition) != 0)
        frame1.p = ToPx(other != nullptr ? other->InverseTransformDirection(connectedAnchor - other->GetPosition())
                                         : connectedAnchor);
    if ((parts & kRotation) != 0)
        frame1.q = other != nullptr ? JointFrameRotation(other->InverseTransformDirection(axis),
                                                         other->InverseTransformDirection(normal))
                                    : JointFrameRotation(axis, normal);
    m_KitJoint->setLocalPose(otherSlot, frame1);
}

void Joint::RefreshFrames(int parts)
{
    // A change that is skipped here is not lost: the fields keep it, and the next kit joint starts
    // with dirty frames.
    if (m_GameObject != nullptr && m_GameObject->IsActive() && IsKitJointAlive())
        ApplyFrames(parts);
}
