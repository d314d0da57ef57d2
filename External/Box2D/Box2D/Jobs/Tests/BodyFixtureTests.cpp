/*
 * Checks how a body's mass data comes from its fixtures and its owner, and when moving or creating
 * a body affects contacts and sleep. The tests build their own b2World, add bodies through the
 * scene helpers and read the results back. The owner passed to AddBody works both ways: it
 * supplies overrides and receives the computed mass, so it must be filled in before the mass is
 * recomputed.
 */
#include "External/Box2D/Box2D/Jobs/Tests/World2DTestScenes.h"

#include "External/Box2D/Box2D/Jobs/b2Contact.h"

#include <gtest/gtest.h>

namespace zorva2d
{
TEST(World2DBody, MasslessFixturesGiveMassOneBeforeOwnerOverrides)
{
    b2World world(b2Vec2(0.0f, -10.0f));
    // Both cases add up to no mass: the first has zero density, the second is a sensor, whose
    // density of 5 is not counted. The body then falls back to mass 1.
    struct Case
    {
        float density;
        bool sensor;
    } cases[] = {{0.0f, false}, {5.0f, true}};
    for (const Case& c : cases)
    {
        TestBodyOwner owner;
        owner.autoMass = true;
        b2Body* body = AddBody(world, b2_dynamicBody, b2Vec2(0.0f, 0.0f), true, &owner);
        AddBox(body, 1.0f, 1.0f, c.density, c.sensor);
        body->ResetMassData();
        EXPECT_FLOAT_EQ(body->GetMass(), 1.0f);
        EXPECT_FLOAT_EQ(owner.mass, 1.0f);
        // Without automatic mass the owner's mass is the body's.
        owner.autoMass = false;
        owner.mass = 3.0f;
        body->ResetMassData();
        EXPECT_FLOAT_EQ(body->GetMass(), 3.0f);
    }
}

TEST(World2DBody, AutomaticMassIsClampedAndWrittenToTheOwner)
{
    b2World world(b2Vec2(0.0f, -10.0f));
    struct Case
    {
        float density;
        // With an area of 4 the raw masses are 0.00001, 2000000 and 8, so the first is raised to
        // the lower limit, the second is cut to the upper one and the third is kept.
        float mass;
    } cases[] = {{0.0000025f, 0.0001f}, {500000.0f, 1000000.0f}, {2.0f, 8.0f}};
    for (const Case& c : cases)
    {
        TestBodyOwner owner;
        owner.autoMass = true;
        b2Body* body = AddBody(world, b2_dynamicBody, b2Vec2(0.0f, 0.0f), true, &owner);
        AddBox(body, 1.0f, 1.0f, c.density); // area 4
        // No ResetMassData call comes first, because adding the fixture already updates the mass.
        EXPECT_FLOAT_EQ(body->GetMass(), c.mass);
        EXPECT_FLOAT_EQ(owner.mass, c.mass);
        EXPECT_FLOAT_EQ(body->GetFixtureList()->GetMassData().area, 4.0f);
        EXPECT_GT(owner.massChanges, 0);
    }
}

TEST(World2DBody, OwnerInertiaAndCentreOverrideTheFixtures)
{
    b2World world(b2Vec2(0.0f, -10.0f));
    TestBodyOwner owner;
    owner.mass = 2.0f;
    b2Body* body = AddBody(world, b2_dynamicBody, b2Vec2(0.0f, 0.0f), true, &owner);
    AddBox(body, 1.0f, 1.0f, 1.0f);
    // The fixtures' inertia about the centre, scaled to the owner's mass: (4 * 8/12) * 2 / 4.
    EXPECT_NEAR(body->m_I, 4.0f * 8.0f / 12.0f * 2.0f / 4.0f, 1e-5f);
    owner.hasInertia = true;
    owner.inertia = 7.0f;
    owner.hasCentre = true;
    owner.centre = b2Vec2(0.5f, 0.0f);
    body->ResetMassData();
    // The given inertia is used as it stands: a centre 0.5 off the origin adds or removes no mass
    // * distance squared term, here 2 * 0.25 = 0.5.
    EXPECT_FLOAT_EQ(body->m_I, 7.0f);
    EXPECT_FLOAT_EQ(body->GetLocalCenter().x, 0.5f);
    body->SetFixedRotation(true);
    EXPECT_EQ(body->m_invI, 0.0f);
    EXPECT_FLOAT_EQ(body->GetMass(), 2.0f);
}

TEST(World2DBody, SetTransformLeavesContactsToTheNextSearch)
{
    b2World world(b2Vec2(0.0f, 0.0f));
    AddBoxBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f), 1.0f);
    b2Body* box = AddBoxBody(world, b2_dynamicBody, b2Vec2(10.0f, 0.0f), 1.0f);
    world.Step(0.02f, 8, 3);
    EXPECT_EQ(world.GetContactCount(), 0);
    // The boxes now overlap by 0.5 (half sizes 1 + 1, centres 1.5 apart), but the contact has to
    // wait for the pair search in the next step.
    box->SetTransform(b2Vec2(0.0f, 1.5f), 0.0f);
    EXPECT_EQ(world.GetContactCount(), 0);
    world.Step(0.02f, 8, 3);
    EXPECT_EQ(world.GetContactCount(), 1);
}

TEST(World2DBody, BodyCreatedAsleepIsNotWokenByANewContactBeforeTheSolve)
{
    b2World world(b2Vec2(0.0f, 0.0f));
    AddBoxBody(world, b2_staticBody, b2Vec2(0.0f, -5.0f), 1.0f);
    world.Step(0.02f, 8, 3);
    b2Body* sleeper = AddBoxBody(world, b2_dynamicBody, b2Vec2(0.0f, 0.0f), 1.0f, false);
    AddBoxBody(world, b2_dynamicBody, b2Vec2(0.0f, 1.5f), 1.0f);
    EXPECT_FALSE(sleeper->IsAwake());

    struct AwakeAtBegin : b2ContactListener
    {
        b2Body* body = nullptr;
        int begins = 0;
        // Starts true, so the check below passes only if BeginContact ran and found the body
        // asleep.
        bool awakeAtBegin = true;
        void BeginContact(b2Contact*) override
        {
            ++begins;
            awakeAtBegin = body->IsAwake();
        }
    } listener;
    listener.body = sleeper;
    world.SetContactListener(&listener);
    world.Step(0.0f, 8, 3); // new-contact search and collide only
    EXPECT_EQ(listener.begins, 1);
    EXPECT_FALSE(listener.awakeAtBegin);
    EXPECT_FALSE(sleeper->IsAwake());
    // The discrete solve's island search reaches it through the touching contact.
    world.Step(0.02f, 8, 3);
    EXPECT_TRUE(sleeper->IsAwake());
}
} // namespace zorva2d
