// Vertex-declaration lookups on the draw path: lock-free double-cache hits from four threads against a
// standard hash map behind a shared mutex (what a locked cache would cost), and a hit in the device's
// four-entry recent cache against a double-cache hit. Each side sums the values its look-ups returned, or counts
// the look-ups that returned the value of the layout asked for.

#include "Runtime/GfxDevice/utilities/GfxDoubleCache.h"
#include "Runtime/GfxDevice/utilities/RecentVertexDeclarations.h"
#include "bench/BenchmarkMain.h"

#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

namespace
{
// Measures cache hits: both shared caches are filled with the same 48 layouts before a timed loop
// starts, and each benchmark then asks for layouts of equal content that it built itself. ValueOf
// derives a value from the layout alone, so it serves both as the creator for the caches and as
// the expected answer. The double cache and the locked map are function statics shared by the
// benchmark threads, while the recent cache is local to one benchmark.
constexpr uint32_t kLayouts = 48;

VertexChannelsInfo MakeLayout(uint32_t n)
{
    VertexChannelsInfo layout = {};
    layout.channels[0] = {0, 0, 0, 3};
    // The second number alone tells the layouts apart: it runs from 12 to 59 for n from 0 to 47,
    // which fits a byte. For n = 7 the two varying channels are {3, 19, 1, 4} and {0, 1, 2, 2}.
    layout.channels[1] = {static_cast<uint8_t>(n % 4), static_cast<uint8_t>(12 + n), 1, 4};
    layout.channels[3] = {0, static_cast<uint8_t>(n / 4), 2, 2};
    return layout;
}

std::vector<VertexChannelsInfo> MakeLayouts()
{
    std::vector<VertexChannelsInfo> layouts;
    for (uint32_t i = 0; i < kLayouts; ++i)
        layouts.push_back(MakeLayout(i));
    return layouts;
}

typedef GfxDoubleCache<VertexChannelsInfo, uintptr_t> LayoutCache;

uintptr_t ValueOf(const VertexChannelsInfo& layout)
{
    return layout.channels[1].offset * 16u + layout.channels[3].offset;
}

LayoutCache& FilledDoubleCache()
{
    // The static is initialised once even when four threads arrive together; the others wait until
    // the filling is done. The cache is never deleted, so its destructor does not run at exit.
    static LayoutCache* cache = []
    {
        LayoutCache* c = new LayoutCache();
        for (const VertexChannelsInfo& layout : MakeLayouts())
            c->GetOrCreate(layout, &ValueOf);
        return c;
    }();
    return *cache;
}

struct LayoutHash
{
    size_t operator()(const VertexChannelsInfo& layout) const { return GfxGenericHash<VertexChannelsInfo>()(layout); }
};
struct LayoutEqual
{
    bool operator()(const VertexChannelsInfo& a, const VertexChannelsInfo& b) const
    {
        // Compares raw bytes, so channels that MakeLayout leaves at zero take part too. Layouts
        // that are equal here must also hash equally, or the map would miss them.
        return std::memcmp(&a, &b, sizeof(a)) == 0;
    }
};

struct LockedMap
{
    std::unordered_map<VertexChannelsInfo, uintptr_t, LayoutHash, LayoutEqual> map;
    std::shared_mutex mutex;

    uintptr_t GetOrCreate(const VertexChannelsInfo& layout)
    {
        {
            std::shared_lock<std::shared_mutex> read(mutex);
            auto found = map.find(layout);
            if (found != map.end())
                return found->second;
        }
        // The shared lock ends with the block above, since a thread still holding it could not
        // take the exclusive one. Another thread may add the layout in between; emplace then
        // inserts nothing and returns the existing entry.
        std::unique_lock<std::shared_mutex> write(mutex);
        return map.emplace(layout, ValueOf(layout)).first->second;
    }
};

LockedMap& FilledLockedMap()
{
    static LockedMap* locked = []
    {
        LockedMap* m = new LockedMap();
        for (const VertexChannelsInfo& layout : MakeLayouts())
            m->GetOrCreate(layout);
        return m;
    }();
    return *locked;
}

void DoubleCacheHitsFourThreads(benchmark::State& state)
{
    LayoutCache& cache = FilledDoubleCache();
    const std::vector<VertexChannelsInfo> layouts = MakeLayouts();
    uint64_t total = 0;
    for (auto _ : state)
    {
        uintptr_t sum = 0;
        for (const VertexChannelsInfo& layout : layouts)
            sum += *cache.GetOrCreate(layout, &ValueOf);
        Keep(sum);
        total += sum;
    }
    // Summed over the threads, as their iterations are.
    state.counters["value sum"] = double(total);
    state.SetItemsProcessed(state.iterations() * kLayouts);
}
BENCHMARK(DoubleCacheHitsFourThreads)->Threads(4)->UseRealTime();

void SharedMutexMapHitsFourThreads(benchmark::State& state)
{
    LockedMap& locked = FilledLockedMap();
    const std::vector<VertexChannelsInfo> layouts = MakeLayouts();
    uint64_t total = 0;
    for (auto _ : state)
    {
        uintptr_t sum = 0;
        for (const VertexChannelsInfo& layout : layouts)
            sum += locked.GetOrCreate(layout);
        Keep(sum);
        total += sum;
    }
    // Summed over the threads, as their iterations are.
    state.counters["value sum"] = double(total);
    state.SetItemsProcessed(state.iterations() * kLayouts);
}
BENCHMARK(SharedMutexMapHitsFourThreads)->Threads(4)->UseRealTime();

// The recent cache's creator is the double cache itself, as on the device.
struct DoubleCacheDevice
{
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& layout)
    {
        // The value travels as a pointer that is never dereferenced here; RecentDeclarationHit
        // casts it back to an integer to compare.
        return reinterpret_cast<VertexDeclaration*>(*FilledDoubleCache().GetOrCreate(layout, &ValueOf));
    }
};

void RecentDeclarationHit(benchmark::State& state)
{
    DoubleCacheDevice device;
    RecentVertexDeclarations recent;
    const VertexChannelsInfo layouts[2] = {MakeLayout(3), MakeLayout(7)};
    // Both layouts are asked for once before timing, so that the loop measures hits and not the
    // first creation.
    recent.Get(device, layouts[0]);
    recent.Get(device, layouts[1]);
    const uintptr_t values[2] = {ValueOf(layouts[0]), ValueOf(layouts[1])};
    uint32_t i = 0;
    int64_t right = 0;
    for (auto _ : state)
    {
        // Incrementing first makes the look-ups use index 1, then 0, then 1, so a layout never
        // follows itself.
        ++i;
        right += reinterpret_cast<uintptr_t>(recent.Get(device, Opaque(layouts[i & 1]))) == values[i & 1] ? 1 : 0;
    }
    state.counters["right values"] = double(right);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RecentDeclarationHit);

void DoubleCacheDeclarationHit(benchmark::State& state)
{
    LayoutCache& cache = FilledDoubleCache();
    const VertexChannelsInfo layouts[2] = {MakeLayout(3), MakeLayout(7)};
    const uintptr_t values[2] = {ValueOf(layouts[0]), ValueOf(layouts[1])};
    uint32_t i = 0;
    int64_t right = 0;
    for (auto _ : state)
    {
        ++i;
        right += *cache.GetOrCreate(Opaque(layouts[i & 1]), &ValueOf) == values[i & 1] ? 1 : 0;
    }
    state.counters["right values"] = double(right);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DoubleCacheDeclarationHit);
} // namespace

// The sums and counts grow with the number of iterations, which can differ between rows, so they
// are compared per iteration.
ZORVA_BENCHMARK_MAIN(.pairs = {{"SharedMutexMapHitsFourThreads", "DoubleCacheHitsFourThreads", {"value sum/iteration"}},
                               {"DoubleCacheDeclarationHit", "RecentDeclarationHit", {"right values/iteration"}}});
