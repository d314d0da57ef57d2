/*
 * Sets up a PhysX six-axis joint that holds its two sides together at a point: the three linear
 * axes are locked, while the twist and the two swings are limited or, for an empty range, locked.
 * The members keep the settings in degrees, and angles become radians only on the way to the kit.
 * Loaded values pass through Transfer and are brought into range by CheckConsistency; Create then
 * pushes them through the same setters that serve later changes. Each limit or spring setter
 * clamps, stores and, if a kit joint is alive, writes to it, so a value set earlier waits in the
 * member until Create runs.
 */
#include "Modules/Physics/CharacterJoint.h"

#include "Modules/Physics/Rigidbody.h"
#include "PhysX/PxJoint.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/FiniteValueCheck.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <algorithm>
#include <utility>

// The class lives in a namespace of its own, which the registration entry names.
namespace Zorva
{
RuntimeType CharacterJoint::s_RuntimeType = ZORVA_UNREGISTERED_RUNTIME_TYPE;
}

void RegisterClass_CharacterJoint(const char* module)
{
    using Zorva::CharacterJoint;
    RegisterObjectClass(CharacterJoint::s_RuntimeType, TypeOf<CharacterJoint::Super>(),
                        objectdefines::FactoryFor<CharacterJoint, kTypeNoFlags>(), "CharacterJoint", "Zorva", module,
                        144, static_cast<int32_t>(sizeof(CharacterJoint)), kTypeNoFlags, nullptr, nullptr, nullptr,
                        nullptr, 0);
}

namespace
{
using namespace physx;

constexpr float kCharacterPi = 3.1415927f;
constexpr float kCharacterQuarterTurn = 1.5707964f;
// Degrees. Reset, the finite-value checks and the records read from the first layout all start
// from these, so the three agree on what a default joint is.
constexpr float kLowTwistOnReset = -20.0f, kHighTwistOnReset = 70.0f, kSwingOnReset = 40.0f;

float CharacterRadians(float degrees)
{
    return degrees / 360.0f * 2.0f * kCharacterPi;
}

// The ends are in radians but the contact distance comes in degrees. The last argument is just
// under half the span and at most 0.1: the default -20 to 70 spans about 1.571, so 0.77 gives way
// to 0.1, while a span of 0.1 gives 0.049.
float TwistContactDistance(float lower, float upper, float bounciness, float contactDegrees)
{
    return JointContactDistance(bounciness, CharacterRadians(contactDegrees), std::min(0.49f * (upper - lower), 0.1f));
}

// Both swings share one cone limit, so the narrower angle decides the last argument: 3 degrees is
// about 0.052 radians and gives about 0.026, whatever the other swing allows.
float SwingContactDistance(float y, float z, float bounciness, float contactDegrees)
{
    return JointContactDistance(bounciness, CharacterRadians(contactDegrees), std::min(0.49f * std::min(y, z), 0.1f));
}

// A zero limit stands for a locked swing, but the kit's cone takes only angles above zero. The
// quarter turn fills the slot, and WriteSwing does the locking through the axis motion.
float SwingKitAngle(const SoftJointLimit& limit)
{
    return limit.limit != 0.0f ? CharacterRadians(limit.limit) : kCharacterQuarterTurn;
}

// Leaves the angle alone, because twist and swing have different ranges and the callers clamp it
// themselves.
void ClampLimitRecord(SoftJointLimit& limit)
{
    limit.bounciness = ClampJointValue(limit.bounciness, 0.0f, 1.0f);
    limit.contactDistance = ClampJointValue(limit.contactDistance, 0.0f, kJointValueLimit);
}

SoftJointLimitSpring ClampLimitSpring(SoftJointLimitSpring spring)
{
    spring.spring = ClampJointValue(spring.spring, 0.0f, kJointValueLimit);
    spring.damper = ClampJointValue(spring.damper, 0.0f, kJointValueLimit);
    return spring;
}

// What a new component's older record holds before it is read, so that a missing field keeps it.
SoftJointLimit_Zorva4 NewOldRecord(float limit)
{
    return SoftJointLimit_Zorva4{limit, 0.0f, 0.0f, 0.0f};
}
} // namespace

namespace Zorva
{
CharacterJoint::CharacterJoint(MemLabelId label, ObjectCreationMode mode) : ::Joint(label, mode) {}

template <class TransferFunction> void CharacterJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TransferJointLeadingFields(transfer, kAnchorsAndAxis);
    transfer.Transfer(m_SwingAxis, "m_SwingAxis", MetaInlineStyle);
    // Only reading can meet the first layout; writing takes the other branch, which stores each
    // spring apart from its limits.
    if (transfer.IsReading() && transfer.IsVersion(1))
    {
        // The first layout kept each limit's spring in the limit; each pair's springs come from its larger ones.
        SoftJointLimit_Zorva4 low = NewOldRecord(kLowTwistOnReset), high = NewOldRecord(kHighTwistOnReset);
        transfer.Transfer(low, "m_LowTwistLimit");
        transfer.Transfer(high, "m_HighTwistLimit");
        m_TwistLimitSpring = LargerJointSpring(low, high);
        m_LowTwistLimit = low.Limit();
        m_HighTwistLimit = high.Limit();
        SoftJointLimit_Zorva4 swing1 = NewOldRecord(kSwingOnReset), swing2 = NewOldRecord(kSwingOnReset);
        transfer.Transfer(swing1, "m_Swing1Limit");
        transfer.Transfer(swing2, "m_Swing2Limit");
        m_SwingLimitSpring = LargerJointSpring(swing1, swing2);
        m_Swing1Limit = swing1.Limit();
        m_Swing2Limit = swing2.Limit();
    }
    else
    {
        transfer.Transfer(m_TwistLimitSpring, "m_TwistLimitSpring");
        transfer.Transfer(m_LowTwistLimit, "m_LowTwistLimit");
        transfer.Transfer(m_HighTwistLimit, "m_HighTwistLimit");
        transfer.Transfer(m_SwingLimitSpring, "m_SwingLimitSpring");
        transfer.Transfer(m_Swing1Limit, "m_Swing1Limit");
        transfer.Transfer(m_Swing2Limit, "m_Swing2Limit");
    }
    transfer.Transfer(m_EnableProjection, "m_EnableProjection");
    transfer.Align();
    transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
    transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
    TransferJointTrailingFields(transfer);
}
} // namespace Zorva
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Zorva::CharacterJoint)

namespace Zorva
{
void CharacterJoint::Reset()
{
    Super::Reset();
    m_TwistLimitSpring = m_SwingLimitSpring = SoftJointLimitSpring();
    m_LowTwistLimit = SoftJointLimit{kLowTwistOnReset, 0.0f, 0.0f};
    m_HighTwistLimit = SoftJointLimit{kHighTwistOnReset, 0.0f, 0.0f};
    m_Swing1Limit = m_Swing2Limit = SoftJointLimit{kSwingOnReset, 0.0f, 0.0f};
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 180.0f;
}

// Works on copies, so the stored pair changes only where a caller assigns the result. If the ends
// are crossed, only the angles trade places; bounciness and contact distance stay with their own
// end. For 80 and 70, end 0 gets 70 and end 1 gets 80.
SoftJointLimit CharacterJoint::ClampTwistLimit(SoftJointLimit a, SoftJointLimit b, int end)
{
    for (SoftJointLimit* limit : {&a, &b})
    {
        ClampLimitRecord(*limit);
        limit->limit = ClampJointValue(limit->limit, -177.0f, 177.0f);
    }
    if (b.limit < a.limit)
        std::swap(a.limit, b.limit);
    return end == 0 ? a : b;
}

SoftJointLimit CharacterJoint::ClampSwingLimit(SoftJointLimit limit)
{
    ClampLimitRecord(limit);
    // Zero is kept because it means locked. Other angles go to 3 to 177, so 1 becomes 3 and never
    // slips into being a lock.
    if (limit.limit != 0.0f)
        limit.limit = ClampJointValue(limit.limit, 3.0f, 177.0f);
    return limit;
}

void CharacterJoint::CheckConsistency()
{
    Super::CheckConsistency();
    {
        // The inner block ends the checker's life before any clamping starts. Each fallback passed
        // here equals what Reset stores in that member.
        FiniteValueCheck check(*this);
        check.EachValue(m_TwistLimitSpring, SoftJointLimitSpring(), "m_TwistLimitSpring");
        check.EachValue(m_LowTwistLimit, SoftJointLimit{kLowTwistOnReset, 0.0f, 0.0f}, "m_LowTwistLimit");
        check.EachValue(m_HighTwistLimit, SoftJointLimit{kHighTwistOnReset, 0.0f, 0.0f}, "m_HighTwistLimit");
        check.EachValue(m_SwingLimitSpring, SoftJointLimitSpring(), "m_SwingLimitSpring");
        check.EachValue(m_Swing1Limit, SoftJointLimit{kSwingOnReset, 0.0f, 0.0f}, "m_Swing1Limit");
        check.EachValue(m_Swing2Limit, SoftJointLimit{kSwingOnReset, 0.0f, 0.0f}, "m_Swing2Limit");
    }
    m_LowTwistLimit = ClampTwistLimit(m_LowTwistLimit, m_HighTwistLimit, 0);
    m_HighTwistLimit = ClampTwistLimit(m_LowTwistLimit, m_HighTwistLimit, 1);
    m_Swing1Limit = ClampSwingLimit(m_Swing1Limit);
    m_Swing2Limit = ClampSwingLimit(m_Swing2Limit);
    m_TwistLimitSpring = ClampLimitSpring(m_TwistLimitSpring);
    m_SwingLimitSpring = ClampLimitSpring(m_SwingLimitSpring);
    m_ProjectionDistance = ClampJointValue(m_ProjectionDistance, 0.0f, kJointValueLimit);
    m_ProjectionAngle = ClampJointValue(m_ProjectionAngle, 0.0f, 180.0f);
}

void CharacterJoint::CalculateWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    // The swing axis is the frames' y once it is made perpendicular to the axis.
    CalculateFrameFromNormal(m_SwingAxis, false, anchor, axis, normal);
}

void CharacterJoint::SetSwingAxis(const Vector3f& axis)
{
    // The axis is stored even when no kit joint can take it. Anchors do not depend on it, so a
    // live joint is asked for the rotation part only.
    m_SwingAxis = axis;
    if (m_GameObject != nullptr && m_GameObject->IsActive() && IsKitJointAlive())
        ApplyFrames(kRotation);
}

void CharacterJoint::Create()
{
    // Without a kit joint nothing is configured; the next Create tries again.
    bool made = false;
    if (PrepareSixAxisKitJoint(made) == nullptr)
        return;
    // The flag stays on the kit joint, so it is set only when this call made one and not when an
    // existing joint is configured again.
    if (made)
        m_KitJoint->setConstraintFlag(PxConstraintFlag::eREPORTING, true);
    PxD6Joint& joint = *static_cast<PxD6Joint*>(m_KitJoint);
    joint.setMotion(PxD6Axis::eX, PxD6Motion::eLOCKED);
    joint.setMotion(PxD6Axis::eY, PxD6Motion::eLOCKED);
    joint.setMotion(PxD6Axis::eZ, PxD6Motion::eLOCKED);
    // All three angular axes start out limited, which also undoes locks from an earlier Create;
    // the limit setters below lock again those whose range is empty.
    joint.setMotion(PxD6Axis::eTWIST, PxD6Motion::eLIMITED);
    joint.setMotion(PxD6Axis::eSWING1, PxD6Motion::eLIMITED);
    joint.setMotion(PxD6Axis::eSWING2, PxD6Motion::eLIMITED);
    joint.setProjectionLinearTolerance(m_ProjectionDistance);
    joint.setProjectionAngularTolerance(CharacterRadians(m_ProjectionAngle));
    joint.setConstraintFlag(PxConstraintFlag::ePROJECTION, m_EnableProjection);
    // The setters receive the members they assign to. This works because the clamps take their
    // arguments by value. The springs come after the limits, since SetTwistLimitSpring works out
    // the contact distance from the ends already written.
    SetLowTwistLimit(m_LowTwistLimit);
    SetHighTwistLimit(m_HighTwistLimit);
    SetSwing1Limit(m_Swing1Limit);
    SetSwing2Limit(m_Swing2Limit);
    SetTwistLimitSpring(m_TwistLimitSpring);
    SetSwingLimitSpring(m_SwingLimitSpring);
    SetupKitJoint(0);
}

// The low end cannot pass the high one: 80 against a stored high of 70 is stored as 70, and the
// equal ends then lock the twist.
void CharacterJoint::SetLowTwistLimit(const SoftJointLimit& limit)
{
    CompletePendingJobs();
    m_LowTwistLimit = ClampTwistLimit(limit, m_HighTwistLimit, 0);
    WriteTwistEnd(0);
}

// Mirrors the low setter: -30 against a stored low of -20 is stored as -20.
void CharacterJoint::SetHighTwistLimit(const SoftJointLimit& limit)
{
    CompletePendingJobs();
    m_HighTwistLimit = ClampTwistLimit(m_LowTwistLimit, limit, 1);
    WriteTwistEnd(1);
}

// Reads the kit's pair, changes one end and writes it back, so stiffness, damping and normally the
// other end survive. The pair has a single restitution and contact distance, so the end written
// last decides both.
void CharacterJoint::WriteTwistEnd(int end)
{
    if (!IsKitJointAlive())
        return;
    PxD6Joint& joint = *static_cast<PxD6Joint*>(m_KitJoint);
    const SoftJointLimit& written = end == 0 ? m_LowTwistLimit : m_HighTwistLimit;
    // The kit may still hold older ends. With -20 to 70 in the kit and 90 to 120 stored, writing
    // the low end gives 90 over 70, so the upper end is taken from the stored 120 at once.
    PxJointAngularLimitPair r = joint.getTwistLimit();
    r.restitution = written.bounciness;
    (end == 0 ? r.lower : r.upper) = CharacterRadians(written.limit);
    // The kit keeps its ends in order: an end still to be written follows the stored one.
    if (r.upper < r.lower)
        (end == 0 ? r.upper : r.lower) = CharacterRadians(end == 0 ? m_HighTwistLimit.limit : m_LowTwistLimit.limit);
    r.contactDistance = TwistContactDistance(r.lower, r.upper, written.bounciness, written.contactDistance);
    // An earlier write may have locked the axis, so it is made limited first and locked again only
    // if the ends meet.
    joint.setMotion(PxD6Axis::eTWIST, PxD6Motion::eLIMITED);
    joint.setTwistLimit(r);
    if (r.upper == r.lower)
        joint.setMotion(PxD6Axis::eTWIST, PxD6Motion::eLOCKED);
}

void CharacterJoint::SetSwing1Limit(const SoftJointLimit& limit)
{
    CompletePendingJobs();
    m_Swing1Limit = ClampSwingLimit(limit);
    WriteSwing(1);
}

void CharacterJoint::SetSwing2Limit(const SoftJointLimit& limit)
{
    CompletePendingJobs();
    m_Swing2Limit = ClampSwingLimit(limit);
    WriteSwing(2);
}

// Swing 1 is the cone's y angle and swing 2 its z angle. Restitution and contact distance belong
// to the whole cone, so the swing written last sets them for both.
void CharacterJoint::WriteSwing(int swing)
{
    if (!IsKitJointAlive())
        return;
    PxD6Joint& joint = *static_cast<PxD6Joint*>(m_KitJoint);
    const SoftJointLimit& written = swing == 1 ? m_Swing1Limit : m_Swing2Limit;
    const PxD6Axis::Enum axis = swing == 1 ? PxD6Axis::eSWING1 : PxD6Axis::eSWING2;
    PxJointLimitCone c = joint.getSwingLimit();
    c.restitution = written.bounciness;
    (swing == 1 ? c.yAngle : c.zAngle) = SwingKitAngle(written);
    c.contactDistance = SwingContactDistance(c.yAngle, c.zAngle, written.bounciness, written.contactDistance);
    joint.setMotion(axis, PxD6Motion::eLIMITED);
    joint.setSwingLimit(c);
    // The test is on the stored limit, not the cone angle, which holds the quarter turn in this
    // case.
    if (written.limit == 0.0f)
        joint.setMotion(axis, PxD6Motion::eLOCKED);
}

void CharacterJoint::SetTwistLimitSpring(const SoftJointLimitSpring& spring)
{
    CompletePendingJobs();
    m_TwistLimitSpring = ClampLimitSpring(spring);
    if (!IsKitJointAlive())
        return;
    PxD6Joint& joint = *static_cast<PxD6Joint*>(m_KitJoint);
    PxJointAngularLimitPair r = joint.getTwistLimit();
    r.stiffness = m_TwistLimitSpring.spring;
    r.damping = m_TwistLimitSpring.damper;
    // The ends and restitution are those already in the kit, but the contact distance is taken
    // from the low end. After Create it therefore replaces the one the high end left.
    r.contactDistance = TwistContactDistance(r.lower, r.upper, r.restitution, m_LowTwistLimit.contactDistance);
    joint.setTwistLimit(r);
}

// Changes only stiffness and damping; the angles, restitution and contact distance stay as
// WriteSwing left them.
void CharacterJoint::SetSwingLimitSpring(const SoftJointLimitSpring& spring)
{
    CompletePendingJobs();
    m_SwingLimitSpring = ClampLimitSpring(spring);
    if (!IsKitJointAlive())
        return;
    PxD6Joint& joint = *static_cast<PxD6Joint*>(m_KitJoint);
    PxJointLimitCone c = joint.getSwingLimit();
    c.stiffness = m_SwingLimitSpring.spring;
    c.damping = m_SwingLimitSpring.damper;
    joint.setSwingLimit(c);
}
} // namespace Zorva
