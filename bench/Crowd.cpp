// One crowd update of 500 agents walking across the 100 x 100-polygon floor, against the same work done by a
// plain loop with one query: per agent the corridor's corners, a velocity straight at the first corner
// (acceleration-limited), the integration and the move of the corridor along the surface. Both sides start
// from the same corridors (the crowd's, once every path was found) and run 1,000 updates of 0.02 s at a speed
// of 0.5, so nobody arrives and every update moves every agent; each prints agents, corners per agent and the
// distance walked.

#include "bench/BenchmarkMain.h"
#include "bench/NavMeshBenchFloor.h"

#include "Modules/AI/Crowd/AgentCorridor.h"
#include "Modules/AI/Crowd/CrowdManager.h"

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

void BM_CrowdUpdate(benchmark::State& state)
{
    int64_t corners = 0, updates = 0;
    double walked = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        WalkingCrowd w;
        std::vector<Vector3f> start;
        for (CrowdHandle h : w.agents)
            start.push_back(w.crowd.GetAgentSlot(h)->position);
        state.ResumeTiming();
        for (int u = 0; u < kUpdates; ++u)
        {
            w.crowd.Update(kDeltaTime);
            for (CrowdHandle h : w.agents)
                corners += w.crowd.GetAgentSlot(h)->cornerCount;
        }
        ++updates;
        state.PauseTiming();
        std::vector<Vector3f> end;
        for (CrowdHandle h : w.agents)
            end.push_back(w.crowd.GetAgentSlot(h)->position);
        walked += Walked(start, end);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(updates * kUpdates);
    state.counters["agents"] = kAgents;
    state.counters["corners_per_agent"] = double(corners) / double(updates * kUpdates * kAgents);
    state.counters["walked_per_agent"] = walked / double(updates * kAgents);
}

struct PlainAgent
{
    AgentCorridor corridor;
    Vector3f position, velocity;
    Vector3f points[kCrowdMaxCorners];
    uint8_t flags[kCrowdMaxCorners];
    NavMeshPolyRef refs[kCrowdMaxCorners];
    int cornerCount;
};

void BM_PlainLoop(benchmark::State& state)
{
    const Floor& floor = TheFloor();
    NavMeshQuery query(&floor.mesh, 512);
    QueryFilter filter;
    const AgentMotionParams params = WalkingParams();
    int64_t corners = 0, updates = 0;
    double walked = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        WalkingCrowd w;
        std::vector<PlainAgent> agents;
        std::vector<Vector3f> start;
        for (CrowdHandle h : w.agents)
        {
            const CrowdAgentSlot& slot = *w.crowd.GetAgentSlot(h);
            agents.push_back(PlainAgent{slot.corridor, slot.position, slot.velocity, {}, {}, {}, 0});
            start.push_back(slot.position);
        }
        state.ResumeTiming();
        for (int u = 0; u < kUpdates; ++u)
            for (PlainAgent& a : agents)
            {
                a.corridor.FindCorners(a.points, a.flags, a.refs, &a.cornerCount, kCrowdMaxCorners, query);
                corners += a.cornerCount;
                Vector3f desired(0, 0, 0);
                if (a.cornerCount > 0)
                {
                    Vector3f to = a.points[0] - a.position;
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
                a.corridor.FindCorners(a.points, a.flags, a.refs, &a.cornerCount, kCrowdMaxCorners, query);
            }
        ++updates;
        state.PauseTiming();
        std::vector<Vector3f> end;
        for (const PlainAgent& a : agents)
            end.push_back(a.position);
        walked += Walked(start, end);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(updates * kUpdates);
    state.counters["agents"] = kAgents;
    state.counters["corners_per_agent"] = double(corners) / double(updates * kUpdates * kAgents);
    state.counters["walked_per_agent"] = walked / double(updates * kAgents);
}

// Without a job system the crowd runs its ranges on the calling thread: both sides use one core.
BENCHMARK(BM_CrowdUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);
} // namespace

ZORVA_BENCHMARK_MAIN_WITH_RATIOS({"BM_PlainLoop", "BM_CrowdUpdate"})
