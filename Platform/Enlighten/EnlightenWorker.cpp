/*
 * Keeps the solving side of an update manager: commands change its systems, probe sets, lights and
 * environments, and an update solves the systems first and then the probe sets, which read the
 * light the systems have just computed. Results collect as finished records until TakeFinished
 * hands them over. Two locks divide the state: m_BatchMutex is held while commands or a solve run
 * and guards the objects and their solver data, while m_StateMutex guards the thread flags, the
 * update count and the finished records. Where both are needed, the batch lock is taken first.
 * Without a thread of its own, the same steps run inside the caller's call.
 */
#include "Platform/Enlighten/EnlightenWorker.h"

#include "Platform/Enlighten/EnlightenPayloads.h"
#include "Platform/Enlighten/EnlightenUpdateManager.h"
#include "Platform/Enlighten/GeoMemory.h"

#include <atomic>
#include <cmath>
#include <cstring>

namespace Enlighten
{
namespace
{
// A solution whose last update moved no point's leaving light by more than this part of the largest is current.
constexpr float kConvergedFraction = 1.0f / 1024.0f;

// A zero vector stays zero instead of being divided by its length. For example, (0, 3, 4) has
// length 5 and becomes (0, 0.6, 0.8).
void Normalise3(const float in[3], float out[3])
{
    const float length = std::sqrt(in[0] * in[0] + in[1] * in[1] + in[2] * in[2]);
    for (int c = 0; c < 3; ++c)
        out[c] = length > 0.0f ? in[c] / length : 0.0f;
}
} // namespace

// The cast requires the worker to be an UpdateManagerWorker. No lock is taken here, so the caller
// must already hold the batch lock, as a command does while the queue executes it; a solve reads
// the same light list.
void UpdateInputLight(IUpdateManagerWorker& worker, const InputLightDescription& description)
{
    static_cast<UpdateManagerWorker&>(worker).UpdateLight(description);
}

// The worker takes over the thread group, which may be null, and releases it in its destructor.
UpdateManagerWorker::UpdateManagerWorker(const UpdateManagerProperties& properties, IThreadGroup* threadGroup)
    : m_ThreadGroup(threadGroup), m_SolveType(properties.m_SolveType)
{
}

// The thread is joined first, so nothing else touches the maps while they are emptied. The thread
// group goes last because a solve on the worker may use it.
UpdateManagerWorker::~UpdateManagerWorker()
{
    if (m_Threaded)
        StopThread();
    {
        std::lock_guard<std::mutex> batch(m_BatchMutex);
        // Commands still queued run before the maps are emptied, so an object that a late command
        // hands over is released with the others.
        m_Queue.ExecuteAll(*this);
        for (auto& entry : m_Systems)
            entry.second->object->Release();
        m_Systems.clear();
        for (auto& entry : m_ProbeSets)
            entry.second->object->Release();
        m_ProbeSets.clear();
        for (auto& entry : m_Environments)
            GEO_ALIGNED_FREE(entry.second.faces, "environment");
        m_Environments.clear();
    }
    if (m_ThreadGroup != nullptr)
    {
        // ThreadMain clears this flag when it ends, so it is still set here only if RunPhase
        // created the threads for a worker without a thread of its own.
        if (m_ThreadsCreated)
            m_ThreadGroup->StopThreads();
        m_ThreadGroup->Release();
    }
}

// A second call does nothing. m_Quit is reset before the thread exists, so the new thread cannot
// see an old stop request.
void UpdateManagerWorker::StartThread()
{
    if (m_Threaded)
        return;
    m_Threaded = true;
    m_Quit = false;
    m_Thread = std::thread(&UpdateManagerWorker::ThreadMain, this);
}

// Blocks until the thread has run the commands and the update still waiting, because ThreadMain
// leaves its loop only when neither is left. Afterwards the worker is back in its unthreaded
// state, where requests run on the caller's thread.
void UpdateManagerWorker::StopThread()
{
    if (!m_Threaded)
        return;
    {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        m_Quit = true;
    }
    m_Wake.notify_all();
    m_Thread.join();
    m_Threaded = false;
    m_Quit = false;
}

void UpdateManagerWorker::SignalEvent()
{
    {
        // The empty locked block prevents a lost wake-up. ThreadMain tests the queue and falls
        // asleep under this lock, so it either sees a command queued before this call or is
        // already waiting when the notification comes.
        std::lock_guard<std::mutex> lock(m_StateMutex);
    }
    m_Wake.notify_all();
}

// Runs the command on the calling thread. Queued commands go first to keep the order in which they
// were given, and the batch lock makes the call wait for a solve in progress.
void UpdateManagerWorker::ExecuteNow(const Command& command)
{
    std::lock_guard<std::mutex> batch(m_BatchMutex);
    m_Queue.ExecuteAll(*this);
    command.Execute(*this);
}

// Without a thread the whole update is finished on return. With one, the request is only a flag,
// so several requests made before the thread picks it up result in a single update.
void UpdateManagerWorker::RequestUpdate()
{
    if (!m_Threaded)
    {
        RunBatch(true);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        m_UpdateRequested = true;
    }
    m_Wake.notify_all();
}

bool UpdateManagerWorker::IsBusy() const
{
    std::lock_guard<std::mutex> lock(m_StateMutex);
    // m_Running covers the time when the queue is already empty but its commands or the solve are
    // still being worked on.
    return m_Running || m_UpdateRequested || !m_Queue.IsEmpty();
}

void UpdateManagerWorker::WaitUntilIdle()
{
    if (!m_Threaded)
    {
        // Commands that could not be queued ran at once; nothing else can wait.
        std::lock_guard<std::mutex> batch(m_BatchMutex);
        m_Queue.ExecuteAll(*this);
        return;
    }
    std::unique_lock<std::mutex> lock(m_StateMutex);
    // ThreadMain sets m_Running under this same lock before it empties the queue, so the condition
    // cannot hold briefly between taking the work and doing it.
    m_Idle.wait(lock, [this] { return !m_Running && !m_UpdateRequested && m_Queue.IsEmpty(); });
}

// Needs only the state lock, so it does not wait for a running solve, just for the short step that
// stores results. Whatever the caller's vectors held before is dropped.
void UpdateManagerWorker::TakeFinished(std::vector<FinishedSystem>& systems, std::vector<FinishedProbeSet>& probeSets)
{
    std::lock_guard<std::mutex> lock(m_StateMutex);
    systems.swap(m_FinishedSystems);
    probeSets.swap(m_FinishedProbeSets);
    m_FinishedSystems.clear();
    m_FinishedProbeSets.clear();
}

// Waits for a running batch. Commands still in the queue are not executed here, so a counter they
// would set does not show yet.
bool UpdateManagerWorker::HasPositiveSystemUpdateCounter()
{
    std::lock_guard<std::mutex> batch(m_BatchMutex);
    for (const auto& entry : m_Systems)
        if (entry.second->counter > 0)
            return true;
    return false;
}

uint64_t UpdateManagerWorker::GetUpdateCount() const
{
    std::lock_guard<std::mutex> lock(m_StateMutex);
    return m_UpdateCount;
}

// The batch lock keeps a solve from changing the values while they are copied. When the result is
// false, rgb is left as it was.
bool UpdateManagerWorker::CopySystemRadiosity(const Geo::GeoGuid& id, std::vector<float>& rgb)
{
    std::lock_guard<std::mutex> batch(m_BatchMutex);
    const auto found = m_Systems.find(id);
    if (found == m_Systems.end() || !found->second->everSolved)
        return false;
    rgb = found->second->solver.GetRadiosity();
    return true;
}

void UpdateManagerWorker::ThreadMain()
{
    if (m_ThreadGroup != nullptr)
    {
        m_ThreadGroup->CreateThreads();
        m_ThreadsCreated = true;
    }
    std::unique_lock<std::mutex> lock(m_StateMutex);
    for (;;)
    {
        m_Wake.wait(lock, [this] { return m_Quit || m_UpdateRequested || !m_Queue.IsEmpty(); });
        const bool update = m_UpdateRequested;
        // The wait ended with no update and no command, so m_Quit must be the reason. Testing the
        // work rather than m_Quit is what makes the thread finish everything pending before it
        // stops.
        if (!update && m_Queue.IsEmpty())
            break;
        // Cleared before the batch starts: a request that arrives during the solve sets it again
        // and gets an update of its own. Clearing it afterwards would lose that request.
        m_UpdateRequested = false;
        m_Running = true;
        // The state lock is released during the batch so the user's thread can still queue work
        // and ask for the state, and because RunUpdate takes this lock itself.
        lock.unlock();
        RunBatch(update);
        lock.lock();
        m_Running = false;
        m_Idle.notify_all();
    }
    lock.unlock();
    if (m_ThreadGroup != nullptr)
    {
        m_ThreadGroup->StopThreads();
        m_ThreadsCreated = false;
    }
}

// Commands run before the solve, so the update sees each change queued ahead of it. The lock is
// held over both, which keeps the maps and the pointers into them stable for the parallel tasks.
void UpdateManagerWorker::RunBatch(bool update)
{
    std::lock_guard<std::mutex> batch(m_BatchMutex);
    m_Queue.ExecuteAll(*this);
    if (update)
        RunUpdate();
}

// Calls task(i) once for each i below count, spread over the thread group when there is one. Tasks
// may run at the same time and in no fixed order, so each may write only to its own item.
template <class Task> void UpdateManagerWorker::RunPhase(const char* phase, size_t count, Task task)
{
    if (count == 0)
        return;
    struct Executor final : ITaskExecutor
    {
        Executor(size_t n, Task& t) : count(n), task(t) {}
        bool ExecuteTask(int32_t) override
        {
            // Each call claims the next free index. With count 3 the first three calls get 0, 1
            // and 2, and later ones get 3 or more and return false. Relaxed order is enough
            // because the counter only hands out indices and publishes no other data.
            const size_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= count)
                return false;
            task(i);
            return true;
        }
        std::atomic<size_t> next{0};
        const size_t count;
        Task& task;
    };
    Executor executor(count, task);
    // Reached without threads only when the worker has no thread of its own, since ThreadMain
    // creates them at its start. They are then made at the first phase that has work.
    if (m_ThreadGroup != nullptr && !m_ThreadsCreated)
    {
        m_ThreadGroup->CreateThreads();
        m_ThreadsCreated = true;
    }
    const int32_t threads = m_ThreadGroup != nullptr ? m_ThreadGroup->GetThreadCount() : 0;
    if (threads < 1)
    {
        // With no group, or a group reporting no threads, the current thread works through all the
        // items.
        RunTaskLoop(TaskRecord{&executor, nullptr, 0});
        return;
    }
    std::vector<TaskRecord> records(static_cast<size_t>(threads));
    for (int32_t i = 0; i < threads; ++i)
        records[size_t(i)] = TaskRecord{&executor, nullptr, i};
    // The executor and the records live in this stack frame, so this depends on Run returning only
    // after the group's threads have finished with them.
    m_ThreadGroup->Run(records.data(), phase);
}

void UpdateManagerWorker::RunUpdate()
{
    std::vector<System*> systems;
    for (auto& entry : m_Systems)
    {
        System& system = *entry.second;
        system.solved = false;
        if (system.counter != 0)
            systems.push_back(&system);
    }
    // This phase must be complete before the probe sets start, because they read the systems'
    // radiosity. Its tasks share the lights and environments read-only.
    RunPhase("SolveSystems", systems.size(), [&systems, this](size_t i) { SolveSystem(*systems[i]); });
    std::vector<ProbeSet*> probeSets;
    for (auto& entry : m_ProbeSets)
    {
        ProbeSet& probeSet = *entry.second;
        probeSet.solved = false;
        if (probeSet.counter != 0)
            probeSets.push_back(&probeSet);
    }
    RunPhase("SolveProbeSets", probeSets.size(), [&probeSets, this](size_t i) { SolveProbeSet(*probeSets[i]); });

    std::lock_guard<std::mutex> lock(m_StateMutex);
    ++m_UpdateCount;
    for (System* system : systems)
    {
        // The counter goes down even if the solve gave no output, so an unusable system does not
        // wait for updates for ever. A counter of 2 allows two updates and is then 0, while -1 is
        // left alone.
        if (system->counter > 0)
            --system->counter;
        if (!system->solved)
            continue;
        const Geo::GeoGuid& id = system->object->GetId();
        FinishedSystem* finished = nullptr;
        // An output the manager did not take yet is replaced, not queued behind.
        for (FinishedSystem& older : m_FinishedSystems)
            if (older.id == id && older.serial == system->serial)
                finished = &older;
        if (finished == nullptr)
        {
            m_FinishedSystems.emplace_back();
            finished = &m_FinishedSystems.back();
        }
        finished->id = id;
        finished->serial = system->serial;
        finished->irradiance = system->outputs.irradiance;
        finished->direction = system->outputs.direction;
        finished->directional = m_SolveType == kSolveTypeDirectional;
        // With a largest value of 2.0, a change of up to about 0.00195 counts as converged. The
        // comparison includes equality, so a system without any light (0 against 0) converges too.
        finished->converged = system->outputs.largestChange <= system->outputs.largestValue * kConvergedFraction;
    }
    for (ProbeSet* probeSet : probeSets)
    {
        if (probeSet->counter > 0)
            --probeSet->counter;
        if (!probeSet->solved)
            continue;
        const Geo::GeoGuid& id = probeSet->object->GetId();
        FinishedProbeSet* finished = nullptr;
        for (FinishedProbeSet& older : m_FinishedProbeSets)
            if (older.id == id && older.serial == probeSet->serial)
                finished = &older;
        if (finished == nullptr)
        {
            m_FinishedProbeSets.emplace_back();
            finished = &m_FinishedProbeSets.back();
        }
        finished->id = id;
        finished->serial = probeSet->serial;
        finished->harmonics = probeSet->harmonics;
    }
}

// Runs once per system, from its first solve or its first albedo command, whichever comes first.
// The flag is set before the attempt, so a failure is remembered in usable and not tried again.
void UpdateManagerWorker::PrepareSystem(System& system)
{
    if (system.prepared)
        return;
    system.prepared = true;
    InputWorkspaceView points;
    VisibilityView visibility;
    system.usable = GetInputWorkspaceView(system.workspace, points) &&
                    GetVisibilityView(system.visibility, visibility) && system.solver.Prepare(points, visibility);
}

void UpdateManagerWorker::SolveSystem(System& system)
{
    PrepareSystem(system);
    RadSystemView core;
    // A core of other points than the system's, or of another system, gives no output.
    if (!system.usable || !GetRadSystemView(system.core, core) || core.pointCount != system.solver.GetPointCount() ||
        system.core->m_MetaData.m_SystemId != system.object->GetId())
        return;
    const Environment* environment = FindEnvironment(system.environment);
    // Version 0 stands for no environment. SetEnvironment gives each change a new number, so the
    // costly term is computed again only after a change, and it is cleared once the environment
    // has been removed.
    const uint64_t version = environment != nullptr ? environment->version : 0;
    if (version != system.environmentVersion)
    {
        if (environment != nullptr)
            system.solver.ComputeEnvironmentTerm(environment->faces, environment->resolution,
                                                 core.environmentVisibility, system.environmentTerm);
        else
            system.environmentTerm.clear();
        system.environmentVersion = version;
    }
    GatherInputs inputs;
    inputs.lights = &m_LightList;
    // Empty vectors are passed as null, which tells the solver that the system has no such input.
    inputs.environment = system.environmentTerm.empty() ? nullptr : system.environmentTerm.data();
    inputs.albedo = system.albedo.empty() ? nullptr : system.albedo.data();
    inputs.emission = system.emission.empty() ? nullptr : system.emission.data();
    inputs.bounceScale = m_BounceScale;
    inputs.indirectOutputScale = m_IndirectOutputScale;
    inputs.directional = m_SolveType == kSolveTypeDirectional;
    system.solver.Gather(inputs, system.outputs);
    system.solved = true;
    // Unlike solved, which each update resets, everSolved stays set, so probe sets can go on
    // reading the last radiosity of a system whose counter has run out.
    system.everSolved = true;
}

void UpdateManagerWorker::SolveProbeSet(ProbeSet& probeSet)
{
    ProbeSetView view;
    const BaseProbeSet& object = *probeSet.object;
    if (!GetProbeSetView(object.GetCore(), view) || view.probeCount != object.GetProbeCount())
        return;
    // Sources stand in the order of view.systems. A system that is absent or not yet solved keeps
    // an empty entry, so that the others stay at their index.
    std::vector<ProbeSource> sources(size_t(view.systemCount), ProbeSource{nullptr, nullptr, 0});
    for (int32_t s = 0; s < view.systemCount; ++s)
    {
        const auto found = m_Systems.find(view.systems[s]);
        if (found == m_Systems.end() || !found->second->everSolved)
            continue;
        const System& system = *found->second;
        // These are pointers into the solver, not copies. They hold for this phase because no
        // system is solved or removed while the probe sets run.
        sources[size_t(s)] =
            ProbeSource{system.solver.GetPoints(), system.solver.GetRadiosity().data(), system.solver.GetPointCount()};
    }
    float environment[3] = {0.0f, 0.0f, 0.0f};
    // Probes use only the environment's mean colour, and black when there is none.
    if (const Environment* found = FindEnvironment(probeSet.environment))
        std::memcpy(environment, found->mean, sizeof(environment));
    probeSet.harmonics.assign(size_t(view.probeCount) * 27, 0.0f);
    // The pairs come probe by probe.
    int32_t first = 0;
    // Pairs first to end - 1 belong to the current probe, and first moves on with each probe. If
    // the pairs name probes 0, 0, 1, probe 0 gets indices 0 and 1 and probe 1 gets index 2.
    for (int32_t probe = 0; probe < view.probeCount; ++probe)
    {
        int32_t end = first;
        while (end < view.pairCount && int32_t(view.pairs[end].probe) == probe)
            ++end;
        // Pairs out of probe order are read where they stand, by scanning.
        if (end == first)
            for (int32_t p = first; p < view.pairCount; ++p)
                if (int32_t(view.pairs[p].probe) == probe)
                {
                    first = p;
                    end = p + 1;
                    break;
                }
        // Without a visibility table each probe counts as seeing the whole sky.
        const float sky = view.environmentVisibility != nullptr ? view.environmentVisibility[probe] : 1.0f;
        // Positions advance by 3 floats per probe and harmonics by 27, so probe 2 reads from float
        // 6 and writes from float 54.
        ComputeProbeHarmonics(object.GetPositions() + size_t(probe) * 3, view.pairs + first, end - first,
                              sources.data(), view.systemCount, environment, sky,
                              probeSet.harmonics.data() + size_t(probe) * 27);
        first = end;
    }
    probeSet.solved = true;
}

// The pointer leads into the map, so it may be used only until a command changes the environments,
// which cannot happen during a solve.
const UpdateManagerWorker::Environment* UpdateManagerWorker::FindEnvironment(const Geo::GeoGuid& id) const
{
    const auto found = m_Environments.find(id);
    return found != m_Environments.end() ? &found->second : nullptr;
}

// The worker holds the object from here on and releases it on removal, replacement or destruction.
// A system already stored under the same GUID is released and its solver state dropped.
void UpdateManagerWorker::AddSystem(BaseSystem* system, uint64_t serial, const InputWorkspace* workspace,
                                    const PrecomputedVisibilityData* visibility)
{
    auto entry = std::make_unique<System>();
    entry->object = system;
    entry->serial = serial;
    entry->workspace = workspace;
    entry->visibility = visibility;
    auto& slot = m_Systems[system->GetId()];
    if (slot != nullptr)
        slot->object->Release();
    slot = std::move(entry);
}

// An unknown GUID is ignored. A finished record of the system may still be waiting for the
// manager, and its serial tells it apart from a successor's.
void UpdateManagerWorker::RemoveSystem(const Geo::GeoGuid& id)
{
    const auto found = m_Systems.find(id);
    if (found == m_Systems.end())
        return;
    found->second->object->Release();
    m_Systems.erase(found);
}

void UpdateManagerWorker::SetSystemCore(const Geo::GeoGuid& id, uint64_t serial, const RadSystemCore* core)
{
    const auto found = m_Systems.find(id);
    // The serial drops a core meant for an earlier system that had the same GUID.
    if (found != m_Systems.end() && found->second->serial == serial)
        found->second->core = core;
}

void UpdateManagerWorker::AddProbeSet(BaseProbeSet* probeSet, uint64_t serial)
{
    auto entry = std::make_unique<ProbeSet>();
    entry->object = probeSet;
    entry->serial = serial;
    auto& slot = m_ProbeSets[probeSet->GetId()];
    if (slot != nullptr)
        slot->object->Release();
    slot = std::move(entry);
}

void UpdateManagerWorker::RemoveProbeSet(const Geo::GeoGuid& id)
{
    const auto found = m_ProbeSets.find(id);
    if (found == m_ProbeSets.end())
        return;
    found->second->object->Release();
    m_ProbeSets.erase(found);
}

// Adds the light or replaces the one with the same GUID. A null light or an unknown type returns
// before anything is stored, so an existing light stays as it was.
void UpdateManagerWorker::UpdateLight(const InputLightDescription& description)
{
    if (description.light == nullptr)
        return;
    // The empty initialiser gives defined values to what a type does not set, such as the position
    // of a directional light.
    SolverLight light{};
    switch (description.type)
    {
    case kDirectionalLightType:
    {
        const auto& source = *static_cast<const DirectionalLight*>(description.light);
        Normalise3(source.m_Direction, light.direction);
        std::memcpy(light.colour, source.m_Colour, sizeof(light.colour));
        break;
    }
    case kSpotLightType:
    {
        const auto& source = *static_cast<const Spotlight*>(description.light);
        std::memcpy(light.position, source.m_Position, sizeof(light.position));
        Normalise3(source.m_Direction, light.direction);
        std::memcpy(light.colour, source.m_Colour, sizeof(light.colour));
        light.range = source.m_Range;
        // The angles are full cone angles in radians, hence the half. An angle of 1.5708 (90
        // degrees) gives cos(0.7854), about 0.707; a narrower inner cone gives a larger cosine.
        light.cosOuter = std::cos(source.m_SpotAngle * 0.5f);
        light.cosInner = std::cos(source.m_InnerSpotAngle * 0.5f);
        light.falloff = source.m_FalloffTable;
        break;
    }
    case kPointLightType:
    {
        const auto& source = *static_cast<const PointLight*>(description.light);
        std::memcpy(light.position, source.m_Position, sizeof(light.position));
        std::memcpy(light.colour, source.m_Colour, sizeof(light.colour));
        light.range = source.m_Range;
        light.falloff = source.m_FalloffTable;
        break;
    }
    default:
        return;
    }
    light.type = description.type;
    m_Lights[description.guid] = light;
    // The solver reads this flat list instead of the map, so it is rebuilt after each change to
    // the map.
    m_LightList.clear();
    for (const auto& entry : m_Lights)
        m_LightList.push_back(entry.second);
}

void UpdateManagerWorker::RemoveLight(const Geo::GeoGuid& id)
{
    if (m_Lights.erase(id) == 0)
        return;
    m_LightList.clear();
    for (const auto& entry : m_Lights)
        m_LightList.push_back(entry.second);
}

// Takes ownership of faces, which must come from the kit's aligned allocator, as it is freed here
// on replacement, in RemoveEnvironment or in the destructor.
void UpdateManagerWorker::SetEnvironment(const Geo::GeoGuid& id, int32_t resolution, float* faces)
{
    Environment& environment = m_Environments[id];
    GEO_ALIGNED_FREE(environment.faces, "environment");
    environment.faces = faces;
    environment.resolution = resolution;
    environment.version = m_NextEnvironmentVersion++;
    // The mean is computed once per change, so probe sets need not go over the faces at each
    // solve.
    ComputeEnvironmentMean(faces, resolution, environment.mean);
}

// Systems and probe sets keep the GUID. They solve without an environment from now on and pick it
// up again if one is set under the same GUID.
void UpdateManagerWorker::RemoveEnvironment(const Geo::GeoGuid& id)
{
    const auto found = m_Environments.find(id);
    if (found == m_Environments.end())
        return;
    GEO_ALIGNED_FREE(found->second.faces, "environment");
    m_Environments.erase(found);
}

// Only probe sets that have stopped get one more update; those with a positive or unlimited
// counter will solve again anyway. Systems are not touched.
void UpdateManagerWorker::RefreshDependants()
{
    for (auto& entry : m_ProbeSets)
        if (entry.second->counter == 0)
            entry.second->counter = 1;
}

void UpdateManagerWorker::SetWorkerProperties(const UpdateManagerWorkerProperties& properties)
{
    // A scale that is not finite falls back to 1 and a negative one becomes 0, so infinity gives 1
    // and -0.5 gives 0.
    m_BounceScale = std::isfinite(properties.m_BounceScale) ? std::max(0.0f, properties.m_BounceScale) : 1.0f;
    m_IndirectOutputScale =
        std::isfinite(properties.m_IndirectOutputScale) ? std::max(0.0f, properties.m_IndirectOutputScale) : 1.0f;
}

void UpdateManagerWorker::SetUpdateCounters(int32_t counter, bool probeSetsToo)
{
    for (auto& entry : m_Systems)
        entry.second->counter = counter;
    if (probeSetsToo)
        for (auto& entry : m_ProbeSets)
            entry.second->counter = counter;
}

void UpdateManagerWorker::SetSystemEnvironment(const Geo::GeoGuid& system, const Geo::GeoGuid& environment)
{
    const auto found = m_Systems.find(system);
    // Setting the same environment again returns early, which keeps the term already computed.
    if (found == m_Systems.end() || found->second->environment == environment)
        return;
    found->second->environment = environment;
    // Another environment: its term is computed again at the next update.
    found->second->environmentVersion = ~uint64_t(0);
}

// Nothing needs invalidating, since each solve looks the mean up again. The counter stays
// unchanged, so a stopped probe set keeps its harmonics until it gets another update.
void UpdateManagerWorker::SetProbeSetEnvironment(const Geo::GeoGuid& probeSet, const Geo::GeoGuid& environment)
{
    const auto found = m_ProbeSets.find(probeSet);
    if (found != m_ProbeSets.end())
        found->second->environment = environment;
}

void UpdateManagerWorker::SetSystemAlbedo(const Geo::GeoGuid& system, const SystemAlbedoData& data)
{
    const auto found = m_Systems.find(system);
    if (found == m_Systems.end())
        return;
    System& entry = *found->second;
    const auto copy = [](const BufferColours& colours, bool read, std::vector<float>& out)
    {
        // Cleared even when there is no buffer to read, so a command without one removes the
        // colours set earlier.
        out.clear();
        if (!read)
            return;
        out.resize(size_t(colours.pointCount) * 3);
        for (int32_t i = 0; i < colours.pointCount; ++i)
            for (int c = 0; c < 3; ++c)
            {
                const float value = colours.colours[i][c];
                // Negative and non-finite colours become 0, because one NaN would spread to other
                // points through the bounce.
                out[size_t(i) * 3 + size_t(c)] = std::isfinite(value) ? std::max(0.0f, value) : 0.0f;
            }
    };
    BufferColours albedo{}, emission{};
    const bool hasAlbedo = data.m_Set && GetAlbedoColours(data.m_AlbedoBuffer, albedo);
    const bool hasEmission = data.m_Set && GetEmissiveColours(data.m_EmissiveBuffer, emission);
    copy(albedo, hasAlbedo, entry.albedo);
    copy(emission, hasEmission, entry.emission);
    // Buffers of another point count than the system's are not the system's: left out.
    PrepareSystem(entry);
    const size_t expected = size_t(entry.solver.GetPointCount()) * 3;
    if (entry.albedo.size() != expected)
        entry.albedo.clear();
    if (entry.emission.size() != expected)
        entry.emission.clear();
    // Albedo above 1 would let a bounce grow without end.
    for (float& value : entry.albedo)
        value = std::min(value, 1.0f);
}

// The buffer is left untouched if the system is unknown, was never solved, or has lighting that
// does not hold three floats per point.
void UpdateManagerWorker::CopyInputLighting(const Geo::GeoGuid& system, InputLightingBuffer* buffer)
{
    const auto found = m_Systems.find(system);
    if (found == m_Systems.end() || !found->second->everSolved)
        return;
    const System& entry = *found->second;
    const size_t expected = size_t(entry.solver.GetPointCount()) * 3;
    if (entry.outputs.inputLighting.size() == expected)
        FillInputLightingBuffer(buffer, system, entry.outputs.inputLighting.data(), entry.solver.GetPointCount());
}
} // namespace Enlighten
