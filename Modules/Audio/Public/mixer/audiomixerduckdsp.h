#pragma once
// The duck volume: a compressor on the signal keyed by a side-chain buffer (what sends into it), with a
// threshold, ratio, attack and release, make-up gain, a soft knee and the mix between side chain and source.

struct AudioEffectDefinition;
struct AudioEffectState;

namespace audio
{
namespace mixer
{
enum DuckParameter
{
    kDuckThreshold,
    kDuckRatio,
    kDuckAttackTime,
    kDuckReleaseTime,
    kDuckMakeupGain,
    kDuckKnee,
    kDuckSidechainMix,
    kDuckParameterCount
};

struct DuckVolumeState
{
    float envelope;
    float currentGain;
    float gainStep;
    float parameters[kDuckParameterCount];
    int frameCounter;
};

const AudioEffectDefinition& GetDuckVolumeDefinition();
// The meter: 10 log10(envelope) and 20 log10(current gain); false without a state.
bool ReadDuckVolumeMetering(const AudioEffectState* state, float values[2]);
} // namespace mixer
} // namespace audio
