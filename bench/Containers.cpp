// The engine's containers against the standard ones, each pair measured in the same run.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/StringHash.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <benchmark/benchmark.h>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
// Takes the value by const reference: the writable form of DoNotOptimize is miscompiled by this compiler
// with the packaged benchmark library.
template <class T> inline void Keep(const T& value)
{
    benchmark::DoNotOptimize(value);
}

std::vector<int> RandomKeys(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<int> keys(count);
    for (int& key : keys)
        key = (int)random();
    return keys;
}

void HashMapIntLookup(benchmark::State& state)
{
    auto keys = RandomKeys((size_t)state.range(0), 1);
    core::hash_map<int, int> map;
    for (int key : keys)
        map[key] = key;
    size_t i = 0;
    for (auto _ : state)
    {
        auto found = map.find(keys[i]);
        Keep(found);
        i = i + 1 == keys.size() ? 0 : i + 1;
    }
}

void UnorderedMapIntLookup(benchmark::State& state)
{
    auto keys = RandomKeys((size_t)state.range(0), 1);
    std::unordered_map<int, int> map;
    for (int key : keys)
        map[key] = key;
    size_t i = 0;
    for (auto _ : state)
    {
        auto found = map.find(keys[i]);
        Keep(found);
        i = i + 1 == keys.size() ? 0 : i + 1;
    }
}

void HashMapStringLookup(benchmark::State& state)
{
    auto numbers = RandomKeys((size_t)state.range(0), 2);
    std::vector<core::string> keys;
    core::hash_map<core::string, int> map;
    for (int n : numbers)
    {
        keys.emplace_back(("asset/path/" + std::to_string(n)).c_str());
        map[keys.back()] = n;
    }
    size_t i = 0;
    for (auto _ : state)
    {
        auto found = map.find(keys[i]);
        Keep(found);
        i = i + 1 == keys.size() ? 0 : i + 1;
    }
}

void UnorderedMapStringLookup(benchmark::State& state)
{
    auto numbers = RandomKeys((size_t)state.range(0), 2);
    std::vector<std::string> keys;
    std::unordered_map<std::string, int> map;
    for (int n : numbers)
    {
        keys.push_back("asset/path/" + std::to_string(n));
        map[keys.back()] = n;
    }
    size_t i = 0;
    for (auto _ : state)
    {
        auto found = map.find(keys[i]);
        Keep(found);
        i = i + 1 == keys.size() ? 0 : i + 1;
    }
}

void HashMapIntInsert(benchmark::State& state)
{
    auto keys = RandomKeys((size_t)state.range(0), 3);
    for (auto _ : state)
    {
        core::hash_map<int, int> map;
        for (int key : keys)
            map[key] = key;
        Keep(map.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void UnorderedMapIntInsert(benchmark::State& state)
{
    auto keys = RandomKeys((size_t)state.range(0), 3);
    for (auto _ : state)
    {
        std::unordered_map<int, int> map;
        for (int key : keys)
            map[key] = key;
        Keep(map.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void DynamicArrayPushBack(benchmark::State& state)
{
    for (auto _ : state)
    {
        dynamic_array<int> array;
        for (int i = 0; i < state.range(0); ++i)
            array.push_back(i);
        Keep(array.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void VectorPushBack(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<int> array;
        for (int i = 0; i < state.range(0); ++i)
            array.push_back(i);
        Keep(array.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void DynamicArrayIterate(benchmark::State& state)
{
    dynamic_array<int> array;
    for (int i = 0; i < state.range(0); ++i)
        array.push_back(i);
    for (auto _ : state)
    {
        long sum = 0;
        for (int v : array)
            sum += v;
        Keep(sum);
    }
}

void VectorIterate(benchmark::State& state)
{
    std::vector<int> array;
    for (int i = 0; i < state.range(0); ++i)
        array.push_back(i);
    for (auto _ : state)
    {
        long sum = 0;
        for (int v : array)
            sum += v;
        Keep(sum);
    }
}

BENCHMARK(HashMapIntLookup)->Arg(1000)->Arg(100000);
BENCHMARK(UnorderedMapIntLookup)->Arg(1000)->Arg(100000);
BENCHMARK(HashMapStringLookup)->Arg(1000)->Arg(100000);
BENCHMARK(UnorderedMapStringLookup)->Arg(1000)->Arg(100000);
BENCHMARK(HashMapIntInsert)->Arg(10000);
BENCHMARK(UnorderedMapIntInsert)->Arg(10000);
BENCHMARK(DynamicArrayPushBack)->Arg(10000);
BENCHMARK(VectorPushBack)->Arg(10000);
BENCHMARK(DynamicArrayIterate)->Arg(10000);
BENCHMARK(VectorIterate)->Arg(10000);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().EnsureMainThreadInitialized();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
