#pragma once
// A graph of audio kernels mixed on the sound kit's mixer thread. The main thread never edits the graph: it
// records commands into blocks and submits them to a lock-free queue, and every mix applies what was
// submitted before it schedules one job per node that feeds the root. Results come back as events on a second
// queue, which the main thread drains once per frame. Every object is named by a versioned AudioHandle, so a
// command naming a released object is refused even when its slot holds a new one.

#include "Modules/Audio/Public/csas/DSPGraphTypes.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>
#include <cstring>

class AtomicQueue;

struct DSPGraph
{
public:
    DSPGraph(AudioHandle ownHandle, AtomicAudioHandleAllocator* handles);
    ~DSPGraph();
    DSPGraph(const DSPGraph&) = delete;
    DSPGraph& operator=(const DSPGraph&) = delete;

    // ---- main thread

    // A changed speaker mode or channel count disconnects everything feeding the root.
    void InitializeFormat(int32_t speakerMode, uint32_t channels, uint32_t bufferLength, uint32_t sampleRate,
                          int32_t flag);

    AudioHandle CreateCommandBlock();
    // The payload was allocated under TempJobAlloc; the graph frees it once the command was applied.
    void AppendCommand(AudioHandle block, int32_t type, void* payload);
    template <class T> void AppendCommand(AudioHandle block, int32_t type, const T& payload)
    {
        void* copy = ZORVA_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(T), alignof(T));
        std::memcpy(copy, &payload, sizeof(T));
        AppendCommand(block, type, copy);
    }
    void SubmitCommandBlock(AudioHandle block);
    void RequestSync();
    void RequestLeftoverCleanup();
    // Before the script domain goes: nodes scripts left are destroyed, events dropped.
    void ClearForUnload();
    void ProcessEvents(bool clearing);

    // A handle for a node or connection that a later command makes.
    AudioHandle AcquireObjectHandle();
    DSPObjectRef MakeRef(AudioHandle object) const { return DSPObjectRef{object, m_Handle}; }
    DSPObjectRef GetRootRef() const { return MakeRef(m_Root); }

    // An update request whose completion invokes `onDone` ("Invoke" with the request; null for none).
    AudioHandle CreateUpdateRequest(ScriptingObjectPtr onDone);
    // Whether the request's update ran, and its data (owned by the request, NativeArray label) once it came back.
    bool IsUpdateRequestDone(AudioHandle request) const;
    bool DidUpdateRequestFail(AudioHandle request) const;
    void* GetUpdateRequestData(AudioHandle request) const;
    void DisposeUpdateRequest(AudioHandle request);

    // Node events under `key` call `handler`'s "Invoke" with the node reference and the event data.
    void AddNodeEventHandler(uint64_t key, ScriptingObjectPtr handler);
    void RemoveNodeEventHandlers(uint64_t key);

    // ---- mixer thread

    void BeginMix(uint32_t sampleCount);
    void ReadMix(float* destination, uint32_t sampleCount);

    // From a kernel while it runs: posts a node event carrying a copy of `data`.
    void PostNodeEvent(const DSPObjectRef& node, uint64_t key, const void* data, uint32_t size);

    // ---- what a settled graph holds (main thread while no mix runs, or the mixer thread)

    AudioHandle GetHandle() const { return m_Handle; }
    uint64_t GetDSPClock() const { return m_DSPClock; }
    uint32_t GetMixFrames() const { return m_MixFrames; }
    uint32_t GetSampleRate() const { return m_SampleRate; }
    uint32_t GetBufferLength() const { return m_BufferLength; }
    const DSPNode& GetRootNode() const { return m_Nodes[0]; }
    const DSPNode* ResolveNode(AudioHandle node) const;
    const DSPConnection* ResolveConnection(AudioHandle connection) const;
    const DSPConnection* FindConnection(AudioHandle output, uint32_t outputPort, AudioHandle input,
                                        uint32_t inputPort) const;
    size_t GetLiveNodeCount() const;
    size_t GetLiveConnectionCount() const;
    size_t GetScheduleSize() const { return m_Schedule.size(); }

private:
    struct UpdateRequest
    {
        AudioHandleSlot* handle = nullptr;
        void* data = nullptr;
        bool done = false;
        bool failed = false;
        ScriptingGCHandle onDone;
    };
    struct EventHandler
    {
        uint64_t key;
        ScriptingGCHandle handler;
    };
    struct CommandBlock
    {
        dynamic_array<DSPCommand> commands{kMemTempJobAlloc};
        bool inUse = false;
    };
    AtomicNode* TakeQueueNode();
    void RecycleQueueNode(AtomicNode* node);
    void PostEvent(int32_t type, void* payload);
    void SubmitSingle(int32_t type);
    void DeleteCommandArray(dynamic_array<DSPCommand>* commands);

    // Commands, on the thread that mixes.
    void ApplySubmittedCommands();
    void ApplyCommand(const DSPCommand& command);
    void FreePayload(const DSPCommand& command);
    DSPNode* ValidNode(const DSPObjectRef& reference);
    DSPConnection* ValidConnection(const DSPObjectRef& reference);
    void CreateNode(const DSPCreateNodePayload& payload);
    void ReleaseNode(uint32_t index);
    void ResetNodeSlot(DSPNode& node);
    // The owned blocks, the job data and the execute context.
    void FreeNodeMemory(DSPNode& node);
    static DSPConnection EmptyConnection();
    void Connect(const DSPConnectPayload& payload);
    uint32_t FindConnectionIndex(uint32_t output, uint32_t outputPort, uint32_t input, uint32_t inputPort) const;
    bool Reaches(uint32_t from, uint32_t target, dynamic_array<uint32_t>& visited) const;
    void Disconnect(uint32_t connection);
    void DestroyLeftoverNodes();
    void UpdateAudioJob(const DSPUpdateAudioJobPayload& payload);

    // Parameters and attenuations share the key pool.
    uint32_t TakeKey();
    void FreeKeys(DSPParameter& parameter);
    void SetValue(DSPParameter& parameter, const float value[4], int32_t length);
    void AddKey(DSPParameter& parameter, uint64_t clock, const float value[4], bool sustain);

    // The mix.
    void BuildSchedule();
    uint32_t Visit(uint32_t node, uint32_t port);
    void RunNode(DSPNode& node);
    void PrepareContext(DSPNode& node, uint32_t keyedParameters, uint32_t providers);
    void InterpolateParameter(DSPParameter& parameter, float minimum, float maximum, float* perFrame);
    void MixConnection(DSPConnection& connection, const float* source, DSPSampleBuffer& input, bool assign);
    static void NodeJob(void* node);
    void ScheduleDeferredJobs();

    AudioHandle m_Handle;
    AtomicAudioHandleAllocator* m_Handles;
    AtomicQueue* m_Commands;
    AtomicQueue* m_Events;
    AtomicQueue* m_QueueNodePool;
    dynamic_array<DSPNode> m_Nodes{kMemAudio};
    dynamic_array<DSPConnection> m_Connections{kMemAudio};
    dynamic_array<DSPParameterKey> m_Keys{kMemAudio};
    dynamic_array<UpdateRequest> m_UpdateRequests{kMemAudio};
    dynamic_array<CommandBlock> m_Blocks{kMemAudio};
    dynamic_array<uint32_t> m_Schedule{kMemAudio};
    dynamic_array<JobFence> m_DependencyScratch{kMemAudio};
    AudioHandle m_Root;
    dynamic_array<EventHandler> m_EventHandlers{kMemAudio};
    uint32_t m_SampleRate = 0;
    uint32_t m_BufferLength = 0;
    int32_t m_Flag = 0;
    bool m_Destroying = false;
    uint64_t m_DSPClock = 0;
    uint32_t m_MixFrames = 0;
    float* m_MixBuffer = nullptr;
    // Jobs kernels queue during a mix, and the nodes that carried them.
    AtomicQueue* m_DeferredJobs[2];

public:
    // The deferred queue of the graph whose kernel runs on this thread; null elsewhere.
    static DSPGraph* GetCurrentDeferringGraph();
    // From a kernel: runs `function` after this mix was read.
    void DeferJob(JobFunc function, void* userData);
};
