// Hashing animator parameter names as scripts do (Animator::StringToHash over the engine's CRC-32) against
// zlib's crc32 of the same bytes, in one run; both hash the same names and must agree.

#include "Modules/Animation/Animator.h"
#include "bench/BenchmarkMain.h"

#include <cstdint>
#include <string_view>
#include <zlib.h>

namespace
{
// The two timed loops walk the same table of twenty names, pass each one through Opaque and hand
// the hash to Keep, so they differ only in the hash function called. The animator's side first
// compares both hashes over the whole table and times nothing if one pair differs.
constexpr std::string_view kNames[] = {"Speed",       "Jump",        "Grounded",   "Attack",    "Highlighted",
                                       "Pressed",     "Normal",      "Selected",   "Disabled",  "Open",
                                       "Hide",        "IsMoving",    "Direction",  "Blend",     "Again",
                                       "HitReaction", "VerticalVel", "TurnAmount", "Crouching", "Victory"};
constexpr int64_t kNameCount = int64_t(sizeof(kNames) / sizeof(kNames[0]));

void ZlibCrc32OfNames(benchmark::State& state)
{
    for (auto _ : state)
        for (std::string_view name : kNames)
        {
            const std::string_view opaque = Opaque(name);
            const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(opaque.data()), uInt(opaque.size()));
            Keep(crc);
        }
    // One iteration hashes the whole table, so an item is one name: 1,000 iterations count as
    // 20,000 items.
    state.SetItemsProcessed(state.iterations() * kNameCount);
    state.counters["names"] = double(kNameCount);
}

void AnimatorStringToHashOfNames(benchmark::State& state)
{
    // Checked ahead of the timed loop, so the comparison adds nothing to the measured time. Both
    // results are cut to 32 bits before comparing, as zlib's uLong is 64 bits wide on some
    // platforms.
    for (std::string_view name : kNames)
        if (uint32_t(Animator::StringToHash(name)) !=
            uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(name.data()), uInt(name.size()))))
        {
            state.SkipWithError("the animator's hash is not zlib's crc32");
            return;
        }
    for (auto _ : state)
        for (std::string_view name : kNames)
            Keep(Animator::StringToHash(Opaque(name)));
    state.SetItemsProcessed(state.iterations() * kNameCount);
    state.counters["names"] = double(kNameCount);
}
} // namespace

BENCHMARK(ZlibCrc32OfNames);
BENCHMARK(AnimatorStringToHashOfNames);

ZORVA_BENCHMARK_MAIN(.pairs = {{"ZlibCrc32OfNames", "AnimatorStringToHashOfNames"}}, .same = {"names", "items"})
