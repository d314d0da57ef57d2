// The engine's containers against the standard ones, each pair measured in the same run. Each side counts what
// its container did: the look-ups that found their key and the sum of the values found, the entries a filled map
// holds, the elements an array holds.

#include "Runtime/Core/Containers/StringHash.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "bench/BenchmarkMain.h"

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
std::vector<int> RandomKeys(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<int> keys(count);
    for (int& key : keys)
        key = (int)random();
    return keys;
}

// Looks the keys up round-robin in a map filled with all of them.
template <class Map, class Key> void Lookup(benchmark::State& state, Key (*makeKey)(int))
{
    std::vector<Key> keys;
    Map map;
    for (int n : RandomKeys((size_t)state.range(0), 1))
    {
        keys.push_back(makeKey(n));
        map[keys.back()] = n;
    }
    size_t i = 0;
    int64_t found = 0, valueSum = 0;
    for (auto _ : state)
    {
        const auto entry = map.find(keys[i]);
        if (entry != map.end())
        {
            ++found;
            valueSum += entry->second;
        }
        i = i + 1 == keys.size() ? 0 : i + 1;
    }
    state.counters["found"] = double(found);
    state.counters["value sum"] = double(valueSum);
    state.SetItemsProcessed(found);
}

int IntKey(int n)
{
    return n;
}
core::string CoreStringKey(int n)
{
    return core::string(("asset/path/" + std::to_string(n)).c_str());
}
std::string StdStringKey(int n)
{
    return "asset/path/" + std::to_string(n);
}

void HashMapIntLookup(benchmark::State& state)
{
    Lookup<core::hash_map<int, int>>(state, IntKey);
}
void UnorderedMapIntLookup(benchmark::State& state)
{
    Lookup<std::unordered_map<int, int>>(state, IntKey);
}
void HashMapStringLookup(benchmark::State& state)
{
    Lookup<core::hash_map<core::string, int>>(state, CoreStringKey);
}
void UnorderedMapStringLookup(benchmark::State& state)
{
    Lookup<std::unordered_map<std::string, int>>(state, StdStringKey);
}

template <class Map> void Insert(benchmark::State& state)
{
    auto keys = RandomKeys((size_t)state.range(0), 3);
    int64_t entries = 0;
    for (auto _ : state)
    {
        Map map;
        for (int key : keys)
            map[key] = key;
        entries += int64_t(map.size());
    }
    state.counters["entries"] = double(entries);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
void HashMapIntInsert(benchmark::State& state)
{
    Insert<core::hash_map<int, int>>(state);
}
void UnorderedMapIntInsert(benchmark::State& state)
{
    Insert<std::unordered_map<int, int>>(state);
}

template <class Array> void PushBack(benchmark::State& state)
{
    int64_t elements = 0;
    for (auto _ : state)
    {
        Array array;
        for (int i = 0; i < state.range(0); ++i)
            array.push_back(i);
        Keep(array.data());
        elements += int64_t(array.size());
    }
    state.counters["elements"] = double(elements);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
void DynamicArrayPushBack(benchmark::State& state)
{
    PushBack<dynamic_array<int>>(state);
}
void VectorPushBack(benchmark::State& state)
{
    PushBack<std::vector<int>>(state);
}

BENCHMARK(HashMapIntLookup)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(UnorderedMapIntLookup)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(HashMapStringLookup)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(UnorderedMapStringLookup)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(HashMapIntInsert)->Arg(10000);
BENCHMARK(UnorderedMapIntInsert)->Arg(10000);
BENCHMARK(DynamicArrayPushBack)->Arg(10000);
BENCHMARK(VectorPushBack)->Arg(10000);
} // namespace

// The look-ups go round the keys in the same order on both sides: their sums agree when both made as many.
ZORVA_BENCHMARK_MAIN(
        .pairs = {{"UnorderedMapIntLookup", "HashMapIntLookup", {"found/iteration", {"value sum", 0.0, "found"}}},
                  {"UnorderedMapStringLookup", "HashMapStringLookup", {"found/iteration", {"value sum", 0.0, "found"}}},
                  {"UnorderedMapIntInsert", "HashMapIntInsert", {"entries/iteration"}},
                  {"VectorPushBack", "DynamicArrayPushBack", {"elements/iteration"}}})
