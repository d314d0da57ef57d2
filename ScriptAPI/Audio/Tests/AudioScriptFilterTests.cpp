// Script audio filters: a script component's OnAudioFilterRead in its source's chain between the built-in
// filters, heard on the test capture; blocks it leaves alone (disabled, raising) pass through; a script filter
// played without a clip is the source's sound until it goes; the listener leaves a source's script filter alone.

#include "FMOD/FMODKit.h"
#include "Modules/Audio/Public/AudioBuiltInFilters.h"
#include "Modules/Audio/Public/AudioCustomFilter.h"
#include "Modules/Audio/Tests/AudioSourceFixture.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "ScriptAPI/Audio/AudioSource.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "Tests/Support/AudioSamples.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/LogCapture.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace scriptfiltertest
{
constexpr const char* kTestImage = "AudioScriptFilterTests.dll";

// What every filter script does with a block; set by the test while the mixer thread reads it.
struct FilterScript
{
    std::atomic<float> gain{0.5f};
    // Writes this level in place of the input when positive (a generator, for play without a clip).
    std::atomic<float> constant{0.0f};
    std::atomic<bool> raise{false};
    std::atomic<int> blocks{0};
    std::atomic<int> channels{0};
};
inline FilterScript& Shared()
{
    static FilterScript behaviour;
    return behaviour;
}

class Scaler : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Scaler, ZorvaEngine::MonoBehaviour)
public:
    void OnAudioFilterRead(Tarvik::Array<float>* data, int32_t channels)
    {
        FilterScript& shared = Shared();
        ++shared.blocks;
        shared.channels = channels;
        for (int i = 0; i < data->Length(); ++i)
            (*data)[i] = shared.constant > 0.0f ? shared.constant.load() : (*data)[i] * shared.gain;
        if (shared.raise)
            Tarvik::Throw<Tarvik::InvalidOperationException>("filter failed");
    }
};
} // namespace scriptfiltertest

TARVIK_REGISTER(scriptfiltertest::Scaler, scriptfiltertest::kTestImage, "Tests", "Scaler")
{
    r.Method("OnAudioFilterRead", &scriptfiltertest::Scaler::OnAudioFilterRead);
}

namespace
{
using scriptfiltertest::Shared;

std::vector<FMOD::DSP*> ChainBelow(FMOD::ChannelGroup* group)
{
    std::vector<FMOD::DSP*> chain;
    FMOD::DSP* dsp = nullptr;
    if (group == nullptr || group->getDSPHead(&dsp) != FMOD_OK)
        return chain;
    for (FMOD::DSP* input = nullptr; dsp->getInput(0, &input, nullptr) == FMOD_OK && input != nullptr; dsp = input)
        chain.push_back(input);
    return chain;
}

class AudioScriptFilterTest : public AudioSourceTest
{
protected:
    void SetUp() override
    {
        AudioSourceTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Audio Script Filter Tests Domain",
            std::initializer_list<const char*>{ZorvaEngine::kAudioModuleImage, scriptfiltertest::kTestImage});
        Shared().gain = 0.5f;
        Shared().constant = 0.0f;
        Shared().raise = false;
        Shared().blocks = 0;
    }
    void TearDown() override
    {
        for (GameObject* object : m_Objects)
            DestroyGameObject(*object);
        m_Objects.clear();
        for (InstanceID script : m_ScriptAssets)
            DestroyObjectByInstanceID(script, false);
        m_Manager->RemovePlatformHook(&m_Hook);
        DestroyObjectHighLevel(m_Manager);
        m_Manager = nullptr;
        m_Scripts.reset();
        AudioSourceTest::TearDown();
    }
    MonoBehaviour& Script(GameObject& object)
    {
        ScriptingClassPtr klass = ScriptingClassLookup(scriptfiltertest::kTestImage, "Tests", "Scaler");
        EXPECT_NE(nullptr, klass);
        if (FindScriptByClass(klass) == nullptr)
            if (MonoScript* script = CreateMonoScriptForClass(klass))
                m_ScriptAssets.push_back(script->GetInstanceID());
        core::string error;
        auto* behaviour = static_cast<MonoBehaviour*>(::AddComponent(object, TypeOf<MonoBehaviour>(), klass, &error));
        EXPECT_NE(nullptr, behaviour) << error.c_str();
        return *behaviour;
    }
    AudioSamples Heard(AudioSource& source)
    {
        if (!source.IsPlaying())
            source.Play();
        Frame();
        Frame();
        StepCapture(System(), 4);
        return StepCapture(System(), 16);
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    std::vector<InstanceID> m_ScriptAssets;
};

TEST_F(AudioScriptFilterTest, TheScriptProcessesEveryBlockOfItsSourceUnlessDisabledOrRaising)
{
    AudioClip* tone = ToneClip(440.0);
    AudioSource& plain = Source(tone);
    const double dry = Rms(Heard(plain).Channel(0));
    ASSERT_GT(dry, 0.1);
    plain.Stop(true);
    AudioSource& source = Source(tone);
    MonoBehaviour& script = Script(source.GetGameObject());
    const double halved = Rms(Heard(source).Channel(0));
    EXPECT_NEAR(0.5, halved / dry, 0.02);
    EXPECT_GT(Shared().blocks.load(), 0);
    EXPECT_EQ(2, Shared().channels.load());

    script.SetEnabled(false);
    EXPECT_NEAR(1.0, Rms(Heard(source).Channel(0)) / dry, 0.02) << "a disabled script leaves the blocks alone";
    script.SetEnabled(true);
    EXPECT_NEAR(0.5, Rms(Heard(source).Channel(0)) / dry, 0.02);

    // A raising script: its block passes through unchanged and the exception names the script component.
    Shared().raise = true;
    m_Log.Clear();
    EXPECT_NEAR(1.0, Rms(Heard(source).Channel(0)) / dry, 0.02);
    bool logged = false;
    for (const LogCapture::Entry& entry : m_Log.Entries())
        logged = logged || (entry.message.find("filter failed") != std::string::npos &&
                            entry.instanceID == script.GetInstanceID());
    EXPECT_TRUE(logged) << m_Log.Console();
    Shared().raise = false;
    source.Stop(true);
}

TEST_F(AudioScriptFilterTest, TheScriptFilterSitsBetweenTheBuiltInFiltersInComponentOrder)
{
    AudioSource& source = Source(ToneClip(440.0));
    GameObject& object = source.GetGameObject();
    AudioLowPassFilter& lowPass = AddComponent<AudioLowPassFilter>(object);
    MonoBehaviour& script = Script(object);
    AudioReverbFilter& reverb = AddComponent<AudioReverbFilter>(object);
    source.Play();
    Frame();
    const std::vector<FMOD::DSP*> chain = ChainBelow(source.GetWetGroup());
    ASSERT_GE(chain.size(), 3u);
    // The last one added sits nearest the head.
    EXPECT_EQ(reverb.GetDSP(), chain[0]);
    EXPECT_EQ(script.GetAudioFilterDSP(), chain[1]);
    EXPECT_EQ(lowPass.GetDSP(), chain[2]);
    source.Stop(true);
}

TEST_F(AudioScriptFilterTest, WithoutAClipTheScriptFilterIsTheSoundUntilItIsReleased)
{
    GameObject& object = NewGameObject("generator");
    m_Objects.push_back(&object);
    MonoBehaviour& script = Script(object);
    AudioSource& source = AddComponent<AudioSource>(object);
    source.SetSpatialBlend(0.0f);
    Shared().constant = 0.25f;
    const AudioSamples heard = Heard(source);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(0.25, Rms(heard.Channel(0)), 0.02);
    // Destroying the script releases its filter, which stops the source that plays it.
    DestroyObjectHighLevel(&script);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_LT(Rms(StepCapture(System(), 4).Channel(0)), 1e-6);
}

TEST_F(AudioScriptFilterTest, TheListenerTakesItsOwnScriptFilterButLeavesASourcesOne)
{
    GameObject& ear = m_Listener->GetGameObject();
    MonoBehaviour& own = Script(ear);
    m_Listener->ApplyFilters();
    const std::vector<FMOD::DSP*> chain = ChainBelow(m_Manager->GetChannelGroup_FX_IgnoreVolume());
    ASSERT_FALSE(chain.empty());
    EXPECT_EQ(own.GetAudioFilterDSP(), chain[0]);

    // Beside a source that chained it first, the script filter stays with the source.
    AudioSource& source = AddComponent<AudioSource>(ear);
    source.SetAudioClip(ToneClip(440.0));
    source.Play();
    Frame();
    m_Log.Clear();
    m_Listener->ApplyFilters();
    bool warned = false;
    for (const LogCapture::Entry& entry : m_Log.Entries())
        warned = warned ||
                 (entry.type == kLogTypeWarning && entry.instanceID == m_Listener->GetInstanceID() &&
                  entry.message == "GameObject has both an AudioSource and an AudioListener attached. While built-in "
                                   "filters like lowpass are instantiated separately, the custom script DSP filter "
                                   "components may only be used by either the AudioSource or AudioListener at a "
                                   "time. In this case it was attached to the AudioSource firstly, so it remains "
                                   "connected to that.");
    EXPECT_TRUE(warned) << m_Log.Console();
    const std::vector<FMOD::DSP*> wet = ChainBelow(source.GetWetGroup());
    ASSERT_FALSE(wet.empty());
    EXPECT_EQ(own.GetAudioFilterDSP(), wet[0]);
    source.Stop(true);
    DestroyObjectHighLevel(&source);
    DestroyObjectHighLevel(&own);
}
} // namespace
