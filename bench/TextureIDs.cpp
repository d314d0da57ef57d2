// Texture IDs on the hot paths of binding and upload: a resource-map lookup against a standard hash map
// behind a mutex (what a locked map would cost), and an ID create/free pair with its counting lock against
// the same pair on a bare handle manager. Each side counts the resources its look-ups found (by the sum of
// their addresses' offsets into the table of resources), or the IDs it was given (a texture ID is never 0, a
// handle one the manager made).

#include "Runtime/GfxDevice/TextureIDs.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/Utilities/HandleManager.h"
#include "bench/BenchmarkMain.h"

#include <cstdint>
#include <mutex>
#include <random>
#include <unordered_map>
#include <vector>

namespace
{
constexpr uint32_t kResources = 4096;

std::vector<uint32_t> MakeLookups()
{
    std::mt19937 random(99);
    std::vector<uint32_t> ids(kResources);
    for (uint32_t& id : ids)
        id = 11 + random() % kResources;
    return ids;
}

// The sum of the found resources' offsets from the table's start, over the iterations: a look-up that found
// nothing adds the table's whole address below 0, which no sum of offsets matches.
void ReportFound(benchmark::State& state, uint64_t total, uintptr_t table, size_t lookups)
{
    const uint64_t offsets = total - uint64_t(state.iterations()) * lookups * table;
    state.counters["offset sum"] = double(offsets);
    state.SetItemsProcessed(state.iterations() * lookups);
}

void ReportIDs(benchmark::State& state, int64_t given)
{
    state.counters["IDs"] = double(given);
    state.SetItemsProcessed(given);
}

void ResourceMapGetResource(benchmark::State& state)
{
    GfxResourceIDMap map;
    static int dummy[kResources + 11];
    for (uint32_t id = 11; id < kResources + 11; ++id)
        map.SetResource(id, &dummy[id]);
    const std::vector<uint32_t> ids = MakeLookups();
    uint64_t total = 0;
    for (auto _ : state)
    {
        uintptr_t sum = 0;
        for (uint32_t id : ids)
            sum += reinterpret_cast<uintptr_t>(map.GetResource(id));
        Keep(sum);
        total += sum;
    }
    ReportFound(state, total, reinterpret_cast<uintptr_t>(dummy), ids.size());
}
BENCHMARK(ResourceMapGetResource);

void LockedHashMapLookup(benchmark::State& state)
{
    std::unordered_map<uint32_t, void*> map;
    std::mutex mutex;
    static int dummy[kResources + 11];
    for (uint32_t id = 11; id < kResources + 11; ++id)
        map[id] = &dummy[id];
    const std::vector<uint32_t> ids = MakeLookups();
    uint64_t total = 0;
    for (auto _ : state)
    {
        uintptr_t sum = 0;
        for (uint32_t id : ids)
        {
            std::lock_guard<std::mutex> lock(mutex);
            auto found = map.find(id);
            sum += reinterpret_cast<uintptr_t>(found != map.end() ? found->second : nullptr);
        }
        Keep(sum);
        total += sum;
    }
    ReportFound(state, total, reinterpret_cast<uintptr_t>(dummy), ids.size());
}
BENCHMARK(LockedHashMapLookup);

void TextureIDCreateFree(benchmark::State& state)
{
    int64_t given = 0;
    for (auto _ : state)
    {
        TextureID id = CreateTextureID();
        Keep(id);
        given += id != 0 ? 1 : 0;
        FreeTextureID(id);
    }
    ReportIDs(state, given);
}
BENCHMARK(TextureIDCreateFree);

void BareHandleCreateFree(benchmark::State& state)
{
    HandleManager handles;
    handles.SetReuseDelay(1024);
    int64_t given = 0;
    for (auto _ : state)
    {
        uint32_t handle = handles.Allocate();
        Keep(handle);
        // Handles count from 0: one the manager has made is below its count.
        given += handle < handles.GetHandleCount() ? 1 : 0;
        handles.Free(handle);
    }
    ReportIDs(state, given);
}
BENCHMARK(BareHandleCreateFree);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"LockedHashMapLookup", "ResourceMapGetResource", {"offset sum/iteration"}},
                               {"BareHandleCreateFree", "TextureIDCreateFree", {"IDs/iteration"}}})
