// The audio module's internal calls as scripts reach them by name through the registry: the source's settings
// clamped as the source stores them, the pitch and delay checks with their warnings, the clip's script object,
// the exceptions for missing sources and clips, and the sample provider's two calls, which never raise.

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Tests/ClipPlaybackFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Audio/AudioBindings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Audio/AudioSource.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptExceptionCapture.h"

#include "Tarvik/InternalCalls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Looks the call up by its full managed name and casts the address to F. The cast checks nothing,
// so F has to be the signature the call was registered with. A missing name fails the test without
// stopping it and returns null, which is why callers assert on the pointer before using it.
template <class F> F* Call(const char* name)
{
    F* function = reinterpret_cast<F*>(Tarvik::ResolveInternalCall(name));
    EXPECT_NE(nullptr, function) << name;
    return function;
}

// Reads the DSP clock value at which the main channel is due to start. FMOD hands the 64-bit clock
// over as two 32-bit halves, so the high one is widened before the shift: hi 1 and lo 5 give
// 4294967301. The source must already have a main channel.
uint64_t StartDelay(const AudioSource& source)
{
    uint32_t hi = 0, lo = 0;
    source.GetMainChannel()->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    return (uint64_t(hi) << 32) | lo;
}

// Adds to the playback fixture a script domain with the audio module loaded and one game object
// carrying an AudioSource. Tests drive the source through its script object, m_Source, and check
// the outcome on m_Native or in the captured output.
class AudioBindingsTest : public ClipPlaybackTest
{
protected:
    void SetUp() override
    {
        // The base comes first because it sets up what the rest of this method relies on, such as
        // the manager updated at the end.
        ClipPlaybackTest::SetUp();
        // The domain has to exist before a script object can be created for the source below.
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Audio Bindings Tests Domain", std::initializer_list<const char*>{ZorvaEngine::kAudioModuleImage});
        m_Object = &NewGameObject("speaker");
        m_Native = &AddComponent<AudioSource>(*m_Object);
        m_Source = GetOrCreateScriptingWrapper(m_Native);
        // Running this here keeps the start on awake from mixing with what a test plays later.
        m_Manager->Update(); // the new source's play on awake, with nothing to play
    }
    void TearDown() override
    {
        // Null when a test has already destroyed the object itself; destroying it again would use
        // a dead pointer.
        if (m_Object != nullptr)
            DestroyGameObject(*m_Object);
        // The domain goes after the game object, whose source has a script object living in it,
        // and before the base fixture, so teardown mirrors SetUp.
        m_Scripts.reset();
        ClipPlaybackTest::TearDown();
    }
    // Warnings posted while `log` lived, with the instance ID they name.
    static std::vector<std::pair<std::string, int>> Warnings(const LogCapture& log)
    {
        // Entries of other types are left out, so a test can count warnings exactly even if
        // something else is logged. The order of posting is kept.
        std::vector<std::pair<std::string, int>> found;
        for (const LogCapture::Entry& entry : log.Entries())
            if (entry.type == kLogTypeWarning)
                found.emplace_back(entry.message, entry.instanceID);
        return found;
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    // Set to null by a test that destroys the object, which tells TearDown to leave it alone.
    GameObject* m_Object = nullptr;
    // Belongs to m_Object and dangles once that is destroyed; only m_Source may be used after
    // that.
    AudioSource* m_Native = nullptr;
    // The script side of m_Native. It can still be passed to calls after the native source is
    // gone, which is how the destroyed case is tested.
    ScriptingObjectPtr m_Source = nullptr;
};

// Sends values below, inside and above each range through the setters and compares what the source
// then holds. The flags, which have no range, are checked in a second table.
TEST_F(AudioBindingsTest, SettersStoreWhatTheSourceKeepsWithinItsRanges)
{
    auto* setVolume = Call<AudioSource_set_volume_Function>("ZorvaEngine.AudioSource::set_volume");
    auto* getVolume = Call<AudioSource_get_volume_Function>("ZorvaEngine.AudioSource::get_volume");
    auto* setDoppler = Call<AudioSource_set_dopplerLevel_Function>("ZorvaEngine.AudioSource::set_dopplerLevel");
    auto* setMix = Call<AudioSource_set_reverbZoneMix_Function>("ZorvaEngine.AudioSource::set_reverbZoneMix");
    auto* setBlend = Call<AudioSource_set_spatialBlend_Function>("ZorvaEngine.AudioSource::set_spatialBlend");
    ASSERT_TRUE(setVolume && getVolume && setDoppler && setMix && setBlend);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One row: the setter to run, the value to give it, where to read the result and what should
    // be found there.
    struct Case
    {
        const char* name;
        std::function<void(float)> set;
        std::function<float()> stored;
        float value;
        float expected;
    };
    // Volume is read back through its own internal call, so this pair is tested in both
    // directions. The other three have no getter among the bindings and are read from the native
    // source.
    const auto volume = [&] { return getVolume(m_Source); };
    const auto doppler = [&] { return m_Native->GetDopplerLevel(); };
    // The source keeps this setting as a curve, so the number set from script is looked for in the
    // first key.
    const auto mix = [&] { return m_Native->GetReverbZoneMixCurve().GetKey(0).value; };
    const auto blend = [&] { return m_Native->GetPanLevelCurve().GetKey(0).value; };
    // Limits seen here are 0 to 1 for volume and spatial blend, 0 to 5 for doppler and a top of
    // 1.1 for the reverb mix. The values inside a range show that the setter stores its argument
    // and does not merely pin it to a limit.
    const Case cases[] = {
        {"volume 2.5", [&](float v) { setVolume(m_Source, v); }, volume, 2.5f, 1.0f},
        {"volume 0.25", [&](float v) { setVolume(m_Source, v); }, volume, 0.25f, 0.25f},
        {"volume -1", [&](float v) { setVolume(m_Source, v); }, volume, -1.0f, 0.0f},
        {"doppler -1", [&](float v) { setDoppler(m_Source, v); }, doppler, -1.0f, 0.0f},
        {"doppler 7", [&](float v) { setDoppler(m_Source, v); }, doppler, 7.0f, 5.0f},
        {"doppler 2", [&](float v) { setDoppler(m_Source, v); }, doppler, 2.0f, 2.0f},
        {"reverb mix 2", [&](float v) { setMix(m_Source, v); }, mix, 2.0f, 1.1f},
        {"reverb mix 0.5", [&](float v) { setMix(m_Source, v); }, mix, 0.5f, 0.5f},
        {"spatial blend 3", [&](float v) { setBlend(m_Source, v); }, blend, 3.0f, 1.0f},
        {"spatial blend NaN", [&](float v) { setBlend(m_Source, v); }, blend, nan, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.set(c.value);
        // Exact comparison is fine because a value in range is stored unchanged and a clamped one
        // equals the limit itself. The NaN row expects 0; a stored NaN would fail, as NaN equals
        // nothing.
        EXPECT_EQ(c.expected, c.stored());
    }

    // One row for a boolean setting: the managed name, the resolved setter and a native read of
    // the stored flag.
    struct Flag
    {
        const char* name;
        // One pointer type serves all five setters, since their function types are the same: a
        // script object and a bool, returning nothing.
        AudioSource_set_bypassEffects_Function* set;
        std::function<bool()> stored;
    };
    const Flag flags[] = {
        {"ZorvaEngine.AudioSource::set_bypassEffects",
         Call<AudioSource_set_bypassEffects_Function>("ZorvaEngine.AudioSource::set_bypassEffects"),
         [&] { return m_Native->GetBypassEffects(); }},
        {"ZorvaEngine.AudioSource::set_bypassListenerEffects",
         Call<AudioSource_set_bypassListenerEffects_Function>("ZorvaEngine.AudioSource::set_bypassListenerEffects"),
         [&] { return m_Native->GetBypassListenerEffects(); }},
        {"ZorvaEngine.AudioSource::set_bypassReverbZones",
         Call<AudioSource_set_bypassReverbZones_Function>("ZorvaEngine.AudioSource::set_bypassReverbZones"),
         [&] { return m_Native->GetBypassReverbZones(); }},
        {"ZorvaEngine.AudioSource::set_loop", Call<AudioSource_set_loop_Function>("ZorvaEngine.AudioSource::set_loop"),
         [&] { return m_Native->GetLoop(); }},
        {"ZorvaEngine.AudioSource::set_mute", Call<AudioSource_set_mute_Function>("ZorvaEngine.AudioSource::set_mute"),
         [&] { return m_Native->GetMute(); }},
    };
    for (const Flag& f : flags)
    {
        SCOPED_TRACE(f.name);
        // Call only records a failed lookup, so the test has to stop here before it calls through
        // a null pointer.
        ASSERT_NE(nullptr, f.set);
        // Going true, false, true forces a change in both directions whatever the flag started as;
        // a setter that ignores its argument fails at least one step.
        for (bool value : {true, false, true})
        {
            f.set(m_Source, value);
            EXPECT_EQ(value, f.stored());
        }
    }
}

// Sets a known good pitch, then tries both infinities and NaN. Each must leave the pitch alone and
// post a single warning that carries the source's instance ID.
TEST_F(AudioBindingsTest, APitchThatIsNotFiniteIsIgnoredWithOneWarningNamingTheSource)
{
    auto* setPitch = Call<AudioSource_SetPitch_Function>("ZorvaEngine.AudioSource::SetPitch");
    auto* getPitch = Call<AudioSource_GetPitch_Function>("ZorvaEngine.AudioSource::GetPitch");
    ASSERT_TRUE(setPitch && getPitch);
    // Gives the later checks a pitch to compare with that a rejected value could not produce by
    // accident.
    setPitch(m_Source, 1.5f);
    EXPECT_EQ(1.5f, getPitch(m_Source));
    const std::string infinite = "Attempt to set pitch to infinite value from script ignored!";
    const std::string nan = "Attempt to set pitch to NaN value from script ignored!";
    // The rows hold references to the two strings above, which therefore have to outlive the
    // table. Both infinities share one message.
    const struct
    {
        float pitch;
        const std::string& warning;
    } cases[] = {{INFINITY, infinite}, {-INFINITY, infinite}, {std::nanf(""), nan}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.warning);
        // Clearing for each row makes the count of one below refer to this call alone.
        m_Log.Clear();
        setPitch(m_Source, c.pitch);
        EXPECT_EQ(1.5f, getPitch(m_Source)) << "unchanged";
        const auto warnings = Warnings(m_Log);
        // Stops the test when there is no warning, because the next lines index the first one.
        ASSERT_EQ(1u, warnings.size());
        EXPECT_EQ(c.warning, warnings[0].first);
        EXPECT_EQ(m_Native->GetInstanceID(), warnings[0].second);
        // Looks at the first entry of any type, so the warning must also be the first thing logged
        // by the call. The file named is the binding source, not this test.
        EXPECT_EQ("Modules/Audio/Public/ScriptBindings/Audio.bindings", m_Log.Entries()[0].file);
    }
    m_Log.Clear();
    // A finite value still works after the rejected ones and posts no warning.
    setPitch(m_Source, 2.0f);
    EXPECT_EQ(2.0f, getPitch(m_Source));
    EXPECT_TRUE(Warnings(m_Log).empty());
}

// Plays the same clip twice: with no delay, where the tone must be heard straight away, and with a
// delay of 44100, where the start must be scheduled and silence must come first.
TEST_F(AudioBindingsTest, PlayHelperStartsAtOnceOrAfterTheDelayInSamplesAt44100)
{
    auto* play = Call<AudioSource_PlayHelper_Function>("ZorvaEngine.AudioSource::PlayHelper");
    auto* stop = Call<AudioSource_Stop_Function>("ZorvaEngine.AudioSource::Stop");
    auto* isPlaying = Call<AudioSource_get_isPlaying_Function>("ZorvaEngine.AudioSource::get_isPlaying");
    ASSERT_TRUE(play && stop && isPlaying);
    m_Native->SetAudioClip(ToneClip(440.0));
    // The clock arithmetic at the end holds only for this rate, so any other output rate stops the
    // test here.
    ASSERT_EQ(48000u, m_Manager->GetOutputSampleRate());
    const std::string deprecated =
        "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!";
    {
        m_Log.Clear();
        play(m_Source, 0);
        EXPECT_TRUE(Warnings(m_Log).empty());
        // The update comes before the playing state and the sound are checked, so that a start
        // left for the manager to carry out has happened by then.
        m_Manager->Update();
        EXPECT_TRUE(isPlaying(m_Source));
        EXPECT_FALSE(m_Native->HasScheduledStart()) << "no delay";
        const AudioSamples heard = StepCapture(System(), 2);
        // The clip is a 440 Hz tone, so finding that frequency in the output proves that this clip
        // is sounding, not just that something is.
        EXPECT_NEAR(440.0, DominantFrequency(heard.Channel(0), heard.rate), 2.0) << "heard at once";
        // Ends the first run, so that the silence expected in the second is not broken by a tone
        // still playing.
        stop(m_Source, true);
        EXPECT_FALSE(isPlaying(m_Source));
    }
    {
        m_Log.Clear();
        play(m_Source, 44100);
        const auto warnings = Warnings(m_Log);
        ASSERT_EQ(1u, warnings.size());
        EXPECT_EQ(deprecated, warnings[0].first);
        EXPECT_EQ(m_Native->GetInstanceID(), warnings[0].second);
        // Taken after the call and before the update that schedules the start, so that it is the
        // clock the delay is counted from.
        const uint64_t clock = m_Manager->GetDSPClock();
        m_Manager->Update();
        EXPECT_TRUE(m_Native->HasScheduledStart());
        // 44100 samples at 44100 per second make one second, and one second at the 48000 Hz output
        // is 48000 clock samples. Passing the delay on unconverted would give clock + 44100 and
        // fail.
        EXPECT_EQ(clock + 48000, StartDelay(*m_Native)) << "one second of output later";
        const AudioSamples early = StepCapture(System(), 2);
        EXPECT_LT(Peak(early.samples), 1e-4) << "not heard before its start";
    }
}

// Checks that setting and getting the clip gives back the same script object, that null clears it,
// and that a one-shot needs a clip of its own but none on the source.
TEST_F(AudioBindingsTest, TheClipTravelsAsItsScriptObjectAndANullClipPlaysNoOneShot)
{
    auto* getClip = Call<AudioSource_get_clip_Function>("ZorvaEngine.AudioSource::get_clip");
    auto* setClip = Call<AudioSource_set_clip_Function>("ZorvaEngine.AudioSource::set_clip");
    auto* oneShot = Call<AudioSource_PlayOneShotHelper_Function>("ZorvaEngine.AudioSource::PlayOneShotHelper");
    ASSERT_TRUE(getClip && setClip && oneShot);
    EXPECT_EQ(nullptr, getClip(m_Source)) << "no clip";
    AudioClip* tone = ToneClip(660.0);
    ScriptingObjectPtr script = GetOrCreateScriptingWrapper(tone);
    setClip(m_Source, script);
    EXPECT_EQ(tone, m_Native->GetAudioClip());
    // Compares identity, not content: the getter must return the script object already tied to the
    // clip and not make a second one.
    EXPECT_EQ(script, getClip(m_Source));
    setClip(m_Source, nullptr);
    EXPECT_EQ(nullptr, m_Native->GetAudioClip());
    EXPECT_EQ(nullptr, getClip(m_Source));

    // RaisedBy runs the call and reports the exception it raised; the class name is empty when
    // there was none.
    EXPECT_EQ("NullReferenceException",
              scriptingtest::RaisedBy([&] { oneShot(m_Source, nullptr, 1.0f); }).className);
    // Updating and capturing after the exception shows that the refused one-shot left nothing
    // behind to start later.
    m_Manager->Update();
    EXPECT_LT(Peak(StepCapture(System(), 2).samples), 1e-4) << "nothing plays";

    // The source's own clip is null by now, so the 660 Hz tone can only come from the clip passed
    // here. The volume scale of 0.5 changes its level, not its frequency.
    oneShot(m_Source, script, 0.5f);
    m_Manager->Update();
    const AudioSamples heard = StepCapture(System(), 2);
    EXPECT_NEAR(660.0, DominantFrequency(heard.Channel(0), heard.rate), 2.0);
}

// Runs one table of calls twice, first with a null source and then with the script object of a
// destroyed one. Every entry must raise the same exception class both times.
TEST_F(AudioBindingsTest, EveryCallOnAMissingOrDestroyedSourceRaisesNullReference)
{
    // A valid clip keeps the two calls that take one from raising for the clip's sake, so the
    // source is the sole cause.
    ScriptingObjectPtr clip = GetOrCreateScriptingWrapper(ToneClip(440.0));
    // Each entry takes the source as a parameter, which lets the same table serve both the null
    // and the destroyed pass. A new source call should be added here with otherwise valid
    // arguments.
    const struct
    {
        const char* name;
        std::function<void(ScriptingObjectPtr)> call;
    } calls[] = {
        {"GetPitch", [](ScriptingObjectPtr s) { Call<AudioSource_GetPitch_Function>("ZorvaEngine.AudioSource::GetPitch")(s); }},
        {"SetPitch", [](ScriptingObjectPtr s) { Call<AudioSource_SetPitch_Function>("ZorvaEngine.AudioSource::SetPitch")(s, 1.0f); }},
        {"PlayHelper", [](ScriptingObjectPtr s) { Call<AudioSource_PlayHelper_Function>("ZorvaEngine.AudioSource::PlayHelper")(s, 0); }},
        {"PlayOneShotHelper", [&](ScriptingObjectPtr s) { Call<AudioSource_PlayOneShotHelper_Function>("ZorvaEngine.AudioSource::PlayOneShotHelper")(s, clip, 1.0f); }},
        {"Stop", [](ScriptingObjectPtr s) { Call<AudioSource_Stop_Function>("ZorvaEngine.AudioSource::Stop")(s, true); }},
        {"get_volume", [](ScriptingObjectPtr s) { Call<AudioSource_get_volume_Function>("ZorvaEngine.AudioSource::get_volume")(s); }},
        {"set_volume", [](ScriptingObjectPtr s) { Call<AudioSource_set_volume_Function>("ZorvaEngine.AudioSource::set_volume")(s, 1.0f); }},
        {"get_clip", [](ScriptingObjectPtr s) { Call<AudioSource_get_clip_Function>("ZorvaEngine.AudioSource::get_clip")(s); }},
        {"set_clip", [&](ScriptingObjectPtr s) { Call<AudioSource_set_clip_Function>("ZorvaEngine.AudioSource::set_clip")(s, clip); }},
        {"get_isPlaying", [](ScriptingObjectPtr s) { Call<AudioSource_get_isPlaying_Function>("ZorvaEngine.AudioSource::get_isPlaying")(s); }},
        {"set_loop", [](ScriptingObjectPtr s) { Call<AudioSource_set_loop_Function>("ZorvaEngine.AudioSource::set_loop")(s, true); }},
        {"set_spatialBlend", [](ScriptingObjectPtr s) { Call<AudioSource_set_spatialBlend_Function>("ZorvaEngine.AudioSource::set_spatialBlend")(s, 1.0f); }},
        {"set_reverbZoneMix", [](ScriptingObjectPtr s) { Call<AudioSource_set_reverbZoneMix_Function>("ZorvaEngine.AudioSource::set_reverbZoneMix")(s, 1.0f); }},
        {"set_bypassEffects", [](ScriptingObjectPtr s) { Call<AudioSource_set_bypassEffects_Function>("ZorvaEngine.AudioSource::set_bypassEffects")(s, true); }},
        {"set_bypassListenerEffects", [](ScriptingObjectPtr s) { Call<AudioSource_set_bypassListenerEffects_Function>("ZorvaEngine.AudioSource::set_bypassListenerEffects")(s, true); }},
        {"set_bypassReverbZones", [](ScriptingObjectPtr s) { Call<AudioSource_set_bypassReverbZones_Function>("ZorvaEngine.AudioSource::set_bypassReverbZones")(s, true); }},
        {"set_dopplerLevel", [](ScriptingObjectPtr s) { Call<AudioSource_set_dopplerLevel_Function>("ZorvaEngine.AudioSource::set_dopplerLevel")(s, 1.0f); }},
        {"set_mute", [](ScriptingObjectPtr s) { Call<AudioSource_set_mute_Function>("ZorvaEngine.AudioSource::set_mute")(s, true); }},
    };
    for (const auto& c : calls)
        EXPECT_EQ("NullReferenceException", scriptingtest::RaisedBy([&] { c.call(nullptr); }).className) << c.name;

    // Copied before the object is destroyed, so the second pass still has a script object whose
    // native side is gone.
    ScriptingObjectPtr source = m_Source;
    DestroyGameObject(*m_Object);
    // Without this TearDown would destroy the object a second time.
    m_Object = nullptr;
    for (const auto& c : calls)
    {
        const scriptingtest::RaisedException raised = scriptingtest::RaisedBy([&] { c.call(source); });
        EXPECT_EQ("NullReferenceException", raised.className) << c.name;
        // The exception for a destroyed source carries no text of its own.
        EXPECT_EQ("", raised.message) << c.name;
    }
    // The table includes both play calls, so silence here confirms that they raised before
    // starting anything.
    m_Manager->Update();
    EXPECT_LT(Peak(StepCapture(System(), 2).samples), 1e-4) << "nothing plays";
}

// Follows one provider through linking, unlinking and removal, and repeats the calls with
// identifiers that match no provider.
TEST_F(AudioBindingsTest, TheSampleProviderCallsFindProvidersByIdentifierAndNeverRaise)
{
    auto* remove = Call<AudioSampleProvider_InternalRemove_Function>(
        "ZorvaEngine.Experimental.Audio.AudioSampleProvider::InternalRemove");
    auto* link = Call<AudioSampleProvider_InternalSetScriptingPtr_Function>(
        "ZorvaEngine.Experimental.Audio.AudioSampleProvider::InternalSetScriptingPtr");
    ASSERT_TRUE(remove && link);
    const AudioSampleProvider::ProviderId id = AudioSampleProvider::Create(2, 48000);
    // Holding this reference lets the test inspect the provider even after its identifier has been
    // removed.
    AudioSampleProvider::Ref provider;
    ASSERT_TRUE(AudioSampleProvider::Acquire(id, provider));
    // An identifier meant to be unused; the assertion that follows confirms that it is.
    const AudioSampleProvider::ProviderId unknown = id + 1000;
    ASSERT_FALSE(AudioSampleProvider::Exists(unknown));

    link(id, m_Source);
    EXPECT_EQ(m_Source, provider->GetScriptingObject());
    // An empty class name means that nothing was raised.
    EXPECT_EQ("", scriptingtest::RaisedBy([&] { link(unknown, m_Source); }).className);
    link(id, nullptr);
    EXPECT_EQ(nullptr, provider->GetScriptingObject()) << "null unlinks";

    EXPECT_EQ("", scriptingtest::RaisedBy([&] { remove(unknown); }).className);
    EXPECT_TRUE(AudioSampleProvider::Exists(id)) << "an unknown identifier removes nothing";
    remove(id);
    EXPECT_FALSE(AudioSampleProvider::Exists(id));
    EXPECT_EQ("", scriptingtest::RaisedBy([&] { remove(id); }).className) << "removed twice";
    EXPECT_EQ("", scriptingtest::RaisedBy([&] { link(id, m_Source); }).className);
    // The link was cleared to null earlier, so a script object found here would mean that the call
    // still reached the removed provider.
    EXPECT_EQ(nullptr, provider->GetScriptingObject()) << "a removed provider is not found";
}
} // namespace
