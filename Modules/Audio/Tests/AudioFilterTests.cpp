// The built-in filter components: their defaults and clamps, the reverb's environments, the low-pass curve and
// its cutoff, bypass on disable, and what a filter beside a source does to the sound heard on the capture.

#include "FMOD/FMODKit.h"
#include "Modules/Audio/Public/AudioBuiltInFilters.h"
#include "Modules/Audio/Public/AudioReverbPresets.h"
#include "Modules/Audio/Tests/AudioSourceFixture.h"
#include "Tests/Support/AudioSamples.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Starts as NaN, which equals nothing: a missing DSP, or a value the kit did not write, fails the
// comparison in the test instead of passing as zero.
float Parameter(FMOD::DSP* dsp, int index)
{
    float value = std::nanf("");
    if (dsp != nullptr)
        dsp->getParameter(index, &value, nullptr, 0);
    return value;
}

// Needs a DSP, since unlike Parameter it does not check for null.
bool Bypassed(FMOD::DSP* dsp)
{
    bool bypass = false;
    dsp->getBypass(&bypass);
    return bypass;
}

class AudioFilterTest : public AudioSourceTest
{
protected:
    // Makes another object on each call, so a test that needs two filters apart from each other
    // calls it twice.
    GameObject& Object()
    {
        GameObject& object = NewGameObject("filtered");
        m_Objects.push_back(&object);
        return object;
    }
};

TEST_F(AudioFilterTest, NewFiltersHoldTheirDefaultsAndStoredValuesAreClampedToTheirRanges)
{
    GameObject& object = Object();
    AudioChorusFilter& chorus = AddComponent<AudioChorusFilter>(object);
    EXPECT_EQ(0.5f, chorus.m_DryMix);
    EXPECT_EQ(0.5f, chorus.m_WetMix3);
    EXPECT_EQ(40.0f, chorus.m_Delay);
    EXPECT_EQ(0.8f, chorus.m_Rate);
    EXPECT_EQ(0.03f, chorus.m_Depth);
    // The kit's unit was given the same values.
    EXPECT_EQ(40.0f, Parameter(chorus.GetDSP(), 4));
    // In the kit's chorus unit parameter 4 is the delay and parameter 6 the depth.
    EXPECT_FLOAT_EQ(0.03f, Parameter(chorus.GetDSP(), 6));

    AudioReverbFilter& reverb = AddComponent<AudioReverbFilter>(object);
    AudioDistortionFilter& distortion = AddComponent<AudioDistortionFilter>(object);
    AudioEchoFilter& echo = AddComponent<AudioEchoFilter>(object);
    AudioHighPassFilter& highPass = AddComponent<AudioHighPassFilter>(object);
    // One stored value and what the clamp makes of it. The functions capture the components by
    // reference and read as float, so the echo's whole-number delay fits the same table.
    struct Case
    {
        const char* what;
        std::function<void()> store;
        std::function<float()> read;
        float expected;
    };
    // The rows share their components, so a value stays until a later row replaces it. The reverb
    // therefore leaves the table with a reflections delay of 3 and an LF reference of 10000, which
    // the check after the loop uses. NaN comes out as the lower end of the range, here 0.
    const Case cases[] = {
        {"chorus delay 0", [&] { chorus.m_Delay = 0.0f; }, [&] { return chorus.m_Delay; }, 0.1f},
        {"chorus rate 30", [&] { chorus.m_Rate = 30.0f; }, [&] { return chorus.m_Rate; }, 20.0f},
        {"reverb LF reference 5000", [&] { reverb.m_LFReference = 5000.0f; }, [&] { return reverb.m_LFReference; },
         5000.0f},
        {"reverb LF reference 20000", [&] { reverb.m_LFReference = 20000.0f; }, [&] { return reverb.m_LFReference; },
         10000.0f},
        {"reverb reflections delay 3", [&] { reverb.m_ReflectionsDelay = 3.0f; },
         [&] { return reverb.m_ReflectionsDelay; }, 3.0f},
        {"reverb room 500", [&] { reverb.m_Room = 500.0f; }, [&] { return reverb.m_Room; }, 0.0f},
        {"distortion 1.5", [&] { distortion.m_DistortionLevel = 1.5f; }, [&] { return distortion.m_DistortionLevel; },
         1.0f},
        {"echo delay 5", [&] { echo.m_Delay = 5; }, [&] { return float(echo.m_Delay); }, 10.0f},
        {"echo delay 6000", [&] { echo.m_Delay = 6000; }, [&] { return float(echo.m_Delay); }, 5000.0f},
        {"echo wet NaN", [&] { echo.m_WetMix = std::nanf(""); }, [&] { return echo.m_WetMix; }, 0.0f},
        {"high-pass cutoff 5", [&] { highPass.m_CutoffFrequency = 5.0f; }, [&] { return highPass.m_CutoffFrequency; },
         10.0f},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        test.store();
        // Checking all five filters saves a row from naming its own; the casts give the list one
        // element type.
        for (AudioFilter* filter : {static_cast<AudioFilter*>(&chorus), static_cast<AudioFilter*>(&reverb),
                                    static_cast<AudioFilter*>(&distortion), static_cast<AudioFilter*>(&echo),
                                    static_cast<AudioFilter*>(&highPass)})
            filter->CheckConsistency();
        EXPECT_FLOAT_EQ(test.expected, test.read());
    }
    // An unclamped field still reaches the unit only within the unit's own range.
    reverb.SetEnabled(false);
    // Enabling is what writes the fields to the unit. The reflections delay of 3 arrives as 0.3
    // (parameter 6) and the LF reference of 10000 as 1000 (parameter 13), the unit's own upper
    // limits.
    reverb.SetEnabled(true);
    EXPECT_FLOAT_EQ(0.3f, Parameter(reverb.GetDSP(), 6));
    EXPECT_FLOAT_EQ(1000.0f, Parameter(reverb.GetDSP(), 13));
}

TEST_F(AudioFilterTest, AnEnvironmentOverwritesTheRoomButKeepsTheDryLevelAndReflectionsDelay)
{
    AudioReverbFilter& reverb = AddComponent<AudioReverbFilter>(Object());
    // Disabled while the fields are set, so one enable applies the environment and all fields
    // together.
    reverb.SetEnabled(false);
    reverb.m_Room = -5.0f;
    reverb.m_RoomHF = -7.0f;
    reverb.m_DryLevel = -300.0f;
    reverb.m_ReflectionsDelay = 0.2f;
    reverb.m_ReverbPreset = 1;
    reverb.SetEnabled(true);
    // The user's -5 and -7 give way to the environment's -1000 and -100, while the dry level and
    // the reflections delay set above stand.
    EXPECT_EQ(-1000.0f, reverb.m_Room);
    EXPECT_EQ(-100.0f, reverb.m_RoomHF);
    EXPECT_EQ(1.49f, reverb.m_DecayTime);
    EXPECT_EQ(-300.0f, reverb.m_DryLevel);
    EXPECT_EQ(0.2f, reverb.m_ReflectionsDelay);
    // The unit is given the fields after the environment was written into them: parameter 1 is the
    // room, parameter 0 the dry level.
    EXPECT_EQ(-1000.0f, Parameter(reverb.GetDSP(), 1));
    EXPECT_EQ(-300.0f, Parameter(reverb.GetDSP(), 0));
    EXPECT_FALSE(Bypassed(reverb.GetDSP()));

    // Outside the table the user's fields stand.
    reverb.m_ReverbPreset = -1;
    reverb.m_Room = -2000.0f;
    // Off and on again takes the same path as above, this time with an index that has no record.
    reverb.SetEnabled(false);
    reverb.SetEnabled(true);
    EXPECT_EQ(-2000.0f, reverb.m_Room);

    // The table's own shape: the off record, and the flags and modulation that differ.
    const ReverbProperties* off = GetReverbPreset(0);
    ASSERT_NE(nullptr, off);
    EXPECT_EQ(-1, off->environment);
    EXPECT_EQ(831u, off->flags);
    // Records 9 and 10 differ in one bit of their flags, 32: 31 + 32 = 63.
    EXPECT_EQ(31u, GetReverbPreset(9)->flags);
    EXPECT_EQ(63u, GetReverbPreset(10)->flags);
    EXPECT_EQ(1.18f, GetReverbPreset(23)->modulationTime);
    EXPECT_EQ(0.31f, GetReverbPreset(25)->modulationDepth);
    // The environment number runs one behind the index, from -1 at index 0 to 25 at index 26.
    // Index 27 is past the end and answers null.
    EXPECT_EQ(25, GetReverbPreset(26)->environment);
    EXPECT_EQ(nullptr, GetReverbPreset(27));
}

TEST_F(AudioFilterTest, TheLowPassCurveGivesTheCutoff)
{
    GameObject& object = Object();
    AudioLowPassFilter& lowPass = AddComponent<AudioLowPassFilter>(object);
    // An empty range clears the curve; the consistency check then has to put one key back, because
    // the cutoff is read from the curve.
    lowPass.lowpassLevelCustomCurve.Assign(nullptr, nullptr);
    lowPass.CheckConsistency();
    ASSERT_EQ(1, lowPass.lowpassLevelCustomCurve.GetKeyCount());
    EXPECT_FLOAT_EQ(0.22727273f, lowPass.lowpassLevelCustomCurve.GetKey(0).value);
    // The level maps linearly from 10 to 22000 Hz: 10 + 0.22727273 * 21990 is about 5007.7.
    EXPECT_NEAR(5007.7, lowPass.GetCutoffFrequencyFromCurve(), 0.1);
    struct Case
    {
        float level;
        float cutoff;
    };
    // Levels are held to 0..1 before the mapping, so -0.5 gives 10 and 3 gives 22000; 0.5 gives 10
    // + 10995 = 11005.
    for (const Case& test : {Case{-0.5f, 10.0f}, Case{0.0f, 10.0f}, Case{3.0f, 22000.0f}, Case{0.5f, 11005.0f}})
        EXPECT_FLOAT_EQ(test.cutoff, AudioLowPassFilter::CutoffFromLevel(test.level)) << test.level;

    // Older data kept its curve in distances: beside a source it becomes fractions of the maximum distance.
    AudioSource& source = AddComponent<AudioSource>(object);
    // Set before the filter awakens, as the rescaling divides by it: 250 / 500 = 0.5.
    source.SetMaxDistance(500.0f);
    const Keyframe keys[] = {Keyframe(0.0f, 1.0f), Keyframe(250.0f, 0.5f)};
    lowPass.lowpassLevelCustomCurve.Assign(keys, keys + 2);
    lowPass.m_RescaleCurveOnLoad = true;
    lowPass.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FLOAT_EQ(0.5f, lowPass.lowpassLevelCustomCurve.GetKey(1).time);
    // On an object without a source there is no maximum distance to divide by, so the key stays at
    // 250 even with the rescale mark set.
    AudioLowPassFilter& alone = AddComponent<AudioLowPassFilter>(Object());
    alone.lowpassLevelCustomCurve.Assign(keys, keys + 2);
    alone.m_RescaleCurveOnLoad = true;
    alone.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FLOAT_EQ(250.0f, alone.lowpassLevelCustomCurve.GetKey(1).time);
}

TEST_F(AudioFilterTest, DisablingBypassesTheDSPAndEnablingReappliesEveryParameter)
{
    AudioHighPassFilter& filter = AddComponent<AudioHighPassFilter>(Object());
    FMOD::DSP* dsp = filter.GetDSP();
    ASSERT_NE(nullptr, dsp);
    EXPECT_FALSE(Bypassed(dsp));
    filter.SetEnabled(false);
    // Disabling keeps the same unit in place and merely bypasses it.
    EXPECT_EQ(dsp, filter.GetDSP());
    EXPECT_TRUE(Bypassed(dsp));
    filter.m_CutoffFrequency = 700.0f;
    filter.m_HighpassResonanceQ = 3.0f;
    // Writing a field does not touch the unit, which still holds the default cutoff until the
    // filter is enabled.
    EXPECT_EQ(5000.0f, Parameter(dsp, 0));
    filter.SetEnabled(true);
    EXPECT_EQ(dsp, filter.GetDSP());
    EXPECT_FALSE(Bypassed(dsp));
    EXPECT_EQ(700.0f, Parameter(dsp, 0));
    EXPECT_EQ(3.0f, Parameter(dsp, 1));
    // Released, the next use makes a new one.
    filter.ReleaseDSP();
    EXPECT_NE(nullptr, filter.GetDSP());
}

// The DSPs below a group's head, nearest first.
std::vector<FMOD::DSP*> ChainBelow(FMOD::ChannelGroup* group)
{
    std::vector<FMOD::DSP*> chain;
    FMOD::DSP* dsp = nullptr;
    if (group == nullptr || group->getDSPHead(&dsp) != FMOD_OK)
        return chain;
    // Follows the first input of each unit until one has none or the kit answers an error. Sound
    // flows the other way, so the first entry is the last to process it. Units on other inputs are
    // not listed.
    for (FMOD::DSP* input = nullptr; dsp->getInput(0, &input, nullptr) == FMOD_OK && input != nullptr; dsp = input)
        chain.push_back(input);
    return chain;
}

TEST_F(AudioFilterTest, ASourceChainsItsFiltersInComponentOrderAndTheListenerTakesItsOwn)
{
    AudioSource& source = Source(ToneClip(440.0));
    GameObject& object = source.GetGameObject();
    AudioLowPassFilter& lowPass = AddComponent<AudioLowPassFilter>(object);
    AudioReverbFilter& reverb = AddComponent<AudioReverbFilter>(object);
    source.Play();
    Frame();
    std::vector<FMOD::DSP*> chain = ChainBelow(source.GetWetGroup());
    // At least two, not exactly two: the walk goes on past the filters to whatever feeds them.
    ASSERT_GE(chain.size(), 2u);
    // Each filter goes in below the head: the last one added sits nearest the head.
    EXPECT_EQ(reverb.GetDSP(), chain[0]);
    EXPECT_EQ(lowPass.GetDSP(), chain[1]);
    AudioChorusFilter& chorus = AddComponent<AudioChorusFilter>(object);
    // Read without another frame in between: a filter added to a playing source joins its chain at
    // once.
    chain = ChainBelow(source.GetWetGroup());
    ASSERT_GE(chain.size(), 3u);
    EXPECT_EQ(chorus.GetDSP(), chain[0]);
    EXPECT_EQ(reverb.GetDSP(), chain[1]);
    EXPECT_EQ(lowPass.GetDSP(), chain[2]);
    source.Stop(true);

    // A low-pass added beside the listener filters the effects group that ignores volume.
    AudioLowPassFilter& ear = AddComponent<AudioLowPassFilter>(m_Listener->GetGameObject());
    chain = ChainBelow(m_Manager->GetChannelGroup_FX_IgnoreVolume());
    ASSERT_FALSE(chain.empty());
    EXPECT_EQ(ear.GetDSP(), chain[0]);
    // Its cutoff comes from its curve on the listener's update.
    m_Listener->UpdateAttributes();
    // The same value as in the curve test, since this filter still has its default single key.
    EXPECT_NEAR(5007.7f, Parameter(ear.GetDSP(), 0), 0.1f);
    // A new sound system gives it a new DSP in the new group.
    m_Manager->ResetSoundSystem();
    // The group is asked for again after the reset, because the one read before belonged to the
    // old system.
    chain = ChainBelow(m_Manager->GetChannelGroup_FX_IgnoreVolume());
    ASSERT_FALSE(chain.empty());
    EXPECT_EQ(ear.GetDSP(), chain[0]);
}

TEST_F(AudioFilterTest, PlayingWithoutAClipBesideABuiltInFilterWarns)
{
    AudioSource& source = Source(nullptr);
    source.GetGameObject().SetName("Humming");
    AddComponent<AudioLowPassFilter>(source.GetGameObject());
    // Opened after the object is set up, so the search covers what Play logs.
    LogCapture log;
    source.Play();
    bool warned = false;
    for (const LogCapture::Entry& entry : log.Entries())
        warned = warned || (entry.type == kLogTypeWarning &&
                            entry.message == "Only custom filters can be played. Please add a custom filter or an "
                                             "audioclip to the audiosource (Humming).");
    EXPECT_TRUE(warned);
    EXPECT_FALSE(source.IsPlaying());
}

class AudioFilterHearingTest : public AudioFilterTest
{
protected:
    // Plays the source if it is not already playing, so a second call goes on with the same
    // playback. Two frames let component changes take effect, and four blocks are thrown away so
    // the change itself is not measured. The 24 blocks returned are about half a second at 48000
    // Hz.
    AudioSamples Heard(AudioSource& source)
    {
        if (!source.IsPlaying())
            source.Play();
        Frame();
        Frame();
        StepCapture(System(), 4);
        return StepCapture(System(), 24);
    }
};

TEST_F(AudioFilterHearingTest, AFilterBesideASourceRemovesTheToneOutsideItsBand)
{
    // One filter with the tone it should let through and the tone it should take away. The two
    // rows use the same pair of tones with the roles swapped.
    struct Case
    {
        bool lowPass;
        double kept;
        double removed;
    };
    for (const Case& test : {Case{true, 440.0, 8000.0}, Case{false, 8000.0, 440.0}})
    {
        SCOPED_TRACE(test.lowPass ? "low-pass" : "high-pass");
        AudioSource& source = Source(ToneClip(440.0, 1.0f, 8000.0));
        // Taken before the filter exists; the later levels are all compared with this one, so the
        // clip's absolute loudness does not matter.
        const AudioSamples dry = Heard(source);
        AudioFilter* filter = nullptr;
        if (test.lowPass)
        {
            AudioLowPassFilter& lowPass = AddComponent<AudioLowPassFilter>(source.GetGameObject());
            // The inverse of the level mapping: (1000 - 10) / 21990 is about 0.045, which gives
            // back a cutoff of 1000 Hz. With a single key the curve has this level at each
            // distance.
            const Keyframe key(0.0f, (1000.0f - 10.0f) / 21990.0f);
            lowPass.lowpassLevelCustomCurve.Assign(&key, &key + 1);
            filter = &lowPass;
        }
        else
        {
            AudioHighPassFilter& highPass = AddComponent<AudioHighPassFilter>(source.GetGameObject());
            highPass.m_CutoffFrequency = 5000.0f;
            // The field was written directly, so the update has to carry it to the unit.
            highPass.Update();
            filter = &highPass;
        }
        const AudioSamples wet = Heard(source);
        const double kept = ToneLevel(wet.Channel(0), 48000, test.kept) / ToneLevel(dry.Channel(0), 48000, test.kept);
        const double removed =
            ToneLevel(wet.Channel(0), 48000, test.removed) / ToneLevel(dry.Channel(0), 48000, test.removed);
        // In decibels: within 1 dB either way is a factor between about 0.89 and 1.12, and below
        // -20 dB is less than a tenth of the amplitude. The absolute value makes a boosted tone
        // fail as well.
        EXPECT_LT(std::fabs(20.0 * std::log10(kept)), 1.0);
        EXPECT_LT(20.0 * std::log10(removed), -20.0);
        // Disabled, the filter is bypassed and both tones are back.
        filter->SetEnabled(false);
        const AudioSamples bypassed = Heard(source);
        EXPECT_NEAR(
            1.0, ToneLevel(bypassed.Channel(0), 48000, test.removed) / ToneLevel(dry.Channel(0), 48000, test.removed),
            0.05);
        // Destroyed, it leaves the source's chain whole.
        DestroyObjectHighLevel(filter);
        // The filter pointer is dead from here on; the source alone is used.
        const AudioSamples after = Heard(source);
        EXPECT_NEAR(1.0, ToneLevel(after.Channel(0), 48000, test.kept) / ToneLevel(dry.Channel(0), 48000, test.kept),
                    0.05);
        // Stopped so that this source is not mixed into the next row's capture.
        source.Stop(true);
    }
}
} // namespace
