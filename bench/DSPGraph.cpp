// The scheduling cost of the DSP graph: 64 sine nodes into two mixer nodes (32 connections each) into the
// root, one mix per 1,024-frame stereo block, against a plain loop that generates and sums the same 64 sines
// into the same block, in one run. Node jobs run on job workers, so both sides count the process's CPU time;
// each prints its blocks, sines and frames and the sum of the magnitudes of its last block. Every sine runs a
// whole number of cycles per block, so that figure is the same after any number of blocks and matches between
// the sides within rounding (the graph sums in two halves).

#include "Modules/Audio/Public/csas/DSPGraph.h"
#include "Modules/Audio/Public/csas/DSPGraphFactory.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/ScriptJobExecution.h"
#include "bench/BenchmarkMain.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kFrames = 1024;
constexpr uint32_t kChannels = 2;
constexpr uint32_t kRate = 48000;
constexpr int kSines = 64;
constexpr int32_t kStereo = 2;

// Whole cycles per 1,024 frames at 48 kHz.
float Frequency(int i)
{
    return 46.875f * float(5 + i);
}
constexpr float kAmplitude = 1.0f / 64.0f;

struct SineData
{
    double phase;
};

// The tone both sides make, one frame at a time.
inline float NextSample(double& phase, float frequency, float amplitude)
{
    const float v = amplitude * float(std::sin(phase));
    phase += 2.0 * M_PI * double(frequency) / double(kRate);
    return v;
}

void SineKernel(void* data, void* context, void*, void*, int32_t)
{
    auto& sine = *static_cast<SineData*>(data);
    auto& c = *static_cast<DSPNodeExecuteContext*>(context);
    const DSPSampleBuffer& out = c.outputs[0];
    for (uint32_t f = 0; f < c.frames; ++f)
    {
        const float v = NextSample(sine.phase, c.parameters[0].value, c.parameters[1].value);
        out.buffer[2 * f] = v;
        out.buffer[2 * f + 1] = v;
    }
}

// The graph already summed the connections into input 0.
void MixerKernel(void*, void* context, void*, void*, int32_t)
{
    auto& c = *static_cast<DSPNodeExecuteContext*>(context);
    std::memcpy(c.outputs[0].buffer, c.inputs[0].buffer, sizeof(float) * c.frames * c.outputs[0].channels);
}

ScriptJobReflectionData Kernel(CompiledScriptJobFunction function)
{
    ScriptJobReflectionData reflection;
    ScriptJobReflectionData::Kind kind;
    kind.compiled = function;
    reflection.kinds.push_back(kind);
    return reflection;
}

double MagnitudeSum(const std::vector<float>& block)
{
    double sum = 0.0;
    for (float v : block)
        sum += std::fabs(v);
    return sum;
}

void EnsureJobQueue()
{
    if (!JobQueueExists())
        JobQueue::CreateGlobal("Job", "Worker", 3);
}

void PlainSineLoop(benchmark::State& state)
{
    std::vector<double> phases(kSines, 0.0);
    std::vector<float> block(kFrames * kChannels);
    int64_t blocks = 0;
    for (auto _ : state)
    {
        std::fill(block.begin(), block.end(), 0.0f);
        for (int i = 0; i < kSines; ++i)
            for (uint32_t f = 0; f < kFrames; ++f)
            {
                const float v = NextSample(phases[size_t(i)], Frequency(i), kAmplitude);
                block[2 * f] += v;
                block[2 * f + 1] += v;
            }
        Keep(block.data());
        ++blocks;
    }
    state.SetItemsProcessed(blocks * kFrames);
    state.counters["blocks"] = double(blocks);
    state.counters["sines"] = kSines;
    state.counters["frames"] = double(blocks * kFrames);
    state.counters["last_block_magnitude"] = MagnitudeSum(block);
}

void GraphMix(benchmark::State& state)
{
    EnsureJobQueue();
    static const ScriptJobReflectionData sine = Kernel(&SineKernel);
    static const ScriptJobReflectionData mixer = Kernel(&MixerKernel);
    DSPGraphFactory factory;
    AudioHandle handle = factory.Create(kStereo, kChannels, kFrames, kRate, 1);
    DSPGraph& graph = *factory.Resolve(handle);
    std::vector<DSPParameterDescription> parameters;
    for (int i = 0; i < kSines; ++i)
        parameters.push_back({0.0f, 20000.0f, Frequency(i)});
    const DSPParameterDescription amplitude = {0.0f, 1.0f, kAmplitude};
    std::vector<DSPParameterDescription> sineParameters(size_t(kSines) * 2);
    for (int i = 0; i < kSines; ++i)
    {
        sineParameters[size_t(2 * i)] = parameters[size_t(i)];
        sineParameters[size_t(2 * i + 1)] = amplitude;
    }

    AudioHandle block = graph.CreateCommandBlock();
    auto addNode = [&](const ScriptJobReflectionData& kernel, void* data, const DSPParameterDescription* described,
                       uint32_t count, bool input)
    {
        AudioHandle node = graph.AcquireObjectHandle();
        graph.AppendCommand(block, kDSPCommandCreateNode,
                            DSPCreateNodePayload{graph.MakeRef(node), &kernel, data, described, count, nullptr, 0});
        if (input)
            graph.AppendCommand(block, kDSPCommandAddPort,
                                DSPAddPortPayload{graph.MakeRef(node), DSPPort{kChannels, kStereo}, 1});
        graph.AppendCommand(block, kDSPCommandAddPort, DSPAddPortPayload{graph.MakeRef(node), DSPPort{kChannels, kStereo}, 0});
        return node;
    };
    auto connect = [&](AudioHandle from, AudioHandle to)
    {
        graph.AppendCommand(block, kDSPCommandConnect,
                            DSPConnectPayload{graph.MakeRef(graph.AcquireObjectHandle()), graph.MakeRef(from), 0,
                                              graph.MakeRef(to), 0});
    };
    AudioHandle mixers[2] = {addNode(mixer, nullptr, nullptr, 0, true), addNode(mixer, nullptr, nullptr, 0, true)};
    for (AudioHandle m : mixers)
        connect(m, graph.GetRootRef().object);
    for (int i = 0; i < kSines; ++i)
    {
        void* data = ZORVA_MALLOC_ALIGNED(kMemAudio, sizeof(SineData), alignof(SineData));
        *static_cast<SineData*>(data) = SineData{0.0};
        connect(addNode(sine, data, &sineParameters[size_t(2 * i)], 2, false), mixers[i % 2]);
    }
    graph.SubmitCommandBlock(block);

    std::vector<float> out(kFrames * kChannels);
    // The first mix builds the nodes and the schedule; it is not timed.
    graph.BeginMix(uint32_t(out.size()));
    graph.ReadMix(out.data(), uint32_t(out.size()));
    int64_t blocks = 0;
    for (auto _ : state)
    {
        graph.BeginMix(uint32_t(out.size()));
        graph.ReadMix(out.data(), uint32_t(out.size()));
        Keep(out.data());
        ++blocks;
    }
    state.SetItemsProcessed(blocks * kFrames);
    state.counters["blocks"] = double(blocks);
    state.counters["sines"] = double(graph.GetLiveNodeCount() - 3);
    state.counters["frames"] = double(graph.GetDSPClock() - kFrames);
    state.counters["last_block_magnitude"] = MagnitudeSum(out);
    factory.Destroy(handle);
}
} // namespace

BENCHMARK(PlainSineLoop)->MeasureProcessCPUTime();
BENCHMARK(GraphMix)->MeasureProcessCPUTime();

ZORVA_BENCHMARK_MAIN(.pairs = {{"PlainSineLoop", "GraphMix"}},
                     .same = {
                         "blocks/iteration", "frames/iteration", "sines", {"last_block_magnitude", 1e-4}, "items"});
