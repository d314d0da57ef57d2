// Tweens of a mixer's exposed parameter, read back through GetFloat, and the control operations addressed by
// mixer, which reach only that mixer's tweens.

#include "game/util/GameImage.h"
#include "game/util/tweens/TweenShortcuts.h"

#include "Platform/Kits/KitsImage.h"
#include "Platform/Kits/Tweening/TweenKit.h"

#include "Modules/Audio/Tests/AudioMixerFixture.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Audio/AudioMixer.h"
#include "ScriptAPI/Audio/AudioSource.h"
#include "Tests/Support/CoreModuleScriptScope.h"

#include <gtest/gtest.h>

#include <memory>

namespace mixertweentest
{
using Zorva::Kits::TweenKit;

// Every fade here is linear, lasts one second and starts from 0 dB, so the expected level is the
// end value times the elapsed seconds.
class MixerTweenTest : public AudioMixerTest
{
protected:
    void SetUp() override
    {
        AudioMixerTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Mixer Tween Tests Domain",
            std::initializer_list<const char*>{Zorva::Kits::kImage, Game::kGameImage, ZorvaEngine::kAudioModuleImage});
        // One name string serves all helpers; it is made after the script scope is up.
        m_Music = Tarvik::String::New("MusicVolume");
    }
    void TearDown() override
    {
        // Tweens hold the mixers' script objects, so they are cleared while the script domain and
        // the mixers still exist.
        TweenKit::Clear();
        m_Scripts.reset();
        AudioMixerTest::TearDown();
    }
    // A script mixer of the sample layout with its music at 0 dB.
    ZorvaEngine::Audio::AudioMixer* NewMixer()
    {
        AudioMixer* native = MakeMixer(mixertest::SampleDescription());
        auto* mixer = Tarvik::As<ZorvaEngine::Audio::AudioMixer>(
            reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(native)));
        // Sets a known start, and at once proves that the parameter is exposed under this name.
        EXPECT_TRUE(mixer->SetFloat(m_Music, 0.0f));
        return mixer;
    }
    float Music(ZorvaEngine::Audio::AudioMixer* mixer)
    {
        // Starts at 1, a level no test expects, so a read that left it untouched would be noticed.
        float value = 1.0f;
        EXPECT_TRUE(mixer->GetFloat(m_Music, value));
        return value;
    }
    Zorva::Kits::Tweener* Fade(ZorvaEngine::Audio::AudioMixer* mixer, float to)
    {
        Zorva::Kits::Tweener* tween = Game::AudioTweens::TweenMixerFloat(mixer, m_Music, to, 1.0f);
        tween->SetEase(Zorva::Kits::Ease::Linear);
        return tween;
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    Tarvik::String* m_Music = nullptr;
};

TEST_F(MixerTweenTest, AnExposedParameterMovesAsTheTweenSaysAndTheMixerIsItsTarget)
{
    ZorvaEngine::Audio::AudioMixer* mixer = NewMixer();
    // Halfway from 0 to -80 is -40.
    Zorva::Kits::Tweener* tween = Fade(mixer, -80.0f);
    EXPECT_EQ(mixer, tween->get_Target());
    TweenKit::Update(0.5f, 0.5f);
    EXPECT_NEAR(-40.0f, Music(mixer), 1e-4f);
    TweenKit::Update(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(-80.0f, Music(mixer));
}

TEST_F(MixerTweenTest, ControlByMixerReachesOnlyThatMixersTweens)
{
    ZorvaEngine::Audio::AudioMixer* first = NewMixer();
    ZorvaEngine::Audio::AudioMixer* second = NewMixer();
    // Two tweens on one mixer and one on the other make the returned counts, 2 and 1, tell the
    // mixers apart.
    Fade(first, -80.0f);
    Fade(first, -40.0f);
    Fade(second, -80.0f);
    TweenKit::Update(0.25f, 0.25f);
    // After 0.25 s the second mixer is at -20. The pause holds the first mixer's two tweens while
    // the second goes on to -40.
    EXPECT_EQ(2, Game::AudioTweens::PauseTweens(first));
    TweenKit::Update(0.25f, 0.25f);
    EXPECT_NEAR(-40.0f, Music(second), 1e-4f);
    // The toggle resumes both paused tweens.
    EXPECT_EQ(2, Game::AudioTweens::TogglePauseTweens(first));
    // Goto takes a time in seconds: 0.75 of the way to -80 is -60. Passing true keeps the tween
    // playing afterwards, which the -68 below depends on.
    EXPECT_EQ(1, Game::AudioTweens::GotoTweens(second, 0.75f, true));
    EXPECT_NEAR(-60.0f, Music(second), 1e-4f);

    EXPECT_EQ(2, Game::AudioTweens::KillTweens(first));
    // Read after the kill, as the first mixer's level depends on two tweens writing the same
    // parameter; the test just asks that it stays put.
    const float killedAt = Music(first);
    TweenKit::Update(0.1f, 0.1f);
    EXPECT_EQ(killedAt, Music(first)) << "killed tweens write no more";
    // 0.75 s plus 0.1 s gives 0.85 times -80, which is -68.
    EXPECT_NEAR(-68.0f, Music(second), 1e-4f) << "the other mixer's tween runs on";
    // A second kill finds nothing left on this mixer and returns 0.
    EXPECT_EQ(0, Game::AudioTweens::KillTweens(first));
    // Completing jumps the remaining tween straight to its end without a further update.
    EXPECT_EQ(1, Game::AudioTweens::CompleteTweens(second));
    EXPECT_FLOAT_EQ(-80.0f, Music(second));
}
} // namespace mixertweentest
