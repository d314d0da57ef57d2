#include "Modules/Physics/HingeJoint.h"

#include "Modules/Physics/PhysicsStatics.h"
#include "Modules/Physics/Rigidbody.h"
#include "PhysX/PxJoint.h"
#include "Runtime/Serialize/FiniteValueCheck.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <algorithm>
#include <cmath>

ZORVA_IMPLEMENT_OBJECT(HingeJoint, 59, kTypeNoFlags)

namespace
{
using namespace physx;

constexpr float kHingePi = 3.1415927f;
constexpr float kHingeSpringForceLimit = 3.4028235e38f;

float HingeRadians(float degrees)
{
    return degrees / 360.0f * 2.0f * kHingePi;
}

// The kit measures the hinge's angle the other way round, and only to 177 degrees either side.
float HingeKitAngle(float degrees)
{
    return -HingeRadians(std::clamp(degrees, -177.0f, 177.0f));
}
} // namespace

HingeJoint::HingeJoint(MemLabelId label, ObjectCreationMode mode) : Joint(label, mode) {}

template <class TransferFunction> void HingeJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferJointLeadingFields(transfer, kAnchorsAndAxis);
    transfer.Transfer(m_UseSpring, "m_UseSpring");
    transfer.Align();
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_Limits, "m_Limits");
    TransferJointTrailingFields(transfer);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(HingeJoint)

void HingeJoint::CheckConsistency()
{
    Super::CheckConsistency();
    {
        FiniteValueCheck check(*this);
        check.EachValue(m_Spring, JointSpring(), "m_Spring");
        check.EachValue(m_Motor, JointMotor(), "m_Motor");
        check.EachValue(m_Limits, JointLimits(), "m_Limits");
    }
    m_Motor.targetVelocity = ClampJointValue(m_Motor.targetVelocity, -kJointValueLimit, kJointValueLimit);
    m_Motor.force = ClampJointValue(m_Motor.force, 0.0f, kJointValueLimit);
    m_Limits.Validate();
    m_Spring.spring = ClampJointValue(m_Spring.spring, 0.0f, kJointValueLimit);
    m_Spring.damper = ClampJointValue(m_Spring.damper, 0.0f, kJointValueLimit);
    m_Spring.targetPosition = ClampJointValue(m_Spring.targetPosition, -180.0f, 180.0f);
}

void HingeJoint::SetLimits(const JointLimits& limits)
{
    m_Limits = limits;
    m_Limits.Validate();
    if (!IsKitJointAlive())
        return;
    if (m_UseLimits)
        WriteLimits();
    WriteLimitSwitch();
}

void HingeJoint::SetUseLimits(bool use)
{
    m_UseLimits = use;
    if (IsKitJointAlive())
        WriteLimitSwitch();
}

void HingeJoint::Create()
{
    PxRigidActor* own = PrepareCreate();
    PxPhysics* kit = GetPhysicsKit();
    if (own == nullptr || kit == nullptr)
        return;
    m_UsesSixAxis = m_UseSpring && !m_UseMotor;
    // The kit joint is made anew every time, keeping the frames it had.
    PxTransform frames[2];
    PxRigidActor* previous[2] = {nullptr, nullptr};
    if (m_KitJoint != nullptr)
    {
        frames[0] = m_KitJoint->getLocalPose(PxJointActorIndex::eACTOR0);
        frames[1] = m_KitJoint->getLocalPose(PxJointActorIndex::eACTOR1);
        m_KitJoint->getActors(previous[0], previous[1]);
        m_KitJoint->release();
        m_KitJoint = nullptr;
    }
    PxRigidActor* connected = ConnectedActor();
    if (m_UsesSixAxis)
    {
        PxD6Joint* joint = PxD6JointCreate(*kit, own, PxTransform(), connected, PxTransform());
        if (joint != nullptr)
        {
            joint->setMotion(PxD6Axis::eX, PxD6Motion::eLOCKED);
            joint->setMotion(PxD6Axis::eY, PxD6Motion::eLOCKED);
            joint->setMotion(PxD6Axis::eZ, PxD6Motion::eLOCKED);
            joint->setMotion(PxD6Axis::eTWIST, m_UseLimits ? PxD6Motion::eLIMITED : PxD6Motion::eFREE);
            joint->setMotion(PxD6Axis::eSWING1, PxD6Motion::eLOCKED);
            joint->setMotion(PxD6Axis::eSWING2, PxD6Motion::eLOCKED);
        }
        m_KitJoint = joint;
    }
    else
        m_KitJoint = PxRevoluteJointCreate(*kit, own, PxTransform(), connected, PxTransform());
    if (m_KitJoint == nullptr)
    {
        // Nothing to keep: the next joint writes fresh frames.
        MarkFramesDirty();
        return;
    }
    PxRigidActor* actors[2] = {nullptr, nullptr};
    m_KitJoint->getActors(actors[0], actors[1]);
    if (actors[0] != previous[0] || actors[1] != previous[1])
        MarkFramesDirty();
    WakeJointActors();

    WriteLimitSwitch();
    if (m_UseLimits)
        WriteLimits();
    if (m_UsesSixAxis)
        WriteSpring();
    if (m_UseMotor)
        WriteMotorSwitch();
    if (!m_UsesSixAxis)
        WriteMotor();
    m_KitJoint->setLocalPose(PxJointActorIndex::eACTOR0, frames[0]);
    m_KitJoint->setLocalPose(PxJointActorIndex::eACTOR1, frames[1]);
    WakeJointActors();
    SetupKitJoint(0);
}

void HingeJoint::WriteLimitSwitch()
{
    if (m_KitJoint->getConcreteType() == PxJointConcreteType::eD6)
    {
        PxD6Motion::Enum motion = PxD6Motion::eFREE;
        if (m_UseLimits)
            motion =
                HingeKitAngle(m_Limits.min) == HingeKitAngle(m_Limits.max) ? PxD6Motion::eLOCKED : PxD6Motion::eLIMITED;
        static_cast<PxD6Joint*>(m_KitJoint)->setMotion(PxD6Axis::eTWIST, motion);
    }
    else
        static_cast<PxRevoluteJoint*>(m_KitJoint)
            ->setRevoluteJointFlag(PxRevoluteJointFlag::eLIMIT_ENABLED, m_UseLimits);
    WakeJointActors();
}

void HingeJoint::WriteLimits()
{
    const float upper = HingeKitAngle(m_Limits.min);
    const float lower = HingeKitAngle(m_Limits.max);
    const float range = upper - lower;
    PxJointAngularLimitPair limit(lower, upper);
    limit.restitution = m_Limits.bounciness;
    limit.bounceThreshold = m_Limits.bounceMinVelocity;
    limit.stiffness = limit.damping = 0.0f;
    // A bouncing limit takes hold at the limit itself.
    if (m_Limits.bounciness > 0.0f)
        limit.contactDistance = 1e-5f;
    else if (m_Limits.contactDistance > 0.0f)
        limit.contactDistance = std::clamp(HingeRadians(m_Limits.contactDistance), 0.0f, range);
    else
        limit.contactDistance = std::min(0.49f * range, 0.1f);
    if (m_KitJoint->getConcreteType() == PxJointConcreteType::eD6)
    {
        PxD6Joint* joint = static_cast<PxD6Joint*>(m_KitJoint);
        joint->setMotion(PxD6Axis::eTWIST, upper == lower ? PxD6Motion::eLOCKED : PxD6Motion::eLIMITED);
        joint->setTwistLimit(limit);
    }
    else
        static_cast<PxRevoluteJoint*>(m_KitJoint)->setLimit(limit);
    WakeJointActors();
}

void HingeJoint::WriteSpring()
{
    PxD6Joint* joint = static_cast<PxD6Joint*>(m_KitJoint);
    joint->setDrive(PxD6Drive::eTWIST, PxD6JointDrive(m_Spring.spring, m_Spring.damper, kHingeSpringForceLimit, false));
    const float half = -HingeRadians(m_Spring.targetPosition) * 0.5f;
    joint->setDrivePosition(PxTransform(PxVec3(0, 0, 0), PxQuat(std::sin(half), 0, 0, std::cos(half))));
    WakeJointActors();
}

void HingeJoint::WriteMotorSwitch()
{
    if (m_KitJoint->getConcreteType() != PxJointConcreteType::eREVOLUTE)
        return;
    static_cast<PxRevoluteJoint*>(m_KitJoint)->setRevoluteJointFlag(PxRevoluteJointFlag::eDRIVE_ENABLED, m_UseMotor);
    WakeJointActors();
}

void HingeJoint::WriteMotor()
{
    PxRevoluteJoint* joint = static_cast<PxRevoluteJoint*>(m_KitJoint);
    joint->setDriveVelocity(-HingeRadians(m_Motor.targetVelocity));
    joint->setDriveForceLimit(m_Motor.force);
    joint->setRevoluteJointFlag(PxRevoluteJointFlag::eDRIVE_FREESPIN, m_Motor.freeSpin != 0);
    WakeJointActors();
}
