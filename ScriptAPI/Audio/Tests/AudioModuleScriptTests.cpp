// The audio module's script classes over the engine: one-shots and stops heard on the capture, the channel
// setters, mixer parameters, the clip and configuration entry points, sample providers and their producer
// thread, audio playables, and what every member does with audio disabled.

#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Audio/Tests/AudioMixerFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Audio/AudioMixer.h"
#include "ScriptAPI/Audio/AudioPlayables.h"
#include "ScriptAPI/Audio/AudioSampleProvider.h"
#include "ScriptAPI/Audio/AudioSettings.h"
#include "ScriptAPI/Audio/AudioSource.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptExceptionCapture.h"

#include "Tarvik/Array.h"
#include "Tarvik/String.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace audiomoduletest
{
using ScriptProvider = ZorvaEngine::Experimental::Audio::AudioSampleProvider;

// What the script handlers heard; the provider's run on the producer's thread.
struct Heard
{
    std::vector<bool> configurationFlags;
    int reads = 0;
    std::atomic<uint32_t> availableFrames{0};
    std::atomic<uint32_t> overflowFrames{0};
    std::atomic<int> notices{0};
    std::thread::id noticeThread;
    ScriptProvider* noticeSender = nullptr;
};
Heard* s_Heard = nullptr;

class AudioModuleScriptTest : public AudioMixerTest
{
protected:
    void SetUp() override
    {
        AudioMixerTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Audio Module Script Tests Domain", std::initializer_list<const char*>{ZorvaEngine::kAudioModuleImage});
        m_Heard = std::make_unique<Heard>();
        s_Heard = m_Heard.get();
    }
    void TearDown() override
    {
        ZorvaEngine::AudioSettings::s_ConfigChangedHandler = nullptr;
        for (AudioSampleProvider::ProviderId id : m_Providers)
            AudioSampleProvider::Remove(id);
        m_Providers.clear();
        s_Heard = nullptr;
        for (GameObject* owner : m_Owners)
            DestroyGameObject(*owner);
        m_Owners.clear();
        m_Scripts.reset();
        AudioMixerTest::TearDown();
    }
    template <class T> static T* Script(Object& native)
    {
        return Tarvik::As<T>(reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&native)));
    }
    ZorvaEngine::AudioSource* ScriptSource(double frequency, AudioSource** native = nullptr)
    {
        AudioSource& source = Source(ToneClip(frequency));
        source.SetLoop(false);
        if (native != nullptr)
            *native = &source;
        return Script<ZorvaEngine::AudioSource>(source);
    }
    // Mixes `blocks` capture blocks after one audio update and answers a tone's level in them.
    double Level(double frequency, int blocks = 4)
    {
        m_Manager->Update();
        const AudioSamples heard = StepCapture(System(), blocks);
        return ToneLevel(heard.Channel(0), heard.rate, frequency);
    }
    void DestroyClip(AudioClip* clip)
    {
        m_Clips.erase(std::remove(m_Clips.begin(), m_Clips.end(), clip), m_Clips.end());
        DestroyObjectHighLevel(clip);
    }
    // A live engine object for a provider's owner, and its script object.
    ZorvaEngine::Object* Owner()
    {
        GameObject& owner = NewGameObject("owner");
        m_Owners.push_back(&owner);
        return Script<ZorvaEngine::Object>(owner);
    }
    AudioSampleProvider::ProviderId NewProvider()
    {
        const AudioSampleProvider::ProviderId id = AudioSampleProvider::Create(1, 1000);
        m_Providers.push_back(id);
        return id;
    }
    static bool Registered(AudioSampleProvider::ProviderId id)
    {
        AudioSampleProvider::Ref reference;
        return AudioSampleProvider::Acquire(id, reference);
    }
    // Queues frames past the provider's low-water mark on a thread of its own and answers that thread.
    static std::thread::id QueueOnProducerThread(AudioSampleProvider::ProviderId id, uint32_t frames)
    {
        AudioSampleProvider::Ref provider;
        EXPECT_TRUE(AudioSampleProvider::Acquire(id, provider));
        provider->SetEnableSampleFramesAvailableEvents(true);
        provider->SetFreeSampleFrameCountLowThreshold(provider->GetFreeSampleFrameCount() - 1);
        const std::vector<float> samples(frames, 0.25f);
        std::thread::id producer;
        std::thread thread(
            [&]
            {
                producer = std::this_thread::get_id();
                provider->QueueSampleFrames(samples.data(), frames);
            });
        thread.join();
        return producer;
    }
    static ScriptProvider::SampleFramesEventHandler* Recorder(bool available)
    {
        return ScriptProvider::SampleFramesEventHandler::FromLambda<ScriptProvider::SampleFramesEventHandler>(
            [available](ScriptProvider* sender, uint32_t frames)
            {
                (available ? s_Heard->availableFrames : s_Heard->overflowFrames).store(frames);
                s_Heard->noticeThread = std::this_thread::get_id();
                s_Heard->noticeSender = sender;
                ++s_Heard->notices;
            });
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    std::unique_ptr<Heard> m_Heard;
    std::vector<AudioSampleProvider::ProviderId> m_Providers;
    std::vector<GameObject*> m_Owners;
};

TEST_F(AudioModuleScriptTest, ADestroyedOneShotOnlyWarnsAndStopEndsOneShotsThatPlayDoesNotBringBack)
{
    AudioSource* native = nullptr;
    ZorvaEngine::AudioSource* source = ScriptSource(440.0, &native);
    AudioClip* gone = ToneClip(880.0);
    ZorvaEngine::AudioClip* goneScript = Script<ZorvaEngine::AudioClip>(*gone);
    DestroyClip(gone);
    {
        LogCapture log;
        // The native raises for a missing clip: the call must not be made.
        EXPECT_EQ("", scriptingtest::RaisedBy([&] { source->PlayOneShot(goneScript, 1.0f); }).className);
        EXPECT_EQ("", scriptingtest::RaisedBy([&] { source->PlayOneShot(nullptr, 1.0f); }).className);
        EXPECT_EQ(2, log.Count("PlayOneShot was called with a null audio clip."));
        EXPECT_EQ(2u, log.Entries().size());
    }
    EXPECT_EQ(0u, native->CountOneShots());
    EXPECT_LT(Level(880.0), 0.01);

    source->Play();
    source->PlayOneShot(Script<ZorvaEngine::AudioClip>(*ToneClip(660.0)), 1.0f);
    ASSERT_GT(Level(440.0), 0.1);
    ASSERT_GT(Level(660.0), 0.1);
    source->Stop();
    EXPECT_FALSE(source->get_isPlaying());
    EXPECT_EQ(0u, native->CountOneShots()) << "Stop() takes the one-shots too";
    EXPECT_LT(Level(660.0), 0.01);
    source->Play();
    EXPECT_GT(Level(440.0), 0.1) << "the main channel plays again";
    EXPECT_LT(Level(660.0), 0.01) << "the one-shot does not";
}

TEST_F(AudioModuleScriptTest, TheChannelSettersReachTheSource)
{
    AudioSource* peer = nullptr;
    ZorvaEngine::AudioSource* source = ScriptSource(440.0, &peer);
    AudioSource& native = *peer;
    source->set_spatialBlend(0.25f);
    source->set_reverbZoneMix(1.05f);
    source->set_dopplerLevel(2.5f);
    EXPECT_EQ(0.25f, native.GetPanLevelCurve().GetKey(0).value);
    EXPECT_EQ(1.05f, native.GetReverbZoneMixCurve().GetKey(0).value);
    EXPECT_EQ(2.5f, native.GetDopplerLevel());
    for (bool on : {true, false})
    {
        SCOPED_TRACE(on);
        source->set_bypassEffects(on);
        source->set_bypassListenerEffects(!on);
        source->set_bypassReverbZones(on);
        EXPECT_EQ(on, native.GetBypassEffects());
        EXPECT_EQ(!on, native.GetBypassListenerEffects());
        EXPECT_EQ(on, native.GetBypassReverbZones());
    }
    LogCapture log;
    source->set_pitch(0.5f);
    source->set_pitch(INFINITY);
    EXPECT_EQ(0.5f, source->get_pitch());
    EXPECT_EQ(1, log.Count("Attempt to set pitch to infinite value from script ignored!"));
}

TEST_F(AudioModuleScriptTest, AMixerAnswersItsExposedParametersAndReportsOthers)
{
    AudioMixer* native = MakeMixer(mixertest::SampleDescription());
    ZorvaEngine::Audio::AudioMixer* mixer = Script<ZorvaEngine::Audio::AudioMixer>(*native);
    ASSERT_NE(nullptr, mixer) << "the engine mixer's wrapper is the script mixer";
    Tarvik::String* music = Tarvik::String::New("MusicVolume");
    float value = 1.0f;
    ASSERT_TRUE(mixer->GetFloat(music, value));
    EXPECT_FLOAT_EQ(-6.02f, value);
    ASSERT_TRUE(mixer->SetFloat(music, -20.0f));
    ASSERT_TRUE(mixer->GetFloat(music, value));
    EXPECT_FLOAT_EQ(-20.0f, value);

    LogCapture log;
    value = 3.0f;
    EXPECT_FALSE(mixer->GetFloat(Tarvik::String::New("Nothing"), value));
    EXPECT_EQ(3.0f, value);
    EXPECT_FALSE(mixer->SetFloat(Tarvik::String::New("Nothing"), 1.0f));
    EXPECT_EQ(2, log.Count("Exposed name does not exist: Nothing"));

    m_MixerObjects.erase(std::remove(m_MixerObjects.begin(), m_MixerObjects.end(), native->GetInstanceID()),
                         m_MixerObjects.end());
    DestroyObjectHighLevel(native);
    EXPECT_EQ("NullReferenceException",
              scriptingtest::RaisedBy([&] { mixer->GetFloat(music, value); }).className);
}

TEST_F(AudioModuleScriptTest, TheClipAndConfigurationEntryPointsCallOnlyTheHandlersThatAreSet)
{
    ZorvaEngine::AudioClip* clip = Script<ZorvaEngine::AudioClip>(*ToneClip(440.0));
    EXPECT_EQ(nullptr, clip->m_PcmReadHandler);
    EXPECT_EQ(nullptr, clip->m_PcmSetPositionHandler);
    Tarvik::Array<float>* data = Tarvik::Array<float>::New(4);
    EXPECT_EQ("", scriptingtest::RaisedBy([&] { clip->InvokePCMReaderCallback_Internal(data); }).className);
    EXPECT_EQ("", scriptingtest::RaisedBy([&] { clip->InvokePCMSetPositionCallback_Internal(7); }).className);
    EXPECT_EQ(0.0f, (*data)[0]);
    clip->m_PcmReadHandler = ZorvaEngine::AudioClip::PCMReaderCallback::FromLambda(
        [](Tarvik::Array<float>* buffer)
        {
            (*buffer)[0] = 0.5f;
            ++s_Heard->reads;
        });
    clip->InvokePCMReaderCallback_Internal(data);
    EXPECT_EQ(1, m_Heard->reads);
    EXPECT_EQ(0.5f, (*data)[0]);

    ZorvaEngine::AudioSettings::InvokeOnAudioConfigurationChanged(true); // no handler: nothing
    ZorvaEngine::AudioSettings::add_OnAudioConfigurationChanged(
        ZorvaEngine::AudioSettings::AudioConfigurationChangeHandler::FromLambda<
            ZorvaEngine::AudioSettings::AudioConfigurationChangeHandler>(
            [](bool deviceWasChanged) { s_Heard->configurationFlags.push_back(deviceWasChanged); }));
    ZorvaEngine::AudioSettings::InvokeOnAudioConfigurationChanged(true);
    ZorvaEngine::AudioSettings::InvokeOnAudioConfigurationChanged(false);
    EXPECT_EQ((std::vector<bool>{true, false}), m_Heard->configurationFlags);
    // The engine's announcement after a rebuild comes by name.
    m_Manager->ResetSoundSystem();
    EXPECT_EQ((std::vector<bool>{true, false, false}), m_Heard->configurationFlags);
}

TEST_F(AudioModuleScriptTest, AProviderIsReleasedOnceAndItsOwnerKeepsTheEngineProviderUnlessFinalised)
{
    // Owned: disposing unlinks the script object only.
    const AudioSampleProvider::ProviderId owned = NewProvider();
    ZorvaEngine::Object* owner = Owner();
    auto* first = Tarvik::New<ScriptProvider>(owned, owner);
    EXPECT_EQ(owned, first->get_id());
    EXPECT_EQ(owner, first->get_owner());
    first->Dispose();
    EXPECT_EQ(0u, first->get_id());
    EXPECT_TRUE(Registered(owned));
    // A second script object takes the link; the first one's second Dispose must not undo it.
    auto* second = Tarvik::New<ScriptProvider>(owned, owner);
    second->add_sampleFramesAvailable(Recorder(true));
    first->Dispose();
    QueueOnProducerThread(owned, 10);
    EXPECT_EQ(1, m_Heard->notices.load()) << "the engine was called only by the first Dispose";
    EXPECT_EQ(second, m_Heard->noticeSender);

    // Finalised: the engine provider goes even though the owner lives.
    second->Finalize();
    EXPECT_EQ(0u, second->get_id());
    EXPECT_EQ(nullptr, second->get_owner());
    EXPECT_FALSE(Registered(owned));

    // Without an owner, or with a destroyed one, Dispose removes it.
    const AudioSampleProvider::ProviderId loose = NewProvider();
    Tarvik::New<ScriptProvider>(loose, nullptr)->Dispose();
    EXPECT_FALSE(Registered(loose));
    const AudioSampleProvider::ProviderId orphan = NewProvider();
    auto* orphaned = Tarvik::New<ScriptProvider>(orphan, Owner());
    DestroyGameObject(*m_Owners.back());
    m_Owners.pop_back();
    orphaned->Dispose();
    EXPECT_FALSE(Registered(orphan));
}

TEST_F(AudioModuleScriptTest, ProviderNoticesReachTheirHandlersOnTheProducersThread)
{
    const AudioSampleProvider::ProviderId id = NewProvider();
    auto* provider = Tarvik::New<ScriptProvider>(id, nullptr);
    QueueOnProducerThread(id, 10);
    EXPECT_EQ(0, m_Heard->notices.load()) << "no handler, no call";

    provider->add_sampleFramesAvailable(Recorder(true));
    provider->add_sampleFramesOverflow(Recorder(false));
    // The queue holds one second at 1,000 Hz: 1,200 more frames cross the mark and overflow.
    const std::thread::id producer = QueueOnProducerThread(id, 1200);
    ASSERT_EQ(2, m_Heard->notices.load());
    EXPECT_NE(std::this_thread::get_id(), producer);
    EXPECT_EQ(producer, m_Heard->noticeThread);
    EXPECT_EQ(provider, m_Heard->noticeSender);
    EXPECT_GT(m_Heard->availableFrames.load(), 0u);
    EXPECT_EQ(210u, m_Heard->overflowFrames.load());
    provider->Dispose();
}

TEST_F(AudioModuleScriptTest, AudioPlayablesAreEqualWhenTheirHandlesAre)
{
    int node = 0;
    int other = 0;
    const auto clip = [&](void* n, int32_t version)
    {
        ZorvaEngine::Audio::AudioClipPlayable p;
        p.m_Handle = {n, version};
        return p;
    };
    const auto mixer = [&](void* n, int32_t version)
    {
        ZorvaEngine::Audio::AudioMixerPlayable p;
        p.m_Handle = {n, version};
        return p;
    };
    EXPECT_TRUE(clip(&node, 2).Equals(clip(&node, 2)));
    EXPECT_FALSE(clip(&node, 2).Equals(clip(&node, 4)));
    EXPECT_FALSE(clip(&node, 2).Equals(clip(&other, 2)));
    EXPECT_TRUE(mixer(&node, 2).Equals(mixer(&node, 2)));
    EXPECT_FALSE(mixer(&node, 2).Equals(mixer(&node, 4)));
    EXPECT_EQ(&node, clip(&node, 2).GetHandle().m_Node);
}

TEST_F(AudioModuleScriptTest, WithAudioDisabledEveryMemberReturnsWithoutEffect)
{
    StoredAudioSettings settings;
    settings.disableAudio = true;
    ReloadManager(settings);
    ZorvaEngine::AudioSource* source = ScriptSource(440.0);
    ZorvaEngine::AudioClip* clip = Script<ZorvaEngine::AudioClip>(*ToneClip(660.0));
    ZorvaEngine::Audio::AudioMixer* mixer =
        Script<ZorvaEngine::Audio::AudioMixer>(*MakeMixer(mixertest::SampleDescription()));
    Tarvik::String* music = Tarvik::String::New("MusicVolume");
    LogCapture log;
    float value = 5.0f;
    const std::vector<std::pair<const char*, std::function<void()>>> members = {
        {"Play", [&] { source->Play(); }},
        {"PlayOneShot", [&] { source->PlayOneShot(clip, 1.0f); }},
        {"Stop", [&] { source->Stop(); }},
        {"volume", [&] { source->set_volume(0.5f); }},
        {"pitch", [&] { source->set_pitch(2.0f); }},
        {"spatialBlend", [&] { source->set_spatialBlend(1.0f); }},
        {"reverbZoneMix", [&] { source->set_reverbZoneMix(1.0f); }},
        {"dopplerLevel", [&] { source->set_dopplerLevel(1.0f); }},
        {"bypassEffects", [&] { source->set_bypassEffects(true); }},
        {"bypassListenerEffects", [&] { source->set_bypassListenerEffects(true); }},
        {"bypassReverbZones", [&] { source->set_bypassReverbZones(true); }},
        {"mute", [&] { source->set_mute(true); }},
        {"loop", [&] { source->set_loop(true); }},
        {"SetFloat", [&] { EXPECT_FALSE(mixer->SetFloat(music, -10.0f)); }},
        {"GetFloat", [&] { EXPECT_FALSE(mixer->GetFloat(music, value)); }},
        {"configuration", [&] { ZorvaEngine::AudioSettings::InvokeOnAudioConfigurationChanged(true); }},
    };
    for (const auto& member : members)
    {
        SCOPED_TRACE(member.first);
        EXPECT_EQ("", scriptingtest::RaisedBy(member.second).className);
    }
    EXPECT_FALSE(source->get_isPlaying());
    EXPECT_EQ(5.0f, value);
    EXPECT_TRUE(log.Entries().empty()) << log.Console();
}
} // namespace audiomoduletest
