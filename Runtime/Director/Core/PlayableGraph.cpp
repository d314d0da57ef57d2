/*
 * Evaluates a graph's node trees and keeps their connections and lifetimes in order. EvaluatePass
 * hands one FrameData record to the outputs in turn, and the tree walk rewrites that record for
 * each playable it reaches before a visitor prepares or processes it. Evaluate wraps a preparation
 * pass with the cycle check, the phase callbacks, the notification flush and the pending
 * deletions, in that order. Changes of play state are queued as commands to the director manager,
 * while the graph's own flags change at once. Deletion has two steps: a playable is disconnected
 * when queued and freed in ProcessDestroyQueue.
 */
#include "Runtime/Director/Core/PlayableGraph.h"

#include <unordered_set>

#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char kGraphSource[] = "Runtime/Director/Core/PlayableGraph";

// The (playable, port) pairs of the current path; a pass-through cycle stops where it meets itself.
struct WalkPath
{
    const Playable* playable;
    int port;
    const WalkPath* up;
};

// Searches from the newest entry up to the root. The entries live in the stack frames of the
// enclosing Walk calls, so a path is valid only while those calls run.
bool OnPath(const WalkPath* path, const Playable* playable, int port)
{
    for (; path != nullptr; path = path->up)
        if (path->playable == playable && path->port == port)
            return true;
    return false;
}

// A root combines the incoming state with its own: incoming playing gives delayed if its delay is
// 0.5, and paused if it has no delay but is itself paused. An incoming delayed state passes
// through unchanged.
uint32_t RootPlayState(uint32_t incoming, const Playable& p)
{
    if (incoming == kPlayStatePaused)
        return p.m_Delay > 0 ? kPlayStateDelayed : kPlayStatePaused;
    if (incoming == kPlayStatePlaying)
        return p.m_Delay > 0 ? kPlayStateDelayed : (p.m_PlayState != 0 ? kPlayStatePlaying : kPlayStatePaused);
    return incoming;
}

// Recursion over one shared FrameData: each level overwrites its fields for the child it enters,
// so they describe the current playable only until the next descent. The traverse data, by
// contrast, is copied for each child.
void Walk(PlayableTraverseData& r, PlayableVisitor visitor, bool& allThreadSafe, const WalkPath* path)
{
    FrameData& f = *r.frame;
    Playable& p = *r.playable;
    if (r.parent == nullptr)
    {
        f.effectiveWeight = f.weight = r.inputWeight;
        f.effectiveParentDelay = 0;
        f.effectiveParentSpeed = 1;
        f.effectivePlayState = RootPlayState(f.effectivePlayState, p);
        f.effectiveSpeed = static_cast<float>(p.m_Speed);
        allThreadSafe = true;
    }
    // The flag is shared by the whole walk and stays false once a playable fails. In a job, the
    // siblings still to come are therefore skipped too, not just the inputs of that playable.
    allThreadSafe = allThreadSafe && p.IsThreadSafe();
    if (!allThreadSafe && f.inJob == 1)
        return;
    const bool passthrough = (p.m_Flags & kPlayablePassthrough) != 0;
    // A pass-through playable is descended through even when the visitor declines, so its input is
    // still reached when it was already visited this frame through another port.
    if (!visitor(r, allThreadSafe) && !passthrough)
        return;

    // Taken after the visitor, which may change the play state or use up the delay, and before the
    // first child, which overwrites the shared frame. Reading the frame again for a second input
    // would give the first input's values.
    const uint32_t c = f.effectivePlayState;
    const float s = f.effectiveSpeed;
    const float w = f.effectiveWeight;
    // Delays add up down the tree, scaled by speed: a parent delay of 1 and an own delay of 0.5 at
    // effective speed 2 pass 2 to the inputs.
    const double d = f.effectiveParentDelay + p.m_Delay * s;
    const WalkPath here{&p, r.port, path};

    auto visitChild = [&](const PlayableInput& input)
    {
        Playable& q = *input.source;
        // Compares the port as well, so a pass-through playable may appear twice on a path through
        // different ports without being cut off.
        if (OnPath(&here, &q, input.sourcePort))
            return;
        // The copy carries this playable's deltaTime after the visitor adjusted it, so time left
        // over from an expired delay, or zero during one, reaches the inputs without affecting
        // siblings.
        PlayableTraverseData child = r;
        child.playable = &q;
        child.parent = &p;
        child.port = input.sourcePort;
        child.inputWeight = input.weight;
        child.topologyChanged = false;
        // With an accumulated weight of 0.5 and an input weight of 0.4, effectiveWeight becomes
        // 0.2 while weight stays 0.4.
        f.effectiveWeight = input.weight * w;
        f.weight = input.weight;
        f.effectiveParentDelay = d;
        f.parentPlayState = c;
        f.effectiveParentSpeed = s;
        f.effectiveSpeed = static_cast<float>(q.m_Speed) * s;
        // The input's own delay outranks a paused or playing parent. A paused parent pauses the
        // input, and under a playing one the input's own state decides; a delayed parent makes it
        // delayed.
        if ((c == kPlayStatePaused || c == kPlayStatePlaying) && q.m_Delay > 0)
            f.effectivePlayState = kPlayStateDelayed;
        else if (c == kPlayStatePaused)
            f.effectivePlayState = kPlayStatePaused;
        else if (c == kPlayStatePlaying)
            f.effectivePlayState = q.m_PlayState != 0 ? kPlayStatePlaying : kPlayStatePaused;
        else
            f.effectivePlayState = c;
        Walk(child, visitor, allThreadSafe, &here);
        // Passes a change found anywhere below up to the root's data, where the caller of the walk
        // can read it.
        r.topologyChanged = r.topologyChanged || child.topologyChanged;
    };

    const int count = p.GetInputCount();
    if (passthrough)
    {
        // The output port selects the input of the same number, and a port out of range falls back
        // to input 0: with three inputs, port 2 follows input 2 and port 5 follows input 0.
        const int index = (r.port >= 0 && r.port < count) ? r.port : 0;
        if (index < count && p.GetInput(index).source != nullptr)
            visitChild(p.GetInput(index));
        return;
    }
    // The count is read again on each turn because the visitor's calls below may change this
    // playable's inputs.
    for (int i = 0; i < p.GetInputCount(); ++i)
        if (p.GetInput(i).source != nullptr)
            visitChild(p.GetInput(i));
}

// Reports in a fixed order: graph start, then the play state, then graph stop.
void NotifyPlayState(Playable& p, PlayableTraverseData& r)
{
    const FrameData& f = *r.frame;
    if ((f.evaluationKind == kEvaluateGraphStart || f.evaluationKind == kEvaluateManual) &&
        !(p.m_Flags & kPlayableGraphStartHandled))
        p.CallGraphStart();
    const uint32_t s = f.effectivePlayState;
    // Stop and destroy passes report paused whatever the effective state is.
    const uint32_t n =
        (f.evaluationKind == kEvaluateGraphStop || f.evaluationKind == kEvaluateGraphDestroy) ? 0u : s;
    // Both values are compared. A playing node in a stop pass has state 1 but reports 0, which is
    // sent once; when the graph plays again the state is still 1, and only the differing reported
    // value triggers the new call. Both start at -1, so the first visit reports.
    if (static_cast<int8_t>(s) != p.m_LastPlayState || static_cast<int8_t>(n) != p.m_LastNotifiedState)
    {
        p.m_LastPlayState = static_cast<int8_t>(s);
        p.m_LastNotifiedState = static_cast<int8_t>(n);
        p.OnPlayStateChanged(static_cast<int>(n));
        p.CallPlayStateMethod(static_cast<int>(n), r);
    }
    if (f.evaluationKind == kEvaluateGraphStop && (p.m_Flags & kPlayableGraphStartHandled) &&
        !(p.m_Flags & kPlayableGraphStopHandled))
        p.CallGraphStop();
}
} // namespace

void WalkPlayableTree(PlayableTraverseData& data, PlayableVisitor visitor, bool& allThreadSafe)
{
    Walk(data, visitor, allThreadSafe, nullptr);
}

// Brings one playable up to the current frame: delay first, then time, state notification and
// PrepareFrame. Returning false keeps the walk out of the inputs.
bool PreparePlayableVisitor(PlayableTraverseData& r, bool&)
{
    Playable& p = *r.playable;
    FrameData& f = *r.frame;
    // A playable reached by several outputs or parents advances only once per frame id. Without
    // this its time would run on once per path.
    if (p.m_LastVisitedFrame == f.frameId)
        return false;
    p.m_LastVisitedFrame = f.frameId;
    // Start, stop and destroy passes only notify; no time or delay moves.
    if (f.evaluationKind != kEvaluateFrame && f.evaluationKind != kEvaluateManual)
    {
        NotifyPlayState(p, r);
        return true;
    }
    if (f.parentPlayState == kPlayStatePlaying && p.m_Delay > 0)
    {
        // The delay runs at the parent's speed. With delay 0.1, delta 0.3 and parent speed 2, rest
        // is -0.5, and dividing back by the speed leaves 0.25 of unscaled time to play. The
        // division cannot be by zero, since a zero speed leaves rest equal to the positive delay.
        const double rest = p.m_Delay - r.deltaTime * f.effectiveParentSpeed;
        if (rest <= 0)
        {
            p.m_PlayState = kPlayStatePlaying;
            p.m_Delay = 0;
            r.deltaTime = -rest / f.effectiveParentSpeed;
        }
        else
        {
            p.m_Delay = rest;
            r.deltaTime = 0;
        }
        // The walk had marked this playable as delayed; once the delay is used up it must count as
        // playing in this same frame, or the leftover time would be lost.
        if (p.m_Delay == 0)
            f.effectivePlayState = f.parentPlayState;
    }
    if (f.parentPlayState == kPlayStateDelayed || p.m_Delay > 0)
    {
        NotifyPlayState(p, r);
        // The data call starts once the remaining delay is within the lead time. A playable
        // without a delay of its own under a delayed parent qualifies with any lead time from 0
        // up.
        if (p.m_Delay <= p.m_LeadTime)
            p.CallPrepareData(r);
    }
    else if (f.effectivePlayState != kPlayStatePlaying)
        NotifyPlayState(p, r);
    else
    {
        // Time advances first, so the state callbacks and PrepareFrame already see the new time.
        p.AdvanceTime(r.deltaTime * f.effectiveSpeed);
        NotifyPlayState(p, r);
        p.PrepareFrame(r);
    }
    // Reported once per change: the flag is cleared here and the walk carries the result upwards.
    if (p.m_Flags & kPlayableConnectionsChanged)
    {
        r.topologyChanged = true;
        p.m_Flags &= ~kPlayableConnectionsChanged;
    }
    return true;
}

// Has no frame id check, so a playable reached by two paths is processed for each with that path's
// port and weights. A delayed or paused one ends the descent, unless it is a pass-through.
bool ProcessPlayableVisitor(PlayableTraverseData& r, bool&)
{
    Playable& p = *r.playable;
    if (r.frame->effectiveParentDelay > 0 || p.GetPlayState() != kPlayStatePlaying)
        return false;
    p.ProcessFrame(r.port, *r.frame, r.playerData);
    return true;
}

PlayableGraph::PlayableGraph(const char* name) : m_Name(name != nullptr ? name : "")
{
}

// Only the resolver handle is released here; playables and outputs are deleted by
// DestroyAllPlayablesAndOutputs.
PlayableGraph::~PlayableGraph()
{
    m_Resolver.Release();
}

// Takes the node on the first request and reuses it afterwards. The handle records the node's
// version as of this call.
HPlayableGraph PlayableGraph::GetHandle()
{
    if (m_HandleNode == nullptr)
    {
        m_HandleNode = GetDirectorManager().TakeGraphNode();
        m_HandleNode->target = this;
    }
    HPlayableGraph handle;
    handle.node = m_HandleNode;
    handle.version = m_HandleNode->version;
    return handle;
}

void PlayableGraph::AddPlayable(Playable& playable)
{
    playable.SetGraph(this);
    m_Playables.push_back(playable);
    ++m_PlayableCount;
    MarkTopologyChanged();
}

// Links both ends or neither: the source's output is set first and taken back if the destination
// refuses. A null destination counts as success and changes nothing.
bool PlayableGraph::Connect(Playable* source, int sourcePort, Playable* destination, int destinationPort)
{
    if (destination == nullptr)
        return true;
    if (source != nullptr)
    {
        if (!source->SetOutput(sourcePort, destination))
            return false;
        // With -1 the port used is the source's last one, so a source that now has three outputs
        // gives port 2. The destination must store that real index.
        if (sourcePort == -1)
            sourcePort = source->GetOutputCount() - 1;
    }
    if (destination->ConnectInput(source, destinationPort, sourcePort))
        return true;
    if (source != nullptr)
        source->DisconnectOutput(sourcePort == -1 ? 0 : sourcePort);
    return false;
}

bool PlayableGraph::ComputeJobSafe() const
{
    for (const Playable& p : m_Playables)
        if (!p.IsThreadSafe())
            return false;
    return true;
}

// Queues the command but sets the playing flag at once, so a second call does nothing. A manual
// graph gets the flag without a command. Job safety is only withdrawn here, never granted.
void PlayableGraph::Play()
{
    if (IsPlaying())
        return;
    if ((m_Flags & kGraphJobSafe) && !ComputeJobSafe())
        m_Flags &= ~kGraphJobSafe;
    if (m_TimeUpdateMode != kTimeUpdateManual)
        GetDirectorManager().QueueCommand(GetHandle(), kDirectorCommandPlay);
    m_Flags |= kGraphPlaying;
}

void PlayableGraph::Stop()
{
    if (!IsPlaying())
        return;
    GetDirectorManager().QueueCommand(GetHandle(), kDirectorCommandStop);
    m_Flags &= ~kGraphPlaying;
}

// The manager's pause counts only in frames where the world is playing; otherwise a playing graph
// is reported as unpaused.
bool PlayableGraph::IsPlayingAndUnpaused() const
{
    return IsPlaying() && !(IsWorldPlayingThisFrame() && GetDirectorManager().IsPaused());
}

void PlayableGraph::SetTimeUpdateMode(uint32_t mode)
{
    // Queues the stop command but leaves the playing flag alone, so IsPlaying can still answer
    // true in manual mode.
    if (mode == kTimeUpdateManual)
        GetDirectorManager().QueueCommand(GetHandle(), kDirectorCommandStop);
    m_TimeUpdateMode = mode;
}

void PlayableGraph::SetUpdatePhase(uint32_t row)
{
    // Ignored without a message while playing, so the row cannot change under a running graph, and
    // for rows out of range.
    if (!IsPlaying() && row < kDirectorPhaseRowCount)
        m_UpdatePhase = row;
}

void PlayableGraph::MarkNotJobSafe()
{
    // Tested before the flag is cleared, so repeated calls on a playing graph queue one command.
    if (IsPlaying() && (m_Flags & kGraphJobSafe))
        GetDirectorManager().QueueCommand(GetHandle(), kDirectorCommandNotJobSafe);
    m_Flags &= ~kGraphJobSafe;
}

void PlayableGraph::RecheckJobSafety()
{
    if (IsPlaying())
        GetDirectorManager().QueueCommand(GetHandle(), kDirectorCommandRecheckJobSafety);
}

void PlayableGraph::SetResolver(ScriptingObjectPtr resolver)
{
    m_Resolver.Release();
    if (resolver != nullptr)
        m_Resolver.AcquireStrong(resolver);
}

// Runs one pass over all outputs with the current frame id. It does not advance the id, so a
// caller that wants playables prepared again must do so first.
void PlayableGraph::EvaluatePass(uint32_t kind, uint64_t sampleTime, uint32_t sampleRate, bool inJob, double delta)
{
    if (m_Evaluating)
    {
        DebugStringToFile("A PlayableGraph is being directly or indirectly evaluated recursively.", kGraphSource, 0,
                          kLogModeError);
        return;
    }
    // Clears the flag on every exit, the one without outputs included. It is created after the
    // recursion test, so a refused nested call leaves the outer pass marked as running.
    struct Guard
    {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{m_Evaluating};
    m_Evaluating = true;

    FrameData frame;
    frame.frameId = m_FrameId;
    frame.deltaTime = delta;
    frame.sampleTime = sampleTime;
    frame.sampleRate = sampleRate;
    frame.evaluationKind = kind;
    frame.inJob = inJob ? 1 : 0;
    m_LastDeltaTime = delta;
    if (m_Outputs.empty())
    {
        DebugStringToFile("PlayableGraph being evaluated with no outputs. Playables will not be updated", kGraphSource,
                          0, kLogModeScriptingWarning);
        return;
    }
    int index = 0;
    for (PlayableOutput& output : m_Outputs)
    {
        frame.output = &output;
        output.Evaluate(&frame, index++);
    }
}

void PlayableGraph::Evaluate(double delta, uint64_t sampleTime, uint32_t sampleRate)
{
    // EvaluatePass would refuse the nested pass too, but by then the frame id would have moved,
    // and the callbacks and deletions below would run in the middle of the outer pass.
    if (m_Evaluating)
    {
        DebugStringToFile("A PlayableGraph is being directly or indirectly evaluated recursively.", kGraphSource, 0,
                          kLogModeError);
        return;
    }
    // The id moves before and after: from 10, this evaluation uses 11 and leaves 12, so a later
    // pass does not take these playables as already visited.
    ++m_FrameId;
    EvaluatePass(kEvaluateManual, sampleTime, sampleRate, false, delta);
    // Checked after preparation, which may have changed connections. With a cycle, the topology
    // notice and phase callbacks are skipped, but the flush and deletions still run.
    CheckCycles();
    if (!(m_Flags & kGraphHasCycle))
    {
        NotifyOutputsOfTopology();
        std::vector<PhaseCallbackRequest> requests;
        std::vector<PlayableOutput*> owners;
        for (PlayableOutput& output : m_Outputs)
        {
            output.CollectPhaseCallbacks(requests);
            // Fills only the new slots, so owners[i] is the output that made requests[i]: two
            // requests from A and one from B give A, A, B.
            owners.resize(requests.size(), &output);
        }
        // Rows run in ascending order, each distinct callback once per row with all outputs that
        // asked for it. Requests (A, f), (B, g), (C, f) give f with A and C, then g with B.
        for (int row = 0; row < kDirectorPhaseRowCount; ++row)
        {
            std::vector<PlayableOutputPhaseCallback> seen;
            for (size_t i = 0; i < requests.size(); ++i)
            {
                if (requests[i].row != row)
                    continue;
                bool known = false;
                for (PlayableOutputPhaseCallback c : seen)
                    known = known || c == requests[i].callback;
                if (known)
                    continue;
                seen.push_back(requests[i].callback);
                dynamic_array<PlayableOutput*> named(kMemTempAlloc);
                for (size_t j = i; j < requests.size(); ++j)
                    if (requests[j].row == row && requests[j].callback == requests[i].callback)
                        named.push_back(owners[j]);
                requests[i].callback(named);
            }
        }
    }
    FlushOutputNotifications();
    m_Flags &= ~kGraphEvaluateRequested;
    // Comes last because it frees playables that the steps above may still reach.
    ProcessDestroyQueue();
    ++m_FrameId;
}

namespace
{
struct PairHash
{
    size_t operator()(const std::pair<const Playable*, int>& key) const
    {
        return std::hash<const void*>()(key.first) ^ (static_cast<size_t>(key.second) * 0x9e3779b97f4a7c15ull);
    }
};
typedef std::unordered_set<std::pair<const Playable*, int>, PairHash> PathSet;

// Depth-first search whose set holds just the current path. Each entry is erased on the way back,
// so two inputs sharing one source are no cycle, and the set is empty again for the next output.
bool FindCycle(const Playable& p, int port, PathSet& path)
{
    // The entry found belongs to a call further up, which erases it.
    if (!path.insert({&p, port}).second)
        return true;
    bool found = false;
    const int count = p.GetInputCount();
    if (p.m_Flags & kPlayablePassthrough)
    {
        const int index = (port >= 0 && port < count) ? port : 0;
        if (index < count && p.GetInput(index).source != nullptr)
            found = FindCycle(*p.GetInput(index).source, p.GetInput(index).sourcePort, path);
    }
    else
        for (int i = 0; i < count && !found; ++i)
            if (p.GetInput(i).source != nullptr)
                found = FindCycle(*p.GetInput(i).source, p.GetInput(i).sourcePort, path);
    path.erase({&p, port});
    return found;
}
} // namespace

// Does nothing until the topology changes again, so the warning appears at most once per change.
// Only trees reachable from an output are searched, and the first cycle ends the search.
void PlayableGraph::CheckCycles()
{
    if (!(m_Flags & kGraphCycleCheckDue))
        return;
    bool found = false;
    PathSet path;
    path.reserve(static_cast<size_t>(m_PlayableCount));
    for (PlayableOutput& output : m_Outputs)
    {
        Playable* source = output.GetLiveSourcePlayable();
        if (source != nullptr && FindCycle(*source, output.GetSourcePort(), path))
        {
            found = true;
            break;
        }
    }
    m_Flags = static_cast<uint8_t>((m_Flags & ~(kGraphHasCycle | kGraphCycleCheckDue)) | (found ? kGraphHasCycle : 0));
    if (found)
        DebugStringToFile("A cycle has been detected in an unnamed PlayableGraph; cycles are not supported.",
                          kGraphSource, 0, kLogModeScriptingWarning);
}

bool PlayableGraph::HasCycle()
{
    CheckCycles();
    return (m_Flags & kGraphHasCycle) != 0;
}

void PlayableGraph::NotifyOutputsOfTopology()
{
    for (PlayableOutput& output : m_Outputs)
        output.NotifyTopologyIfDirty();
    m_Flags &= ~kGraphCallbacksDirty;
}

void PlayableGraph::FlushOutputNotifications()
{
    if (m_Flags & kGraphNotificationsPending)
        for (PlayableOutput& output : m_Outputs)
            output.FlushNotifications();
    m_Flags &= ~kGraphNotificationsPending;
}

void PlayableGraph::RequestEvaluate()
{
    m_Flags |= kGraphEvaluateRequested;
    GetDirectorManager().RequestEvaluate(GetHandle());
}

void PlayableGraph::RequestNotificationFlush()
{
    m_Flags |= kGraphNotificationsPending;
    GetDirectorManager().RequestNotificationFlush(GetHandle());
}

// Cuts the connections now but leaves the playable allocated and in the list until
// ProcessDestroyQueue. A handle is stored, not a pointer, because the same playable can be queued
// twice and must then fail to resolve the second time.
void PlayableGraph::QueueDestroy(HPlayable handle)
{
    Playable* p = handle.Resolve();
    if (p == nullptr)
        return;
    p->DisconnectAllInputs();
    p->DisconnectAllOutputs();
    p->m_Flags |= kPlayableDestroyPending;
    m_PendingDestroy.push_back(handle);
    MarkTopologyChanged();
}

void PlayableGraph::DestroyPlayable(HPlayable handle)
{
    if (handle.Resolve() == nullptr)
        return;
    // Read before queueing: only the first entry of a batch queues a command, which then serves
    // all later ones.
    const bool wasEmpty = m_PendingDestroy.empty();
    QueueDestroy(handle);
    if (wasEmpty)
        GetDirectorManager().QueueCommand(GetHandle(), kDirectorCommandProcessDestroyQueue);
}

// Takes every source below the playable, including one that also feeds playables outside this
// subtree. The pending flag keeps a shared source from being queued twice.
void PlayableGraph::QueueSubtree(Playable& playable)
{
    if (playable.m_Flags & kPlayableDestroyPending)
        return;
    for (int i = 0; i < playable.GetInputCount(); ++i)
        if (Playable* input = playable.GetInput(i).source)
            QueueSubtree(*input);
    // QueueDestroy disconnects the inputs, so it runs once every input's subtree is queued.
    QueueDestroy(playable.GetHandle());
}

void PlayableGraph::DestroySubgraph(HPlayable handle)
{
    Playable* p = handle.Resolve();
    if (p == nullptr || (p->m_Flags & kPlayableDestroyPending))
        return;
    const bool wasEmpty = m_PendingDestroy.empty();
    p->DisconnectAllOutputs();
    QueueSubtree(*p);
    MarkTopologyChanged();
    if (wasEmpty)
        GetDirectorManager().QueueCommand(GetHandle(), kDirectorCommandProcessDestroyQueue);
}

// Destroy is virtual and runs while the object is whole and still listed. The explicit destructor
// and free pair with the placement new in CreatePlayable, so the playable must come from
// kMemDirector.
void PlayableGraph::DeletePlayable(Playable& playable)
{
    playable.Destroy();
    playable.Unlink();
    --m_PlayableCount;
    playable.~Playable();
    ZORVA_FREE(kMemDirector, &playable);
}

void PlayableGraph::ProcessDestroyQueue()
{
    // Outputs check their sources while the queued playables still exist.
    for (PlayableOutput& output : m_Outputs)
        output.ValidateSource();
    dynamic_array<HPlayable> pending(kMemDirector);
    // Swapped out first, so playables queued during a deletion go into the emptied member array,
    // not the one being iterated, and queue a command of their own.
    pending.swap(m_PendingDestroy);
    for (const HPlayable& handle : pending)
        if (Playable* p = handle.Resolve())
            DeletePlayable(*p);
}

void PlayableGraph::DestroyAllPlayablesAndOutputs()
{
    // Queueing does not unlink, so the list can be iterated. No command is needed, as the queue is
    // processed right below.
    for (Playable& p : m_Playables)
        QueueDestroy(p.GetHandle());
    ProcessDestroyQueue();
    while (!m_Outputs.empty())
    {
        PlayableOutput& output = m_Outputs.front();
        output.DestroyOutput();
        output.Unlink();
        output.~PlayableOutput();
        ZORVA_FREE(kMemDirector, &output);
    }
}
