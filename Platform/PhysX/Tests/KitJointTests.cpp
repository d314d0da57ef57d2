/*
 * Checks the kit's joints by placing one or two boxes, joining them to each other or, through a
 * null actor, to the world, and comparing the state after some steps with values worked out by
 * hand. Those values rest on the support header's 0.02 s step and boxes of mass 1. Tests that loop
 * over cases build a new JointKit in each pass, so no motion or break record carries over. Gravity
 * is passed as zero where it would disturb the expected motion and kept where the weight is the
 * load.
 */
#include "Modules/Physics/PhysXGlue.h"
#include "PhysX/PxJoint.h"
#include "PhysX/PxPhysics.h"
#include "Platform/PhysX/Tests/KitJointSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kit_joint_tests
{
using namespace physx;
using namespace kit_joint_support;

TEST(KitJointTest, AFixedJointHoldsItsBodyMeasuresTheForceAndBreaksAboveItsLimit)
{
    JointKit kit;
    PxRigidDynamic* box = kit.Box(PxVec3(0, 0, 0));
    PxFixedJoint* joint = kit.Keep(PxFixedJointCreate(*kit.physics, box, PxTransform(), nullptr, PxTransform()));
    ASSERT_NE(nullptr, joint);
    EXPECT_EQ(PxU32(PxJointConcreteType::eFIXED), joint->getConcreteType());
    kit.Step(50);
    EXPECT_NEAR(0.0f, box->getGlobalPose().p.y, 0.01f);
    PxVec3 force, torque;
    joint->getConstraint()->getForce(force, torque);
    // The joint carries the whole weight, 1 * 9.81, and reports it as an upward force. The box
    // hangs at its centre, so no torque goes with it.
    EXPECT_NEAR(9.81f, force.y, 0.1f);
    EXPECT_NEAR(0.0f, torque.magnitude(), 0.05f);
    EXPECT_TRUE(kit.breaks.broken.empty());

    // The standing load of 9.81 is above 5, so the very next step breaks the joint; the largest
    // float leaves torque without a limit.
    joint->setBreakForce(5.0f, 3.4028235e38f);
    kit.Step();
    EXPECT_TRUE(joint->getConstraintFlags().isSet(PxConstraintFlag::eBROKEN));
    ASSERT_EQ(1u, kit.breaks.broken.size());
    // The report refers to the joint by its PxJoint address, so the comparison is made on the base
    // pointer, not the derived one.
    EXPECT_EQ(static_cast<PxJoint*>(joint), kit.breaks.broken[0].externalReference);
    EXPECT_EQ(joint->getConstraint(), kit.breaks.broken[0].constraint);
    EXPECT_EQ(PxU32(PxJointConcreteType::eFIXED), kit.breaks.broken[0].type);
    kit.Step(10);
    // Ten steps of free fall cover about 0.5 * 9.81 * 0.2 * 0.2 = 0.196, well past 0.1. The count
    // below stays at one because a broken joint is not reported again.
    EXPECT_LT(box->getGlobalPose().p.y, -0.1f);
    EXPECT_EQ(1u, kit.breaks.broken.size());
}

TEST(KitJointTest, ABreakTorqueBreaksOnlyATwistedJoint)
{
    JointKit kit;
    PxRigidDynamic* box = kit.Box(PxVec3(0, 0, 0));
    PxFixedJoint* joint = kit.Keep(PxFixedJointCreate(*kit.physics, box, PxTransform(), nullptr, PxTransform()));
    // Force is unlimited here, so the weight alone cannot break the joint, and the first 20 steps
    // prove that the torque limit ignores it.
    joint->setBreakForce(3.4028235e38f, 5.0f);
    kit.Step(20);
    EXPECT_FALSE(joint->getConstraintFlags().isSet(PxConstraintFlag::eBROKEN));
    // The torque lasts for the next step only. The joint has to answer with about 20 to keep the
    // box still, four times its limit.
    box->addTorque(PxVec3(0, 20, 0));
    kit.Step();
    EXPECT_TRUE(joint->getConstraintFlags().isSet(PxConstraintFlag::eBROKEN));
    EXPECT_EQ(1u, kit.breaks.broken.size());
}

TEST(KitJointTest, AJointWithoutReportingBreaksSilently)
{
    JointKit kit;
    PxRigidDynamic* box = kit.Box(PxVec3(0, 0, 0));
    PxFixedJoint* joint = kit.Keep(PxFixedJointCreate(*kit.physics, box, PxTransform(), nullptr, PxTransform()));
    // Only the callback is switched off; the broken flag must still be set, since it is then the
    // one sign of the break.
    joint->setConstraintFlag(PxConstraintFlag::eREPORTING, false);
    // The weight of 9.81 exceeds a limit of 1, so a single step is enough.
    joint->setBreakForce(1.0f, 1.0f);
    kit.Step();
    EXPECT_TRUE(joint->getConstraintFlags().isSet(PxConstraintFlag::eBROKEN));
    EXPECT_TRUE(kit.breaks.broken.empty());
}

TEST(KitJointTest, MassScalesWeighTheSidesInTheJointOnly)
{
    struct Case
    {
        float scale0;
        // The x velocity both boxes end with. Scale 1 gives J = 2 - J, so 1. Scale 0 makes A
        // immovable to the joint, so B is stopped as well. Scale 3 gives J = 0.5, so 1.5.
        float expected;
    };
    // B leaves A at 2 along the line between them; the joint makes them one by the scaled masses: with scale 3,
    // A counts as a third of its mass and the joint's impulse J gives 3 J = 2 - J.
    for (const Case& c : {Case{1, 1}, Case{0, 0}, Case{3, 1.5f}})
    {
        JointKit kit(PxVec3(0, 0, 0));
        PxRigidDynamic* a = kit.Box(PxVec3(0, 0, 0));
        PxRigidDynamic* b = kit.Box(PxVec3(3, 0, 0));
        // The two frames meet at x 1.5, so the joint starts satisfied with the centres 3 apart,
        // and only B's velocity disturbs it.
        PxFixedJoint* joint = kit.Keep(
            PxFixedJointCreate(*kit.physics, a, PxTransform(PxVec3(1.5f, 0, 0)), b, PxTransform(PxVec3(-1.5f, 0, 0))));
        joint->setInvMassScale0(c.scale0);
        joint->setInvInertiaScale0(c.scale0);
        b->setLinearVelocity(PxVec3(2, 0, 0));
        kit.Step(30);
        EXPECT_NEAR(c.expected, a->getLinearVelocity().x, 0.05f) << "scale " << c.scale0;
        EXPECT_NEAR(c.expected, b->getLinearVelocity().x, 0.05f) << "scale " << c.scale0;
        EXPECT_NEAR(3.0f, b->getGlobalPose().p.x - a->getGlobalPose().p.x, 0.01f) << "scale " << c.scale0;
    }
}

TEST(KitJointTest, ConnectedActorsCollideOnlyWithCollisionEnabled)
{
    for (bool collide : {false, true})
    {
        JointKit kit(PxVec3(0, 0, 0));
        PxRigidDynamic* a = kit.Box(PxVec3(0, 0, 0));
        PxRigidDynamic* b = kit.Box(PxVec3(3, 0, 0));
        PxDistanceJoint* joint = kit.Keep(PxDistanceJointCreate(*kit.physics, a, PxTransform(), b, PxTransform()));
        // Far beyond any distance reached here, so the joint never pulls and only its collision
        // flag decides the outcome.
        joint->setMaxDistance(100);
        joint->setConstraintFlag(PxConstraintFlag::eCOLLISION_ENABLED, collide);
        b->setLinearVelocity(PxVec3(-5, 0, 0));
        // In 60 steps, 1.2 s, an unhindered B travels 6 and ends near x -3, beyond A. With
        // collision the centres cannot come much closer than 1, the sum of the half sizes.
        kit.Step(60);
        if (collide)
            EXPECT_GT(b->getGlobalPose().p.x, a->getGlobalPose().p.x + 0.9f);
        else
            EXPECT_LT(b->getGlobalPose().p.x, a->getGlobalPose().p.x - 2.0f);
    }
}

TEST(KitJointTest, CollisionSwitchedOnBetweenStepsPushesOverlappingActorsApart)
{
    JointKit kit(PxVec3(0, 0, 0));
    PxRigidDynamic* a = kit.Box(PxVec3(0, 0, 0));
    // Boxes with half size 0.5 and centres 0.5 apart overlap by half their width from the start.
    PxRigidDynamic* b = kit.Box(PxVec3(0.5f, 0, 0));
    PxDistanceJoint* joint = kit.Keep(PxDistanceJointCreate(*kit.physics, a, PxTransform(), b, PxTransform()));
    joint->setMaxDistance(100);
    kit.Step(20);
    EXPECT_NEAR(0.5f, b->getGlobalPose().p.x - a->getGlobalPose().p.x, 1e-3f);
    // The overlap is already there, so no new one begins to trigger contact; the flag change alone
    // must bring the pair to collide.
    joint->setConstraintFlag(PxConstraintFlag::eCOLLISION_ENABLED, true);
    kit.Step(60);
    // Touching boxes are 1 apart; 0.95 leaves room for the slight penetration a solver lets stand.
    EXPECT_GT(b->getGlobalPose().p.x - a->getGlobalPose().p.x, 0.95f);
}

TEST(KitJointTest, ARevoluteAngleIsFrameOneAgainstFrameZeroAboutX)
{
    JointKit kit;
    PxRigidDynamic* box = kit.Box(PxVec3(0, 0, 0));
    // The world holds frame zero and the box frame one, so a positive turn of the box reads as a
    // positive angle. Swapping the two would flip the sign.
    PxRevoluteJoint* joint = kit.Keep(PxRevoluteJointCreate(*kit.physics, nullptr, PxTransform(), box, PxTransform()));
    box->setGlobalPose(PxTransform(PxVec3(0, 0, 0), AboutX(0.4f)));
    // No step has run: the angle, and the velocity below, must follow the actor's current state
    // and not a value cached by the last step.
    EXPECT_NEAR(0.4f, joint->getAngle(), 1e-4f);
    box->setAngularVelocity(PxVec3(-1.5f, 0, 0));
    EXPECT_NEAR(-1.5f, joint->getVelocity(), 1e-4f);
}

// A revolute limit with and without a bounce keeps the kit's sense of angles, limits and drive.
struct RevoluteForm
{
    const char* name;
    float restitution;
};
// The 0.01 only has to differ from zero, since the drive test using this table stays far inside
// its limits and no bounce takes place.
const RevoluteForm kForms[] = {{"plain limit", 0.0f}, {"bouncing limit", 0.01f}};

TEST(KitJointTest, ARevoluteDriveTurnsTheJointAtItsVelocityWithAPlainOrABouncingLimit)
{
    for (const RevoluteForm& form : kForms)
        for (float velocity : {1.0f, -2.0f})
        {
            JointKit kit(PxVec3(0, 0, 0));
            PxRigidDynamic* box = kit.Box(PxVec3(0, -1, 0));
            PxRevoluteJoint* joint =
                kit.Keep(PxRevoluteJointCreate(*kit.physics, nullptr, PxTransform(), box, HangFrame()));
            // Just inside a half turn each way. The limit is enabled but not reached, as the
            // largest angle in this test is about 0.4.
            PxJointAngularLimitPair limit(-3.1f, 3.1f);
            limit.restitution = form.restitution;
            joint->setLimit(limit);
            joint->setRevoluteJointFlag(PxRevoluteJointFlag::eLIMIT_ENABLED, true);
            joint->setRevoluteJointFlag(PxRevoluteJointFlag::eDRIVE_ENABLED, true);
            joint->setDriveVelocity(velocity);
            // Ample for a box of mass 1, so it reaches the drive speed almost at once; a slow
            // start would leave the angle below short.
            joint->setDriveForceLimit(1000);
            kit.Step(10);
            EXPECT_NEAR(velocity, joint->getVelocity(), 0.05f) << form.name;
            // Ten steps are 0.2 s, so -2 should have turned the joint to -0.4.
            EXPECT_NEAR(velocity * 0.2f, joint->getAngle(), 0.05f) << form.name;
            // The body stays on its circle about the axis.
            EXPECT_NEAR(1.0f, box->getGlobalPose().p.magnitude(), 0.01f) << form.name;
        }
}

TEST(KitJointTest, ARevoluteLimitStopsTheSwingAndOnlyABouncingOneBounces)
{
    for (const RevoluteForm& form : {RevoluteForm{"plain limit", 0.0f}, RevoluteForm{"bouncing limit", 0.8f}})
    {
        // The box starts along +z, level with the axis, and falls through positive angles.
        JointKit kit;
        // With the frame at (0, 0, -1) in the box, the pivot falls on the world origin and the
        // starting angle is zero.
        PxRigidDynamic* box = kit.Box(PxVec3(0, 0, 1), 0.2f);
        PxRevoluteJoint* joint =
            kit.Keep(PxRevoluteJointCreate(*kit.physics, nullptr, PxTransform(), box, PxTransform(PxVec3(0, 0, -1))));
        PxJointAngularLimitPair limit(-0.5f, 0.5f);
        limit.restitution = form.restitution;
        joint->setLimit(limit);
        joint->setRevoluteJointFlag(PxRevoluteJointFlag::eLIMIT_ENABLED, true);
        // The 10 is above any angle reached, so the first sample after the hit replaces it.
        float highest = 0, reboundAfterHit = 10;
        bool hit = false;
        for (int i = 0; i < 60; ++i)
        {
            // Steps go one at a time because the peak and the rebound both lie between the start
            // and the end of the run.
            kit.Step();
            const float angle = joint->getAngle();
            highest = std::max(highest, angle);
            // Counted slightly before 0.5, since a bounce may turn the box back between two
            // samples without one landing on the limit. Once set, it stays set.
            hit = hit || angle > 0.45f;
            if (hit)
                reboundAfterHit = std::min(reboundAfterHit, angle);
        }
        EXPECT_TRUE(hit) << form.name;
        EXPECT_LT(highest, 0.56f) << form.name;
        // Leaving at 0.8 of its speed, the box regains 0.64 of the height it fell. That leaves
        // sin(angle) = 0.36 * sin(0.5) = 0.173, an angle near 0.17, so 0.3 allows for stepping
        // error. Without a bounce it stays by the limit.
        if (form.restitution > 0)
            EXPECT_LT(reboundAfterHit, 0.3f) << form.name;
        else
            EXPECT_GT(reboundAfterHit, 0.4f) << form.name;
    }
}

TEST(KitJointTest, ABounceBelowItsThresholdSpeedIsLost)
{
    JointKit kit;
    PxRigidDynamic* box = kit.Box(PxVec3(0, 0, 1), 0.2f);
    PxRevoluteJoint* joint =
        kit.Keep(PxRevoluteJointCreate(*kit.physics, nullptr, PxTransform(), box, PxTransform(PxVec3(0, 0, -1))));
    PxJointAngularLimitPair limit(-0.5f, 0.5f);
    limit.restitution = 0.8f;
    // A fall of sin(0.5) = 0.48 at radius 1 gives at most about 3 rad/s, far below this threshold,
    // so the same 0.8 that bounces in the test above must have no effect.
    limit.bounceThreshold = 100.0f;
    joint->setLimit(limit);
    joint->setRevoluteJointFlag(PxRevoluteJointFlag::eLIMIT_ENABLED, true);
    kit.Step(60);
    EXPECT_NEAR(0.5f, joint->getAngle(), 0.06f);
}

TEST(KitJointTest, SixAxisTwistIsLockedLimitedOrFreeAndItsSpringPullsToTheDrivePose)
{
    JointKit kit(PxVec3(0, 0, 0));
    PxRigidDynamic* box = kit.Box(PxVec3(0, 0, 0));
    PxD6Joint* joint = kit.Keep(PxD6JointCreate(*kit.physics, nullptr, PxTransform(), box, PxTransform()));
    // A new joint locks all six axes, which the spin given next relies on to be stopped.
    for (int axis = 0; axis < 6; ++axis)
        EXPECT_EQ(PxD6Motion::eLOCKED, joint->getMotion(PxD6Axis::Enum(axis)));
    box->setAngularVelocity(PxVec3(2, 0, 0));
    kit.Step(10);
    EXPECT_NEAR(0.0f, joint->getTwist(), 0.02f);

    joint->setMotion(PxD6Axis::eTWIST, PxD6Motion::eFREE);
    // The lock has taken the earlier spin away, so it is given again.
    box->setAngularVelocity(PxVec3(2, 0, 0));
    kit.Step(10);
    // 2 rad/s over ten steps of 0.02 s.
    EXPECT_NEAR(0.4f, joint->getTwist(), 0.05f);

    joint->setMotion(PxD6Axis::eTWIST, PxD6Motion::eLIMITED);
    // The twist enters at about 0.4, inside the range. Twenty free steps would add 0.8 and reach
    // 1.2, so ending at 0.6 is the limit's work.
    joint->setTwistLimit(PxJointAngularLimitPair(-0.2f, 0.6f));
    box->setAngularVelocity(PxVec3(2, 0, 0));
    kit.Step(20);
    EXPECT_NEAR(0.6f, joint->getTwist(), 0.05f);

    // Freed again because the limit's lower end of -0.2 would keep the drive from its target of
    // -0.3.
    joint->setMotion(PxD6Axis::eTWIST, PxD6Motion::eFREE);
    joint->setDrive(PxD6Drive::eTWIST, PxD6JointDrive(40, 8, 3.4028235e38f));
    joint->setDrivePosition(PxTransform(PxVec3(0, 0, 0), AboutX(-0.3f)));
    kit.Step(200);
    EXPECT_NEAR(-0.3f, joint->getTwist(), 0.02f);
    // The linear axes have stayed locked throughout, so changing the twist must not let the box
    // drift.
    EXPECT_NEAR(0.0f, box->getGlobalPose().p.magnitude(), 0.01f);
}

TEST(KitJointTest, ADistanceBandHoldsWhilePulledApartAndPushedTogether)
{
    JointKit kit(PxVec3(0, 0, 0));
    PxRigidDynamic* a = kit.Box(PxVec3(0, 0, 0), 0.1f);
    PxRigidDynamic* b = kit.Box(PxVec3(1.5f, 0, 0), 0.1f);
    PxDistanceJoint* joint = kit.Keep(PxDistanceJointCreate(*kit.physics, a, PxTransform(), b, PxTransform()));
    joint->setMinDistance(1);
    joint->setMaxDistance(2);
    joint->setTolerance(0.025f);
    // Sets both ends of the band together; with only one enabled, one of the two pushes below
    // would go unchecked.
    joint->setDistanceJointFlags(PxDistanceJointFlags(PxDistanceJointFlag::eMAX_DISTANCE_ENABLED) |
                                 PxDistanceJointFlag::eMIN_DISTANCE_ENABLED);
    float longest = 0, shortest = 10;
    for (int i = 0; i < 100; ++i)
    {
        // Pulled apart hard, then pushed together hard.
        const float push = i < 50 ? 200.0f : -200.0f;
        // Applied anew each step because a force lasts for one step. On mass 1 it adds 4 m/s, so
        // unchecked the pair would part by 0.16 in the first step, over six times the tolerance.
        b->addForce(PxVec3(push, 0, 0));
        a->addForce(PxVec3(-push, 0, 0));
        kit.Step();
        longest = std::max(longest, joint->getDistance());
        shortest = std::min(shortest, joint->getDistance());
        // Checked after each step, since a brief excursion would not show in the final distance.
        ASSERT_LE(joint->getDistance(), 2.0f + 0.025f + 1e-3f) << "step " << i;
        ASSERT_GE(joint->getDistance(), 1.0f - 0.025f - 1e-3f) << "step " << i;
    }
    // Shows that both ends were really reached; a joint frozen at its starting distance of 1.5
    // would pass the checks in the loop.
    EXPECT_GT(longest, 1.99f);
    EXPECT_LT(shortest, 1.01f);
}

TEST(KitJointTest, ADistanceSpringHoldsAHangingBodyAtItsWeightOverTheStiffness)
{
    JointKit kit;
    PxRigidDynamic* box = kit.Box(PxVec3(0, -1, 0), 0.1f);
    box->setLinearDamping(0);
    PxDistanceJoint* joint = kit.Keep(PxDistanceJointCreate(*kit.physics, nullptr, PxTransform(), box, PxTransform()));
    joint->setMaxDistance(1);
    joint->setStiffness(100);
    // With mass 1 the swing dies away as exp(-2.5 t), so nothing measurable is left after 300
    // steps, which are 6 s.
    joint->setDamping(5);
    joint->setDistanceJointFlags(PxDistanceJointFlags(PxDistanceJointFlag::eMAX_DISTANCE_ENABLED) |
                                 PxDistanceJointFlag::eSPRING_ENABLED);
    kit.Step(300);
    // Mass 1: the spring stretches by 9.81 / 100 past the band's end.
    EXPECT_NEAR(1.0981f, joint->getDistance(), 0.005f);
}

TEST(KitJointTest, AReleasedActorLeavesItsSideToTheWorld)
{
    JointKit kit;
    PxRigidDynamic* a = kit.Box(PxVec3(0, 0, 0));
    // Made without kit.Box because the test releases this actor itself, and the kit would release
    // it a second time.
    PxRigidDynamic* b = kit.physics->createRigidDynamic(PxTransform(PxVec3(0, 2, 0)));
    b->createShape(PxBoxGeometry(0.5f, 0.5f, 0.5f), *kit.material);
    kit.scene->addActor(*b);
    PxFixedJoint* joint =
        kit.Keep(PxFixedJointCreate(*kit.physics, a, PxTransform(PxVec3(0, 1, 0)), b, PxTransform(PxVec3(0, -1, 0))));
    kit.Step(5);
    // Released while the joint still refers to it. The joint must drop that side to null, and the
    // steps that follow must run with it so.
    b->release();
    PxRigidActor* actors[2] = {nullptr, nullptr};
    joint->getActors(actors[0], actors[1]);
    EXPECT_EQ(a, actors[0]);
    EXPECT_EQ(nullptr, actors[1]);
    kit.Step(5);
    joint->setActors(a, nullptr);
    // Against the world, frame 1 is a world pose. Placing it where a's own frame now lies starts
    // the joint satisfied, so a is held in place and not pulled to the old offset.
    joint->setLocalPose(PxJointActorIndex::eACTOR1, a->getGlobalPose().transform(PxTransform(PxVec3(0, 1, 0))));
    const PxVec3 held = a->getGlobalPose().p;
    kit.Step(20);
    // Gravity acts for 0.4 s, in which a free box would fall about 0.78.
    EXPECT_NEAR(0.0f, (a->getGlobalPose().p - held).magnitude(), 0.02f);
}

TEST(KitJointTest, JointsRefuseNoActorsOneActorTwiceAndBadFrames)
{
    JointKit kit;
    PxRigidDynamic* box = kit.Box(PxVec3(0, 0, 0));
    const float nan = std::nanf("");
    // In turn: no actor at all, the same actor on both sides, a position that is not a number, and
    // a rotation of length zero, which cannot be normalised.
    EXPECT_EQ(nullptr, PxFixedJointCreate(*kit.physics, nullptr, PxTransform(), nullptr, PxTransform()));
    EXPECT_EQ(nullptr, PxRevoluteJointCreate(*kit.physics, box, PxTransform(), box, PxTransform()));
    EXPECT_EQ(nullptr, PxD6JointCreate(*kit.physics, box, PxTransform(PxVec3(nan, 0, 0)), nullptr, PxTransform()));
    EXPECT_EQ(nullptr, PxDistanceJointCreate(*kit.physics, box, PxTransform(PxVec3(0, 0, 0), PxQuat(0, 0, 0, 0)),
                                             nullptr, PxTransform()));
    PxDistanceJoint* joint = kit.Keep(PxDistanceJointCreate(*kit.physics, box, PxTransform(), nullptr, PxTransform()));
    // This and the next three calls pass bad values to a valid joint; the checks below expect the
    // values it had on creation.
    joint->setLocalPose(PxJointActorIndex::eACTOR0, PxTransform(PxVec3(nan, 0, 0)));
    joint->setMaxDistance(-1);
    joint->setInvMassScale1(nan);
    joint->setActors(nullptr, nullptr);
    PxRigidActor* actors[2] = {nullptr, nullptr};
    joint->getActors(actors[0], actors[1]);
    EXPECT_EQ(box, actors[0]);
    EXPECT_EQ(0.0f, joint->getLocalPose(PxJointActorIndex::eACTOR0).p.x);
    EXPECT_EQ(0.0f, joint->getMaxDistance());
    EXPECT_EQ(1.0f, joint->getInvMassScale1());
    // The joint must still simulate after the refused calls.
    kit.Step(3);
}

} // namespace kit_joint_tests
