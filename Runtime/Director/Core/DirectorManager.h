#pragma once
// The director manager: owns every playable graph, samples the frame's clocks, evaluates each playing graph
// once per frame in the player-loop system of its phase row (job-safe graphs of a row as one parallel job),
// runs the outputs' phase callbacks and applies graph commands at its command points. It also pools the
// handle nodes and port records and caches script callback tables per script class.

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Director/Core/HPlayable.h"
#include "Runtime/Director/Core/PlayableOutput.h"
#include "Runtime/Director/Core/ScriptCallbacks.h"
#include "Runtime/Utilities/dynamic_array.h"

class PlayableGraph;
struct PlayablePorts;
struct JobRange;

enum : int
{
    kDirectorPhaseRowCount = 7,
    kPortSizeClassCount = 5,
};

enum DirectorCommandKind : uint32_t
{
    kDirectorCommandPlay = 0,
    kDirectorCommandStop = 1,
    kDirectorCommandDestroy = 2,
    kDirectorCommandRecheckJobSafety = 3,
    kDirectorCommandNotJobSafe = 4,
    kDirectorCommandProcessDestroyQueue = 5,
};

struct DirectorFrameTime
{
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float dspDeltaTime = 0;
    uint64_t dspSampleTime = 0;
    double dspSampleFraction = 0;
    double dspDrift = 0;
    uint64_t realSampleTime = 0;
    double realSampleFraction = 0;
    uint32_t sampleRate = 0;
    uint32_t dspBufferSize = 0;
    uint64_t lastDspClock = 0;

    // dspDeltaTime and every field from dspSampleTime on become 0.
    void ResetDsp();
};

// The audio clock as the director samples it; the audio module installs it while it is in.
struct DspClockSource
{
    uint32_t (*sampleRate)();
    uint32_t (*bufferSize)();
    uint64_t (*clock)();
};
void SetDirectorDspClockSource(const DspClockSource* source);
// Samples one record: the time manager's deltas, then, for the dynamic record, the DSP clock.
void SampleDirectorFrameTime(DirectorFrameTime& record, float deltaTime, float unscaledDeltaTime, bool withDsp);

class DirectorManager
{
public:
    DirectorManager();
    ~DirectorManager();
    DirectorManager(const DirectorManager&) = delete;
    DirectorManager& operator=(const DirectorManager&) = delete;

    PlayableGraph* CreateGraph(const char* name);
    void DestroyGraph(HPlayableGraph handle);
    void QueueCommand(HPlayableGraph handle, uint32_t kind);
    void ProcessCommands();
    void EvaluatePhase(int row);
    void EvaluateRowGraphs(int row);
    void RunPhaseCallbacks(int row);
    void SampleTime();
    void FixedSampleTime();
    void DeferredEvaluate();
    void SetPlayerPaused(bool paused);
    bool IsPaused() const { return m_Paused; }
    void RequestEvaluate(HPlayableGraph graph) { m_EvaluateRequests.push_back(graph); }
    void RequestNotificationFlush(HPlayableGraph graph) { m_NotificationRequests.push_back(graph); }
    // The handlers of engine events: flush commands and the script callback cache; reset the clocks.
    void Flush();
    void RequestTimeReset();

    uint16_t GetCallbackIndex(ScriptingClassPtr klass);
    const ScriptCallbackTable& GetCallbackTable(uint16_t index) const;

    PlayablePorts* TakePorts(int sizeClass);
    void ReturnPorts(PlayablePorts* ports);
    void RefillPorts();
    int GetPortsCreated(int sizeClass) const { return __atomic_load_n(&m_PortsCreated[sizeClass], __ATOMIC_RELAXED); }
    int GetPortsInUse(int sizeClass) const { return __atomic_load_n(&m_PortsInUse[sizeClass], __ATOMIC_RELAXED); }

    HandleNode* TakePlayableNode() { return TakeNode(m_FreePlayableNodes); }
    HandleNode* TakeGraphNode() { return TakeNode(m_FreeGraphNodes); }
    HandleNode* TakeOutputNode() { return TakeNode(m_FreeOutputNodes); }
    void ReturnPlayableNode(HandleNode* node) { ReturnNode(m_FreePlayableNodes, node); }
    void ReturnGraphNode(HandleNode* node) { ReturnNode(m_FreeGraphNodes, node); }
    void ReturnOutputNode(HandleNode* node) { ReturnNode(m_FreeOutputNodes, node); }

    const DirectorFrameTime& GetDynamicTime() const { return m_DynamicTime; }
    const DirectorFrameTime& GetFixedTime() const { return m_FixedTime; }
    // A lock-free LIFO of records whose first word is their link; pops move the tag so that a stale
    // compare-and-swap fails (x86-64 has no load-linked/store-conditional).
    struct alignas(16) TaggedStack
    {
        void* top = nullptr;
        uint64_t tag = 0;
        void Push(void* record);
        void* Pop();
        void* PopAll();
    };

private:
    struct GraphEntry
    {
        PlayableGraph* graph;
    };
    // A row's job graphs and the one copy of the row's time that all their jobs read: a copy per graph, written
    // before each pass, cost each job a line that the main thread had just written.
    struct JobPass
    {
        const GraphEntry* entries;
        DirectorFrameTime time;
    };
    struct PhaseCallbackEntry
    {
        PlayableOutputPhaseCallback callback;
        dynamic_array<PlayableOutput*> outputs;
    };
    struct Command
    {
        Command* link;
        HPlayableGraph graph;
        uint32_t kind;
    };

    HandleNode* TakeNode(TaggedStack& stack);
    void ReturnNode(TaggedStack& stack, HandleNode* node);
    void RebuildPhaseLists();
    void AdvanceFrameIds(int firstRow, int lastRow);
    bool ApplyCommand(PlayableGraph& graph, uint32_t kind);
    const DirectorFrameTime& RowTime(int row) const { return row <= 1 ? m_FixedTime : m_DynamicTime; }
    static void EvaluateJobEntry(void* userData, unsigned index);
    static void EvaluateJobRange(void* userData, size_t begin, size_t end);
    static void EvaluateEntry(PlayableGraph& graph, const DirectorFrameTime& time, bool inJob);

    DirectorFrameTime m_DynamicTime;
    DirectorFrameTime m_FixedTime;
    dynamic_array<GraphEntry> m_JobGraphs[kDirectorPhaseRowCount];
    dynamic_array<GraphEntry> m_MainGraphs[kDirectorPhaseRowCount];
    std::vector<PhaseCallbackEntry> m_PhaseCallbacks[kDirectorPhaseRowCount];
    std::map<ScriptingClassPtr, uint16_t> m_CallbackIndexByClass;
    std::vector<ScriptCallbackTable> m_CallbackTables;
    DirectorList<PlayableGraph>* m_PlayingGraphs;
    DirectorList<PlayableGraph>* m_StoppedGraphs;
    dynamic_array<HPlayableGraph> m_NotificationRequests{kMemDirector};
    dynamic_array<HPlayableGraph> m_EvaluateRequests{kMemDirector};
    ScriptCallbackTable m_EmptyCallbackTable;
    uint8_t m_CallbackGeneration = 0;
    bool m_Paused = false;
    bool m_ProcessingCommands = false;
    bool m_TimeResetRequested = false;
    bool m_PhaseListsDirty = true;
    bool m_CallbackListsDirty = true;
    float m_PortGrowthFactor = 1.0f;
    int32_t m_PortsRanDry = 0;
    int32_t m_PortsCreated[kPortSizeClassCount] = {};
    int32_t m_PortsInUse[kPortSizeClassCount] = {};
    TaggedStack m_FreePorts[kPortSizeClassCount];
    TaggedStack m_Commands;
    TaggedStack m_FreePlayableNodes;
    TaggedStack m_FreeGraphNodes;
    TaggedStack m_FreeOutputNodes;

    friend class PlayableGraph;
};

DirectorManager& GetDirectorManager();

// Runs function(userData, k) for every k below count as jobs, and waits for them; one
// after another without a job system. Range k goes to the thread that ran range k last: the director's graph
// pass and the passes that its outputs' callbacks run split the same objects in the same order, so each thread
// meets the same objects in every pass and frame, while their data are still in its caches.
void RunDirectorJobRanges(void (*function)(void* userData, unsigned index), void* userData, unsigned count);
// The same for ranges of items whose items may run in any order on any thread: each range is cut into pieces of
// `piece` items, its job takes them from the front and the thread that waits for it takes them from the back,
// so that a thread done with its own ranges shares the others' instead of waiting for them.
// function(userData, begin, end) runs items begin to end - 1; without a job system the ranges run in order.
void RunSharedDirectorJobRanges(void (*function)(void* userData, size_t begin, size_t end), void* userData,
                                const JobRange* ranges, unsigned count, size_t piece);
