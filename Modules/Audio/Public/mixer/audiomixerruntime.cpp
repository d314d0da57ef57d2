/*
 * Builds a tree of FMOD channel groups and DSP units from a constant mixer description, drives it
 * from snapshots, and tears it down. CreateAudioMixerMemory makes the groups, effects and faders
 * and runs one update, after which UpdateAudioMixerMemory is to be called regularly. Each update
 * blends values towards a snapshot or weighted targets, lays exposed overrides on top, and sends
 * FMOD what changed. The process callbacks take gains from the shared states through atomics and
 * hand power and the suspend countdown back. Effect and parameter indices come from the constant,
 * so the same constant must accompany a memory throughout its life.
 */
#include "Modules/Audio/Public/mixer/audiomixerruntime.h"

#include "FMOD/FMODKit.h"
#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Audio/Public/AudioEffectInternal.h"
#include "Modules/Audio/Public/mixer/audiomixerduckdsp.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace audio
{
namespace mixer
{
namespace
{
// Negative infinity marks an exposed parameter as not overridden, and an applied value as not yet
// sent. It therefore cannot itself be used as an override.
constexpr float kNoOverride = -std::numeric_limits<float>::infinity();

// FMOD failures are printed and the work goes on.
void Report(FMOD_RESULT result, int line)
{
    if (result != FMOD_OK)
        PrintConsole("FMOD error in %s line %d: code=%s (%d)\n", "Modules/Audio/Public/mixer/audiomixerruntime", line,
                     FMOD_ErrorString(result), int(result));
}
// A macro is needed so that __LINE__ is the line of the failing call.
#define MIXER_FMOD(call) Report((call), __LINE__)

// Callers set bits in the flags and test pointers without initialising them, so they count on
// zeroed blocks.
template <class T> T* Zeroed(RuntimeBaseAllocator& allocator, uint32_t count)
{
    return kestrane::AllocateArray<T>(allocator, count);
}

uint32_t NameHash(const char* name)
{
    // Names are compared by hash alone, and a null name hashes to 0. When two names share a hash,
    // the lookups return the first.
    return name != nullptr ? Crc32Compute(name, std::strlen(name)) : 0u;
}

// The linear gain of a level in dB, as the runtime applies volumes and wet levels.
float LevelGain(float decibels)
{
    return DecibelToGain(decibels);
}

FMOD::DSP* CreateDefinitionInstance(const AudioEffectDefinition& definition, FMOD::System* system, void* effectData,
                                    float* sideChain)
{
    // The wrapper is a temporary, but the definitions passed in are function-local statics that
    // live until exit.
    return AudioEffectInternal(definition).CreateInstance(system, effectData, sideChain, nullptr, nullptr);
}

const AudioEffectInternal* FindPlugin(const char* name)
{
    int32_t count = 0;
    AudioEffectInternal* const* effects = GetRegisteredEffects(count);
    for (int32_t i = 0; name != nullptr && i < count; ++i)
        if (effects[i] != nullptr && std::strcmp(effects[i]->GetName(), name) == 0)
            return effects[i];
    return nullptr;
}

// Decides which effects own a side-chain buffer. Sends are left out because they write into the
// buffer of their target.
bool IsSideChainUser(const AudioMixerConstant& constant, const EffectConstant& effect)
{
    if (effect.type == kEffectDuckVolume || effect.type == kEffectReceive)
        return true;
    if (effect.type >= kEffectPluginBase)
    {
        const AudioEffectInternal* plugin =
            FindPlugin(PluginEffectName(constant, uint32_t(effect.type - kEffectPluginBase)));
        const AudioEffectDefinition* definition = plugin != nullptr ? plugin->GetDefinition() : nullptr;
        return definition != nullptr && (definition->flags & kAudioEffectSideChainTarget) != 0;
    }
    return false;
}

bool AnyChannelPlaying(FMOD::ChannelGroup* group)
{
    if (group == nullptr)
        return false;
    // Direct channels are checked before child groups, and the first playing one ends the search.
    // Failed queries count as not playing and are not reported, since a channel may end at any
    // moment.
    int channels = 0;
    group->getNumChannels(&channels);
    for (int i = 0; i < channels; ++i)
    {
        FMOD::Channel* channel = nullptr;
        bool playing = false;
        if (group->getChannel(i, &channel) == FMOD_OK && channel != nullptr && channel->isPlaying(&playing) == FMOD_OK &&
            playing)
            return true;
    }
    int groups = 0;
    group->getNumGroups(&groups);
    for (int i = 0; i < groups; ++i)
    {
        FMOD::ChannelGroup* child = nullptr;
        if (group->getGroup(i, &child) == FMOD_OK && AnyChannelPlaying(child))
            return true;
    }
    return false;
}

float TransitionValue(uint32_t kind, float a, float b, float t)
{
    // Equal ends return the exact value, so a parameter that does not move cannot pick up rounding
    // and be sent to FMOD again.
    if (a == b)
        return b;
    const float s = std::max(t, 0.0f);
    // From -20 to 0 at t = 0.25, kind 0 gives -15, kind 1 about -16.9, kind 2 -18.75, kind 3 -10,
    // kind 4 already 0 and kind 5 still -20. All six reach b at t = 1.
    switch (kind)
    {
    case 0:
        return a + t * (b - a);
    case 1:
        return a + (3.0f * s * s - 2.0f * s * s * s) * (b - a);
    case 2:
        return a + t * t * (b - a);
    case 3:
        return a + std::sqrt(s) * (b - a);
    case 4:
        return t > 1e-9f ? b : a;
    case 5:
        return t >= 1.0f ? b : a;
    default:
        return 0.0f;
    }
}

// Kit effects and silent sends are bypassed at wet level 0 or when the group or the effect says so; the bypass
// is only written when it changes.
void ApplyBypassRule(const AudioMixerConstant& constant, const EffectConstant& effect, AudioMixerEffectState& state)
{
    const GroupConstant& group = constant.groups[effect.groupConstantIndex];
    // A send can be bypassed only at level 0, so the bypass switch of its group does not cut off
    // what it feeds to a receiver. The caller must have checked that state.dsp is not null.
    const bool mayBypass = effect.type >= 0 || (effect.type == kEffectSend && state.wetLevel == 0.0f);
    const bool bypass = mayBypass && (state.wetLevel == 0.0f || group.bypassEffects || effect.bypass);
    bool current = false;
    if (state.dsp->getBypass(&current) == FMOD_OK && current != bypass)
        MIXER_FMOD(state.dsp->setBypass(bypass));
}

// Fader and meter processing on an AudioMixerFaderState.
int32_t FaderProcess(AudioEffectState* state, float* in, float* out, uint32_t length, int32_t inChannels,
                     int32_t outChannels)
{
    (void)outChannels;
    const int channels = std::max(inChannels, 1);
    const size_t samples = size_t(length) * size_t(channels);
    AudioMixerFaderState* fader = state != nullptr ? static_cast<AudioMixerFaderState*>(state->effectData) : nullptr;
    if (fader == nullptr)
    {
        std::copy(in, in + samples, out);
        return 0;
    }
    const float target = fader->targetGain.load(std::memory_order_relaxed);
    if ((fader->flags & kFaderApplyGain) != 0 && std::fabs(target - 1.0f) >= 0.001f)
    {
        // The gain moves linearly across the block so that a volume change does not click: from 1
        // to 0.5 over 500 frames it falls by 0.001 per frame. All channels of a frame share one
        // gain.
        const float step = length > 0 ? (target - fader->currentGain) / float(length) : 0.0f;
        float gain = fader->currentGain;
        for (uint32_t f = 0; f < length; ++f)
        {
            for (int c = 0; c < channels; ++c)
                out[size_t(f) * size_t(channels) + size_t(c)] = in[size_t(f) * size_t(channels) + size_t(c)] * gain;
            gain += step;
        }
        fader->currentGain = gain;
    }
    else
        std::copy(in, in + samples, out);

    // Metering reads the output, so it shows the level after the gain. Channels beyond
    // kFaderMeterChannels are not measured.
    if ((fader->flags & kFaderMeter) != 0)
    {
        const int metered = std::min(channels, kFaderMeterChannels);
        for (uint32_t f = 0; f < length; ++f)
        {
            float peak = 0.0f, peakHold = 0.0f, rms = 0.0f, rmsHold = 0.0f;
            for (int c = 0; c < metered; ++c)
            {
                const float y = out[size_t(f) * size_t(channels) + size_t(c)];
                float& r = fader->rms[c];
                // This is a smoothed mean of squares, a power; no square root is taken here.
                r += (y * y - r) * fader->rmsCoefficient + 1e-16f;
                if (r > fader->rmsHold[c])
                {
                    // A new maximum restarts the hold. The held value then stays for holdLength
                    // frames and decays from there by holdDecay per frame.
                    fader->rmsHold[c] = r;
                    fader->rmsHoldCounter[c] = fader->holdLength;
                }
                else if (fader->rmsHoldCounter[c]-- < 1)
                    fader->rmsHold[c] = fader->rmsHold[c] * fader->holdDecay + 1e-16f;
                float q = std::fabs(y);
                // The peak rises at once and falls by the factor peakRelease per frame.
                if (q < fader->peak[c])
                    q = fader->peak[c] * fader->peakRelease + 1e-16f;
                fader->peak[c] = q;
                if (q > fader->peakHold[c])
                {
                    fader->peakHold[c] = q;
                    fader->peakHoldCounter[c] = fader->holdLength;
                }
                else if (fader->peakHoldCounter[c]-- < 1)
                    fader->peakHold[c] = fader->peakHold[c] * fader->holdDecay + 1e-16f;
                peak = std::max(peak, fader->peak[c]);
                peakHold = std::max(peakHold, fader->peakHold[c]);
                rms = std::max(rms, r);
                rmsHold = std::max(rmsHold, fader->rmsHold[c]);
            }
            // Each frame overwrites these, so what remains after the block is the state at its
            // last frame, taken over the loudest metered channel.
            fader->resultPeak = peak;
            fader->resultPeakHold = peakHold;
            fader->resultRms = rms;
            fader->resultRmsHold = rmsHold;
        }
    }

    // Follows the squared loudest sample of each frame for the suspend decision. It uses
    // rmsCoefficient, so the fader must have been through PrepareFaderState.
    if ((fader->flags & kFaderTrackPower) != 0)
    {
        float power = fader->outputPower.load(std::memory_order_relaxed);
        for (uint32_t f = 0; f < length; ++f)
        {
            float loudest = 0.0f;
            for (int c = 0; c < channels; ++c)
                loudest = std::max(loudest, std::fabs(out[size_t(f) * size_t(channels) + size_t(c)]));
            power += (loudest * loudest - power) * fader->rmsCoefficient + 1e-16f;
        }
        fader->outputPower.store(power, std::memory_order_relaxed);
        // Only a running countdown moves; a resume on the main thread may restart it meanwhile.
        int32_t countdown = fader->suspendCountdown.load(std::memory_order_relaxed);
        // A failed exchange reloads the countdown and the loop tries again, or stops if it is no
        // longer positive. A start of 48000 with blocks of 1024 frames reaches 0 in the 47th
        // block; the value -1 of a suspended mixer is left alone.
        while (countdown > 0 && !fader->suspendCountdown.compare_exchange_weak(
                                    countdown, std::max(0, countdown - int32_t(length)), std::memory_order_relaxed))
        {
        }
    }
    return 0;
}

int32_t SendProcess(AudioEffectState* state, float* in, float* out, uint32_t length, int32_t inChannels,
                    int32_t outChannels)
{
    (void)outChannels;
    const size_t samples = size_t(length) * size_t(std::max(inChannels, 1));
    AudioMixerEffectState* effect = state != nullptr ? static_cast<AudioMixerEffectState*>(state->effectData) : nullptr;
    float* buffer = state != nullptr ? state->sideChainBuffer : nullptr;
    std::copy(in, in + samples, out);
    // An empty block must leave here, because the step below divides by the sample count.
    if (effect == nullptr || buffer == nullptr || samples == 0)
        return 0;
    float level = effect->sendLevel;
    // The send level glides from its last value to the wet level over the block. It starts at 0
    // after creation, so a new send fades in.
    const float step = (effect->wetLevel.load(std::memory_order_relaxed) - level) / float(samples);
    for (size_t i = 0; i < samples; ++i)
    {
        // Adding instead of storing lets several sends feed one receiver. The block must fit in
        // sideChainBufferSize floats.
        buffer[i] += level * in[i];
        level += step;
    }
    effect->sendLevel = level;
    return 0;
}

int32_t ReceiveProcess(AudioEffectState* state, float* in, float* out, uint32_t length, int32_t inChannels,
                       int32_t outChannels)
{
    (void)outChannels;
    const size_t samples = size_t(length) * size_t(std::max(inChannels, 1));
    const float* buffer = state != nullptr ? state->sideChainBuffer : nullptr;
    // The side chain is added to the receiver's own input, and the buffer itself is left as it
    // was. Without a buffer the input passes through.
    for (size_t i = 0; i < samples; ++i)
        out[i] = in[i] + (buffer != nullptr ? buffer[i] : 0.0f);
    return 0;
}

AudioEffectDefinition MakeDefinition(const char* name, AudioEffectProcessCallback process, uint64_t flags)
{
    AudioEffectDefinition definition = {};
    definition.structSize = sizeof(AudioEffectDefinition);
    definition.parameterStructSize = sizeof(AudioEffectParameterDefinition);
    definition.interfaceVersion = kAudioEffectHostInterfaceVersion;
    definition.flags = flags;
    std::snprintf(definition.name, sizeof(definition.name), "%s", name);
    definition.process = process;
    return definition;
}
} // namespace

const AudioEffectDefinition& GetSendDefinition()
{
    // The static is built once, also under concurrent first use, and its address stays valid for
    // the units created from it.
    static const AudioEffectDefinition definition = MakeDefinition("Send", &SendProcess, 0);
    return definition;
}
const AudioEffectDefinition& GetReceiveDefinition()
{
    static const AudioEffectDefinition definition =
        MakeDefinition("Receive", &ReceiveProcess, kAudioEffectSideChainTarget);
    return definition;
}
const AudioEffectDefinition& GetEmbeddedFaderDefinition()
{
    static const AudioEffectDefinition definition = MakeDefinition("EmbeddedFader", &FaderProcess, 0);
    return definition;
}
const AudioEffectDefinition& GetVUFaderDefinition()
{
    // Shares FaderProcess with the embedded fader; the flags in each fader's state decide whether
    // it applies gain, meters or tracks power.
    static const AudioEffectDefinition definition = MakeDefinition("VUFader", &FaderProcess, 0);
    return definition;
}

float FastPow2(float y)
{
    // Splits y into a whole power, written straight into the float's exponent bits, and a fraction
    // approximated by a quadratic. For y = -1.5 the parts are -2 and 0.5, giving 0.25 x 1.4206,
    // about 0.355 against a true 0.354.
    const float i = std::floor(y);
    const float f = y - i;
    const int exponent = int(i) + 127;
    // Results below the smallest normal float become 0, which ConvergenceFactor relies on at y =
    // -127.
    if (exponent <= 0)
        return 0.0f;
    if (exponent >= 255)
        return std::numeric_limits<float>::infinity();
    const uint32_t bits = uint32_t(exponent) << 23;
    float scale;
    std::memcpy(&scale, &bits, sizeof(scale));
    // The quadratic is 1 at f = 0 and about 2 at f = 1, so neighbouring powers join without a
    // visible step.
    return (1.0f + 0.6822701f * f + 0.31772992f * f * f) * scale;
}

float FastLog2(float x)
{
    // Reads the exponent and mantissa from the bits and adds a cubic in the mantissa. The input
    // should be positive, as the sign bit is dropped. For 0.01, which is 1.28 x 2^-7, the result
    // is about -6.643. Zero gives -127 and not negative infinity.
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof(bits));
    const float exponent = float(int((bits >> 23) & 0xFFu) - 127);
    const float m = float(bits & 0x7FFFFFu) / float(1u << 23);
    return exponent + m * 1.4379071f + m * m * (m * 0.19438113f - 0.6322882f);
}

float ConvergenceFactor(float fraction, float steps)
{
    if (steps <= 0.0f)
        return 1.0f;
    // Solves for the per-step factor that covers the given fraction after the given steps: 1 - (1
    // - fraction)^(1 / steps). A fraction of 0.99 over 14400 steps gives roughly 0.0003. The lower
    // limit of -127 turns extreme cases into a factor of 1, an immediate jump.
    const float y = std::max(FastLog2(1.0f - fraction) / steps, -127.0f);
    return 1.0f - FastPow2(y);
}

float DecibelToGain(float decibels)
{
    // At -80 dB and below the gain is exactly 0, not merely small. ApplyBypassRule compares the
    // wet level with 0 and depends on this. Above that, 20 dB gives 10 and -20 dB gives 0.1.
    return decibels <= -80.0f ? 0.0f : std::pow(10.0f, decibels / 20.0f);
}

void PrepareFaderState(AudioMixerFaderState& state, uint32_t sampleRate)
{
    const float rate = float(std::max<uint32_t>(sampleRate, 1));
    // The averaged power covers 99% of a step in 0.3 s, and the peak falls to about a tenth in 1.7
    // s.
    state.rmsCoefficient = ConvergenceFactor(0.99f, 0.3f * rate);
    state.peakRelease = 1.0f - ConvergenceFactor(0.9f, 1.7f * rate);
    // After a hold of 2 s a held peak falls by 10 dB per second. Held power uses the same factor,
    // which for a power means 5 dB per second.
    state.holdDecay = std::pow(10.0f, -0.5f / rate);
    state.holdLength = int32_t(2.0f * rate);
}

AudioMixerMemory* CreateAudioMixerMemory(const AudioMixerConstant& constant, FMOD::System* system,
                                         RuntimeBaseAllocator& allocator, int32_t startSnapshot, bool enableSuspend)
{
    // Group 0 is the master that the rest hangs from, so a mixer without groups cannot be built.
    if (system == nullptr || constant.groupCount == 0)
        return nullptr;
    AudioMixerMemory* memory = kestrane::CreateRecord<AudioMixerMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    const uint32_t groups = constant.groupCount;
    const uint32_t effects = constant.effectCount;
    const uint32_t parameters = constant.ParameterCount();
    // A start snapshot outside the range is clamped: with 3 snapshots, 7 becomes 2 and -1 becomes
    // 0.
    memory->currentSnapshot =
        constant.snapshotCount > 0 ? uint32_t(std::clamp<int32_t>(startSnapshot, 0, int32_t(constant.snapshotCount) - 1))
                                   : 0u;
    memory->groupChannelGroups = Zeroed<FMOD::ChannelGroup*>(allocator, groups);
    memory->groupMeterDSPs = Zeroed<FMOD::DSP*>(allocator, groups);
    memory->embeddedFaders = Zeroed<AudioMixerFaderState>(allocator, groups);
    memory->meterFaders = Zeroed<AudioMixerFaderState>(allocator, groups);
    memory->effects = Zeroed<AudioMixerEffectState>(allocator, effects);
    memory->parameterCount = parameters;
    memory->startValues = Zeroed<float>(allocator, parameters);
    memory->currentValues = Zeroed<float>(allocator, parameters);
    memory->appliedValues = Zeroed<float>(allocator, parameters);
    memory->changed = Zeroed<uint8_t>(allocator, parameters);
    memory->blendTargets = Zeroed<float>(allocator, parameters);
    memory->exposedValues = Zeroed<float>(allocator, constant.exposedParameterCount);
    memory->groupMuted = Zeroed<uint8_t>(allocator, groups);

    // This group is permanently muted. It holds the master until an output is connected, and
    // GetGroupChannelGroup returns it for groups flagged as muted.
    MIXER_FMOD(system->createChannelGroup("MuteGroup", &memory->muteGroup));
    if (memory->muteGroup != nullptr)
        MIXER_FMOD(memory->muteGroup->setMute(true));

    int rate = 0, outputChannels = 0;
    // When FMOD gives no usable format, 48000 Hz and 8 channels stand in, so the sizes and
    // coefficients below are still defined.
    if (system->getSoftwareFormat(&rate, nullptr, &outputChannels, nullptr, nullptr, nullptr) != FMOD_OK || rate <= 0)
        rate = 48000;
    if (outputChannels <= 0)
        outputChannels = 8;
    unsigned int bufferLength = 0;
    MIXER_FMOD(system->getDSPBufferSize(&bufferLength, nullptr));
    memory->sampleRate = uint32_t(rate);

    for (uint32_t g = 0; g < groups; ++g)
    {
        const char* name = GroupName(constant, g);
        MIXER_FMOD(system->createChannelGroup(name != nullptr ? name : "", &memory->groupChannelGroups[g]));
        // Each group starts with its gain in the meter fader. An embedded fader effect found
        // further down takes the gain over, so this must be set before the effects are created.
        memory->meterFaders[g].flags |= kFaderApplyGain;
        if (g == 0)
        {
            PrepareFaderState(memory->meterFaders[0], memory->sampleRate);
            memory->meterFaders[0].flags |= kFaderMeter;
        }
    }
    // All groups exist before they are linked. A parent must have a lower index than its child,
    // otherwise the child goes under the master; this rules out cycles.
    for (uint32_t g = 0; g < groups; ++g)
    {
        FMOD::ChannelGroup* child = memory->groupChannelGroups[g];
        const int32_t parent = constant.groups[g].parentConstantIndex;
        FMOD::ChannelGroup* above = g == 0 ? memory->muteGroup
                                           : (parent >= 0 && uint32_t(parent) < g ? memory->groupChannelGroups[parent]
                                                                                  : memory->groupChannelGroups[0]);
        if (child != nullptr && above != nullptr)
            MIXER_FMOD(above->addGroup(child));
    }

    // Each side-chain buffer holds one full DSP block for all output channels. With 1024 frames
    // and 2 channels that is 2048 floats, and the third buffer starts at float 4096.
    memory->sideChainBufferSize = bufferLength * uint32_t(outputChannels);
    // The product is taken in 64 bits so that it cannot wrap before the limit check. Too large a
    // pool means no buffers at all: sends are then skipped, while ducks and receives run without a
    // side chain.
    const uint64_t poolSize = uint64_t(constant.numSideChainBuffers) * memory->sideChainBufferSize;
    memory->sideChainPool = poolSize <= UINT32_MAX ? Zeroed<float>(allocator, uint32_t(poolSize)) : nullptr;
    const uint32_t sideChainBuffers = memory->sideChainPool != nullptr ? constant.numSideChainBuffers : 0u;
    uint32_t nextBuffer = 0;
    // Buffers are handed out before any unit is created, because a send may come earlier in the
    // list than the effect it targets.
    for (uint32_t e = 0; e < effects; ++e)
        if (nextBuffer < sideChainBuffers && IsSideChainUser(constant, constant.effects[e]))
            memory->effects[e].sideChainBuffer = memory->sideChainPool + size_t(nextBuffer++) * memory->sideChainBufferSize;

    for (uint32_t e = 0; e < effects; ++e)
    {
        const EffectConstant& effect = constant.effects[e];
        AudioMixerEffectState& state = memory->effects[e];
        const uint32_t group = effect.groupConstantIndex;
        bool skipped = false;
        FMOD::DSP* dsp = nullptr;
        if (effect.type == kEffectDuckVolume)
            dsp = CreateDefinitionInstance(GetDuckVolumeDefinition(), system, &state, state.sideChainBuffer);
        else if (effect.type == kEffectReceive)
            dsp = CreateDefinitionInstance(GetReceiveDefinition(), system, &state, state.sideChainBuffer);
        else if (effect.type == kEffectSend)
        {
            const uint32_t target = effect.sendTargetEffectIndex;
            if (target != kNoIndex && target < effects && memory->effects[target].sideChainBuffer != nullptr)
            {
                state.sideChainBuffer = memory->effects[target].sideChainBuffer;
                dsp = CreateDefinitionInstance(GetSendDefinition(), system, &state, state.sideChainBuffer);
            }
            else
                skipped = true;
        }
        else if (effect.type == kEffectEmbeddedFader)
        {
            AudioMixerFaderState& fader = memory->embeddedFaders[group];
            PrepareFaderState(fader, memory->sampleRate);
            // The gain moves from the group's meter fader to the embedded one, which sits at its
            // own place in the effect order. If both kept the flag, the volume would be applied
            // twice.
            fader.flags |= kFaderApplyGain;
            memory->meterFaders[group].flags &= ~uint32_t(kFaderApplyGain);
            dsp = CreateDefinitionInstance(GetEmbeddedFaderDefinition(), system, &fader, nullptr);
        }
        else if (effect.type < kEffectPluginBase)
        {
            // Negative types not handled above get FMOD's plain mixer unit; types from 0 up to
            // kEffectPluginBase are passed on as FMOD's own DSP types.
            const int kitType = effect.type < 0 ? FMOD_DSP_TYPE_MIXER : effect.type;
            if (system->createDSPByType(kitType, &dsp) != FMOD_OK)
            {
                dsp = nullptr;
                ErrorString("Could not initialise internal audio effect");
            }
        }
        else
        {
            const char* name = PluginEffectName(constant, uint32_t(effect.type - kEffectPluginBase));
            const AudioEffectInternal* plugin = FindPlugin(name);
            if (plugin == nullptr)
            {
                ErrorString((Format("Audio effect %s could not be found. Check that the project contains the correct "
                                   "native audio plugin libraries and that the importer settings are set up correctly.",
                                   name != nullptr ? name : "")).c_str());
                skipped = true;
            }
            else
            {
                dsp = plugin->CreateInstance(system, &state, state.sideChainBuffer, nullptr, nullptr);
                if (dsp == nullptr)
                    ErrorString((Format("Audio effect %s could not be found. Check that the project contains the "
                                       "correct native audio plugin libraries and that the importer settings are set "
                                       "up correctly.",
                                       plugin->GetName())).c_str());
            }
        }
        state.dsp = dsp;
        if (dsp != nullptr)
        {
            // Units stay bypassed while the graph is incomplete and are switched on together near
            // the end of this function.
            MIXER_FMOD(dsp->setBypass(true));
            if (FMOD::ChannelGroup* channelGroup = memory->groupChannelGroups[group])
                MIXER_FMOD(channelGroup->addDSP(dsp, nullptr));
        }
        else if (!skipped)
            ErrorString((Format("AudioMixer: Instantiation of DSP effect of type %d failed. The target platform does "
                               "not seem to support it.\n",
                               effect.type)).c_str());
    }

    for (uint32_t g = 0; g < groups; ++g)
    {
        AudioMixerFaderState& fader = memory->meterFaders[g];
        // A group whose embedded fader took the gain needs no second fader unit, unless it meters,
        // as the master does. Its groupMeterDSPs entry then stays null.
        if ((fader.flags & (kFaderApplyGain | kFaderMeter)) == 0)
            continue;
        if (g != 0)
            PrepareFaderState(fader, memory->sampleRate);
        // FMOD's unit keeps a pointer to this fader, so the fader arrays must stay in place until
        // the units are released.
        FMOD::DSP* dsp = CreateDefinitionInstance(GetVUFaderDefinition(), system, &fader, nullptr);
        memory->groupMeterDSPs[g] = dsp;
        if (dsp != nullptr)
        {
            MIXER_FMOD(dsp->setBypass(true));
            if (memory->groupChannelGroups[g] != nullptr)
                MIXER_FMOD(memory->groupChannelGroups[g]->addDSP(dsp, nullptr));
        }
    }

    for (uint32_t e = 0; e < effects; ++e)
    {
        const EffectConstant& effect = constant.effects[e];
        AudioMixerEffectState& state = memory->effects[e];
        state.wetConnection = nullptr;
        state.dryConnection = nullptr;
        state.wetLevel = state.dsp != nullptr ? 1.0f : 0.0f;
        state.sendLevel = 0.0f;
        const bool routing =
            effect.type == kEffectDuckVolume || effect.type == kEffectReceive || effect.type == kEffectSend;
        // Ducks, receives and sends handle their mixing themselves, and effects without a wet
        // level index have nothing to control, so none of them gets a dry path.
        if (routing || state.dsp == nullptr || effect.wetMixLevelIndex == kNoIndex)
            continue;
        FMOD::DSP* input = nullptr;
        FMOD::DSP* output = nullptr;
        if (state.dsp->getInput(0, &input, nullptr) != FMOD_OK ||
            state.dsp->getOutput(0, &output, &state.wetConnection) != FMOD_OK || input == nullptr || output == nullptr)
            continue;
        // The effect's input is also connected straight to its output, past the effect. The update
        // can then weigh the processed path against the unprocessed one through the two
        // connections.
        MIXER_FMOD(output->addInput(input, &state.dryConnection));
    }

    for (uint32_t x = 0; x < constant.exposedParameterCount; ++x)
        memory->exposedValues[x] = kNoOverride;
    // No real value equals this marker, so the first update treats each parameter as changed and
    // sends it.
    for (uint32_t p = 0; p < parameters; ++p)
        memory->appliedValues[p] = kNoOverride;
    memory->transitionProgress = 1.0f;
    memory->transitionDuration = 0.0f;
    memory->weightedBlend = false;
    if (parameters > 0)
        std::copy(constant.snapshots[0].values.Get(), constant.snapshots[0].values.Get() + parameters,
                  memory->startValues);

    for (uint32_t e = 0; e < effects; ++e)
        if (memory->effects[e].dsp != nullptr)
            MIXER_FMOD(memory->effects[e].dsp->setBypass(false));
    for (uint32_t g = 0; g < groups; ++g)
        if (memory->groupMeterDSPs[g] != nullptr)
            MIXER_FMOD(memory->groupMeterDSPs[g]->setBypass(false));
    // Only the master tracks power, because suspending acts on the whole mixer.
    if (enableSuspend)
        memory->meterFaders[0].flags |= kFaderTrackPower;

    // A zero time step applies the start snapshot at once, since a duration of 0 sets the progress
    // to 1. With a threshold of 10000 the initial power counts as quiet and the countdown is still
    // 0, so a mixer that may suspend starts out suspended until a channel plays.
    UpdateAudioMixerMemory(constant, *memory, system, 0.0f, 10000.0f);
    return memory;
}

void UpdateAudioMixerMemory(const AudioMixerConstant& constant, AudioMixerMemory& memory, FMOD::System* system,
                            float deltaSeconds, float suspendThreshold)
{
    (void)system;
    const uint32_t parameters = memory.parameterCount;
    float t = memory.transitionProgress;
    // With a duration of 2 s, an update of 0.5 s advances the progress by 0.25. A duration of 0 or
    // less completes the transition immediately.
    t = memory.transitionDuration > 0.0f ? t + deltaSeconds / memory.transitionDuration : 1.0f;
    t = std::min(t, 1.0f);
    memory.transitionProgress = t;

    if (parameters > 0)
    {
        if (!memory.weightedBlend)
        {
            const SnapshotConstant& snapshot = constant.snapshots[memory.currentSnapshot];
            const float* target = snapshot.values.Get();
            // Everything is blended linearly first, then the parameters with a transition kind of
            // their own are overwritten. They start again from startValues, so the linear result
            // has no effect on them.
            for (uint32_t p = 0; p < parameters; ++p)
                memory.currentValues[p] = TransitionValue(0, memory.startValues[p], target[p], t);
            for (uint32_t k = 0; k < snapshot.transitionCount; ++k)
            {
                const uint32_t p = snapshot.transitionIndices[k];
                memory.currentValues[p] = TransitionValue(snapshot.transitionTypes[k], memory.startValues[p], target[p], t);
            }
        }
        else
            for (uint32_t p = 0; p < parameters; ++p)
                memory.currentValues[p] =
                    memory.startValues[p] + t * (memory.blendTargets[p] - memory.startValues[p]);
        // Overrides come after the blend and replace its result, and before the comparison below,
        // so setting or clearing one is noticed as a change.
        for (uint32_t x = 0; x < constant.exposedParameterCount; ++x)
            if (memory.exposedValues[x] != kNoOverride)
                memory.currentValues[constant.exposedParameterIndices[x]] = memory.exposedValues[x];
        // The comparison with the last values sent limits the FMOD calls to parameters that moved.
        for (uint32_t p = 0; p < parameters; ++p)
            memory.changed[p] = memory.currentValues[p] != memory.appliedValues[p] ? 1 : 0;

        for (uint32_t g = 0; g < constant.groupCount; ++g)
        {
            const GroupConstant& group = constant.groups[g];
            FMOD::ChannelGroup* channelGroup = memory.groupChannelGroups[g];
            if (memory.changed[group.volumeIndex])
            {
                const float gain = LevelGain(memory.currentValues[group.volumeIndex]);
                // Normally one of the two faders carries the gain flag. The other is skipped, so
                // the group's volume reaches the unit that applies it.
                AudioMixerFaderState* owners[2] = {&memory.meterFaders[g], &memory.embeddedFaders[g]};
                for (AudioMixerFaderState* fader : owners)
                    if ((fader->flags & kFaderApplyGain) != 0)
                    {
                        fader->targetGain = gain;
                        // The gain is applied inside the fader unit and not as the group's volume,
                        // so FMOD is told about it separately for its audibility estimate.
                        if (channelGroup != nullptr)
                            MIXER_FMOD(channelGroup->setAudibilityFactor(gain));
                    }
            }
            if (memory.changed[group.pitchIndex] && channelGroup != nullptr)
                MIXER_FMOD(channelGroup->setPitch(memory.currentValues[group.pitchIndex]));
        }

        for (uint32_t e = 0; e < constant.effectCount; ++e)
        {
            const EffectConstant& effect = constant.effects[e];
            AudioMixerEffectState& state = memory.effects[e];
            if (state.dsp == nullptr || effect.wetMixLevelIndex == kNoIndex || !memory.changed[effect.wetMixLevelIndex])
                continue;
            state.wetLevel = LevelGain(memory.currentValues[effect.wetMixLevelIndex]);
            if (state.wetConnection != nullptr)
                MIXER_FMOD(state.wetConnection->setMix(state.wetLevel));
            if (state.dryConnection != nullptr)
            {
                float g = 1.0f;
                const uint32_t previous = effect.prevEffectIndex;
                if (previous != kNoIndex && previous < constant.effectCount &&
                    memory.effects[previous].dryConnection != nullptr)
                {
                    const float level = memory.effects[previous].wetLevel;
                    g = level <= -80.0f ? 0.0f : std::pow(10.0f, level / 20.0f);
                }
                MIXER_FMOD(state.dryConnection->setMix((1.0f - state.wetLevel) * g));
            }
            // Must follow the new wet level, which decides the bypass.
            ApplyBypassRule(constant, effect, state);
        }

        for (uint32_t e = 0; e < constant.effectCount; ++e)
        {
            const EffectConstant& effect = constant.effects[e];
            FMOD::DSP* dsp = memory.effects[e].dsp;
            if (dsp == nullptr)
                continue;
            for (uint32_t i = 0; i < effect.parameterCount; ++i)
            {
                const uint32_t p = effect.parameterIndices[i];
                if (!memory.changed[p])
                    continue;
                // FMOD wants the effect's own parameter number i, while p is the position among
                // all the mixer's values. A refusal with FMOD_ERR_INVALID_FLOAT goes unreported.
                const FMOD_RESULT result = dsp->setParameter(int(i), memory.currentValues[p]);
                if (result != FMOD_ERR_INVALID_FLOAT)
                    MIXER_FMOD(result);
            }
        }
        // Values count as applied even when a call failed, so a failure is not repeated on every
        // update but only when the value changes again.
        std::copy(memory.currentValues, memory.currentValues + parameters, memory.appliedValues);
    }

    FMOD::ChannelGroup* master = memory.groupChannelGroups != nullptr ? memory.groupChannelGroups[0] : nullptr;
    // This resumes on each update while something plays and so keeps restarting the countdown. The
    // countdown can run out only after playback has stopped, which leaves time for the tails of
    // the effects.
    if (AnyChannelPlaying(master))
        SetMixerSuspended(memory, false);
    else
    {
        AudioMixerFaderState& fader = memory.meterFaders[0];
        // Suspends when tracking is on, the countdown has run out and the power is below the
        // threshold. The threshold is a power: an amplitude of 0.0001 corresponds to 0.00000001.
        if ((fader.flags & kFaderTrackPower) != 0 && suspendThreshold > fader.outputPower &&
            fader.suspendCountdown == 0)
        {
            // The value -1 marks the mixer as suspended, so this branch is not taken again until a
            // resume sets a new countdown.
            fader.suspendCountdown = -1;
            SetMixerSuspended(memory, true);
        }
    }
}

void SetMixerSuspended(AudioMixerMemory& memory, bool suspended)
{
    FMOD::ChannelGroup* master = memory.groupChannelGroups != nullptr ? memory.groupChannelGroups[0] : nullptr;
    FMOD::DSP* head = nullptr;
    if (master == nullptr || master->getDSPHead(&head) != FMOD_OK || head == nullptr)
        return;
    // Every resume restarts the countdown: a second passes before the mixer may suspend again. (Left at -1 after
    // a resume of an inactive head, a mixer whose source stopped at once would never suspend again.)
    if (!suspended)
        memory.meterFaders[0].suspendCountdown = int32_t(memory.sampleRate);
    MIXER_FMOD(head->setActive(!suspended));
}

void DestroyAudioMixerMemory(AudioMixerMemory* memory, const AudioMixerConstant& constant, FMOD::System* system,
                             RuntimeBaseAllocator& allocator)
{
    if (memory == nullptr)
        return;
    // The units go first, as they hold pointers into the effect and fader arrays and DuckRelease
    // finds its state through the effect. The null checks allow for a memory that was only partly
    // built.
    for (uint32_t e = 0; e < constant.effectCount && memory->effects != nullptr; ++e)
        if (memory->effects[e].dsp != nullptr)
        {
            MIXER_FMOD(memory->effects[e].dsp->release());
            memory->effects[e].dsp = nullptr;
        }
    for (uint32_t g = 0; g < constant.groupCount; ++g)
    {
        if (memory->groupMeterDSPs != nullptr && memory->groupMeterDSPs[g] != nullptr)
            MIXER_FMOD(memory->groupMeterDSPs[g]->release());
        if (memory->groupChannelGroups != nullptr && memory->groupChannelGroups[g] != nullptr)
            MIXER_FMOD(memory->groupChannelGroups[g]->release());
    }
    if (memory->muteGroup != nullptr)
        MIXER_FMOD(memory->muteGroup->release());
    // FMOD gets an update after the releases and before the arrays behind the units are freed.
    if (system != nullptr)
        MIXER_FMOD(system->update());
    void* arrays[] = {memory->groupChannelGroups, memory->groupMeterDSPs, memory->embeddedFaders,
                      memory->meterFaders,        memory->effects,        memory->startValues,
                      memory->currentValues,      memory->appliedValues,  memory->changed,
                      memory->blendTargets,       memory->exposedValues,  memory->groupMuted,
                      memory->sideChainPool};
    for (void* block : arrays)
        kestrane::Release(allocator, block);
    kestrane::Release(allocator, static_cast<void*>(memory));
}

uint32_t FindSnapshotFromName(const AudioMixerConstant& constant, const char* name)
{
    const uint32_t hash = NameHash(name);
    for (uint32_t s = 0; s < constant.snapshotCount; ++s)
        if (constant.snapshots[s].nameHash == hash)
            return s;
    return kNoIndex;
}

void TransitionToSnapshot(AudioMixerMemory& memory, uint32_t snapshot, float duration)
{
    // A new target starts from the values in force now, even in mid-transition, so nothing jumps.
    // Asking again for the current snapshot keeps the progress and changes just the duration: at
    // 0.5 with a new duration of 4 s, the rest takes 2 s. The index must be below the snapshot
    // count, because the update uses it unchecked.
    if (snapshot != memory.currentSnapshot || memory.weightedBlend)
    {
        std::copy(memory.currentValues, memory.currentValues + memory.parameterCount, memory.startValues);
        memory.transitionProgress = 0.0f;
        memory.weightedBlend = false;
        memory.currentSnapshot = snapshot;
    }
    memory.transitionDuration = duration;
}

uint32_t FindExposedParameterFromName(const AudioMixerConstant& constant, const char* name)
{
    const uint32_t hash = NameHash(name);
    for (uint32_t x = 0; x < constant.exposedParameterCount; ++x)
        if (constant.exposedParameterNames[x] == hash)
            return x;
    return kNoIndex;
}

void SetExposedParameterValue(AudioMixerMemory& memory, uint32_t exposed, float value)
{
    // Takes effect at the next update and stays until cleared, across snapshot changes too. The
    // index must come from FindExposedParameterFromName and not be kNoIndex.
    memory.exposedValues[exposed] = value;
}

void ClearExposedParameterValue(AudioMixerMemory& memory, uint32_t exposed)
{
    // The next update returns the parameter to its blended value in one step.
    memory.exposedValues[exposed] = kNoOverride;
}

float GetExposedParameterValue(const AudioMixerConstant& constant, const AudioMixerMemory& memory, uint32_t exposed)
{
    const float value = memory.exposedValues[exposed];
    // An override is returned as soon as it is set, even before an update has applied it.
    // Otherwise this is the value of the latest update.
    return value != kNoOverride ? value : memory.currentValues[constant.exposedParameterIndices[exposed]];
}

void ClearAllExposedParameterValues(const AudioMixerConstant& constant, AudioMixerMemory& memory)
{
    for (uint32_t x = 0; x < constant.exposedParameterCount; ++x)
        memory.exposedValues[x] = kNoOverride;
}

int32_t FindGroupFromGUID(const AudioMixerConstant& constant, const GUID& guid)
{
    for (uint32_t g = 0; g < constant.groupCount; ++g)
        if (constant.groupGUIDs[g] == guid)
            return int32_t(g);
    return -1;
}

FMOD::ChannelGroup* GetGroupChannelGroup(const AudioMixerConstant& constant, const AudioMixerMemory& memory,
                                         const GUID& guid)
{
    const int32_t group = FindGroupFromGUID(constant, guid);
    if (group < 0)
        return nullptr;
    // Muting does not move anything by itself; it changes which group is handed out here.
    return memory.groupMuted[group] ? memory.muteGroup : memory.groupChannelGroups[group];
}

void ConnectMixerOutput(AudioMixerMemory& memory, FMOD::ChannelGroup* output)
{
    // FMOD moves the master from its former parent to the output, so this is what takes a new
    // mixer out of the mute group and makes it audible.
    if (output != nullptr && memory.groupChannelGroups[0] != nullptr)
        MIXER_FMOD(output->addGroup(memory.groupChannelGroups[0]));
}

void SetMutedGroupFlag(const AudioMixerConstant& constant, AudioMixerMemory& memory, uint32_t group, bool muted)
{
    if (group >= constant.groupCount)
        return;
    // The flag steers GetGroupChannelGroup; the loop below also tells the group's plug-ins, so
    // that they can react to the mute themselves.
    memory.groupMuted[group] = muted ? 1 : 0;
    for (uint32_t e = 0; e < constant.effectCount; ++e)
    {
        const EffectConstant& effect = constant.effects[e];
        // The engine's own units and the kit's have no state flags the plug-ins read.
        if (effect.groupConstantIndex != group || effect.type < kEffectPluginBase || memory.effects[e].dsp == nullptr)
            continue;
        void* user = nullptr;
        if (memory.effects[e].dsp->getUserData(&user) != FMOD_OK || user == nullptr)
            continue;
        AudioEffectState* state = static_cast<AudioEffectState*>(user);
        // Only the muted bit changes, and the other state flags are kept.
        state->flags = muted ? (state->flags | kAudioEffectStateMuted) : (state->flags & ~uint32_t(kAudioEffectStateMuted));
    }
}

// For use after a bypass switch in the constant has changed. The regular update applies the rule
// just for effects whose wet level moved and would not notice the switch.
void UpdateEffectBypass(const AudioMixerConstant& constant, AudioMixerMemory& memory)
{
    for (uint32_t e = 0; e < constant.effectCount; ++e)
    {
        const EffectConstant& effect = constant.effects[e];
        AudioMixerEffectState& state = memory.effects[e];
        if (state.dsp == nullptr)
            continue;
        ApplyBypassRule(constant, effect, state);
    }
}
} // namespace mixer
} // namespace audio
