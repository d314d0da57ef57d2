// Blend-state lookups as the Metal device makes them on every state change: CreateBlendState hits in the state
// cache (a shared-lock double cache) from four threads, against a standard hash map behind a shared mutex
// holding the same descriptions, in one run. Both sides hold one object per description and must find the
// same number of distinct objects.

#include "Runtime/GfxDevice/utilities/GfxDeviceStateCache.h"
#include "bench/BenchmarkMain.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

namespace
{
// Both caches are filled with the same 48 descriptions before timing, so the timed lookups from
// the four threads are hits. After its loop each thread repeats the lookups through CountDistinct,
// which checks that every description led to an object of its own.
constexpr int64_t kDescriptions = 48;

std::vector<BlendStateDesc> MakeDescriptions()
{
    std::vector<BlendStateDesc> descriptions;
    for (int64_t i = 0; i < kDescriptions; ++i)
    {
        BlendStateDesc desc = BlendStateDesc::Default();
        // Source and destination factors are the remainder and quotient of i by 11, so no two
        // descriptions are equal: 12 gives 1 and 1, 47 gives 3 and 4.
        desc.targets[0].srcColorBlend = uint8_t(i % 11);
        desc.targets[0].dstColorBlend = uint8_t(i / 11);
        desc.alphaToCoverage = uint8_t(i & 1);
        descriptions.push_back(desc);
    }
    return descriptions;
}

GfxDeviceStateCache& FilledStateCache()
{
    // A function-local static is initialized once even when the four threads arrive together; the
    // others wait until the cache is filled.
    static GfxDeviceStateCache* cache = []
    {
        GfxDeviceStateCache* c = new GfxDeviceStateCache();
        for (const BlendStateDesc& desc : MakeDescriptions())
            c->CreateBlendState(desc);
        return c;
    }();
    return *cache;
}

struct BlendHash
{
    size_t operator()(const BlendStateDesc& desc) const { return GfxGenericHash<BlendStateDesc>()(desc); }
};
struct BlendEqual
{
    bool operator()(const BlendStateDesc& a, const BlendStateDesc& b) const
    {
        // Compares whole objects byte by byte, so any padding would count as well. The
        // descriptions all start from Default and change the same three fields.
        return std::memcmp(&a, &b, sizeof(a)) == 0;
    }
};

// What a locked cache would be: the map's lookups share the mutex, its inserts own it.
struct LockedBlendStates
{
    std::unordered_map<BlendStateDesc, std::unique_ptr<BlendStateDesc>, BlendHash, BlendEqual> map;
    std::shared_mutex mutex;

    // Looks up under the shared lock first, so hits from several threads can overlap, and takes
    // the exclusive lock only on a miss. The returned pointer stays good when the map rehashes,
    // because the map holds a unique_ptr to the object and entries are not erased.
    const BlendStateDesc* CreateBlendState(const BlendStateDesc& desc)
    {
        {
            // The inner scope releases this lock before the exclusive one is taken. A shared_mutex
            // cannot be upgraded, and a thread still holding its shared lock would block itself.
            std::shared_lock<std::shared_mutex> read(mutex);
            auto found = map.find(desc);
            if (found != map.end())
                return found->second.get();
        }
        std::unique_lock<std::shared_mutex> write(mutex);
        // Another thread may have inserted the same description between the two locks. operator[]
        // then finds that entry; otherwise it adds a null pointer, and only a null one is filled,
        // so each description keeps a single object.
        std::unique_ptr<BlendStateDesc>& state = map[desc];
        if (state == nullptr)
            state = std::make_unique<BlendStateDesc>(desc);
        return state.get();
    }
};

LockedBlendStates& FilledLockedStates()
{
    static LockedBlendStates* locked = []
    {
        LockedBlendStates* l = new LockedBlendStates();
        for (const BlendStateDesc& desc : MakeDescriptions())
            l->CreateBlendState(desc);
        return l;
    }();
    return *locked;
}

template <class Lookup>
void CountDistinct(benchmark::State& state, const std::vector<BlendStateDesc>& descriptions, Lookup lookup)
{
    std::set<const BlendStateDesc*> distinct;
    for (const BlendStateDesc& desc : descriptions)
        distinct.insert(lookup(desc));
    // The library sums plain counters over the threads, so four threads report 192 for both
    // counters. The check below uses this thread's own set and therefore compares with 48.
    state.counters["descriptions"] = double(kDescriptions);
    state.counters["objects"] = double(distinct.size());
    if (int64_t(distinct.size()) != kDescriptions)
        state.SkipWithError("the side does not hold one object per description");
}

void StateCacheBlendHitsFourThreads(benchmark::State& state)
{
    GfxDeviceStateCache& cache = FilledStateCache();
    const std::vector<BlendStateDesc> descriptions = MakeDescriptions();
    for (auto _ : state)
    {
        // Adding up the addresses gives every lookup a use, so none can be dropped as dead code;
        // the sum itself has no meaning and may wrap.
        uintptr_t sum = 0;
        for (const BlendStateDesc& desc : descriptions)
            sum += reinterpret_cast<uintptr_t>(cache.CreateBlendState(Opaque(desc)));
        Keep(sum);
    }
    state.SetItemsProcessed(state.iterations() * kDescriptions);
    CountDistinct(state, descriptions, [&cache](const BlendStateDesc& desc) { return cache.CreateBlendState(desc); });
}
// Real time is the measure here because the threads run side by side and may wait on one another.
BENCHMARK(StateCacheBlendHitsFourThreads)->Threads(4)->UseRealTime();

void SharedMutexMapBlendHitsFourThreads(benchmark::State& state)
{
    LockedBlendStates& locked = FilledLockedStates();
    // Each thread makes its own copy of the descriptions, so the map and its mutex are what the
    // threads share.
    const std::vector<BlendStateDesc> descriptions = MakeDescriptions();
    for (auto _ : state)
    {
        uintptr_t sum = 0;
        for (const BlendStateDesc& desc : descriptions)
            sum += reinterpret_cast<uintptr_t>(locked.CreateBlendState(Opaque(desc)));
        Keep(sum);
    }
    state.SetItemsProcessed(state.iterations() * kDescriptions);
    CountDistinct(state, descriptions, [&locked](const BlendStateDesc& desc) { return locked.CreateBlendState(desc); });
}
BENCHMARK(SharedMutexMapBlendHitsFourThreads)->Threads(4)->UseRealTime();
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"SharedMutexMapBlendHitsFourThreads", "StateCacheBlendHitsFourThreads"}},
                     .same = {"descriptions", "objects", "items"})
