// Deleting 10,000 loaded assets: the main thread's time when they go to the batch-delete thread, and a
// whole unused-asset collection (half of them referenced by scene components), against destroying the
// same assets one by one on the main thread. Each side counts, untimed after its work, the assets whose instance
// IDs no longer find an object; the batch counts the batches it committed, the collection the assets it reported
// unloaded and the held assets it deleted (none may be).

#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "bench/BenchmarkMain.h"

// An asset with some memory of its own, so deleting it costs what a small real asset costs.
class BenchAsset : public Object
{
    ZORVA_DECLARE_OBJECT(BenchAsset, Object)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    BenchAsset(MemLabelId label, ObjectCreationMode mode) : Object(label, mode), m_Data(kMemDefault)
    {
        m_Data.resize_uninitialized(64);
    }
    dynamic_array<float> m_Data;
};
template <class TransferFunction> void BenchAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(BenchAsset)
ZORVA_IMPLEMENT_OBJECT(BenchAsset, 900920, kTypeNoFlags)

// A scene component holding one asset.
class BenchHolder : public Component
{
    ZORVA_DECLARE_OBJECT(BenchHolder, Component)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    BenchHolder(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    PPtr<Object> m_Asset;
};
template <class TransferFunction> void BenchHolder::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Asset, "m_Asset");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(BenchHolder)
ZORVA_IMPLEMENT_OBJECT(BenchHolder, 900921, kTypeNoFlags)

namespace
{
const int kAssetCount = 10000;

struct Engine
{
    Engine()
    {
        BringUpObjectModel([] {
            RegisterClass_BenchAsset("Bench");
            RegisterClass_BenchHolder("Bench");
        });
    }
};

void EnsureEngine()
{
    static Engine engine;
}

std::vector<InstanceID> MakeAssets(int count)
{
    std::vector<InstanceID> ids;
    ids.reserve(count);
    for (int i = 0; i < count; ++i)
    {
        BenchAsset* asset = CreateObjectFromCode<BenchAsset>();
        asset->SetIsPersistent(true);
        ids.push_back(asset->GetInstanceID());
    }
    return ids;
}

// The assets of ids, from first in steps of step, whose instance IDs no longer find an object.
int64_t Gone(const std::vector<InstanceID>& ids, size_t first = 0, size_t step = 1)
{
    int64_t gone = 0;
    for (size_t i = first; i < ids.size(); i += step)
        gone += Object::IDToPointer(ids[i]) == nullptr ? 1 : 0;
    return gone;
}

void BM_DestroyOneByOne(benchmark::State& state)
{
    EnsureEngine();
    int64_t deleted = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::vector<InstanceID> ids = MakeAssets(kAssetCount);
        state.ResumeTiming();
        for (InstanceID id : ids)
            DestroyObjectByInstanceID(id, false);
        state.PauseTiming();
        deleted += Gone(ids);
        state.ResumeTiming();
    }
    state.counters["deleted"] = double(deleted);
    state.SetItemsProcessed(deleted);
}
BENCHMARK(BM_DestroyOneByOne)->Unit(benchmark::kMillisecond);

void BM_BatchDeleteMainThread(benchmark::State& state)
{
    EnsureEngine();
    StartBatchDeleteThread();
    int64_t batches = 0, deleted = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::vector<InstanceID> ids = MakeAssets(kAssetCount);
        state.ResumeTiming();
        batches += int64_t(BatchDeleteObjects(ids.data(), ids.size()));
        state.PauseTiming();
        WaitForBatchDeletes();
        deleted += Gone(ids);
        state.ResumeTiming();
    }
    StopBatchDeleteThread();
    state.counters["deleted"] = double(deleted);
    state.SetItemsProcessed(deleted);
    state.counters["batches"] = double(batches);
}
BENCHMARK(BM_BatchDeleteMainThread)->Unit(benchmark::kMillisecond);

// 20,000 assets, every other one held by a component: the collection deletes 10,000.
void BM_UnloadUnusedAssets(benchmark::State& state)
{
    EnsureEngine();
    StartBatchDeleteThread();
    int64_t unloaded = 0, deleted = 0, heldDeleted = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::vector<InstanceID> ids = MakeAssets(kAssetCount * 2);
        std::vector<BenchHolder*> holders;
        for (size_t i = 0; i < ids.size(); i += 2)
        {
            BenchHolder* holder = CreateObjectFromCode<BenchHolder>();
            holder->m_Asset = PPtr<Object>::FromInstanceID(ids[i]);
            holders.push_back(holder);
        }
        state.ResumeTiming();
        unloaded += UnloadUnusedAssetsImmediate(true, false);
        state.PauseTiming();
        WaitForBatchDeletes();
        deleted += Gone(ids, 1, 2);
        heldDeleted += Gone(ids, 0, 2);
        for (BenchHolder* holder : holders)
            DestroyObjectByInstanceID(holder->GetInstanceID(), false);
        for (size_t i = 0; i < ids.size(); i += 2)
            DestroyObjectByInstanceID(ids[i], false);
        state.ResumeTiming();
    }
    StopBatchDeleteThread();
    state.counters["deleted"] = double(deleted);
    state.SetItemsProcessed(deleted);
    state.counters["unloaded"] = double(unloaded);
    state.counters["held deleted"] = double(heldDeleted);
}
BENCHMARK(BM_UnloadUnusedAssets)->Unit(benchmark::kMillisecond);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_DestroyOneByOne", "BM_BatchDeleteMainThread"},
                               {"BM_DestroyOneByOne", "BM_UnloadUnusedAssets"}},
                     .same = {"deleted/iteration"}, .work = {"batches"}, .equal = {{"unloaded", "deleted"}},
                     .zero = {"held deleted"});
