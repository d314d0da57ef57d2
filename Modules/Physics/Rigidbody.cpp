#include "Modules/Physics/Rigidbody.h"

#include "Modules/Physics/Collider.h"
#include "Modules/Physics/PhysicsConversions.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsStatics.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IVehicles.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Interfaces/RootMotionData.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <vector>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(Rigidbody, 54, kTypeNoFlags, &Rigidbody::InitializeClass, nullptr, nullptr)

namespace
{
using namespace physx;

constexpr float kMinMass = 1e-7f;
constexpr float kMaxMass = 1e9f;
constexpr float kMinInertia = 1.1920929e-7f;
constexpr float kPoseEpsilon = 9.9999994e-11f;
// Shape lists up to this size are walked from the stack.
constexpr PxU32 kStackShapes = 249;

const char kKinematicDetectionWarning[] = "Kinematic body only supports Speculative Continuous collision detection";
const char kInertiaTensorError[] = "Inertia tensor must be larger then zero in all coordinates.";
const char kUnitQuaternionError[] = "Rotation quaternions must be unit length.";

bool PosesEqual(const PxTransform& a, const PxTransform& b)
{
    const PxVec3 d = a.p - b.p;
    if (d.x * d.x + d.y * d.y + d.z * d.z > kPoseEpsilon)
        return false;
    auto squared = [](float x, float y, float z, float w) { return x * x + y * y + z * z + w * w; };
    return squared(a.q.x - b.q.x, a.q.y - b.q.y, a.q.z - b.q.z, a.q.w - b.q.w) <= kPoseEpsilon ||
           squared(a.q.x + b.q.x, a.q.y + b.q.y, a.q.z + b.q.z, a.q.w + b.q.w) <= kPoseEpsilon;
}

// NaN fails both comparisons and ends at the lower bound.
float ClampMass(float mass)
{
    return mass >= kMinMass ? std::min(mass, kMaxMass) : kMinMass;
}

bool IsZero(const Vector3f& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// The vector with the components zeroed whose bit (x, y, z at `firstBit` and the two above) is set.
Vector3f WithoutFrozen(Vector3f v, int32_t constraints, int32_t firstBit)
{
    if (constraints & firstBit)
        v.x = 0.0f;
    if (constraints & (firstBit << 1))
        v.y = 0.0f;
    if (constraints & (firstBit << 2))
        v.z = 0.0f;
    return v;
}

// The script's force modes for the force operations; the vector comes back scaled where the mode needs mass.
PxForceMode::Enum ForceModeFor(int mode, float mass, Vector3f& force)
{
    switch (mode)
    {
    case Rigidbody::kImpulse:
        return PxForceMode::eIMPULSE;
    case Rigidbody::kVelocityChange:
        force = force * mass;
        return PxForceMode::eIMPULSE;
    case Rigidbody::kAcceleration:
        force = force * mass;
        return PxForceMode::eFORCE;
    default:
        return PxForceMode::eFORCE;
    }
}

PxForceMode::Enum TorqueModeFor(int mode)
{
    switch (mode)
    {
    case 1:
        return PxForceMode::eIMPULSE;
    case 2:
        return PxForceMode::eVELOCITY_CHANGE;
    case 5:
        return PxForceMode::eACCELERATION;
    default:
        return PxForceMode::eFORCE;
    }
}

Collider* ColliderOfShape(const PxShape* shape)
{
    return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
}

void OnAnimatorMoveBuiltin(Object* receiver, int, MessageData& data)
{
    if (RootMotionData* motion = data.GetData<RootMotionData*>())
        static_cast<Rigidbody*>(receiver)->MoveByRootMotion(*motion);
}
} // namespace

Rigidbody::Rigidbody(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

void Rigidbody::InitializeClass()
{
    MessageHandler::Get().SetClassMessageCallback(TypeOf<Rigidbody>(), kAnimatorMoveBuiltin, &OnAnimatorMoveBuiltin,
                                                  &NonObjectTypes::RootMotionData);
}

template <class TransferFunction> void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_Drag, "m_Drag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Align();
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
    {
        // Older data froze rotation as a whole; a record without the field froze it too.
        bool freezeRotation = true;
        transfer.Transfer(freezeRotation, "m_FreezeRotation");
        m_Constraints = freezeRotation ? kFreezeRotation : 0;
    }
    else
        transfer.Transfer(m_Constraints, "m_Constraints", 0xC00001);
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection", 0x800000);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Rigidbody)

void Rigidbody::CompletePendingJobs() const
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->CompletePendingPhysicsJobs();
}

Transform& Rigidbody::GetBodyTransform() const
{
    return *m_GameObject->QueryComponent<Transform>();
}

template <class F> void Rigidbody::ForEachShape(F&& visit) const
{
    if (m_Actor == nullptr)
        return;
    const PxU32 count = m_Actor->getNbShapes();
    PxShape* stackShapes[kStackShapes];
    std::vector<PxShape*> heapShapes;
    PxShape** shapes = stackShapes;
    if (count > kStackShapes)
    {
        heapShapes.resize(count);
        shapes = heapShapes.data();
    }
    const PxU32 written = m_Actor->getShapes(shapes, count, 0);
    for (PxU32 i = 0; i < written; ++i)
        visit(*shapes[i]);
}

bool Rigidbody::IsUnitQuaternion(const Quaternionf& q)
{
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        return false;
    return std::fabs(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w) - 1.0f) < 0.01f;
}

// ---- the actor

bool Rigidbody::CreateActorIfNeeded()
{
    if (m_Actor == nullptr)
        Create(m_GameObject != nullptr && m_GameObject->IsActive());
    return m_Actor != nullptr;
}

bool Rigidbody::Create(bool addToScene)
{
    CompletePendingJobs();
    if (m_Actor != nullptr && addToScene == m_InScene)
        return true;
    PxPhysics* kit = GetPhysicsKit();
    if (kit == nullptr)
        return m_Actor != nullptr;
    PxRigidDynamic* actor = kit->createRigidDynamic(PxTransform());
    if (actor == nullptr)
        return m_Actor != nullptr;
    // Stored data may hold any mass; the kit gets one in range.
    m_Mass = ClampMass(m_Mass);
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr)
    {
        actor->setSolverIterationCounts(PxU32(manager->GetDefaultSolverIterations()),
                                        PxU32(manager->GetDefaultSolverVelocityIterations()));
        actor->setSleepThreshold(manager->GetSleepThreshold());
    }
    actor->userData = static_cast<PhysicsBody*>(this);
    actor->setRigidBodyFlag(PxRigidBodyFlag::eENABLE_CCD, false);
    actor->setRigidBodyFlag(PxRigidBodyFlag::eENABLE_SPECULATIVE_CCD, false);
    if (m_CollisionDetection == kContinuous || m_CollisionDetection == kContinuousDynamic)
        actor->setRigidBodyFlag(m_IsKinematic ? PxRigidBodyFlag::eENABLE_SPECULATIVE_CCD : PxRigidBodyFlag::eENABLE_CCD,
                                true);
    else if (m_CollisionDetection == kContinuousSpeculative)
        actor->setRigidBodyFlag(PxRigidBodyFlag::eENABLE_SPECULATIVE_CCD, true);

    if (PxRigidDynamic* previous = m_Actor)
    {
        const PxTransform massPose = previous->getCMassLocalPose();
        const PxVec3 tensor = previous->getMassSpaceInertiaTensor();
        const PxVec3 velocity = previous->getLinearVelocity();
        const PxVec3 angularVelocity = previous->getAngularVelocity();
        PxU32 positionIterations = 0, velocityIterations = 0;
        previous->getSolverIterationCounts(positionIterations, velocityIterations);
        const PxReal sleepThreshold = previous->getSleepThreshold();
        const PxReal maxAngular = previous->getMaxAngularVelocity();
        const PxReal maxDepenetration = previous->getMaxDepenetrationVelocity();
        ReleaseActor(true);
        m_InScene = addToScene;
        m_Actor = actor;
        // The setters compare against the applied copies, which the release reset to the stored values.
        m_AppliedCollisionDetection = -1;
        m_AppliedDetectCollisions = !m_DetectCollisions;
        if (!m_AutomaticInertiaTensor)
        {
            SetInertiaTensorRotation(ToQuaternion(massPose.q));
            SetInertiaTensor(ToVector(tensor));
        }
        if (!m_AutomaticCenterOfMass)
            SetCenterOfMass(ToVector(massPose.p));
        SetVelocity(ToVector(velocity));
        SetAngularVelocity(ToVector(angularVelocity));
        SetSolverIterations(int(positionIterations));
        SetSolverVelocityIterations(int(velocityIterations));
        m_Actor->setSleepThreshold(sleepThreshold);
        const bool kinematic = m_IsKinematic;
        m_IsKinematic = !kinematic;
        SetIsKinematic(kinematic);
        SetMass(m_Mass);
        SetDrag(m_Drag);
        SetAngularDrag(m_AngularDrag);
        SetUseGravity(m_UseGravity);
        SetCollisionDetectionMode(m_CollisionDetection);
        SetDetectCollisions(m_DetectCollisions);
        m_Actor->setMaxAngularVelocity(maxAngular);
        m_Actor->setMaxDepenetrationVelocity(maxDepenetration);
    }
    else
    {
        m_InScene = addToScene;
        m_Actor = actor;
        m_Actor->setMassSpaceInertiaTensor(PxVec3(1, 1, 1));
        m_Actor->setMass(m_Mass);
        m_Actor->setLinearDamping(m_Drag);
        m_Actor->setAngularDamping(m_AngularDrag);
        m_Actor->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, !m_UseGravity);
        m_Actor->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, m_IsKinematic);
        if (manager != nullptr)
            m_Actor->setMaxAngularVelocity(manager->GetDefaultMaxAngularSpeed());
        m_AppliedCollisionDetection = m_CollisionDetection;
    }

    if (addToScene && m_GameObject != nullptr)
    {
        m_PhysicsScene = PhysicsManager::GetPhysicsSceneOfGameObject(*m_GameObject);
        if (m_PhysicsScene != nullptr && m_PhysicsScene->GetKitScene() != nullptr)
        {
            m_PhysicsScene->GetKitScene()->addActor(*m_Actor);
            SupportedMessagesDidChange(m_GameObject->GetSupportedMessages());
        }
        else
        {
            m_PhysicsScene = nullptr;
            m_InScene = false;
        }
    }
    UpdateInterpolationRecord();
    return true;
}

void Rigidbody::ReleaseActor(bool reattach)
{
    CompletePendingJobs();
    std::vector<Collider*> colliders;
    if (m_Actor != nullptr && m_PhysicsScene != nullptr)
        m_PhysicsScene->ForgetPairsOfRigidbody(*this);
    if (m_Actor != nullptr)
    {
        ForEachShape([&](PxShape& shape) {
            if (Collider* collider = ColliderOfShape(&shape))
                colliders.push_back(collider);
        });
        for (Collider* collider : colliders)
            collider->DestroyShape();
        IVehicles* vehicles = GetIVehicles();
        if (m_Vehicle != nullptr && vehicles != nullptr)
        {
            // A vehicle has at most 20 wheels; leaving one may free the vehicle, so all are read first.
            Collider* wheels[20];
            for (int i = 0; i < 20; ++i)
                wheels[i] = vehicles->GetWheelCollider(m_Vehicle, i);
            for (Collider* wheel : wheels)
                if (wheel != nullptr)
                {
                    wheel->DestroyShape();
                    // The wheels look for another body, as the shaped colliders do.
                    colliders.push_back(wheel);
                }
        }
        if (m_InScene && m_PhysicsScene != nullptr && m_PhysicsScene->GetKitScene() != nullptr)
            m_PhysicsScene->GetKitScene()->removeActor(*m_Actor, true);
        m_Actor->release();
        m_Actor = nullptr;
    }
    m_InScene = false;
    if (reattach)
        for (Collider* collider : colliders)
            collider->RecreateIgnoring(*this);
    if (m_PhysicsScene != nullptr)
        m_PhysicsScene->RemoveFromInterpolationList(*this);
    m_InterpolationNode.RemoveFromList();
    m_AppliedCollisionDetection = m_CollisionDetection;
    m_AppliedDetectCollisions = m_DetectCollisions;
    m_DepthNode.RemoveFromList();
    m_PhysicsScene = nullptr;
}

void Rigidbody::UpdateInterpolationRecord()
{
    if (m_Interpolate != 0 && m_InScene && m_PhysicsScene != nullptr)
    {
        if (!m_InterpolationNode.IsInList())
        {
            m_Interpolation = PhysicsInterpolationRecord();
            m_Interpolation.reset = true;
            m_PhysicsScene->AddToInterpolationList(*this);
        }
    }
    else if (m_InterpolationNode.IsInList())
    {
        if (m_PhysicsScene != nullptr)
            m_PhysicsScene->RemoveFromInterpolationList(*this);
        else
            m_InterpolationNode.RemoveFromList();
    }
}

// ---- life cycle

void Rigidbody::PrepareDestroy()
{
    // The game object and its transform may be destroyed before this body.
    ForgetBody(*this);
    ReleaseActor(false);
    Super::PrepareDestroy();
}

void Rigidbody::AwakeFromLoad(AwakeFromLoadMode mode)
{
    CompletePendingJobs();
    Super::AwakeFromLoad(mode);
    const bool active = m_GameObject != nullptr && m_GameObject->IsActive();
    if (m_GameObject != nullptr)
        SetBodyTransformInterest(*this, active);
    Create(active);
    if (m_Actor == nullptr)
        return;
    if ((mode & 1) == 0)
    {
        const bool kinematic = m_IsKinematic;
        SetIsKinematic(kinematic);
        SetMass(m_Mass);
        SetDrag(m_Drag);
        SetAngularDrag(m_AngularDrag);
        SetUseGravity(m_UseGravity);
        m_AppliedCollisionDetection = -1;
        SetCollisionDetectionMode(m_CollisionDetection);
        m_AppliedDetectCollisions = !m_DetectCollisions;
        SetDetectCollisions(m_DetectCollisions);
    }
    UpdateInterpolationRecord();
    if (active)
        Teleport();
    if (!m_IsKinematic)
        m_TransformDrivenKinematic = false;
    // A body added to a live game object takes over the colliders there as an activated one does.
    if ((mode & (kActivateAwakeFromLoad | kInstantiateOrCreateFromCodeAwakeFromLoad)) != 0 && m_GameObject != nullptr)
    {
        // Colliders of the hierarchy build again, onto this body where it is theirs now.
        std::vector<Transform*> pending{&GetBodyTransform()};
        while (!pending.empty())
        {
            Transform* transform = pending.back();
            pending.pop_back();
            MessageData data;
            transform->GetGameObject().SendMessage(kForceRecreateCollider, data);
            for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
                pending.push_back(transform->GetChild(i));
        }
    }
    if ((mode & (1 | 2 | 32)) == 0 && m_AncestorBody == nullptr)
        FindAncestorBody(nullptr);
    if ((mode & kInstantiateOrCreateFromCodeAwakeFromLoad) != 0)
        RefreshDescendantAncestors(nullptr);
    m_DepthNode.RemoveFromList();
    if (m_InScene && m_PhysicsScene != nullptr)
        m_PhysicsScene->PlaceInDepthList(*this);
}

void Rigidbody::Deactivate(int operation)
{
    CompletePendingJobs();
    m_DepthNode.RemoveFromList();
    if (m_GameObject != nullptr)
        SetBodyTransformInterest(*this, false);
    if (operation != 2)
    {
        RefreshDescendantAncestors(this);
        m_AncestorBody = nullptr;
        Create(false);
    }
    m_DepthNode.RemoveFromList();
    Super::Deactivate(operation);
}

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    m_Mass = ClampMass(m_Mass);
}

void Rigidbody::Reset()
{
    Super::Reset();
    if (m_Actor != nullptr)
    {
        SetMass(1.0f);
        SetAngularDrag(0.05f);
        SetDrag(0.0f);
        SetConstraints(0);
        SetIsKinematic(false);
        SetUseGravity(true);
        SetCollisionDetectionMode(kDiscrete);
    }
    else
    {
        m_Mass = 1.0f;
        m_Drag = 0.0f;
        m_AngularDrag = 0.05f;
        m_UseGravity = true;
        m_IsKinematic = false;
        m_Constraints = 0;
        m_CollisionDetection = m_AppliedCollisionDetection = kDiscrete;
        m_DetectCollisions = m_AppliedDetectCollisions = true;
    }
    m_Interpolate = 0;
}

void Rigidbody::FindAncestorBody(const Rigidbody* excluded)
{
    m_AncestorBody = nullptr;
    if (m_GameObject == nullptr)
        return;
    for (Transform* parent = GetBodyTransform().GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        Rigidbody* body = parent->GetGameObject().QueryComponent<Rigidbody>();
        if (body != nullptr && body != excluded)
        {
            m_AncestorBody = body;
            return;
        }
    }
}

void Rigidbody::RefreshDescendantAncestors(const Rigidbody* excluded)
{
    if (m_GameObject == nullptr)
        return;
    std::vector<Transform*> pending;
    Transform& own = GetBodyTransform();
    for (int i = own.GetChildrenCount() - 1; i >= 0; --i)
        pending.push_back(own.GetChild(i));
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        if (Rigidbody* body = transform->GetGameObject().QueryComponent<Rigidbody>())
        {
            body->FindAncestorBody(excluded);
            continue;
        }
        for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
            pending.push_back(transform->GetChild(i));
    }
}

void Rigidbody::SupportedMessagesDidChange(uint32_t mask)
{
    if (m_Actor == nullptr)
        return;
    CompletePendingJobs();
    if (m_PhysicsScene != nullptr && Collider::MaskHandles(mask, kStayTrigger))
        m_PhysicsScene->TrackStayPairsOfRigidbody(*this);
    const uint32_t report = Collider::ReportFlagsForMask(mask);
    ForEachShape([&](PxShape& shape) {
        PxFilterData data = shape.getSimulationFilterData();
        data.word0 = (data.word0 & PhysicsFilterWords::kLayerMask) | report;
        shape.setSimulationFilterData(data);
    });
}

// ---- settings

void Rigidbody::SetMass(float mass)
{
    CompletePendingJobs();
    m_Mass = ClampMass(mass);
    if (m_Actor == nullptr)
        return;
    if (m_AutomaticInertiaTensor)
        UpdateMassDistribution();
    else
        m_Actor->setMass(m_Mass);
    UpdateVehicleMass();
}

void Rigidbody::UpdateVehicleMass() const
{
    if (m_Vehicle == nullptr)
        return;
    if (IVehicles* vehicles = GetIVehicles())
        vehicles->UpdateVehicleSprungMasses(m_Vehicle, m_Actor != nullptr ? m_Actor->getMass() : m_Mass);
}

void Rigidbody::MarkVehicleDirty()
{
    if (m_VehicleIndex == -1 || m_PhysicsScene == nullptr)
        return;
    if (IVehicles* vehicles = GetIVehicles())
        vehicles->MarkVehicle(m_PhysicsScene->GetHandle(), m_VehicleIndex);
}

float Rigidbody::GetMass() const
{
    CompletePendingJobs();
    return m_Actor != nullptr ? m_Actor->getMass() : m_Mass;
}

void Rigidbody::SetDrag(float drag)
{
    CompletePendingJobs();
    m_Drag = drag;
    if (m_Actor != nullptr)
        m_Actor->setLinearDamping(drag);
}

void Rigidbody::SetAngularDrag(float drag)
{
    CompletePendingJobs();
    m_AngularDrag = drag;
    if (m_Actor != nullptr)
        m_Actor->setAngularDamping(drag);
}

void Rigidbody::SetUseGravity(bool use)
{
    CompletePendingJobs();
    if (m_Actor != nullptr)
    {
        if (use && m_Actor->getActorFlag(PxActorFlag::eDISABLE_GRAVITY))
            WakeUp();
        m_Actor->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, !use);
    }
    m_UseGravity = use;
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    const bool was = m_IsKinematic;
    m_IsKinematic = kinematic;
    if (m_Actor == nullptr || m_Actor->getRigidBodyFlags().isSet(PxRigidBodyFlag::eKINEMATIC) == kinematic)
    {
        if (was != m_IsKinematic)
            RebuildKinematicDependents();
        return;
    }
    CompletePendingJobs();
    if (kinematic && (m_CollisionDetection == kContinuous || m_CollisionDetection == kContinuousDynamic))
    {
        DebugStringToFile(kKinematicDetectionWarning, __FILE__, __LINE__, kLogModeScriptingWarning, GetInstanceID());
        m_Actor->setRigidBodyFlag(PxRigidBodyFlag::eENABLE_CCD, false);
        m_Actor->setRigidBodyFlag(PxRigidBodyFlag::eENABLE_SPECULATIVE_CCD, false);
        m_Actor->setRigidBodyFlag(PxRigidBodyFlag::eENABLE_SPECULATIVE_CCD, true);
    }
    m_Actor->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, kinematic);
    UpdateInterpolationRecord();
    UpdateMassDistribution();
    m_IsKinematic = m_Actor->getRigidBodyFlags().isSet(PxRigidBodyFlag::eKINEMATIC);
    m_TransformDrivenKinematic = kinematic;
    if (!m_IsKinematic)
        WakeUp();
    if (was != m_IsKinematic)
        RebuildKinematicDependents();
}

void Rigidbody::RebuildKinematicDependents()
{
    // Each dependent is unlinked while it builds again, and links again where it is still this body's.
    IntrusiveList<Object> dependents;
    dependents.splice_back(m_KinematicDependents);
    while (IntrusiveListNode<Object>* node = dependents.front())
    {
        node->RemoveFromList();
        if (Object* collider = node->GetData())
        {
            MessageData data;
            Object::SendMessageToSelf(collider, kForceRecreateCollider, data);
        }
    }
}

void Rigidbody::SetConstraints(int32_t constraints)
{
    CompletePendingJobs();
    if (constraints == m_Constraints)
        return;
    const bool released = (m_Constraints & ~constraints) != 0;
    m_Constraints = constraints;
    if (m_Actor == nullptr)
        return;
    if (released)
        WakeUp();
    UpdateMassDistribution();
}

void Rigidbody::ApplyDetectionFlags()
{
    m_Actor->setRigidBodyFlag(PxRigidBodyFlag::eENABLE_CCD, false);
    m_Actor->setRigidBodyFlag(PxRigidBodyFlag::eENABLE_SPECULATIVE_CCD, false);
    if (m_CollisionDetection == kContinuous || m_CollisionDetection == kContinuousDynamic)
        m_Actor->setRigidBodyFlag(m_IsKinematic ? PxRigidBodyFlag::eENABLE_SPECULATIVE_CCD
                                                : PxRigidBodyFlag::eENABLE_CCD,
                                  true);
    else if (m_CollisionDetection == kContinuousSpeculative)
        m_Actor->setRigidBodyFlag(PxRigidBodyFlag::eENABLE_SPECULATIVE_CCD, true);
}

void Rigidbody::SetCollisionDetectionMode(int32_t mode)
{
    CompletePendingJobs();
    if (m_IsKinematic && (mode == kContinuous || mode == kContinuousDynamic))
    {
        DebugStringToFile(kKinematicDetectionWarning, __FILE__, __LINE__, kLogModeScriptingWarning, GetInstanceID());
        mode = kContinuousSpeculative;
    }
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = m_AppliedCollisionDetection = mode;
    if (m_Actor == nullptr)
        return;
    ApplyDetectionFlags();
    ForEachShape([&](PxShape& shape) {
        if (Collider* collider = ColliderOfShape(&shape))
            collider->SetContinuousMode(mode);
    });
}

void Rigidbody::SetDetectCollisions(bool detect)
{
    CompletePendingJobs();
    if (detect == m_AppliedDetectCollisions)
        return;
    m_DetectCollisions = m_AppliedDetectCollisions = detect;
    ForEachShape([&](PxShape& shape) {
        if (Collider* collider = ColliderOfShape(&shape))
            collider->SetCollisionDetectionOff(!detect);
    });
}

void Rigidbody::SetCenterOfMass(const Vector3f& centre)
{
    CompletePendingJobs();
    if (m_Actor == nullptr)
        return;
    PxTransform pose = m_Actor->getCMassLocalPose();
    pose.p = ToPx(centre);
    m_Actor->setCMassLocalPose(pose);
    m_AutomaticCenterOfMass = false;
    UpdateMassDistribution();
    UpdateVehicleMass();
}

Vector3f Rigidbody::GetCenterOfMass() const
{
    CompletePendingJobs();
    return m_Actor != nullptr ? ToVector(m_Actor->getCMassLocalPose().p) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::SetInertiaTensor(const Vector3f& tensor)
{
    CompletePendingJobs();
    m_AutomaticInertiaTensor = false;
    // Written so that NaN fails as well.
    if (!(tensor.x > kMinInertia && tensor.y > kMinInertia && tensor.z > kMinInertia))
    {
        DebugStringToFile(kInertiaTensorError, __FILE__, __LINE__, kLogModeError, GetInstanceID());
        return;
    }
    if (m_Actor != nullptr)
        m_Actor->setMassSpaceInertiaTensor(ToPx(tensor));
}

Vector3f Rigidbody::GetInertiaTensor() const
{
    CompletePendingJobs();
    return m_Actor != nullptr ? ToVector(m_Actor->getMassSpaceInertiaTensor()) : Vector3f(1.0f, 1.0f, 1.0f);
}

void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    CompletePendingJobs();
    m_AutomaticInertiaTensor = false;
    if (m_Actor == nullptr || !IsUnitQuaternion(rotation))
        return;
    PxTransform pose = m_Actor->getCMassLocalPose();
    pose.q = ToPx(rotation);
    m_Actor->setCMassLocalPose(pose);
    UpdateVehicleMass();
}

void Rigidbody::SetSolverIterations(int count)
{
    CompletePendingJobs();
    if (m_Actor == nullptr)
        return;
    PxU32 position = 0, velocity = 0;
    m_Actor->getSolverIterationCounts(position, velocity);
    m_Actor->setSolverIterationCounts(PxU32(std::clamp(count, 1, 255)), velocity);
}

void Rigidbody::SetSolverVelocityIterations(int count)
{
    CompletePendingJobs();
    if (m_Actor == nullptr)
        return;
    PxU32 position = 0, velocity = 0;
    m_Actor->getSolverIterationCounts(position, velocity);
    m_Actor->setSolverIterationCounts(position, PxU32(std::clamp(count, 1, 255)));
}

int Rigidbody::GetSolverVelocityIterations() const
{
    CompletePendingJobs();
    if (m_Actor == nullptr)
        return 0;
    PxU32 position = 0, velocity = 0;
    m_Actor->getSolverIterationCounts(position, velocity);
    return int(velocity);
}

bool Rigidbody::IsSleeping() const
{
    CompletePendingJobs();
    return m_Actor != nullptr && m_Actor->isSleeping();
}

// ---- velocities and forces

Vector3f Rigidbody::GetVelocity() const
{
    CompletePendingJobs();
    return m_Actor != nullptr ? ToVector(m_Actor->getLinearVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    CompletePendingJobs();
    return m_Actor != nullptr ? ToVector(m_Actor->getAngularVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    CompletePendingJobs();
    if (m_Actor == nullptr)
        return;
    m_Actor->setLinearVelocity(ToPx(WithoutFrozen(velocity, m_Constraints, kFreezePositionX)), true);
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    CompletePendingJobs();
    if (m_Actor == nullptr)
        return;
    m_Actor->setAngularVelocity(ToPx(WithoutFrozen(velocity, m_Constraints, kFreezeRotationX)), true);
}

bool Rigidbody::TakesPush(const Vector3f& push) const
{
    if (!m_InScene || m_Actor == nullptr || IsZero(push))
        return false;
    CompletePendingJobs();
    return !m_IsKinematic;
}

void Rigidbody::AddForce(const Vector3f& force, int mode)
{
    if (!TakesPush(force))
        return;
    Vector3f f = force;
    const PxForceMode::Enum kitMode = ForceModeFor(mode, m_Mass, f);
    m_Actor->addForce(ToPx(f), kitMode, true);
}

void Rigidbody::AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode)
{
    if (!TakesPush(force))
        return;
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SyncTransformsIfAutoSync();
    Vector3f f = force;
    const PxForceMode::Enum kitMode = ForceModeFor(mode, m_Mass, f);
    PxRigidBodyExt::addForceAtPos(*m_Actor, ToPx(f), ToPx(position), kitMode, true);
}

void Rigidbody::AddRelativeForce(const Vector3f& force, int mode)
{
    if (!TakesPush(force))
        return;
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SyncTransformsIfAutoSync();
    Vector3f f = force;
    const PxForceMode::Enum kitMode = ForceModeFor(mode, m_Mass, f);
    PxRigidBodyExt::addLocalForceAtLocalPos(*m_Actor, ToPx(f), m_Actor->getCMassLocalPose().p, kitMode, true);
}

void Rigidbody::AddTorque(const Vector3f& torque, int mode)
{
    if (!TakesPush(torque))
        return;
    m_Actor->addTorque(ToPx(torque), TorqueModeFor(mode), true);
}

void Rigidbody::AddRelativeTorque(const Vector3f& torque, int mode)
{
    if (!TakesPush(torque))
        return;
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SyncTransformsIfAutoSync();
    m_Actor->addTorque(m_Actor->getGlobalPose().q.rotate(ToPx(torque)), TorqueModeFor(mode), true);
}

// ---- poses

Vector3f Rigidbody::GetPosition() const
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SyncTransformsIfAutoSync();
    CompletePendingJobs();
    return m_Actor != nullptr ? ToVector(m_Actor->getGlobalPose().p) : Vector3f(0.0f, 0.0f, 0.0f);
}

Quaternionf Rigidbody::GetRotation() const
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SyncTransformsIfAutoSync();
    CompletePendingJobs();
    return m_Actor != nullptr ? ToQuaternion(m_Actor->getGlobalPose().q) : Quaternionf::identity();
}

void Rigidbody::SetKinematicTarget(const Vector3f* position, const Quaternionf* rotation)
{
    if (!m_InScene || m_Actor == nullptr)
        return;
    PxTransform target;
    if (!m_Actor->getKinematicTarget(target))
        target = m_Actor->getGlobalPose();
    if (position != nullptr)
        target.p = ToPx(*position);
    if (rotation != nullptr)
        target.q = ToPx(*rotation);
    m_Actor->setKinematicTarget(target);
}

void Rigidbody::SetPosition(const Vector3f& position, bool wake, bool transformDriven)
{
    CompletePendingJobs();
    if (m_Actor == nullptr)
        return;
    PxTransform pose = m_Actor->getGlobalPose();
    pose.p = ToPx(position);
    if (m_IsKinematic)
    {
        SetKinematicTarget(&position, nullptr);
        m_TransformDrivenKinematic = transformDriven;
    }
    else
        m_Interpolation.reset = true;
    m_Actor->setGlobalPose(pose, wake);
}

bool Rigidbody::AcceptsRotation(const Quaternionf& rotation) const
{
    if (IsUnitQuaternion(rotation))
        return true;
    DebugStringToFile(kUnitQuaternionError, __FILE__, __LINE__, kLogModeError, GetInstanceID());
    return false;
}

void Rigidbody::SetRotation(const Quaternionf& rotation, bool wake, bool transformDriven)
{
    CompletePendingJobs();
    if (!AcceptsRotation(rotation))
        return;
    if (m_Actor == nullptr)
        return;
    PxTransform pose = m_Actor->getGlobalPose();
    pose.q = ToPx(rotation);
    if (m_IsKinematic)
    {
        SetKinematicTarget(nullptr, &rotation);
        m_TransformDrivenKinematic = transformDriven;
    }
    else
        m_Interpolation.reset = true;
    m_Actor->setGlobalPose(pose, wake);
}

void Rigidbody::MovePosition(const Vector3f& position)
{
    CompletePendingJobs();
    if (m_Actor == nullptr)
        return;
    if (m_IsKinematic)
    {
        SetKinematicTarget(&position, nullptr);
        m_TransformDrivenKinematic = false;
        return;
    }
    PxTransform pose = m_Actor->getGlobalPose();
    pose.p = ToPx(position);
    m_Actor->setGlobalPose(pose, true);
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    CompletePendingJobs();
    if (!AcceptsRotation(rotation))
        return;
    if (m_Actor == nullptr)
        return;
    if (m_IsKinematic)
    {
        SetKinematicTarget(nullptr, &rotation);
        m_TransformDrivenKinematic = false;
        return;
    }
    PxTransform pose = m_Actor->getGlobalPose();
    pose.q = ToPx(rotation);
    m_Actor->setGlobalPose(pose, true);
}

void Rigidbody::WakeUp()
{
    if (m_Actor != nullptr && m_Actor->getType() == PxActorType::eRIGID_DYNAMIC && !m_IsKinematic && m_InScene &&
        m_Actor->isSleeping())
        m_Actor->wakeUp();
}

void Rigidbody::Teleport()
{
    if (m_Actor == nullptr || m_GameObject == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    GetBodyTransform().GetPositionAndRotation(position, rotation);
    const PxTransform pose(ToPx(position), ToPx(rotation));
    if (m_IsKinematic)
    {
        SetKinematicTarget(&position, &rotation);
        m_TransformDrivenKinematic = true;
    }
    m_Actor->setGlobalPose(pose, true);
}

void Rigidbody::MoveByRootMotion(RootMotionData& motion)
{
    CompletePendingJobs();
    if (m_Actor == nullptr || motion.handled != 0)
        return;
    if (m_IsKinematic)
    {
        SetPosition(ToVector(m_Actor->getGlobalPose().p) + motion.deltaPosition, true, false);
        SetRotation(motion.rotation, true, false);
        motion.handled = 1;
        return;
    }
    // Across the body's own frame the animation decides the horizontal motion; the gravity weight shares the
    // vertical one between the animation and what the body already does.
    const TimeManager* time = GetTimeManagerPtr();
    const float inverseFrame = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
    const Quaternionf q = ToQuaternion(m_Actor->getGlobalPose().q);
    const Quaternionf toLocal = Conjugate(q);
    const Vector3f current = RotateVectorByQuat(toLocal, ToVector(m_Actor->getLinearVelocity()));
    const Vector3f animated = RotateVectorByQuat(toLocal, motion.deltaPosition * inverseFrame);
    const float w = motion.gravityWeight;
    const Vector3f local(animated.x, w * current.y + (1.0f - w) * animated.y, animated.z);
    if (m_UseGravity)
        if (const PhysicsManager* manager = GetPhysicsManagerPtr())
            AddForce(manager->GetGravity() * -(1.0f - w), 0);
    SetVelocity(RotateVectorByQuat(q, local));
    MoveRotation(motion.rotation);
    motion.handled = 1;
}

void Rigidbody::SyncFromTransform(bool teleport)
{
    if (m_Actor == nullptr || m_GameObject == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    GetBodyTransform().GetPositionAndRotation(position, rotation);
    const PxTransform pose(ToPx(position), ToPx(rotation));
    if (m_IsKinematic)
    {
        PxTransform current;
        if (!m_Actor->getKinematicTarget(current))
            current = m_Actor->getGlobalPose();
        if (!PosesEqual(current, pose) && m_InScene)
            m_Actor->setKinematicTarget(pose);
        m_TransformDrivenKinematic = true;
    }
    else
        m_Interpolation.reset = true;
    if (teleport && !PosesEqual(m_Actor->getGlobalPose(), pose))
        m_Actor->setGlobalPose(pose, true);
}

// ---- mass and constraints

void Rigidbody::UpdateMassDistribution()
{
    CompletePendingJobs();
    if (m_Actor == nullptr)
        return;
    if (m_IsKinematic)
    {
        m_Actor->setMass(m_Mass);
        return;
    }
    if (m_AutomaticInertiaTensor || m_AutomaticCenterOfMass)
    {
        bool solid = false;
        ForEachShape([&](PxShape& shape) { solid = solid || !shape.getFlags().isSet(PxShapeFlag::eTRIGGER_SHAPE); });
        const PxTransform massPose = m_Actor->getCMassLocalPose();
        const PxVec3 tensor = m_Actor->getMassSpaceInertiaTensor();
        if (solid && PxRigidBodyExt::setMassAndUpdateInertia(*m_Actor, m_Mass,
                                                             m_AutomaticCenterOfMass ? nullptr : &massPose.p, false))
        {
            if (!m_AutomaticInertiaTensor)
            {
                PxTransform pose = m_Actor->getCMassLocalPose();
                pose.q = massPose.q;
                m_Actor->setCMassLocalPose(pose);
                m_Actor->setMassSpaceInertiaTensor(tensor);
            }
        }
        else
        {
            if (m_AutomaticCenterOfMass)
            {
                PxTransform pose = m_Actor->getCMassLocalPose();
                pose.p = PxVec3(0, 0, 0);
                m_Actor->setCMassLocalPose(pose);
            }
            if (m_AutomaticInertiaTensor)
            {
                m_Actor->setMass(m_Mass);
                m_Actor->setMassSpaceInertiaTensor(PxVec3(1, 1, 1));
            }
        }
        if (m_Constraints != 0)
            ApplyConstraints();
    }
    else
    {
        m_Actor->setMass(m_Mass);
    }
    UpdateVehicleMass();
}

void Rigidbody::ApplyConstraints()
{
    if (m_Actor == nullptr || m_GameObject == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    GetBodyTransform().GetPositionAndRotation(position, rotation);
    const PxTransform transformPose(ToPx(position), ToPx(rotation));
    const PxTransform actorPose = m_Actor->getGlobalPose();
    const PxTransform massPose = m_Actor->getCMassLocalPose();
    PxVec3 velocity = m_Actor->getLinearVelocity();

    const PxVec3 fromActor = actorPose.transform(massPose.p);
    const PxVec3 fromTransform = transformPose.transform(massPose.p);
    PxVec3 centre = fromActor;
    if (m_Constraints & kFreezePositionX)
    {
        centre.x = fromTransform.x;
        velocity.x = 0;
    }
    if (m_Constraints & kFreezePositionY)
    {
        centre.y = fromTransform.y;
        velocity.y = 0;
    }
    if (m_Constraints & kFreezePositionZ)
    {
        centre.z = fromTransform.z;
        velocity.z = 0;
    }
    if (!m_IsKinematic)
        m_Actor->setLinearVelocity(velocity, false);

    if (m_Constraints & kFreezeRotation)
    {
        const PxQuat massFrame = actorPose.q * massPose.q;
        PxVec3 w = massFrame.getConjugate().rotate(m_Actor->getAngularVelocity());
        PxVec3 tensor = m_Actor->getMassSpaceInertiaTensor();
        bool changed = false;
        auto freeze = [&](int bit, float& component, float& speed) {
            if ((m_Constraints & bit) && component > 0.0f)
            {
                component = 0.0f;
                speed = 0.0f;
                changed = true;
            }
        };
        freeze(kFreezeRotationX, tensor.x, w.x);
        freeze(kFreezeRotationY, tensor.y, w.y);
        freeze(kFreezeRotationZ, tensor.z, w.z);
        if (changed)
        {
            m_Actor->setMassSpaceInertiaTensor(tensor);
            if (!m_IsKinematic)
                m_Actor->setAngularVelocity(massFrame.rotate(w), true);
        }
    }
    m_Actor->setGlobalPose(PxTransform(centre - actorPose.q.rotate(massPose.p), actorPose.q), false);
}
