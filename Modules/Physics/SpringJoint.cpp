/*
 * Stores, limits and builds a distance joint driven by a spring. CheckConsistency brings the
 * fields into range, and Create makes the kit joint or reuses the one it has, then sends it every
 * field. The setters only store, so in this class a new value reaches the kit joint through
 * Create.
 */
#include "Modules/Physics/SpringJoint.h"

#include "Modules/Physics/JointValues.h"
#include "Modules/Physics/PhysicsStatics.h"
#include "Modules/Physics/Rigidbody.h"
#include "PhysX/PxJoint.h"
#include "Runtime/Serialize/FiniteValueCheck.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

ZORVA_IMPLEMENT_OBJECT(SpringJoint, 145, kTypeNoFlags)

namespace
{
using namespace physx;

constexpr float kSpringLargestDistance = 3.4028230e36f;
constexpr float kSpringSmallestTolerance = 1e-20f;
constexpr float kSpringOnReset = 10.0f, kDamperOnReset = 0.2f, kToleranceOnReset = 0.025f;
} // namespace

SpringJoint::SpringJoint(MemLabelId label, ObjectCreationMode mode) : Joint(label, mode) {}

// The order of the calls is the order of the fields in the stream, with the joint's own values
// between the shared leading and trailing ones.
template <class TransferFunction> void SpringJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TransferJointLeadingFields(transfer, kAnchors);
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(m_Damper, "m_Damper");
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    transfer.Transfer(m_Tolerance, "m_Tolerance");
    TransferJointTrailingFields(transfer);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(SpringJoint)

void SpringJoint::CheckConsistency()
{
    Super::CheckConsistency();
    {
        // Finite values come first, because NaN fails every comparison and a clamp alone cannot be
        // relied on to repair it.
        FiniteValueCheck check(*this);
        check.EachValue(m_Spring, kSpringOnReset, "m_Spring");
        check.EachValue(m_Damper, kDamperOnReset, "m_Damper");
        check.EachValue(m_MinDistance, 0.0f, "m_MinDistance");
        check.EachValue(m_MaxDistance, 0.0f, "m_MaxDistance");
        check.EachValue(m_Tolerance, kToleranceOnReset, "m_Tolerance");
    }
    // The minimum may stay above the maximum: the kit takes the two either way round.
    m_MinDistance = ClampJointValue(m_MinDistance, 0.0f, kSpringLargestDistance);
    m_MaxDistance = ClampJointValue(m_MaxDistance, 0.0f, kSpringLargestDistance);
    m_Spring = ClampJointValue(m_Spring, 0.0f, kJointValueLimit);
    m_Damper = ClampJointValue(m_Damper, 0.0f, kJointValueLimit);
    // The lower bound is above zero, unlike the other fields': a tolerance of 0 or -1 becomes
    // 1e-20.
    m_Tolerance = ClampJointValue(m_Tolerance, kSpringSmallestTolerance, kJointValueLimit);
}

void SpringJoint::Reset()
{
    Super::Reset();
    m_MinDistance = 0.0f;
    m_MaxDistance = 0.0f;
    m_Spring = kSpringOnReset;
    m_Damper = kDamperOnReset;
    m_Tolerance = kToleranceOnReset;
}

void SpringJoint::Create()
{
    PxRigidActor* own = PrepareCreate();
    PxPhysics* kit = GetPhysicsKit();
    if (own == nullptr || kit == nullptr)
        return;
    // A joint that already exists is kept, so calling Create again just sends the current values
    // to it.
    if (m_KitJoint == nullptr)
        m_KitJoint = PxDistanceJointCreate(*kit, own, PxTransform(), ConnectedActor(), PxTransform());
    if (m_KitJoint == nullptr)
        return;
    PxDistanceJoint* joint = static_cast<PxDistanceJoint*>(m_KitJoint);
    joint->setStiffness(m_Spring);
    joint->setDamping(m_Damper);
    joint->setTolerance(m_Tolerance);
    // The kit takes the two ends in either order, so both go whatever its current minimum.
    joint->setMinDistance(m_MinDistance);
    joint->setMaxDistance(m_MaxDistance);
    // The flags are added to those already set. Without them the kit would ignore the distances
    // and the spring; with both distances at their default of 0, the spring pulls the anchors
    // together.
    joint->setDistanceJointFlags(joint->getDistanceJointFlags() | PxDistanceJointFlag::eMAX_DISTANCE_ENABLED |
                                 PxDistanceJointFlag::eMIN_DISTANCE_ENABLED | PxDistanceJointFlag::eSPRING_ENABLED);
    SetupKitJoint(0);
}
