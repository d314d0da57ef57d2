#pragma once
// The mixer runtime: one kit channel group per mixer group with its effect DSPs, the parameter values moving
// towards the current snapshot, exposed-parameter overrides, muting and suspension while the mixer is silent.
// Built from an AudioMixerConstant that stays valid while the runtime lives; everything it allocates comes
// from the mixer's allocator.

#include "Modules/Audio/Public/AudioMixerConstant.h"

#include <atomic>
#include <cstdint>

class RuntimeBaseAllocator;
struct AudioEffectDefinition;
namespace FMOD
{
class System;
class ChannelGroup;
class DSP;
class DSPConnection;
} // namespace FMOD

namespace audio
{
namespace mixer
{
enum FaderFlags : uint32_t
{
    kFaderApplyGain = 1u << 0,
    kFaderMeter = 1u << 1,
    kFaderTrackPower = 1u << 2,
};

constexpr int kFaderMeterChannels = 8;

// Written on the main thread and run by the fader units on the kit's mixer thread: the target gain, the output
// power and the countdown cross between the two, the rest belongs to one side.
struct AudioMixerFaderState
{
    std::atomic<float> targetGain{1.0f};
    float currentGain = 1.0f;
    float rmsCoefficient = 0.0f;
    float peakRelease = 0.0f;
    float holdDecay = 0.0f;
    std::atomic<float> outputPower{0.0f};
    int32_t holdLength = 0;
    uint32_t flags = 0;
    std::atomic<int32_t> suspendCountdown{0};
    float peak[kFaderMeterChannels] = {};
    float peakHold[kFaderMeterChannels] = {};
    int32_t peakHoldCounter[kFaderMeterChannels] = {};
    float rms[kFaderMeterChannels] = {};
    float rmsHold[kFaderMeterChannels] = {};
    int32_t rmsHoldCounter[kFaderMeterChannels] = {};
    float resultPeak = 0.0f;
    float resultPeakHold = 0.0f;
    float resultRms = 0.0f;
    float resultRmsHold = 0.0f;
};
// Sets the coefficients for a sample rate.
void PrepareFaderState(AudioMixerFaderState& state, uint32_t sampleRate);

struct AudioMixerEffectState
{
    FMOD::DSP* dsp = nullptr;
    FMOD::DSPConnection* wetConnection = nullptr;
    FMOD::DSPConnection* dryConnection = nullptr;
    // Read by the send unit on the mixer thread.
    std::atomic<float> wetLevel{0.0f};
    float* sideChainBuffer = nullptr;
    // A send's level reached at the end of the last block.
    float sendLevel = 0.0f;
    // What the effect's own callbacks keep (the duck volume's state).
    void* instanceData = nullptr;
};

struct AudioMixerMemory
{
    FMOD::ChannelGroup** groupChannelGroups = nullptr;
    FMOD::DSP** groupMeterDSPs = nullptr;
    AudioMixerFaderState* embeddedFaders = nullptr;
    AudioMixerFaderState* meterFaders = nullptr;
    AudioMixerEffectState* effects = nullptr;
    uint32_t parameterCount = 0;
    float* startValues = nullptr;
    float* currentValues = nullptr;
    float* appliedValues = nullptr;
    uint8_t* changed = nullptr;
    float* blendTargets = nullptr;
    float* exposedValues = nullptr;
    float transitionProgress = 1.0f;
    float transitionDuration = 0.0f;
    bool weightedBlend = false;
    uint32_t currentSnapshot = 0;
    uint8_t* groupMuted = nullptr;
    FMOD::ChannelGroup* muteGroup = nullptr;
    float* sideChainPool = nullptr;
    uint32_t sideChainBufferSize = 0;
    uint32_t sampleRate = 48000;
};

AudioMixerMemory* CreateAudioMixerMemory(const AudioMixerConstant& constant, FMOD::System* system,
                                         RuntimeBaseAllocator& allocator, int32_t startSnapshot, bool enableSuspend);
void UpdateAudioMixerMemory(const AudioMixerConstant& constant, AudioMixerMemory& memory, FMOD::System* system,
                            float deltaSeconds, float suspendThreshold);
void DestroyAudioMixerMemory(AudioMixerMemory* memory, const AudioMixerConstant& constant, FMOD::System* system,
                             RuntimeBaseAllocator& allocator);

uint32_t FindSnapshotFromName(const AudioMixerConstant& constant, const char* name);
void TransitionToSnapshot(AudioMixerMemory& memory, uint32_t snapshot, float duration);
uint32_t FindExposedParameterFromName(const AudioMixerConstant& constant, const char* name);
void SetExposedParameterValue(AudioMixerMemory& memory, uint32_t exposed, float value);
void ClearExposedParameterValue(AudioMixerMemory& memory, uint32_t exposed);
float GetExposedParameterValue(const AudioMixerConstant& constant, const AudioMixerMemory& memory, uint32_t exposed);
void ClearAllExposedParameterValues(const AudioMixerConstant& constant, AudioMixerMemory& memory);
int32_t FindGroupFromGUID(const AudioMixerConstant& constant, const GUID& guid);
FMOD::ChannelGroup* GetGroupChannelGroup(const AudioMixerConstant& constant, const AudioMixerMemory& memory,
                                         const GUID& guid);
void ConnectMixerOutput(AudioMixerMemory& memory, FMOD::ChannelGroup* output);
void SetMutedGroupFlag(const AudioMixerConstant& constant, AudioMixerMemory& memory, uint32_t group, bool muted);
void UpdateEffectBypass(const AudioMixerConstant& constant, AudioMixerMemory& memory);
void SetMixerSuspended(AudioMixerMemory& memory, bool suspended);

// The mixer's approximations: 2^y, log2, and the per-step fraction that converges by `fraction` over `steps`.
float FastPow2(float y);
float FastLog2(float x);
float ConvergenceFactor(float fraction, float steps);
// A level in dB as a linear gain: 0 at or below -80 dB.
float DecibelToGain(float decibels);

// The runtime's own effect definitions: "Duck Volume", "Send", "Receive", "EmbeddedFader", "VUFader".
const AudioEffectDefinition& GetSendDefinition();
const AudioEffectDefinition& GetReceiveDefinition();
const AudioEffectDefinition& GetEmbeddedFaderDefinition();
const AudioEffectDefinition& GetVUFaderDefinition();
} // namespace mixer
} // namespace audio
