#pragma once
// The fixture of the legacy animation tests: the world playing, the game time at the start, and the game
// objects and clips a test makes destroyed after it.

#include "Modules/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Support/EngineTestHarness.h"

#include <vector>

namespace legacyanimationsupport
{
class LegacyAnimationFixture : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_WasPlaying = IsWorldPlaying();
        SetIsWorldPlaying(true);
        const TimeManager* time = GetTimeManagerPtr();
        m_Start = time != nullptr ? time->GetCurTime() : 0.0;
    }
    void TearDown() override
    {
        for (GameObject* go : m_Objects)
            DestroyGameObject(*go);
        for (AnimationClip* clip : m_Clips)
            DestroyObjectHighLevel(clip);
        SetIsWorldPlaying(m_WasPlaying);
        EngineTest::TearDown();
    }

    std::vector<GameObject*> m_Objects;
    std::vector<AnimationClip*> m_Clips;
    bool m_WasPlaying = false;
    double m_Start = 0.0;
};
} // namespace legacyanimationsupport
