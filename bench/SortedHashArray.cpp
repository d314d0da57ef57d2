// Telling whether two 10,000-key sets differ, as GI does every frame with the lights and on every scene change with
// its systems: Difference of two sorted hash arrays against copying both key lists into std::vector, sorting them and
// comparing with std::equal, in one run. "Unchanged": both arrays as the last frame left them (their key hashes
// cached); "rebuilt": the newer array refilled in another order first, as a frame that gathers its lights anew does.
// Both sides must find the same number of differences (none).

#include "Runtime/Utilities/SortedHashArray.h"
#include "bench/BenchmarkMain.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
constexpr size_t kKeys = 10000;

struct KeySets
{
    std::vector<Hash128> keys;
    std::vector<Hash128> shuffled;
    SortedHashArray<Hash128> older{kMemDefault};
    SortedHashArray<Hash128> newer{kMemDefault};

    KeySets()
    {
        std::mt19937_64 random(7);
        keys.resize(kKeys);
        for (Hash128& key : keys)
            key = Hash128::FromHalves(random(), random());
        shuffled = keys;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        older.Assign(keys.data(), keys.size());
        newer.Assign(shuffled.data(), shuffled.size());
    }
};

KeySets& Sets()
{
    static KeySets s_Sets;
    return s_Sets;
}

bool KeyLess(const Hash128& a, const Hash128& b)
{
    return a.GetHalf(0) < b.GetHalf(0) || (a.GetHalf(0) == b.GetHalf(0) && a.GetHalf(1) < b.GetHalf(1));
}

// The baseline: both lists copied, sorted and compared; 0 differences when equal.
size_t SortedVectorsDiffer(const std::vector<Hash128>& a, const std::vector<Hash128>& b, std::vector<Hash128>& x,
                           std::vector<Hash128>& y)
{
    x.assign(a.begin(), a.end());
    y.assign(b.begin(), b.end());
    std::sort(x.begin(), x.end(), KeyLess);
    std::sort(y.begin(), y.end(), KeyLess);
    return std::equal(x.begin(), x.end(), y.begin(), y.end()) ? 0 : 1;
}

void Report(benchmark::State& state, size_t differences)
{
    state.SetItemsProcessed(state.iterations() * int64_t(kKeys));
    state.counters["keys"] = double(kKeys);
    state.counters["differences"] = double(differences);
    if (differences != 0)
        state.SkipWithError("the unchanged sets were found to differ");
}

void SortedVectorsEqualUnchanged(benchmark::State& state)
{
    KeySets& sets = *Opaque(&Sets());
    std::vector<Hash128> x, y;
    x.reserve(kKeys);
    y.reserve(kKeys);
    size_t differences = 0;
    for (auto _ : state)
        differences += SortedVectorsDiffer(sets.keys, sets.shuffled, x, y);
    Report(state, differences);
}

void SortedHashArrayDifferenceUnchanged(benchmark::State& state)
{
    KeySets& sets = Sets();
    SortedHashArrayChanges<Hash128, Hash128> changes(kMemDefault);
    size_t differences = 0;
    for (auto _ : state)
    {
        SortedHashArray<Hash128>& older = *Opaque(&sets.older);
        SortedHashArray<Hash128>& newer = *Opaque(&sets.newer);
        differences += Difference(older, newer, changes);
        Keep(changes.added.size());
    }
    Report(state, differences + changes.added.size() + changes.removed.size());
}

void SortedVectorsEqualRebuilt(benchmark::State& state)
{
    // The baseline copies and sorts its lists on every comparison anyway.
    SortedVectorsEqualUnchanged(state);
}

void SortedHashArrayDifferenceRebuilt(benchmark::State& state)
{
    KeySets& sets = Sets();
    SortedHashArrayChanges<Hash128, Hash128> changes(kMemDefault);
    SortedHashArray<Hash128> newer(kMemDefault);
    size_t differences = 0;
    for (auto _ : state)
    {
        const std::vector<Hash128>& shuffled = *Opaque(&sets.shuffled);
        newer.Assign(shuffled.data(), shuffled.size());
        differences += Difference(*Opaque(&sets.older), newer, changes);
    }
    Report(state, differences + changes.added.size() + changes.removed.size());
}
} // namespace

BENCHMARK(SortedVectorsEqualUnchanged);
BENCHMARK(SortedHashArrayDifferenceUnchanged);
BENCHMARK(SortedVectorsEqualRebuilt);
BENCHMARK(SortedHashArrayDifferenceRebuilt);

ZORVA_BENCHMARK_MAIN(.pairs = {{"SortedVectorsEqualUnchanged", "SortedHashArrayDifferenceUnchanged"},
                               {"SortedVectorsEqualRebuilt", "SortedHashArrayDifferenceRebuilt"}},
                     .same = {"keys", "items"}, .zero = {"differences"})
