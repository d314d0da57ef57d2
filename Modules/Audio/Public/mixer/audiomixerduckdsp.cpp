/*
 * Measures the loudness of a side-chain signal and turns the input down when it passes a
 * threshold. DuckCreate attaches a DuckVolumeState to the mixer's effect state, the parameter
 * callbacks write into it, and DuckProcess reads it for each block. The envelope follows the
 * squared peak of every frame, while a new gain target is worked out once in 8 frames and
 * approached in equal steps. GetDuckVolumeDefinition hands the callbacks to the host as one
 * definition.
 */
#include "Modules/Audio/Public/mixer/audiomixerduckdsp.h"

#include "Modules/Audio/Public/AudioEffectInternal.h"
#include "Modules/Audio/Public/mixer/audiomixerruntime.h"
#include "Runtime/Allocator/MemoryMacros.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace audio
{
namespace mixer
{
namespace
{
// The order of the rows must match DuckParameter, because the same index selects a row here and a
// value in DuckVolumeState::parameters.
AudioEffectParameterDefinition g_DuckParameters[kDuckParameterCount] = {
    {"Threshold", "dB", "Sidechain threshold above which ducking is applied", -80.0f, 0.0f, -10.0f, 1.0f, 1.0f},
    {"Ratio", "%", "Ducking ratio", 0.2f, 10.0f, 2.0f, 1.0f, 1.0f},
    {"Attack Time", "s", "Attack time for sidechain level detector", 0.0f, 10.0f, 0.1f, 1.0f, 3.0f},
    {"Release Time", "s", "Release time for sidechain level detector", 0.0f, 10.0f, 0.3f, 1.0f, 3.0f},
    {"Make-up Gain", "dB", "Make-up gain", -80.0f, 40.0f, 0.0f, 1.0f, 1.0f},
    {"Knee", "dB", "Sharpness of compression curve knee", 0.0f, 50.0f, 10.0f, 1.0f, 1.0f},
    {"Sidechain Mix", "%",
     "Sidechain/source mix. If set to 100% the compressor detects level entirely from sidechain signal.", 0.0f, 1.0f,
     1.0f, 100.0f, 1.0f},
};

// The effect data must be an AudioMixerEffectState, since the cast is unchecked. Null means that
// there is no instance, and the callers handle it.
DuckVolumeState* StateOf(const AudioEffectState* state)
{
    if (state == nullptr || state->effectData == nullptr)
        return nullptr;
    return static_cast<DuckVolumeState*>(static_cast<AudioMixerEffectState*>(state->effectData)->instanceData);
}

int32_t DuckCreate(AudioEffectState* state)
{
    if (state == nullptr || state->effectData == nullptr)
        return 1;
    // Zeroed memory gives a gain of 0 and a frame counter of 0, so the first processed frame
    // computes a target at once and the output rises from silence over 8 frames.
    DuckVolumeState* duck = static_cast<DuckVolumeState*>(ZORVA_CALLOC(kMemAudio, 1, sizeof(DuckVolumeState)));
    for (int i = 0; i < kDuckParameterCount; ++i)
        duck->parameters[i] = g_DuckParameters[i].defaultValue;
    static_cast<AudioMixerEffectState*>(state->effectData)->instanceData = duck;
    return 0;
}

int32_t DuckRelease(AudioEffectState* state)
{
    DuckVolumeState* duck = StateOf(state);
    if (duck == nullptr)
        return 0;
    // The pointer is cleared before the block is freed, so a later StateOf returns null.
    static_cast<AudioMixerEffectState*>(state->effectData)->instanceData = nullptr;
    ZORVA_FREE(kMemAudio, duck);
    return 0;
}

int32_t DuckSetFloat(AudioEffectState* state, int32_t index, float value)
{
    DuckVolumeState* duck = StateOf(state);
    if (duck != nullptr && index >= 0 && index < kDuckParameterCount)
        duck->parameters[index] = value;
    return 0;
}

int32_t DuckGetFloat(AudioEffectState* state, int32_t index, float* value, char* text)
{
    (void)text;
    DuckVolumeState* duck = StateOf(state);
    if (duck == nullptr || index < 0 || index >= kDuckParameterCount)
        return 1;
    if (value != nullptr)
        *value = duck->parameters[index];
    return 0;
}

int32_t DuckGetBuffer(AudioEffectState* state, const char* name, float* buffer, int32_t samples)
{
    (void)name;
    // The meter writes two floats, hence the minimum of 2.
    if (buffer == nullptr || samples < 2)
        return 1;
    return ReadDuckVolumeMetering(state, buffer) ? 0 : 1;
}

// A time constant as the per-sample fraction of the way to the target: 1 - 0.01^(1 / samples).
float Coefficient(float seconds, float samplesPerSecond)
{
    // For 100 samples this gives about 0.045, and 100 such steps cover about 99% of the distance.
    // A time of 0 gives 1, an immediate jump.
    const float samples = seconds * samplesPerSecond;
    return samples > 0.0f ? 1.0f - std::pow(0.009999990463f, 1.0f / samples) : 1.0f;
}

int32_t DuckProcess(AudioEffectState* state, float* in, float* out, uint32_t length, int32_t inChannels,
                    int32_t outChannels)
{
    (void)outChannels;
    DuckVolumeState* duck = StateOf(state);
    const int channels = std::max(inChannels, 1);
    // Without an instance the effect passes its input through.
    if (duck == nullptr)
    {
        std::copy(in, in + size_t(length) * size_t(channels), out);
        return 0;
    }
    const float* p = duck->parameters;
    const float rate = float(state->sampleRate) * float(channels);
    const float attack = Coefficient(p[kDuckAttackTime], rate);
    const float release = Coefficient(p[kDuckReleaseTime], rate);
    const float makeup = std::pow(10.0f, p[kDuckMakeupGain] / 20.0f);
    // The envelope is a power, so the factor 0.5 converts to amplitude. With a ratio of 2 the
    // exponent is -0.25: a level 20 dB over the threshold is 100, and 100^-0.25 is about 0.316, or
    // -10 dB.
    const float exponent = (1.0f / p[kDuckRatio] - 1.0f) * 0.5f;
    // This is the reciprocal of the threshold's power, so that envelope times threshold is 1
    // exactly at the threshold; -10 dB gives 10.
    const float threshold = std::pow(10.0f, -p[kDuckThreshold] / 10.0f);
    const float knee = std::pow(10.0f, -p[kDuckKnee] / 10.0f);
    // A knee of 0 would divide by zero further down, so the width falls back to 1.
    const float kneeWidth = p[kDuckKnee] > 0.0f ? p[kDuckKnee] : 1.0f;
    const float mix = p[kDuckSidechainMix];
    const float* sideChain = state->sideChainBuffer;
    for (uint32_t f = 0; f < length; ++f)
    {
        const size_t base = size_t(f) * size_t(channels);
        float peak = 1e-11f;
        for (int c = 0; c < channels; ++c)
        {
            const float x = in[base + size_t(c)];
            const float key = sideChain != nullptr ? sideChain[base + size_t(c)] : 0.0f;
            // A mix of 0 listens to the input alone and 1 to the side chain alone. With no buffer
            // the key is 0, so a mix of 1 detects silence.
            const float detected = x + (key - x) * mix;
            peak = std::max(peak, detected * detected);
        }
        // The tiny constant keeps the decaying envelope out of the denormal range, where
        // arithmetic can be slow.
        duck->envelope += (peak - duck->envelope) * (peak > duck->envelope ? attack : release) + 1e-16f;
        // After being set to 8 the counter reaches 1 on the eighth following frame, which matches
        // the step of one eighth of the distance below.
        if (duck->frameCounter-- <= 1)
        {
            duck->frameCounter = 8;
            const float level = duck->envelope * threshold;
            float target;
            if (level < knee)
                target = makeup;
            else if (level >= 1.0f / knee)
                target = makeup * std::pow(level, exponent);
            else
            {
                // Inside the knee, d runs from 0 to twice the knee width and the reduction grows
                // with its square. For a knee of 10 and an exponent of -0.25, the upper end gives
                // 10^-0.25, the same as the full curve at level 10, so the two meet without a
                // jump.
                const float d = 10.0f * std::log10(level) + p[kDuckKnee];
                target = makeup * std::pow(10.0f, d * d * exponent * 0.025f / kneeWidth);
            }
            duck->gainStep = (target - duck->currentGain) * 0.125f;
        }
        duck->currentGain += duck->gainStep;
        for (int c = 0; c < channels; ++c)
            out[base + size_t(c)] = in[base + size_t(c)] * duck->currentGain;
    }
    return 0;
}

AudioEffectDefinition MakeDuckDefinition()
{
    AudioEffectDefinition definition = {};
    definition.structSize = sizeof(AudioEffectDefinition);
    definition.parameterStructSize = sizeof(AudioEffectParameterDefinition);
    definition.interfaceVersion = kAudioEffectHostInterfaceVersion;
    definition.parameterCount = kDuckParameterCount;
    // This flag makes the mixer reserve a side-chain buffer for effects that are looked up by
    // definition.
    definition.flags = kAudioEffectSideChainTarget;
    std::snprintf(definition.name, sizeof(definition.name), "%s", "Duck Volume");
    definition.create = &DuckCreate;
    definition.release = &DuckRelease;
    definition.process = &DuckProcess;
    definition.parameters = g_DuckParameters;
    definition.setFloatParameter = &DuckSetFloat;
    definition.getFloatParameter = &DuckGetFloat;
    definition.getFloatBuffer = &DuckGetBuffer;
    return definition;
}
} // namespace

const AudioEffectDefinition& GetDuckVolumeDefinition()
{
    static const AudioEffectDefinition definition = MakeDuckDefinition();
    return definition;
}

bool ReadDuckVolumeMetering(const AudioEffectState* state, float values[2])
{
    const DuckVolumeState* duck = StateOf(state);
    if (duck == nullptr)
        return false;
    // Before the first processed frame both values are 0 and the meter reads negative infinity.
    values[0] = 10.0f * std::log10(duck->envelope);
    values[1] = 20.0f * std::log10(duck->currentGain);
    return true;
}
} // namespace mixer
} // namespace audio
