// One block of a DSP graph: the submitted commands, the schedule of the nodes that feed the root, one job per
// node (each after the nodes feeding it), and the read of the root's buffer. Runs on the thread that mixes;
// node jobs run on the job workers.

#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Audio/Public/csas/DSPGraph.h"
#include "Modules/Audio/Public/csas/DSPSampleProviderSlots.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/ScriptJobExecution.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogStringOnce.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>

namespace
{
// The graph whose node job is running on this thread, null outside of one. It is per thread
// because jobs of several nodes can run at the same time.
thread_local DSPGraph* t_DeferringGraph = nullptr;

// The context's size rounded up to 16, where the descriptor arrays begin. The context takes 112
// bytes, already a multiple of 16.
constexpr size_t kHeaderBytes = (sizeof(DSPNodeExecuteContext) + 15) & ~size_t(15);

// The alignment must be a power of two: AlignUp(180, 8) is 187 with its low three bits cleared,
// 184.
size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

// All four gains must be exactly 1, whatever the channel count, and no key may be pending.
bool IsPassThrough(const DSPParameter& attenuation)
{
    return attenuation.firstKey == kDSPNone && attenuation.value[0] == 1.0f && attenuation.value[1] == 1.0f &&
           attenuation.value[2] == 1.0f && attenuation.value[3] == 1.0f;
}
} // namespace

// Walks one key list frame by frame from the mix's first clock, freeing each key on the frame after its own.
struct DSPParameterKeyCursor
{
    DSPParameterKey* keys;
    uint32_t key;
    float value[4];
    float slope[4];
    uint64_t start;

    // The stored value counts as the value at the mix's first clock, and the slope is worked out
    // anew from there. A ramp from 0 to a key of 1 at clock 8, mixed in blocks of 4, ends the
    // first block at 0.375; the second starts at clock 4 from 0.375 with slope 0.15625.
    DSPParameterKeyCursor(DSPParameterKey* pool, const DSPParameter& parameter, uint64_t clock)
        : keys(pool), key(parameter.firstKey), start(clock)
    {
        std::copy(parameter.value, parameter.value + 4, value);
        Aim();
    }

    void Aim()
    {
        for (int lane = 0; lane < 4; ++lane)
            slope[lane] = 0.0f;
        // Without a key the value holds. A key at the start clock would make the span zero and the
        // division below invalid.
        if (key == kDSPNone || keys[key].clock == start)
            return;
        const double span = double(int64_t(keys[key].clock - start));
        for (int lane = 0; lane < 4; ++lane)
            slope[lane] = float(double(keys[key].value[lane] - value[lane]) / span);
    }

    // Clocks must not go back between calls, since keys already passed are gone. From 0 at clock
    // 100 to a key of 1 at 104, the frames give 0, 0.25, 0.5, 0.75 and 1; the call for 105 frees
    // the key and aims at the next one. A key with clock 0 is taken at once.
    void At(uint64_t clock, float out[4])
    {
        while (key != kDSPNone && (keys[key].clock == 0 || keys[key].clock < clock))
        {
            DSPParameterKey& reached = keys[key];
            reached.inUse = 0;
            std::copy(reached.value, reached.value + 4, value);
            start = reached.clock;
            key = reached.next;
            Aim();
        }
        const double offset = double(int64_t(clock - start));
        for (int lane = 0; lane < 4; ++lane)
            out[lane] = float(double(value[lane]) + double(slope[lane]) * offset);
    }
};

DSPGraph* DSPGraph::GetCurrentDeferringGraph()
{
    return t_DeferringGraph;
}

// Queue 0 holds the jobs waiting to be scheduled, queue 1 the spent nodes. A node is allocated
// only when there is no spent one to reuse.
void DSPGraph::DeferJob(JobFunc function, void* userData)
{
    AtomicNode* node = m_DeferredJobs[1]->Dequeue();
    if (node == nullptr)
        node = static_cast<AtomicNode*>(ZORVA_MALLOC_ALIGNED(kMemAudio, sizeof(AtomicNode), 16));
    node->SetData(0, reinterpret_cast<void*>(function));
    node->SetData(1, userData);
    node->SetData(2, nullptr);
    m_DeferredJobs[0]->Enqueue(node);
}

void DSPGraph::ScheduleDeferredJobs()
{
    if (m_DeferredJobs[0]->IsEmpty())
        return;
    JobKickBatch batch;
    while (AtomicNode* node = m_DeferredJobs[0]->Dequeue())
    {
        // The fence is dropped at the end of each pass, so nothing here waits for these jobs.
        JobFence fence;
        batch.ScheduleJobDepends(fence, reinterpret_cast<JobFunc>(node->Data(0)), node->Data(1), JobFence());
        // The node goes back only after its function and data were read, because DeferJob may
        // refill it right away.
        m_DeferredJobs[1]->Enqueue(node);
    }
    batch.Kick();
}

// ---- schedule

uint32_t DSPGraph::Visit(uint32_t index, uint32_t port)
{
    // Walks depth first from a node to the sources of its inputs and returns the largest input
    // count met on the way, which sizes the dependency scratch.
    DSPNode& node = m_Nodes[index];
    // Counted before the visited test, so an output read by two connections counts two consumers
    // although its node is scheduled once.
    if (port < node.outputConsumers.size())
        ++node.outputConsumers[port];
    // The first visit already reported this node's inputs. The test also ends the walk if the
    // connections form a loop.
    if (node.visitCount++ > 0)
        return 0;
    uint32_t inputs = 0;
    uint32_t widest = 0;
    for (uint32_t c = node.firstInputConnection; c != kDSPNone; c = m_Connections[c].nextInInputList)
    {
        ++inputs;
        widest = std::max(widest, Visit(m_Connections[c].outputNode, m_Connections[c].outputPort));
    }
    // Added after its sources, so every source stands before its readers and the root comes last.
    // If A feeds B and both feed the root, the order is A, B, root.
    m_Schedule.push_back(index);
    return std::max(inputs, widest);
}

// Runs only while m_Schedule is empty, so a change of connections must empty it to take effect.
// Nodes that don't lead to the root stay out: their jobs don't run and their outputs keep zero
// consumers.
void DSPGraph::BuildSchedule()
{
    m_Schedule.reserve(m_Nodes.size());
    for (DSPNode& node : m_Nodes)
    {
        node.visitCount = 0;
        std::fill(node.outputConsumers.begin(), node.outputConsumers.end(), 0u);
    }
    const uint32_t fanIn = Visit(0, 0);
    m_DependencyScratch.reserve(std::max<uint32_t>(fanIn, 1));
}

void DSPGraph::BeginMix(uint32_t sampleCount)
{
    if (GetJobQueue() == nullptr)
        return;
    // The root's job runs after all other scheduled nodes, so its fence covers the whole previous
    // mix. Commands change nodes and connections those jobs read, so they must wait for it.
    CompleteFence(m_Nodes[0].fence);
    ApplySubmittedCommands();
    const DSPNode& root = m_Nodes[0];
    if (root.inputs.empty())
    {
        ErrorString("DSPGraph is not initialised, aborting mix");
        return;
    }
    const uint32_t channels = root.inputs[0].channels;
    if (channels == 0)
    {
        ErrorString("DSPGraph initialized with 0 output channels, aborting mix");
        return;
    }
    if (m_Schedule.empty())
        BuildSchedule();
    // 1024 samples in 2 channels make 512 frames, cut to the graph's buffer length if that is
    // shorter. A count too small for one frame asks for a full buffer.
    m_MixFrames = sampleCount < channels ? m_BufferLength : std::min(m_BufferLength, sampleCount / channels);

    JobKickBatch batch;
    for (uint32_t index : m_Schedule)
    {
        DSPNode& node = m_Nodes[index];
        m_DependencyScratch.clear();
        // Sources come earlier in the schedule, so these fences already belong to this mix and not
        // to the last one.
        for (uint32_t c = node.firstInputConnection; c != kDSPNone; c = m_Connections[c].nextInInputList)
            m_DependencyScratch.push_back(m_Nodes[m_Connections[c].outputNode].fence);
        const JobFence dependency =
            batch.CombineFences(m_DependencyScratch.data(), uint32_t(m_DependencyScratch.size()), kMemTempJobAlloc);
        // The job keeps a pointer into m_Nodes, so the array must not move until the root's fence
        // is complete.
        batch.ScheduleJobDepends(node.fence, &DSPGraph::NodeJob, &node, dependency);
    }
    batch.Kick();
}

// Waits for the mix and copies it out only if the length fits exactly: 2 channels of 512 frames
// need 1024 samples. On a mismatch the destination is left untouched.
void DSPGraph::ReadMix(float* destination, uint32_t sampleCount)
{
    if (GetJobQueue() == nullptr)
        return;
    CompleteFence(m_Nodes[0].fence);
    if (m_MixBuffer == nullptr)
    {
        ErrorString("DSPGraph is not initialised, aborting ReadMix");
        return;
    }
    const DSPNode& root = m_Nodes[0];
    const uint32_t channels = root.outputs.empty() ? 0 : root.outputs[0].channels;
    const uint32_t frames = m_MixFrames;
    if (uint64_t(channels) * frames == sampleCount)
    {
        std::copy(m_MixBuffer, m_MixBuffer + sampleCount, destination);
        // The node jobs of this mix are finished here, so none of them can still add to the queue.
        ScheduleDeferredJobs();
        return;
    }
    char message[320];
    std::snprintf(message, sizeof(message),
                  "Channel or buffer mismatch in DSPGraph.ReadMix, re-init the DSPGraph with matching speaker and "
                  "buffer size configurations\n\nExpected buffer length of %d (%d, %d) but got %d.",
                  int(channels * frames), int(channels), int(frames), int(sampleCount));
    LogStringOnce(message, kLogModeError);
}

// ---- node job

void DSPGraph::NodeJob(void* data)
{
    DSPNode& node = *static_cast<DSPNode*>(data);
    node.owner->RunNode(node);
}

// Lays out the context, its descriptor arrays and the sample scratch in one block, and keeps the
// block from mix to mix while the six counts stay the same. The root gets only input descriptors,
// since it mixes straight into m_MixBuffer.
void DSPGraph::PrepareContext(DSPNode& node, uint32_t keyedParameters, uint32_t providers)
{
    const bool root = &node == &m_Nodes[0];
    const uint32_t frames = m_MixFrames;
    uint32_t counts[6] = {uint32_t(node.inputs.size()), root ? 0u : uint32_t(node.outputs.size()),
                          root ? 0u : uint32_t(node.parameters.size()), root ? 0u : uint32_t(node.providerSlots.size()),
                          root ? 0u : providers, 0};
    // Room for each input port, each output somebody reads and each keyed parameter; RunNode must
    // hand out no more than this. A stereo input, a read stereo output and one keyed parameter at
    // 512 frames take 1024 + 1024 + 512 = 2560 floats.
    if (!root)
    {
        size_t scratch = 0;
        for (const DSPPort& port : node.inputs)
            scratch += size_t(port.channels) * frames;
        for (size_t p = 0; p < node.outputs.size(); ++p)
            if (p < node.outputConsumers.size() && node.outputConsumers[p] > 0)
                scratch += size_t(node.outputs[p].channels) * frames;
        scratch += size_t(keyedParameters) * frames;
        counts[5] = uint32_t(scratch);
    }
    if (node.context != nullptr && std::equal(counts, counts + 6, node.contextCounts))
        return;
    // Other nodes may have used buffers in the old block, but only during the last mix, which
    // BeginMix has waited for.
    ZORVA_FREE(kMemAudio, node.context);
    // With 8-byte pointers, one input, output, parameter and slot and no provider give offsets
    // 112, 136, 160 and 176; the providers then move from 180 to 184 and the scratch from 184 to
    // 192.
    const size_t inputsAt = kHeaderBytes;
    const size_t outputsAt = inputsAt + sizeof(DSPSampleBuffer) * counts[0];
    const size_t parametersAt = outputsAt + sizeof(DSPSampleBuffer) * counts[1];
    const size_t startsAt = parametersAt + sizeof(DSPParameterState) * counts[2];
    const size_t providersAt = AlignUp(startsAt + sizeof(int32_t) * counts[3], alignof(void*));
    const size_t scratchAt = AlignUp(providersAt + sizeof(void*) * counts[4], 16);
    const size_t bytes = scratchAt + sizeof(float) * counts[5];
    char* block = static_cast<char*>(ZORVA_MALLOC_ALIGNED(kMemAudio, bytes, 16));
    auto* context = reinterpret_cast<DSPNodeExecuteContext*>(block);
    *context = DSPNodeExecuteContext{};
    context->inputCount = counts[0];
    context->inputs = reinterpret_cast<DSPSampleBuffer*>(block + inputsAt);
    context->outputCount = counts[1];
    context->outputs = reinterpret_cast<DSPSampleBuffer*>(block + outputsAt);
    context->parameterCount = counts[2];
    context->parameters = reinterpret_cast<DSPParameterState*>(block + parametersAt);
    context->providerSlotCount = counts[3];
    context->providerSlotStarts = reinterpret_cast<int32_t*>(block + startsAt);
    context->providerCount = counts[4];
    context->providers = reinterpret_cast<AudioSampleProvider**>(block + providersAt);
    context->scratchFloatCount = counts[5];
    context->scratchFloats = reinterpret_cast<float*>(block + scratchAt);
    for (uint32_t i = 0; i < counts[1]; ++i)
        context->outputs[i] = DSPSampleBuffer{0, 0, nullptr, 0};
    node.context = context;
    std::copy(counts, counts + 6, node.contextCounts);
}

void DSPGraph::InterpolateParameter(DSPParameter& parameter, float minimum, float maximum, float* perFrame)
{
    DSPParameterKeyCursor cursor(m_Keys.data(), parameter, m_DSPClock);
    float value[4] = {};
    for (uint32_t j = 0; j < m_MixFrames; ++j)
    {
        cursor.At(m_DSPClock + j, value);
        perFrame[j] = std::clamp(value[0], minimum, maximum);
    }
    // The passed keys are free for reuse, so the list must now start at the first one not yet
    // reached.
    parameter.firstKey = cursor.key;
    // The clamped value of the last frame is where the next mix starts; a mix of no frames leaves
    // the value alone.
    const float last = m_MixFrames > 0 ? perFrame[m_MixFrames - 1] : parameter.value[0];
    for (float& v : parameter.value)
        v = last;
}

// Scales the source by the attenuation and writes it to the input, or adds it when another
// connection got there first. A connection has one input node, so only that node's job changes its
// attenuation.
void DSPGraph::MixConnection(DSPConnection& connection, const float* source, DSPSampleBuffer& input, bool assign)
{
    const uint32_t channels = input.channels;
    const uint32_t frames = m_MixFrames;
    float* out = input.buffer;
    // One gain per channel for 2 to 4 channels; the first value for every sample otherwise.
    const uint32_t lanes = channels >= 2 && channels <= 4 ? channels : 1;
    DSPParameter& attenuation = connection.attenuation;
    if (attenuation.firstKey == kDSPNone)
    {
        float gain[4];
        // Negative gains become 0. A mono or six-channel input takes the first value for all its
        // channels.
        for (uint32_t lane = 0; lane < 4; ++lane)
            gain[lane] = std::clamp(attenuation.value[lanes == 1 ? 0 : lane], 0.0f, FLT_MAX);
        for (uint32_t f = 0; f < frames; ++f)
            for (uint32_t c = 0; c < channels; ++c)
            {
                const size_t i = size_t(f) * channels + c;
                const float v = source[i] * gain[lanes == 1 ? 0 : c];
                out[i] = assign ? v : out[i] + v;
            }
        return;
    }
    DSPParameterKeyCursor cursor(m_Keys.data(), attenuation, m_DSPClock);
    float gain[4] = {};
    for (uint32_t f = 0; f < frames; ++f)
    {
        // Rewrites all four gains from the cursor's own state, so the clamp below doesn't carry
        // over into the next frame.
        cursor.At(m_DSPClock + f, gain);
        for (uint32_t lane = 0; lane < lanes; ++lane)
            gain[lane] = std::clamp(gain[lane], 0.0f, FLT_MAX);
        for (uint32_t c = 0; c < channels; ++c)
        {
            const size_t i = size_t(f) * channels + c;
            const float v = source[i] * gain[lanes == 1 ? 0 : c];
            out[i] = assign ? v : out[i] + v;
        }
    }
    attenuation.firstKey = cursor.key;
    // The last gains start the next mix. A stereo connection keeps its two and sets the other
    // lanes to 0; with a single gain all four lanes get it.
    if (frames > 0)
        for (uint32_t lane = 0; lane < 4; ++lane)
            attenuation.value[lane] = lanes == 1 ? gain[0] : lane < lanes ? gain[lane] : 0.0f;
}

// Runs one node after its sources: takes over or assigns buffers, resolves parameters and
// providers, mixes the inputs, then executes the node's job. The root stops after mixing.
void DSPGraph::RunNode(DSPNode& node)
{
    const bool root = &node == &m_Nodes[0];
    const uint32_t frames = m_MixFrames;
    uint32_t keyed = 0;
    uint32_t providers = 0;
    if (!root)
    {
        // Counted before any key is consumed, so the scratch has a run of frames for each
        // parameter interpolated below.
        for (const DSPParameter& parameter : node.parameters)
            keyed += parameter.firstKey != kDSPNone ? 1 : 0;
        for (const DSPSampleProviderSlot& slot : node.providerSlots)
            providers += uint32_t(slot.size());
    }
    PrepareContext(node, keyed, providers);
    DSPNodeExecuteContext& context = *node.context;
    context.dspClock = m_DSPClock;
    context.dspBufferLength = m_BufferLength;
    context.sampleRate = m_SampleRate;
    context.frames = frames;

    for (uint32_t i = 0; i < context.inputCount; ++i)
        context.inputs[i] = DSPSampleBuffer{node.inputs[i].channels, node.inputs[i].format, nullptr, 0};
    if (root)
        context.inputs[0].buffer = m_MixBuffer;
    else
        // A plain pass-through read by one consumer hands its buffer over instead of being copied.
        for (uint32_t c = node.firstInputConnection; c != kDSPNone; c = m_Connections[c].nextInInputList)
        {
            const DSPConnection& connection = m_Connections[c];
            DSPSampleBuffer& input = context.inputs[connection.inputPort];
            DSPNode& source = m_Nodes[connection.outputNode];
            // The port must still be free, as only one buffer can be taken over; further
            // connections are added into it. The source's block stays in place until its next run,
            // so the borrowed pointer holds for this mix.
            if (!IsPassThrough(connection.attenuation) || input.buffer != nullptr || source.context == nullptr ||
                connection.outputPort >= source.context->outputCount ||
                source.outputConsumers[connection.outputPort] != 1)
                continue;
            DSPSampleBuffer& output = source.context->outputs[connection.outputPort];
            if (output.buffer == nullptr)
                continue;
            input.buffer = output.buffer;
            input.written = 1;
            // Makes the mixing loop below skip this connection, which would otherwise add the
            // buffer to itself.
            output.buffer = nullptr;
        }

    float* scratch = context.scratchFloats;
    for (uint32_t i = 0; i < context.inputCount; ++i)
        if (context.inputs[i].buffer == nullptr)
        {
            context.inputs[i].buffer = scratch;
            scratch += size_t(context.inputs[i].channels) * frames;
        }
    for (uint32_t o = 0; o < context.outputCount; ++o)
    {
        DSPSampleBuffer& output = context.outputs[o];
        output = DSPSampleBuffer{node.outputs[o].channels, node.outputs[o].format, nullptr, 0};
        // An output nobody reads gets no buffer, and the kernel sees null there.
        if (node.outputConsumers[o] > 0)
        {
            output.buffer = scratch;
            output.written = 1;
            scratch += size_t(output.channels) * frames;
        }
    }
    // Clears the inputs and outputs just handed out. Parameter runs come after this point and are
    // written in full.
    std::fill(context.scratchFloats, scratch, 0.0f);

    for (uint32_t p = 0; p < context.parameterCount; ++p)
    {
        DSPParameter& parameter = node.parameters[p];
        DSPParameterState& state = context.parameters[p];
        if (parameter.firstKey == kDSPNone)
        {
            state = DSPParameterState{parameter.value[0], nullptr};
            continue;
        }
        const DSPParameterDescription& description = node.parameterDescriptions[p];
        InterpolateParameter(parameter, description.minimum, description.maximum, scratch);
        // InterpolateParameter has already moved the value on to the last frame.
        state = DSPParameterState{parameter.value[0], scratch};
        scratch += frames;
    }

    bool vanished = false;
    uint32_t listed = 0;
    for (uint32_t s = 0; s < context.providerSlotCount; ++s)
    {
        const DSPSampleProviderSlot& slot = node.providerSlots[s];
        // Slots index one flat list: sizes 2, 0 and 1 give the starts 0, -1 and 2. Null and
        // vanished entries keep their place as null.
        context.providerSlotStarts[s] = slot.empty() ? -1 : int32_t(listed);
        for (AudioSampleProvider* provider : slot)
        {
            const bool live = provider != nullptr && AudioSampleProvider::Exists(provider->GetId());
            vanished = vanished || (provider != nullptr && !live);
            context.providers[listed++] = live ? provider : nullptr;
        }
    }

    for (uint32_t c = node.firstInputConnection; c != kDSPNone; c = m_Connections[c].nextInInputList)
    {
        DSPConnection& connection = m_Connections[c];
        const DSPNode& source = m_Nodes[connection.outputNode];
        if (source.context == nullptr || connection.outputPort >= source.context->outputCount)
            continue;
        const float* buffer = source.context->outputs[connection.outputPort].buffer;
        if (buffer == nullptr)
            continue;
        DSPSampleBuffer& input = context.inputs[connection.inputPort];
        // The first signal overwrites and later ones add, so the root's buffer needs no clearing
        // beforehand.
        MixConnection(connection, buffer, input, input.written == 0);
        input.written = 1;
    }
    // Ports without a signal become silent. For the root this matters most: its buffer still holds
    // the previous mix.
    for (uint32_t i = 0; i < context.inputCount; ++i)
        if (context.inputs[i].written == 0)
        {
            std::fill(context.inputs[i].buffer, context.inputs[i].buffer + size_t(context.inputs[i].channels) * frames,
                      0.0f);
            context.inputs[i].written = 1;
        }

    if (root)
    {
        // Advanced only in the root's job, the last to run, so all nodes of a mix see the same
        // clock.
        m_DSPClock += frames;
        return;
    }
    DSPGraph* previous = t_DeferringGraph;
    // Lets code called from the job find this graph through GetCurrentDeferringGraph. The earlier
    // value is put back afterwards, so a node job run inside another one doesn't lose the outer
    // graph.
    t_DeferringGraph = this;
    if (node.jobReflection != nullptr)
        ExecuteScriptJob(node.jobData, &context, nullptr, *node.jobReflection, 0);
    t_DeferringGraph = previous;

    if (vanished)
    {
        // Walks the slots in the order the flat list was filled, so k meets the same entry. Null
        // in the list but set in the slot means the provider no longer exists.
        uint32_t k = 0;
        for (DSPSampleProviderSlot& slot : node.providerSlots)
            for (AudioSampleProvider*& provider : slot)
                if (context.providers[k++] == nullptr && provider != nullptr)
                    csas::DetachProvider(provider);
    }
}
