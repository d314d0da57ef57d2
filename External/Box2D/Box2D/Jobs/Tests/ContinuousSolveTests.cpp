#include "External/Box2D/Box2D/Jobs/Tests/World2DTestScenes.h"

#include "External/Box2D/Box2D/Jobs/b2Contact.h"

#include <gtest/gtest.h>

namespace zorva2d
{
namespace
{
// A thin static wall at x = 10 and a small fast box starting at x = 0 heading for it.
struct WallScene
{
    b2World world{b2Vec2(0.0f, 0.0f)};
    b2Body* wall;
    b2Body* box;

    explicit WallScene(bool bullet, float speed = 1000.0f)
    {
        wall = AddBody(world, b2_staticBody, b2Vec2(10.0f, 0.0f));
        AddBox(wall, 0.1f, 5.0f);
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.bullet = bullet;
        def.position = b2Vec2(0.0f, 0.0f);
        def.linearVelocity = b2Vec2(speed, 0.0f);
        box = world.CreateBody(&def);
        AddBox(box, 0.25f, 0.25f);
    }
};
} // namespace

TEST(World2DContinuous, OnlyBulletContactsStopAtTheWall)
{
    // Close enough for the fat boxes to overlap, so the contact exists before the fast step.
    for (bool bullet : {false, true})
    {
        WallScene scene(bullet);
        scene.box->SetTransform(b2Vec2(9.5f, 0.0f), 0.0f);
        scene.world.Step(0.0f, 8, 3);
        ASSERT_EQ(scene.world.GetContactCount(), 1);
        EXPECT_EQ(scene.world.m_contactManager.m_continuousContacts.size(), bullet ? 1u : 0u);
        scene.world.Step(0.02f, 8, 3); // 20 m in one step
        if (bullet)
            EXPECT_LT(scene.box->GetPosition().x, 10.0f);
        else
            EXPECT_GT(scene.box->GetPosition().x, 10.5f);
    }
}

struct ImpactOrderListener : b2ContactListener
{
    std::vector<b2Contact*> preSolveOrder;
    void PreSolve(b2Contact* c, const b2Manifold*) override { preSolveOrder.push_back(c); }
};

TEST(World2DContinuous, EqualImpactTimesGoInArrayOrder)
{
    // Two bullets mirrored about the x axis hit one wall at the same time.
    b2World world(b2Vec2(0.0f, 0.0f));
    b2Body* bullets[2];
    AddMirroredBulletsBeforeAWall(world, bullets);
    auto& continuous = world.m_contactManager.m_continuousContacts;
    ASSERT_EQ(continuous.size(), 2u);
    for (int side = 0; side < 2; ++side)
        bullets[side]->SetLinearVelocity(b2Vec2(1000.0f, 0.0f));
    ImpactOrderListener listener;
    world.SetContactListener(&listener);
    b2Contact* first = continuous[0];
    b2Contact* second = continuous[1];
    world.Step(0.02f, 8, 3);
    // Collide's PreSolve of untouched contacts does not happen; the sub-step updates are the first calls.
    ASSERT_GE(listener.preSolveOrder.size(), 2u);
    EXPECT_EQ(listener.preSolveOrder[0], first);
    EXPECT_EQ(listener.preSolveOrder[1], second);
}

TEST(World2DContinuous, ContactAtTheSubStepLimitIsIgnoredForTheStep)
{
    WallScene scene(true);
    scene.box->SetTransform(b2Vec2(9.5f, 0.0f), 0.0f);
    scene.world.Step(0.0f, 8, 3);
    ASSERT_EQ(scene.world.m_contactManager.m_continuousContacts.size(), 1u);
    b2Contact* contact = scene.world.m_contactManager.m_continuousContacts[0];
    // Each sub-step raises the count; a contact above 8 is skipped, so no step runs more than 9 sub-steps.
    for (int i = 0; i < 10; ++i)
    {
        scene.box->SetLinearVelocity(b2Vec2(1000.0f, 0.0f));
        scene.world.Step(0.02f, 8, 3);
        EXPECT_LE(contact->m_toiCount, 9);
    }
}

TEST(World2DContinuous, LateImpactEndsTheSolveWithoutASubStep)
{
    struct Case
    {
        float startX;
        bool subStep;
    } cases[] = {
        // 0.15 from the wall, moving 0.1 in the step: the impact lies beyond the step's end.
        {9.5f, false},
        // 0.1 from it: the impact lies inside the step.
        {9.55f, true},
    };
    for (const Case& c : cases)
    {
        WallScene scene(true, 5.0f);
        scene.box->SetTransform(b2Vec2(c.startX, 0.0f), 0.0f);
        scene.world.Step(0.0f, 8, 3);
        ASSERT_EQ(scene.world.m_contactManager.m_continuousContacts.size(), 1u);
        b2Contact* contact = scene.world.m_contactManager.m_continuousContacts[0];
        scene.box->SetLinearVelocity(b2Vec2(5.0f, 0.0f));
        scene.world.Step(0.02f, 8, 3);
        EXPECT_EQ(contact->m_toiCount > 0, c.subStep) << c.startX;
    }
}
} // namespace zorva2d
