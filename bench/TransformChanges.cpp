// SetPosition on 100,000 transforms (1,000 trees of 100) followed by one change-dispatch read of the
// changed transforms, against the same writes into a plain array of positions. Each side counts, after its runs,
// the positions that hold the last value written; the engine's sides also count the changes their reads found.

#include <vector>

#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "bench/BenchmarkMain.h"

namespace
{
const int kTrees = 1000;
const int kPerTree = 100;
const int kTransformCount = kTrees * kPerTree;

// The object model and the job system up, as the player starts them (without graphics).
void StartEngine()
{
    BringUpObjectModel();
    CreateJobSystem();
}

struct Scene
{
    Scene()
    {
        StartEngine();
        TransformChangeDispatch& dispatch = *TransformChangeDispatch::Get();
        system = dispatch.RegisterSystemForType(
            "bench", TypeOf<Transform>(), TransformChangeDispatch::KindBit(TransformChangeDispatch::kTranslation));
        for (int tree = 0; tree < kTrees; ++tree)
        {
            Transform* root = CreateObjectFromCode<Transform>(kDefaultAwakeFromLoad);
            transforms.push_back(root);
            root->SetHierarchyCapacity(kPerTree);
            for (int i = 1; i < kPerTree; ++i)
            {
                Transform* t = CreateObjectFromCode<Transform>(kDefaultAwakeFromLoad);
                t->SetParent(root, Transform::kLocalPositionStays);
                transforms.push_back(t);
            }
        }
        dynamic_array<TransformAccess> drain(kMemTempAlloc);
        dispatch.GetChangedTransforms(system, drain);
    }

    std::vector<Transform*> transforms;
    TransformChangeSystemHandle system;
};

Scene& Shared()
{
    static Scene scene;
    return scene;
}

// The transforms at the last position written, and the changes the reads found.
void ReportTransforms(benchmark::State& state, float x, int64_t changes)
{
    int64_t written = 0;
    for (Transform* t : Shared().transforms)
        written += t->GetPosition() == Vector3f(x, 1.0f, 2.0f) ? 1 : 0;
    state.counters["positions written"] = double(written);
    state.counters["changes"] = double(changes);
    state.SetItemsProcessed(state.iterations() * kTransformCount);
}

void BM_TransformSetPositionThenCollectChanges(benchmark::State& state)
{
    Scene& scene = Shared();
    TransformChangeDispatch& dispatch = *TransformChangeDispatch::Get();
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    // On from where the last run left the transforms, so that every write is a change.
    float x = scene.transforms[0]->GetPosition().x;
    int64_t changes = 0;
    for (auto _ : state)
    {
        x += 1.0f;
        for (Transform* t : scene.transforms)
            t->SetPosition(Vector3f(x, 1.0f, 2.0f));
        changes += dispatch.GetChangedTransforms(scene.system, changed);
    }
    ReportTransforms(state, x, changes);
}
BENCHMARK(BM_TransformSetPositionThenCollectChanges)->Unit(benchmark::kMillisecond);

// The same writes without the read: what the change marks and world-to-parent conversion cost alone.
void BM_TransformSetPositionOnly(benchmark::State& state)
{
    Scene& scene = Shared();
    TransformChangeDispatch& dispatch = *TransformChangeDispatch::Get();
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    // On from where the last run left the transforms, so that every write is a change.
    float x = scene.transforms[0]->GetPosition().x;
    int64_t changes = 0;
    for (auto _ : state)
    {
        x += 1.0f;
        for (Transform* t : scene.transforms)
            t->SetPosition(Vector3f(x, 1.0f, 2.0f));
        state.PauseTiming();
        changes += dispatch.GetChangedTransforms(scene.system, changed);
        state.ResumeTiming();
    }
    ReportTransforms(state, x, changes);
}
BENCHMARK(BM_TransformSetPositionOnly)->Unit(benchmark::kMillisecond);

void BM_PlainArrayOfPositions(benchmark::State& state)
{
    std::vector<Vector3f> positions(kTransformCount, Vector3f::zero);
    float x = 0;
    for (auto _ : state)
    {
        x += 1.0f;
        for (Vector3f& p : positions)
            p = Vector3f(x, 1.0f, 2.0f);
        benchmark::ClobberMemory();
    }
    int64_t written = 0;
    for (const Vector3f& p : positions)
        written += p == Vector3f(x, 1.0f, 2.0f) ? 1 : 0;
    state.counters["positions written"] = double(written);
    state.SetItemsProcessed(state.iterations() * kTransformCount);
}
BENCHMARK(BM_PlainArrayOfPositions)->Unit(benchmark::kMillisecond);
} // namespace

// Every write is a change the next read finds.
ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_PlainArrayOfPositions", "BM_TransformSetPositionOnly"},
                               {"BM_PlainArrayOfPositions", "BM_TransformSetPositionThenCollectChanges"}},
                     .same = {"positions written"}, .equal = {{"changes/iteration", "positions written"}});
