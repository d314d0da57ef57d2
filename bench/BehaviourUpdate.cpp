// The Update walk of the behaviour manager over 10,000 behaviours, against a plain loop of virtual calls
// over the same behaviours.

#include <memory>
#include <vector>

#include "bench/BenchmarkMain.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"

namespace
{
class BenchBehaviour : public Behaviour
{
    ZORVA_DECLARE_OBJECT(BenchBehaviour, Behaviour)
public:
    // The node is handed this behaviour at construction, so the fixture can link it straight into
    // a manager's list.
    BenchBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), node(this) {}
    void Update() override { ++updates; }

    BehaviourListNode node;
    int updates = 0;

protected:
    // Both hooks stay empty because Behaviours links the nodes itself, into its own manager.
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
} // namespace

ZORVA_IMPLEMENT_OBJECT(BenchBehaviour, 900900, kTypeNoFlags)

namespace
{
const int kBehaviourCount = 10000;

struct Behaviours
{
    Behaviours()
    {
        GetMemoryManager().EnsureMainThreadInitialized();
        // Every fourth behaviour gets order -10: 2,500 of them, against 7,500 at order 0.
        for (int i = 0; i < kBehaviourCount; ++i)
        {
            all.push_back(std::make_unique<BenchBehaviour>(kMemBaseObject, kCreateObjectDefault));
            // A few execution orders, as scripts use in practice.
            manager.LinkIntoOrderList(all.back()->node, i % 4 == 0 ? -10 : 0);
        }
    }

    // Declared before the behaviours so that it is destroyed after them and their nodes.
    BehaviourManager manager;
    // Held by pointer, so a behaviour and its node keep their address while the vector grows.
    std::vector<std::unique_ptr<BenchBehaviour>> all;
};

// Built on the first call and shared, so both benchmarks update the same objects.
Behaviours& Shared()
{
    static Behaviours behaviours;
    return behaviours;
}

void BM_BehaviourManagerUpdate(benchmark::State& state)
{
    Behaviours& behaviours = Shared();
    for (auto _ : state)
        behaviours.manager.Update();
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}
BENCHMARK(BM_BehaviourManagerUpdate);

void BM_PlainVirtualCalls(benchmark::State& state)
{
    // The pointers are gathered in creation order, outside the timed loop.
    Behaviours& behaviours = Shared();
    std::vector<Behaviour*> pointers;
    for (auto& behaviour : behaviours.all)
        pointers.push_back(behaviour.get());
    for (auto _ : state)
    {
        for (Behaviour* behaviour : pointers)
            behaviour->Update();
        // Makes the compiler treat the counter writes as observed, so it cannot drop or merge them
        // across iterations.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}
BENCHMARK(BM_PlainVirtualCalls);
} // namespace

// The plain loop is the baseline: a ratio of 0.5 means the manager updates half as many behaviours
// per second.
ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_PlainVirtualCalls", "BM_BehaviourManagerUpdate"}}, .same = {"items"})
