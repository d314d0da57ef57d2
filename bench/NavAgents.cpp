// The navigation frame update's two transform steps for 2,000 agents in 200 hierarchies (ten agents under
// each of 200 roots) standing on the test floor: the sync of agents moved by others into the crowd, then the
// write-back of the crowd's positions and rotations in jobs split at hierarchy borders (the worker count is
// the benchmark's argument), against one thread
// doing the same reads and writes (every agent in registry order through the same per-agent write-back, the
// changed hierarchies queued and the move bits cleared after it). Before each step both sides nudge every
// crowd agent sideways and give it a velocity, so that every agent's position and rotation really change
// and every transform is written. Items are agents; process CPU time and real time, since the jobs run on
// worker threads. Each side prints agents, hierarchies, transforms changed per iteration and workers.

#include "Modules/AI/Components/NavMeshAgent.h"
#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Modules/AI/Public/NavMeshData.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "Tools/DataWriters/NavMeshTileBuilder.h"
#include "bench/BenchmarkMain.h"
#include "bench/JobBench.h"

#include <vector>

namespace
{
constexpr int kHierarchies = 200;
constexpr int kAgentsPerHierarchy = 10;
constexpr int kAgents = kHierarchies * kAgentsPerHierarchy;
constexpr float kDeltaTime = 0.02f;

struct Scene
{
    std::vector<NavMeshAgent*> agents;

    static Scene& Get()
    {
        static Scene scene;
        if (scene.agents.empty())
            scene.Build();
        return scene;
    }

    void Build()
    {
        BringUpObjectModel();
        JobQueue::CreateGlobal("Job", "Worker", 3);
        SetIsWorldPlaying(true);
        NavMeshData* data = CreateObjectFromCode<NavMeshData>();
        navmeshtest::FillTestFloorData(*data, true);
        GetNavMeshManager()->AddOwnedData(1, data);
        for (int h = 0; h < kHierarchies; ++h)
        {
            GameObject& root = CreateGameObject("Squad", "Transform", static_cast<const char*>(nullptr));
            // Squads on the open half of the floor, x 1..8, z 1..19.
            root.GetTransformPtr()->SetLocalPosition(Vector3f(1.0f + float(h % 8), 0, 1.0f + float(h / 8) * 0.7f));
            for (int k = 0; k < kAgentsPerHierarchy; ++k)
            {
                GameObject& go = CreateGameObject("Agent", "Transform", static_cast<const char*>(nullptr));
                go.GetTransformPtr()->SetParent(root.GetTransformPtr());
                go.GetTransformPtr()->SetLocalPosition(Vector3f(0.05f * float(k), 0.3f, 0));
                auto* agent = static_cast<NavMeshAgent*>(
                    AddComponent(go, TypeOf<NavMeshAgent>(), nullptr, static_cast<core::string*>(nullptr)));
                agents.push_back(agent);
            }
        }
    }

    // The same on both sides: every crowd agent steps sideways and heads somewhere new.
    void Nudge(int frame)
    {
        CrowdManager& crowd = *GetNavMeshManager()->GetCrowd();
        const float step = (frame & 1) != 0 ? 0.01f : -0.01f;
        for (NavMeshAgent* agent : agents)
            if (CrowdAgentSlot* slot = crowd.GetAgentSlot(agent->GetCrowdHandle()))
            {
                slot->position.x += step;
                slot->velocity = Vector3f(1.0f, 0.0f, step * 100.0f);
            }
    }
};

int InCrowd(const Scene& scene)
{
    int count = 0;
    for (const NavMeshAgent* agent : scene.agents)
        count += agent->InCrowd() ? 1 : 0;
    return count;
}

void Report(benchmark::State& state, const Scene& scene, int64_t changed)
{
    state.counters["agents"] = double(InCrowd(scene));
    state.counters["hierarchies"] = double(kHierarchies);
    state.counters["changed_per_iteration"] = double(changed) / double(state.iterations());
    state.counters["workers"] = double(GetJobQueueThreadCount());
    state.SetItemsProcessed(state.iterations() * kAgents);
}

// Counts the transforms the write-back queued as changed (their hierarchy's changed bits for the has-changed
// system are set by every write). Both sides count inside the timed loop, the same work on each: with the timing
// paused around it, the process CPU left out the worker's time whenever the worker went to sleep during the
// pause, as the kernel charges a thread running on another core only when it next stops.
int64_t CountChanged(const Scene& scene)
{
    int64_t changed = 0;
    for (NavMeshAgent* agent : scene.agents)
    {
        Transform& transform = *agent->GetGameObject().GetTransformPtr();
        changed += transform.GetHasChanged() ? 1 : 0;
        transform.SetHasChanged(false);
    }
    return changed;
}

void BM_NavAgentSyncJobs(benchmark::State& state)
{
    Scene& scene = Scene::Get();
    jobbench::UseWorkers(state);
    NavMeshManager& manager = *GetNavMeshManager();
    int64_t changed = 0;
    int frame = 0;
    for (auto _ : state)
    {
        scene.Nudge(++frame);
        manager.SyncMovedAgentsToCrowd();
        manager.SyncAgentTransformsFromCrowd(kDeltaTime);
        changed += CountChanged(scene);
    }
    Report(state, scene, changed);
}
BENCHMARK(BM_NavAgentSyncJobs)
    ->Apply(jobbench::WorkerCounts)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_NavAgentSyncOneThread(benchmark::State& state)
{
    Scene& scene = Scene::Get();
    jobbench::UseWorkers(state);
    NavMeshManager& manager = *GetNavMeshManager();
    TransformChangeDispatch& dispatch = *TransformChangeDispatch::Get();
    const uint64_t moveBit = 1ull << NavMeshAgent::GetMoveInterest();
    int64_t changed = 0;
    int frame = 0;
    for (auto _ : state)
    {
        scene.Nudge(++frame);
        manager.SyncMovedAgentsToCrowd();
        for (NavMeshAgent* agent : scene.agents)
        {
            const TransformAccess a = agent->GetGameObject().GetTransformPtr()->GetTransformAccess();
            if (agent->SyncTransformFromSimulation(*a.hierarchy, a.index, kDeltaTime))
                dispatch.QueueHierarchy(*a.hierarchy);
        }
        dispatch.VisitChangedTransforms(moveBit, [](void*, uint32_t, const TransformAccess*, const uint64_t*, uint32_t) {},
                                        nullptr);
        changed += CountChanged(scene);
    }
    Report(state, scene, changed);
}
BENCHMARK(BM_NavAgentSyncOneThread)
    ->Apply(jobbench::WorkerCounts)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
} // namespace

ZORVA_JOB_BENCHMARK_MAIN(.pairs = {{"BM_NavAgentSyncOneThread", "BM_NavAgentSyncJobs"}},
                         .same = {"agents", "changed_per_iteration", "hierarchies", "items"});
