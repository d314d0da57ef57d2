/*
 * Checks rules the world keeps around a step: what a step of zero length still does, how bodies
 * are indexed, what a contact callback is refused and when a box query stops. Each test builds its
 * own world with the shared scene helpers and leaves the job queue and tuning alone.
 */
#include "External/Box2D/Box2D/Jobs/Tests/World2DTestScenes.h"

#include "External/Box2D/Box2D/Jobs/b2Contact.h"

#include <gtest/gtest.h>

namespace zorva2d
{
TEST(World2DStep, ZeroStepCollidesAndClearsForcesButSolvesNothing)
{
    b2World world(b2Vec2(0.0f, -10.0f));
    AddBoxBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f), 1.0f);
    b2Body* box = AddBoxBody(world, b2_dynamicBody, b2Vec2(0.0f, 1.9f), 1.0f);
    world.Step(0.02f, 8, 3);
    // 1 / 0.02 = 50. The zero step has no inverse of its own and must leave this value for the
    // next real step.
    const float invDt0 = world.GetPreviousInverseTimeStep();
    EXPECT_FLOAT_EQ(invDt0, 50.0f);
    box->ApplyForceToCenter(b2Vec2(5.0f, 0.0f), true);
    const b2Vec2 before = box->GetPosition();
    world.Step(0.0f, 8, 3);
    EXPECT_EQ(box->GetPosition().x, before.x);
    EXPECT_EQ(box->GetPosition().y, before.y);
    EXPECT_EQ(box->GetForce().x, 0.0f);
    EXPECT_EQ(world.GetPreviousInverseTimeStep(), invDt0);
    ASSERT_EQ(world.GetContactCount(), 1);
    EXPECT_TRUE(world.GetContactList()->IsTouching());
}

TEST(World2DStep, BodyArraysStayDenseThroughTypeChangesAndDestruction)
{
    b2World world(b2Vec2(0.0f, -10.0f));
    std::vector<b2Body*> bodies;
    // The types cycle through static, kinematic and dynamic, four of each.
    for (int i = 0; i < 12; ++i)
        bodies.push_back(AddBoxBody(world, b2BodyType(i % 3), b2Vec2(float(i) * 3.0f, 0.0f), 0.5f));
    EXPECT_EQ(world.m_staticBodies.size(), 4u);
    b2Body* made = bodies[0];
    ASSERT_EQ(made->GetType(), b2_staticBody);
    made->SetType(b2_dynamicBody);
    EXPECT_EQ(world.m_nonStaticBodies[made->GetArrayIndex()], made);
    bodies[4]->SetType(b2_staticBody);
    // Goes to the other array and back, so an index left over from the first move would show up.
    bodies[3]->SetType(b2_kinematicBody);
    bodies[3]->SetType(b2_staticBody);
    ExpectDenseBodyArrays(world);
    // Mixes bodies from the middle and the ends, so removal has to repair the indices of those
    // that remain.
    for (int i : {5, 0, 11, 3, 7, 1})
    {
        world.DestroyBody(bodies[i]);
        ExpectDenseBodyArrays(world);
    }
}

TEST(World2DStep, CreateBodyFromContactCallbackReturnsNull)
{
    b2World world(b2Vec2(0.0f, -10.0f));
    RecordingListener listener;
    listener.world = &world;
    world.SetContactListener(&listener);
    AddBoxBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f), 1.0f);
    AddBoxBody(world, b2_dynamicBody, b2Vec2(0.0f, 1.9f), 1.0f);
    world.Step(0.02f, 8, 3);
    EXPECT_EQ(listener.begins, 1);
    // The listener starts this pointer at a non-null marker, so null proves that the call was made
    // and refused.
    EXPECT_EQ(listener.createdInCallback, nullptr);
    EXPECT_EQ(world.GetBodyCount(), 2);
}

struct CountingProxyCallback : b2QueryProxyCallback
{
    int calls = 0;
    bool answer = true;
    bool ReportProxy(b2FixtureProxy*) override
    {
        ++calls;
        return answer;
    }
};

TEST(World2DStep, ProxyQueriesCallBackPerLeafAndStopOnFalse)
{
    b2World world(b2Vec2(0.0f, 0.0f));
    for (int i = 0; i < 4; ++i)
        AddBoxBody(world, b2_staticBody, b2Vec2(float(i) * 0.5f, 0.0f), 1.0f);
    // The same box over all four bodies gives 4 calls when the callback answers true and 1 when it
    // answers false.
    struct Case
    {
        b2Vec2 lower, upper;
        bool answer;
        int calls;
    } cases[] = {
        {b2Vec2(50.0f, 50.0f), b2Vec2(51.0f, 51.0f), true, 0},
        {b2Vec2(-5.0f, -5.0f), b2Vec2(5.0f, 5.0f), true, 4},
        {b2Vec2(-5.0f, -5.0f), b2Vec2(5.0f, 5.0f), false, 1},
    };
    for (const Case& c : cases)
    {
        CountingProxyCallback callback;
        callback.answer = c.answer;
        b2AABB box;
        box.lowerBound = c.lower;
        box.upperBound = c.upper;
        world.QueryProxyAABB(&callback, box);
        EXPECT_EQ(callback.calls, c.calls);
    }
}
} // namespace zorva2d
