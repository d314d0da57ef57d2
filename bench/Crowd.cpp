// One crowd update of 500 agents walking across the 100 x 100-polygon floor, against the same work done by a
// plain loop with one query: per agent the corridor's check of its first polygons, the corner step with its
// shortcut casts, a velocity straight at the first corner (acceleration-limited), the integration and the move
// of the corridor along the surface with its corners found again; per update the shortening of the path of the
// agent that waited longest for it. These agents do not avoid (the crowd still fills its grid, which nobody
// reads). Both sides start from the same corridors (the crowd's, once every path was found) and run 1,000
// updates of 0.02 s (a brief run: 50 updates of 100 agents) at a speed of 0.5, so nobody arrives and every
// update moves every agent; each prints agents, updates, corners per agent, paths shortened per update and the
// distance walked.
//
// Then 500 avoiding agents in a dense square, half heading across it one way and half the other: the crowd's
// whole update (neighbours, avoidance, resolution included); its neighbour search (the grid, 64 candidates
// from the spiral) against an all-pairs loop with the same selection; and its velocity choice (the adaptive
// pattern) against a plain fixed sampling of the same penalty, both from the same neighbours and walls.
// The neighbour searches and the two samplings differ on purpose: the grid hands the selection at most 64
// candidates, so it keeps a few fewer neighbours in the dense square than the all-pairs loop, and the samplings
// choose by different patterns; those sides compare their agents and items only.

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
// A brief run (CI's) walks fewer updates on both sides: its sanitized build takes a minute for the thousand.
int Updates()
{
    static const int updates = BenchBriefRun() ? 50 : kUpdates;
    return updates;
}
// And fewer walking agents: finding 500 paths across the floor, once per side, costs it most of its run.
int WalkingAgents()
{
    static const int agents = BenchBriefRun() ? 100 : kAgents;
    return agents;
}
constexpr float kDeltaTime = 0.02f;

AgentMotionParams WalkingParams()
{
    AgentMotionParams params;
    params.maxSpeed = 0.5f;
    params.maxAcceleration = 8.0f;
    params.updateFlags &= uint8_t(~kCrowdUpdateAvoid);
    return params;
}

// A crowd whose agents all have their paths, from the left edge toward the right one.
struct WalkingCrowd
{
    WalkingCrowd()
    {
        const Floor& floor = TheFloor();
        crowd.Initialize(WalkingAgents());
        crowd.BindNavMesh(&floor.mesh, nullptr, 4096);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> z(0.5f, 19.5f), left(0.5f, 2.0f), right(18.5f, 19.5f);
        for (int i = 0; i < WalkingAgents(); ++i)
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
    const double updates = double(runs * Updates());
    state.SetItemsProcessed(runs * Updates());
    const int agents = WalkingAgents();
    state.counters["agents"] = agents;
    state.counters["updates"] = updates;
    state.counters["corners_per_agent"] = double(tally.corners) / (updates * agents);
    state.counters["shortened_per_update"] = double(tally.shortened) / updates;
    state.counters["walked_per_agent"] = walked / double(runs * agents);
}

void BM_CrowdUpdate(benchmark::State& state)
{
    const int updates = Updates();
    Tally tally{size_t(WalkingAgents())};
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
        for (int u = 0; u < updates; ++u)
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
    const int updates = Updates();
    Tally tally{size_t(WalkingAgents())};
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
        for (int u = 0; u < updates; ++u)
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

constexpr int kDenseUpdates = 20;
constexpr int kFixedRings = 8;
constexpr int kFixedDirections = 24;

AgentMotionParams DenseParams()
{
    AgentMotionParams params;
    params.radius = 0.2f;
    params.maxSpeed = 2.0f;
    return params;
}

// 20 x 25 agents 0.4 apart in x 0.5..8.1, z 0.5..10.1; even columns head 9 up the floor, odd ones turn
// their column upside down.
struct DenseCrowd
{
    DenseCrowd()
    {
        const Floor& floor = TheFloor();
        crowd.Initialize(kAgents);
        crowd.BindNavMesh(&floor.mesh, nullptr, 4096);
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 25; ++j)
            {
                const Vector3f at(0.5f + 0.4f * float(i), 0, 0.5f + 0.4f * float(j));
                const CrowdHandle h = crowd.SpawnAgent(at, -1, 0, DenseParams());
                crowd.SetAgentTarget(h, Vector3f(at.x, 0, i % 2 == 0 ? at.z + 9.0f : 10.6f - at.z));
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

// The square a few updates in, moving, with neighbours and walls: what the component rows start from.
const DenseCrowd& TheMovingSquare()
{
    static DenseCrowd* square = []()
    {
        DenseCrowd* d = new DenseCrowd();
        for (int i = 0; i < 5; ++i)
            d->crowd.Update(kDeltaTime);
        return d;
    }();
    return *square;
}

void BM_CrowdDenseUpdate(benchmark::State& state)
{
    int64_t runs = 0, neighbours = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        DenseCrowd d;
        state.ResumeTiming();
        for (int u = 0; u < kDenseUpdates; ++u)
        {
            d.crowd.Update(kDeltaTime);
            state.PauseTiming();
            for (CrowdHandle h : d.agents)
                neighbours += d.crowd.GetAgentSlot(h)->neighbourCount;
            state.ResumeTiming();
        }
        ++runs;
    }
    state.SetItemsProcessed(runs * kDenseUpdates);
    state.counters["agents"] = kAgents;
    state.counters["updates"] = double(runs * kDenseUpdates);
    state.counters["neighbours_per_agent"] = double(neighbours) / double(runs * kDenseUpdates * kAgents);
}

// What both neighbour searches count: candidates handed to the selection and neighbours kept.
void ReportNeighbours(benchmark::State& state, int64_t runs, int64_t candidates, int64_t kept)
{
    state.SetItemsProcessed(runs * kAgents);
    state.counters["agents"] = kAgents;
    state.counters["candidates_per_agent"] = double(candidates) / double(runs * kAgents);
    state.counters["neighbours_per_agent"] = double(kept) / double(runs * kAgents);
}

NeighbourCandidate CandidateOf(CrowdHandle h, const CrowdAgentSlot& a)
{
    return NeighbourCandidate{h, a.position, a.velocity, a.params.radius};
}

// The crowd's search: the grid filled with every agent's swept box (cell size their mean), then per agent
// the 64 nearest-first candidates of its reach.
void BM_GridNeighbours(benchmark::State& state)
{
    const DenseCrowd& d = TheMovingSquare();
    std::vector<CrowdAgentSlot> agents;
    for (CrowdHandle h : d.agents)
        agents.push_back(*d.crowd.GetAgentSlot(h));
    const float horizon = d.crowd.GetTimeHorizon();
    NeighbourGrid grid;
    grid.Init(kAgents * 16);
    int64_t runs = 0, candidates = 0, kept = 0;
    for (auto _ : state)
    {
        grid.Clear();
        float sx = 0.0f, sz = 0.0f;
        for (const CrowdAgentSlot& a : agents)
        {
            sx += 2.0f * a.params.radius + std::fabs(a.velocity.x) * horizon;
            sz += 2.0f * a.params.radius + std::fabs(a.velocity.z) * horizon;
        }
        grid.SetCellSize(std::max(1.0f, sx / kAgents), std::max(1.0f, sz / kAgents));
        for (size_t i = 0; i < agents.size(); ++i)
        {
            const Vector3f& p = agents[i].position;
            const Vector3f q = p + agents[i].velocity * horizon;
            const float r = agents[i].params.radius;
            grid.Add(d.agents[i], std::min(p.x, q.x) - r, std::min(p.z, q.z) - r, std::max(p.x, q.x) + r,
                     std::max(p.z, q.z) + r);
        }
        for (size_t i = 0; i < agents.size(); ++i)
        {
            CrowdAgentSlot& a = agents[i];
            const float reach = a.params.radius + a.params.maxSpeed * horizon;
            CrowdHandle found[64];
            const int n = grid.Query(a.position.x - reach, a.position.z - reach, a.position.x + reach,
                                     a.position.z + reach, found, 64);
            NeighbourCandidate list[64];
            int count = 0;
            for (int c = 0; c < n; ++c)
                if (found[c] != d.agents[i])
                {
                    const size_t other = size_t(CrowdHandleIndex(found[c]));
                    list[count++] = CandidateOf(found[c], agents[other]);
                }
            candidates += count;
            kept += SelectNeighbours(a, list, count, horizon);
        }
        ++runs;
    }
    ReportNeighbours(state, runs, candidates, kept);
}

// Every other agent is a candidate.
void BM_AllPairsNeighbours(benchmark::State& state)
{
    const DenseCrowd& d = TheMovingSquare();
    std::vector<CrowdAgentSlot> agents;
    for (CrowdHandle h : d.agents)
        agents.push_back(*d.crowd.GetAgentSlot(h));
    const float horizon = d.crowd.GetTimeHorizon();
    std::vector<NeighbourCandidate> list(agents.size());
    int64_t runs = 0, candidates = 0, kept = 0;
    for (auto _ : state)
    {
        for (size_t i = 0; i < agents.size(); ++i)
        {
            int count = 0;
            for (size_t j = 0; j < agents.size(); ++j)
                if (j != i)
                    list[size_t(count++)] = CandidateOf(d.agents[j], agents[j]);
            candidates += count;
            kept += SelectNeighbours(agents[i], list.data(), count, horizon);
        }
        ++runs;
    }
    ReportNeighbours(state, runs, candidates, kept);
}

// What both velocity choices count: candidates whose penalty was computed, and the penalty of the choice.
template <typename Choose> void ChooseVelocities(benchmark::State& state, Choose choose)
{
    const DenseCrowd& d = TheMovingSquare();
    const AvoidanceParams& params = d.crowd.GetAvoidanceParams(4);
    const float horizon = d.crowd.GetTimeHorizon();
    AvoidanceSampler sampler;
    sampler.Init();
    // Agents held still (at their goals) have no choice to make: left out on both sides.
    std::vector<CrowdHandle> choosing;
    for (CrowdHandle h : d.agents)
        if (d.crowd.GetAgentSlot(h)->desiredSpeed >= 0.00001f)
            choosing.push_back(h);
    int64_t runs = 0, evaluated = 0;
    double penalty = 0.0;
    for (auto _ : state)
    {
        for (CrowdHandle h : choosing)
        {
            const CrowdAgentSlot& a = *d.crowd.GetAgentSlot(h);
            d.crowd.FillAvoidanceSampler(h, sampler);
            const Vector3f v = choose(sampler, a, params, horizon, evaluated);
            // Weighed the same way on both sides.
            sampler.Prepare(params, a.desiredSpeed, horizon);
            penalty += sampler.CandidatePenalty(v, a.velocity, a.desiredVelocity);
        }
        ++runs;
    }
    const double choices = double(runs) * double(choosing.size());
    state.SetItemsProcessed(runs * int64_t(choosing.size()));
    state.counters["agents"] = double(choosing.size());
    state.counters["candidates_per_agent"] = double(evaluated) / choices;
    state.counters["chosen_penalty"] = penalty / choices;
}

void BM_AdaptiveSampling(benchmark::State& state)
{
    ChooseVelocities(state,
                     [](AvoidanceSampler& s, const CrowdAgentSlot& a, const AvoidanceParams& params, float horizon,
                        int64_t& evaluated)
                     {
                         int n = 0;
                         const Vector3f v =
                             s.Sample(a.velocity, a.desiredVelocity, params, a.desiredSpeed, horizon, &n);
                         evaluated += n;
                         return v;
                     });
}

// The desired velocity and 8 rings of 24 directions over the whole speed disc, the lowest penalty winning.
void BM_FixedSampling(benchmark::State& state)
{
    ChooseVelocities(state,
                     [](AvoidanceSampler& s, const CrowdAgentSlot& a, const AvoidanceParams& params, float horizon,
                        int64_t& evaluated)
                     {
                         s.Prepare(params, a.desiredSpeed, horizon);
                         Vector3f best = a.desiredVelocity;
                         float bestPenalty = s.CandidatePenalty(best, a.velocity, a.desiredVelocity);
                         ++evaluated;
                         for (int ring = 1; ring <= kFixedRings; ++ring)
                             for (int k = 0; k < kFixedDirections; ++k)
                             {
                                 const float speed = a.desiredSpeed * float(ring) / kFixedRings;
                                 const float angle = 6.2831853f * float(k) / kFixedDirections;
                                 const Vector3f c(speed * std::cos(angle), 0, speed * std::sin(angle));
                                 const float p = s.CandidatePenalty(c, a.velocity, a.desiredVelocity);
                                 ++evaluated;
                                 if (p < bestPenalty)
                                 {
                                     bestPenalty = p;
                                     best = c;
                                 }
                             }
                         return best;
                     });
}

// Without a job system the crowd runs its ranges on the calling thread: both sides use one core.
BENCHMARK(BM_CrowdUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrowdDenseUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridNeighbours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllPairsNeighbours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AdaptiveSampling)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FixedSampling)->Unit(benchmark::kMicrosecond);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_PlainLoop",
                                "BM_CrowdUpdate",
                                {"agents",
                                 "updates/iteration",
                                 {"corners_per_agent", 1e-6},
                                 {"shortened_per_update", 1e-6},
                                 {"walked_per_agent", 1e-4},
                                 "items"}},
                               {"BM_AllPairsNeighbours", "BM_GridNeighbours", {"agents", "items"}},
                               {"BM_FixedSampling", "BM_AdaptiveSampling", {"agents", "items"}}},
                     .work = {"neighbours_per_agent", "candidates_per_agent"})
