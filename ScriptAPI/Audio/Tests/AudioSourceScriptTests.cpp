// The audio source and clip as scripts see them: settings kept and clamped, a source that plays for its clip's
// length as the capture mixes it, a new clip that stops it, and a destroyed source that raises.

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Tests/ClipPlaybackFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Audio/AudioSource.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptExceptionCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
class AudioSourceScriptTest : public ClipPlaybackTest
{
protected:
    void SetUp() override
    {
        ClipPlaybackTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Audio Script Tests Domain", std::initializer_list<const char*>{ZorvaEngine::kAudioModuleImage});
        m_Object = &NewGameObject("speaker");
        m_Native = &AddComponent<AudioSource>(*m_Object);
        m_Source = Script<ZorvaEngine::AudioSource>(*m_Native);
    }
    void TearDown() override
    {
        DestroyGameObject(*m_Object);
        m_Scripts.reset();
        ClipPlaybackTest::TearDown();
    }
    template <class T> static T* Script(Object& native)
    {
        return Tarvik::As<T>(reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&native)));
    }
    ZorvaEngine::AudioClip* NewClip(const char* name, double frequency, float seconds)
    {
        AudioClip* clip = ToneClip(frequency, seconds);
        clip->SetName(name);
        return Script<ZorvaEngine::AudioClip>(*clip);
    }
    // True when the source stopped within about `seconds` of mixing.
    bool StopsWithin(double seconds)
    {
        for (int step = 0; step < 10; ++step)
        {
            Mix(seconds / 10.0);
            if (!m_Source->get_isPlaying())
                return true;
        }
        return false;
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    GameObject* m_Object = nullptr;
    AudioSource* m_Native = nullptr;
    ZorvaEngine::AudioSource* m_Source = nullptr;
};

TEST_F(AudioSourceScriptTest, SettingsAreKeptAndClampedAsTheSourceStoresThem)
{
    ASSERT_NE(nullptr, m_Source) << "the native source's wrapper is a script audio source";
    struct Case
    {
        const char* name;
        float set;
        float volume;
        float pitch;
    };
    const Case cases[] = {{"plain values", 0.5f, 0.5f, 0.5f},
                          {"above the ranges", 4.0f, 1.0f, 3.0f},
                          {"below the ranges", -4.0f, 0.0f, -3.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Source->set_volume(c.set);
        m_Source->set_pitch(c.set);
        EXPECT_EQ(c.volume, m_Source->get_volume());
        EXPECT_EQ(c.pitch, m_Source->get_pitch());
        EXPECT_EQ(c.pitch, ZorvaEngine::AudioSource::GetPitch(m_Source));
    }
    {
        LogCapture log;
        m_Source->set_pitch(1.5f);
        ZorvaEngine::AudioSource::SetPitch(m_Source, std::nanf(""));
        m_Source->set_pitch(INFINITY);
        EXPECT_EQ(1.5f, m_Source->get_pitch()) << "a value that is not finite is ignored";
        EXPECT_EQ(1, log.Count("Attempt to set pitch to infinite value from script ignored!"));
        EXPECT_EQ(1, log.Count("Attempt to set pitch to NaN value from script ignored!"));
    }
    m_Source->set_mute(true);
    m_Source->set_loop(true);
    EXPECT_TRUE(m_Source->get_mute());
    EXPECT_TRUE(m_Source->get_loop());
    EXPECT_TRUE(m_Native->GetMute());
}

TEST_F(AudioSourceScriptTest, ASourcePlaysForItsClipsLengthAsItIsMixed)
{
    EXPECT_EQ(nullptr, m_Source->get_clip());
    m_Manager->Update(); // the new source's play on awake, with no clip to play
    m_Source->Play();
    EXPECT_FALSE(m_Source->get_isPlaying()) << "nothing to play without a clip";

    ZorvaEngine::AudioClip* click = NewClip("click", 880.0, 0.25f);
    EXPECT_EQ(0.25f, click->get_length());
    m_Source->set_clip(click);
    EXPECT_EQ(click, m_Source->get_clip());
    m_Source->Play();
    EXPECT_TRUE(m_Source->get_isPlaying());
    m_Manager->Update();
    const AudioSamples heard = StepCapture(System(), 2);
    EXPECT_NEAR(880.0, DominantFrequency(heard.Channel(0), heard.rate), 2.0) << "it is heard";
    EXPECT_TRUE(m_Source->get_isPlaying());
    EXPECT_TRUE(StopsWithin(0.15)) << "the clip's length has passed";

    m_Source->Play();
    m_Manager->Update();
    m_Source->set_clip(click);
    EXPECT_TRUE(m_Source->get_isPlaying()) << "the same clip again does not stop it";
    m_Source->set_loop(true);
    EXPECT_FALSE(StopsWithin(1.0)) << "a looping source plays until stopped";
    m_Source->Stop();
    EXPECT_FALSE(m_Source->get_isPlaying());

    m_Source->set_loop(false);
    m_Source->Play();
    m_Source->set_clip(NewClip("music", 440.0, 2.0f));
    EXPECT_FALSE(m_Source->get_isPlaying()) << "another clip stops the source";
}

TEST_F(AudioSourceScriptTest, ADestroyedSourceRaisesNullReference)
{
    AudioSource* native = m_Native;
    DestroyComponent(*native);
    EXPECT_EQ("NullReferenceException", scriptingtest::RaisedBy([&] { m_Source->get_volume(); }).className);
    EXPECT_EQ("NullReferenceException", scriptingtest::RaisedBy([&] { m_Source->Play(); }).className);
}

} // namespace
