// Effect definitions through the adapter: the kit description made from a definition, the registry of the
// plug-ins' definitions, the read callback's side-chain clearing, and a definition played on a kit channel in
// "FX_UseVol", heard on the capture.

#include "Modules/Audio/Public/AudioClockState.h"
#include "Modules/Audio/Public/AudioEffectInternal.h"
#include "Modules/Audio/Tests/AudioManagerFixture.h"
#include "Runtime/Misc/NativePluginTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The record starts zeroed, so a callback, flag, count or pointer that a test does not set stays
// null or zero. Tests rely on that for an effect without parameters or without a process callback.
AudioEffectDefinition Definition(const char* name)
{
    AudioEffectDefinition definition = {};
    definition.structSize = sizeof(AudioEffectDefinition);
    definition.parameterStructSize = sizeof(AudioEffectParameterDefinition);
    // The copy stops one byte short of the field, so the zero left there by the initialisation
    // ends even a name that fills it.
    std::strncpy(definition.name, name, sizeof(definition.name) - 1);
    return definition;
}

using AudioEffectTest = AudioManagerTest;

TEST_F(AudioEffectTest, TheKitDescriptionTakesAWholeThirtyOneCharacterNameAndCutsParameterNamesToFifteen)
{
    AudioEffectParameterDefinition parameters[2] = {};
    // A twenty-character name fills the record's sixteen bytes without an end.
    std::memcpy(parameters[0].name, "TwentyCharacterNames", 16);
    std::strcpy(parameters[0].unit, "Hz");
    parameters[0].description = "How fast";
    parameters[0].minimum = 1.0f;
    parameters[0].maximum = 10.0f;
    parameters[0].defaultValue = 2.0f;
    std::strcpy(parameters[1].name, "Depth");
    AudioEffectDefinition definition = Definition("ThirtyOneCharactersOfEffectName");
    // Had the helper cut the name, the comparison with the kit's name below would fail for the
    // wrong reason, so the full length is checked first.
    ASSERT_EQ(31u, std::strlen(definition.name));
    definition.parameterCount = 2;
    definition.parameters = parameters;
    const AudioEffectInternal effect(definition);
    const FMOD::DSP_DESCRIPTION* kit = effect.GetKitDescription();
    ASSERT_NE(nullptr, kit);
    EXPECT_STREQ("ThirtyOneCharactersOfEffectName", kit->name);
    ASSERT_EQ(2, kit->numparameters);
    // The sixteen bytes hold "TwentyCharacterN"; the kit's name gives its last byte to the
    // terminator, which leaves fifteen characters.
    EXPECT_STREQ("TwentyCharacter", kit->paramdesc[0].name);
    EXPECT_STREQ("Hz", kit->paramdesc[0].label);
    EXPECT_STREQ("How fast", kit->paramdesc[0].description);
    EXPECT_EQ(1.0f, kit->paramdesc[0].min);
    EXPECT_EQ(10.0f, kit->paramdesc[0].max);
    EXPECT_EQ(2.0f, kit->paramdesc[0].defaultval);
    EXPECT_STREQ("Depth", kit->paramdesc[1].name);
    // The description is the adapter's own copy.
    EXPECT_NE(parameters[0].description, kit->paramdesc[0].description);
    // With a count of zero the description has a null parameter array, not an empty one.
    const AudioEffectInternal none(Definition("Nothing"));
    EXPECT_EQ(0, none.GetKitDescription()->numparameters);
    EXPECT_EQ(nullptr, none.GetKitDescription()->paramdesc);
}

// A pretend plug-in's records. They live at file scope because the registry reaches them through
// pointers, and the test edits the list between two refreshes.
AudioEffectDefinition s_Plugin[3] = {Definition("Chorus Plus"), Definition("Space"), Definition("Decoder")};
AudioEffectDefinition* s_Offered[3] = {&s_Plugin[0], &s_Plugin[1], &s_Plugin[2]};
int32_t s_OfferedCount = 3;
// Reads both globals on each call, so a changed list or count shows up the next time the
// definitions are asked for.
int32_t OfferDefinitions(AudioEffectDefinition*** definitions)
{
    *definitions = s_Offered;
    return s_OfferedCount;
}

TEST_F(AudioEffectTest, ARefreshKeepsTheHandleOfADefinitionThatStaysAndDropsOneThatWent)
{
    // Set before the plug-in is registered, so the first reading of the definitions already finds
    // the flags. "Chorus Plus" keeps none.
    s_Plugin[1].flags = kAudioEffectSpatializer;
    s_Plugin[2].flags = kAudioEffectAmbisonicDecoder;
    RegisterNativePlugin({"test effects", &OfferDefinitions});
    StoredAudioSettings settings;
    settings.spatializer = "Space";
    settings.ambisonicDecoder = "Decoder";
    AudioManager& manager = Load(settings);
    int32_t count = 0;
    AudioEffectInternal* const* effects = GetRegisteredEffects(count);
    ASSERT_EQ(3, count);
    // The handles follow the plug-in's own order, where "Space" is the second entry.
    AudioEffectInternal* space = effects[1];
    EXPECT_STREQ("Space", space->GetName());
    EXPECT_EQ(space, manager.GetSpatializerDefinition());
    EXPECT_STREQ("Decoder", manager.GetAmbisonicDecoderDefinition(kAudioEffectAmbisonicDecoder)->GetName());
    // The argument is a flag the chosen effect has to carry: "Decoder" has the ambisonic flag
    // alone, so the spatializer flag finds nothing.
    EXPECT_EQ(nullptr, manager.GetAmbisonicDecoderDefinition(kAudioEffectSpatializer));

    // The chorus leaves the plug-in: the last handle takes its place.
    s_Offered[0] = &s_Plugin[2];
    // The list now reads "Decoder", "Space". The third entry is still in the array but lies past
    // the count.
    s_OfferedCount = 2;
    effects = GetRegisteredEffects(count);
    ASSERT_EQ(2, count);
    // Comparing addresses, not names, is what shows that the handle was kept.
    EXPECT_EQ(space, effects[1]);
    EXPECT_STREQ("Decoder", effects[0]->GetName());
    UnregisterNativePlugin("test effects");
    // The comma runs the refresh first, which writes the count, and then hands that count to the
    // comparison.
    EXPECT_EQ(0, (GetRegisteredEffects(count), count));
    // The globals outlive the test, so the list is put back for a repeated run in the same
    // process.
    s_Offered[0] = &s_Plugin[0];
    s_OfferedCount = 3;
}

struct SideChainLog
{
    // Differs from both values expected below, 0.5 and 0, so a callback that never ran cannot pass
    // for one that saw a cleared buffer.
    float seen = -1.0f;
    int processes = 0;
};
// Notes the first side-chain sample at the moment of processing, before the adapter can clear the
// buffer afterwards.
int32_t RecordSideChain(AudioEffectState* state, float*, float*, uint32_t, int32_t, int32_t)
{
    SideChainLog* log = static_cast<SideChainLog*>(state->effectData);
    log->seen = state->sideChainBuffer[0];
    ++log->processes;
    return 0;
}

TEST_F(AudioEffectTest, ASideChainBufferIsClearedAfterProcessingOrBeforeItWhenBlocksWereSkipped)
{
    Load();
    AudioEffectDefinition definition = Definition("SideChain");
    definition.flags = kAudioEffectSideChainTarget;
    definition.process = &RecordSideChain;
    const AudioEffectInternal effect(definition);
    SideChainLog log;
    // 64 frames of two channels make 128 samples, so index 127 checked below is the last one.
    float sideChain[2 * 64] = {};
    // The log and the buffer are locals handed over by pointer; the DSP is released before they go
    // out of scope.
    FMOD::DSP* dsp = effect.CreateInstance(System(), &log, sideChain, nullptr, nullptr);
    ASSERT_NE(nullptr, dsp);
    // A hand-made kit state naming just the DSP lets the test call the read callback itself and
    // set the clock between calls.
    FMOD::DSP_STATE state = {dsp, nullptr, 0};
    float in[2 * 64] = {}, out[2 * 64] = {};
    AudioClockState& clock = GetAudioClockState();
    const FMOD::DSP_DESCRIPTION* kit = effect.GetKitDescription();

    // Block after block: processing sees what was sent, and the buffer is cleared after it.
    StoreDSPTick(clock, 64);
    // This first read at tick 64 gives the adapter its reference: the next one, at 128, is then
    // exactly one block later.
    ASSERT_EQ(FMOD_OK, kit->read(&state, in, out, 64, 2, 2));
    std::fill(std::begin(sideChain), std::end(sideChain), 0.5f);
    StoreDSPTick(clock, 128);
    ASSERT_EQ(FMOD_OK, kit->read(&state, in, out, 64, 2, 2));
    EXPECT_EQ(0.5f, log.seen);
    EXPECT_EQ(0.0f, sideChain[127]);
    // The clock moved on by more than a block: what the buffer holds is stale.
    std::fill(std::begin(sideChain), std::end(sideChain), 0.5f);
    // From 128 to 1000 is 872 samples, far more than the 64 of one block.
    StoreDSPTick(clock, 1000);
    ASSERT_EQ(FMOD_OK, kit->read(&state, in, out, 64, 2, 2));
    EXPECT_EQ(0.0f, log.seen);
    EXPECT_EQ(3, log.processes);
    // The clock is shared by the whole process, so it goes back to zero.
    StoreDSPTick(clock, 0);
    dsp->release();
}

TEST_F(AudioEffectTest, WithoutAProcessCallbackTheReadAnswersZeroAndLeavesTheOutput)
{
    Load();
    const AudioEffectInternal effect(Definition("Silent"));
    FMOD::DSP* dsp = effect.CreateInstance(System(), nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, dsp);
    FMOD::DSP_STATE state = {dsp, nullptr, 0};
    float in[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    // Input ones and output sevens tell an untouched output from a copied or a silenced one.
    float out[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_EQ(FMOD_OK, effect.GetKitDescription()->read(&state, in, out, 4, 2, 2));
    EXPECT_EQ(7.0f, out[0]);
    EXPECT_EQ(7.0f, out[7]);
    // A DSP whose state is gone answers invalid.
    void* kept = nullptr;
    // The pointer is kept so that the release below finds the DSP as the adapter set it up.
    dsp->getUserData(&kept);
    dsp->setUserData(nullptr);
    EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, effect.GetKitDescription()->read(&state, in, out, 4, 2, 2));
    dsp->setUserData(kept);
    dsp->release();
}

// A sine of the frequency its effect data holds, at the rate its state reports.
struct Tone
{
    double frequency = 440.0;
    // Carried from block to block, in radians; restarting it would put a jump at each block's
    // edge.
    double phase = 0.0;
};
int32_t PlayTone(AudioEffectState* state, float*, float* out, uint32_t length, int32_t, int32_t channels)
{
    Tone* tone = static_cast<Tone*>(state->effectData);
    for (uint32_t f = 0; f < length; ++f)
    {
        const float value = float(0.5 * std::sin(tone->phase));
        // At 440 Hz and a rate of 48000 the step is about 0.0576 radians a frame.
        tone->phase += 2.0 * 3.14159265358979323846 * tone->frequency / double(state->sampleRate);
        for (int32_t c = 0; c < channels; ++c)
            out[f * uint32_t(channels) + uint32_t(c)] = value;
    }
    return 0;
}

TEST_F(AudioEffectTest, AGeneratedToneOnAChannelInFXUseVolReadsBackAtItsPitchAndFollowsTheVolume)
{
    StoredAudioSettings settings;
    AudioManager& manager = Load(settings);
    AudioEffectDefinition definition = Definition("Tone");
    definition.process = &PlayTone;
    const AudioEffectInternal effect(definition);
    Tone tone;
    FMOD::DSP* dsp = effect.CreateInstance(System(), &tone, nullptr, nullptr, nullptr);
    FMOD::Channel* channel = nullptr;
    // Started paused, so nothing is mixed before the channel is in its group.
    ASSERT_EQ(FMOD_OK, System()->playDSP(FMOD_CHANNEL_FREE, dsp, true, &channel));
    ASSERT_EQ(FMOD_OK, channel->setChannelGroup(manager.GetChannelGroup_FX_UseVolume()));
    channel->setPaused(false);
    StepCapture(System(), 1);
    const AudioSamples full = StepCapture(System(), 40);
    EXPECT_NEAR(440.0, DominantFrequency(full.Channel(0), full.rate), 1.0);
    EXPECT_NEAR(440.0, DominantFrequency(full.Channel(1), full.rate), 1.0);
    const double loud = Rms(full.Channel(0));
    // A sine of amplitude 0.5 has a root mean square of 0.5 / sqrt(2), about 0.354.
    EXPECT_NEAR(0.5 / std::sqrt(2.0), loud, 0.01);

    settings.volume = 0.5f;
    // A stored length other than the kit's would rebuild the sound system on reload, and the
    // playing channel would not survive to be measured.
    settings.dspBufferSize = manager.GetDSPBufferSize();
    Reload(settings);
    StepCapture(System(), 1);
    const AudioSamples half = StepCapture(System(), 40);
    EXPECT_NEAR(0.5, Rms(half.Channel(0)) / loud, 0.005);

    float frequency = 0.0f;
    channel->getFrequency(&frequency);
    channel->setFrequency(frequency * 1.5f);
    StepCapture(System(), 2);
    const AudioSamples faster = StepCapture(System(), 40);
    // The samples are generated as before but played 1.5 times as fast: 440 * 1.5 = 660.
    EXPECT_NEAR(660.0, DominantFrequency(faster.Channel(0), faster.rate), 2.0);
    channel->stop();
    dsp->release();
}
} // namespace
