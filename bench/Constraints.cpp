// The constraint manager's frame against a plain loop doing the same constraint work. The scene: 1,000
// position and 1,000 rotation constraints on unrelated root objects, each with two of 64 source objects (one
// batch), and 200 chains of five position constraints, each following the one before (five batches).
// Every iteration first moves and turns the 64 sources and the chains' heads (the same code on both sides),
// then the manager orders, sets up, evaluates in jobs and writes back; the baseline computes the same
// weighted world positions and incremental shortest-path rotation blends and writes them with the Transform
// setters, chains in dependency order. Items are constraints; process CPU time and real time, since the
// manager's jobs run on worker threads, whose count the manager's side takes as its argument. Both sides
// print the constraints and the targets one more frame moved, which must agree.

#include "Modules/Animation/Constraints/ConstraintManager.h"
#include "Modules/Animation/Constraints/PositionConstraint.h"
#include "Modules/Animation/Constraints/RotationConstraint.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "bench/JobBench.h"

#include <cmath>
#include <vector>

namespace
{
constexpr int kSourceCount = 64;
constexpr int kUnrelatedPairs = 1000;
constexpr int kChains = 200;
constexpr int kChainLength = 5;
constexpr int kConstraintCount = 2 * kUnrelatedPairs + kChains * kChainLength;

struct Follower
{
    Transform* target;
    Transform* sources[2];
    float weights[2];
};

struct Scene
{
    std::vector<Transform*> sources;
    std::vector<Transform*> heads;
    std::vector<Follower> positions;
    std::vector<Follower> rotations;
    // Chain links in dependency order: each follows its source with weight 1.
    std::vector<Follower> chainLinks;
    std::vector<IConstraint*> constraints;

    static Scene& Get()
    {
        static Scene scene;
        if (scene.sources.empty())
            scene.Build();
        return scene;
    }

    static Transform& Place(const char* name, const Vector3f& position)
    {
        GameObject& go = CreateGameObject(name, "Transform", static_cast<const char*>(nullptr));
        go.GetTransformPtr()->SetLocalPosition(position);
        return *go.GetTransformPtr();
    }

    template <class T> T& Constrain(Transform& target, Transform* const* from, const float* weights, int count)
    {
        T& c = *static_cast<T*>(
            AddComponent(target.GetGameObject(), TypeOf<T>(), nullptr, static_cast<core::string*>(nullptr)));
        for (int i = 0; i < count; ++i)
        {
            ConstraintSource source;
            source.sourceTransform = from[i];
            source.weight = weights[i];
            c.AddSource(source);
        }
        c.SetActive(true);
        constraints.push_back(&c);
        return c;
    }

    void Build()
    {
        BringUpObjectModel();
        for (int i = 0; i < kSourceCount; ++i)
            sources.push_back(&Place("Source", Vector3f(float(i), 0, 0)));
        for (int i = 0; i < kUnrelatedPairs; ++i)
        {
            Follower p{&Place("Positioned", Vector3f(0, float(i), 0)),
                       {sources[size_t(i % kSourceCount)], sources[size_t((i * 7 + 3) % kSourceCount)]},
                       {1.0f, 0.5f + float(i % 3)}};
            Constrain<PositionConstraint>(*p.target, p.sources, p.weights, 2);
            positions.push_back(p);
            Follower r{&Place("Turned", Vector3f(0, 0, float(i))),
                       {sources[size_t((i * 3 + 1) % kSourceCount)], sources[size_t((i * 5 + 2) % kSourceCount)]},
                       {2.0f, 1.0f}};
            Constrain<RotationConstraint>(*r.target, r.sources, r.weights, 2);
            rotations.push_back(r);
        }
        for (int c = 0; c < kChains; ++c)
        {
            Transform* previous = &Place("Head", Vector3f(float(c), 1, 1));
            heads.push_back(previous);
            for (int k = 0; k < kChainLength; ++k)
            {
                Follower link{&Place("Link", Vector3f(0, 0, 0)), {previous, nullptr}, {1.0f, 0.0f}};
                Constrain<PositionConstraint>(*link.target, link.sources, link.weights, 1);
                chainLinks.push_back(link);
                previous = link.target;
            }
        }
    }

    // The same on both sides: every source moves and turns, every chain head moves.
    void MoveSources(int frame)
    {
        const float t = float(frame % 1000) * 0.01f;
        for (size_t i = 0; i < sources.size(); ++i)
        {
            sources[i]->SetPosition(Vector3f(float(i) + std::sin(t), std::cos(t + float(i)), t));
            const float half = 0.5f * (t + float(i) * 0.1f);
            sources[i]->SetRotation(Quaternionf(0, std::sin(half), 0, std::cos(half)));
        }
        for (size_t i = 0; i < heads.size(); ++i)
            heads[i]->SetPosition(Vector3f(float(i), std::sin(t), t));
    }
};

// How many targets one more frame moved or turned.
template <class Pass> double TargetsChangedBy(Scene& scene, int frame, const Pass& pass)
{
    std::vector<Transform*> targets;
    for (const std::vector<Follower>* list : {&scene.positions, &scene.rotations, &scene.chainLinks})
        for (const Follower& f : *list)
            targets.push_back(f.target);
    std::vector<std::pair<Vector3f, Quaternionf>> before;
    for (Transform* t : targets)
        before.emplace_back(t->GetLocalPosition(), t->GetLocalRotation());
    scene.MoveSources(frame);
    pass();
    double changed = 0;
    for (size_t i = 0; i < targets.size(); ++i)
        changed +=
            targets[i]->GetLocalPosition() == before[i].first && targets[i]->GetLocalRotation() == before[i].second ? 0
                                                                                                                    : 1;
    return changed;
}

int BatchCount()
{
    dynamic_array<ConstraintBatch> batches(kMemTempAlloc);
    GetConstraintManager()->CollectBatches(batches);
    return int(batches.size());
}

void BM_ConstraintManager(benchmark::State& state)
{
    Scene& scene = Scene::Get();
    jobbench::UseWorkers(state);
    ConstraintManager& manager = *GetConstraintManager();
    int frame = 0;
    for (auto _ : state)
    {
        scene.MoveSources(++frame);
        manager.Update();
    }
    Keep(scene.chainLinks.back().target->GetPosition());
    state.counters["batches"] = double(BatchCount());
    state.counters["workers"] = double(GetJobQueueThreadCount());
    jobbench::ShowCounts(state, {{"constraints", double(scene.constraints.size())},
                                 {"changed", TargetsChangedBy(scene, frame + 1, [&] { manager.Update(); })}});
    state.SetItemsProcessed(state.iterations() * kConstraintCount);
}
BENCHMARK(BM_ConstraintManager)
    ->Apply(jobbench::WorkerCounts)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

Vector3f WeightedPosition(const Follower& f, int count)
{
    Vector3f sum(0, 0, 0);
    float total = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        sum = sum + f.sources[i]->GetPosition() * f.weights[i];
        total += f.weights[i];
    }
    return sum * (1.0f / total);
}

// Each source blends in by its share of the weight so far, along the shorter way.
Quaternionf BlendedRotation(const Follower& f)
{
    Quaternionf q = f.sources[0]->GetRotation();
    float total = f.weights[0];
    for (int i = 1; i < 2; ++i)
    {
        total += f.weights[i];
        const float t = f.weights[i] / total;
        Quaternionf b = f.sources[i]->GetRotation();
        if (Dot(q, b) < 0.0f)
            b = -b;
        q = q + (b - q) * t;
        q = q * (1.0f / std::sqrt(Dot(q, q)));
    }
    return q;
}

void PlainPass(Scene& scene)
{
    for (const Follower& f : scene.positions)
        f.target->SetPosition(WeightedPosition(f, 2));
    for (const Follower& f : scene.rotations)
        f.target->SetRotation(BlendedRotation(f));
    for (const Follower& f : scene.chainLinks)
        f.target->SetPosition(WeightedPosition(f, 1));
}

// The largest difference between the manager's results and the loop's for one frame of source moves.
float LargestDifference(Scene& scene)
{
    scene.MoveSources(0);
    GetConstraintManager()->Update();
    std::vector<Vector3f> positions;
    std::vector<Quaternionf> rotations;
    for (const std::vector<Follower>* list : {&scene.positions, &scene.chainLinks})
        for (const Follower& f : *list)
            positions.push_back(f.target->GetPosition());
    for (const Follower& f : scene.rotations)
        rotations.push_back(f.target->GetRotation());
    PlainPass(scene);
    float largest = 0.0f;
    size_t p = 0;
    for (const std::vector<Follower>* list : {&scene.positions, &scene.chainLinks})
        for (const Follower& f : *list)
            largest = std::fmax(largest, Magnitude(f.target->GetPosition() - positions[p++]));
    for (size_t r = 0; r < rotations.size(); ++r)
        largest = std::fmax(largest, 1.0f - std::fabs(Dot(rotations[r], scene.rotations[r].target->GetRotation())));
    return largest;
}

void BM_PlainConstraintLoop(benchmark::State& state)
{
    Scene& scene = Scene::Get();
    const float difference = LargestDifference(scene);
    if (!(difference < 1e-3f))
    {
        state.SkipWithError("the loop's results differ from the manager's");
        return;
    }
    // The manager's constraints stay out of the way.
    for (IConstraint* c : scene.constraints)
        c->SetActive(false);
    int frame = 0;
    for (auto _ : state)
    {
        scene.MoveSources(++frame);
        PlainPass(scene);
    }
    Keep(scene.chainLinks.back().target->GetPosition());
    jobbench::ShowCounts(state, {{"constraints", double(scene.constraints.size())},
                                 {"changed", TargetsChangedBy(scene, frame + 1, [&] { PlainPass(scene); })}});
    for (IConstraint* c : scene.constraints)
        c->SetActive(true);
    state.counters["difference"] = double(difference);
    state.SetItemsProcessed(state.iterations() * kConstraintCount);
}
BENCHMARK(BM_PlainConstraintLoop)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
} // namespace

ZORVA_JOB_BENCHMARK_MAIN(.pairs = {{"BM_PlainConstraintLoop", "BM_ConstraintManager"}},
                         .same = {"constraints", "changed"});
