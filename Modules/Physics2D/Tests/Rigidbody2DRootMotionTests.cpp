// Root motion through a 2D body: the Animator's motion becomes the body's velocity (a kinematic body's pose)
// and the world step moves it, so the transform is not written by the Animator and a wall in the way stops
// the body; and a layer change wakes the body.

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Physics2D/Tests/ProjectSettings2D.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Interfaces/RootMotionData.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/RootMotionAnimator.h"

#include <gtest/gtest.h>

#include <optional>

namespace rigidbody2drootmotiontest
{
class Rigidbody2DRootMotionTest : public rootmotiontest::RootMotionTest
{
protected:
    void SetUp() override
    {
        RootMotionTest::SetUp();
        m_Settings.emplace();
    }
    void TearDown() override
    {
        DestroyObjects();
        m_Settings.reset();
        RootMotionTest::TearDown();
    }
    // A unit box body without gravity at the origin, slid along x at `speed` units a second by its Animator.
    Animator& SlidingBody(int bodyType, float speed = 2.0f)
    {
        GameObject& go = MakeObject("Hero");
        Rigidbody2D& body = AddComponent<Rigidbody2D>(go);
        AddComponent<BoxCollider2D>(go);
        body.SetGravityScale(0.0f);
        body.SetBodyType(bodyType);
        return SlidingAnimator(go, speed);
    }
    void Step()
    {
        PhysicsManager2D& manager = *GetPhysicsManager2DPtr();
        manager.Simulate(*manager.GetPhysicsScene(manager.GetDefaultPhysicsScene()), FrameTime());
    }
    static Rigidbody2D& BodyOf(Animator& animator) { return *animator.GetGameObject().QueryComponent<Rigidbody2D>(); }
    static float TransformX(Animator& animator)
    {
        return animator.GetGameObject().QueryComponent<Transform>()->GetPosition().x;
    }

    std::optional<physics2d_test::ProjectSettingsScope> m_Settings;
};

TEST_F(Rigidbody2DRootMotionTest, ADynamicBodyTakesTheClipsRootVelocityAndTheStepMovesIt)
{
    Animator& animator = SlidingBody(kRigidbodyDynamic);
    Rigidbody2D& body = BodyOf(animator);
    Animate(animator);
    EXPECT_NEAR(2.0f, body.GetVelocity().x, 1e-3f) << "the frame's root motion over the frame time";
    EXPECT_NEAR(0.0f, body.GetVelocity().y, 1e-6f);
    EXPECT_EQ(0.0f, TransformX(animator)) << "the Animator leaves the transform to the body";
    Step();
    EXPECT_NEAR(2.0f * FrameTime(), TransformX(animator), 1e-4f) << "the step moved it by its velocity";
}

TEST_F(Rigidbody2DRootMotionTest, AKinematicBodyIsPlacedAtItsPositionPlusTheRootMotion)
{
    Animator& animator = SlidingBody(kRigidbodyKinematic);
    Rigidbody2D& body = BodyOf(animator);
    Animate(animator);
    EXPECT_NEAR(2.0f * FrameTime(), body.GetPosition().x, 1e-4f);
    EXPECT_EQ(0.0f, TransformX(animator));
    Step();
    EXPECT_NEAR(2.0f * FrameTime(), TransformX(animator), 1e-4f);
}

TEST_F(Rigidbody2DRootMotionTest, AStaticBodyLeavesTheRootMotionToTheAnimator)
{
    Animator& animator = SlidingBody(kRigidbodyStatic);
    Animate(animator);
    EXPECT_NEAR(2.0f * FrameTime(), TransformX(animator), 1e-4f);
}

TEST_F(Rigidbody2DRootMotionTest, AThinWallStopsAFastBodyThatRootMotionDrivesIntoIt)
{
    // A tenth of a unit thick, its face half a unit in front of the body, which the clip carries 0.625 a frame:
    // moved by its transform the body would jump into it and out the other side.
    GameObject& wall = MakeObject("Wall");
    wall.QueryComponent<Transform>()->SetPosition(Vector3f(1.5f, 0.0f, 0.0f));
    AddComponent<BoxCollider2D>(wall).SetSize(Vector2f(0.1f, 4.0f));
    Animator& animator = SlidingBody(kRigidbodyDynamic, 20.0f);
    for (int frame = 0; frame < 40; ++frame)
    {
        Tick();
        Animate(animator);
        Step();
    }
    EXPECT_LT(TransformX(animator), 1.0f) << "the swept contact holds it at the wall";
    EXPECT_GT(TransformX(animator), 0.5f) << "it went as far as the wall";
}

TEST_F(Rigidbody2DRootMotionTest, TheGravityWeightSharesTheVerticalMotionAndGravityIsTakenBackByTheRest)
{
    GameObject& go = MakeObject("Hero");
    Rigidbody2D& body = AddComponent<Rigidbody2D>(go);
    AddComponent<BoxCollider2D>(go);
    body.SetMass(2.0f);
    body.SetVelocity(Vector2f(0.0f, -3.0f));
    RootMotionData motion;
    motion.deltaPosition = Vector3f(1.0f, 2.0f, 0.0f) * FrameTime();
    // A quarter turn about z.
    motion.rotation = Quaternionf(0.0f, 0.0f, 0.70710677f, 0.70710677f);
    motion.gravityWeight = 0.25f;
    MessageData data;
    data.SetData<RootMotionData*>(&motion, &NonObjectTypes::RootMotionData);
    go.SendMessage(kAnimatorMoveBuiltin, data);
    EXPECT_EQ(1, motion.handled);
    EXPECT_NEAR(1.0f, body.GetVelocity().x, 1e-4f) << "across, the animation's";
    EXPECT_NEAR(0.25f * -3.0f + 0.75f * 2.0f, body.GetVelocity().y, 1e-4f) << "up, shared by the weight";
    // Gravity scale 1 and mass 2: three quarters of the body's weight are pushed back up for the step.
    EXPECT_NEAR(0.75f * 9.81f * 2.0f, body.GetBody()->GetForce().y, 1e-3f);
    // Turned towards the animation's angle within one fixed step of 1/64 s.
    EXPECT_NEAR(1.5707964f * 64.0f, body.GetBody()->GetAngularVelocity(), 1e-3f);
}

TEST_F(Rigidbody2DRootMotionTest, ALayerChangeWakesTheBody)
{
    GameObject& go = MakeObject("Sleeper");
    Rigidbody2D& body = AddComponent<Rigidbody2D>(go);
    body.GetBody()->SetAwake(false);
    ASSERT_TRUE(body.IsSleeping());
    go.SetLayer(3);
    EXPECT_FALSE(body.IsSleeping());
}
} // namespace rigidbody2drootmotiontest
