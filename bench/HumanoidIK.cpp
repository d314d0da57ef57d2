// One humanoid evaluation step for a crowd: 200 humanoids of the test rig (each turned its own way, each with
// its own blended pose) retargeted onto their human skeletons and solved with all four goals (position,
// rotation and hint weights) and the look-at. The SSE path against the plain-float path over the same rigs and
// poses, in one run; both print the same counts (which must agree) and a checksum of the solved hands and feet.
// The whole-pose and chain conversions of the skeleton are shared by both paths. The SSE side takes the job
// workers as its argument and solves the crowd in job ranges, as Animators solve theirs; process CPU time is
// counted beside real time.

#include "bench/JobBench.h"

#include "Modules/Animation/kestrane/Tests/KestraneHumanRig.h"
#include "Modules/Animation/kestrane/human/HumanIK.h"
#include "Modules/Animation/kestrane/human/HumanPoseOps.h"
#include "Modules/Animation/kestrane/human/HumanRetarget.h"

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
using namespace kestrane;

constexpr uint32_t kHumanoids = 200;

struct Humanoid
{
    kestranetest::HumanRig rig;
    HumanPose body;
    HumanPose working;
    SkeletonPose* local;
    SkeletonPose* global;
    SkeletonPose* scratch;

    Humanoid(uint32_t index, std::mt19937& random) : rig({}, 0.031f * (float)index)
    {
        rig.Setup();
        local = CreateSkeletonPose(rig.skeleton, rig.allocator);
        global = CreateSkeletonPose(rig.skeleton, rig.allocator);
        scratch = CreateSkeletonPose(rig.skeleton, rig.allocator);
        std::uniform_real_distribution<float> muscle(-0.6f, 0.6f), offset(-0.15f, 0.15f);
        HumanPoseInit(body);
        HumanPoseInit(working);
        for (float& m : body.m_DoFArray)
            m = muscle(random);
        body.m_RootX.t = float3(0.0f, 1.0f, 0.0f);
        body.m_LookAtPosition = float3(offset(random), 1.6f, 2.0f);
        body.m_LookAtWeight = float4(0.5f, 0.4f, 0.8f, 1.0f);
        for (uint32_t g = 0; g < kHumanGoalCount; ++g)
        {
            HumanGoal& goal = body.m_GoalArray[g];
            const float side = g % 2 == 0 ? -1.0f : 1.0f;
            goal.m_X.t = g < kLeftHandGoal ? float3(0.12f * side + offset(random), -0.9f, 0.1f + offset(random))
                                           : float3(0.5f * side + offset(random), 0.3f, 0.2f + offset(random));
            goal.m_X.q = kestranetest::AxisAngle(0.0f, 0.6f, 0.8f, 40.0f * muscle(random));
            goal.m_WeightT = 0.9f;
            goal.m_WeightR = 0.6f;
            goal.m_HintT = float3(side * 0.3f, 0.5f, 0.5f);
            goal.m_HintWeightT = 0.5f;
        }
    }

    template <class Path> void Evaluate()
    {
        HumanPoseToSkeletonPose<Path>(rig.human, body, nullptr, xform(), working, local, global);
        LocalToGlobalPose(rig.skeleton, local, global);
        HumanIKSolve<Path>(rig.human, working, local, global, scratch);
    }
};

struct Crowd
{
    std::vector<std::unique_ptr<Humanoid>> humanoids;

    Crowd()
    {
        std::mt19937 random(228);
        for (uint32_t i = 0; i < kHumanoids; ++i)
            humanoids.emplace_back(new Humanoid(i, random));
    }

    double Checksum() const
    {
        double sum = 0.0;
        for (const auto& h : humanoids)
            for (uint32_t bone : {kLeftHand, kRightHand, kLeftFoot, kRightFoot})
            {
                const xform& x = h->local->m_X[h->rig.Node(bone)];
                sum += x.q.x + x.q.y + x.q.z + x.q.w;
            }
        return sum;
    }
};

Crowd& Shared()
{
    static Crowd crowd;
    return crowd;
}

template <class Path> void Run(benchmark::State& state, bool jobs)
{
    Crowd& crowd = Shared();
    int64_t solved = 0;
    for (auto _ : state)
    {
        if (jobs)
            jobbench::ForEachInRanges(crowd.humanoids.size(), [&](size_t i) { crowd.humanoids[i]->Evaluate<Path>(); });
        else
            for (const auto& h : crowd.humanoids)
                h->Evaluate<Path>();
        Keep(crowd.humanoids.back()->local->m_X[1].q.w);
        solved += int64_t(crowd.humanoids.size());
    }
    state.SetItemsProcessed(state.iterations() * kHumanoids);
    jobbench::ShowCounts(state,
                         {{"humanoids", double(crowd.humanoids.size())},
                          {"goals", kHumanGoalCount},
                          {"nodes", crowd.humanoids.front()->rig.skeleton->m_Count},
                          {"solved_per_frame", state.iterations() > 0 ? double(solved / state.iterations()) : 0.0}});
    state.counters["checksum"] = crowd.Checksum();
}

void RetargetAndSolveScalar(benchmark::State& state)
{
    Run<math::ScalarPath>(state, false);
}

void RetargetAndSolveSimd(benchmark::State& state)
{
    jobbench::UseWorkers(state);
    state.counters["workers"] = double(GetJobQueueThreadCount());
    Run<math::SimdPath>(state, true);
}
} // namespace

BENCHMARK(RetargetAndSolveScalar)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(RetargetAndSolveSimd)
    ->Apply(jobbench::WorkerCounts)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

ZORVA_JOB_BENCHMARK_MAIN(.pairs = {{"RetargetAndSolveScalar", "RetargetAndSolveSimd"}},
                         .same = {"humanoids", "goals", "nodes", "solved_per_frame", {"checksum", 1e-6}});
