// One crowd update of 500 agents walking across the 100 x 100-polygon floor, against the same work done by a
// plain loop with one query: per agent the corridor's check of its first polygons, the corner step with its
// shortcut casts, a velocity straight at the first corner (acceleration-limited), the integration and the move
// of the corridor along the surface with its corners found again; per update the shortening of the path of the
// agent that waited longest for it. Both sides start from the same corridors (the crowd's, once every path was
// found) and run 1,000 updates of 0.02 s at a speed of 0.5, so nobody arrives and every update moves every
// agent; each prints agents, updates, corners per agent, paths shortened per update and the distance walked.

#include "bench/BenchmarkMain.h"
#include "bench/NavMeshBenchFloor.h"

#include "Modules/AI/Crowd/AgentCorridor.h"
#include "Modules/AI/Crowd/CrowdManager.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
using navmeshbench::Floor;
using navmeshbench::TheFloor;

constexpr int kAgents = 500;
constexpr int kUpdates = 1000;
constexpr float kDeltaTime = 0.02f;

AgentMotionParams WalkingParams()
{
    AgentMotionParams params;
    params.maxSpeed = 0.5f;
    params.maxAcceleration = 8.0f;
    return params;
}

// A crowd whose agents all have their paths, from the left edge toward the right one.
struct WalkingCrowd
{
    WalkingCrowd()
    {
        const Floor& floor = TheFloor();
        crowd.Initialize(kAgents);
        crowd.BindNavMesh(&floor.mesh, nullptr, 4096);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> z(0.5f, 19.5f), left(0.5f, 2.0f), right(18.5f, 19.5f);
        for (int i = 0; i < kAgents; ++i)
        {
            const CrowdHandle h = crowd.SpawnAgent(Vector3f(left(random), 0, z(random)), -1, 0, WalkingParams());
            crowd.SetAgentTarget(h, Vector3f(right(random), 0, z(random)));
            agents.push_back(h);
        }
        crowd.SetMaxPathIterationsPerFrame(1 << 30);
        for (int i = 0; i < 4 && crowd.GetPathQueueCount() > 0; ++i)
            crowd.Update(kDeltaTime);
        crowd.SetMaxPathIterationsPerFrame(100);
    }
    CrowdManager crowd;
    std::vector<CrowdHandle> agents;
};

double Walked(const std::vector<Vector3f>& from, const std::vector<Vector3f>& to)
{
    double sum = 0.0;
    for (size_t i = 0; i < from.size(); ++i)
        sum += Magnitude(to[i] - from[i]);
    return sum;
}

// What both sides count after each update: the corners, and the agents whose wait for a shortening ended.
struct Tally
{
    explicit Tally(size_t agents) : waited(agents, 0.0f) {}
    void Count(size_t i, const CrowdAgentSlot& agent)
    {
        corners += agent.cornerCount;
        if (waited[i] > 0.0f && agent.topologyTime == 0.0f)
            ++shortened;
        waited[i] = agent.topologyTime;
    }
    std::vector<float> waited;
    int64_t corners = 0, shortened = 0;
};

void Report(benchmark::State& state, int64_t runs, const Tally& tally, double walked)
{
    const double updates = double(runs * kUpdates);
    state.SetItemsProcessed(runs * kUpdates);
    state.counters["agents"] = kAgents;
    state.counters["updates"] = updates;
    state.counters["corners_per_agent"] = double(tally.corners) / (updates * kAgents);
    state.counters["shortened_per_update"] = double(tally.shortened) / updates;
    state.counters["walked_per_agent"] = walked / double(runs * kAgents);
}

void BM_CrowdUpdate(benchmark::State& state)
{
    Tally tally(kAgents);
    int64_t runs = 0;
    double walked = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        WalkingCrowd w;
        std::vector<Vector3f> start;
        for (CrowdHandle h : w.agents)
            start.push_back(w.crowd.GetAgentSlot(h)->position);
        std::fill(tally.waited.begin(), tally.waited.end(), 0.0f);
        state.ResumeTiming();
        for (int u = 0; u < kUpdates; ++u)
        {
            w.crowd.Update(kDeltaTime);
            for (size_t i = 0; i < w.agents.size(); ++i)
                tally.Count(i, *w.crowd.GetAgentSlot(w.agents[i]));
        }
        ++runs;
        state.PauseTiming();
        std::vector<Vector3f> end;
        for (CrowdHandle h : w.agents)
            end.push_back(w.crowd.GetAgentSlot(h)->position);
        walked += Walked(start, end);
        state.ResumeTiming();
    }
    Report(state, runs, tally, walked);
}

// The crowd's steps for one agent, straight through: its corridor and fields are a crowd slot's, stepped by
// the corridor's own operations. Kept out of line so that an instruction count can set it beside
// CrowdManager::Update.
[[gnu::noinline]] void PlainUpdate(std::vector<CrowdAgentSlot>& agents, NavMeshQuery& query, const QueryFilter& filter,
                 const AgentMotionParams& params)
{
    int chosen = -1;
    float longest = 0.5f;
    for (size_t i = 0; i < agents.size(); ++i)
    {
        CrowdAgentSlot& a = agents[i];
        NavMeshPolyRef ref = 0;
        Vector3f pos;
        if (!a.corridor.Validate(query, a, &filter, &ref, &pos))
            a.corridor.Reset(ref, pos);
        if (a.corridor.GetPathCount() < 3)
            continue;
        a.topologyTime += kDeltaTime;
        if (a.topologyTime > longest)
        {
            longest = a.topologyTime;
            chosen = int(i);
        }
    }
    if (chosen >= 0)
    {
        agents[size_t(chosen)].corridor.OptimizeTopology(query, &filter);
        agents[size_t(chosen)].topologyTime = 0.0f;
    }
    for (CrowdAgentSlot& a : agents)
    {
        FindAgentCorners(a, query, filter);
        Vector3f desired(0, 0, 0);
        if (a.cornerCount > 0)
        {
            Vector3f to = a.cornerPoints[0] - a.position;
            to.y = 0;
            const float d = Magnitude(to);
            if (d > 0)
                desired = to * (params.maxSpeed / d);
        }
        a.position = a.position + a.velocity * kDeltaTime;
        const Vector3f dv = desired - a.velocity;
        const float step = params.maxAcceleration * kDeltaTime, length = Magnitude(dv);
        a.velocity = length <= step ? desired : a.velocity + dv * (step / length);
        a.corridor.MovePosition(a.position, query, &filter);
        a.position = a.corridor.GetPosition();
        a.corridor.FindCorners(a.cornerPoints, a.cornerFlags, a.cornerPolygons, &a.cornerCount, kCrowdMaxCorners,
                               query);
        a.remainingDistance = RemainingDistance(a);
    }
}

void BM_PlainLoop(benchmark::State& state)
{
    const Floor& floor = TheFloor();
    NavMeshQuery query(&floor.mesh, 512);
    QueryFilter filter;
    const AgentMotionParams params = WalkingParams();
    Tally tally(kAgents);
    int64_t runs = 0;
    double walked = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        WalkingCrowd w;
        std::vector<CrowdAgentSlot> agents;
        std::vector<Vector3f> start;
        for (CrowdHandle h : w.agents)
        {
            agents.push_back(*w.crowd.GetAgentSlot(h));
            start.push_back(agents.back().position);
        }
        std::fill(tally.waited.begin(), tally.waited.end(), 0.0f);
        state.ResumeTiming();
        for (int u = 0; u < kUpdates; ++u)
        {
            PlainUpdate(agents, query, filter, params);
            for (size_t i = 0; i < agents.size(); ++i)
                tally.Count(i, agents[i]);
        }
        ++runs;
        state.PauseTiming();
        std::vector<Vector3f> end;
        for (const CrowdAgentSlot& a : agents)
            end.push_back(a.position);
        walked += Walked(start, end);
        state.ResumeTiming();
    }
    Report(state, runs, tally, walked);
}

// Without a job system the crowd runs its ranges on the calling thread: both sides use one core.
BENCHMARK(BM_CrowdUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);
} // namespace

ZORVA_BENCHMARK_MAIN_WITH_RATIOS({"BM_PlainLoop", "BM_CrowdUpdate"})
