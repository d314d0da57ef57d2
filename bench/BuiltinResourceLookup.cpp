// Looking up every entry of the built-in resource table by class and name: the store's binary search
// against a linear scan of the same entries.

#include <cstring>

#include "Runtime/Misc/ResourceManager.h"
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

void BinarySearch(benchmark::State& state)
{
    Table& table = Shared();
    for (auto _ : state)
        for (const Query& query : table.queries)
            Keep(table.store.GetResourceInstanceID(query.type, query.name));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(table.queries.size()));
}
BENCHMARK(BinarySearch);

void LinearScanBaseline(benchmark::State& state)
{
    Table& table = Shared();
    const dynamic_array<BuiltinResourceStore::Entry>& entries = table.store.GetEntries();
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
            Keep(found);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(table.queries.size()));
}
BENCHMARK(LinearScanBaseline);
} // namespace

ZORVA_BENCHMARK_MAIN()
