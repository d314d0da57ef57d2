#include "Modules/Physics/ConfigurableJoint.h"

#include "Modules/Physics/PhysicsConversions.h"
#include "Modules/Physics/Rigidbody.h"
#include "PhysX/PxJoint.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/FiniteValueCheck.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <algorithm>
#include <cmath>

ZORVA_IMPLEMENT_OBJECT(ConfigurableJoint, 153, kTypeNoFlags)

namespace
{
using namespace physx;

constexpr float kSixAxisPi = 3.1415927f;
constexpr float kQuarterTurn = 1.5707964f;

float SixAxisRadians(float degrees)
{
    return degrees / 360.0f * 2.0f * kSixAxisPi;
}

PxD6JointDrive KitDrive(const JointDrive& drive)
{
    return PxD6JointDrive(drive.positionSpring, drive.positionDamper, drive.maximumForce, false);
}

// A stored motion outside the three the kit knows is no motion at all: the axis keeps the kit's.
void SetKitMotion(PxD6Joint& joint, PxD6Axis::Enum axis, int motion)
{
    if (motion >= ConfigurableJoint::kLocked && motion <= ConfigurableJoint::kFree)
        joint.setMotion(axis, PxD6Motion::Enum(motion));
}

// A linear or swing limit: zero stays zero (the axis locks), anything else is at least the smallest.
float ClampLimitAwayFromZero(float limit, float smallest, float largest)
{
    if (limit == 0.0f)
        return 0.0f;
    return ClampJointValue(limit, smallest, largest);
}

void ClampLimitRest(SoftJointLimit& limit)
{
    limit.bounciness = ClampJointValue(limit.bounciness, 0.0f, 1.0f);
    limit.contactDistance = ClampJointValue(limit.contactDistance, 0.0f, kJointValueLimit);
}

void ClampSpring(SoftJointLimitSpring& spring)
{
    spring.spring = ClampJointValue(spring.spring, 0.0f, kJointValueLimit);
    spring.damper = ClampJointValue(spring.damper, 0.0f, kJointValueLimit);
}

void ClampDrive(JointDrive& drive)
{
    drive.positionSpring = ClampJointValue(drive.positionSpring, 0.0f, kJointValueLimit);
    drive.positionDamper = ClampJointValue(drive.positionDamper, 0.0f, kJointValueLimit);
    drive.maximumForce = ClampJointValue(drive.maximumForce, 0.0f, kJointValueLimit);
}

void ClampVector(Vector3f& v)
{
    v.x = ClampJointValue(v.x, -kJointValueLimit, kJointValueLimit);
    v.y = ClampJointValue(v.y, -kJointValueLimit, kJointValueLimit);
    v.z = ClampJointValue(v.z, -kJointValueLimit, kJointValueLimit);
}

// What a new component's older limit record holds before it is read, so that a missing field keeps it.
SoftJointLimit_Zorva4 OldRecordOf(const SoftJointLimit& limit, const SoftJointLimitSpring& spring)
{
    return SoftJointLimit_Zorva4{limit.limit, limit.bounciness, spring.spring, spring.damper};
}
} // namespace

ConfigurableJoint::ConfigurableJoint(MemLabelId label, ObjectCreationMode mode) : Joint(label, mode) {}

template <class TransferFunction> void ConfigurableJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TransferJointLeadingFields(transfer, kAnchorsAndAxis);
    transfer.Transfer(m_SecondaryAxis, "m_SecondaryAxis");
    transfer.Transfer(m_XMotion, "m_XMotion", MetaReferenceMember);
    transfer.Transfer(m_YMotion, "m_YMotion", MetaReferenceMember);
    transfer.Transfer(m_ZMotion, "m_ZMotion", MetaReferenceMember);
    transfer.Transfer(m_AngularXMotion, "m_AngularXMotion", MetaReferenceMember);
    transfer.Transfer(m_AngularYMotion, "m_AngularYMotion", MetaReferenceMember);
    transfer.Transfer(m_AngularZMotion, "m_AngularZMotion", MetaReferenceMember);
    if (transfer.IsReading() && transfer.IsVersion(1))
    {
        // The first layout kept each limit's spring in the limit; the springs come from the larger ones.
        SoftJointLimit_Zorva4 linear = OldRecordOf(m_LinearLimit, m_LinearLimitSpring);
        SoftJointLimit_Zorva4 low = OldRecordOf(m_LowAngularXLimit, m_AngularXLimitSpring);
        SoftJointLimit_Zorva4 high = OldRecordOf(m_HighAngularXLimit, m_AngularXLimitSpring);
        SoftJointLimit_Zorva4 y = OldRecordOf(m_AngularYLimit, m_AngularYZLimitSpring);
        SoftJointLimit_Zorva4 z = OldRecordOf(m_AngularZLimit, m_AngularYZLimitSpring);
        transfer.Transfer(linear, "m_LinearLimit");
        transfer.Transfer(low, "m_LowAngularXLimit");
        transfer.Transfer(high, "m_HighAngularXLimit");
        transfer.Transfer(y, "m_AngularYLimit");
        transfer.Transfer(z, "m_AngularZLimit");
        m_LinearLimit = linear.Limit();
        m_LinearLimitSpring = SoftJointLimitSpring{linear.spring, linear.damper};
        m_LowAngularXLimit = low.Limit();
        m_HighAngularXLimit = high.Limit();
        m_AngularXLimitSpring = LargerJointSpring(low, high);
        m_AngularYLimit = y.Limit();
        m_AngularZLimit = z.Limit();
        m_AngularYZLimitSpring = LargerJointSpring(y, z);
    }
    else
    {
        transfer.Transfer(m_LinearLimitSpring, "m_LinearLimitSpring");
        transfer.Transfer(m_LinearLimit, "m_LinearLimit");
        transfer.Transfer(m_AngularXLimitSpring, "m_AngularXLimitSpring");
        transfer.Transfer(m_LowAngularXLimit, "m_LowAngularXLimit");
        transfer.Transfer(m_HighAngularXLimit, "m_HighAngularXLimit");
        transfer.Transfer(m_AngularYZLimitSpring, "m_AngularYZLimitSpring");
        transfer.Transfer(m_AngularYLimit, "m_AngularYLimit");
        transfer.Transfer(m_AngularZLimit, "m_AngularZLimit");
    }
    transfer.Transfer(m_TargetPosition, "m_TargetPosition");
    transfer.Transfer(m_TargetVelocity, "m_TargetVelocity");
    transfer.Transfer(m_XDrive, "m_XDrive");
    transfer.Transfer(m_YDrive, "m_YDrive");
    transfer.Transfer(m_ZDrive, "m_ZDrive");
    transfer.Transfer(m_TargetRotation, "m_TargetRotation");
    transfer.Transfer(m_TargetAngularVelocity, "m_TargetAngularVelocity");
    transfer.Transfer(m_RotationDriveMode, "m_RotationDriveMode", MetaReferenceMember);
    transfer.Transfer(m_AngularXDrive, "m_AngularXDrive");
    transfer.Transfer(m_AngularYZDrive, "m_AngularYZDrive");
    transfer.Transfer(m_SlerpDrive, "m_SlerpDrive");
    transfer.Transfer(m_ProjectionMode, "m_ProjectionMode", MetaReferenceMember);
    transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
    transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
    transfer.Transfer(m_ConfiguredInWorldSpace, "m_ConfiguredInWorldSpace");
    transfer.Transfer(m_SwapBodies, "m_SwapBodies");
    transfer.Align();
    TransferJointTrailingFields(transfer);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(ConfigurableJoint)

void ConfigurableJoint::Reset()
{
    Super::Reset();
    m_XMotion = m_YMotion = m_ZMotion = kFree;
    m_AngularXMotion = m_AngularYMotion = m_AngularZMotion = kFree;
    m_LinearLimitSpring = m_AngularXLimitSpring = m_AngularYZLimitSpring = SoftJointLimitSpring();
    m_LinearLimit = m_LowAngularXLimit = m_HighAngularXLimit = m_AngularYLimit = m_AngularZLimit = SoftJointLimit();
    m_XDrive = m_YDrive = m_ZDrive = m_AngularYZDrive = m_AngularXDrive = m_SlerpDrive = JointDrive();
    m_ProjectionMode = 0;
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 180.0f;
    m_RotationDriveMode = 0;
    m_ConfiguredInWorldSpace = false;
    m_SwapBodies = false;
    m_TargetPosition = m_TargetVelocity = m_TargetAngularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    m_TargetRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    m_SecondaryAxis = Vector3f(0.0f, 1.0f, 0.0f);
}

void ConfigurableJoint::CheckConsistency()
{
    Super::CheckConsistency();
    {
        FiniteValueCheck check(*this);
        const SoftJointLimitSpring spring;
        const SoftJointLimit limit;
        const JointDrive drive;
        const Vector3f zero(0.0f, 0.0f, 0.0f);
        check.EachValue(m_LinearLimitSpring, spring, "m_LinearLimitSpring");
        check.EachValue(m_LinearLimit, limit, "m_LinearLimit");
        check.EachValue(m_AngularXLimitSpring, spring, "m_AngularXLimitSpring");
        check.EachValue(m_LowAngularXLimit, limit, "m_LowAngularXLimit");
        check.EachValue(m_HighAngularXLimit, limit, "m_HighAngularXLimit");
        check.EachValue(m_AngularYZLimitSpring, spring, "m_AngularYZLimitSpring");
        check.EachValue(m_AngularYLimit, limit, "m_AngularYLimit");
        check.EachValue(m_AngularZLimit, limit, "m_AngularZLimit");
        check.EachValue(m_TargetPosition, zero, "m_TargetPosition");
        check.EachValue(m_TargetVelocity, zero, "m_TargetVelocity");
        check.EachValue(m_XDrive, drive, "m_XDrive");
        check.EachValue(m_YDrive, drive, "m_YDrive");
        check.EachValue(m_ZDrive, drive, "m_ZDrive");
        // A rotation's four values only mean something together.
        check.WholeRecord(m_TargetRotation, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), "m_TargetRotation");
        check.EachValue(m_TargetAngularVelocity, zero, "m_TargetAngularVelocity");
        check.EachValue(m_AngularXDrive, drive, "m_AngularXDrive");
        check.EachValue(m_AngularYZDrive, drive, "m_AngularYZDrive");
        check.EachValue(m_SlerpDrive, drive, "m_SlerpDrive");
    }
    m_LinearLimit.limit = ClampLimitAwayFromZero(m_LinearLimit.limit, 0.001f, kJointValueLimit);
    ClampLimitRest(m_LinearLimit);
    for (SoftJointLimit* twist : {&m_LowAngularXLimit, &m_HighAngularXLimit})
    {
        ClampLimitRest(*twist);
        twist->limit = ClampJointValue(twist->limit, -177.0f, 177.0f);
    }
    if (m_LowAngularXLimit.limit > m_HighAngularXLimit.limit)
        std::swap(m_LowAngularXLimit.limit, m_HighAngularXLimit.limit);
    for (SoftJointLimit* swing : {&m_AngularYLimit, &m_AngularZLimit})
    {
        swing->limit = ClampLimitAwayFromZero(swing->limit, 3.0f, 177.0f);
        ClampLimitRest(*swing);
    }
    ClampSpring(m_LinearLimitSpring);
    ClampSpring(m_AngularXLimitSpring);
    ClampSpring(m_AngularYZLimitSpring);
    for (JointDrive* drive : {&m_XDrive, &m_YDrive, &m_ZDrive, &m_AngularYZDrive, &m_AngularXDrive, &m_SlerpDrive})
        ClampDrive(*drive);
    m_ProjectionDistance = ClampJointValue(m_ProjectionDistance, 0.0f, kJointValueLimit);
    m_ProjectionAngle = ClampJointValue(m_ProjectionAngle, 0.0f, 180.0f);
    ClampVector(m_TargetPosition);
    ClampVector(m_TargetVelocity);
    ClampVector(m_TargetAngularVelocity);
}

void ConfigurableJoint::CalculateWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    CalculateFrameFromNormal(m_SecondaryAxis, m_ConfiguredInWorldSpace, anchor, axis, normal);
}

void ConfigurableJoint::Create()
{
    bool made = false;
    if (PrepareSixAxisKitJoint(made) == nullptr)
        return;
    ApplySettings();
    // With swapped bodies the own body takes the kit's second slot, and every frame write follows it there.
    SetupKitJoint(m_SwapBodies ? 1 : 0);
}

void ConfigurableJoint::ApplySettings()
{
    PxD6Joint& joint = *static_cast<PxD6Joint*>(m_KitJoint);
    SetKitMotion(joint, PxD6Axis::eX, m_XMotion);
    SetKitMotion(joint, PxD6Axis::eY, m_YMotion);
    SetKitMotion(joint, PxD6Axis::eZ, m_ZMotion);
    SetKitMotion(joint, PxD6Axis::eSWING1, m_AngularYMotion);
    SetKitMotion(joint, PxD6Axis::eSWING2, m_AngularZMotion);
    SetKitMotion(joint, PxD6Axis::eTWIST, m_AngularXMotion);

    if (m_LinearLimit.limit == 0.0f)
    {
        const int motions[3] = {m_XMotion, m_YMotion, m_ZMotion};
        for (int axis = 0; axis < 3; ++axis)
            if (motions[axis] == kLimited)
                joint.setMotion(PxD6Axis::Enum(PxD6Axis::eX + axis), PxD6Motion::eLOCKED);
    }
    else
    {
        PxJointLinearLimit limit(m_LinearLimit.limit);
        limit.restitution = m_LinearLimit.bounciness;
        limit.bounceThreshold = 0.0f;
        limit.stiffness = m_LinearLimitSpring.spring;
        limit.damping = m_LinearLimitSpring.damper;
        limit.contactDistance = JointContactDistance(m_LinearLimit.bounciness, m_LinearLimit.contactDistance, 0.01f);
        joint.setLinearLimit(limit);
    }

    const float y = m_AngularYLimit.limit != 0.0f ? SixAxisRadians(m_AngularYLimit.limit) : kQuarterTurn;
    const float z = m_AngularZLimit.limit != 0.0f ? SixAxisRadians(m_AngularZLimit.limit) : kQuarterTurn;
    PxJointLimitCone cone(y, z);
    cone.restitution = m_AngularYLimit.bounciness;
    cone.bounceThreshold = 0.5f;
    cone.stiffness = m_AngularYZLimitSpring.spring;
    cone.damping = m_AngularYZLimitSpring.damper;
    cone.contactDistance =
        JointContactDistance(m_AngularYLimit.bounciness, SixAxisRadians(m_AngularYLimit.contactDistance),
                             std::min(0.49f * std::min(y, z), 0.1f));
    joint.setSwingLimit(cone);
    if (m_AngularYLimit.limit == 0.0f && m_AngularYMotion == kLimited)
        joint.setMotion(PxD6Axis::eSWING1, PxD6Motion::eLOCKED);
    if (m_AngularZLimit.limit == 0.0f && m_AngularZMotion == kLimited)
        joint.setMotion(PxD6Axis::eSWING2, PxD6Motion::eLOCKED);

    const float upper = SixAxisRadians(m_HighAngularXLimit.limit);
    const float lower = SixAxisRadians(m_LowAngularXLimit.limit);
    const float range = upper - lower;
    PxJointAngularLimitPair twist(lower, upper);
    twist.restitution = m_LowAngularXLimit.bounciness;
    twist.bounceThreshold = 0.5f;
    twist.stiffness = m_AngularXLimitSpring.spring;
    twist.damping = m_AngularXLimitSpring.damper;
    twist.contactDistance = JointContactDistance(
        m_LowAngularXLimit.bounciness,
        std::clamp(SixAxisRadians(m_LowAngularXLimit.contactDistance), 0.0f, std::max(range, 0.0f)),
        std::min(0.49f * range, 0.1f));
    joint.setTwistLimit(twist);
    if (m_LowAngularXLimit.limit == m_HighAngularXLimit.limit && m_AngularXMotion == kLimited)
        joint.setMotion(PxD6Axis::eTWIST, PxD6Motion::eLOCKED);

    joint.setDrive(PxD6Drive::eX, KitDrive(m_XDrive));
    joint.setDrive(PxD6Drive::eY, KitDrive(m_YDrive));
    joint.setDrive(PxD6Drive::eZ, KitDrive(m_ZDrive));
    if (m_RotationDriveMode != 0)
        joint.setDrive(PxD6Drive::eSLERP, KitDrive(m_SlerpDrive));
    else
    {
        joint.setDrive(PxD6Drive::eTWIST, KitDrive(m_AngularXDrive));
        joint.setDrive(PxD6Drive::eSWING, KitDrive(m_AngularYZDrive));
    }
    joint.setDrivePosition(PxTransform(ToPx(m_TargetPosition), ToPx(m_TargetRotation)));
    joint.setDriveVelocity(ToPx(m_TargetVelocity), ToPx(m_TargetAngularVelocity));

    joint.setProjectionLinearTolerance(m_ProjectionDistance);
    joint.setProjectionAngularTolerance(SixAxisRadians(m_ProjectionAngle));
    joint.setConstraintFlag(PxConstraintFlag::ePROJECTION, m_ProjectionMode == 1);

    if (Rigidbody* connected = GetLiveConnectedBody())
        connected->WakeUp();
    if (Rigidbody* body = GetOwnBody())
        body->WakeUp();
}
