/*
 * Lets a test build a small audio graph, mix it block by block and inspect the result. Helpers
 * such as CreateNode and Connect take a handle from the graph at once and submit a command block
 * that names it, so handles can be wired together before a mix has applied anything. Mix then
 * applies the submitted commands, runs the kernels of nodes that feed the root and returns the
 * samples. Probe nodes write what they received into a ProbeLog owned by the test, which reads it
 * after Mix returns. State that must last between blocks lives in the job data made by KernelData.
 */
#pragma once
// A DSP graph of its own for a test (its own factory, a job queue with workers), the compiled kernels the tests
// build graphs from (a sine generator, a gain, a mixer of two inputs, a reader of a provider slot, and a probe
// that records what it was handed), and helpers that record and submit commands as the script side would.

#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Audio/Public/csas/DSPGraph.h"
#include "Modules/Audio/Public/csas/DSPGraphFactory.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/ScriptJobExecution.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/GlobalJobQueueScope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace dspgraphtest
{
constexpr int32_t kStereo = 2;
constexpr uint32_t kRate = 48000;
constexpr uint32_t kBlock = 256;

// ---- kernels: (job data, execute context)

struct SineData
{
    // Radians, carried from one block to the next so that the tone continues without a jump at
    // block borders.
    double phase;
};
// Parameters: frequency, amplitude. Every output channel carries the tone.
inline void SineKernel(void* data, void* context, void*, void*, int32_t)
{
    auto& sine = *static_cast<SineData*>(data);
    auto& c = *static_cast<DSPNodeExecuteContext*>(context);
    const DSPSampleBuffer& out = c.outputs[0];
    for (uint32_t f = 0; f < c.frames; ++f)
    {
        // A parameter arrives either as one value per frame, while it is ramping, or with perFrame
        // null and a single value for the whole block.
        const float frequency = c.parameters[0].perFrame ? c.parameters[0].perFrame[f] : c.parameters[0].value;
        const float amplitude = c.parameters[1].perFrame ? c.parameters[1].perFrame[f] : c.parameters[1].value;
        const float v = amplitude * float(std::sin(sine.phase));
        // Advanced per frame with that frame's frequency, so a frequency ramp bends the tone
        // smoothly. At 440 Hz and 48000 frames per second the step is about 0.0576 radians.
        sine.phase += 2.0 * M_PI * frequency / double(c.sampleRate);
        // Tested inside the loop so that the phase moves on even when the output has no buffer; an
        // early return would make the tone resume at a stale phase.
        if (out.buffer != nullptr)
            for (uint32_t ch = 0; ch < out.channels; ++ch)
                out.buffer[size_t(f) * out.channels + ch] = v;
    }
}

// Parameter: gain. Input 0 to output 0.
inline void GainKernel(void*, void* context, void*, void*, int32_t)
{
    auto& c = *static_cast<DSPNodeExecuteContext*>(context);
    const DSPSampleBuffer& in = c.inputs[0];
    const DSPSampleBuffer& out = c.outputs[0];
    if (out.buffer == nullptr)
        return;
    for (uint32_t f = 0; f < c.frames; ++f)
    {
        const float gain = c.parameters[0].perFrame ? c.parameters[0].perFrame[f] : c.parameters[0].value;
        // Input and output are interleaved and indexed by their own channel counts. The loop
        // follows the output's count, so the input needs at least as many channels.
        for (uint32_t ch = 0; ch < out.channels; ++ch)
            out.buffer[size_t(f) * out.channels + ch] = gain * in.buffer[size_t(f) * in.channels + ch];
    }
}

// Inputs 0 and 1 summed into output 0.
inline void MixKernel(void*, void* context, void*, void*, int32_t)
{
    auto& c = *static_cast<DSPNodeExecuteContext*>(context);
    const DSPSampleBuffer& out = c.outputs[0];
    if (out.buffer == nullptr)
        return;
    // One flat run over interleaved samples, 512 for a stereo block of 256 frames. This works only
    // if both inputs have the output's channel count.
    const size_t n = size_t(c.frames) * out.channels;
    for (size_t i = 0; i < n; ++i)
        out.buffer[i] = c.inputs[0].buffer[i] + c.inputs[1].buffer[i];
}

// The first provider of slot 0 read into output 0.
inline void ProviderReaderKernel(void*, void* context, void*, void*, int32_t)
{
    auto& c = *static_cast<DSPNodeExecuteContext*>(context);
    const DSPSampleBuffer& out = c.outputs[0];
    // A negative start marks a slot that holds no providers, so it must be ruled out before it is
    // used as an index.
    if (out.buffer == nullptr || c.providerSlotCount == 0 || c.providerSlotStarts[0] < 0)
        return;
    // A slot entry can exist and still be null, when nothing was set or the provider has gone. The
    // length passed is in samples, not frames: 512 for a stereo block.
    if (AudioSampleProvider* provider = c.providers[c.providerSlotStarts[0]])
        provider->ConsumeSampleFrames(out.buffer, c.frames * out.channels);
}

// What a probe saw in its last run.
struct ProbeLog
{
    // Raised as the last step of a run, so a thread that sees the new count also sees the fields
    // written before it. The other fields are plain and are replaced on each run.
    std::atomic<int> runs{0};
    uint64_t clock = 0;
    uint32_t frames = 0;
    // Addresses kept for identity checks only, to tell a buffer handed over from one mixed into.
    // The samples themselves are copied into inputs, since the graph reuses its storage.
    std::vector<const float*> inputBuffers;
    std::vector<const float*> outputBuffers;
    std::vector<std::vector<float>> inputs;
    std::vector<float> parameter;
    std::vector<AudioSampleProvider*> providers;
    std::vector<int32_t> slotStarts;
};
struct ProbeData
{
    // Not owned. The log has to outlive every run of the node that points at it.
    ProbeLog* log;
    // Written into output 0 when set.
    float constant;
};
inline void ProbeKernel(void* data, void* context, void*, void*, int32_t)
{
    auto& probe = *static_cast<ProbeData*>(data);
    auto& c = *static_cast<DSPNodeExecuteContext*>(context);
    ProbeLog& log = *probe.log;
    log.clock = c.dspClock;
    log.frames = c.frames;
    log.inputBuffers.clear();
    log.inputs.clear();
    for (uint32_t i = 0; i < c.inputCount; ++i)
    {
        log.inputBuffers.push_back(c.inputs[i].buffer);
        // Copies frames times channels samples, so inputs[i] is interleaved: frame f, channel ch
        // sits at f * channels + ch.
        log.inputs.emplace_back(c.inputs[i].buffer, c.inputs[i].buffer + size_t(c.frames) * c.inputs[i].channels);
    }
    log.outputBuffers.clear();
    for (uint32_t o = 0; o < c.outputCount; ++o)
        log.outputBuffers.push_back(c.outputs[o].buffer);
    log.parameter.clear();
    if (c.parameterCount > 0)
    {
        // Expanded to one entry per frame in both cases, so a test can index parameter[f] without
        // knowing whether the value was ramping.
        if (c.parameters[0].perFrame != nullptr)
            log.parameter.assign(c.parameters[0].perFrame, c.parameters[0].perFrame + c.frames);
        else
            log.parameter.assign(c.frames, c.parameters[0].value);
    }
    log.providers.assign(c.providers, c.providers + c.providerCount);
    log.slotStarts.assign(c.providerSlotStarts, c.providerSlotStarts + c.providerSlotCount);
    // Outputs are written after the inputs were copied, so the record would hold even if an output
    // shared an input's storage.
    for (uint32_t o = 0; o < c.outputCount; ++o)
        if (c.outputs[o].buffer != nullptr)
            for (size_t i = 0; i < size_t(c.frames) * c.outputs[o].channels; ++i)
                c.outputs[o].buffer[i] = probe.constant;
    log.runs.fetch_add(1);
}

// Wraps a function as reflection data with a single kind that has only the compiled entry set,
// which is the form the create command takes a kernel in.
inline ScriptJobReflectionData Kernel(CompiledScriptJobFunction function)
{
    ScriptJobReflectionData reflection;
    ScriptJobReflectionData::Kind kind;
    kind.compiled = function;
    reflection.kinds.push_back(kind);
    return reflection;
}

// Held by the fixture rather than built per call, because commands carry the address of the
// reflection data and a temporary would be gone before the mix applies them.
struct Kernels
{
    ScriptJobReflectionData sine = Kernel(&SineKernel);
    ScriptJobReflectionData gain = Kernel(&GainKernel);
    ScriptJobReflectionData mix = Kernel(&MixKernel);
    ScriptJobReflectionData reader = Kernel(&ProviderReaderKernel);
    ScriptJobReflectionData probe = Kernel(&ProbeKernel);
};

// Frequency 20..20000 (default 440), amplitude 0..1 (default 0.5).
inline const DSPParameterDescription* SineParameters()
{
    // Each entry is minimum, maximum, default. The array is static because the create command
    // carries only a pointer to it; the count, 2 here, is passed separately.
    static const DSPParameterDescription parameters[2] = {{20.0f, 20000.0f, 440.0f}, {0.0f, 1.0f, 0.5f}};
    return parameters;
}
// Gain 0..10 (default 1); a probe's value 0..1 (default 0).
inline const DSPParameterDescription* GainParameters()
{
    static const DSPParameterDescription parameters[1] = {{0.0f, 10.0f, 1.0f}};
    return parameters;
}
inline const DSPParameterDescription* ProbeParameters()
{
    static const DSPParameterDescription parameters[1] = {{0.0f, 1.0f, 0.0f}};
    return parameters;
}

// Makes the heap copy that becomes a node's job data. T is copied bytewise, so it must be
// trivially copyable, and pointers inside it (a probe's log) still refer to the test's objects.
// Nothing here frees the block; its address goes into the create command.
template <class T> void* KernelData(const T& value)
{
    void* data = ZORVA_MALLOC_ALIGNED(kMemAudio, sizeof(T), alignof(T));
    std::memcpy(data, &value, sizeof(T));
    return data;
}

// Records commands into one block and submits it when asked (or when it goes).
class Commands
{
public:
    explicit Commands(DSPGraph& graph) : m_Graph(graph), m_Block(graph.CreateCommandBlock()) {}
    ~Commands() { Submit(); }
    void Submit()
    {
        if (m_Block.slot == nullptr)
            return;
        m_Graph.SubmitCommandBlock(m_Block);
        // Clearing the handle turns a second Submit, including the one in the destructor, into a
        // no-op. Append nothing after this point, as there is no open block any more.
        m_Block = AudioHandle();
    }
    // Returns itself for chaining. With a temporary Commands object the block is submitted at the
    // end of the full statement, so a chain of Add calls arrives as one block.
    template <class T> Commands& Add(int32_t type, const T& payload)
    {
        m_Graph.AppendCommand(m_Block, type, payload);
        return *this;
    }
    Commands& AddPorts(AudioHandle node, std::initializer_list<uint32_t> inputs, std::initializer_list<uint32_t> outputs,
                       uint32_t format)
    {
        // The last payload field marks the direction: 1 for an input, 0 for an output. Inputs {2,
        // 2} with outputs {2} give three commands, and Connect later names ports by their index
        // within a direction.
        for (uint32_t channels : inputs)
            Add(kDSPCommandAddPort, DSPAddPortPayload{m_Graph.MakeRef(node), DSPPort{channels, format}, 1});
        for (uint32_t channels : outputs)
            Add(kDSPCommandAddPort, DSPAddPortPayload{m_Graph.MakeRef(node), DSPPort{channels, format}, 0});
        return *this;
    }

private:
    DSPGraph& m_Graph;
    AudioHandle m_Block;
};

class DSPGraphTest : public EngineTest
{
public:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A stereo graph with blocks of 256 frames, thus 512 samples per full mix. One test calls
        // TearDown and SetUp again in mid-test, so both must stay repeatable.
        m_GraphHandle = m_Factory.Create(kStereo, 2, kBlock, kRate, 1);
        m_Graph = m_Factory.Resolve(m_GraphHandle);
    }
    void TearDown() override
    {
        // The graph goes before the base fixture is torn down. m_Graph is borrowed from the
        // factory and must not be used after this.
        m_Factory.Destroy(m_GraphHandle);
        EngineTest::TearDown();
    }

    DSPGraph& Graph() { return *m_Graph; }
    AudioHandle Root() const { return m_Graph->GetRootRef().object; }

    // A node with the kernel, its parameters and ports (formats: the graph's speaker mode).
    AudioHandle CreateNode(const ScriptJobReflectionData& kernel, void* data, const DSPParameterDescription* parameters,
                           uint32_t parameterCount, std::initializer_list<uint32_t> inputs,
                           std::initializer_list<uint32_t> outputs, const DSPSampleProviderSlotDescription* slots = nullptr,
                           uint32_t slotCount = 0)
    {
        // The handle is valid for use in further commands right away, although the node itself
        // only comes into being when a mix applies the block.
        AudioHandle node = m_Graph->AcquireObjectHandle();
        Commands(*m_Graph)
            .Add(kDSPCommandCreateNode, DSPCreateNodePayload{m_Graph->MakeRef(node), &kernel, data, parameters,
                                                             parameterCount, slots, slotCount})
            .AddPorts(node, inputs, outputs, kStereo);
        return node;
    }
    AudioHandle Sine(uint32_t channels = 2)
    {
        return CreateNode(m_Kernels.sine, KernelData(SineData{0.0}), SineParameters(), 2, {}, {channels});
    }
    AudioHandle Probe(ProbeLog& log, std::initializer_list<uint32_t> inputs, std::initializer_list<uint32_t> outputs,
                      float constant = 0.0f, const DSPSampleProviderSlotDescription* slots = nullptr,
                      uint32_t slotCount = 0)
    {
        return CreateNode(m_Kernels.probe, KernelData(ProbeData{&log, constant}), ProbeParameters(), 1, inputs, outputs,
                          slots, slotCount);
    }
    // Submit this after the blocks that create both nodes. The returned handle names the
    // connection, which SetAttenuation needs later.
    AudioHandle Connect(AudioHandle output, uint32_t outputPort, AudioHandle input, uint32_t inputPort)
    {
        AudioHandle connection = m_Graph->AcquireObjectHandle();
        Commands(*m_Graph).Add(kDSPCommandConnect,
                               DSPConnectPayload{m_Graph->MakeRef(connection), m_Graph->MakeRef(output), outputPort,
                                                 m_Graph->MakeRef(input), inputPort});
        return connection;
    }
    void SetAttenuation(AudioHandle connection, float a, float b = -1.0f, float c = -1.0f, float d = -1.0f,
                        int32_t length = 0)
    {
        // A negative b, c or d means "same as a": SetAttenuation(x, 0.5f) sends {0.5, 0.5, 0.5,
        // 0.5}. Zero is a real value and is passed on.
        DSPSetAttenuationPayload payload{m_Graph->MakeRef(connection), {a, b < 0 ? a : b, c < 0 ? a : c, d < 0 ? a : d},
                                         length};
        Commands(*m_Graph).Add(kDSPCommandSetAttenuation, payload);
    }
    void SetFloat(AudioHandle node, const ScriptJobReflectionData& kernel, uint32_t parameter, float value,
                  int32_t length)
    {
        Commands(*m_Graph).Add(kDSPCommandSetFloat,
                               DSPSetFloatPayload{m_Graph->MakeRef(node), &kernel, parameter, value, length});
    }
    void Release(AudioHandle node)
    {
        Commands(*m_Graph).Add(kDSPCommandReleaseNode, DSPReleaseNodePayload{m_Graph->MakeRef(node)});
    }

    // One mix of a whole block, read back.
    std::vector<float> Mix(uint32_t channels = 2)
    {
        // Filled with -7, a value no test expects, so samples that the read failed to write cannot
        // pass for silence.
        std::vector<float> out(size_t(channels) * kBlock, -7.0f);
        // Lengths are in samples. Begin and read must be given the same length, or the read
        // reports a mismatch and leaves the output alone.
        m_Graph->BeginMix(uint32_t(out.size()));
        m_Graph->ReadMix(out.data(), uint32_t(out.size()));
        return out;
    }
    // Applies what was submitted, by a mix.
    void Apply() { Mix(); }

    // Declared first, so the workers exist before the factory and are destroyed after it.
    GlobalJobQueueScope m_Jobs{2};
    DSPGraphFactory m_Factory;
    Kernels m_Kernels;
    AudioHandle m_GraphHandle;
    DSPGraph* m_Graph = nullptr;
};
} // namespace dspgraphtest
