// SetPosition on 100,000 transforms (1,000 trees of 100) followed by one change-dispatch read of the
// changed transforms, against the same writes into a plain array of positions.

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

void BM_TransformSetPositionThenCollectChanges(benchmark::State& state)
{
    Scene& scene = Shared();
    TransformChangeDispatch& dispatch = *TransformChangeDispatch::Get();
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    float x = 0;
    for (auto _ : state)
    {
        x += 1.0f;
        for (Transform* t : scene.transforms)
            t->SetPosition(Vector3f(x, 1.0f, 2.0f));
        Keep(dispatch.GetChangedTransforms(scene.system, changed));
    }
    state.SetItemsProcessed(state.iterations() * kTransformCount);
}
BENCHMARK(BM_TransformSetPositionThenCollectChanges)->Unit(benchmark::kMillisecond);

// The same writes without the read: what the change marks and world-to-parent conversion cost alone.
void BM_TransformSetPositionOnly(benchmark::State& state)
{
    Scene& scene = Shared();
    TransformChangeDispatch& dispatch = *TransformChangeDispatch::Get();
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    float x = 0;
    for (auto _ : state)
    {
        x += 1.0f;
        for (Transform* t : scene.transforms)
            t->SetPosition(Vector3f(x, 1.0f, 2.0f));
        state.PauseTiming();
        dispatch.GetChangedTransforms(scene.system, changed);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTransformCount);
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
    state.SetItemsProcessed(state.iterations() * kTransformCount);
}
BENCHMARK(BM_PlainArrayOfPositions)->Unit(benchmark::kMillisecond);
} // namespace

ZORVA_BENCHMARK_MAIN();
