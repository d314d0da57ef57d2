// Root motion through a rigid body: the Animator's motion becomes the body's velocity (a kinematic body's
// target pose) and the physics step moves it, so the transform is not written by the Animator and a wall
// in the way stops the body.

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsStatics.h"
#include "Modules/Physics/Rigidbody.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Interfaces/RootMotionData.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/RootMotionAnimator.h"

#include <gtest/gtest.h>

namespace rigidbodyrootmotiontest
{
class RigidbodyRootMotionTest : public rootmotiontest::RootMotionTest
{
protected:
    void SetUp() override
    {
        RootMotionTest::SetUp();
        m_Manager = CreateObjectFromCode<PhysicsManager>();
        SetManagerInSlot(ManagerContext::kPhysicsManager, m_Manager);
    }
    void TearDown() override
    {
        DestroyObjects();
        SetManagerInSlot(ManagerContext::kPhysicsManager, nullptr);
        DestroyObjectHighLevel(m_Manager);
        RootMotionTest::TearDown();
    }
    // A unit box body without gravity at the origin, slid along x at `speed` units a second by its Animator.
    Animator& SlidingBody(bool kinematic, float speed = 2.0f)
    {
        GameObject& go = MakeObject("Hero");
        AddComponent<BoxCollider>(go);
        Rigidbody& body = AddComponent<Rigidbody>(go);
        body.SetUseGravity(false);
        body.SetIsKinematic(kinematic);
        if (!kinematic)
            body.SetCollisionDetectionMode(1);
        return SlidingAnimator(go, speed);
    }
    void Step() { m_Manager->Simulate(GetPhysicsStatics().defaultHandle, FrameTime()); }
    static Rigidbody& BodyOf(Animator& animator) { return *animator.GetGameObject().QueryComponent<Rigidbody>(); }
    static float TransformX(Animator& animator)
    {
        return animator.GetGameObject().QueryComponent<Transform>()->GetPosition().x;
    }

    PhysicsManager* m_Manager = nullptr;
};

TEST_F(RigidbodyRootMotionTest, ADynamicBodyTakesTheClipsRootVelocityAndTheStepMovesIt)
{
    Animator& animator = SlidingBody(false);
    Rigidbody& body = BodyOf(animator);
    Animate(animator);
    EXPECT_NEAR(2.0f, body.GetVelocity().x, 1e-3f) << "the frame's root motion over the frame time";
    EXPECT_NEAR(0.0f, body.GetVelocity().y, 1e-6f);
    EXPECT_EQ(0.0f, TransformX(animator)) << "the Animator leaves the transform to the body";
    Step();
    EXPECT_NEAR(2.0f * FrameTime(), TransformX(animator), 1e-4f) << "the step moved it by its velocity";
}

TEST_F(RigidbodyRootMotionTest, AKinematicBodyIsMovedToItsPosePlusTheRootMotionByTheStep)
{
    Animator& animator = SlidingBody(true);
    Rigidbody& body = BodyOf(animator);
    Animate(animator);
    EXPECT_NEAR(2.0f * FrameTime(), body.GetPosition().x, 1e-4f);
    EXPECT_EQ(0.0f, TransformX(animator));
    EXPECT_FALSE(body.IsTransformDrivenKinematic()) << "the step keeps the target rather than the transform";
    Step();
    EXPECT_NEAR(2.0f * FrameTime(), TransformX(animator), 1e-4f);
}

TEST_F(RigidbodyRootMotionTest, AThinWallStopsAFastBodyThatRootMotionDrivesIntoIt)
{
    // A tenth of a unit thick, its face half a unit in front of the body, which the clip carries 0.625 a frame:
    // moved by its transform the body would jump into it and out the other side.
    GameObject& wall = MakeObject("Wall");
    wall.QueryComponent<Transform>()->SetPosition(Vector3f(1.5f, 0.0f, 0.0f));
    AddComponent<BoxCollider>(wall).SetSize(Vector3f(0.1f, 4.0f, 4.0f));
    Animator& animator = SlidingBody(false, 20.0f);
    for (int frame = 0; frame < 40; ++frame)
    {
        Tick();
        Animate(animator);
        Step();
    }
    EXPECT_LT(TransformX(animator), 1.0f) << "the swept contact holds it at the wall";
    EXPECT_GT(TransformX(animator), 0.5f) << "it went as far as the wall";
}
TEST_F(RigidbodyRootMotionTest, TheGravityWeightSharesTheVerticalMotionAndAHandledMotionIsLeftAlone)
{
    GameObject& go = MakeObject("Hero");
    AddComponent<BoxCollider>(go);
    Rigidbody& body = AddComponent<Rigidbody>(go);
    body.SetUseGravity(false);
    const Quaternionf turned(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    for (int handled : {0, 1})
    {
        SCOPED_TRACE(handled);
        body.SetVelocity(Vector3f(0.0f, -3.0f, 0.0f));
        RootMotionData motion;
        motion.deltaPosition = Vector3f(1.0f, 2.0f, 0.0f) * FrameTime();
        motion.rotation = turned;
        motion.gravityWeight = 0.25f;
        motion.handled = handled;
        MessageData data;
        data.SetData<RootMotionData*>(&motion, &NonObjectTypes::RootMotionData);
        go.SendMessage(kAnimatorMoveBuiltin, data);
        EXPECT_EQ(1, motion.handled);
        const Vector3f velocity = body.GetVelocity();
        if (handled != 0)
        {
            EXPECT_NEAR(-3.0f, velocity.y, 1e-5f) << "a motion another component took is not applied again";
            continue;
        }
        EXPECT_NEAR(1.0f, velocity.x, 1e-4f) << "across, the animation's";
        EXPECT_NEAR(0.25f * -3.0f + 0.75f * 2.0f, velocity.y, 1e-4f) << "up, shared by the weight";
        EXPECT_NEAR(0.0f, velocity.z, 1e-4f);
        EXPECT_NEAR(turned.y, body.GetRotation().y, 1e-5f) << "turned by the animation's rotation";
    }
}
} // namespace rigidbodyrootmotiontest
