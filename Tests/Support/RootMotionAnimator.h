#pragma once
// An Animator with root motion on whose only state slides its game object along x at a steady speed for a
// second, on a test clock of 2/64 s frames, for the components that take root motion over from the Animator.
// A frame of the Animator is its private graph's evaluation by the clock's frame time.

#include "Modules/Animation/Animator.h"
#include "Modules/Animation/Director/Tests/AnimatorControllerPlayableTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Tests/Support/InjectedClockTime.h"

#include <vector>

namespace rootmotiontest
{
class RootMotionTest : public controllerplayabletest::ControllerPlayableTest
{
protected:
    void SetUp() override
    {
        controllerplayabletest::ControllerPlayableTest::SetUp();
        m_Time = m_Clock.Install();
        Tick();
    }
    void TearDown() override
    {
        DestroyObjects();
        m_Clock.Remove();
        controllerplayabletest::ControllerPlayableTest::TearDown();
    }
    // Before the managers the objects need go.
    void DestroyObjects()
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectHighLevel(*it);
        m_Objects.clear();
        GetDirectorManager().ProcessCommands();
    }
    void Tick()
    {
        InjectedClockTime::Advance(2);
        m_Time->Update();
    }
    float FrameTime() const { return m_Time->GetDeltaTime(); }

    // A game object that the test destroys at its end.
    GameObject& MakeObject(const char* name)
    {
        GameObject& go = NewGameObject(name);
        m_Objects.push_back(&go);
        return go;
    }
    // The Animator on the game object, its clip sliding the root from x 0 to x `speed` over one second.
    Animator& SlidingAnimator(GameObject& go, float speed)
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        clip->SetName("Slide");
        clip->AddPositionCurve(animationplayabletest::StraightVec3(1, Vector3f(0, 0, 0), Vector3f(speed, 0, 0)), "");
        AnimationClipSettings settings = clip->GetSettings();
        settings.stopTime = 1;
        settings.loopTime = false;
        clip->SetSettings(settings);
        m_Clips.push_back(clip);
        Animator& animator = AddComponent<Animator>(go);
        animator.SetRuntimeAnimatorController(
            NewController({controllerplayabletest::StateOf("Slide", controllerplayabletest::ClipMotion(0))}, {}, {clip}));
        animator.SetApplyRootMotion(true);
        EXPECT_TRUE(animator.Prepare());
        return animator;
    }
    // One frame of the Animator by the clock's frame time.
    void Animate(Animator& animator) { animator.GetPrivateGraph().Resolve()->Evaluate(FrameTime(), 0, 0); }

    InjectedClockTime m_Clock;
    TimeManager* m_Time = nullptr;
    std::vector<GameObject*> m_Objects;
};
} // namespace rootmotiontest
