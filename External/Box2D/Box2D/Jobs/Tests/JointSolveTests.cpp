// The 2D world's own joints: the revolute joint against the library's in its own world, the motor, the
// limits, the wheel joint holding a body on an axis, jointed bodies that do not collide, and joints going with
// a destroyed body.

#include "External/Box2D/Box2D/Jobs/Tests/World2DTestScenes.h"

#include "External/Box2D/Box2D/Jobs/b2Contact.h"
#include "External/Box2D/Box2D/Jobs/b2RevoluteJoint.h"
#include "External/Box2D/Box2D/Jobs/b2WheelJoint.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_world.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zorva2d
{
namespace
{
constexpr float kStep = 0.02f;
constexpr float kLength = 2.0f;
constexpr float kPi = 3.14159265f;

// Times at which the bob passes under the pivot going left, from successive positions.
struct CrossingClock
{
    float lastX = 0.0f;
    bool started = false;
    std::vector<float> times;
    // Interpolates between the last two positions, so a crossing is timed more finely than one
    // step. With lastX 0.03, x -0.01 and time 1.00, the fraction is 0.25 and the crossing lands at
    // 0.995. A sample exactly at zero counts once, as lastX must be above zero the next time.
    void Sample(float x, float time)
    {
        if (started && lastX > 0.0f && x <= 0.0f)
            times.push_back(time - kStep * x / (x - lastX));
        lastX = x;
        started = true;
    }
    // Crossings are taken in one direction only, so neighbours are a full period apart and n of
    // them span n - 1 periods. Needs at least two times; with one it would divide by zero.
    float Period() const { return (times.back() - times.front()) / float(times.size() - 1); }
};

// The cast leaves a null from CreateJoint null, so a caller can still test for a refused joint.
b2RevoluteJoint* Hinge(b2World& world, b2Body* a, b2Body* b, b2Vec2 anchorA, b2Vec2 anchorB)
{
    b2RevoluteJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.localAnchorA = anchorA;
    def.localAnchorB = anchorB;
    return static_cast<b2RevoluteJoint*>(world.CreateJoint(&def));
}

// Handed over through a joint definition's userData, it counts how often the world reports a joint
// lost along with its body.
struct TestJointOwner final : b2JointOwner
{
    int destroyedWithBody = 0;
    void OnJointDestroyedWithBody(b2Joint*) override { ++destroyedWithBody; }
};
} // namespace

TEST(World2DJoints, PendulumSwingsWithTheLibraryRevoluteJointsPeriod)
{
    CrossingClock ours;
    {
        b2World world(b2Vec2(0.0f, -9.81f));
        b2Body* pivot = AddBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f));
        b2Body* bob = AddBoxBody(world, b2_dynamicBody, b2Vec2(kLength, 0.0f), 0.25f);
        // The bob starts at rest and slows at each end of its swing; sleep must not be able to
        // stop it there.
        bob->SetSleepingAllowed(false);
        ASSERT_NE(nullptr, Hinge(world, pivot, bob, b2Vec2(0.0f, 0.0f), b2Vec2(-kLength, 0.0f)));
        // 600 steps are 12 s. Released level, a 2 m pendulum takes roughly 3.4 s a swing, which
        // leaves room for the three crossings required below.
        for (int i = 1; i <= 600; ++i)
        {
            world.Step(kStep, 8, 3);
            ours.Sample(bob->GetPosition().x, float(i) * kStep);
            // The rod keeps its length.
            ASSERT_NEAR(kLength, bob->GetPosition().Length(), 0.01f) << i;
        }
    }
    // The same scene in the library's world. The leading :: is needed because this namespace has
    // its own classes of the same names.
    CrossingClock library;
    {
        ::b2World world(b2Vec2(0.0f, -9.81f));
        ::b2BodyDef pivotDef;
        ::b2Body* pivot = world.CreateBody(&pivotDef);
        ::b2BodyDef bobDef;
        bobDef.type = ::b2_dynamicBody;
        bobDef.position = b2Vec2(kLength, 0.0f);
        bobDef.allowSleep = false;
        ::b2Body* bob = world.CreateBody(&bobDef);
        b2PolygonShape box;
        box.SetAsBox(0.25f, 0.25f);
        ::b2FixtureDef fixture;
        fixture.shape = &box;
        // Mass cancels out of a pendulum's period, so the comparison rests on the box size and the
        // arm length, not on this density.
        fixture.density = 1.0f;
        bob->CreateFixture(&fixture);
        ::b2RevoluteJointDef def;
        def.bodyA = pivot;
        def.bodyB = bob;
        def.localAnchorA = b2Vec2(0.0f, 0.0f);
        def.localAnchorB = b2Vec2(-kLength, 0.0f);
        world.CreateJoint(&def);
        for (int i = 1; i <= 600; ++i)
        {
            world.Step(kStep, 8, 3);
            library.Sample(bob->GetPosition().x, float(i) * kStep);
        }
    }
    // Period needs several crossings, so too few must end the test before it is called.
    ASSERT_GE(ours.times.size(), 3u);
    ASSERT_GE(library.times.size(), 3u);
    EXPECT_NEAR(library.Period(), ours.Period(), 0.01f * library.Period());
}

TEST(World2DJoints, HingeMotorTurnsItsBodyAtTheMotorSpeed)
{
    b2World world(b2Vec2(0.0f, 0.0f));
    b2Body* ground = AddBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f));
    b2Body* wheel = AddBoxBody(world, b2_dynamicBody, b2Vec2(0.0f, 0.0f), 0.5f);
    b2RevoluteJointDef def;
    def.bodyA = ground;
    def.bodyB = wheel;
    def.enableMotor = true;
    // Radians per second: 90 degrees a second for 50 steps of 0.02 s is 90 degrees in all. The
    // large torque limit lets the wheel reach this speed with almost no angle lost.
    def.motorSpeed = 90.0f * kPi / 180.0f;
    def.maxMotorTorque = 10000.0f;
    world.CreateJoint(&def);
    for (int i = 0; i < 50; ++i)
        world.Step(kStep, 8, 3);
    EXPECT_NEAR(90.0f, wheel->GetAngle() * 180.0f / kPi, 1.0f);
}

TEST(World2DJoints, HingeLimitsHoldTheAngleAndALiveLimitActsAtOnce)
{
    b2World world(b2Vec2(0.0f, -9.81f));
    b2Body* pivot = AddBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f));
    b2Body* bob = AddBoxBody(world, b2_dynamicBody, b2Vec2(kLength, 0.0f), 0.25f);
    b2RevoluteJoint* hinge = Hinge(world, pivot, bob, b2Vec2(0.0f, 0.0f), b2Vec2(-kLength, 0.0f));
    // The arm starts level at angle 0 and gravity turns it towards negative angles, so the lower
    // limit is the one under load.
    hinge->SetLimits(-0.5f, 0.1f);
    hinge->EnableLimit(true);
    float lowest = 0.0f;
    for (int i = 0; i < 200; ++i)
    {
        world.Step(kStep, 8, 3);
        lowest = std::min(lowest, hinge->GetJointAngle());
    }
    // The lowest angle catches an overshoot on impact, which the final angle checked next would
    // miss.
    EXPECT_GE(lowest, -0.5f - 2.0f * kAngularSlop2D);
    EXPECT_NEAR(-0.5f, hinge->GetJointAngle(), 2.0f * kAngularSlop2D);
    // Without the limit it swings on down.
    hinge->EnableLimit(false);
    // From rest at -0.5 the arm gains about 9.81 * cos(0.5) / 2 = 4.3 rad/s², so 0.4 s adds
    // roughly -0.34 and takes it well past -0.7. A bob that fell asleep on the limit must have
    // been woken for this.
    for (int i = 0; i < 20; ++i)
        world.Step(kStep, 8, 3);
    EXPECT_LT(hinge->GetJointAngle(), -0.7f);
}

TEST(World2DJoints, WheelJointToTheGroundKeepsABodyOnItsAxis)
{
    b2World world(b2Vec2(0.0f, -9.81f));
    b2Body* ground = AddBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f));
    b2Body* body = AddBoxBody(world, b2_dynamicBody, b2Vec2(3.0f, 5.0f), 0.5f);
    b2WheelJointDef def;
    def.bodyA = ground;
    def.bodyB = body;
    // The anchor is the body's starting position, so the joint begins with no offset to correct.
    def.localAnchorA = b2Vec2(3.0f, 5.0f);
    def.localAxisA = b2Vec2(0.0f, 1.0f);
    // Zero frequency means no spring, which leaves the body free to slide along the axis.
    def.frequencyHz = 0.0f;
    def.dampingRatio = 0.7f;
    world.CreateJoint(&def);
    // Unhindered, this would carry the body 4 m sideways in the second simulated.
    body->SetLinearVelocity(b2Vec2(4.0f, 0.0f));
    for (int i = 0; i < 50; ++i)
        world.Step(kStep, 8, 3);
    // Pushed sideways, it still falls straight down under gravity.
    EXPECT_NEAR(3.0f, body->GetPosition().x, kLinearSlop2D);
    // The exact fall is 4.905 m. Advancing velocity before position in 50 steps gives about 5.003
    // m, and the tolerance has to cover that difference.
    EXPECT_NEAR(5.0f - 0.5f * 9.81f * 1.0f, body->GetPosition().y, 0.15f);
}

TEST(World2DJoints, JointedBodiesCollideOnlyWhenTheJointSaysSoAndJointsGoWithTheirBody)
{
    for (bool collideConnected : {false, true})
    {
        b2World world(b2Vec2(0.0f, 0.0f));
        b2Body* a = AddBoxBody(world, b2_dynamicBody, b2Vec2(0.0f, 0.0f), 0.5f);
        b2Body* b = AddBoxBody(world, b2_dynamicBody, b2Vec2(0.5f, 0.0f), 0.5f);
        // Goes out of scope before the world does, so the joint pointing at it must be gone by
        // then; destroying b below sees to that.
        TestJointOwner owner;
        b2RevoluteJointDef def;
        def.bodyA = a;
        def.bodyB = b;
        def.collideConnected = collideConnected;
        def.userData = &owner;
        b2Joint* joint = world.CreateJoint(&def);
        ASSERT_NE(nullptr, joint);
        EXPECT_EQ(1, world.GetJointCount());
        // Contacts are found during a step, so the count means nothing before one. The boxes
        // overlap by half their width, and only the joint's flag can keep them from having a
        // contact.
        world.Step(kStep, 8, 3);
        EXPECT_EQ(collideConnected ? 1 : 0, world.GetContactCount()) << collideConnected;

        world.DestroyBody(b);
        EXPECT_EQ(1, owner.destroyedWithBody);
        EXPECT_EQ(0, world.GetJointCount());
        // The surviving body must be unlinked too, or its list would still lead to a destroyed
        // joint.
        EXPECT_EQ(nullptr, a->GetJointList());
    }
    // A joint needs two different bodies.
    b2World world(b2Vec2(0.0f, 0.0f));
    b2Body* a = AddBoxBody(world, b2_dynamicBody, b2Vec2(0.0f, 0.0f), 0.5f);
    b2RevoluteJointDef self;
    self.bodyA = a;
    self.bodyB = a;
    EXPECT_EQ(nullptr, world.CreateJoint(&self));
}
} // namespace zorva2d
