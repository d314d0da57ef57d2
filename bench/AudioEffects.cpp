// A chain of the kit's low-pass, echo and SFX reverb units on one stereo 48,000 Hz stream, mixed by the kit on
// its capture output block by block, against the same three units' processing callbacks called directly on
// two buffers. Both sides process the same sine in blocks of 1,024 frames and print the frames they processed
// and sums of their first block's output ("first") and their last ("sum"). The echo and the reverb carry what
// they heard into later blocks, so the last blocks' sums match only when both sides made as many blocks; the
// first blocks' match in every run.

#include "bench/AudioBenchSums.h"
#include "bench/BenchmarkMain.h"

#include "FMOD/FMODHost.h"
#include "FMOD/FMODKit.h"
#include "Platform/FMOD/FMODInternal.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr unsigned kBlock = 1024;
constexpr int kChannels = 2;
constexpr double kTwoPi = 6.283185307179586;

struct Sine
{
    double phase = 0.0;
    void Fill(float* out, unsigned frames, int channels)
    {
        for (unsigned f = 0; f < frames; ++f)
        {
            const float value = float(0.5 * std::sin(phase));
            phase += kTwoPi * 440.0 / 48000.0;
            for (int c = 0; c < channels; ++c)
                out[f * unsigned(channels) + unsigned(c)] = value;
        }
        phase = std::fmod(phase, kTwoPi);
    }
};

FMOD_RESULT SineRead(FMOD::DSP_STATE* state, float*, float* out, unsigned int length, int, int channels)
{
    void* user = nullptr;
    state->instance->getUserData(&user);
    static_cast<Sine*>(user)->Fill(out, length, channels);
    return FMOD_OK;
}

const int kTypes[] = {FMOD_DSP_TYPE_LOWPASS, FMOD_DSP_TYPE_ECHO, FMOD_DSP_TYPE_SFXREVERB};

// The chain's settings: a 1,000 Hz cutoff, a 100 ms echo, the first environment's room.
void Configure(FMOD::DSP* lowPass, FMOD::DSP* echo, FMOD::DSP* reverb)
{
    lowPass->setParameter(0, 1000.0f);
    echo->setParameter(0, 100.0f);
    const float room[14] = {0, -1000, -100, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 100, 100, 5000, 0, 250};
    for (int i = 0; i < 14; ++i)
        reverb->setParameter(i, room[i]);
}

struct Kit
{
    FMOD::System* system = nullptr;
    FMOD::DSP* units[3] = {};
    Kit()
    {
        FMOD::System_Create(&system);
        system->setOutput(FMOD_OUTPUTTYPE_CAPTURE);
        system->setDSPBufferSize(kBlock, 4);
        system->init(32, 0, nullptr);
        for (int i = 0; i < 3; ++i)
            system->createDSPByType(kTypes[i], &units[i]);
        Configure(units[0], units[1], units[2]);
    }
    ~Kit()
    {
        for (FMOD::DSP* unit : units)
        {
            unit->remove();
            unit->release();
        }
        system->release();
    }
};

// The sum of the magnitudes of one stereo block's samples.
double BlockSum(const float* samples)
{
    double sum = 0.0;
    for (size_t i = 0; i < size_t(kBlock) * kChannels; ++i)
        sum += std::fabs(samples[i]);
    return sum;
}

void BM_KitMixesTheChain(benchmark::State& state)
{
    Kit kit;
    Sine sine;
    FMOD::DSP_DESCRIPTION description = {};
    description.channels = kChannels;
    description.read = &SineRead;
    description.userdata = &sine;
    FMOD::DSP* source = nullptr;
    kit.system->createDSP(&description, &source);
    FMOD::ChannelGroup* master = nullptr;
    kit.system->getMasterChannelGroup(&master);
    // Added below the head in turn: the stream meets the low-pass first.
    for (int i = 2; i >= 0; --i)
        master->addDSP(kit.units[i], nullptr);
    FMOD::Channel* channel = nullptr;
    kit.system->playDSP(FMOD_CHANNEL_FREE, source, false, &channel);
    int64_t frames = 0;
    double sum = 0.0;
    FirstBlockSum first;
    for (auto _ : state)
    {
        FMOD::Host::ClearCaptured(kit.system);
        FMOD::Host::StepCapture(kit.system, 1);
        frames += kBlock;
        sum = CapturedBlockSum(kit.system, size_t(kBlock) * kChannels, BlockSum);
        Keep(sum);
        first.Keep([&] { return sum; });
    }
    state.counters["frames"] = double(frames);
    state.counters["first"] = first.Value();
    state.counters["sum"] = sum;
    channel->stop();
    source->release();
}

void BM_ChainCallbacksOnBuffers(benchmark::State& state)
{
    Kit kit;
    Sine sine;
    std::vector<float> a(size_t(kBlock) * kChannels), b(a.size());
    int64_t frames = 0;
    double sum = 0.0;
    FirstBlockSum first;
    for (auto _ : state)
    {
        sine.Fill(a.data(), kBlock, kChannels);
        for (FMOD::DSP* dsp : kit.units)
        {
            auto* unit = static_cast<FMOD::detail::UnitImpl*>(dsp);
            unit->description.read(&unit->state, a.data(), b.data(), kBlock, kChannels, kChannels);
            a.swap(b);
        }
        frames += kBlock;
        sum = BlockSum(a.data());
        Keep(sum);
        first.Keep([&] { return sum; });
    }
    state.counters["frames"] = double(frames);
    state.counters["first"] = first.Value();
    state.counters["sum"] = sum;
}
} // namespace

// The kit mixes on its own thread: the process's CPU time counts both sides alike.
BENCHMARK(BM_KitMixesTheChain)->MeasureProcessCPUTime();
BENCHMARK(BM_ChainCallbacksOnBuffers)->MeasureProcessCPUTime();

ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_ChainCallbacksOnBuffers", "BM_KitMixesTheChain"}},
                     .same = {"frames/iteration", {"first", 1e-4}, {"sum", 1e-4, "frames"}})
