/*
 * Runs playable graphs from the player loop: loop callbacks sample the frame times, then evaluate
 * the playing graphs phase row by phase row. Play, stop and destroy requests are queued on an
 * atomic stack and take effect only in ProcessCommands, which moves graphs between the playing and
 * stopped lists and marks the per-row lists dirty. EvaluatePhase applies those commands, spreads
 * the row's job graphs over shared ranges, evaluates the main-thread graphs after them and then
 * calls the phase callbacks. Handle nodes and port records are recycled through the same kind of
 * tagged stack, and script callback tables are cached per class until a flush.
 */
#include "Runtime/Director/Core/DirectorManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/SharedIndexRange.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<DirectorManager> s_Director(kMemDirector, 16, "Director", "DirectorManager");
const DspClockSource* s_DspClock = nullptr;

void DirectorSampleTime()
{
    GetDirectorManager().SampleTime();
}
void DirectorFixedSampleTime()
{
    GetDirectorManager().FixedSampleTime();
}
void DirectorFixedUpdate()
{
    GetDirectorManager().EvaluatePhase(0);
}
void DirectorFixedUpdatePostPhysics()
{
    GetDirectorManager().EvaluatePhase(1);
}
void DirectorUpdate()
{
    GetDirectorManager().EvaluatePhase(2);
}
void DirectorUpdateAnimationBegin()
{
    GetDirectorManager().EvaluatePhase(3);
}
void DirectorUpdateAnimationEnd()
{
    GetDirectorManager().EvaluatePhase(4);
}
void DirectorDeferredEvaluate()
{
    GetDirectorManager().DeferredEvaluate();
}
void DirectorLateUpdate()
{
    GetDirectorManager().EvaluatePhase(5);
    // Commands queued while this last LateUpdate row was evaluated are applied here instead of
    // waiting for the next phase.
    GetDirectorManager().ProcessCommands();
}
void DirectorRenderImage()
{
    // Only on frames that draw: a batch-mode frame renders nothing.
    if (IsPlayerLoopRenderingEnabled() && !IsBatchmode() && HasGfxDevice() && GetGfxDevice().IsInsideFrame())
        GetDirectorManager().EvaluatePhase(6);
}

void FlushHandler()
{
    // GetIfExists can give null, so an event raised while there is no manager is ignored.
    if (DirectorManager* manager = s_Director.GetIfExists())
        manager->Flush();
}
void TimeResetHandler()
{
    if (DirectorManager* manager = s_Director.GetIfExists())
        manager->RequestTimeReset();
}

template <class Array> void RegisterOnce(Array& array, void (*function)())
{
    if (!array.IsRegistered(function))
        array.Register(function);
}

// Adds the whole part of an advance to a sample count and carries the fraction.
void AddSamples(uint64_t& samples, double& fraction, double advance)
{
    double whole = 0;
    // With a carried fraction of 0.75, an advance of 480.5 adds 480 samples and makes the fraction
    // 1.25; the branch below turns that into one more sample and leaves 0.25. The whole part must
    // not be negative, because converting a negative double to an unsigned integer is undefined.
    const double part = std::modf(advance, &whole);
    samples += static_cast<uint64_t>(whole);
    fraction += part;
    if (fraction > 1)
    {
        samples += 1;
        fraction -= std::floor(fraction);
    }
}
} // namespace

DirectorManager& GetDirectorManager()
{
    return *s_Director.Get();
}

void SetDirectorDspClockSource(const DspClockSource* source)
{
    // Only the pointer is kept, so the source must outlive its use here. Passing null makes the
    // next sampling with DSP time reset the DSP fields.
    s_DspClock = source;
}

// Zero means "not yet known" for the rate, the buffer size, the last clock and the DSP sample
// time, so the next SampleDirectorFrameTime reads them afresh and restarts from the current clock.
// The two game-time deltas are left as they are.
void DirectorFrameTime::ResetDsp()
{
    dspDeltaTime = 0;
    dspSampleTime = 0;
    dspSampleFraction = 0;
    dspDrift = 0;
    realSampleTime = 0;
    realSampleFraction = 0;
    sampleRate = 0;
    dspBufferSize = 0;
    lastDspClock = 0;
}

// Keeps two sample counts. The real one advances by unscaled time and snaps to the audio clock
// when it strays too far; the DSP one advances by the same amount plus a gradual correction, so it
// moves smoothly although the clock may stand still between frames. Without withDsp only the two
// deltas change.
void SampleDirectorFrameTime(DirectorFrameTime& r, float deltaTime, float unscaledDeltaTime, bool withDsp)
{
    r.deltaTime = deltaTime;
    r.unscaledDeltaTime = unscaledDeltaTime;
    if (!withDsp)
        return;
    if (GetIAudio() == nullptr || s_DspClock == nullptr)
    {
        r.ResetDsp();
        return;
    }
    if (r.sampleRate == 0)
        r.sampleRate = s_DspClock->sampleRate();
    if (r.dspBufferSize == 0)
        r.dspBufferSize = s_DspClock->bufferSize();
    const uint64_t c = s_DspClock->clock();
    // Making the last clock equal to the current one on the first sample keeps the drift step
    // below from measuring a difference before there is a history.
    if (r.lastDspClock == 0)
        r.lastDspClock = c;
    const double s = static_cast<double>(r.sampleRate) * unscaledDeltaTime;
    AddSamples(r.realSampleTime, r.realSampleFraction, s);
    const double apart = static_cast<double>(c) - static_cast<double>(r.realSampleTime);
    // More than two buffers apart means the estimate is lost: with a buffer of 1024, a gap of 2049
    // samples jumps to the clock, while 2048 is still tolerated.
    if (std::fabs(apart) > 2.0 * r.dspBufferSize)
    {
        r.realSampleTime = c;
        r.realSampleFraction = 0;
    }
    double a = s;
    // The first sample after a reset starts exactly at the clock and advances by nothing, so its
    // delta is 0.
    if (r.dspSampleTime == 0)
    {
        r.dspSampleFraction = 0;
        r.dspDrift = 0;
        r.dspSampleTime = c;
        a = 0;
    }
    if (c != r.lastDspClock)
    {
        // Drift is measured only on frames where the clock moved. Subtracting the low 32 bits and
        // reading the result as signed gives the right small difference even when those bits wrap.
        // The average halves the old value each time: from 0, two differences of 400 give 200 and
        // then 300.
        const int32_t difference = static_cast<int32_t>(static_cast<uint32_t>(c) - static_cast<uint32_t>(r.dspSampleTime));
        r.dspDrift = r.dspDrift * 0.5 + difference * 0.5;
    }
    // Drift within half a buffer is ignored. With a buffer of 1024 the limit is 512, so a drift of
    // 600 over a 0.02 second frame adds 600 * 0.02 * 0.5 = 6 samples.
    if (std::fabs(r.dspDrift) > static_cast<double>(r.dspBufferSize / 2))
        a += r.dspDrift * unscaledDeltaTime * 0.5;
    // A strong negative correction may only halt the DSP time, never turn it back, and AddSamples
    // needs a value that is not negative.
    if (a < 0)
        a = 0;
    AddSamples(r.dspSampleTime, r.dspSampleFraction, a);
    r.dspDeltaTime = r.sampleRate != 0 ? static_cast<float>(a / r.sampleRate) : 0.0f;
    r.lastDspClock = c;
}

// The record's first pointer-sized word becomes the link, so pooled types must be able to give
// that word up while they are on a stack. The link is written before the exchange that publishes
// the record. The tag stays as it is: a record can only return to the top after a pop, and pops
// raise the tag.
void DirectorManager::TaggedStack::Push(void* record)
{
    AtomicPointerPair* word = reinterpret_cast<AtomicPointerPair*>(this);
    for (;;)
    {
        const AtomicPointerPair current = atomic_pair::Load(word);
        __atomic_store_n(static_cast<void**>(record), current.pointer, __ATOMIC_RELAXED);
        if (atomic_pair::CompareExchange(word, current, AtomicPointerPair{record, current.tag}))
            return;
    }
}

// Another thread may take the top record between the load and the exchange, so the link read here
// can be stale. The raised tag then makes the exchange fail, even if the same record is back on
// top. The read touches the record's memory, so records must not be freed while another thread may
// be popping.
void* DirectorManager::TaggedStack::Pop()
{
    AtomicPointerPair* word = reinterpret_cast<AtomicPointerPair*>(this);
    for (;;)
    {
        const AtomicPointerPair current = atomic_pair::Load(word);
        if (current.pointer == nullptr)
            return nullptr;
        void* next = __atomic_load_n(static_cast<void**>(current.pointer), __ATOMIC_RELAXED);
        if (atomic_pair::CompareExchange(word, current, AtomicPointerPair{next, current.tag + 1}))
            return current.pointer;
    }
}

// Detaches the whole chain, newest record first, without reading any record. That is why
// ProcessCommands may delete the commands it takes while other threads go on pushing.
void* DirectorManager::TaggedStack::PopAll()
{
    AtomicPointerPair* word = reinterpret_cast<AtomicPointerPair*>(this);
    for (;;)
    {
        const AtomicPointerPair current = atomic_pair::Load(word);
        if (current.pointer == nullptr)
            return nullptr;
        if (atomic_pair::CompareExchange(word, current, AtomicPointerPair{nullptr, current.tag + 1}))
            return current.pointer;
    }
}

DirectorManager::DirectorManager()
{
    m_PlayingGraphs = ZORVA_NEW(DirectorList<PlayableGraph>, kMemDirector)();
    m_StoppedGraphs = ZORVA_NEW(DirectorList<PlayableGraph>, kMemDirector)();
    PlayerLoopFunction* systems = GetPlayerLoopCallbacks().systems;
    systems[kPlayerLoop_EarlyUpdate_DirectorSampleTime] = &DirectorSampleTime;
    systems[kPlayerLoop_FixedUpdate_DirectorFixedSampleTime] = &DirectorFixedSampleTime;
    systems[kPlayerLoop_FixedUpdate_DirectorFixedUpdate] = &DirectorFixedUpdate;
    systems[kPlayerLoop_FixedUpdate_DirectorFixedUpdatePostPhysics] = &DirectorFixedUpdatePostPhysics;
    systems[kPlayerLoop_Update_DirectorUpdate] = &DirectorUpdate;
    systems[kPlayerLoop_PreLateUpdate_DirectorUpdateAnimationBegin] = &DirectorUpdateAnimationBegin;
    systems[kPlayerLoop_PreLateUpdate_DirectorUpdateAnimationEnd] = &DirectorUpdateAnimationEnd;
    systems[kPlayerLoop_PreLateUpdate_DirectorDeferredEvaluate] = &DirectorDeferredEvaluate;
    systems[kPlayerLoop_PostLateUpdate_DirectorLateUpdate] = &DirectorLateUpdate;
    systems[kPlayerLoop_PostLateUpdate_DirectorRenderImage] = &DirectorRenderImage;

    GlobalCallbacks& events = GetModuleCallbackRecord();
    RegisterOnce(events.shutdownBegin, &FlushHandler);
    RegisterOnce(events.playerShutdown, &FlushHandler);
    RegisterOnce(events.beforeDomainUnload, &FlushHandler);
    RegisterOnce(events.didResetTime, &TimeResetHandler);

    m_NotificationRequests.reserve(10);
    m_EvaluateRequests.reserve(10);
    SetPlayableScriptClassQuery(&GetPlayableScriptClass);
    // Stocks the playable stack with 128 nodes, so the first takers find one without an
    // allocation; TakeNode allocates once the stack is empty.
    for (int i = 0; i < 128; ++i)
    {
        HandleNode* node = ZORVA_NEW(HandleNode, kMemDirector)();
        *node = HandleNode{nullptr, 2, nullptr};
        m_FreePlayableNodes.Push(node);
    }
}

DirectorManager::~DirectorManager()
{
    // Graphs that objects destroyed after the shutdown flush still hold.
    ProcessCommands();
    SetPlayableScriptClassQuery(nullptr);
    PlayerLoopFunction* systems = GetPlayerLoopCallbacks().systems;
    for (int s : {kPlayerLoop_EarlyUpdate_DirectorSampleTime, kPlayerLoop_FixedUpdate_DirectorFixedSampleTime,
                  kPlayerLoop_FixedUpdate_DirectorFixedUpdate, kPlayerLoop_FixedUpdate_DirectorFixedUpdatePostPhysics,
                  kPlayerLoop_Update_DirectorUpdate, kPlayerLoop_PreLateUpdate_DirectorUpdateAnimationBegin,
                  kPlayerLoop_PreLateUpdate_DirectorUpdateAnimationEnd,
                  kPlayerLoop_PreLateUpdate_DirectorDeferredEvaluate, kPlayerLoop_PostLateUpdate_DirectorLateUpdate,
                  kPlayerLoop_PostLateUpdate_DirectorRenderImage})
        systems[s] = nullptr;
    GlobalCallbacks& events = GetModuleCallbackRecord();
    events.shutdownBegin.Unregister(&FlushHandler);
    events.playerShutdown.Unregister(&FlushHandler);
    events.beforeDomainUnload.Unregister(&FlushHandler);
    events.didResetTime.Unregister(&TimeResetHandler);

    for (TaggedStack& pool : m_FreePorts)
        while (void* record = pool.Pop())
            ZORVA_DELETE(static_cast<PlayablePorts*>(record), kMemDirector);
    for (TaggedStack* nodes : {&m_FreePlayableNodes, &m_FreeGraphNodes, &m_FreeOutputNodes})
        while (void* node = nodes->Pop())
            ZORVA_DELETE(static_cast<HandleNode*>(node), kMemDirector);
    // ProcessCommands stops after ten rounds, so commands can still be queued; they are freed here
    // without being applied.
    while (void* command = m_Commands.Pop())
        ZORVA_DELETE(static_cast<Command*>(command), kMemTempJobAlloc);
    ZORVA_DELETE(m_PlayingGraphs, kMemDirector);
    ZORVA_DELETE(m_StoppedGraphs, kMemDirector);
}

HandleNode* DirectorManager::TakeNode(TaggedStack& stack)
{
    if (void* node = stack.Pop())
        return static_cast<HandleNode*>(node);
    HandleNode* node = ZORVA_NEW(HandleNode, kMemDirector)();
    *node = HandleNode{nullptr, 0, nullptr};
    return node;
}

void DirectorManager::ReturnNode(TaggedStack& stack, HandleNode* node)
{
    // Invalidation has to precede the push, since another thread may take the node as soon as it
    // is on the stack.
    node->Invalidate();
    stack.Push(node);
}

// A record of class c reserves 4 << c entries each way: 4 for class 0, 16 for class 2, 64 for
// class 4. When the stack is empty the record is allocated on the spot and m_PortsRanDry is
// raised, which makes the next SampleTime refill the pools.
PlayablePorts* DirectorManager::TakePorts(int sizeClass)
{
    __atomic_add_fetch(&m_PortsInUse[sizeClass], 1, __ATOMIC_RELAXED);
    if (void* record = m_FreePorts[sizeClass].Pop())
        return static_cast<PlayablePorts*>(record);
    PlayablePorts* ports = ZORVA_NEW(PlayablePorts, kMemDirector)();
    ports->sizeClass = sizeClass;
    ports->inputs.reserve(4u << sizeClass);
    ports->outputs.reserve(4u << sizeClass);
    __atomic_add_fetch(&m_PortsCreated[sizeClass], 1, __ATOMIC_RELAXED);
    int32_t expected = 0;
    __atomic_compare_exchange_n(&m_PortsRanDry, &expected, 1, false, __ATOMIC_RELAXED, __ATOMIC_RELAXED);
    return ports;
}

void DirectorManager::ReturnPorts(PlayablePorts* ports)
{
    // The arrays are emptied and the size class is read while the record still belongs to this
    // call; after the push another thread may own it.
    ports->inputs.clear();
    ports->outputs.clear();
    const int sizeClass = ports->sizeClass;
    __atomic_sub_fetch(&m_PortsInUse[sizeClass], 1, __ATOMIC_RELAXED);
    // A class-4 record that doubled keeps its larger arrays; it serves the class all the same.
    m_FreePorts[sizeClass].Push(ports);
}

// Adds stock only for classes that have been used and whose stack is empty now. The number grows
// with what the class has created so far: were the factor 0.5, 40 created records would bring 20
// more, and a single one would round down to none. Refilled records count as created too, so later
// refills are larger.
void DirectorManager::RefillPorts()
{
    if (!m_PortsRanDry)
        return;
    for (int c = 0; c < kPortSizeClassCount; ++c)
    {
        const int created = GetPortsCreated(c);
        if (created <= 0 || m_FreePorts[c].top != nullptr)
            continue;
        const int count = static_cast<int>(created * m_PortGrowthFactor);
        for (int i = 0; i < count; ++i)
        {
            PlayablePorts* ports = ZORVA_NEW(PlayablePorts, kMemDirector)();
            ports->sizeClass = c;
            ports->inputs.reserve(4u << c);
            ports->outputs.reserve(4u << c);
            __atomic_add_fetch(&m_PortsCreated[c], 1, __ATOMIC_RELAXED);
            m_FreePorts[c].Push(ports);
        }
    }
    m_PortsRanDry = 0;
}

PlayableGraph* DirectorManager::CreateGraph(const char* name)
{
    // Raw aligned memory with placement new, so the destroy command has to call the destructor and
    // ZORVA_FREE itself. A new graph sits in the stopped list until a play command moves it.
    void* memory = ZORVA_MALLOC_ALIGNED(kMemDirector, sizeof(PlayableGraph), 16);
    PlayableGraph* graph = new (memory) PlayableGraph(name);
    m_StoppedGraphs->push_back(*graph);
    return graph;
}

void DirectorManager::DestroyGraph(HPlayableGraph handle)
{
    PlayableGraph* graph = handle.Resolve();
    if (graph == nullptr)
        return;
    graph->ReleaseResolver();
    HandleNode* node = graph->GetHandleNode();
    // The node is invalidated first, then given its target again, and the version is read last.
    // The queued command thus holds a handle made after the invalidation and can still reach the
    // graph, which stays allocated until ProcessCommands applies the destroy.
    node->Invalidate();
    node->target = graph;
    HPlayableGraph own;
    own.node = node;
    own.version = node->version;
    QueueCommand(own, kDirectorCommandDestroy);
}

void DirectorManager::QueueCommand(HPlayableGraph handle, uint32_t kind)
{
    Command* command = ZORVA_NEW(Command, kMemTempJobAlloc)();
    command->link = nullptr;
    // The command stores a handle and not a pointer, so ProcessCommands can skip it if the graph
    // no longer resolves by then.
    command->graph = handle;
    command->kind = kind;
    m_Commands.Push(command);
}

// Returns true when the phase and callback lists must be rebuilt. Play, stop and destroy unlink
// the graph before its pass, so it is in neither list while the pass runs, and link it again only
// afterwards. After a destroy the reference is dangling and the caller must not touch the graph.
bool DirectorManager::ApplyCommand(PlayableGraph& graph, uint32_t kind)
{
    switch (kind)
    {
    case kDirectorCommandPlay:
        graph.Unlink();
        graph.EvaluatePass(kEvaluateGraphStart, 0, 0, false, 0);
        // ProcessCommands has already raised the id once, so a graph at frame 7 runs its start
        // pass as 8 and enters the playing list as 9.
        ++graph.m_FrameId;
        m_PlayingGraphs->push_back(graph);
        return true;
    case kDirectorCommandStop:
        graph.Unlink();
        graph.EvaluatePass(kEvaluateGraphStop, 0, 0, false, 0);
        graph.FlushOutputNotifications();
        m_StoppedGraphs->push_back(graph);
        return true;
    case kDirectorCommandDestroy:
    {
        graph.Unlink();
        graph.EvaluatePass(kEvaluateGraphDestroy, 0, 0, false, 0);
        graph.FlushOutputNotifications();
        graph.DestroyAllPlayablesAndOutputs();
        // The node is read before the destructor runs, because it is reached through the graph,
        // and is returned only once the graph's memory is released.
        HandleNode* node = graph.GetHandleNode();
        graph.~PlayableGraph();
        ZORVA_FREE(kMemDirector, &graph);
        ReturnGraphNode(node);
        return true;
    }
    case kDirectorCommandRecheckJobSafety:
    {
        const uint8_t before = graph.m_Flags;
        graph.m_Flags = static_cast<uint8_t>(graph.ComputeJobSafe() ? (before | kGraphJobSafe) : (before & ~kGraphJobSafe));
        return before != graph.m_Flags;
    }
    case kDirectorCommandNotJobSafe:
        graph.m_Flags &= ~kGraphJobSafe;
        return true;
    case kDirectorCommandProcessDestroyQueue:
        graph.ProcessDestroyQueue();
        return false;
    }
    return false;
}

void DirectorManager::ProcessCommands()
{
    // A nested call, made while a command is being applied, returns at once. What it wanted
    // applied stays queued, and the outer loop picks it up in a later round.
    if (m_ProcessingCommands)
        return;
    m_ProcessingCommands = true;
    bool listChanged = false;
    dynamic_array<Command> batch(kMemTempAlloc);
    // Applying commands may queue more, so the queue is drained again, at most ten times; the
    // limit keeps commands that requeue themselves from looping forever. Anything left waits for
    // the next call.
    for (int round = 0; round < 10; ++round)
    {
        Command* chain = static_cast<Command*>(m_Commands.PopAll());
        if (chain == nullptr)
            break;
        batch.clear();
        while (chain != nullptr)
        {
            Command* next = chain->link;
            batch.push_back(*chain);
            ZORVA_DELETE(chain, kMemTempJobAlloc);
            chain = next;
        }
        // The stack hands commands back newest first, so walking the batch backwards restores the
        // queueing order: Play then Stop arrives as Stop, Play, and index 1, the Play, is applied
        // first.
        for (size_t i = batch.size(); i-- > 0;)
        {
            PlayableGraph* graph = batch[i].graph.Resolve();
            if (graph == nullptr)
                continue;
            ++graph->m_FrameId;
            // ApplyCommand stands on the left of || so that it runs for every command; with the
            // operands swapped, the first list change would skip all later commands.
            listChanged = ApplyCommand(*graph, batch[i].kind) || listChanged;
        }
    }
    if (listChanged)
        m_PhaseListsDirty = m_CallbackListsDirty = true;
    m_ProcessingCommands = false;
}

// Sorts the playing graphs into one job list and one main-thread list per row, in playing order.
// The lists hold bare pointers and a snapshot of each graph's job flag, so whatever destroys a
// graph or changes that flag must set m_PhaseListsDirty. GetUpdatePhase is used as an index
// unchecked and must be below kDirectorPhaseRowCount.
void DirectorManager::RebuildPhaseLists()
{
    if (!m_PhaseListsDirty)
        return;
    for (int row = 0; row < kDirectorPhaseRowCount; ++row)
    {
        m_JobGraphs[row].clear();
        m_MainGraphs[row].clear();
    }
    for (PlayableGraph& graph : *m_PlayingGraphs)
    {
        GraphEntry entry{};
        entry.graph = &graph;
        const uint32_t row = graph.GetUpdatePhase();
        (graph.m_Flags & kGraphJobSafe ? m_JobGraphs[row] : m_MainGraphs[row]).push_back(entry);
    }
    m_PhaseListsDirty = false;
}

void DirectorManager::AdvanceFrameIds(int firstRow, int lastRow)
{
    RebuildPhaseLists();
    for (int row = firstRow; row <= lastRow; ++row)
    {
        for (GraphEntry& e : m_JobGraphs[row])
            ++e.graph->m_FrameId;
        for (GraphEntry& e : m_MainGraphs[row])
            ++e.graph->m_FrameId;
    }
}

void DirectorManager::SampleTime()
{
    RefillPorts();
    TimeManager* time = GetTimeManagerPtr();
    SampleDirectorFrameTime(m_DynamicTime, time ? time->GetDeltaTime() : 0.0f,
                            time ? time->GetUnscaledDeltaTime() : 0.0f, true);
    // Sampling has just overwritten the deltas, so a requested reset zeroes them here. The DSP
    // delta needs no such step: the request cleared the DSP fields, and the sample after that
    // advances by 0.
    if (m_TimeResetRequested)
    {
        m_DynamicTime.deltaTime = 0;
        m_DynamicTime.unscaledDeltaTime = 0;
        m_TimeResetRequested = false;
    }
    // Rows 2 to 6 run on the dynamic time and advance once per sampled frame; rows 0 and 1 belong
    // to the fixed step and advance in FixedSampleTime, as often as that runs.
    AdvanceFrameIds(2, 6);
}

void DirectorManager::FixedSampleTime()
{
    TimeManager* time = GetTimeManagerPtr();
    SampleDirectorFrameTime(m_FixedTime, time ? time->GetFixedDeltaTime() : 0.0f,
                            time ? time->GetUnscaledDeltaTime() : 0.0f, false);
    AdvanceFrameIds(0, 1);
}

void DirectorManager::EvaluateEntry(PlayableGraph& graph, const DirectorFrameTime& t, bool inJob)
{
    // The graph's update mode picks its delta; a mode that matches none of the three gets 0. Only
    // the DSP mode takes the drift-corrected sample time, the others take the real one.
    const uint32_t mode = graph.GetTimeUpdateMode();
    const double delta = mode == kTimeUpdateDSPClock           ? t.dspDeltaTime
                         : mode == kTimeUpdateGameTime         ? t.deltaTime
                         : mode == kTimeUpdateUnscaledGameTime ? t.unscaledDeltaTime
                                                               : 0.0;
    const uint64_t sampleTime = mode == kTimeUpdateDSPClock ? t.dspSampleTime : t.realSampleTime;
    graph.EvaluatePass(kEvaluateFrame, sampleTime, t.sampleRate, inJob, delta);
}

void DirectorManager::EvaluateJobEntry(void* userData, unsigned index)
{
    const JobPass& pass = *static_cast<const JobPass*>(userData);
    EvaluateEntry(*pass.entries[index].graph, pass.time, true);
}

namespace
{
// The job pass's graphs in ranges, a job per graph costs the job system more than a small graph costs; and
// the ranges in pieces of this many graphs, which a waiting thread shares.
constexpr size_t kGraphsPerPiece = 8;
} // namespace

void DirectorManager::EvaluateJobRange(void* userData, size_t begin, size_t end)
{
    for (size_t i = begin; i < end; ++i)
        EvaluateJobEntry(userData, unsigned(i));
}

namespace
{
// Range k's home key: range k of every pass goes to the thread that ran range k last.
const char gRangeHomes[kMaxJobRanges] = {};

// A range in pieces, which its job takes from the front and a waiting thread from the back.
struct alignas(64) SharedRange
{
    void (*function)(void*, size_t, size_t);
    void* userData;
    size_t begin;
    size_t end;
    size_t piece;
    SharedIndexRange pieces;
};

// Take gives a negative value once no piece is left, which ends the loop. For a range from 20 to
// 43 with pieces of 8, the pieces cover 20 to 28, 28 to 36 and 36 to 43, the last cut at the
// range's end.
void RunPieces(SharedRange& range, bool fromBack)
{
    for (int64_t p = range.pieces.Take(fromBack); p >= 0; p = range.pieces.Take(fromBack))
    {
        const size_t begin = range.begin + size_t(p) * range.piece;
        range.function(range.userData, begin, std::min(begin + range.piece, range.end));
    }
}

void RunSharedRange(void* userData)
{
    RunPieces(*static_cast<SharedRange*>(userData), false);
}

// How long a wait for the last piece of a range on another thread spins before it sleeps: a sleep costs this
// thread a system call and a switch, and the other a wake, and the wake comes tens of microseconds later.
constexpr auto kLastPieceSpin = std::chrono::microseconds(20);

// May return with the fence still open once the spin time is over, so the caller has to complete
// the fence afterwards. The clock is read once per 16 yields.
void WaitForLastPiece(const JobFence& fence)
{
    const auto until = std::chrono::steady_clock::now() + kLastPieceSpin;
    while (!IsFenceDone(fence))
    {
        for (int k = 0; k < 16; ++k)
            Thread::YieldProcessor();
        if (std::chrono::steady_clock::now() > until)
            return;
    }
}
} // namespace

// Returns only after every range has run. Without a job queue the ranges run here in order, each
// in one call. Otherwise they go out in rounds of at most kMaxJobRanges, and this thread helps
// with the ranges that have already begun.
void RunSharedDirectorJobRanges(void (*function)(void* userData, size_t begin, size_t end), void* userData,
                                const JobRange* ranges, unsigned count, size_t piece)
{
    if (GetJobQueue() == nullptr)
    {
        for (unsigned i = 0; i < count; ++i)
            if (ranges[i].count != 0)
                function(userData, ranges[i].startIndex, ranges[i].startIndex + ranges[i].count);
        return;
    }
    // A piece size of 0 would divide by zero in the piece count below.
    piece = std::max<size_t>(piece, 1);
    // The jobs point into this stack array and later rounds reuse it, so each round must complete
    // all its fences before the next one starts or the function returns.
    SharedRange shared[kMaxJobRanges];
    JobFence fences[kMaxJobRanges];
    for (unsigned first = 0; first < count; first += kMaxJobRanges)
    {
        const unsigned round = std::min(count - first, unsigned(kMaxJobRanges));
        {
            // The inner block ends the batch's lifetime before the loop below starts to wait on
            // its fences.
            JobKickBatch batch;
            for (unsigned i = 0; i < round; ++i)
            {
                const JobRange& range = ranges[first + i];
                SharedRange& s = shared[i];
                s.function = function;
                s.userData = userData;
                s.begin = range.startIndex;
                s.end = range.startIndex + range.count;
                s.piece = piece;
                // Rounds up so that a short last piece is counted: 23 items in pieces of 8 make
                // (23 + 7) / 8 = 3 pieces. An empty range gets 0 pieces and its job finds nothing
                // to take.
                s.pieces.Reset(0, uint32_t((range.count + piece - 1) / piece));
                // Range k goes where range k of the last pass ran.
                batch.ScheduleJobDepends(fences[i], &RunSharedRange, &s, JobFence(), &gRangeHomes[i]);
            }
        }
        // A range that another thread began is shared from its back; one not begun is left to its home thread,
        // whose caches hold its data, or run here by the wait.
        for (unsigned i = 0; i < round; ++i)
        {
            if (shared[i].pieces.Front() != 0)
            {
                RunPieces(shared[i], true);
                WaitForLastPiece(fences[i]);
            }
            CompleteFence(fences[i]);
        }
    }
}

namespace
{
// RunDirectorJobRanges' ranges as ranges of one item each, the item's index the range's.
struct IndexedRanges
{
    void (*function)(void*, unsigned);
    void* userData;
};

void RunIndexed(void* userData, size_t begin, size_t end)
{
    const IndexedRanges& indexed = *static_cast<const IndexedRanges*>(userData);
    for (size_t k = begin; k < end; ++k)
        indexed.function(indexed.userData, unsigned(k));
}
} // namespace

void RunDirectorJobRanges(void (*function)(void* userData, unsigned index), void* userData, unsigned count)
{
    IndexedRanges indexed{function, userData};
    JobRange ranges[kMaxJobRanges];
    // More ranges than homes go in rounds.
    for (unsigned first = 0; first < count; first += kMaxJobRanges)
    {
        const unsigned round = std::min(count - first, unsigned(kMaxJobRanges));
        // Each range holds the single item first + i. If kMaxJobRanges were 16, the second round
        // would cover indices 16 onwards, so the callback sees the caller's index and not the
        // position within the round.
        for (unsigned i = 0; i < round; ++i)
            ranges[i] = JobRange{first + i, 1, count};
        RunSharedDirectorJobRanges(&RunIndexed, &indexed, ranges, round, 1);
    }
}

// The job graphs are all finished before the first main-thread graph starts. Commands queued
// during evaluation do not alter the lists walked here; ProcessCommands only marks them for a
// later rebuild.
void DirectorManager::EvaluateRowGraphs(int row)
{
    RebuildPhaseLists();
    const DirectorFrameTime& time = RowTime(row);
    dynamic_array<GraphEntry>& jobs = m_JobGraphs[row];
    if (!jobs.empty())
    {
        JobPass pass{jobs.data(), time};
        if (GetJobQueue() != nullptr)
        {
            JobRange ranges[kMaxJobRanges];
            const int count = ConfigureJobRanges(ranges, jobs.size(), 1);
            // Each job graph evaluates alone (that is what puts it in the job pass): any thread may take any.
            RunSharedDirectorJobRanges(&EvaluateJobRange, &pass, ranges, static_cast<unsigned>(count),
                                       kGraphsPerPiece);
        }
        else // without a job system the job pass runs inline, with its job rules
            for (unsigned i = 0; i < jobs.size(); ++i)
                EvaluateJobEntry(&pass, i);
    }
    // Each main-thread graph takes the row's time as it stands when its turn comes.
    for (GraphEntry& e : m_MainGraphs[row])
    {
        const DirectorFrameTime now = time;
        EvaluateEntry(*e.graph, now, false);
    }
    // This pass runs on the calling thread after the jobs are done, so m_CallbackListsDirty is not
    // written from several threads. Graphs with a cycle get no topology notification.
    for (dynamic_array<GraphEntry>* list : {&jobs, &m_MainGraphs[row]})
        for (GraphEntry& e : *list)
        {
            if (e.graph->m_Flags & kGraphCallbacksDirty)
                m_CallbackListsDirty = true;
            if (!e.graph->HasCycle())
                e.graph->NotifyOutputsOfTopology();
        }
}

// A rebuild covers all rows, not just this one, and groups outputs by callback: two outputs that
// ask for the same function in row 3 share one entry, and the function is called once with both.
// Graphs with a cycle contribute nothing.
void DirectorManager::RunPhaseCallbacks(int row)
{
    if (m_CallbackListsDirty)
    {
        for (std::vector<PhaseCallbackEntry>& list : m_PhaseCallbacks)
            list.clear();
        std::vector<PhaseCallbackRequest> requests;
        for (PlayableGraph& graph : *m_PlayingGraphs)
        {
            if (graph.HasCycle())
                continue;
            for (PlayableOutput& output : graph.GetOutputs())
            {
                requests.clear();
                output.CollectPhaseCallbacks(requests);
                for (const PhaseCallbackRequest& request : requests)
                {
                    // The row comes from the output and indexes an array, so a request outside the
                    // table is dropped.
                    if (request.row < 0 || request.row >= kDirectorPhaseRowCount)
                        continue;
                    std::vector<PhaseCallbackEntry>& list = m_PhaseCallbacks[request.row];
                    PhaseCallbackEntry* entry = nullptr;
                    for (PhaseCallbackEntry& e : list)
                        if (e.callback == request.callback)
                            entry = &e;
                    if (entry == nullptr)
                        entry = &list.emplace_back(PhaseCallbackEntry{request.callback, dynamic_array<PlayableOutput*>(kMemDirector)});
                    entry->outputs.push_back(&output);
                }
            }
        }
        m_CallbackListsDirty = false;
    }
    for (PhaseCallbackEntry& entry : m_PhaseCallbacks[row])
        entry.callback(entry.outputs);
}

// Commands come first, so a graph played since the last phase is evaluated in this one and a
// destroyed graph is out of the lists before they are walked. Callbacks run last and see the row's
// finished evaluation.
void DirectorManager::EvaluatePhase(int row)
{
    ProcessCommands();
    EvaluateRowGraphs(row);
    RunPhaseCallbacks(row);
}

// Evaluates requested graphs with a delta of 0, at the time already sampled for this frame.
// Requests are handles, so a graph destroyed meanwhile is skipped, as is one whose request flag is
// no longer set. Commands are applied between the two lists, so those queued by the evaluations
// take effect before the notifications go out, and once more for those the notifications queue.
void DirectorManager::DeferredEvaluate()
{
    for (const HPlayableGraph& handle : m_EvaluateRequests)
    {
        PlayableGraph* graph = handle.Resolve();
        if (graph == nullptr || !(graph->m_Flags & kGraphEvaluateRequested))
            continue;
        const bool dsp = graph->GetTimeUpdateMode() == kTimeUpdateDSPClock;
        graph->Evaluate(0, dsp ? m_DynamicTime.dspSampleTime : m_DynamicTime.realSampleTime, m_DynamicTime.sampleRate);
    }
    m_EvaluateRequests.clear();
    ProcessCommands();
    for (const HPlayableGraph& handle : m_NotificationRequests)
        if (PlayableGraph* graph = handle.Resolve())
            graph->FlushOutputNotifications();
    m_NotificationRequests.clear();
    ProcessCommands();
}

void DirectorManager::SetPlayerPaused(bool paused)
{
    m_Paused = paused;
    for (PlayableGraph& graph : *m_PlayingGraphs)
        for (Playable& playable : graph.GetPlayables())
            playable.OnPlayerPause(paused);
    // On resuming, the DSP fields are cleared so that the next sample starts at the current clock
    // instead of treating the pause as drift to catch up.
    if (!paused)
    {
        m_DynamicTime.ResetDsp();
        m_FixedTime.ResetDsp();
    }
}

void DirectorManager::Flush()
{
    ProcessCommands();
    m_CallbackIndexByClass.clear();
    m_CallbackTables.clear();
    // The generation runs 0, 1, 2, 3 and back to 0, and forms the low two bits of a callback
    // index, so indices from before the flush fail the check in GetCallbackTable. As values repeat
    // after four flushes, an index has to be fetched again after a flush and not kept.
    m_CallbackGeneration = static_cast<uint8_t>((m_CallbackGeneration + 1) % 4);
}

// The DSP fields can be cleared at once, but the deltas would be overwritten by the next sampling,
// so a flag leaves them to SampleTime.
void DirectorManager::RequestTimeReset()
{
    m_TimeResetRequested = true;
    m_DynamicTime.ResetDsp();
    m_FixedTime.ResetDsp();
}

// Finds or builds the callback table for a class and returns a packed index, or 0xFFFF when the
// class has none of the callbacks. That negative result is cached as well, so the method search
// runs once per key class until a flush.
uint16_t DirectorManager::GetCallbackIndex(ScriptingClassPtr klass)
{
    auto known = m_CallbackIndexByClass.find(klass);
    if (known != m_CallbackIndexByClass.end())
        return known->second;
    ScriptingClassPtr behaviour = GetCoreScriptClass(kCoreClassPlayableBehaviour);
    ScriptingClassPtr stop = nullptr;
    // Ends with stop at the behaviour base class, or at the root of the hierarchy when the class
    // does not derive from it.
    for (ScriptingClassPtr k = klass; k != nullptr; k = ScriptingClassGetParent(k))
    {
        stop = k;
        if (k == behaviour)
            break;
    }
    // Classes the script method cache refuses as generic are passed over: the key is the first class it
    // would take.
    ScriptingClassPtr key = klass;
    while (key != stop && IsScriptCacheGenericClass(key))
        key = ScriptingClassGetParent(key);
    known = m_CallbackIndexByClass.find(key);
    if (known != m_CallbackIndexByClass.end())
        return known->second;
    ScriptCallbackTable table;
    bool any = false;
    for (int m = 0; m < kScriptCallbackCount; ++m)
    {
        // For each callback the search climbs from the key class, so the most derived method wins.
        // It halts before the stop class, so a method found only there does not count as an
        // override; only when the key is itself the stop class is that class searched.
        for (ScriptingClassPtr k = key; k != nullptr; k = ScriptingClassGetParent(k))
        {
            if (k == stop && key != stop)
                break;
            if (ScriptingMethodPtr method = ScriptingClassFindMethod(k, kScriptCallbackNames[m], -1))
            {
                table.methods[m] = method;
                any = true;
                break;
            }
        }
    }
    uint16_t index = 0xFFFF;
    if (any)
    {
        m_CallbackTables.push_back(table);
        // The size after the push is a position counted from 1, so no index is ever 0. The third
        // table in generation 2 gets (3 << 2) | 2 = 14. Sixteen bits leave 14 for the position,
        // which must stay below 16383 to keep clear of 0xFFFF and of truncation.
        index = static_cast<uint16_t>((m_CallbackTables.size() << 2) | m_CallbackGeneration);
    }
    m_CallbackIndexByClass[key] = index;
    // The class that was asked for is stored beside its key, so its next lookup ends at the first
    // find without walking the parents.
    if (key != klass)
        m_CallbackIndexByClass[klass] = index;
    return index;
}

// Undoes the packing: in generation 2, index 14 has low bits 2 and position 3, which is element 2.
// Unset, negative, outdated and out-of-range indices all give the empty table, so callers need no
// check of their own. The reference must not be kept across Flush, which clears the tables.
const ScriptCallbackTable& DirectorManager::GetCallbackTable(uint16_t index) const
{
    if (index == 0 || index == 0xFFFF || (index & 3) != m_CallbackGeneration)
        return m_EmptyCallbackTable;
    const size_t position = index >> 2;
    if (position == 0 || position > m_CallbackTables.size())
        return m_EmptyCallbackTable;
    return m_CallbackTables[position - 1];
}
