// Texture IDs on the hot paths of binding and upload: a resource-map lookup against a standard hash map
// behind a mutex (what a locked map would cost), and an ID create/free pair with its counting lock against
// the same pair on a bare handle manager.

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

void ResourceMapGetResource(benchmark::State& state)
{
    GfxResourceIDMap map;
    static int dummy[kResources + 11];
    for (uint32_t id = 11; id < kResources + 11; ++id)
        map.SetResource(id, &dummy[id]);
    const std::vector<uint32_t> ids = MakeLookups();
    for (auto _ : state)
    {
        uintptr_t sum = 0;
        for (uint32_t id : ids)
            sum += reinterpret_cast<uintptr_t>(map.GetResource(id));
        Keep(sum);
    }
    state.SetItemsProcessed(state.iterations() * ids.size());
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
    }
    state.SetItemsProcessed(state.iterations() * ids.size());
}
BENCHMARK(LockedHashMapLookup);

void TextureIDCreateFree(benchmark::State& state)
{
    for (auto _ : state)
    {
        TextureID id = CreateTextureID();
        Keep(id);
        FreeTextureID(id);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TextureIDCreateFree);

void BareHandleCreateFree(benchmark::State& state)
{
    HandleManager handles;
    handles.SetReuseDelay(1024);
    for (auto _ : state)
    {
        uint32_t handle = handles.Allocate();
        Keep(handle);
        handles.Free(handle);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BareHandleCreateFree);
} // namespace

ZORVA_BENCHMARK_MAIN()
