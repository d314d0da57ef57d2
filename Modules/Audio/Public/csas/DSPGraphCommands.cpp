// Applying submitted commands, on the thread that mixes, after the previous mix's root job completed.

#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Audio/Public/csas/DSPGraph.h"
#include "Modules/Audio/Public/csas/DSPSampleProviderSlots.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/ScriptJobExecution.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
// Node slots are added this many at a time. Slots of released nodes are reused first, so the array
// grows only when no free slot is left.
constexpr size_t kNodeGrowth = 64;
constexpr size_t kKeyGrowth = 128;

// Exact comparison of all four lanes, without tolerance. A NaN lane makes the values differ, even
// from themselves.
bool SameValue(const float a[4], const float b[4])
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}
} // namespace

// Drains the queue until it is empty, so blocks take effect in the order they were dequeued and
// commands in the order they were recorded. A block submitted while the loop runs can still be
// picked up in the same pass.
void DSPGraph::ApplySubmittedCommands()
{
    while (AtomicNode* node = m_Commands->Dequeue())
    {
        auto* commands = static_cast<dynamic_array<DSPCommand>*>(node->Data(0));
        // The queue node can go back to its pool here because the array pointer was already read
        // out of it. The array itself lives until DeleteCommandArray.
        RecycleQueueNode(node);
        for (const DSPCommand& command : *commands)
        {
            ApplyCommand(command);
            // Runs whether the command was applied or refused, so a handler that wants to keep
            // something must have copied it or taken over the pointer by now.
            FreePayload(command);
        }
        DeleteCommandArray(commands);
    }
}

void DSPGraph::FreePayload(const DSPCommand& command)
{
    if (command.payload == nullptr)
        return;
    // This payload carries a reference on its provider, which is dropped here even when the node
    // turned out to be invalid. A null provider has nothing to release.
    if (command.type == kDSPCommandSetSampleProvider)
        if (AudioSampleProvider* provider = static_cast<DSPSetSampleProviderPayload*>(command.payload)->provider)
            provider->Release();
    ZORVA_FREE(kMemTempJobAlloc, command.payload);
}

// Turns a reference into a node, or null if it belongs to another graph or its handle is no longer
// valid. The pointer leads into m_Nodes, so it must not be kept across CreateNode, which may grow
// and move the array.
DSPNode* DSPGraph::ValidNode(const DSPObjectRef& reference)
{
    const AudioHandle& handle = reference.object;
    if (!handle.IsValid() || !(reference.graph == m_Handle))
        return nullptr;
    const int32_t id = handle.GetId();
    // The handle's id is the array index. Comparing the slot pointer as well makes sure that this
    // entry is still owned by the handle and was not emptied or given to another node.
    if (id < 0 || size_t(id) >= m_Nodes.size() || m_Nodes[size_t(id)].handle != handle.slot)
        return nullptr;
    return &m_Nodes[size_t(id)];
}

DSPConnection* DSPGraph::ValidConnection(const DSPObjectRef& reference)
{
    const AudioHandle& handle = reference.object;
    if (!handle.IsValid() || !(reference.graph == m_Handle))
        return nullptr;
    const int32_t id = handle.GetId();
    if (id < 0 || size_t(id) >= m_Connections.size() || m_Connections[size_t(id)].handle != handle.slot)
        return nullptr;
    return &m_Connections[size_t(id)];
}

// Runs one command. A refused command is dropped, in several cases with an error message, and the
// rest of its block still runs, so later commands must cope with objects that an earlier one
// failed to make.
void DSPGraph::ApplyCommand(const DSPCommand& command)
{
    void* p = command.payload;
    switch (command.type)
    {
    case kDSPCommandCreateNode:
        CreateNode(*static_cast<DSPCreateNodePayload*>(p));
        break;
    case kDSPCommandSetFloat:
    case kDSPCommandAddFloatKey:
    {
        // Both start with the node and the kernel type.
        const auto& head = *static_cast<DSPSetFloatPayload*>(p);
        DSPNode* node = ValidNode(head.node);
        if (node == nullptr)
        {
            ErrorString("Invalid DSP node handle when updating DSPNode parameter keys");
            break;
        }
        // Parameter indices only have meaning for one kernel type, so a command recorded for
        // another type is refused before its index is used.
        if (node->jobReflection != head.jobReflection)
        {
            ErrorString("Using incorrect DSPNode for given IAudioJob implementation.");
            break;
        }
        if (command.type == kDSPCommandSetFloat)
        {
            // An index past the node's parameters is dropped without a message.
            if (head.parameter >= node->parameters.size())
                break;
            // Node parameters are scalar, but they share DSPParameter with four-lane attenuations,
            // so the value is copied to all lanes.
            const float value[4] = {head.value, head.value, head.value, head.value};
            SetValue(node->parameters[head.parameter], value, head.length);
        }
        else
        {
            const auto& key = *static_cast<DSPAddFloatKeyPayload*>(p);
            if (key.parameter >= node->parameters.size())
                break;
            const float value[4] = {key.value, key.value, key.value, key.value};
            AddKey(node->parameters[key.parameter], key.clock, value, key.sustain != 0);
        }
        break;
    }
    case kDSPCommandUpdateAudioJob:
        UpdateAudioJob(*static_cast<DSPUpdateAudioJobPayload*>(p));
        break;
    case kDSPCommandConnect:
        Connect(*static_cast<DSPConnectPayload*>(p));
        break;
    case kDSPCommandDisconnect:
        // Stays silent on an invalid handle. The connection may already have gone together with
        // one of its nodes, since ReleaseNode disconnects both sides.
        if (DSPConnection* connection = ValidConnection(static_cast<DSPDisconnectPayload*>(p)->connection))
            Disconnect(uint32_t(connection - m_Connections.data()));
        break;
    case kDSPCommandDisconnectNodes:
    {
        const auto& d = *static_cast<DSPDisconnectNodesPayload*>(p);
        DSPNode* output = ValidNode(d.outputNode);
        DSPNode* input = ValidNode(d.inputNode);
        // Both nodes must resolve before their indices are computed from the pointers. A missing
        // node and a missing connection end in the same error.
        const uint32_t found =
            output != nullptr && input != nullptr
                ? FindConnectionIndex(uint32_t(output - m_Nodes.data()), d.outputPort, uint32_t(input - m_Nodes.data()),
                                      d.inputPort)
                : kDSPNone;
        if (found == kDSPNone)
            ErrorString("DisconnectNodes failed to do disconnection");
        else
            Disconnect(found);
        break;
    }
    case kDSPCommandSetAttenuation:
    {
        const auto& a = *static_cast<DSPSetAttenuationPayload*>(p);
        if (DSPConnection* connection = ValidConnection(a.connection))
            SetValue(connection->attenuation, a.value, a.length);
        else
            ErrorString("Invalid DSP connection handle when updating attenuation");
        break;
    }
    case kDSPCommandAddAttenuationKey:
    {
        const auto& a = *static_cast<DSPAddAttenuationKeyPayload*>(p);
        if (DSPConnection* connection = ValidConnection(a.connection))
            AddKey(connection->attenuation, a.clock, a.value, a.sustain != 0);
        else
            ErrorString("Invalid DSP connection handle when updating attenuation keys");
        break;
    }
    case kDSPCommandReleaseNode:
    {
        DSPNode* node = ValidNode(static_cast<DSPReleaseNodePayload*>(p)->node);
        // Slot 0 holds the root node, which a command may not release.
        if (node == nullptr || node == &m_Nodes[0])
            ErrorString("Invalid DSP node handle when trying to destroy it");
        else
            ReleaseNode(uint32_t(node - m_Nodes.data()));
        break;
    }
    case kDSPCommandAddPort:
    {
        const auto& a = *static_cast<DSPAddPortPayload*>(p);
        DSPNode* node = ValidNode(a.node);
        if (node == nullptr)
            ErrorString("Invalid DSP node handle trying to add ports");
        else if (a.input != 0)
            node->inputs.push_back(a.port);
        else
        {
            // outputConsumers runs parallel to outputs, so both must grow together. A port's index
            // is the order in which it was added, and Connect refers to ports by that index.
            node->outputs.push_back(a.port);
            node->outputConsumers.push_back(0);
        }
        break;
    }
    case kDSPCommandSetSampleProvider:
    {
        const auto& a = *static_cast<DSPSetSampleProviderPayload*>(p);
        DSPNode* node = ValidNode(a.node);
        if (node == nullptr)
            ErrorString("Invalid DSP node handle when adding sample provider");
        else if (a.insert != 0)
            csas::InsertSampleProvider(*node, a.slot, a.index, a.provider);
        else
            csas::SetSampleProvider(*node, a.slot, a.index, a.provider);
        break;
    }
    case kDSPCommandRemoveSampleProvider:
    {
        const auto& a = *static_cast<DSPRemoveSampleProviderPayload*>(p);
        DSPNode* node = ValidNode(a.node);
        if (node == nullptr)
            ErrorString("Invalid DSP sample provider handle when trying to destroy it");
        else
            csas::RemoveSampleProvider(*node, a.slot, a.index);
        break;
    }
    case kDSPCommandDestroyLeftoverNodes:
        DestroyLeftoverNodes();
        break;
    case kDSPCommandSync:
        // By the time this event is posted, the commands recorded before it in the block have been
        // applied, as have the blocks dequeued earlier.
        PostEvent(kDSPEventSyncDone, nullptr);
        break;
    default:
        break;
    }
}

// ---- nodes

void DSPGraph::CreateNode(const DSPCreateNodePayload& payload)
{
    // Searching from 1 keeps slot 0 for the root. The first slot with the empty handle is taken.
    // If 64 slots are all in use, the array grows to 128 and the new node gets index 64.
    size_t index = 1;
    while (index < m_Nodes.size() && m_Nodes[index].handle != GetEmptyAudioHandleSlot())
        ++index;
    if (index == m_Nodes.size())
    {
        const size_t first = m_Nodes.size();
        m_Nodes.resize_initialized(first + kNodeGrowth, DSPNode());
        for (size_t i = first; i < m_Nodes.size(); ++i)
            ResetNodeSlot(m_Nodes[i]);
    }
    DSPNode& node = m_Nodes[index];
    // Stores the array index as the handle's id, which is what ValidNode later reads to find the
    // node.
    node.handle = ClaimAudioHandle(payload.node.object, int32_t(index));
    node.owner = this;
    node.jobReflection = payload.jobReflection;
    // The node takes over the job data, which FreeNodeMemory later frees under kMemAudio.
    // FreePayload frees just the payload struct around it.
    node.jobData = payload.jobData;
    // Only the pointer is kept, so the description table must outlive the node.
    node.parameterDescriptions = payload.parameterDescriptions;
    node.parameterDescriptionCount = payload.parameterCount;
    node.parameters.resize_initialized(payload.parameterCount);
    for (uint32_t i = 0; i < payload.parameterCount; ++i)
    {
        const float value = payload.parameterDescriptions[i].defaultValue;
        // A new parameter starts at its described default in all four lanes, with no keys.
        node.parameters[i] = DSPParameter{{value, value, value, value}, kDSPNone};
    }
    csas::ResizeProviderSlots(node, payload.slotDescriptions, payload.slotCount);
}

// Takes a node apart in a fixed order: connections first, while its lists are intact, then keys
// and providers, then its memory, and the handle last. The caller must have excluded the root.
void DSPGraph::ReleaseNode(uint32_t index)
{
    DSPNode& node = m_Nodes[index];
    bool connected = false;
    // Disconnect unlinks the connection it is given, so the head moves on each time and the loop
    // ends when the list is empty.
    while (node.firstOutputConnection != kDSPNone)
    {
        Disconnect(node.firstOutputConnection);
        connected = true;
    }
    while (node.firstInputConnection != kDSPNone)
    {
        Disconnect(node.firstInputConnection);
        connected = true;
    }
    if (connected)
        m_Schedule.clear();
    // Keys live in a pool shared by the whole graph. They have to be returned before the slot is
    // reset, or nothing would refer to them any more while they still count as in use.
    for (DSPParameter& parameter : node.parameters)
        FreeKeys(parameter);
    csas::ReleaseAllSampleProviders(node);
    FreeNodeMemory(node);
    // Saved before the reset, because the slot is about to lose its handle and the allocator still
    // needs it.
    AudioHandleSlot* handle = node.handle;
    ResetNodeSlot(node);
    m_Handles->Release(handle);
}

void DSPGraph::FreeNodeMemory(DSPNode& node)
{
    while (node.ownedBlocks != nullptr)
    {
        // The link is stored inside the block, so it must be read before the block is freed.
        DSPOwnedBlock* next = node.ownedBlocks->next;
        ZORVA_FREE(kMemAudio, node.ownedBlocks);
        node.ownedBlocks = next;
    }
    ZORVA_FREE(kMemAudio, node.jobData);
    node.jobData = nullptr;
    ZORVA_FREE(kMemAudio, node.context);
    node.context = nullptr;
}

void DSPGraph::DestroyLeftoverNodes()
{
    int released = 0;
    // Starts at 1 so that the root survives. Releasing a node leaves the array's size and the
    // other indices unchanged, so the loop can go on safely.
    for (size_t i = 1; i < m_Nodes.size(); ++i)
        if (m_Nodes[i].handle != GetEmptyAudioHandleSlot())
        {
            ReleaseNode(uint32_t(i));
            ++released;
        }
    if (released > 0)
    {
        DebugStringToFilePrintf(__FILE__, __LINE__, kLogModeAssert,
                                "Destroyed %d DSPNodes that were not cleaned up. Memory leak may result.", released);
        m_Schedule.clear();
    }
}

void DSPGraph::UpdateAudioJob(const DSPUpdateAudioJobPayload& payload)
{
    bool success = false;
    DSPNode* node = ValidNode(payload.node);
    if (node == nullptr)
        ErrorString("Invalid DSP node handle when updating DSPNode job");
    else if (node->jobReflection != payload.expectedNodeReflection || payload.updateReflection == nullptr)
        ErrorString("DSPNode passed to UpdateAudioJob does not match generic signature of method");
    else
    {
        ExecuteScriptJobWithTwoBuffers(payload.updateData, *payload.updateReflection, 0, node->jobData,
                                       *node->jobReflection, node, nullptr);
        JobFence fence = payload.updateFence;
        CompleteFence(fence);
        success = true;
    }
    // A request gets its event on failure too, so whoever waits for it is not left hanging. The
    // update data then passes on with the event. Without a request nobody takes the data, and it
    // is freed here.
    if (payload.request.object.IsValid())
    {
        auto* done = static_cast<DSPUpdateRequestDonePayload*>(
            ZORVA_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(DSPUpdateRequestDonePayload), 8));
        *done = DSPUpdateRequestDonePayload{payload.request, payload.updateData, uint8_t(success ? 0 : 1)};
        PostEvent(kDSPEventUpdateRequestDone, done);
    }
    else
        ZORVA_FREE(kMemNativeArray, payload.updateData);
}

// ---- parameter keys

uint32_t DSPGraph::TakeKey()
{
    for (size_t i = 0; i < m_Keys.size(); ++i)
        if (m_Keys[i].inUse == 0)
            return uint32_t(i);
    const size_t first = m_Keys.size();
    m_Keys.resize_initialized(first + kKeyGrowth, DSPParameterKey{kDSPNone, 0, 0, {0, 0, 0, 0}});
    return uint32_t(first);
}

// Gives the whole chain back to the pool. The parameter's current value stays as it is.
void DSPGraph::FreeKeys(DSPParameter& parameter)
{
    for (uint32_t key = parameter.firstKey; key != kDSPNone;)
    {
        const uint32_t next = m_Keys[key].next;
        m_Keys[key].inUse = 0;
        key = next;
    }
    parameter.firstKey = kDSPNone;
}

// Replaces whatever was scheduled. Length 0 sets the value at once. Any other length leaves the
// current value and adds a single key with the target.
void DSPGraph::SetValue(DSPParameter& parameter, const float value[4], int32_t length)
{
    FreeKeys(parameter);
    if (length == 0)
    {
        std::copy(value, value + 4, parameter.value);
        return;
    }
    // The old keys are already gone at this point, so a parameter that has the target value simply
    // stays there without a key.
    if (SameValue(parameter.value, value))
        return;
    const int64_t end = int64_t(m_DSPClock) + int64_t(length);
    const uint32_t key = TakeKey();
    // The key sits on the last sample of the span: at clock 1000 with length 256 it is placed at
    // 1255. A negative length that would take the end to zero or below gives clock 0 instead of
    // wrapping around.
    m_Keys[key] = DSPParameterKey{kDSPNone, 1, end <= 0 ? 0u : uint64_t(end - 1), {value[0], value[1], value[2], value[3]}};
    parameter.firstKey = key;
}

// Appends a key at the end of the chain. Keys must come in strictly rising clock order and not
// before the current DSP clock. With keys at 1000 and 2000, a new one at 2000 is refused and one
// at 2500 is accepted.
void DSPGraph::AddKey(DSPParameter& parameter, uint64_t clock, const float value[4], bool sustain)
{
    if (clock < m_DSPClock)
    {
        ErrorString("Scheduling float key for DSP clock in the past");
        return;
    }
    uint32_t last = kDSPNone;
    for (uint32_t key = parameter.firstKey; key != kDSPNone; key = m_Keys[key].next)
    {
        if (m_Keys[key].clock >= clock)
        {
            ErrorString("Adding non-consecutive change key to parameter, aborting.");
            return;
        }
        last = key;
    }
    // A sustain key ignores the given value and repeats the one before it: the last key's, or the
    // parameter's own if there are no keys. This holds the value level up to that clock.
    const float* from = !sustain ? value : last != kDSPNone ? m_Keys[last].value : parameter.value;
    // Copied because `from` may point into m_Keys, which TakeKey can reallocate.
    const float copy[4] = {from[0], from[1], from[2], from[3]};
    const uint32_t key = TakeKey();
    m_Keys[key] = DSPParameterKey{kDSPNone, 1, clock, {copy[0], copy[1], copy[2], copy[3]}};
    if (last == kDSPNone)
        parameter.firstKey = key;
    else
        m_Keys[last].next = key;
}
