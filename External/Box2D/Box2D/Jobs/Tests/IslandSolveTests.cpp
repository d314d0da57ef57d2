/*
 * Steps small worlds and checks which contacts enter an island and when a stack of bodies falls
 * asleep. The kinematic test looks for contacts that exist but are never solved. The stack test
 * follows the sleep times from step to step, since a sleeping body no longer shows how long it was
 * still.
 */
#include "External/Box2D/Box2D/Jobs/Tests/World2DTestScenes.h"

#include "External/Box2D/Box2D/Jobs/b2Contact.h"
#include "External/Box2D/Box2D/Jobs/WorldTuning2D.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zorva2d
{
TEST(World2DIslands, KinematicContactsNeverJoinAnIsland)
{
    b2World world(b2Vec2(0.0f, 0.0f));
    AddBoxBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f), 1.0f);
    // The half extents are 1 and the centres lie less than 2 apart on both axes, so the boxes
    // overlap pairwise: 3 contacts, none with a dynamic body to push.
    b2Body* k1 = AddBoxBody(world, b2_kinematicBody, b2Vec2(0.0f, 1.5f), 1.0f);
    b2Body* k2 = AddBoxBody(world, b2_kinematicBody, b2Vec2(1.0f, 1.5f), 1.0f);
    k1->SetAngularVelocity(1.0f);
    k2->SetLinearVelocity(b2Vec2(2.0f, 0.0f));
    RecordingListener listener;
    world.SetContactListener(&listener);
    for (int i = 0; i < 5; ++i)
        world.Step(0.02f, 8, 3);
    EXPECT_EQ(world.GetContactCount(), 3);
    EXPECT_EQ(listener.postSolves, 0);
    EXPECT_NEAR(k1->GetAngle(), 0.1f, 1e-5f);
    EXPECT_NEAR(k2->GetPosition().x, 1.2f, 1e-5f);
    for (b2Contact* c = world.GetContactList(); c; c = c->GetNext())
        EXPECT_EQ(c->m_flags & b2Contact::e_islandFlag, 0u);
}

TEST(World2DIslands, StackOfTenSettlesAndSleepsTogether)
{
    b2World world(b2Vec2(0.0f, -9.81f));
    b2Body* ground = AddBody(world, b2_staticBody, b2Vec2(0.0f, -1.0f));
    AddBox(ground, 20.0f, 1.0f);
    std::vector<b2Body*> boxes;
    for (int i = 0; i < 10; ++i)
        boxes.push_back(AddBoxBody(world, b2_dynamicBody, b2Vec2(0.0f, 0.5f + 1.0f * float(i)), 0.5f));
    const float timeToSleep = GetWorldStepValues2D().timeToSleep;
    int asleepAt = -1;
    float minSleepTime = 0.0f;
    for (int step = 0; step < 2000 && asleepAt < 0; ++step)
    {
        world.Step(0.02f, 8, 3);
        int awake = 0;
        for (b2Body* b : boxes)
            awake += b->IsAwake() ? 1 : 0;
        // All or none: the island is put to rest as a whole.
        ASSERT_TRUE(awake == 0 || awake == 10) << "step " << step;
        if (awake == 0)
        {
            asleepAt = step;
            // The slowest body had been still for the sleep time, counting this step.
            EXPECT_GE(minSleepTime + 0.02f, timeToSleep - 1e-4f);
            break;
        }
        // Saved for the next pass, because the sleep time is back at zero once the bodies sleep.
        minSleepTime = boxes[0]->m_sleepTime;
        for (b2Body* b : boxes)
            minSleepTime = std::min(minSleepTime, b->m_sleepTime);
    }
    // Steps count from 0: a sleep time of 0.5 s would take 25 steps, so index 24 at the earliest.
    // A stack that never slept leaves -1 and fails here.
    ASSERT_GE(asleepAt, int(timeToSleep / 0.02f) - 1);
    for (b2Body* b : boxes)
    {
        EXPECT_EQ(b->GetLinearVelocity().x, 0.0f);
        EXPECT_EQ(b->m_sleepTime, 0.0f);
        EXPECT_NEAR(b->GetPosition().x, 0.0f, 0.05f);
    }
    EXPECT_NEAR(boxes.back()->GetPosition().y, 9.5f, 0.2f);
}
} // namespace zorva2d
