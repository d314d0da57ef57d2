/*
 * Exercises the six-axis joint with Google Test by simulating one box tied to the world and
 * comparing its pose, its velocity or the joint's own angles with numeric bounds. Every case
 * builds a fresh SixAxisRig, so no motion or joint setting carries over from one to the next. A
 * simulated case sets the motions and their limits or drives, gives the box a force, velocity,
 * gravity or new pose, steps the kit and then measures. The last test never steps: it only writes
 * joint settings and reads them back. Angles are in radians except where a name says degrees.
 */
#include "PhysX/PxJoint.h"
#include "PhysX/PxPhysics.h"
#include "Platform/PhysX/Tests/KitJointSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kit_six_axis_tests
{
using namespace physx;
using namespace kit_joint_support;

// The largest finite float. As a drive's force limit it never binds, so stiffness and damping
// alone decide how that drive behaves.
constexpr float kLargestForce = 3.4028235e38f;

// Builds the quaternion from the half angle. The axis must have unit length, or the result is not
// a unit quaternion; (0, 0.6, 0.8) qualifies because 0.36 + 0.64 = 1.
PxQuat AboutAxis(const PxVec3& axis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return PxQuat(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}

// A free box at the origin tied to the world by a six-axis joint at its centre, every motion locked.
struct SixAxisRig
{
    explicit SixAxisRig(const PxVec3& gravity = PxVec3(0, 0, 0)) : kit(gravity)
    {
        box = kit.Box(PxVec3(0, 0, 0));
        // The null first actor stands for the world, so the box is the joint's second body. That
        // is why the projection test sets the scales ending in 1.
        joint = kit.Keep(PxD6JointCreate(*kit.physics, nullptr, PxTransform(), box, PxTransform()));
    }
    void Motions(PxD6Motion::Enum x, PxD6Motion::Enum y, PxD6Motion::Enum z, PxD6Motion::Enum twist,
                 PxD6Motion::Enum swing1, PxD6Motion::Enum swing2)
    {
        // The order must match the values of PxD6Axis, since the loop casts the index straight to
        // that enum: 0 to 2 are linear x, y, z, 3 is twist, 4 and 5 are the swings.
        const PxD6Motion::Enum motions[6] = {x, y, z, twist, swing1, swing2};
        for (int axis = 0; axis < 6; ++axis)
            joint->setMotion(PxD6Axis::Enum(axis), motions[axis]);
    }
    JointKit kit;
    PxRigidDynamic* box;
    PxD6Joint* joint;
};

constexpr PxD6Motion::Enum kLocked = PxD6Motion::eLOCKED;
constexpr PxD6Motion::Enum kLimited = PxD6Motion::eLIMITED;
constexpr PxD6Motion::Enum kFree = PxD6Motion::eFREE;

TEST(KitSixAxisJointTest, AFreeLinearAxisLetsTheBodySlideAlongItAndNowhereElse)
{
    struct Case
    {
        const char* name;
        PxD6Motion::Enum x, y, z;
        PxVec3 along;
    };
    const Case cases[] = {{"y free", kLocked, kFree, kLocked, PxVec3(0, 1, 0)},
                          {"x free", kFree, kLocked, kLocked, PxVec3(1, 0, 0)}};
    for (const Case& c : cases)
    {
        SixAxisRig rig;
        rig.Motions(c.x, c.y, c.z, kLocked, kLocked, kLocked);
        for (int i = 0; i < 50; ++i)
        {
            // A push across every axis and a turn about every axis.
            rig.box->addForce(PxVec3(8, 6, -7));
            // Forces and torques last for one step, so both are applied again on every pass.
            rig.box->addTorque(PxVec3(2, -3, 1));
            rig.kit.Step();
        }
        const PxTransform pose = rig.box->getGlobalPose();
        const float along = pose.p.dot(c.along);
        EXPECT_GT(along, 2.0f) << c.name;
        // Taking away the part along the free axis leaves the drift on the two locked ones, which
        // must stay near zero.
        EXPECT_NEAR(0.0f, (pose.p - c.along * along).magnitude(), 0.01f) << c.name;
        // A quaternion and its negative are the same rotation, so the absolute value of w is
        // compared; near 1 means the box has not turned.
        EXPECT_NEAR(1.0f, std::fabs(pose.q.w), 1e-3f) << c.name;
    }
}

TEST(KitSixAxisJointTest, ALimitedLinearAxisStopsAtTheLimitOrPullsBackWhenSoft)
{
    struct Case
    {
        const char* name;
        float stiffness, damping;
        float highestBelow, endsWithin;
    };
    // Hard: never past 0.5 by more than a little, stopped within a step's travel of it; soft: past it, then
    // back near it.
    const Case cases[] = {{"hard", 0, 0, 0.52f, 0.52f}, {"soft", 400, 40, 0.9f, 0.56f}};
    for (const Case& c : cases)
    {
        SixAxisRig rig;
        rig.Motions(kLimited, kLocked, kLocked, kLocked, kLocked, kLocked);
        PxJointLinearLimit limit(0.5f);
        limit.stiffness = c.stiffness;
        limit.damping = c.damping;
        rig.joint->setLinearLimit(limit);
        rig.box->setLinearVelocity(PxVec3(4, 0, 0));
        float highest = 0;
        for (int i = 0; i < 100; ++i)
        {
            rig.kit.Step();
            highest = std::max(highest, rig.box->getGlobalPose().p.x);
        }
        EXPECT_LT(highest, c.highestBelow) << c.name;
        // Shows that the box really got near the limit; a box that never moved would pass the
        // upper bound.
        EXPECT_GT(highest, 0.42f) << c.name;
        if (c.stiffness > 0)
        {
            EXPECT_GT(highest, 0.55f) << c.name;
        }
        EXPECT_LT(rig.box->getGlobalPose().p.x, c.endsWithin) << c.name;
        EXPECT_NEAR(0.0f, rig.box->getGlobalPose().p.y, 0.01f) << c.name;
    }
}

TEST(KitSixAxisJointTest, ATwistDriveSettlesAtTheDrivePosesTwist)
{
    // One target of each sign, so a drive that turned the wrong way would fail.
    for (float degrees : {45.0f, -30.0f})
    {
        SixAxisRig rig;
        rig.Motions(kLocked, kLocked, kLocked, kFree, kLocked, kLocked);
        rig.joint->setDrive(PxD6Drive::eTWIST, PxD6JointDrive(1000, 40, kLargestForce));
        const float target = degrees / 180.0f * 3.1415927f;
        rig.joint->setDrivePosition(PxTransform(PxVec3(0, 0, 0), AboutX(target)));
        rig.kit.Step(200);
        // Nothing loads the drive, so it should settle on the target itself, with no sag as in the
        // gravity case below.
        EXPECT_NEAR(degrees, rig.joint->getTwist() * 180.0f / 3.1415927f, 1.0f);
    }
}

TEST(KitSixAxisJointTest, LinearSwingAndSlerpDrivesReachTheirTargetsAndTheForceLimitHolds)
{
    {
        // A linear drive along y holds the hanging box at its target against gravity, a little below it.
        SixAxisRig rig(PxVec3(0, -9.81f, 0));
        rig.Motions(kLocked, kFree, kLocked, kLocked, kLocked, kLocked);
        rig.joint->setDrive(PxD6Drive::eY, PxD6JointDrive(500, 50, kLargestForce));
        rig.joint->setDrivePosition(PxTransform(PxVec3(0, 1, 0)));
        rig.kit.Step(300);
        // At rest the spring force equals the weight: for a mass of 1, 500 * sag = 9.81, so the
        // sag is 0.01962 and the box hangs at about 0.980.
        EXPECT_NEAR(1.0f - 9.81f / 500.0f, rig.box->getGlobalPose().p.y, 0.005f);
    }
    {
        // With a force limit below the body's weight the drive cannot hold it.
        SixAxisRig rig(PxVec3(0, -9.81f, 0));
        rig.Motions(kLocked, kFree, kLocked, kLocked, kLocked, kLocked);
        rig.joint->setDrive(PxD6Drive::eY, PxD6JointDrive(500, 50, 5));
        rig.kit.Step(100);
        // At full strength this drive would hold the box about 0.02 below its start, so a drop
        // past 3 can only come from the limit of 5.
        EXPECT_LT(rig.box->getGlobalPose().p.y, -3.0f);
    }
    {
        // A damping drive towards the drive velocity.
        SixAxisRig rig;
        rig.Motions(kFree, kLocked, kLocked, kLocked, kLocked, kLocked);
        // With zero stiffness the drive position has no pull; damping acts on the velocity error
        // alone, and that vanishes at 1.5.
        rig.joint->setDrive(PxD6Drive::eX, PxD6JointDrive(0, 100, kLargestForce));
        rig.joint->setDriveVelocity(PxVec3(1.5f, 0, 0), PxVec3(0, 0, 0));
        rig.kit.Step(50);
        EXPECT_NEAR(1.5f, rig.box->getLinearVelocity().x, 0.01f);
    }
    // The axis has no x part, so the target is pure swing: 0.5 * 0.6 = 0.3 about y, 0.5 * 0.8 =
    // 0.4 about z, and no twist.
    const PxQuat target = AboutAxis(PxVec3(0, 0.6f, 0.8f), 0.5f);
    for (PxD6Drive::Enum drive : {PxD6Drive::eSWING, PxD6Drive::eSLERP})
    {
        SixAxisRig rig;
        // The slerp drive turns the body about all three angular axes at once, so twist is freed
        // for it; the swing drive leaves twist locked.
        rig.Motions(kLocked, kLocked, kLocked, drive == PxD6Drive::eSLERP ? kFree : kLocked, kFree, kFree);
        rig.joint->setDrive(drive, PxD6JointDrive(300, 30, kLargestForce));
        rig.joint->setDrivePosition(PxTransform(PxVec3(0, 0, 0), target));
        rig.kit.Step(300);
        EXPECT_NEAR(0.5f * 0.6f, rig.joint->getSwingYAngle(), 0.01f) << drive;
        EXPECT_NEAR(0.5f * 0.8f, rig.joint->getSwingZAngle(), 0.01f) << drive;
        EXPECT_NEAR(0.0f, rig.joint->getTwist(), 0.01f) << drive;
    }
}

TEST(KitSixAxisJointTest, ASwingConeHoldsAPushedBodyInsideItsEllipse)
{
    const float y = 30.0f / 180.0f * 3.1415927f, z = 60.0f / 180.0f * 3.1415927f;
    // Serves both as the limit's contact distance and as the overshoot the test allows.
    const float contact = 0.05f;
    // Spins about directions across the y-z plane, some hard enough to hit the cone fast.
    const PxVec3 spins[] = {PxVec3(0, 6, 0), PxVec3(0, 0, -6), PxVec3(0, 4, 4), PxVec3(1, -12, 3), PxVec3(0, 2, -9)};
    for (const PxVec3& spin : spins)
    {
        SixAxisRig rig;
        rig.Motions(kLocked, kLocked, kLocked, kFree, kLimited, kLimited);
        rig.joint->setSwingLimit(PxJointLimitCone(y, z, contact));
        rig.box->setAngularVelocity(spin);
        float widest = 0;
        for (int i = 0; i < 80; ++i)
        {
            // Keeps pressing the box outwards after its first spin is spent, so the limit is
            // tested under load as well as on impact.
            rig.box->addTorque(spin * 0.5f);
            rig.kit.Step();
            const float sy = rig.joint->getSwingYAngle(), sz = rig.joint->getSwingZAngle();
            const float swing = std::sqrt(sy * sy + sz * sz);
            // How far the swing is past the ellipse along its ray.
            const float f = (sy / y) * (sy / y) + (sz / z) * (sz / z);
            // Dividing by the root of f scales the swing back onto the ellipse. With sy = 0 and sz
            // = 1.08 against z = 1.0472, f is about 1.064 and the box is 0.033 past. Inside the
            // ellipse the answer is 0, which also avoids 0 / 0 at zero swing.
            const float past = f > 1 ? swing - swing / std::sqrt(f) : 0;
            EXPECT_LE(past, contact) << spin.x << " " << spin.y << " " << spin.z << " step " << i;
            widest = std::max(widest, f);
        }
        // The body reached the edge.
        EXPECT_GT(widest, 0.9f) << spin.x << " " << spin.y << " " << spin.z;
        EXPECT_NEAR(0.0f, rig.box->getGlobalPose().p.magnitude(), 0.01f);
    }
}

TEST(KitSixAxisJointTest, ALimitedTwistStaysBetweenItsEndsWhileSwung)
{
    SixAxisRig rig;
    rig.Motions(kLocked, kLocked, kLocked, kLimited, kLimited, kLimited);
    // The ends differ in size, so mixing them up or flipping a sign would show in the final
    // checks.
    rig.joint->setTwistLimit(PxJointAngularLimitPair(-0.35f, 1.2f));
    rig.joint->setSwingLimit(PxJointLimitCone(0.7f, 0.7f));
    float lowest = 0, highest = 0;
    for (int i = 0; i < 150; ++i)
    {
        // Drives the twist to its upper end for 75 steps, then to its lower end, with swing torque
        // throughout so that the two limits act together.
        rig.box->addTorque(i < 75 ? PxVec3(8, 3, 2) : PxVec3(-8, -2, 3));
        rig.kit.Step();
        lowest = std::min(lowest, rig.joint->getTwist());
        highest = std::max(highest, rig.joint->getTwist());
    }
    // Checked from both sides: the twist must reach each end, yet not go beyond it by more than
    // 0.05.
    EXPECT_NEAR(1.2f, highest, 0.05f);
    EXPECT_NEAR(-0.35f, lowest, 0.05f);
}

TEST(KitSixAxisJointTest, ProjectionMovesTheSecondBodyBackWithinItsTolerances)
{
    for (bool projection : {false, true})
    {
        // The joint's rows cannot move the body (its scales are zero there) and it is thrown off each step:
        // only projection brings it back within the tolerances.
        SixAxisRig rig;
        // A zero scale makes the box immovably heavy to the joint's solver rows.
        rig.joint->setInvMassScale1(0);
        rig.joint->setInvInertiaScale1(0);
        rig.Motions(kLimited, kLocked, kLocked, kLocked, kLocked, kLocked);
        rig.joint->setLinearLimit(PxJointLinearLimit(0.3f));
        rig.joint->setProjectionLinearTolerance(0.1f);
        rig.joint->setProjectionAngularTolerance(0.2f);
        rig.joint->setConstraintFlag(PxConstraintFlag::ePROJECTION, projection);
        float farthest = 0, mostTurned = 0;
        for (int i = 0; i < 10; ++i)
        {
            const PxTransform pose = rig.box->getGlobalPose();
            rig.box->setGlobalPose(
                PxTransform(pose.p + PxVec3(1.5f, 1.0f, 0), AboutAxis(PxVec3(0, 0, 1), 1.2f) * pose.q));
            rig.kit.Step();
            const PxVec3 p = rig.box->getGlobalPose().p;
            // Distance from the allowed segment x in [-0.3, 0.3], y = z = 0.
            const float dx = std::max(std::fabs(p.x) - 0.3f, 0.0f);
            farthest = std::max(farthest, std::sqrt(dx * dx + p.y * p.y + p.z * p.z));
            // Rounding can leave w slightly above 1, where acos gives NaN, so it is capped. The
            // absolute value picks the shorter of the two equivalent turns.
            const float w = std::min(std::fabs(rig.box->getGlobalPose().q.w), 1.0f);
            mostTurned = std::max(mostTurned, 2 * std::acos(w));
            if (projection)
            {
                EXPECT_LE(farthest, 0.1f + 1e-4f) << "step " << i;
                EXPECT_LE(mostTurned, 0.2f + 1e-3f) << "step " << i;
            }
        }
        if (!projection)
        {
            // Without projection the box must stay clearly outside both tolerances; otherwise the
            // bounds checked above would prove nothing about projection.
            EXPECT_GT(farthest, 0.3f);
            EXPECT_GT(mostTurned, 0.4f);
        }
    }
}

TEST(KitSixAxisJointTest, TheSixAxisRecordsReadBackAsSetAndRefuseWhatIsNotValid)
{
    SixAxisRig rig;
    PxD6Joint& joint = *rig.joint;
    // A new joint: the cone a quarter turn each way, projection far off.
    EXPECT_EQ(1.5707964f, joint.getSwingLimit().yAngle);
    EXPECT_EQ(1.5707964f, joint.getSwingLimit().zAngle);
    EXPECT_EQ(1e10f, joint.getProjectionLinearTolerance());
    const float nan = std::nanf("");
    PxJointLinearLimit linear(0.25f, 0.01f);
    linear.restitution = 0.3f;
    linear.stiffness = 7;
    joint.setLinearLimit(linear);
    PxJointLimitCone cone(0.4f, 0.9f, 0.02f);
    cone.damping = 2;
    joint.setSwingLimit(cone);
    joint.setDriveVelocity(PxVec3(1, 2, 3), PxVec3(4, 5, 6));
    // Three different numbers, so fields stored in the wrong order would show.
    joint.setDrive(PxD6Drive::eSLERP, PxD6JointDrive(3, 4, 5));
    joint.setProjectionLinearTolerance(0.05f);
    joint.setProjectionAngularTolerance(0.5f);
    joint.setMotion(PxD6Axis::eSWING2, kLimited);

    // Refused: each leaves the record as it was.
    joint.setLinearLimit(PxJointLinearLimit(-1));
    joint.setLinearLimit(PxJointLinearLimit(nan));
    joint.setSwingLimit(PxJointLimitCone(0, 0.5f));
    // 3.2 is just over pi; the line before tries the other end, an angle of zero.
    joint.setSwingLimit(PxJointLimitCone(0.5f, 3.2f));
    joint.setSwingLimit(PxJointLimitCone(nan, 0.5f));
    // Only one component is NaN, yet the whole call must be refused: the spin has to stay (4, 5,
    // 6) and not become zero.
    joint.setDriveVelocity(PxVec3(nan, 0, 0), PxVec3(0, 0, 0));
    joint.setDrive(PxD6Drive::eSLERP, PxD6JointDrive(-1, 0, 0));
    // Six is one past the last drive, as it is one past the last axis in the setMotion call below.
    joint.setDrive(PxD6Drive::Enum(6), PxD6JointDrive(1, 1, 1));
    joint.setProjectionLinearTolerance(-0.1f);
    joint.setProjectionAngularTolerance(4.0f);
    joint.setMotion(PxD6Axis::Enum(6), kFree);

    EXPECT_EQ(0.25f, joint.getLinearLimit().value);
    EXPECT_EQ(0.01f, joint.getLinearLimit().contactDistance);
    EXPECT_EQ(0.3f, joint.getLinearLimit().restitution);
    EXPECT_EQ(7.0f, joint.getLinearLimit().stiffness);
    EXPECT_EQ(0.4f, joint.getSwingLimit().yAngle);
    EXPECT_EQ(0.9f, joint.getSwingLimit().zAngle);
    EXPECT_EQ(2.0f, joint.getSwingLimit().damping);
    PxVec3 velocity, spin;
    joint.getDriveVelocity(velocity, spin);
    EXPECT_TRUE(velocity == PxVec3(1, 2, 3));
    EXPECT_TRUE(spin == PxVec3(4, 5, 6));
    EXPECT_EQ(3.0f, joint.getDrive(PxD6Drive::eSLERP).stiffness);
    EXPECT_EQ(5.0f, joint.getDrive(PxD6Drive::eSLERP).forceLimit);
    // Setting the slerp drive must not spill over into another drive's record.
    EXPECT_EQ(0.0f, joint.getDrive(PxD6Drive::eX).stiffness);
    EXPECT_EQ(0.05f, joint.getProjectionLinearTolerance());
    EXPECT_EQ(0.5f, joint.getProjectionAngularTolerance());
    EXPECT_EQ(kLimited, joint.getMotion(PxD6Axis::eSWING2));
}

} // namespace kit_six_axis_tests
