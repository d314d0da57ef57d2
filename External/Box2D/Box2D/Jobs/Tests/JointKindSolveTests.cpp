// The 2D world's other joint kinds solved in its own islands: the rope's maximum length after every position
// solve, a rigid distance, the prismatic axis with its limit and motor, the weld, friction and motor joints'
// limited pushes and the mouse joint's pull, each with a live setter acting on a running joint.

#include "External/Box2D/Box2D/Jobs/Tests/World2DTestScenes.h"

#include "External/Box2D/Box2D/Jobs/WorldTuning2D.h"
#include "External/Box2D/Box2D/Jobs/b2DistanceJoint.h"
#include "External/Box2D/Box2D/Jobs/b2FrictionJoint.h"
#include "External/Box2D/Box2D/Jobs/b2MouseJoint.h"
#include "External/Box2D/Box2D/Jobs/b2PrismaticJoint.h"
#include "External/Box2D/Box2D/Jobs/b2WeldJoint.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva2d
{
namespace
{
constexpr float kDt = 0.02f;

template <class Joint, class Def> Joint* Join(b2World& world, Def& def, b2Body* a, b2Body* b)
{
    def.bodyA = a;
    def.bodyB = b;
    return static_cast<Joint*>(world.CreateJoint(&def));
}

void StepFor(b2World& world, int steps)
{
    for (int i = 0; i < steps; ++i)
        world.Step(kDt, 8, 3);
}
} // namespace

TEST(World2DJointKinds, RopeHoldsItsMaximumLengthAfterEveryStepAndNeverPushes)
{
    b2World world(b2Vec2(0.0f, -9.81f));
    b2Body* pivot = AddBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f));
    // Starts slack, beside the pivot: it falls freely until the rope goes taut, then swings on it.
    b2Body* bob = AddBoxBody(world, b2_dynamicBody, b2Vec2(1.5f, 0.0f), 0.1f);
    bob->SetSleepingAllowed(false);
    b2RopeJointDef def;
    def.localAnchorA = b2Vec2(0.0f, 0.0f);
    def.localAnchorB = b2Vec2(0.0f, 0.0f);
    def.maxLength = 2.0f;
    b2RopeJoint* rope = Join<b2RopeJoint>(world, def, pivot, bob);
    ASSERT_NE(nullptr, rope);
    StepFor(world, 5);
    // Slack: free fall, no pull inwards.
    EXPECT_NEAR(1.5f, bob->GetPosition().x, 1e-4f);
    EXPECT_NEAR(-0.5f * 9.81f * 0.01f, bob->GetPosition().y, 0.01f);
    float longest = 0.0f;
    for (int i = 0; i < 300; ++i)
    {
        world.Step(kDt, 8, 3);
        longest = std::max(longest, bob->GetPosition().Length());
        ASSERT_LE(bob->GetPosition().Length(), 2.0f + kLinearSlop2D) << i;
    }
    EXPECT_GT(longest, 2.0f - kLinearSlop2D);
    // A shorter rope set live pulls the bob in.
    rope->SetMaxLength(1.0f);
    StepFor(world, 100);
    EXPECT_LE(bob->GetPosition().Length(), 1.0f + kLinearSlop2D);
}

TEST(World2DJointKinds, DistanceJointKeepsItsLengthBothWaysAndALiveLengthActs)
{
    b2World world(b2Vec2(0.0f, -9.81f));
    b2Body* pivot = AddBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f));
    // Closer than the length: the joint pushes the bob out to it.
    b2Body* bob = AddBoxBody(world, b2_dynamicBody, b2Vec2(1.0f, 0.0f), 0.1f);
    bob->SetSleepingAllowed(false);
    b2DistanceJointDef def;
    def.length = 1.5f;
    b2DistanceJoint* joint = Join<b2DistanceJoint>(world, def, pivot, bob);
    StepFor(world, 10);
    for (int i = 0; i < 200; ++i)
    {
        world.Step(kDt, 8, 3);
        ASSERT_NEAR(1.5f, bob->GetPosition().Length(), 0.02f) << i;
    }
    EXPECT_GT(joint->GetReactionForce(1.0f / kDt).Length(), 0.0f);
    joint->SetLength(1.0f);
    StepFor(world, 100);
    EXPECT_NEAR(1.0f, bob->GetPosition().Length(), 0.02f);
}

TEST(World2DJointKinds, PrismaticJointSlidesOnItsAxisWithinItsLimitAndDrivesAtItsMotorSpeed)
{
    b2World world(b2Vec2(0.0f, -9.81f));
    b2Body* ground = AddBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f));
    b2Body* slider = AddBoxBody(world, b2_dynamicBody, b2Vec2(0.0f, 2.0f), 0.25f);
    b2PrismaticJointDef def;
    def.localAnchorA = b2Vec2(0.0f, 2.0f);
    def.localAxisA = b2Vec2(2.0f, 0.0f);
    def.enableLimit = true;
    def.lowerTranslation = -1.0f;
    def.upperTranslation = 1.0f;
    b2PrismaticJoint* joint = Join<b2PrismaticJoint>(world, def, ground, slider);
    slider->SetLinearVelocity(b2Vec2(5.0f, 0.0f));
    slider->SetAngularVelocity(3.0f);
    float furthest = 0.0f;
    for (int i = 0; i < 100; ++i)
    {
        world.Step(kDt, 8, 3);
        furthest = std::max(furthest, joint->GetJointTranslation());
        // Held on the axis against gravity and not turning.
        ASSERT_NEAR(2.0f, slider->GetPosition().y, kLinearSlop2D) << i;
        ASSERT_NEAR(0.0f, slider->GetAngle(), kAngularSlop2D) << i;
    }
    EXPECT_LE(furthest, 1.0f + kLinearSlop2D);
    EXPECT_NEAR(1.0f, joint->GetJointTranslation(), kLinearSlop2D);

    // The motor drives it back at its speed; a limit turned off lets it past.
    joint->EnableLimit(false);
    joint->EnableMotor(true);
    joint->SetMaxMotorForce(10000.0f);
    joint->SetMotorSpeed(-2.0f);
    StepFor(world, 5);
    EXPECT_NEAR(-2.0f, slider->GetLinearVelocity().x, 0.01f);
    StepFor(world, 45);
    EXPECT_LT(joint->GetJointTranslation(), -1.0f);
    // A live limit stops it at once.
    joint->SetLimits(-1.2f, 0.0f);
    joint->EnableLimit(true);
    StepFor(world, 50);
    EXPECT_NEAR(-1.2f, joint->GetJointTranslation(), kLinearSlop2D);
}

TEST(World2DJointKinds, WeldJointHoldsABodyOutFromTheGround)
{
    b2World world(b2Vec2(0.0f, -9.81f));
    b2Body* ground = AddBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f));
    b2Body* arm = AddBoxBody(world, b2_dynamicBody, b2Vec2(1.0f, 0.0f), 0.25f);
    arm->SetSleepingAllowed(false);
    b2WeldJointDef def;
    def.localAnchorA = b2Vec2(0.5f, 0.0f);
    def.localAnchorB = b2Vec2(-0.5f, 0.0f);
    b2WeldJoint* weld = Join<b2WeldJoint>(world, def, ground, arm);
    StepFor(world, 100);
    EXPECT_NEAR(1.0f, arm->GetPosition().x, 0.01f);
    EXPECT_NEAR(0.0f, arm->GetPosition().y, 0.01f);
    EXPECT_NEAR(0.0f, arm->GetAngle(), 0.01f);
    // The weld holds the arm's weight and its moment about the anchor.
    const float weight = arm->GetMass() * 9.81f;
    EXPECT_NEAR(weight, weld->GetReactionForce(1.0f / kDt).y, 0.02f * weight);
    EXPECT_NEAR(0.5f * weight, weld->GetReactionTorque(1.0f / kDt), 0.02f * weight);
    // A soft angle lets the arm sag while its anchor stays.
    weld->SetFrequency(1.0f);
    weld->SetDampingRatio(1.0f);
    StepFor(world, 100);
    EXPECT_LT(arm->GetAngle(), -0.05f);
    EXPECT_NEAR(0.5f, arm->GetWorldPoint(b2Vec2(-0.5f, 0.0f)).x, 0.01f);
}

TEST(World2DJointKinds, FrictionJointSlowsABodyByItsMaximumForceAndTorque)
{
    b2World world(b2Vec2(0.0f, 0.0f));
    b2Body* ground = AddBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f));
    b2Body* puck = AddBoxBody(world, b2_dynamicBody, b2Vec2(0.0f, 0.0f), 0.5f);
    b2FrictionJointDef def;
    def.maxForce = 2.0f;
    def.maxTorque = 0.1f;
    b2FrictionJoint* friction = Join<b2FrictionJoint>(world, def, ground, puck);
    puck->SetLinearVelocity(b2Vec2(3.0f, 4.0f));
    puck->SetAngularVelocity(2.0f);
    StepFor(world, 50);
    const float mass = puck->GetMass(), inertia = puck->GetInertia();
    // One second of a constant opposing force and torque.
    EXPECT_NEAR(5.0f - 2.0f / mass, puck->GetLinearVelocity().Length(), 0.01f);
    EXPECT_NEAR(0.6f, puck->GetLinearVelocity().x / puck->GetLinearVelocity().Length(), 1e-3f);
    EXPECT_NEAR(2.0f - 0.1f / inertia, puck->GetAngularVelocity(), 0.01f);
    // Enough force set live stops it within a step.
    friction->SetMaxForce(1000.0f);
    friction->SetMaxTorque(1000.0f);
    StepFor(world, 1);
    EXPECT_NEAR(0.0f, puck->GetLinearVelocity().Length(), 1e-3f);
    EXPECT_NEAR(0.0f, puck->GetAngularVelocity(), 1e-3f);
}

TEST(World2DJointKinds, MotorJointMovesABodyToItsOffsetsAndFollowsLiveOffsets)
{
    b2World world(b2Vec2(0.0f, 0.0f));
    b2Body* ground = AddBody(world, b2_staticBody, b2Vec2(1.0f, 0.0f));
    b2Body* body = AddBoxBody(world, b2_dynamicBody, b2Vec2(0.0f, 0.0f), 0.5f);
    b2MotorJointDef def;
    def.linearOffset = b2Vec2(2.0f, 1.0f);
    def.angularOffset = 0.5f;
    def.maxForce = 1000.0f;
    def.maxTorque = 1000.0f;
    b2MotorJoint* motor = Join<b2MotorJoint>(world, def, ground, body);
    StepFor(world, 100);
    EXPECT_NEAR(3.0f, body->GetPosition().x, 0.01f);
    EXPECT_NEAR(1.0f, body->GetPosition().y, 0.01f);
    EXPECT_NEAR(0.5f, body->GetAngle(), 0.01f);
    motor->SetLinearOffset(b2Vec2(-1.0f, 0.0f));
    motor->SetAngularOffset(0.0f);
    StepFor(world, 100);
    EXPECT_NEAR(0.0f, body->GetPosition().x, 0.01f);
    EXPECT_NEAR(0.0f, body->GetAngle(), 0.01f);
    // A small maximum force bounds the push: 1 N for 0.2 s from rest.
    motor->SetMaxForce(1.0f);
    motor->SetLinearOffset(b2Vec2(9.0f, 0.0f));
    StepFor(world, 10);
    EXPECT_NEAR(0.2f / body->GetMass(), body->GetLinearVelocity().x, 0.01f);
}

TEST(World2DJointKinds, MouseJointPullsItsAnchorToTheTargetWithinItsForce)
{
    b2World world(b2Vec2(0.0f, -9.81f));
    b2Body* ground = AddBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f));
    b2Body* body = AddBoxBody(world, b2_dynamicBody, b2Vec2(0.0f, 0.0f), 0.5f);
    b2MouseJointDef def;
    def.target = b2Vec2(2.0f, 3.0f);
    def.localAnchorB = b2Vec2(0.5f, 0.0f);
    def.maxForce = 1000.0f;
    def.frequencyHz = 5.0f;
    def.dampingRatio = 1.0f;
    b2MouseJoint* mouse = Join<b2MouseJoint>(world, def, ground, body);
    StepFor(world, 150);
    // The anchor hangs at the target, a little below it under the body's weight.
    const b2Vec2 anchor = body->GetWorldPoint(b2Vec2(0.5f, 0.0f));
    EXPECT_NEAR(2.0f, anchor.x, 0.05f);
    EXPECT_NEAR(3.0f, anchor.y, 0.05f);
    mouse->SetTarget(b2Vec2(-2.0f, 3.0f));
    StepFor(world, 150);
    EXPECT_NEAR(-2.0f, body->GetWorldPoint(b2Vec2(0.5f, 0.0f)).x, 0.05f);
    // Too weak to hold the weight, it lets the body fall.
    mouse->SetMaxForce(0.1f * body->GetMass() * 9.81f);
    StepFor(world, 50);
    EXPECT_LT(body->GetWorldPoint(b2Vec2(0.5f, 0.0f)).y, 1.0f);
}
} // namespace zorva2d
