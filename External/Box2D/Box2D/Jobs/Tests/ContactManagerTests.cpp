/*
 * Checks which fixture pairs get a contact, which contact array they go to, and how contacts are
 * updated, filtered, disabled and destroyed. The scenes place boxes a known overlap or gap apart,
 * then run a world step or call the contact manager directly to isolate one phase. Results are
 * read from the manager's arrays and from listeners, which are installed late so that they count
 * only the events under test.
 */
#include "External/Box2D/Box2D/Jobs/Tests/World2DTestScenes.h"

#include "External/Box2D/Box2D/Jobs/b2Contact.h"

#include <gtest/gtest.h>

namespace zorva2d
{
TEST(World2DContacts, StaticPairsNeverGetAContactKinematicStaticOnesAreNotSolved)
{
    b2World world(b2Vec2(0.0f, 0.0f));
    AddBoxBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f), 1.0f);
    AddBoxBody(world, b2_staticBody, b2Vec2(0.5f, 0.0f), 1.0f);
    world.Step(0.02f, 8, 3);
    EXPECT_EQ(world.GetContactCount(), 0);

    // Overlaps both static boxes, so two contacts begin, yet neither pair has a dynamic body and
    // so no post-solve is reported.
    b2Body* kinematic = AddBoxBody(world, b2_kinematicBody, b2Vec2(0.0f, 1.5f), 1.0f);
    kinematic->SetLinearVelocity(b2Vec2(0.0f, -1.0f));
    RecordingListener listener;
    world.SetContactListener(&listener);
    world.Step(0.02f, 8, 3);
    EXPECT_EQ(world.GetContactCount(), 2);
    EXPECT_EQ(listener.begins, 2);
    EXPECT_EQ(listener.postSolves, 0);
    // Its pose follows its velocity; nothing pushes it.
    EXPECT_NEAR(kinematic->GetPosition().y, 1.5f - 0.02f, 1e-6f);
    EXPECT_TRUE(kinematic->IsAwake());
}

struct DestroyFirstFilter : b2ContactFilter
{
    b2Fixture* rejected = nullptr;
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override { return a != rejected && b != rejected; }
};

// Destroying a contact puts the last one into its slot, so Collide must look at the same index
// again. Moving on would leave that contact without its update, still marked as touching and with
// no end reported.
TEST(World2DContacts, DestroyingSlotIStillUpdatesTheContactMovedThere)
{
    b2World world(b2Vec2(0.0f, 0.0f));
    b2Body* ground = AddBoxBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f), 5.0f);
    (void)ground;
    b2Body* first = AddBoxBody(world, b2_dynamicBody, b2Vec2(-3.0f, 5.5f), 1.0f);
    b2Body* last = AddBoxBody(world, b2_dynamicBody, b2Vec2(3.0f, 5.5f), 1.0f);
    world.Step(0.0f, 8, 3);
    ASSERT_EQ(world.m_contactManager.m_contacts.size(), 2u);
    b2Contact* slot0 = world.m_contactManager.m_contacts[0];
    b2Contact* slot1 = world.m_contactManager.m_contacts[1];
    // The order of the two contacts is not assumed: the body behind slot 0 is looked up, so that
    // the rejected contact is the one whose slot gets refilled.
    b2Fixture* rejected = slot0->GetFixtureA()->GetBody() == first || slot0->GetFixtureB()->GetBody() == first
                              ? first->GetFixtureList()
                              : last->GetFixtureList();
    // Move the kept contact's body out of touch: only an update in this pass notices.
    b2Body* kept = rejected->GetBody() == first ? last : first;
    DestroyFirstFilter filter;
    filter.rejected = rejected;
    world.SetContactFilter(&filter);
    slot0->FlagForFiltering();
    // Lifts the box's underside from 4.5 to 5.05, just clear of the ground's top at 5. The gap is
    // small enough for the broad-phase boxes to overlap still, so this contact is updated and
    // kept, not destroyed.
    kept->SetTransform(kept->GetPosition() + b2Vec2(0.0f, 0.55f), 0.0f);
    RecordingListener listener;
    world.SetContactListener(&listener);
    world.m_contactManager.Collide(world.m_contactManager.m_contacts);
    ASSERT_EQ(world.m_contactManager.m_contacts.size(), 1u);
    EXPECT_EQ(world.m_contactManager.m_contacts[0], slot1);
    EXPECT_EQ(slot1->GetArrayIndex(), 0);
    EXPECT_FALSE(slot1->IsTouching());
    EXPECT_EQ(listener.ends, 2); // the destroyed contact and the updated one
}

TEST(World2DContacts, SensorsWakeSleepingBodiesOnlyFromStaticBodies)
{
    for (b2BodyType sensorType : {b2_dynamicBody, b2_staticBody})
    {
        b2World world(b2Vec2(0.0f, 0.0f));
        b2Body* sleeper = AddBoxBody(world, b2_dynamicBody, b2Vec2(0.0f, 0.0f), 1.0f);
        world.Step(0.02f, 8, 3);
        sleeper->SetAwake(false);
        b2Body* sensorBody = AddBody(world, sensorType, b2Vec2(0.5f, 0.0f));
        AddBox(sensorBody, 1.0f, 1.0f, 1.0f, true);
        // Called directly, so that no solve runs that could wake the sleeper through an island.
        world.m_contactManager.FindNewContacts();
        ASSERT_EQ(world.GetContactCount(), 1);
        EXPECT_EQ(sleeper->IsAwake(), sensorType == b2_staticBody);
    }
}

TEST(World2DContacts, ContinuousArrayIsChosenOnceWhenTheContactIsMade)
{
    b2World world(b2Vec2(0.0f, 0.0f));
    AddBoxBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f), 1.0f);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.bullet = true;
    // Overlaps the static box by 0.1 and the sensor as well, so this one body gets a contact in
    // each array.
    def.position = b2Vec2(0.0f, 1.9f);
    b2Body* bullet = world.CreateBody(&def);
    AddBox(bullet, 1.0f, 1.0f);
    b2Body* sensorBody = AddBody(world, b2_staticBody, b2Vec2(0.0f, 2.0f));
    AddBox(sensorBody, 0.5f, 0.5f, 1.0f, true);
    world.Step(0.02f, 8, 3);
    ASSERT_EQ(world.m_contactManager.m_continuousContacts.size(), 1u);
    EXPECT_EQ(world.m_contactManager.m_contacts.size(), 1u); // the sensor's
    bullet->SetBullet(false);
    world.Step(0.02f, 8, 3);
    ASSERT_EQ(world.m_contactManager.m_continuousContacts.size(), 1u);
    EXPECT_TRUE(world.m_contactManager.m_continuousContacts[0]->IsContinuous());
}

TEST(World2DContacts, KeptDisabledContactReportsTouchingChangesAndStaysDisabled)
{
    b2World world(b2Vec2(0.0f, 0.0f));
    AddBoxBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f), 1.0f);
    b2Body* box = AddBoxBody(world, b2_dynamicBody, b2Vec2(0.0f, 5.0f), 1.0f);
    // A sleeping box would not have its contact with static ground updated, and the later begin
    // and end would go unreported.
    box->SetSleepingAllowed(false);
    world.Step(0.02f, 8, 3);
    // Leaves a gap of 0.05: near enough for a contact to exist, too far for it to touch. The later
    // move to 1.9 overlaps by 0.1 and gives the begin, and the move back gives the end.
    box->SetTransform(b2Vec2(0.0f, 2.05f), 0.0f);
    world.Step(0.02f, 8, 3); // the moved proxy is searched at the end of the discrete solve
    ASSERT_EQ(world.GetContactCount(), 1);
    b2Contact* contact = world.GetContactList();
    contact->SetKeepDisabled(true);
    contact->SetEnabled(false);
    RecordingListener listener;
    world.SetContactListener(&listener);
    box->SetTransform(b2Vec2(0.0f, 1.9f), 0.0f);
    // A zero time step runs the collision update without moving the box, so the distance set above
    // is the one tested.
    world.Step(0.0f, 8, 3);
    EXPECT_EQ(listener.begins, 1);
    EXPECT_FALSE(contact->IsEnabled());
    box->SetTransform(b2Vec2(0.0f, 2.05f), 0.0f);
    world.Step(0.0f, 8, 3);
    EXPECT_EQ(listener.ends, 1);
    EXPECT_FALSE(contact->IsEnabled());
    // A disabled contact is never solved: the box falls through nothing but stays where gravity leaves it.
    EXPECT_EQ(listener.postSolves, 0);
}
} // namespace zorva2d
