// The sound kit's mix against a plain loop, in one run: 32 generator channels, each a mono buffer of its own
// with its own volume and pan, mixed through the audio manager's group tree ("FX_UseVol" under
// "FX_IgnoreVol" under the master, the listener volume on "FX_UseVol") into 1,024-frame stereo blocks on the
// kit's test capture, against a loop that adds the same 32 buffers with the same gains into a stereo block.
// The kit mixes on its own mixer thread, so both sides count the process's CPU time; each prints the blocks
// and frames it made and the sum of its last block, which match.

#include "FMOD/FMODHost.h"
#include "FMOD/FMODKit.h"
#include "bench/BenchmarkMain.h"

#include <cmath>
#include <vector>

namespace
{
constexpr int kChannels = 32;
constexpr unsigned kFrames = 1024;
constexpr float kListenerVolume = 0.8f;

struct Voice
{
    std::vector<float> samples;
    float volume;
    float pan;
};

const std::vector<Voice>& Voices()
{
    static const std::vector<Voice> voices = []
    {
        std::vector<Voice> made(kChannels);
        for (int i = 0; i < kChannels; ++i)
        {
            made[i].samples.resize(kFrames);
            for (unsigned f = 0; f < kFrames; ++f)
                made[i].samples[f] = 0.1f * std::sin(0.01f * float(i + 1) * float(f));
            made[i].volume = 0.5f + 0.015f * float(i);
            made[i].pan = -1.0f + 2.0f * float(i) / float(kChannels - 1);
        }
        return made;
    }();
    return voices;
}

// The kit's 2D balance of a mono channel.
float LeftGain(float pan)
{
    return pan <= 0.0f ? 1.0f : 1.0f - pan;
}
float RightGain(float pan)
{
    return pan >= 0.0f ? 1.0f : 1.0f + pan;
}

double BlockSum(const float* block)
{
    double sum = 0.0;
    for (unsigned i = 0; i < 2 * kFrames; ++i)
        sum += block[i];
    return sum;
}

void PlainLoopMix(benchmark::State& state)
{
    const std::vector<Voice>& voices = Voices();
    std::vector<float> block(2 * kFrames);
    for (auto _ : state)
    {
        std::fill(block.begin(), block.end(), 0.0f);
        for (const Voice& voice : voices)
        {
            const float left = voice.volume * LeftGain(voice.pan) * kListenerVolume;
            const float right = voice.volume * RightGain(voice.pan) * kListenerVolume;
            const float* in = Opaque(voice.samples.data());
            for (unsigned f = 0; f < kFrames; ++f)
            {
                block[2 * f] += in[f] * left;
                block[2 * f + 1] += in[f] * right;
            }
        }
        Keep(block.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["blocks"] = double(state.iterations());
    state.counters["frames"] = double(state.iterations() * kFrames);
    state.counters["sum"] = BlockSum(block.data());
}

FMOD_RESULT CopyVoice(FMOD::DSP_STATE* dsp, float*, float* out, unsigned int length, int, int)
{
    void* user = nullptr;
    dsp->instance->getUserData(&user);
    const float* samples = static_cast<const Voice*>(user)->samples.data();
    for (unsigned f = 0; f < length; ++f)
        out[f] = samples[f % kFrames];
    return FMOD_OK;
}

void KitGroupTreeMix(benchmark::State& state)
{
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    system->setOutput(FMOD_OUTPUTTYPE_CAPTURE);
    system->setSoftwareChannels(kChannels);
    system->init(64, 0, nullptr);
    FMOD::ChannelGroup *master = nullptr, *ignoreVolume = nullptr, *useVolume = nullptr;
    system->getMasterChannelGroup(&master);
    system->createChannelGroup("FX_IgnoreVol", &ignoreVolume);
    system->createChannelGroup("FX_UseVol", &useVolume);
    master->addGroup(ignoreVolume);
    ignoreVolume->addGroup(useVolume);
    useVolume->setVolume(kListenerVolume);
    std::vector<FMOD::DSP*> generators;
    for (const Voice& voice : Voices())
    {
        FMOD::DSP_DESCRIPTION description = {};
        description.channels = 1;
        description.read = &CopyVoice;
        description.userdata = const_cast<Voice*>(&voice);
        FMOD::DSP* dsp = nullptr;
        system->createDSP(&description, &dsp);
        FMOD::Channel* channel = nullptr;
        system->playDSP(FMOD_CHANNEL_FREE, dsp, true, &channel);
        channel->setChannelGroup(useVolume);
        channel->setVolume(voice.volume);
        channel->setPan(voice.pan);
        channel->setPaused(false);
        generators.push_back(dsp);
    }
    for (auto _ : state)
    {
        FMOD::Host::ClearCaptured(system);
        FMOD::Host::StepCapture(system, 1);
    }
    const std::vector<float>& last = FMOD::Host::CapturedSamples(system);
    state.SetItemsProcessed(state.iterations());
    state.counters["blocks"] = double(state.iterations());
    state.counters["frames"] = double(last.size() / 2 * state.iterations());
    state.counters["sum"] = last.size() == 2 * kFrames ? BlockSum(last.data()) : 0.0;
    for (FMOD::DSP* dsp : generators)
        dsp->release();
    system->release();
}
} // namespace

BENCHMARK(PlainLoopMix)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(KitGroupTreeMix)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

ZORVA_BENCHMARK_MAIN_WITH_RATIOS({"PlainLoopMix", "KitGroupTreeMix"});
