// Instance IDs for every object of a 10,000-object file: one remapper table insertion per object against
// the preallocated range, where each ID is first + 2 x local identifier. Each side counts the IDs it was given
// (none may be 0); the range's side also those that are where the range puts them.

#include "bench/BenchmarkMain.h"
#include "Runtime/Serialize/Remapper.h"

namespace
{
constexpr int kObjects = 10000;

void TableIDsPerObject(benchmark::State& state)
{
    int64_t given = 0;
    for (auto _ : state)
    {
        Remapper remapper;
        for (int64_t id = 1; id <= kObjects; ++id)
            given += remapper.GetOrCreateInstanceID({3, id}) != kInstanceIDNone ? 1 : 0;
    }
    state.counters["IDs"] = double(given);
    state.SetItemsProcessed(given);
}
BENCHMARK(TableIDsPerObject);

void PreallocatedRange(benchmark::State& state)
{
    int64_t given = 0, inRange = 0;
    for (auto _ : state)
    {
        Remapper remapper;
        InstanceID first = 0;
        InstanceID last = 0;
        remapper.PreallocateRange(kObjects, 3, first, last);
        for (int64_t id = 1; id <= kObjects; ++id)
        {
            const InstanceID instanceID = remapper.GetOrCreateInstanceID({3, id});
            given += instanceID != kInstanceIDNone ? 1 : 0;
            inRange += instanceID == first + 2 * InstanceID(id) ? 1 : 0;
        }
        remapper.ClearPreallocatedRange();
    }
    state.counters["IDs"] = double(given);
    state.counters["IDs in range"] = double(inRange);
    state.SetItemsProcessed(given);
}
BENCHMARK(PreallocatedRange);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"TableIDsPerObject", "PreallocatedRange"}}, .same = {"IDs/iteration"},
                     .equal = {{"IDs in range", "IDs"}})
