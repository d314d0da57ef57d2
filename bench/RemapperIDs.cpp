// Instance IDs for every object of a 10,000-object file: one remapper table insertion per object against
// the preallocated range, where each ID is first + 2 x local identifier.

#include "bench/BenchmarkMain.h"
#include "Runtime/Serialize/Remapper.h"

namespace
{
constexpr int kObjects = 10000;

void TableIDsPerObject(benchmark::State& state)
{
    for (auto _ : state)
    {
        Remapper remapper;
        for (int64_t id = 1; id <= kObjects; ++id)
            Keep(remapper.GetOrCreateInstanceID({3, id}));
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(TableIDsPerObject);

void PreallocatedRange(benchmark::State& state)
{
    for (auto _ : state)
    {
        Remapper remapper;
        InstanceID first = 0;
        InstanceID last = 0;
        remapper.PreallocateRange(kObjects, 3, first, last);
        for (int64_t id = 1; id <= kObjects; ++id)
            Keep(remapper.GetOrCreateInstanceID({3, id}));
        remapper.ClearPreallocatedRange();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(PreallocatedRange);
} // namespace

ZORVA_BENCHMARK_MAIN()
