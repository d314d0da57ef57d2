// The audio source and clip as scripts see them while the engine mixes no sound: settings kept and clamped,
// a source that plays for its clip's length on the replaceable game clock, a new clip that stops it, and
// a destroyed source that raises.

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioSource.h"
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
double s_AudioTestNow = 0.0;

class AudioSourceScriptTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Audio Script Tests Domain", std::initializer_list<const char*>{ZorvaEngine::kAudioModuleImage});
        s_AudioTestNow = 100.0;
        AudioSource::SetClock(+[] { return s_AudioTestNow; });
        m_Object = &NewGameObject("speaker");
        m_Native = &AddComponent<AudioSource>(*m_Object);
        m_Source = Script<ZorvaEngine::AudioSource>(*m_Native);
    }
    void TearDown() override
    {
        AudioSource::SetClock(nullptr);
        DestroyGameObject(*m_Object);
        for (AudioClip* clip : m_Clips)
            DestroyObjectHighLevel(clip);
        m_Clips.clear();
        m_Scripts.reset();
        EngineTest::TearDown();
    }
    template <class T> static T* Script(Object& native)
    {
        return Tarvik::As<T>(reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&native)));
    }
    ZorvaEngine::AudioClip* NewClip(const char* name, float seconds)
    {
        AudioClip* clip = CreateObjectFromCode<AudioClip>();
        clip->SetName(name);
        SampleClip::Settings settings;
        settings.length = seconds;
        clip->SetSettings(settings);
        m_Clips.push_back(clip);
        return Script<ZorvaEngine::AudioClip>(*clip);
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    GameObject* m_Object = nullptr;
    AudioSource* m_Native = nullptr;
    ZorvaEngine::AudioSource* m_Source = nullptr;
    std::vector<AudioClip*> m_Clips;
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
        EXPECT_EQ(2, log.Count("Attempt to set pitch to infinite value from script ignored!"));
    }
    m_Source->set_mute(true);
    m_Source->set_loop(true);
    EXPECT_TRUE(m_Source->get_mute());
    EXPECT_TRUE(m_Source->get_loop());
    EXPECT_TRUE(m_Native->GetMute());
}

TEST_F(AudioSourceScriptTest, ASourcePlaysForItsClipsLengthOnTheGameClock)
{
    EXPECT_EQ(nullptr, m_Source->get_clip());
    m_Source->Play();
    EXPECT_FALSE(m_Source->get_isPlaying()) << "nothing to play without a clip";

    ZorvaEngine::AudioClip* click = NewClip("click", 0.5f);
    EXPECT_EQ(0.5f, click->get_length());
    m_Source->set_clip(click);
    EXPECT_EQ(click, m_Source->get_clip());
    EXPECT_FALSE(m_Source->get_isPlaying()) << "a new clip stops the source";
    m_Source->Play();
    EXPECT_TRUE(m_Source->get_isPlaying());
    s_AudioTestNow += 0.49;
    EXPECT_TRUE(m_Source->get_isPlaying());
    s_AudioTestNow += 0.02;
    EXPECT_FALSE(m_Source->get_isPlaying()) << "the clip's length has passed";

    m_Source->Play();
    m_Source->set_clip(click);
    EXPECT_TRUE(m_Source->get_isPlaying()) << "the same clip again does not stop it";
    m_Source->set_loop(true);
    s_AudioTestNow += 10.0;
    EXPECT_TRUE(m_Source->get_isPlaying()) << "a looping source plays until stopped";
    m_Source->Stop();
    EXPECT_FALSE(m_Source->get_isPlaying());

    m_Source->set_loop(false);
    m_Source->Play();
    m_Source->set_clip(NewClip("music", 60.0f));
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
