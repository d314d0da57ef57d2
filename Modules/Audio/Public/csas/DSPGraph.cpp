/*
 * Carries traffic between a DSP graph's main-thread callers and its mixing side. Commands are
 * recorded in blocks and handed over whole through one queue, while results return as events
 * through another, which ProcessEvents drains to run the script callbacks. Blocks and update
 * requests live in tables whose entries are reused, with the table index stored as the handle's
 * id, so a handle must be checked for validity before its id is used. Queue nodes circulate
 * through a shared pool, and payloads change owner along with the message that carries them.
 */
#include "Modules/Audio/Public/csas/DSPGraph.h"

#include "Modules/Audio/Public/csas/DSPSampleProviderSlots.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
// The block table grows by this many entries when all are in use, for example from 16 to 32.
constexpr size_t kBlockGrowth = 16;

template <class T> void FreeTempPayload(T* payload)
{
    ZORVA_FREE(kMemTempJobAlloc, payload);
}

} // namespace

DSPGraph::DSPGraph(AudioHandle ownHandle, AtomicAudioHandleAllocator* handles)
    : m_Handle(ownHandle), m_Handles(handles), m_Commands(AtomicQueue::Create(kMemThread)),
      m_Events(AtomicQueue::Create(kMemThread)), m_QueueNodePool(AtomicQueue::Create(kMemThread)),
      m_DeferredJobs{AtomicQueue::Create(kMemAudio), AtomicQueue::Create(kMemAudio)}
{
    m_Nodes.resize_initialized(1, DSPNode());
    ResetNodeSlot(m_Nodes[0]);
    // Node 0 is the root for the graph's whole life. Its handle needs id 0 at once, because
    // Acquire leaves the id at -1, which counts as invalid.
    m_Root = m_Handles->Acquire();
    m_Root.SetId(0);
    m_Nodes[0].handle = m_Root.slot;
    m_Nodes[0].owner = this;
}

DSPGraph::~DSPGraph()
{
    // The root's outstanding work must finish before any of the memory it may use is taken apart.
    CompleteFence(m_Nodes[0].fence);
    // Set before events are drained: a sync event would otherwise submit a cleanup block to the
    // command queue, which is destroyed by then.
    m_Destroying = true;
    ApplySubmittedCommands();
    AtomicQueue::Destroy(m_Commands, kMemThread);
    // Clearing is false, so callbacks still run here. The handler and request tables must
    // therefore remain intact until this call returns.
    ProcessEvents(false);
    AtomicQueue::Destroy(m_Events, kMemThread);
    // The pool is emptied after the events because ProcessEvents puts each node it reads back into
    // it.
    while (AtomicNode* node = m_QueueNodePool->Dequeue())
        ZORVA_FREE(kMemThread, node);
    AtomicQueue::Destroy(m_QueueNodePool, kMemThread);
    // Deferred jobs never ran when their mix was not read; their carriers go with the queues.
    for (AtomicQueue* queue : m_DeferredJobs)
    {
        while (AtomicNode* node = queue->Dequeue())
            ZORVA_FREE(kMemAudio, node);
        AtomicQueue::Destroy(queue, kMemAudio);
    }
    ZORVA_FREE(kMemAudio, m_MixBuffer);
    for (EventHandler& handler : m_EventHandlers)
        handler.handler.Release();
    for (UpdateRequest& request : m_UpdateRequests)
    {
        request.onDone.Release();
        ZORVA_FREE(kMemNativeArray, request.data);
        if (request.handle != nullptr)
            m_Handles->Release(request.handle);
    }
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        DSPNode& node = m_Nodes[i];
        // The root's handle is left out here, as it is released on its own at the end.
        if (i != 0 && node.handle != GetEmptyAudioHandleSlot())
            m_Handles->Release(node.handle);
        for (DSPParameter& parameter : node.parameters)
            FreeKeys(parameter);
        for (DSPSampleProviderSlot& slot : node.providerSlots)
            csas::DestroyProviderSlot(slot);
        FreeNodeMemory(node);
    }
    for (DSPConnection& connection : m_Connections)
        if (connection.handle != GetEmptyAudioHandleSlot())
            m_Handles->Release(connection.handle);
    // Blocks that were never submitted still own the payloads of their recorded commands.
    for (CommandBlock& block : m_Blocks)
        for (const DSPCommand& command : block.commands)
            FreePayload(command);
    m_Handles->Release(m_Root.slot);
}

// Returns a node entry to its blank state, for a new entry as well as a used one. The job data and
// owned blocks are merely set to null, so whatever they hold must be released beforehand; the
// context is freed here, so it must be null or owned by the node.
void DSPGraph::ResetNodeSlot(DSPNode& node)
{
    node.handle = GetEmptyAudioHandleSlot();
    node.visitCount = 0;
    node.outputConsumers.clear_dealloc();
    node.outputConsumers.set_memory_label(kMemAudio);
    node.owner = this;
    node.jobReflection = nullptr;
    node.jobData = nullptr;
    node.inputs.clear_dealloc();
    node.inputs.set_memory_label(kMemAudio);
    node.outputs.clear_dealloc();
    node.outputs.set_memory_label(kMemAudio);
    node.firstInputConnection = node.firstOutputConnection = kDSPNone;
    node.parameterDescriptions = nullptr;
    node.parameterDescriptionCount = 0;
    node.parameters.clear_dealloc();
    node.parameters.set_memory_label(kMemAudio);
    node.providerSlots.clear_dealloc();
    node.providerSlots.set_memory_label(kMemAudio);
    node.ownedBlocks = nullptr;
    ZORVA_FREE(kMemAudio, node.context);
    node.context = nullptr;
    for (uint32_t& count : node.contextCounts)
        count = 0;
    node.fence.Clear();
}

// ---- format

void DSPGraph::InitializeFormat(int32_t speakerMode, uint32_t channels, uint32_t bufferLength, uint32_t sampleRate,
                                int32_t flag)
{
    m_BufferLength = bufferLength;
    m_SampleRate = sampleRate;
    m_Flag = flag;
    DSPNode& root = m_Nodes[0];
    // Another speaker mode or channel count drops all connections into the root. A change of
    // buffer length or sample rate alone keeps them, and the first call finds no ports to compare.
    // The loop relies on Disconnect moving the head of the list on.
    if (!root.inputs.empty() && (root.inputs[0].format != uint32_t(speakerMode) || root.inputs[0].channels != channels))
        while (m_Nodes[0].firstInputConnection != kDSPNone)
            Disconnect(m_Nodes[0].firstInputConnection);
    const DSPPort port{channels, uint32_t(speakerMode)};
    root.inputs.clear();
    root.inputs.push_back(port);
    root.outputs.clear();
    root.outputs.push_back(port);
    root.outputConsumers.clear();
    root.outputConsumers.push_back(0);
    ZORVA_FREE(kMemAudio, m_MixBuffer);
    // At least one float is allocated, even for zero channels or zero length. Two channels of 1024
    // samples take 2048 floats.
    m_MixBuffer = static_cast<float*>(
        ZORVA_MALLOC_ALIGNED(kMemAudio, std::max<size_t>(1, size_t(channels) * bufferLength) * sizeof(float), 16));
    std::fill(m_MixBuffer, m_MixBuffer + size_t(channels) * bufferLength, 0.0f);
}

// ---- queue nodes and events

AtomicNode* DSPGraph::TakeQueueNode()
{
    if (AtomicNode* node = m_QueueNodePool->Dequeue())
        return node;
    // The memory label must match the one the destructor uses to free pooled nodes.
    return static_cast<AtomicNode*>(ZORVA_MALLOC_ALIGNED(kMemThread, sizeof(AtomicNode), 16));
}

void DSPGraph::RecycleQueueNode(AtomicNode* node)
{
    m_QueueNodePool->Enqueue(node);
}

void DSPGraph::PostEvent(int32_t type, void* payload)
{
    AtomicNode* node = TakeQueueNode();
    // The type travels inside a pointer-sized field, and ProcessEvents casts it back. All three
    // fields are written because a recycled node may still hold old values.
    node->SetData(0, reinterpret_cast<void*>(intptr_t(type)));
    node->SetData(1, payload);
    node->SetData(2, nullptr);
    m_Events->Enqueue(node);
}

void DSPGraph::PostNodeEvent(const DSPObjectRef& node, uint64_t key, const void* data, uint32_t size)
{
    // Header and data share one allocation, with the data directly behind the header, where
    // ProcessEvents finds it as event + 1. The bytes are copied, so the caller's buffer need not
    // outlive this call.
    auto* payload = static_cast<DSPNodeEventPayload*>(
        ZORVA_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(DSPNodeEventPayload) + size, alignof(DSPNodeEventPayload)));
    payload->node = node;
    payload->key = key;
    payload->dataSize = size;
    if (size > 0)
        std::memcpy(payload + 1, data, size);
    PostEvent(kDSPEventNode, payload);
}

// ---- command blocks (main thread)

AudioHandle DSPGraph::CreateCommandBlock()
{
    AudioHandle handle = m_Handles->Acquire();
    // The first closed entry is reused. If there is none, the index equals the old size, which
    // becomes the first of the new entries once the table has grown.
    size_t index = 0;
    while (index < m_Blocks.size() && m_Blocks[index].inUse)
        ++index;
    if (index == m_Blocks.size())
        m_Blocks.resize_initialized(m_Blocks.size() + kBlockGrowth);
    m_Blocks[index].inUse = true;
    m_Blocks[index].commands.clear();
    handle.SetId(int32_t(index));
    return handle;
}

void DSPGraph::AppendCommand(AudioHandle block, int32_t type, void* payload)
{
    if (!block.IsValid() || size_t(block.GetId()) >= m_Blocks.size())
    {
        // The payload belongs to this call whether or not the block is still open, so a stale
        // handle, such as one already submitted, must not leak it.
        FreePayload(DSPCommand{type, payload});
        return;
    }
    m_Blocks[size_t(block.GetId())].commands.push_back(DSPCommand{type, payload});
}

void DSPGraph::SubmitCommandBlock(AudioHandle block)
{
    if (!block.IsValid() || size_t(block.GetId()) >= m_Blocks.size())
        return;
    CommandBlock& source = m_Blocks[size_t(block.GetId())];
    // Swapping moves the recorded commands into an array of their own, so the table entry can be
    // reused while the mixing side still reads them. DeleteCommandArray must use the same memory
    // label.
    auto* commands = ZORVA_NEW(dynamic_array<DSPCommand>, kMemTempJobAlloc)(kMemTempJobAlloc);
    commands->swap(source.commands);
    AtomicNode* node = TakeQueueNode();
    node->SetData(0, commands);
    node->SetData(1, nullptr);
    node->SetData(2, nullptr);
    m_Commands->Enqueue(node);
    // Releasing the handle makes every copy of it stale, so a second submit or a late append finds
    // it invalid.
    source.inUse = false;
    m_Handles->Release(block.slot);
}

void DSPGraph::SubmitSingle(int32_t type)
{
    // Even a lone command goes through a block, which keeps it in order behind blocks submitted
    // earlier.
    AudioHandle block = CreateCommandBlock();
    AppendCommand(block, type, nullptr);
    SubmitCommandBlock(block);
}

void DSPGraph::RequestSync()
{
    SubmitSingle(kDSPCommandSync);
}

void DSPGraph::RequestLeftoverCleanup()
{
    SubmitSingle(kDSPCommandDestroyLeftoverNodes);
}

void DSPGraph::ClearForUnload()
{
    // This only queues the cleanup. The fence is then completed before events are drained, so that
    // events posted by the finished work are discarded too.
    RequestLeftoverCleanup();
    CompleteFence(m_Nodes[0].fence);
    ProcessEvents(true);
}

AudioHandle DSPGraph::AcquireObjectHandle()
{
    AudioHandle handle = m_Handles->Acquire();
    // Without this the id would remain -1, and the command carrying the handle would see it as
    // invalid.
    handle.SetId(kAudioHandlePendingId);
    return handle;
}

void DSPGraph::DeleteCommandArray(dynamic_array<DSPCommand>* commands)
{
    ZORVA_DELETE(commands, kMemTempJobAlloc);
}

// ---- update requests and node-event handlers (main thread)

AudioHandle DSPGraph::CreateUpdateRequest(ScriptingObjectPtr onDone)
{
    size_t index = 0;
    // A null handle marks a free entry.
    while (index < m_UpdateRequests.size() && m_UpdateRequests[index].handle != nullptr)
        ++index;
    if (index == m_UpdateRequests.size())
        m_UpdateRequests.emplace_back();
    AudioHandle handle = m_Handles->Acquire();
    handle.SetId(int32_t(index));
    UpdateRequest& request = m_UpdateRequests[index];
    request.handle = handle.slot;
    request.done = request.failed = false;
    request.data = nullptr;
    if (onDone != nullptr)
        request.onDone.AcquireStrong(onDone);
    return handle;
}

bool DSPGraph::IsUpdateRequestDone(AudioHandle request) const
{
    // Validity is tested first because GetId reads through the slot pointer.
    return request.IsValid() && size_t(request.GetId()) < m_UpdateRequests.size() &&
           m_UpdateRequests[size_t(request.GetId())].done;
}

bool DSPGraph::DidUpdateRequestFail(AudioHandle request) const
{
    // A pending or disposed request also answers false, so false alone does not mean success.
    return IsUpdateRequestDone(request) && m_UpdateRequests[size_t(request.GetId())].failed;
}

void* DSPGraph::GetUpdateRequestData(AudioHandle request) const
{
    return IsUpdateRequestDone(request) ? m_UpdateRequests[size_t(request.GetId())].data : nullptr;
}

void DSPGraph::DisposeUpdateRequest(AudioHandle request)
{
    if (!request.IsValid() || size_t(request.GetId()) >= m_UpdateRequests.size())
        return;
    UpdateRequest& record = m_UpdateRequests[size_t(request.GetId())];
    // Data and callback are let go before the record is overwritten, which also marks the entry
    // free. Releasing the slot then turns a completion event still in the queue into a stale one,
    // whose data ProcessEvents frees itself.
    ZORVA_FREE(kMemNativeArray, record.data);
    record.onDone.Release();
    record = UpdateRequest();
    m_Handles->Release(request.slot);
}

// Keeps the table sorted by key. With keys 3, 5, 5, 8, another 5 goes in just before the 8. A null
// handler still takes an entry, but it resolves to nothing and is passed over when events arrive.
void DSPGraph::AddNodeEventHandler(uint64_t key, ScriptingObjectPtr handler)
{
    // Handlers of one key run in the order they were added.
    EventHandler* position = std::upper_bound(m_EventHandlers.begin(), m_EventHandlers.end(), key,
                                              [](uint64_t k, const EventHandler& e) { return k < e.key; });
    EventHandler entry{key, ScriptingGCHandle()};
    if (handler != nullptr)
        entry.handler.AcquireStrong(handler);
    m_EventHandlers.insert(position, entry);
}

void DSPGraph::RemoveNodeEventHandlers(uint64_t key)
{
    // Going backwards means an erase shifts only entries that have already been looked at.
    for (size_t i = m_EventHandlers.size(); i-- > 0;)
        if (m_EventHandlers[i].key == key)
        {
            m_EventHandlers[i].handler.Release();
            m_EventHandlers.erase(m_EventHandlers.begin() + i);
        }
}

void DSPGraph::ProcessEvents(bool clearing)
{
    int counted = 0;
    while (AtomicNode* node = m_Events->Dequeue())
    {
        const int32_t type = int32_t(intptr_t(node->Data(0)));
        void* payload = node->Data(1);
        // Both fields have been copied out, so the node can be reused at once, even by a callback
        // below that submits commands.
        RecycleQueueNode(node);
        if (type == kDSPEventUpdateRequestDone)
        {
            ++counted;
            auto* done = static_cast<DSPUpdateRequestDonePayload*>(payload);
            AudioHandle request = done->request.object;
            // Disposing makes the request stale, so the test below fails, no callback runs and the
            // new data is freed in the other branch.
            if (clearing)
                DisposeUpdateRequest(request);
            if (request.IsValid() && size_t(request.GetId()) < m_UpdateRequests.size())
            {
                UpdateRequest& record = m_UpdateRequests[size_t(request.GetId())];
                // A result arriving for a request that already holds data replaces it; the old
                // buffer is freed unless it is the same one.
                if (record.data != done->updateData)
                    ZORVA_FREE(kMemNativeArray, record.data);
                record.data = done->updateData;
                record.failed = done->failed != 0;
                // The request is marked done before its callback runs, so the callback can already
                // read the result. The record must not be touched after the call, since a callback
                // that creates a request may move the table.
                record.done = true;
                if (ScriptingObjectPtr onDone = record.onDone.Resolve())
                {
                    ScriptingInvocation call(onDone, "Invoke");
                    call.AddStruct(&done->request);
                    call.Invoke();
                }
            }
            else
                ZORVA_FREE(kMemNativeArray, done->updateData);
            FreeTempPayload(done);
        }
        else if (type == kDSPEventNode)
        {
            ++counted;
            auto* event = static_cast<DSPNodeEventPayload*>(payload);
            // Events of a node whose handle has gone stale are dropped. The loop goes by index and
            // reads the size again on each pass because a handler may add or remove handlers while
            // it runs.
            if (!clearing && event->node.object.IsValid())
                for (size_t i = 0; i < m_EventHandlers.size(); ++i)
                {
                    if (m_EventHandlers[i].key != event->key)
                        continue;
                    if (ScriptingObjectPtr handler = m_EventHandlers[i].handler.Resolve())
                    {
                        ScriptingInvocation call(handler, "Invoke");
                        call.AddStruct(&event->node);
                        call.AddIntPtr(event + 1);
                        call.Invoke();
                    }
                }
            FreeTempPayload(event);
        }
        else if (type == kDSPEventSyncDone)
        {
            // A finished sync asks for the leftover nodes to be destroyed, which takes another
            // trip through the command queue.
            if (!clearing && !m_Destroying)
                RequestLeftoverCleanup();
        }
    }
    // Sync events are not counted, so clearing a queue that held nothing else logs nothing.
    if (clearing && counted > 0)
        DebugStringToFilePrintf(__FILE__, __LINE__, kLogModeAssert, "DSPGraph ignored %d node events while clearing.",
                                counted);
}
