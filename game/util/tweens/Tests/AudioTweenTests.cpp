// The audio source's tween shortcuts on a real source: the volume's end is clamped to [0, 1] before the tween
// is made, the pitch's is not, and the source is the tween's target so that control by target reaches it.

#include "game/util/GameImage.h"
#include "game/util/tweens/TweenShortcuts.h"

#include "Platform/Kits/KitsImage.h"
#include "Platform/Kits/Tweening/TweenKit.h"

#include "Modules/Audio/Public/AudioSource.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Audio/AudioSource.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Zorva::Kits::TweenKit;

// Every source is a child of one speaker object, so a test may make as many as it needs while
// TearDown destroys just the speaker.
class AudioTweenTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Audio Tween Tests Domain",
            std::initializer_list<const char*>{Zorva::Kits::kImage, Game::kGameImage, ZorvaEngine::kAudioModuleImage});
        m_Speaker = &NewGameObject("speaker");
    }
    void TearDown() override
    {
        // Tweens go first: their callbacks hold the sources' script objects, which must not be
        // written to once the speaker and the script domain are gone.
        TweenKit::Clear();
        DestroyGameObject(*m_Speaker);
        m_Scripts.reset();
        EngineTest::TearDown();
    }
    ZorvaEngine::AudioSource* NewSource(float volume)
    {
        AudioSource& native = AddComponent<AudioSource>(NewChild());
        native.SetVolume(volume);
        // The shortcuts take the script object, so the native component's wrapper is fetched and
        // cast to the script class.
        return Tarvik::As<ZorvaEngine::AudioSource>(
            reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&native)));
    }
    GameObject& NewChild()
    {
        GameObject& child = NewGameObject("source");
        SetParent(child, m_Speaker);
        return child;
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    GameObject* m_Speaker = nullptr;
};

TEST_F(AudioTweenTest, VolumeEndsAreClampedAndPitchEndsAreNot)
{
    struct Case
    {
        const char* name;
        float start;
        float end;
        float halfway;
        float final;
    };
    // In the first row 0.5 to 1.5 becomes 0.5 to 1, so halfway is 0.75; without the clamp it would
    // be 1. In the second, -0.2 becomes 0 and halfway is 0.25, not 0.15.
    const Case cases[] = {{"above one ends at one", 0.5f, 1.5f, 0.75f, 1.0f},
                          {"below zero ends at zero", 0.5f, -0.2f, 0.25f, 0.0f},
                          {"inside the range", 0.0f, 0.5f, 0.25f, 0.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZorvaEngine::AudioSource* source = NewSource(c.start);
        Zorva::Kits::Tweener* tween = Game::AudioTweens::TweenVolume(source, c.end, 1.0f);
        ASSERT_NE(nullptr, tween);
        EXPECT_EQ(source, tween->get_Target());
        // Linear easing makes the value at half time the plain midpoint; it is set before the
        // first update.
        tween->SetEase(Zorva::Kits::Ease::Linear);
        TweenKit::Update(0.5f, 0.5f);
        EXPECT_NEAR(c.halfway, source->get_volume(), 1e-5f);
        TweenKit::Update(0.5f, 0.5f);
        EXPECT_EQ(c.final, source->get_volume());
    }

    // Pitch starts at 1, so half of the way to 2.5 is 1.75. An end clamped to 1 would not move it
    // at all.
    ZorvaEngine::AudioSource* source = NewSource(1.0f);
    Zorva::Kits::Tweener* pitch = Game::AudioTweens::TweenPitch(source, 2.5f, 1.0f);
    pitch->SetEase(Zorva::Kits::Ease::Linear);
    TweenKit::Update(0.5f, 0.5f);
    EXPECT_NEAR(1.75f, source->get_pitch(), 1e-5f);
    // The count is 1 because the volume tweens above belonged to other sources. Unkilled, the next
    // update would take the pitch to 2.5.
    EXPECT_EQ(1, TweenKit::Kill(source)) << "the source is the pitch tween's target";
    TweenKit::Update(0.5f, 0.5f);
    EXPECT_NEAR(1.75f, source->get_pitch(), 1e-5f) << "a killed tween writes no more";
}
} // namespace
