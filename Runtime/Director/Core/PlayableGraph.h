/*
 * Declares the graph that allocates nodes, links them into its lists and tracks what has to be
 * refreshed after a change. The creation templates construct each node in director memory and
 * register it; every such change goes through MarkTopologyChanged, which sets two flags and raises
 * a version. Those flags are settled later, by CheckCycles and NotifyOutputsOfTopology, not at the
 * moment of the change. The free functions at the end are the tree walk and its two visitors,
 * which work on traverse data and need no graph.
 */
#pragma once
// PlayableGraph: owns playables and outputs, keeps their topology consistent and evaluates them: once per
// frame in its phase row when it plays (through the director manager), on request, and in the start, stop
// and destroy passes. The walks are depth first, a playable before its inputs, inputs in index order.

#include <cstdint>
#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Director/Core/DirectorList.h"
#include "Runtime/Director/Core/FrameData.h"
#include "Runtime/Director/Core/HPlayable.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableOutput.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Utilities/dynamic_array.h"

// The graph itself tells only kTimeUpdateManual apart: Play queues no command for it, and
// switching to it queues a stop.
enum TimeUpdateMode : uint32_t
{
    kTimeUpdateDSPClock = 0,
    kTimeUpdateGameTime = 1,
    kTimeUpdateUnscaledGameTime = 2,
    kTimeUpdateManual = 3,
};

enum PlayableGraphFlags : uint8_t
{
    kGraphPlaying = 0x01,
    kGraphEvaluateRequested = 0x02,
    // Set on a new graph and only ever cleared by the graph's own methods. ComputeJobSafe gives a
    // fresh answer without touching it.
    kGraphJobSafe = 0x04,
    kGraphCallbacksDirty = 0x08,
    kGraphCycleCheckDue = 0x20,
    // Meaningful only while kGraphCycleCheckDue is clear; HasCycle runs a due check before it
    // answers.
    kGraphHasCycle = 0x40,
    kGraphNotificationsPending = 0x80,
};

class PlayableGraph : public DirectorListLink
{
public:
    explicit PlayableGraph(const char* name);
    ~PlayableGraph();
    PlayableGraph(const PlayableGraph&) = delete;
    PlayableGraph& operator=(const PlayableGraph&) = delete;

    HPlayableGraph GetHandle();
    HandleNode* GetHandleNode() const { return m_HandleNode; }

    // T must derive from Playable. Memory label and placement new have to match DeletePlayable,
    // which destroys and frees by hand. Job safety is withdrawn before the playable joins the
    // list, so the graph never holds an unsafe one while still flagged safe by this path.
    template <class T, class... Args> T* CreatePlayable(Args&&... args)
    {
        void* memory = ZORVA_MALLOC_ALIGNED(kMemDirector, sizeof(T), 16);
        T* playable = new (memory) T(static_cast<Args&&>(args)...);
        if (!playable->IsThreadSafe())
            MarkNotJobSafe();
        AddPlayable(*playable);
        return playable;
    }
    // A base playable of the kind (what scripts create for a script behaviour).
    Playable* CreatePlayable(uint32_t dataKind) { return CreatePlayable<Playable>(dataKind); }
    void AddPlayable(Playable& playable);
    // Unlike AddPlayable, this does not tell the object its graph; a constructor that needs it
    // must get it as an argument, as CreateScriptOutput does.
    template <class T, class... Args> T* CreateOutput(Args&&... args)
    {
        void* memory = ZORVA_MALLOC_ALIGNED(kMemDirector, sizeof(T), 16);
        T* output = new (memory) T(static_cast<Args&&>(args)...);
        m_Outputs.push_back(*output);
        MarkTopologyChanged();
        return output;
    }
    ScriptPlayableOutput* CreateScriptOutput(const char* name) { return CreateOutput<ScriptPlayableOutput>(name, this); }

    bool Connect(Playable* source, int sourcePort, Playable* destination, int destinationPort);
    // The destination must not be null, whereas Connect accepts that.
    void DisconnectInput(Playable* destination, int index) { destination->DisconnectInput(index); }

    void Play();
    void Stop();
    bool IsPlaying() const { return (m_Flags & kGraphPlaying) != 0; }
    bool IsPlayingAndUnpaused() const;
    void SetTimeUpdateMode(uint32_t mode);
    uint32_t GetTimeUpdateMode() const { return m_TimeUpdateMode; }
    void SetUpdatePhase(uint32_t row);
    uint32_t GetUpdatePhase() const { return m_UpdatePhase; }
    void Evaluate(double delta, uint64_t sampleTime, uint32_t sampleRate);
    void DestroyPlayable(HPlayable handle);
    void DestroySubgraph(HPlayable handle);
    void SetResolver(ScriptingObjectPtr resolver);
    void ReleaseResolver() { m_Resolver.Release(); }
    bool HasCycle();
    void MarkNotJobSafe();
    void RecheckJobSafety();
    bool ComputeJobSafe() const;

    // Sets both flags together, but they are cleared apart: a graph with a cycle has its check
    // done while the callbacks stay dirty. The version is unsigned and may wrap, so compare it for
    // equality, not order.
    void MarkTopologyChanged()
    {
        m_Flags |= kGraphCallbacksDirty | kGraphCycleCheckDue;
        ++m_TopologyVersion;
    }
    // Changes with every change of the graph's connections: what was found in the graph's trees holds while
    // it stays the same.
    uint32_t GetTopologyVersion() const { return m_TopologyVersion; }
    void EvaluatePass(uint32_t kind, uint64_t sampleTime, uint32_t sampleRate, bool inJob, double delta);
    void CheckCycles();
    void NotifyOutputsOfTopology();
    void FlushOutputNotifications();
    void ProcessDestroyQueue();
    void DestroyAllPlayablesAndOutputs();
    void RequestEvaluate();
    void RequestNotificationFlush();

    const DirectorList<Playable>& GetPlayables() const { return m_Playables; }
    const DirectorList<PlayableOutput>& GetOutputs() const { return m_Outputs; }
    int GetPlayableCount() const { return m_PlayableCount; }
    bool IsEvaluating() const { return m_Evaluating; }
    // EvaluatePass refuses to run while this is set and clears it when it finishes, so a caller
    // must reset it before starting a pass.
    void SetEvaluating(bool evaluating) { m_Evaluating = evaluating; }
    double GetLastDeltaTime() const { return m_LastDeltaTime; }
    const core::string& GetName() const { return m_Name; }

    // Must differ from a new playable's m_LastVisitedFrame, which is the largest 64-bit value, or
    // the first preparation would skip it as visited.
    uint64_t m_FrameId = 3735928559ull;
    uint8_t m_Flags = kGraphJobSafe;

private:
    void QueueDestroy(HPlayable handle);
    void QueueSubtree(Playable& playable);
    void DeletePlayable(Playable& playable);

    HandleNode* m_HandleNode = nullptr;
    uint32_t m_TimeUpdateMode = kTimeUpdateDSPClock;
    uint32_t m_UpdatePhase = 2;
    uint32_t m_TopologyVersion = 0;
    // Kept by hand beside the list: AddPlayable raises it and DeletePlayable lowers it.
    int32_t m_PlayableCount = 0;
    double m_LastDeltaTime = 0;
    DirectorList<Playable> m_Playables;
    // Playables already disconnected but still allocated and listed in m_Playables. Going from
    // empty to filled is what queues the destroy command.
    dynamic_array<HPlayable> m_PendingDestroy{kMemDirector};
    DirectorList<PlayableOutput> m_Outputs;
    ScriptingGCHandle m_Resolver;
    bool m_Evaluating = false;
    core::string m_Name;
};

// The shared walk of the preparation and processing passes: the visitor answers whether to descend.
typedef bool (*PlayableVisitor)(PlayableTraverseData& data, bool& allThreadSafe);
// The caller sets playable, frame and inputWeight and leaves parent null, which marks the root.
// The frame's effectivePlayState is an input too: it is combined with the root's own state.
// allThreadSafe is reset at the root and tells afterwards whether every playable reached was
// thread safe.
void WalkPlayableTree(PlayableTraverseData& data, PlayableVisitor visitor, bool& allThreadSafe);
// May shorten or zero data.deltaTime for a delayed playable, which its inputs then inherit.
bool PreparePlayableVisitor(PlayableTraverseData& data, bool& allThreadSafe);
bool ProcessPlayableVisitor(PlayableTraverseData& data, bool& allThreadSafe);
