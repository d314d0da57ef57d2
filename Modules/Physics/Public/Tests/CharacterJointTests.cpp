// The character joint: its new limits and what the kit's twist record and swing cone get of them, clamping,
// contact distances, projection, its frames from the swing axis, its older data, a kit that gives no joint,
// and a limb held inside its limits.

#include "Modules/Physics/CharacterJoint.h"
#include "Modules/Physics/PhysicsConversions.h"
#include "Modules/Physics/Public/Tests/JointTestSupport.h"
#include "Modules/Physics/Rigidbody.h"
#include "PhysX/PxJoint.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/ReferenceRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace characterjointtest
{
using namespace physx;
using Zorva::CharacterJoint;

// The component holds its angles in degrees and the kit in radians, so expected kit values are
// written as degrees times this factor.
constexpr float kToRadians = 3.1415927f / 180.0f;

// Makes limbs with a body and a joint tied to the world, and reads the kit's joint behind them.
// Most tests set something on the component and then look at both sides: the value it kept and
// what the kit received.
class CharacterJointTest : public physicstest::JointFixture
{
protected:
    CharacterJoint& Limb(const char* name = "limb", const Vector3f& at = Vector3f(0, 0, 0))
    {
        Rigidbody& body = BoxBody(name, at);
        return AddComponent<CharacterJoint>(body.GetGameObject());
    }
    // The cast relies on a character joint being built as a D6 joint. The result is dereferenced
    // unchecked, so a kit joint has to exist. Ask again after Create, as the joint may be another
    // one by then.
    static PxD6Joint& Kit(CharacterJoint& joint) { return *static_cast<PxD6Joint*>(joint.GetKitJoint()); }
};

TEST_F(CharacterJointTest, ANewJointLimitsTwistAndSwingsAndTheKitGetsThemInRadians)
{
    CharacterJoint& joint = Limb();
    EXPECT_EQ(-20.0f, joint.GetLowTwistLimit().limit);
    EXPECT_EQ(70.0f, joint.GetHighTwistLimit().limit);
    EXPECT_EQ(40.0f, joint.GetSwing1Limit().limit);
    EXPECT_EQ(40.0f, joint.GetSwing2Limit().limit);
    EXPECT_EQ(0.1f, joint.GetProjectionDistance());
    EXPECT_EQ(180.0f, joint.GetProjectionAngle());
    EXPECT_EQ(Vector3f(0, 1, 0), joint.GetSwingAxis());
    ASSERT_NE(nullptr, joint.GetKitJoint());
    PxD6Joint& kit = Kit(joint);
    const PxJointAngularLimitPair twist = kit.getTwistLimit();
    EXPECT_FLOAT_EQ(-0.34906587f, twist.lower);
    EXPECT_FLOAT_EQ(1.2217306f, twist.upper);
    EXPECT_FLOAT_EQ(0.1f, twist.contactDistance);
    const PxJointLimitCone cone = kit.getSwingLimit();
    EXPECT_FLOAT_EQ(0.69813174f, cone.yAngle);
    EXPECT_FLOAT_EQ(0.69813174f, cone.zAngle);
    EXPECT_FLOAT_EQ(0.1f, cone.contactDistance);
    // The three linear axes are locked, which makes the anchor a fixed point, and the three
    // angular ones are limited.
    for (PxD6Axis::Enum axis : {PxD6Axis::eX, PxD6Axis::eY, PxD6Axis::eZ})
        EXPECT_EQ(PxD6Motion::eLOCKED, kit.getMotion(axis));
    for (PxD6Axis::Enum axis : {PxD6Axis::eTWIST, PxD6Axis::eSWING1, PxD6Axis::eSWING2})
        EXPECT_EQ(PxD6Motion::eLIMITED, kit.getMotion(axis));
    EXPECT_TRUE(kit.getConstraintFlags().isSet(PxConstraintFlag::eREPORTING));
    EXPECT_FALSE(kit.getConstraintFlags().isSet(PxConstraintFlag::ePROJECT_TO_ACTOR0));
}

// Zero is a value of its own and locks the swing. Anything else is brought into 3 to 177, so 1,
// -50 and a value that is not a number all end at 3, and 200 ends at 177.
TEST_F(CharacterJointTest, SwingLimitsAreZeroOrBetweenThreeAnd177AndZeroLocksTheSwing)
{
    struct Case
    {
        float stored, kept;
        PxD6Motion::Enum motion;
        float kitAngle;
    };
    // For a locked swing the kit's cone holds a quarter turn, not 0, because a cone limit needs
    // angles above zero. The lock comes from the motion setting.
    const Case cases[] = {{0, 0, PxD6Motion::eLOCKED, 1.5707964f},
                          {1, 3, PxD6Motion::eLIMITED, 3 * kToRadians},
                          {-50, 3, PxD6Motion::eLIMITED, 3 * kToRadians},
                          {200, 177, PxD6Motion::eLIMITED, 177 * kToRadians},
                          {std::numeric_limits<float>::quiet_NaN(), 3, PxD6Motion::eLIMITED, 3 * kToRadians}};
    // One joint runs through all the cases, so the second also shows a swing that was locked
    // becoming limited again.
    CharacterJoint& joint = Limb();
    for (const Case& c : cases)
    {
        joint.SetSwing1Limit(SoftJointLimit{c.stored, 0, 0});
        joint.SetSwing2Limit(SoftJointLimit{c.stored, 0, 0});
        EXPECT_EQ(c.kept, joint.GetSwing1Limit().limit) << c.stored;
        EXPECT_EQ(c.motion, Kit(joint).getMotion(PxD6Axis::eSWING1)) << c.stored;
        EXPECT_EQ(c.motion, Kit(joint).getMotion(PxD6Axis::eSWING2)) << c.stored;
        EXPECT_NEAR(c.kitAngle, Kit(joint).getSwingLimit().yAngle, 1e-6f) << c.stored;
        EXPECT_NEAR(c.kitAngle, Kit(joint).getSwingLimit().zAngle, 1e-6f) << c.stored;
    }
    // A different limit makes a locked swing limited again.
    joint.SetSwing1Limit(SoftJointLimit{20, 0, 0});
    EXPECT_EQ(PxD6Motion::eLIMITED, Kit(joint).getMotion(PxD6Axis::eSWING1));
}

// Stored twist limits in the wrong order, 50 below and 10 above, which the setters would not let
// through. The low one has a bounciness so that the test can see what else the correction touches.
struct StoredTwist
{
    SoftJointLimit low{50, 0.5f, 0}, high{10, 0, 0};
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(low, "m_LowTwistLimit");
        transfer.Transfer(high, "m_HighTwistLimit");
    }
};

// A low limit set above the high one is held to it, and two equal limits lock the twist. Moving
// them apart limits it again. The kit must at no point be handed a lower end above the upper one.
TEST_F(CharacterJointTest, TwistLimitsKeepTheirOrderAndEqualOnesLockTheTwist)
{
    CharacterJoint& joint = Limb();
    joint.SetHighTwistLimit(SoftJointLimit{10, 0, 0});
    joint.SetLowTwistLimit(SoftJointLimit{50, 0, 0});
    EXPECT_EQ(10.0f, joint.GetLowTwistLimit().limit);
    EXPECT_EQ(10.0f, joint.GetHighTwistLimit().limit);
    EXPECT_EQ(PxD6Motion::eLOCKED, Kit(joint).getMotion(PxD6Axis::eTWIST));
    joint.SetLowTwistLimit(SoftJointLimit{-300, 0, 0});
    // Twist ends are held to 177 degrees either way, so -300 becomes -177.
    EXPECT_EQ(-177.0f, joint.GetLowTwistLimit().limit);
    EXPECT_EQ(PxD6Motion::eLIMITED, Kit(joint).getMotion(PxD6Axis::eTWIST));
    EXPECT_NEAR(-177 * kToRadians, Kit(joint).getTwistLimit().lower, 1e-6f);
    EXPECT_NEAR(10 * kToRadians, Kit(joint).getTwistLimit().upper, 1e-6f);
    // A high limit above the kit's current upper end, whose low end would follow only later.
    joint.SetHighTwistLimit(SoftJointLimit{120, 0, 0});
    joint.SetLowTwistLimit(SoftJointLimit{100, 0, 0});
    EXPECT_NEAR(100 * kToRadians, Kit(joint).getTwistLimit().lower, 1e-6f);
    EXPECT_NEAR(120 * kToRadians, Kit(joint).getTwistLimit().upper, 1e-6f);

    // Consistency: a stored low limit above the high one leaves both at the high one's value.
    CharacterJoint& stored = Limb("stored", Vector3f(3, 0, 0));
    stored.GetGameObject().SetActive(false);
    StoredTwist twist;
    ReadFromStoredLayout(twist, stored, "CharacterJoint");
    // Reading keeps the stored 50 as it is. The order is put right by CheckConsistency, so it has
    // to run before the joint is used.
    EXPECT_EQ(50.0f, stored.GetLowTwistLimit().limit);
    stored.CheckConsistency();
    EXPECT_EQ(10.0f, stored.GetLowTwistLimit().limit);
    EXPECT_EQ(10.0f, stored.GetHighTwistLimit().limit);
    // The correction replaces the limit's angle alone and keeps the rest of its record.
    EXPECT_EQ(0.5f, stored.GetLowTwistLimit().bounciness);
}

// The contact distance has three sources in order of precedence. Any bounciness gives a tiny
// distance, even with one set. Otherwise a given distance is used, turned into radians: 2 degrees
// is 0.0349. With neither, it is 0.49 of the range but at most 0.1.
TEST_F(CharacterJointTest, ContactDistancesComeFromBouncinessTheGivenDistanceOrTheRange)
{
    struct Case
    {
        const char* name;
        float bounciness, contact;
        float twist, cone;
    };
    // Twist -20..70 (range 1.5708), cone 40 both ways (0.698).
    const Case cases[] = {{"bouncing", 0.5f, 2, 1e-5f, 1e-5f},
                          {"given", 0, 2, 0.034906588f, 0.034906588f},
                          {"from the range", 0, 0, 0.1f, 0.1f}};
    for (const Case& c : cases)
    {
        CharacterJoint& joint = Limb(c.name);
        joint.SetLowTwistLimit(SoftJointLimit{-20, c.bounciness, c.contact});
        joint.SetHighTwistLimit(SoftJointLimit{70, c.bounciness, c.contact});
        // Swing 1 is left as made, so the cone's values checked below are those that came in
        // through swing 2.
        joint.SetSwing2Limit(SoftJointLimit{40, c.bounciness, c.contact});
        // The springs go in last, so the restitution and contact distance read afterwards also
        // have to survive a change of spring.
        joint.SetTwistLimitSpring(SoftJointLimitSpring{5, 6});
        joint.SetSwingLimitSpring(SoftJointLimitSpring{7, 8});
        const PxJointAngularLimitPair twist = Kit(joint).getTwistLimit();
        EXPECT_FLOAT_EQ(c.twist, twist.contactDistance) << c.name;
        EXPECT_EQ(c.bounciness, twist.restitution) << c.name;
        EXPECT_EQ(5.0f, twist.stiffness) << c.name;
        EXPECT_EQ(6.0f, twist.damping) << c.name;
        const PxJointLimitCone cone = Kit(joint).getSwingLimit();
        EXPECT_FLOAT_EQ(c.cone, cone.contactDistance) << c.name;
        EXPECT_EQ(c.bounciness, cone.restitution) << c.name;
        EXPECT_EQ(8.0f, cone.damping) << c.name;
    }
    // Narrow limits take their share of the range.
    CharacterJoint& narrow = Limb("narrow");
    narrow.SetLowTwistLimit(SoftJointLimit{-5, 0, 0});
    narrow.SetHighTwistLimit(SoftJointLimit{5, 0, 0});
    narrow.SetTwistLimitSpring(SoftJointLimitSpring{0, 0});
    // The range of 10 degrees is 0.1745 radians, and 0.49 of it is about 0.0855, below the 0.1
    // that wide limits get.
    EXPECT_FLOAT_EQ(0.49f * 10 * kToRadians, Kit(narrow).getTwistLimit().contactDistance);
}

TEST_F(CharacterJointTest, ConsistencyClampsSpringsAndProjectionAndProjectionReachesTheKit)
{
    // The largest float: finite, so clamped (an infinity is refused as the file's, see the joint tests).
    const float largest = std::numeric_limits<float>::max();
    CharacterJoint& joint = Limb();
    joint.SetProjectionAngle(500);
    joint.SetProjectionDistance(-1);
    joint.SetTwistLimitSpring(SoftJointLimitSpring{-1, largest});
    joint.CheckConsistency();
    EXPECT_EQ(180.0f, joint.GetProjectionAngle());
    EXPECT_EQ(0.0f, joint.GetProjectionDistance());
    EXPECT_EQ(0.0f, joint.GetTwistLimitSpring().spring);
    // The bound is the float just below the largest one, so the largest float itself is brought
    // down a step.
    EXPECT_EQ(3.4028233e38f, joint.GetTwistLimitSpring().damper);
    joint.SetEnableProjection(true);
    joint.SetProjectionDistance(0.2f);
    joint.SetProjectionAngle(30);
    // Builds the kit joint again from the component's current fields, so the flag and the
    // tolerances are read from a joint made with the projection already on.
    joint.Create();
    EXPECT_TRUE(Kit(joint).getConstraintFlags().isSet(PxConstraintFlag::ePROJECTION));
    EXPECT_EQ(0.2f, Kit(joint).getProjectionLinearTolerance());
    EXPECT_FLOAT_EQ(30 * kToRadians, Kit(joint).getProjectionAngularTolerance());
}

// The frame's x is the axis and its y is the swing axis with the part along x removed, then
// brought to unit length. Axis (1, 0, 0) with swing (1, 1, 0) leaves (0, 1, 0). Whatever the
// input, the normal must be of unit length and at right angles to the axis, or the kit would get a
// frame that is no rotation.
TEST_F(CharacterJointTest, TheSwingAxisIsTheFramesYOnceItIsPerpendicularToTheAxis)
{
    struct Case
    {
        Vector3f axis, swing, normal;
    };
    const Case cases[] = {{Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)},
                          {Vector3f(0, 0, 0), Vector3f(0, 0, 2), Vector3f(0, 0, 1)},
                          // Parallel: the perpendicular that the orthonormalisation picks.
                          {Vector3f(0, 1, 0), Vector3f(0, 3, 0), Vector3f(-1, 0, 0)}};
    for (const Case& c : cases)
    {
        CharacterJoint& joint = Limb("limb", Vector3f(0, 2, 0));
        joint.SetAxis(c.axis);
        joint.SetSwingAxis(c.swing);
        Vector3f anchor, axis, normal;
        joint.CalculateWorldFrame(anchor, axis, normal);
        EXPECT_NEAR(0.0f, Dot(axis, normal), 1e-5f);
        EXPECT_NEAR(1.0f, Magnitude(normal), 1e-5f);
        // The expected normal is compared where axis and swing axis span a plane. For a zero axis
        // or a parallel pair the cross product is zero, and the general checks above apply
        // instead.
        if (SqrMagnitude(Cross(c.axis, c.swing)) > 0)
        {
            EXPECT_TRUE(CompareApproximately(c.normal, normal, 1e-5f)) << c.swing.x << c.swing.y << c.swing.z;
        }
        // The kit frame's y is the normal.
        const PxVec3 y = Frame(joint, 0).q.rotate(PxVec3(0, 1, 0));
        EXPECT_TRUE(CompareApproximately(normal, ToVector(y), 1e-5f));
    }
}

// The first layout: limits with their springs in them, and one record without its damper.
struct FirstLimit
{
    float limit, bounciness, spring, damper;
    // When false the damper is left out of the record entirely, so the reader meets a missing
    // field and not a zero.
    bool hasDamper = true;
    // The type name the record is written under, different from the one of today's limit record,
    // which has no spring in it.
    static const char* GetTypeString() { return "SoftJointLimit_Zorva4"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(limit, "limit");
        transfer.Transfer(bounciness, "bounciness");
        transfer.Transfer(spring, "spring");
        if (hasDamper)
            transfer.Transfer(damper, "damper");
    }
};

struct FirstLayout
{
    // The four records are chosen so that the larger spring and the larger damper of the twist
    // pair sit in different records. Merging has to take each value separately: 8 from the high
    // limit and 1 from the low one.
    FirstLimit low{-30, 0.2f, 5, 1}, high{40, 0, 8, 0.5f}, swing1{20, 0, 3, 4}, swing2{30, 0.1f, 6, 0, false};
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(low, "m_LowTwistLimit");
        transfer.Transfer(high, "m_HighTwistLimit");
        transfer.Transfer(swing1, "m_Swing1Limit");
        transfer.Transfer(swing2, "m_Swing2Limit");
    }
};

// Older data has a spring in each limit, while the joint has one for the twist and one for the
// swings. Each merged value is the larger of its pair: swing springs 3 and 6 give 6, and dampers 4
// and none give 4.
TEST_F(CharacterJointTest, FirstLayoutLimitsGiveTheirSpringsToTheLargerOnesAndAMissingFieldItsDefault)
{
    GameObject& go = MakeObject("old");
    go.SetActive(false);
    CharacterJoint& joint = AddComponent<CharacterJoint>(go);
    // Values unlike any in the stored data. If the missing damper kept what the joint held, the
    // merged one would be 60 and not 4.
    joint.SetSwingLimitSpring(SoftJointLimitSpring{50, 60});
    FirstLayout stored;
    ReadFromStoredLayout(stored, joint, "CharacterJoint");
    EXPECT_EQ(8.0f, joint.GetTwistLimitSpring().spring);
    EXPECT_EQ(1.0f, joint.GetTwistLimitSpring().damper);
    EXPECT_EQ(-30.0f, joint.GetLowTwistLimit().limit);
    EXPECT_EQ(0.2f, joint.GetLowTwistLimit().bounciness);
    EXPECT_EQ(0.0f, joint.GetLowTwistLimit().contactDistance);
    EXPECT_EQ(40.0f, joint.GetHighTwistLimit().limit);
    EXPECT_EQ(0.0f, joint.GetHighTwistLimit().bounciness);
    // The swing 2 record had no damper: it reads as a new component's, zero, not what the joint held.
    EXPECT_EQ(6.0f, joint.GetSwingLimitSpring().spring);
    EXPECT_EQ(4.0f, joint.GetSwingLimitSpring().damper);
    EXPECT_EQ(30.0f, joint.GetSwing2Limit().limit);

    stored.swing1.hasDamper = false;
    // Set again because the first read replaced them. With both dampers missing, the result must
    // come from the default and not from this 60.
    joint.SetSwingLimitSpring(SoftJointLimitSpring{50, 60});
    ReadFromStoredLayout(stored, joint, "CharacterJoint");
    EXPECT_EQ(0.0f, joint.GetSwingLimitSpring().damper);
}

// Pins the names, order and version of the stored fields, since data already written is read back
// by them. Adding, renaming or moving a field changes this list, and a changed meaning calls for a
// new version with a conversion such as the one for version 1.
TEST_F(CharacterJointTest, TheStoredFormListsItsFieldsInOrderUnderItsVersion)
{
    CharacterJoint& joint = Limb();
    TypeTree tree;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteStoredLayout(joint, "CharacterJoint", tree, bytes);
    std::vector<std::string> names;
    // Walks the root's direct children, so the parts of a vector or a limit record do not show up
    // in the list.
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
    {
        names.push_back(child.Name());
        if (names.back() == "m_SwingAxis")
        {
            EXPECT_NE(0u, child.GetNode().m_MetaFlag & 0x200000u);
        }
    }
    const std::vector<std::string> expected = {"m_GameObject",
                                               "m_ConnectedBody",
                                               "m_Anchor",
                                               "m_Axis",
                                               "m_AutoConfigureConnectedAnchor",
                                               "m_ConnectedAnchor",
                                               "m_SwingAxis",
                                               "m_TwistLimitSpring",
                                               "m_LowTwistLimit",
                                               "m_HighTwistLimit",
                                               "m_SwingLimitSpring",
                                               "m_Swing1Limit",
                                               "m_Swing2Limit",
                                               "m_EnableProjection",
                                               "m_ProjectionDistance",
                                               "m_ProjectionAngle",
                                               "m_BreakForce",
                                               "m_BreakTorque",
                                               "m_EnableCollision",
                                               "m_EnablePreprocessing",
                                               "m_MassScale",
                                               "m_ConnectedMassScale"};
    EXPECT_EQ(expected, names);
    EXPECT_EQ(2, tree.Root().GetNode().m_Version);
    EXPECT_STREQ("CharacterJoint", joint.GetClassName());
    EXPECT_STREQ("Zorva", joint.GetType()->classNamespace);
    EXPECT_EQ(144, joint.GetType()->GetPersistentTypeID());
}

// Points the joint's connected body at its own body, as stored data could before its check.
class ConnectToSelf final : public GenerateIDFunctor
{
public:
    explicit ConnectToSelf(InstanceID own) : m_Own(own) {}
    // Unset references become the joint's own body and the others pass unchanged. The test uses
    // this to fill the connected body, which is empty on a new joint.
    InstanceID GenerateInstanceID(InstanceID id, TransferMetaFlags) override
    {
        return id == kInstanceIDNone ? m_Own : id;
    }

private:
    InstanceID m_Own;
};

// A joint whose two ends are the same body is refused by the kit. The component must then live
// without a kit joint: setters still keep their values, and the next change that builds the joint
// hands all of them over.
TEST_F(CharacterJointTest, WithoutAKitJointNothingIsConfiguredAndTheNextCreateTriesAgain)
{
    Rigidbody& body = BoxBody("limb", Vector3f(0, 0, 0));
    GameObject& go = body.GetGameObject();
    // Inactive until the reference is planted, so the attempt that fails, and its one log entry,
    // happen at the activation below.
    go.SetActive(false);
    CharacterJoint& joint = AddComponent<CharacterJoint>(go);
    ConnectToSelf self(body.GetInstanceID());
    ReferenceRemapTransfer remap(kNoTransferInstructionFlags, self, true);
    joint.TransferRemapPPtr(remap);
    // Makes sure the reference really was replaced. Otherwise the null joint expected later could
    // have another cause.
    ASSERT_EQ(body.GetInstanceID(), joint.GetConnectedBody().GetInstanceID());
    LogCapture log;
    go.SetActive(true);
    EXPECT_EQ(nullptr, joint.GetKitJoint());
    EXPECT_EQ(1, log.Count("PxD6JointCreate: the actors or frames are not valid."));
    // With no kit joint to update, the setter just stores the limit. The last check finds this 20
    // in the kit once a joint exists.
    joint.SetSwing1Limit(SoftJointLimit{20, 0, 0});
    EXPECT_EQ(20.0f, joint.GetSwing1Limit().limit);
    // No connected body means a joint to the world, which the kit accepts, so this change builds
    // the joint that failed before.
    joint.SetConnectedBody(PPtr<Rigidbody>());
    ASSERT_NE(nullptr, joint.GetKitJoint());
    EXPECT_NEAR(20 * kToRadians, Kit(joint).getSwingLimit().yAngle, 1e-6f);
}

// Shakes the limb for 200 steps and checks the angles that the kit reports. Limits are not
// perfectly hard in a stepped solver, so the bounds have a margin, and the closing checks make
// sure that the limb moved far enough to test them.
TEST_F(CharacterJointTest, AShakenLimbStaysInsideItsTwistAndSwingLimits)
{
    // A limb hanging from the world at its top, frame x down the limb, shaken about every axis.
    Rigidbody& body = BoxBody("limb", Vector3f(0, -1, 0));
    CharacterJoint& joint = AddComponent<CharacterJoint>(body.GetGameObject());
    // The body's centre is at y -1, so an anchor 1 above it lies at the world's origin, where the
    // top of the limb has to stay.
    joint.SetAnchor(Vector3f(0, 1, 0));
    joint.SetAxis(Vector3f(0, -1, 0));
    joint.SetSwingAxis(Vector3f(1, 0, 0));
    joint.SetSwing1Limit(SoftJointLimit{25, 0, 0});
    joint.Create();
    float lowTwist = 0, highTwist = 0, widest = 0;
    bool wasPast = false;
    for (int i = 0; i < 200; ++i)
    {
        const float phase = i * 0.15f;
        // The axes get different phases and speeds, so twist and both swings are pushed together
        // in changing mixes. The torque is given anew before each step.
        body.AddTorque(Vector3f(15 * std::sin(phase), 15 * std::cos(phase * 0.7f), 15 * std::cos(phase)),
                       Rigidbody::kForce);
        Step();
        PxD6Joint& kit = Kit(joint);
        lowTwist = std::min(lowTwist, kit.getTwist());
        highTwist = std::max(highTwist, kit.getTwist());
        // Each swing is divided by its own limit, 25 degrees for swing 1 and the default 40 for
        // swing 2, so the cone's edge is where the squares add up to 1. Half of both limits at
        // once, 12.5 and 20, gives 0.25 + 0.25 = 0.5.
        const float y = kit.getSwingYAngle() / (25 * kToRadians), z = kit.getSwingZAngle() / (40 * kToRadians);
        widest = std::max(widest, y * y + z * z);
        // The twist limits act from their contact distance (0.1): a fast twist may pass one within a step,
        // and is back by the next.
        const bool past = kit.getTwist() > 70 * kToRadians + 0.1f || kit.getTwist() < -20 * kToRadians - 0.1f;
        // Being past the limit by more than the contact distance is accepted for one step but not
        // for two in a row. The wider margin of 0.35 below holds in each step.
        EXPECT_FALSE(past && wasPast) << i;
        wasPast = past;
        EXPECT_LE(kit.getTwist(), 70 * kToRadians + 0.35f) << i;
        EXPECT_GE(kit.getTwist(), -20 * kToRadians - 0.35f) << i;
        // The cone's contact distance is 0.1 of its 0.44 and 0.7 half axes.
        EXPECT_LE(y * y + z * z, 1.35f) << i;
    }
    // A limb that hardly moved would pass all the checks in the loop. These two require it to have
    // come near the cone's edge and to have twisted by more than half a radian.
    EXPECT_GT(widest, 0.8f);
    EXPECT_GT(highTwist - lowTwist, 0.5f);
    // The joint point stays where it was.
    const Vector3f top = body.GetGameObject().QueryComponent<Transform>()->TransformPoint(Vector3f(0, 1, 0));
    EXPECT_TRUE(CompareApproximately(Vector3f(0, 0, 0), top, 0.02f));
}

} // namespace characterjointtest
