// Ambisonic clips on audio sources: a decoder of the settings' plug-in on every channel, fed the source's record,
// its parameter values shared by the source's decoders, the distance gain applied on the channel (or the plug-in's
// own), and what the capture hears.

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioEffectInternal.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Tests/AudioSourceFixture.h"
#include "Runtime/Misc/NativePluginTable.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace
{
// The test decoder passes its input through and keeps count of what the engine asks of it.
int s_Created = 0;
int s_Released = 0;
int s_ParameterWrites = 0;
// DecoderCreate alone reads this flag, so a test must set it before the Play that creates the
// decoder; a later change does not reach a decoder already made.
bool s_OwnAttenuation = false;
// Borrowed from the source, which owns the record and frees it when disabled. It is good for
// comparing addresses while that source is enabled, and SetUp clears it so that no test sees the
// pointer of an earlier one.
AmbisonicData* s_LastRecord = nullptr;

// Ignores the distance on purpose: a constant 0.5 can't be confused with the 1/3 that the source's
// own logarithmic rolloff gives at the three units the tests use.
int32_t HalfAttenuation(AudioEffectState*, float, float, float* attenuationOut)
{
    *attenuationOut = 0.5f;
    return 0;
}
int32_t DecoderCreate(AudioEffectState* state)
{
    ++s_Created;
    s_LastRecord = static_cast<AmbisonicData*>(state->effectData);
    // The hook goes into the record during creation, so it is in place before the first distance
    // gain is worked out for this channel.
    if (s_OwnAttenuation && s_LastRecord != nullptr)
        s_LastRecord->distanceAttenuation = &HalfAttenuation;
    return 0;
}
int32_t DecoderRelease(AudioEffectState*)
{
    ++s_Released;
    return 0;
}
int32_t DecoderProcess(AudioEffectState*, float* in, float* out, uint32_t length, int32_t inChannels,
                       int32_t outChannels)
{
    // Output channels wrap around the input channels: with one input, outputs 0 and 1 both copy
    // input 0; with two, each output copies its own input. The level is unchanged, so any gain the
    // tests measure was applied outside the decoder.
    for (uint32_t f = 0; f < length; ++f)
        for (int32_t c = 0; c < outChannels; ++c)
            out[f * uint32_t(outChannels) + uint32_t(c)] = in[f * uint32_t(inChannels) + uint32_t(c % inChannels)];
    return 0;
}
// Only counts the call. The value is dropped, so DecoderGet goes on answering its defaults
// whatever is written here.
int32_t DecoderSet(AudioEffectState*, int32_t, float)
{
    ++s_ParameterWrites;
    return 0;
}
// Its defaults: 0.25 and 0.75.
int32_t DecoderGet(AudioEffectState*, int32_t index, float* value, char*)
{
    if (index < 0 || index > 1)
        return 1;
    *value = index == 0 ? 0.25f : 0.75f;
    return 0;
}

AudioEffectParameterDefinition s_Parameters[2] = {};
// Filled once during static initialisation by a lambda called on the spot. The definition keeps a
// pointer to s_Parameters, so that array must have static storage and stand above this line.
AudioEffectDefinition s_Decoder = []
{
    for (int i = 0; i < 2; ++i)
    {
        std::snprintf(s_Parameters[i].name, sizeof(s_Parameters[i].name), "p%d", i);
        s_Parameters[i].maximum = 1.0f;
        s_Parameters[i].displayScale = 1.0f;
        s_Parameters[i].displayExponent = 1.0f;
    }
    AudioEffectDefinition definition = {};
    definition.structSize = sizeof(AudioEffectDefinition);
    definition.parameterStructSize = sizeof(AudioEffectParameterDefinition);
    definition.flags = kAudioEffectAmbisonicDecoder;
    definition.parameterCount = 2;
    definition.parameters = s_Parameters;
    definition.create = &DecoderCreate;
    definition.release = &DecoderRelease;
    definition.process = &DecoderProcess;
    definition.setFloatParameter = &DecoderSet;
    definition.getFloatParameter = &DecoderGet;
    // The definition was zeroed above, so copying at most size - 1 characters leaves the name
    // terminated. The text must equal the ambisonicDecoder setting in UseDecoder, which selects
    // the decoder by this name.
    std::strncpy(definition.name, "Decoder", sizeof(definition.name) - 1);
    return definition;
}();
// OfferDecoder hands out the address of this array, so it has to outlive the call and can't be a
// local.
AudioEffectDefinition* s_OfferedAmbisonic[1] = {&s_Decoder};
int32_t OfferDecoder(AudioEffectDefinition*** definitions)
{
    *definitions = s_OfferedAmbisonic;
    return 1;
}

const char* const kNoDecoder = "Audio source is playing an ambisonic audio clip, but an ambisonic decoder could not "
                               "be created successfully. Make sure an ambisonic decoder is selected in the audio "
                               "settings.";

class AudioSourceAmbisonicTest : public AudioSourceTest
{
protected:
    void SetUp() override
    {
        AudioSourceTest::SetUp();
        // Reset after the base set-up, so the counts in a test cover just what its own body
        // causes.
        s_Created = s_Released = s_ParameterWrites = 0;
        s_OwnAttenuation = false;
        s_LastRecord = nullptr;
    }
    void TearDown() override
    {
        // The base destroys the test's sources first, while the plug-in whose callbacks their
        // decoders use is still registered.
        AudioSourceTest::TearDown();
        UnregisterNativePlugin("test decoder");
    }
    // Call this before making any source, because the reload builds the sound system again and
    // earlier sources are lost. The plug-in is registered first so that it is there when the
    // manager loads settings that name its decoder.
    void UseDecoder()
    {
        RegisterNativePlugin({"test decoder", &OfferDecoder});
        StoredAudioSettings settings;
        settings.ambisonicDecoder = "Decoder";
        ReloadManager(settings);
    }
    // A 440 Hz tone marked ambisonic.
    AudioClip* AmbisonicClip()
    {
        AudioClip* clip = ToneClip(440.0);
        SampleClip::Settings settings =
            audiotest::ResourceClipSettings(clip->GetResource().m_Source.c_str(), clip->GetResource().m_Size, 1.0f);
        settings.ambisonic = true;
        clip->SetSettings(settings);
        return clip;
    }
    // The left and right levels over about 0.5 s, once the source's parameters have settled.
    std::pair<double, double> Levels()
    {
        // The frames carry the source's values to its channel, and the four capture steps after
        // them are thrown away so that the start does not colour the measured level.
        Frame();
        Frame();
        StepCapture(System(), 4);
        const AudioSamples heard = StepCapture(System(), 24);
        return {Rms(heard.Channel(0)), Rms(heard.Channel(1))};
    }
};

TEST_F(AudioSourceAmbisonicTest, EveryChannelGetsADecoderFedTheSourcesRecordAndSharingItsParameters)
{
    UseDecoder();
    // An ordinary clip at blend 0 gives the full level, and later levels are divided by it. It is
    // stopped before the next source starts, since the capture hears everything that is mixed.
    AudioSource& flat = Source(ToneClip(440.0));
    flat.Play();
    const double reference = Levels().first;
    flat.Stop(true);
    ASSERT_GT(reference, 0.1);

    // Three units to the right, blend 1, logarithmic from 1: a third of the level, placed by the decoder alone.
    AudioClip* clip = AmbisonicClip();
    AudioSource& source = Source(clip, Vector3f(3, 0, 0), 1.0f);
    source.Play();
    const std::pair<double, double> levels = Levels();
    EXPECT_NEAR(1.0 / 3.0, levels.first / reference, 0.02);
    EXPECT_NEAR(levels.first, levels.second, levels.first * 0.02) << "the kit does not pan a decoded channel";
    FMOD::DSP* decoder = source.GetMainChannel()->GetEffectDSP();
    ASSERT_NE(nullptr, decoder);
    EXPECT_EQ(1, s_Created);

    const AmbisonicData* record = source.GetAmbisonicData();
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(record, s_LastRecord) << "the decoder's effect data is the source's record";
    ASSERT_EQ(2u, record->parameters.size());
    EXPECT_EQ(0.25f, record->parameters[0]) << "the first decoder tells its values";
    EXPECT_EQ(0.75f, record->parameters[1]);
    // The first decoder was read and not written: its two values came through DecoderGet, so
    // DecoderSet has not run yet.
    EXPECT_EQ(0, s_ParameterWrites);
    EXPECT_EQ(1.0f, record->spatialBlend);
    EXPECT_EQ(2, record->outputChannels);
    EXPECT_EQ(1.0f, record->volume);
    // Element 12 is the x of the translation in a column-major 4x4 matrix, here the source's x of
    // 3.
    EXPECT_EQ(3.0f, record->sourceMatrix[12]);
    FMOD_REVERB_CHANNELPROPERTIES reverb = {};
    source.GetMainChannel()->getReverbProperties(&reverb);
    EXPECT_EQ(-10000, reverb.Room) << "no room send beside a decoder";

    // A one-shot's decoder is given the values the first one told.
    source.PlayOneShot(*clip, 1.0f);
    EXPECT_EQ(2, s_Created);
    // One new decoder times two parameters makes two writes.
    EXPECT_EQ(2, s_ParameterWrites);
    source.SetMute(true);
    // The same record pointer is read again after this frame, so the update must change the record
    // in place and not replace it.
    Frame();
    EXPECT_EQ(0.0f, record->volume);

    source.Stop(true);
    EXPECT_EQ(2, s_Released) << "stopping a channel releases its decoder";
    EXPECT_EQ(0, m_Log.Count(kNoDecoder));
}

TEST_F(AudioSourceAmbisonicTest, ThePluginsOwnAttenuationReplacesTheSources)
{
    UseDecoder();
    s_OwnAttenuation = true;
    AudioSource& flat = Source(ToneClip(440.0));
    flat.Play();
    const double reference = Levels().first;
    flat.Stop(true);
    AudioSource& source = Source(AmbisonicClip(), Vector3f(3, 0, 0), 1.0f);
    source.Play();
    EXPECT_NEAR(0.5, Levels().first / reference, 0.02);
    // Halfway between the full level 1 and the plug-in's 0.5: 1 + (0.5 - 1) * 0.5 = 0.75. The
    // change is made while playing, and the frames inside Levels apply it.
    source.SetSpatialBlend(0.5f);
    EXPECT_NEAR(0.75, Levels().first / reference, 0.02) << "blended with the full level";
}

TEST_F(AudioSourceAmbisonicTest, WithoutADecoderTheClipPlaysUndecodedAndTheSourceWarns)
{
    // One unit away is still at the minimum distance, so the rolloff leaves the full level and the
    // 0.1 threshold below tests only that the undecoded clip is audible.
    AudioSource& source = Source(AmbisonicClip(), Vector3f(0, 0, 1), 1.0f);
    source.Play();
    EXPECT_EQ(1, m_Log.Count(kNoDecoder));
    EXPECT_EQ(nullptr, source.GetMainChannel()->GetEffectDSP());
    EXPECT_GT(Levels().first, 0.1);
    EXPECT_TRUE(source.IsPlaying());
    source.SetSpatialize(true);
    source.Play();
    EXPECT_EQ(1, m_Log.Count("Playing an ambisonic audio clip on a spatialized audio source is not expected. "
                             "Spatialization, distance attenuation, and SetSpatializerFloat script calls may not "
                             "work as expected."));
    source.Stop(true);
    // Disabling ends the record's life, so a pointer taken from GetAmbisonicData earlier must not
    // be used past this point.
    source.SetEnabled(false);
    EXPECT_EQ(nullptr, source.GetAmbisonicData()) << "a disabled source frees its record";
}
} // namespace
