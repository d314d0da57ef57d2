// The configurable joint: what a new one constrains, how its stored motions, limits, drives and projection
// reach the kit's six-axis joint, its consistency check, its older data, its frames in world space and with
// swapped bodies, and the solver holding what it asks.

#include "Modules/Physics/ConfigurableJoint.h"
#include "Modules/Physics/PhysicsConversions.h"
#include "Modules/Physics/Public/Tests/JointTestSupport.h"
#include "Modules/Physics/Rigidbody.h"
#include "PhysX/PxJoint.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace configurablejointtest
{
using namespace physx;

// One float step below the largest finite float, 3.4028235e38. The consistency check clamps to
// this value, so the exact comparisons below tell a clamped field from one that still holds the
// largest float.
constexpr float kMax = 3.4028233e38f;
// Joint limits, projection angles and the drive target are given in degrees here, while the kit's
// angles read back in radians: 90 becomes 1.5707964.
constexpr float kToRadians = 3.1415927f / 180.0f;

// The tests write most joint settings straight into public fields. Such a write changes nothing in
// the kit until Create() runs, so a test that sets fields must call it before reading the kit
// back. SetAnchor and SetConnectedBody reach the kit without a further Create().
class ConfigurableJointTest : public physicstest::JointFixture
{
protected:
    // Gravity is off, so only the joint and what a test applies can move the body. The default
    // name "limb" also appears in the log text the consistency test expects, so the two must
    // change together.
    ConfigurableJoint& Joined(const char* name = "limb", const Vector3f& at = Vector3f(0, 0, 0))
    {
        Rigidbody& body = BoxBody(name, at);
        body.SetUseGravity(false);
        return AddComponent<ConfigurableJoint>(body.GetGameObject());
    }
    // The cast is unchecked and the kit pointer is dereferenced at once, so the joint must already
    // have its kit joint. A null would crash here instead of failing a check.
    static PxD6Joint& Kit(ConfigurableJoint& joint) { return *static_cast<PxD6Joint*>(joint.GetKitJoint()); }
    // Sets the six stored motions only. Tests call it first, override single axes after it, and
    // then call Create().
    static void AllMotions(ConfigurableJoint& joint, int motion)
    {
        joint.m_XMotion = joint.m_YMotion = joint.m_ZMotion = motion;
        joint.m_AngularXMotion = joint.m_AngularYMotion = joint.m_AngularZMotion = motion;
    }
};

// Checks freedom twice: by the motions the kit reports, and by letting the body drift and spin
// with the joint attached.
TEST_F(ConfigurableJointTest, ANewJointLeavesAllSixMotionsFreeAndConstrainsNothing)
{
    ConfigurableJoint& joint = Joined();
    EXPECT_EQ(0.1f, joint.m_ProjectionDistance);
    EXPECT_EQ(180.0f, joint.m_ProjectionAngle);
    EXPECT_EQ(3.4028235e38f, joint.m_SlerpDrive.maximumForce);
    ASSERT_NE(nullptr, joint.GetKitJoint());
    for (int axis = 0; axis < 6; ++axis)
        EXPECT_EQ(PxD6Motion::eFREE, Kit(joint).getMotion(PxD6Axis::Enum(axis))) << axis;
    Rigidbody& body = *joint.GetGameObject().QueryComponent<Rigidbody>();
    body.SetAngularDrag(0);
    body.SetVelocity(Vector3f(1, 2, 0));
    body.SetAngularVelocity(Vector3f(0, 0, 3));
    // 25 steps of 0.02 s make half a second, so a velocity of (1, 2, 0) carries an unhindered body
    // to (0.5, 1, 0). Angular drag was set to zero above so that the spin should still read 3.
    Step(25);
    EXPECT_TRUE(CompareApproximately(Vector3f(0.5f, 1.0f, 0), body.GetPosition(), 1e-3f));
    EXPECT_NEAR(3.0f, body.GetAngularVelocity().z, 1e-3f);
    // A stored motion outside the three is none: the axis keeps the kit's.
    joint.m_XMotion = 7;
    // The angular z motion is the kit's SWING2 axis, y is SWING1 and x is TWIST. The valid lock on
    // y proves that this Create() did write motions, so x and SWING2 stayed free because their
    // values were passed over.
    joint.m_AngularZMotion = -1;
    joint.m_YMotion = ConfigurableJoint::kLocked;
    joint.Create();
    EXPECT_EQ(PxD6Motion::eFREE, Kit(joint).getMotion(PxD6Axis::eX));
    EXPECT_EQ(PxD6Motion::eFREE, Kit(joint).getMotion(PxD6Axis::eSWING2));
    EXPECT_EQ(PxD6Motion::eLOCKED, Kit(joint).getMotion(PxD6Axis::eY));
}

TEST_F(ConfigurableJointTest, ZeroLimitsLockTheirLimitedAxesAndTheKitGetsTheLimitsInRadians)
{
    // Each row holds the stored limits first, with angles in degrees, then the motions expected
    // from the kit, then the expected kit values with angles in radians. The initialisers are
    // positional, so a new member must be added to every row at the same place.
    struct Case
    {
        const char* name;
        float linear, linearBounce, linearContact;
        float swingY, swingZ, swingBounce, swingContact;
        float low, high, twistContact;
        PxD6Motion::Enum x, swing1, swing2, twist;
        float kitLinearContact, kitY, kitZ, kitConeContact, kitTwistContact;
    };
    // A quarter turn in radians. The kit's swing angle reads this where the stored limit is zero,
    // since a PhysX cone limit needs angles above zero and the lock is carried by the motion
    // instead.
    const float quarter = 1.5707964f;
    // With no contact distance and no bounce, the expected angular one is the smaller of 0.1 rad
    // and 0.49 of the limit or range: 30 degrees gives 0.257, so 0.1 holds, while 5 degrees gives
    // 0.043. With a bounce and no contact distance it is 1e-5. A given distance is converted to
    // radians but held to the twist range, so 50 degrees on a range of -10 to 10 becomes 20.
    const Case cases[] = {
        {"zero limits lock",
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         10,
         10,
         0,
         PxD6Motion::eLOCKED,
         PxD6Motion::eLOCKED,
         PxD6Motion::eLOCKED,
         PxD6Motion::eLOCKED,
         0.01f /* not written */,
         quarter,
         quarter,
         0.1f,
         0.0f},
        {"limits",
         0.5f,
         0,
         0,
         30,
         60,
         0,
         0,
         -20,
         70,
         0,
         PxD6Motion::eLIMITED,
         PxD6Motion::eLIMITED,
         PxD6Motion::eLIMITED,
         PxD6Motion::eLIMITED,
         0.01f,
         30 * kToRadians,
         60 * kToRadians,
         0.1f,
         0.1f},
        {"narrow limits",
         0.5f,
         0,
         0,
         5,
         60,
         0,
         0,
         -4,
         4,
         0,
         PxD6Motion::eLIMITED,
         PxD6Motion::eLIMITED,
         PxD6Motion::eLIMITED,
         PxD6Motion::eLIMITED,
         0.01f,
         5 * kToRadians,
         60 * kToRadians,
         0.49f * 5 * kToRadians,
         0.49f * 8 * kToRadians},
        {"bounces and contact distances",
         0.5f,
         0.4f,
         0,
         30,
         0,
         0.3f,
         0,
         -10,
         10,
         50,
         PxD6Motion::eLIMITED,
         PxD6Motion::eLIMITED,
         PxD6Motion::eLOCKED,
         PxD6Motion::eLIMITED,
         1e-5f,
         30 * kToRadians,
         quarter,
         1e-5f,
         20 * kToRadians},
        {"given contact distances",
         2.0f,
         0,
         0.3f,
         30,
         40,
         0,
         5,
         -10,
         10,
         5,
         PxD6Motion::eLIMITED,
         PxD6Motion::eLIMITED,
         PxD6Motion::eLIMITED,
         PxD6Motion::eLIMITED,
         0.3f,
         30 * kToRadians,
         40 * kToRadians,
         5 * kToRadians,
         5 * kToRadians},
    };
    // Every case gets a body of its own at the same origin. They overlap, which does not matter
    // because this test never steps the scene.
    for (const Case& c : cases)
    {
        ConfigurableJoint& joint = Joined(c.name);
        AllMotions(joint, ConfigurableJoint::kLimited);
        joint.m_LinearLimit = SoftJointLimit{c.linear, c.linearBounce, c.linearContact};
        // The kit has one cone for both swing axes, with a single contact distance. The expected
        // value follows the y record, as in the last case where y holds 5 and z holds 0.
        joint.m_AngularYLimit = SoftJointLimit{c.swingY, c.swingBounce, c.swingContact};
        joint.m_AngularZLimit = SoftJointLimit{c.swingZ, 0, 0};
        // The twist pair also shares one contact distance in the kit, and the expected value
        // follows the low record, since the high one is left at zero.
        joint.m_LowAngularXLimit = SoftJointLimit{c.low, 0, c.twistContact};
        joint.m_HighAngularXLimit = SoftJointLimit{c.high, 0, 0};
        joint.m_AngularXLimitSpring = SoftJointLimitSpring{3, 4};
        joint.Create();
        PxD6Joint& kit = Kit(joint);
        EXPECT_EQ(c.x, kit.getMotion(PxD6Axis::eX)) << c.name;
        EXPECT_EQ(c.x, kit.getMotion(PxD6Axis::eZ)) << c.name;
        EXPECT_EQ(c.swing1, kit.getMotion(PxD6Axis::eSWING1)) << c.name;
        EXPECT_EQ(c.swing2, kit.getMotion(PxD6Axis::eSWING2)) << c.name;
        // The twist locks when its two ends are equal, not when they are zero: the first case has
        // both at 10 and still expects a lock.
        EXPECT_EQ(c.twist, kit.getMotion(PxD6Axis::eTWIST)) << c.name;
        // A zero linear limit locks the axes and the kit's limit is not written, so there is
        // nothing of the joint's to compare.
        if (c.linear != 0)
        {
            // Lengths are passed on unconverted and can be compared exactly, whereas the angles
            // below go through a multiplication and need a tolerance.
            EXPECT_EQ(c.linear, kit.getLinearLimit().value) << c.name;
            EXPECT_NEAR(c.kitLinearContact, kit.getLinearLimit().contactDistance, 1e-7f) << c.name;
            EXPECT_EQ(c.linearBounce, kit.getLinearLimit().restitution) << c.name;
        }
        EXPECT_NEAR(c.kitY, kit.getSwingLimit().yAngle, 1e-6f) << c.name;
        EXPECT_NEAR(c.kitZ, kit.getSwingLimit().zAngle, 1e-6f) << c.name;
        EXPECT_NEAR(c.kitConeContact, kit.getSwingLimit().contactDistance, 1e-6f) << c.name;
        EXPECT_EQ(0.5f, kit.getSwingLimit().bounceThreshold) << c.name;
        EXPECT_NEAR(c.low * kToRadians, kit.getTwistLimit().lower, 1e-6f) << c.name;
        EXPECT_NEAR(c.high * kToRadians, kit.getTwistLimit().upper, 1e-6f) << c.name;
        // With equal ends the twist is locked and its range is zero, so the contact distance is
        // left unchecked and the last number of the first case is not used.
        if (c.low != c.high)
        {
            EXPECT_NEAR(c.kitTwistContact, kit.getTwistLimit().contactDistance, 1e-6f) << c.name;
        }
        // The twist spring and damper come from their own record and keep their numbers; only
        // angles are turned into radians.
        EXPECT_EQ(3.0f, kit.getTwistLimit().stiffness) << c.name;
        EXPECT_EQ(4.0f, kit.getTwistLimit().damping) << c.name;
    }
}

// One kit joint is taken through several Create() calls, so later checks also show which values a
// call leaves as they were.
TEST_F(ConfigurableJointTest, TheRotationDriveModeWritesEitherTheSphericalOrTheTwistAndSwingDrives)
{
    ConfigurableJoint& joint = Joined();
    // A drive is spring, damper, force limit. All the numbers differ, so a field sent to the wrong
    // drive or the wrong slot shows up as a wrong value.
    joint.m_XDrive = JointDrive{1, 2, 3};
    joint.m_AngularXDrive = JointDrive{10, 11, 12};
    joint.m_AngularYZDrive = JointDrive{20, 21, 22};
    joint.m_SlerpDrive = JointDrive{30, 31, 32};
    joint.m_RotationDriveMode = 1;
    joint.Create();
    PxD6Joint& kit = Kit(joint);
    EXPECT_EQ(30.0f, kit.getDrive(PxD6Drive::eSLERP).stiffness);
    EXPECT_EQ(32.0f, kit.getDrive(PxD6Drive::eSLERP).forceLimit);
    // In mode 1 the stored twist and swing springs of 10 and 20 must not reach the kit, whose own
    // zeros remain.
    EXPECT_EQ(0.0f, kit.getDrive(PxD6Drive::eTWIST).stiffness);
    EXPECT_EQ(0.0f, kit.getDrive(PxD6Drive::eSWING).stiffness);
    EXPECT_EQ(2.0f, kit.getDrive(PxD6Drive::eX).damping);
    // Back to twist and swing: the spherical drive keeps what the kit has.
    joint.m_RotationDriveMode = 0;
    joint.m_SlerpDrive = JointDrive{40, 41, 42};
    joint.Create();
    // Create() keeps the existing kit joint and updates it in place. This is why the reference
    // taken above stays valid and why values not rewritten survive.
    EXPECT_EQ(&kit, &Kit(joint));
    // Still the 30 from the first call and not the new 40, because mode 0 leaves the spherical
    // drive alone.
    EXPECT_EQ(30.0f, kit.getDrive(PxD6Drive::eSLERP).stiffness);
    EXPECT_EQ(11.0f, kit.getDrive(PxD6Drive::eTWIST).damping);
    EXPECT_EQ(22.0f, kit.getDrive(PxD6Drive::eSWING).forceLimit);
    // Without the acceleration flag the kit takes the spring and damper as forces, so the result
    // depends on the body's mass or inertia.
    EXPECT_FALSE(kit.getDrive(PxD6Drive::eSWING).flags.isSet(PxD6JointDriveFlag::eACCELERATION));

    joint.m_TargetPosition = Vector3f(1, 2, 3);
    // Deliberately not of unit length: (0, 0, 2, 0) has length 2 and must read back as (0, 0, 1,
    // 0).
    joint.m_TargetRotation = Quaternionf(0, 0, 2, 0);
    joint.m_TargetVelocity = Vector3f(4, 5, 6);
    joint.m_TargetAngularVelocity = Vector3f(7, 8, 9);
    joint.m_ProjectionMode = 1;
    joint.m_ProjectionDistance = 0.25f;
    joint.m_ProjectionAngle = 90;
    joint.Create();
    // The kit normalises the rotation.
    EXPECT_EQ(1.0f, kit.getDrivePosition().q.z);
    EXPECT_EQ(2.0f, kit.getDrivePosition().p.y);
    PxVec3 velocity, spin;
    // The kit returns the linear velocity first and the angular one second. The 6 is the linear z
    // and the 7 the angular x, so an exchange of the two would fail.
    kit.getDriveVelocity(velocity, spin);
    EXPECT_EQ(6.0f, velocity.z);
    EXPECT_EQ(7.0f, spin.x);
    EXPECT_EQ(0.25f, kit.getProjectionLinearTolerance());
    EXPECT_NEAR(1.5707964f, kit.getProjectionAngularTolerance(), 1e-7f);
    EXPECT_TRUE(kit.getConstraintFlags().isSet(PxConstraintFlag::ePROJECTION));
    joint.m_ProjectionMode = 2;
    joint.Create();
    EXPECT_FALSE(kit.getConstraintFlags().isSet(PxConstraintFlag::ePROJECT_TO_ACTOR0));
}

// Stored fields are set to bad values directly, and a single CheckConsistency() has to repair them
// all. No Create() follows, as only the stored fields are examined.
TEST_F(ConfigurableJointTest, ConsistencyClampsLimitsDrivesTargetsAndProjection)
{
    // Finite values out of range are clamped; values that are not finite take their defaults.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float largest = std::numeric_limits<float>::max();
    ConfigurableJoint& joint = Joined();
    // Each member breaks a different bound: the limit of -1 rises to the smallest nonzero one,
    // 0.001, the bounciness of 2 falls to 1 and the contact distance of -3 rises to 0.
    joint.m_LinearLimit = SoftJointLimit{-1, 2, -3};
    // The ends come in reversed. 200 is clamped to 177, which is above -30, so the two limits
    // change places and the result runs from -30 to 177.
    joint.m_LowAngularXLimit = SoftJointLimit{200, -1, largest};
    joint.m_HighAngularXLimit = SoftJointLimit{-30, nan, 1};
    // A nonzero swing limit is raised to at least 3 degrees, so 1 becomes 3. Zero is exempt, as
    // the end of this test shows.
    joint.m_AngularYLimit = SoftJointLimit{1, 0.5f, 0};
    joint.m_AngularZLimit = SoftJointLimit{200, 0, 0};
    joint.m_AngularYZLimitSpring = SoftJointLimitSpring{-1, largest};
    joint.m_ZDrive = JointDrive{nan, -2, largest};
    joint.m_ProjectionDistance = -1;
    joint.m_ProjectionAngle = 500;
    joint.m_TargetPosition = Vector3f(largest, -largest, nan);
    joint.m_TargetRotation = Quaternionf(0, nan, 0, 1);
    // The capture has to exist before the check runs, or the message would be missed.
    LogCapture log;
    joint.CheckConsistency();
    // One message gathers every value that is not finite, naming single components such as
    // m_TargetPosition.z. Fields that were only clamped, such as the limit of 200, are not in the
    // list.
    EXPECT_EQ(1, log.Count("ConfigurableJoint 'limb': stored values that are not finite are refused and keep their "
                           "defaults: m_HighAngularXLimit.bounciness nan (now 0), m_TargetPosition.z nan (now 0), "
                           "m_ZDrive.positionSpring nan (now 0), m_TargetRotation.y nan (now 0)"));
    EXPECT_EQ(0.001f, joint.m_LinearLimit.limit);
    EXPECT_EQ(1.0f, joint.m_LinearLimit.bounciness);
    EXPECT_EQ(0.0f, joint.m_LinearLimit.contactDistance);
    // The twist ends are clamped to 177 either way and put in order; the rest stays with its record.
    EXPECT_EQ(-30.0f, joint.m_LowAngularXLimit.limit);
    EXPECT_EQ(177.0f, joint.m_HighAngularXLimit.limit);
    EXPECT_EQ(kMax, joint.m_LowAngularXLimit.contactDistance);
    EXPECT_EQ(0.0f, joint.m_LowAngularXLimit.bounciness);
    // Only the limits change places. The 1 was stored in the high record and is still there, just
    // as the huge contact distance stayed in the low one.
    EXPECT_EQ(1.0f, joint.m_HighAngularXLimit.contactDistance);
    EXPECT_EQ(3.0f, joint.m_AngularYLimit.limit);
    EXPECT_EQ(177.0f, joint.m_AngularZLimit.limit);
    EXPECT_EQ(0.0f, joint.m_AngularYZLimitSpring.spring);
    EXPECT_EQ(kMax, joint.m_AngularYZLimitSpring.damper);
    EXPECT_EQ(0.0f, joint.m_ZDrive.positionSpring);
    EXPECT_EQ(0.0f, joint.m_ZDrive.positionDamper);
    EXPECT_EQ(kMax, joint.m_ZDrive.maximumForce);
    EXPECT_EQ(0.0f, joint.m_ProjectionDistance);
    EXPECT_EQ(180.0f, joint.m_ProjectionAngle);
    EXPECT_EQ(kMax, joint.m_TargetPosition.x);
    EXPECT_EQ(-kMax, joint.m_TargetPosition.y);
    EXPECT_EQ(0.0f, joint.m_TargetPosition.z);
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), joint.m_TargetRotation);
    // Zero limits stay zero: their axes lock.
    joint.m_LinearLimit.limit = 0;
    joint.m_AngularYLimit.limit = 0;
    // Run again on the repaired fields: the minimums of 0.001 and 3 must not apply to an exact
    // zero, or a locked axis would turn into one with a small play.
    joint.CheckConsistency();
    EXPECT_EQ(0.0f, joint.m_LinearLimit.limit);
    EXPECT_EQ(0.0f, joint.m_AngularYLimit.limit);
}

// The first layout: limits with their springs in them, and drives without a force limit.
struct FirstDrive
{
    float positionSpring = 5, positionDamper = 6;
    // Gives the same type name as the current drive, so that the stored tree looks like older data
    // of the same type and not like another type.
    static const char* GetTypeString() { return "JointDrive"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Version 1 and the absence of a force limit are what mark this record as the older one.
        transfer.SetVersion(1);
        transfer.Transfer(positionSpring, "positionSpring");
        transfer.Transfer(positionDamper, "positionDamper");
    }
};

struct FirstLayout
{
    // The four numbers are limit, bounciness, spring and damper. In each angular pair the larger
    // spring and the larger damper sit in different records, so picking one whole record would
    // give a wrong result.
    SoftJointLimit_Zorva4 linear{2, 0.1f, 30, 3}, low{-40, 0.2f, 10, 1}, high{50, 0.3f, 20, 0.5f};
    SoftJointLimit_Zorva4 y{25, 0, 7, 9}, z{35, 0.6f, 8, 2};
    FirstDrive drive;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The field names match the current ones, so only the version, against the current 2, and
        // the shape of the nested records differ. Fields not written here are absent from the
        // stored data.
        transfer.SetVersion(1);
        transfer.Transfer(linear, "m_LinearLimit");
        transfer.Transfer(low, "m_LowAngularXLimit");
        transfer.Transfer(high, "m_HighAngularXLimit");
        transfer.Transfer(y, "m_AngularYLimit");
        transfer.Transfer(z, "m_AngularZLimit");
        transfer.Transfer(drive, "m_XDrive");
    }
};

TEST_F(ConfigurableJointTest, FirstLayoutLimitsGiveTheirSpringsToTheLargerOnesAndDrivesHaveNoForceLimit)
{
    GameObject& go = MakeObject("old");
    // Deactivated before the joint is added, and given no Rigidbody: this test looks only at the
    // fields that reading fills in.
    go.SetActive(false);
    ConfigurableJoint& joint = AddComponent<ConfigurableJoint>(go);
    // A marker value. If reading old data left the force limit alone, 7 would remain and the last
    // check would fail.
    joint.m_XDrive.maximumForce = 7;
    FirstLayout stored;
    ReadFromStoredLayout(stored, joint, "ConfigurableJoint");
    // The larger of 10 and 20, while the damper below is the larger of 1 and 0.5. Each is chosen
    // on its own: the spring comes from the high end and the damper from the low one.
    EXPECT_EQ(20.0f, joint.m_AngularXLimitSpring.spring);
    EXPECT_EQ(1.0f, joint.m_AngularXLimitSpring.damper);
    EXPECT_EQ(-40.0f, joint.m_LowAngularXLimit.limit);
    EXPECT_EQ(0.3f, joint.m_HighAngularXLimit.bounciness);
    // The old record has no contact distance, so it must be zero and not pick up the spring that
    // stood in third place.
    EXPECT_EQ(0.0f, joint.m_HighAngularXLimit.contactDistance);
    EXPECT_EQ(2.0f, joint.m_LinearLimit.limit);
    EXPECT_EQ(30.0f, joint.m_LinearLimitSpring.spring);
    EXPECT_EQ(3.0f, joint.m_LinearLimitSpring.damper);
    EXPECT_EQ(8.0f, joint.m_AngularYZLimitSpring.spring);
    EXPECT_EQ(9.0f, joint.m_AngularYZLimitSpring.damper);
    EXPECT_EQ(35.0f, joint.m_AngularZLimit.limit);
    EXPECT_EQ(0.6f, joint.m_AngularZLimit.bounciness);
    EXPECT_EQ(5.0f, joint.m_XDrive.positionSpring);
    // The largest float itself, one step above the kMax that the consistency check would leave.
    EXPECT_EQ(3.4028235e38f, joint.m_XDrive.maximumForce);
}

TEST_F(ConfigurableJointTest, TheStoredFormListsItsFieldsInOrderBetweenTheJointBlocks)
{
    ConfigurableJoint& joint = Joined();
    TypeTree tree;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // Writes the joint out to get its type tree. Only the tree is examined; the bytes are needed
    // by the call.
    WriteStoredLayout(joint, "ConfigurableJoint", tree, bytes);
    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names.push_back(child.Name());
    // The whole list is compared, so an added, missing, renamed or moved field fails the test. A
    // deliberate change of layout has to be made here as well.
    const std::vector<std::string> expected = {"m_GameObject",
                                               "m_ConnectedBody",
                                               "m_Anchor",
                                               "m_Axis",
                                               "m_AutoConfigureConnectedAnchor",
                                               "m_ConnectedAnchor",
                                               "m_SecondaryAxis",
                                               "m_XMotion",
                                               "m_YMotion",
                                               "m_ZMotion",
                                               "m_AngularXMotion",
                                               "m_AngularYMotion",
                                               "m_AngularZMotion",
                                               "m_LinearLimitSpring",
                                               "m_LinearLimit",
                                               "m_AngularXLimitSpring",
                                               "m_LowAngularXLimit",
                                               "m_HighAngularXLimit",
                                               "m_AngularYZLimitSpring",
                                               "m_AngularYLimit",
                                               "m_AngularZLimit",
                                               "m_TargetPosition",
                                               "m_TargetVelocity",
                                               "m_XDrive",
                                               "m_YDrive",
                                               "m_ZDrive",
                                               "m_TargetRotation",
                                               "m_TargetAngularVelocity",
                                               "m_RotationDriveMode",
                                               "m_AngularXDrive",
                                               "m_AngularYZDrive",
                                               "m_SlerpDrive",
                                               "m_ProjectionMode",
                                               "m_ProjectionDistance",
                                               "m_ProjectionAngle",
                                               "m_ConfiguredInWorldSpace",
                                               "m_SwapBodies",
                                               "m_BreakForce",
                                               "m_BreakTorque",
                                               "m_EnableCollision",
                                               "m_EnablePreprocessing",
                                               "m_MassScale",
                                               "m_ConnectedMassScale"};
    EXPECT_EQ(expected, names);
    // Must stay different from the 1 of the first layout above, since the version is what
    // separates the two forms.
    EXPECT_EQ(2, tree.Root().GetNode().m_Version);
    // The motions carry the reference-member flag.
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        if (std::string(child.Name()).find("Motion") != std::string::npos)
        {
            EXPECT_NE(0u, child.GetNode().m_MetaFlag & 0x800000u) << child.Name();
        }
}

// Runs the same joint with the world-space setting off and on, so the only difference in the
// results comes from that flag.
TEST_F(ConfigurableJointTest, AWorldSpaceFrameKeepsItsAxesWhateverTheBodysTurnWhileTheAnchorStaysLocal)
{
    // A quarter turn about z.
    const Quaternionf turn(0, 0, std::sqrt(0.5f), std::sqrt(0.5f));
    for (bool world : {false, true})
    {
        ConfigurableJoint& joint = Joined(world ? "world" : "local", Vector3f(1, 2, 3));
        joint.GetGameObject().QueryComponent<Transform>()->SetRotation(turn);
        joint.SetAnchor(Vector3f(1, 0, 0));
        joint.SetAxis(Vector3f(1, 0, 0));
        // Not yet perpendicular to the axis: the frame makes it so.
        joint.m_SecondaryAxis = Vector3f(1, 1, 0);
        joint.m_ConfiguredInWorldSpace = world;
        Vector3f anchor, axis, normal;
        // The local anchor (1, 0, 0) turns to (0, 1, 0) and, added to the position (1, 2, 3),
        // gives (1, 3, 3) in both cases. The secondary axis (1, 1, 0) loses its part along the
        // axis and becomes (0, 1, 0), which the body's turn takes to (-1, 0, 0) in the local case
        // only.
        joint.CalculateWorldFrame(anchor, axis, normal);
        EXPECT_TRUE(CompareApproximately(Vector3f(1, 3, 3), anchor, 1e-5f)) << world;
        EXPECT_TRUE(CompareApproximately(world ? Vector3f(1, 0, 0) : Vector3f(0, 1, 0), axis, 1e-5f)) << world;
        EXPECT_TRUE(CompareApproximately(world ? Vector3f(0, 1, 0) : Vector3f(-1, 0, 0), normal, 1e-5f)) << world;
    }
}

TEST_F(ConfigurableJointTest, SwappedBodiesPutTheOwnBodyAndItsFrameInTheKitsSecondSlotOnEveryFrameWrite)
{
    Rigidbody& other = BoxBody("other", Vector3f(0, 3, 0));
    ConfigurableJoint& joint = Joined("own");
    joint.m_SwapBodies = true;
    // The swap flag is a plain field and no Create() follows it, so this call is what carries it
    // to the kit. It has to come after the flag.
    joint.SetConnectedBody(&other);
    Rigidbody& own = *joint.GetGameObject().QueryComponent<Rigidbody>();
    EXPECT_EQ(own.GetKitActor(), Actor(joint, 1));
    EXPECT_EQ(other.GetKitActor(), Actor(joint, 0));
    // The own frame at its anchor (the origin), the other's at the same world point in its space.
    EXPECT_NEAR(0.0f, Frame(joint, 1).p.y, 1e-5f);
    EXPECT_NEAR(-3.0f, Frame(joint, 0).p.y, 1e-5f);
    // A later anchor write keeps to the swapped slots.
    joint.SetAnchor(Vector3f(0, 0.5f, 0));
    // The other body sits at y = 3, so the same world point at 0.5 is -2.5 in its space. Had the
    // write ignored the swap, the two values would be in each other's slots.
    EXPECT_NEAR(0.5f, Frame(joint, 1).p.y, 1e-5f);
    EXPECT_NEAR(-2.5f, Frame(joint, 0).p.y, 1e-5f);
    // A Create that keeps the kit joint leaves the frames with their actors.
    joint.Create();
    EXPECT_NEAR(0.5f, Frame(joint, 1).p.y, 1e-5f);
    EXPECT_EQ(own.GetKitActor(), Actor(joint, 1));
    // Unswapped again: the bodies and frames go back.
    joint.m_SwapBodies = false;
    // Bodies and frames must change slots together. If only one did, each actor would be held at
    // the other's anchor point.
    joint.Create();
    EXPECT_EQ(own.GetKitActor(), Actor(joint, 0));
    EXPECT_NEAR(0.5f, Frame(joint, 0).p.y, 1e-5f);
    EXPECT_NEAR(-2.5f, Frame(joint, 1).p.y, 1e-5f);
}

// The two blocks step the real solver, where the tests above mostly read settings back. The second
// body starts five units along x because the first one is still in the scene.
TEST_F(ConfigurableJointTest, TheSolverSlidesAlongTheOneFreeAxisAndDrivesTheTwistToItsTarget)
{
    {
        ConfigurableJoint& joint = Joined("slider");
        AllMotions(joint, ConfigurableJoint::kLocked);
        joint.m_YMotion = ConfigurableJoint::kFree;
        joint.Create();
        Rigidbody& body = *joint.GetGameObject().QueryComponent<Rigidbody>();
        for (int i = 0; i < 40; ++i)
        {
            // A force acts for one step only, so it is applied again before each. With mass 1, a
            // push of 4 along y over 0.8 s moves the body about 1.3, above the 1.0 asked for. The
            // push of 9 along x would move a free body nearly 3, so the locks are really loaded.
            body.AddForce(Vector3f(9, 4, -6), Rigidbody::kForce);
            body.AddTorque(Vector3f(1, 2, 3), Rigidbody::kForce);
            Step();
        }
        const Vector3f p = body.GetPosition();
        EXPECT_GT(p.y, 1.0f);
        EXPECT_NEAR(0.0f, p.x, 0.01f);
        EXPECT_NEAR(0.0f, p.z, 0.01f);
        // A quaternion and its negative are the same rotation, so the absolute value of w is
        // compared with 1, which means no turn.
        EXPECT_NEAR(1.0f, std::fabs(body.GetRotation().w), 1e-3f);
    }
    {
        ConfigurableJoint& joint = Joined("turner", Vector3f(5, 0, 0));
        AllMotions(joint, ConfigurableJoint::kLocked);
        joint.m_AngularXMotion = ConfigurableJoint::kFree;
        joint.m_AngularXDrive = JointDrive{1000, 40, 3.4028235e38f};
        // A quaternion holds half the angle: for 45 degrees the target is built from the sine and
        // cosine of 22.5.
        const float half = 45 * kToRadians * 0.5f;
        joint.m_TargetRotation = Quaternionf(std::sin(half), 0, 0, std::cos(half));
        joint.Create();
        // Three seconds, to let the drive settle before the angle is read with a tolerance of one
        // degree.
        Step(150);
        // The target is the world's frame in the own body's: the body turns the other way.
        EXPECT_NEAR(45.0f, Kit(joint).getTwist() / kToRadians, 1.0f);
        const Quaternionf q = joint.GetGameObject().QueryComponent<Transform>()->GetRotation();
        // Twice the arctangent of x over w gives the signed angle of a turn about x alone, which
        // the five locked motions ensure here.
        EXPECT_NEAR(-45.0f, 2 * std::atan2(q.x, q.w) / kToRadians, 1.0f);
    }
}

} // namespace configurablejointtest
