// The script runtime's costs against their plain C++ baselines, each pair in one run:
//   - calling a script method through its method record vs a C++ virtual call through an opaque pointer;
//   - allocating 1 million small script objects and collecting them vs new/delete of as many;
//   - a turn's mix of objects, arrays with and without references and coroutine-sized raw blocks, a few of
//     them kept for a while, the collector running when it decides, vs new/delete of the same mix;
//   - the hash codes of 64 short keys (the board's view names) vs the standard library's hash of the same units;
//   - 64 lookups in a dictionary keyed by cell numbers vs the same lookups in the standard library's hash map.
// The allocation cases print the objects made, the collector's bytes per object, the collections per million
// objects and the heap's size at the end beside their times.
#include "Tarvik/Array.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/GC.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Metadata.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include "bench/BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <gc/gc.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Bench
{
class Counter : public Tarvik::Object
{
    TARVIK_CLASS(Counter, Tarvik::Object)

public:
    virtual void Tick(int32_t amount) { total += amount; }
    int64_t total = 0;
};

class Small : public Tarvik::Object
{
    TARVIK_CLASS(Small, Tarvik::Object)

public:
    int32_t value = 0;
    Small* next = nullptr;
};

// A record of a few references and values, as a board's step or event record is.
class Medium : public Tarvik::Object
{
    TARVIK_CLASS(Medium, Tarvik::Object)

public:
    Small* first = nullptr;
    Small* second = nullptr;
    int64_t values[6] = {};
};

// The native twin of Small, for the allocation baseline.
struct NativeSmall
{
    virtual ~NativeSmall() = default;
    void* klass = nullptr;
    int32_t value = 0;
    NativeSmall* next = nullptr;
};

struct NativeMedium
{
    virtual ~NativeMedium() = default;
    void* klass = nullptr;
    NativeSmall* first = nullptr;
    NativeSmall* second = nullptr;
    int64_t values[6] = {};
};

// A cell number as a key of its own: no other code of the program makes a dictionary of it.
struct CellKey
{
    TARVIK_STRUCT(CellKey)
    int32_t cell = 0;
    int32_t GetHashCode() const { return cell; }
    bool Equals(const CellKey& other) const { return cell == other.cell; }
};
} // namespace Bench

TARVIK_REGISTER(Bench::Counter, "Bench.dll", "Bench", "Counter")
{
    r.Method("Tick", &Bench::Counter::Tick);
}
TARVIK_REGISTER(Bench::Small, "Bench.dll", "Bench", "Small") {}
TARVIK_REGISTER(Bench::Medium, "Bench.dll", "Bench", "Medium") {}
TARVIK_REGISTER(Bench::CellKey, "Bench.dll", "Bench", "CellKey")
{
    r.Field("cell", &Bench::CellKey::cell);
}

namespace
{
constexpr int kObjects = 1'000'000;

void InvokeThroughMethodRecord(benchmark::State& state)
{
    Bench::Counter* counter = Tarvik::New<Bench::Counter>();
    const Tarvik::Method* tick = Bench::Counter::StaticClass()->FindMethod("Tick", 1);
    int32_t amount = 1;
    void* args[] = {&amount};
    Tarvik::Exception* error = nullptr;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Tarvik::Invoke(tick, counter, args, &error));
        benchmark::ClobberMemory();
    }
    // Each call ticked the counter on by one.
    state.counters["ticks"] = static_cast<double>(counter->total);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(InvokeThroughMethodRecord);

// The baseline: the same virtual call, through an object pointer and a member pointer that the compiler
// cannot see through, so that it stays a real indirect call; a plain `counter->Tick(1)` is speculatively
// devirtualised into an inlined add.
void DirectVirtualCall(benchmark::State& state)
{
    Bench::Counter* counter = Tarvik::New<Bench::Counter>();
    void (Bench::Counter::*tick)(int32_t) = &Bench::Counter::Tick;
    for (auto _ : state)
    {
        (Opaque(counter)->*Opaque(tick))(1);
        benchmark::ClobberMemory();
    }
    state.counters["ticks"] = static_cast<double>(counter->total);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DirectVirtualCall);

namespace
{
constexpr int kHashedKeys = 64;

// Keys of 15 to 17 units, as the board names the views of its cells.
std::vector<std::string> HashedKeys()
{
    std::vector<std::string> keys;
    for (int i = 0; i < kHashedKeys; ++i)
        keys.push_back("ElementView_" + std::to_string(i % 9) + "_" + std::to_string(i * 37 % 1000));
    return keys;
}
} // namespace

void StringHashCodes(benchmark::State& state)
{
    // Static storage, which the collector scans.
    static Tarvik::String* s_keys[kHashedKeys];
    const std::vector<std::string> keys = HashedKeys();
    int64_t units = 0;
    for (int i = 0; i < kHashedKeys; ++i)
    {
        s_keys[i] = Tarvik::String::New(keys[static_cast<std::size_t>(i)]);
        units += s_keys[i]->Length();
    }
    uint32_t sum = 0;
    for (auto _ : state)
        for (Tarvik::String* key : s_keys)
            sum += static_cast<uint32_t>(Opaque(key)->GetHashCode());
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kHashedKeys);
    state.counters["units per key"] = static_cast<double>(units) / kHashedKeys;
}
BENCHMARK(StringHashCodes);

// The baseline: the standard library's hash of the same UTF-16 units.
void StdHashOfTheSameUnits(benchmark::State& state)
{
    const std::vector<std::string> keys = HashedKeys();
    std::vector<std::u16string> units;
    int64_t count = 0;
    for (const std::string& key : keys)
    {
        units.emplace_back(key.begin(), key.end());
        count += static_cast<int64_t>(units.back().size());
    }
    std::hash<std::u16string_view> hash;
    std::size_t sum = 0;
    for (auto _ : state)
        for (const std::u16string& key : units)
            sum += hash(std::u16string_view(*Opaque(&key)));
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kHashedKeys);
    state.counters["units per key"] = static_cast<double>(count) / kHashedKeys;
}
BENCHMARK(StdHashOfTheSameUnits);

namespace
{
constexpr int kLookedUpCells = 64;
} // namespace

void DictionaryLookups(benchmark::State& state)
{
    // Static storage, which the collector scans.
    static Tarvik::Dictionary<Bench::CellKey, int32_t>* s_cells = nullptr;
    s_cells = Tarvik::New<Tarvik::Dictionary<Bench::CellKey, int32_t>>();
    for (int32_t i = 0; i < kLookedUpCells; ++i)
        s_cells->Add(Bench::CellKey{i * 7}, i);
    int64_t found = 0;
    for (auto _ : state)
        for (int32_t i = 0; i < kLookedUpCells; ++i)
        {
            int32_t value = 0;
            found += Opaque(s_cells)->TryGetValue(Bench::CellKey{i * 7}, value) ? 1 : 0;
            benchmark::DoNotOptimize(value);
        }
    state.counters["found"] = static_cast<double>(found);
    state.SetItemsProcessed(state.iterations() * kLookedUpCells);
}
BENCHMARK(DictionaryLookups);

// The baseline: the same keys and lookups in the standard library's hash map.
void StdUnorderedMapLookups(benchmark::State& state)
{
    std::unordered_map<int32_t, int32_t> cells;
    for (int32_t i = 0; i < kLookedUpCells; ++i)
        cells.emplace(i * 7, i);
    int64_t found = 0;
    for (auto _ : state)
        for (int32_t i = 0; i < kLookedUpCells; ++i)
        {
            auto* map = Opaque(&cells);
            const auto at = map->find(i * 7);
            found += at != map->end() ? 1 : 0;
            if (at != map->end())
                benchmark::DoNotOptimize(at->second);
        }
    state.counters["found"] = static_cast<double>(found);
    state.SetItemsProcessed(state.iterations() * kLookedUpCells);
}
BENCHMARK(StdUnorderedMapLookups);

// The collector's figures over a run: objects made, its bytes per object, its collections per million objects
// and the heap's size at the end (the collector's own counters, read before and after).
struct CollectorCounts
{
    std::size_t bytes = Tarvik::GC::TotalAllocatedBytes();
    GC_word collections = GC_get_gc_no();

    void Report(benchmark::State& state, int64_t objects) const
    {
        const double made = static_cast<double>(objects);
        state.counters["objects"] = made;
        state.counters["bytes per object"] =
            objects > 0 ? static_cast<double>(Tarvik::GC::TotalAllocatedBytes() - bytes) / made : 0;
        state.counters["collections per M objects"] =
            objects > 0 ? static_cast<double>(GC_get_gc_no() - collections) * 1e6 / made : 0;
        state.counters["heap MB"] = static_cast<double>(Tarvik::GC::HeapSize()) / (1 << 20);
        state.SetItemsProcessed(objects);
    }
};

void AllocateMillionScriptObjectsAndCollect(benchmark::State& state)
{
    CollectorCounts counts;
    for (auto _ : state)
    {
        Bench::Small* previous = nullptr;
        for (int i = 0; i < kObjects; ++i)
        {
            Bench::Small* s = Tarvik::New<Bench::Small>();
            s->value = i;
            s->next = (i & 1023) != 0 ? previous : nullptr; // short chains: most become garbage
            previous = s;
        }
        benchmark::DoNotOptimize(previous);
        Tarvik::GC::Collect();
    }
    counts.Report(state, state.iterations() * kObjects);
}
// The collector marks on threads of its own: CPU time is the whole process's, and time is real time.
BENCHMARK(AllocateMillionScriptObjectsAndCollect)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void NewDeleteMillionNativeObjects(benchmark::State& state)
{
    std::vector<Bench::NativeSmall*> objects(kObjects);
    for (auto _ : state)
    {
        Bench::NativeSmall* previous = nullptr;
        for (int i = 0; i < kObjects; ++i)
        {
            auto* s = new Bench::NativeSmall();
            s->value = i;
            s->next = (i & 1023) != 0 ? previous : nullptr;
            previous = s;
            objects[static_cast<std::size_t>(i)] = s;
        }
        benchmark::DoNotOptimize(previous);
        for (Bench::NativeSmall* s : objects)
            delete s;
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(NewDeleteMillionNativeObjects)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// One turn's mix, per 16 objects: 9 small records, 4 larger ones, an array of 8 integers, an array of 6
// references and a raw scanned block of 200 bytes (a coroutine frame's size). Every 16th object is kept in a
// ring of 4096 slots, so a steady few thousand stay alive across collections, as a level's objects do.
constexpr int kMixObjects = 100'000;
constexpr int kRingSlots = 4096;

void AllocateTurnMixOfScriptObjects(benchmark::State& state)
{
    auto* ring = Tarvik::Array<Tarvik::Object*>::New(kRingSlots);
    Tarvik::GCHandle keep = Tarvik::NewStrongHandle(ring);
    int64_t objects = 0;
    int64_t kept = 0;
    CollectorCounts counts;
    for (auto _ : state)
    {
        Bench::Small* last = nullptr;
        for (int i = 0; i < kMixObjects; ++i)
        {
            Tarvik::Object* made;
            switch (i & 15)
            {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
            case 5:
            case 6:
            case 7:
            case 8:
            {
                auto* small = Tarvik::New<Bench::Small>();
                small->value = i;
                small->next = last;
                last = (i & 63) != 0 ? small : nullptr;
                made = small;
                break;
            }
            case 9:
            case 10:
            case 11:
            case 12:
            {
                // The kept ones hold no chain: what stays alive is the ring's records (about 400 KB).
                auto* medium = Tarvik::New<Bench::Medium>();
                medium->first = (i & 15) == 11 ? nullptr : last;
                medium->values[0] = i;
                made = medium;
                break;
            }
            case 13:
            {
                auto* values = Tarvik::Array<int32_t>::New(8);
                (*values)[i & 7] = i;
                made = values;
                break;
            }
            case 14:
            {
                auto* refs = Tarvik::Array<Tarvik::Object*>::New(6);
                (*refs)[0] = last;
                made = refs;
                break;
            }
            default:
            {
                auto* frame = static_cast<int64_t*>(Tarvik::GC::Alloc(200));
                frame[1] = i;
                benchmark::DoNotOptimize(frame);
                made = last;
                break;
            }
            }
            if ((i & 15) == 11)
                (*ring)[kept++ % kRingSlots] = made;
        }
        objects += kMixObjects;
    }
    Tarvik::FreeHandle(keep);
    counts.Report(state, objects);
}
BENCHMARK(AllocateTurnMixOfScriptObjects)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The same mix from new and delete, the kept ones deleted when their ring slot is taken again and every other
// object at once, as soon as it would be garbage (the raw block too).
void NewDeleteTurnMixOfNativeObjects(benchmark::State& state)
{
    std::vector<std::unique_ptr<Bench::NativeMedium>> ring(kRingSlots);
    int64_t objects = 0;
    int64_t kept = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kMixObjects; ++i)
        {
            switch (i & 15)
            {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
            case 5:
            case 6:
            case 7:
            case 8:
            {
                auto small = std::make_unique<Bench::NativeSmall>();
                small->value = i;
                benchmark::DoNotOptimize(small.get());
                break;
            }
            case 9:
            case 10:
            case 11:
            case 12:
            {
                auto medium = std::make_unique<Bench::NativeMedium>();
                medium->values[0] = i;
                benchmark::DoNotOptimize(medium.get());
                if ((i & 15) == 11)
                    ring[static_cast<std::size_t>(kept++ % kRingSlots)] = std::move(medium);
                break;
            }
            case 13:
            {
                auto values = std::make_unique<int32_t[]>(8 + 8);
                values[i & 7] = i;
                benchmark::DoNotOptimize(values.get());
                break;
            }
            case 14:
            {
                auto refs = std::make_unique<void*[]>(6 + 4);
                benchmark::DoNotOptimize(refs.get());
                break;
            }
            default:
            {
                auto frame = std::make_unique<int64_t[]>(25);
                frame[1] = i;
                benchmark::DoNotOptimize(frame.get());
                break;
            }
            }
        }
        objects += kMixObjects;
    }
    state.counters["objects"] = static_cast<double>(objects);
    state.SetItemsProcessed(objects);
}
BENCHMARK(NewDeleteTurnMixOfNativeObjects)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
} // namespace

ZORVA_BENCHMARK_ENTRY(argc, argv)
{
    Tarvik::InitializeRuntime();
    benchmark::Initialize(&argc, argv);
    const int status = RunCheckedBenchmarks(
        {.pairs = {{"DirectVirtualCall", "InvokeThroughMethodRecord", {"ticks/iteration"}},
                   {"StdHashOfTheSameUnits", "StringHashCodes"},
                   {"StdUnorderedMapLookups", "DictionaryLookups", {"found/iteration", "items"}},
                   {"NewDeleteMillionNativeObjects", "AllocateMillionScriptObjectsAndCollect", {"items"}},
                   {"NewDeleteTurnMixOfNativeObjects", "AllocateTurnMixOfScriptObjects"}},
         .same = {"objects/iteration", "units per key", "items"}});
    benchmark::Shutdown();
    return status;
}
