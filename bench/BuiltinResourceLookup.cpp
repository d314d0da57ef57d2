// Looking up every entry of the built-in resource table by class and name: the store's binary search
// against a linear scan of the same entries. Each side counts the look-ups that found an entry and sums the
// instance IDs found.

#include <cstring>

#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "bench/BenchmarkMain.h"

namespace
{
// Class records under the names the table uses, for the asset classes the engine does not have yet; the
// lookups only compare records and persistent IDs.
const char* const kClassNames[] = {"Shader", "ComputeShader", "Texture2D", "Material", "Font",
                                   "Mesh",   "Sprite",        "MonoBehaviour", "MonoScript"};
RuntimeType s_Classes[sizeof(kClassNames) / sizeof(kClassNames[0])];

void RegisterTableClasses()
{
    for (size_t i = 0; i < sizeof(kClassNames) / sizeof(kClassNames[0]); ++i)
        if (TypeManager::Get().FindTypeByName(kClassNames[i]) == nullptr)
            RegisterObjectClass(s_Classes[i], TypeOf<Object>(), nullptr, kClassNames[i], "", "Bench",
                                static_cast<int32_t>(990000 + i), 0, kTypeIsAbstract, nullptr, nullptr, nullptr,
                                nullptr, 0);
}

struct Query
{
    const RuntimeType* type;
    const char* name;
};

struct Table
{
    Table() : store(kMemResource), queries(kMemDefault)
    {
        BringUpObjectModel(&RegisterTableClasses);
        // As in the player, the table's entries take their instance IDs from the persistent manager.
        if (GetPersistentManagerPtr() == nullptr)
            CreatePersistentManager();
        size_t count = 0;
        const BuiltinResourceStore::Row* rows = GetBuiltinResourceRows(count);
        store.Initialize(rows, count);
        for (size_t i = 0; i < count; ++i)
            queries.push_back(Query{TypeManager::Get().FindTypeByName(rows[i].className), rows[i].name});
    }

    BuiltinResourceStore store;
    dynamic_array<Query> queries;
};

Table& Shared()
{
    static Table table;
    return table;
}

// The look-ups that found an entry, and the sum of the instance IDs they found.
struct Found
{
    int64_t found = 0;
    int64_t idSum = 0;

    void Add(InstanceID id)
    {
        found += id != kInstanceIDNone ? 1 : 0;
        idSum += int64_t(id);
    }
    void Report(benchmark::State& state) const
    {
        state.counters["found"] = double(found);
        state.counters["ID sum"] = double(idSum);
        state.SetItemsProcessed(found);
    }
};

void BinarySearch(benchmark::State& state)
{
    Table& table = Shared();
    Found found;
    for (auto _ : state)
        for (const Query& query : table.queries)
            found.Add(table.store.GetResourceInstanceID(query.type, query.name));
    found.Report(state);
}
BENCHMARK(BinarySearch);

void LinearScanBaseline(benchmark::State& state)
{
    Table& table = Shared();
    const dynamic_array<BuiltinResourceStore::Entry>& entries = table.store.GetEntries();
    Found counted;
    for (auto _ : state)
        for (const Query& query : table.queries)
        {
            InstanceID found = kInstanceIDNone;
            for (const BuiltinResourceStore::Entry& entry : entries)
                if (entry.type == query.type && std::strcmp(entry.name, query.name) == 0)
                {
                    found = entry.instanceID;
                    break;
                }
            counted.Add(found);
        }
    counted.Report(state);
}
BENCHMARK(LinearScanBaseline);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"LinearScanBaseline", "BinarySearch"}}, .same = {"found/iteration", "ID sum/iteration"})
