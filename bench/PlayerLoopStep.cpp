// One player-loop step with every slot empty, and with every slot holding an empty function, against a
// plain loop that calls as many function pointers as a filled step calls systems (the phases whose condition
// does not hold this frame, as the fixed update's, run none). The empty function counts its calls: the filled
// step and the plain loop make the same calls; the empty step makes none.

#include "Runtime/Misc/PlayerLoop.h"
#include "bench/BenchmarkMain.h"

namespace
{
int64_t s_Calls = 0;

__attribute__((noinline)) void EmptySystem()
{
    ++s_Calls;
    benchmark::ClobberMemory();
}

// The systems of the loop a step walks: its nodes with an update slot.
int64_t SystemsOfTheCurrentLoop()
{
    const NativePlayerLoopSystem* root = GetCurrentPlayerLoop();
    int64_t systems = 0;
    for (uint64_t i = 1; root != nullptr && i <= root->numSubSystems; ++i)
        systems += root[i].updateFunction != nullptr ? 1 : 0;
    return systems;
}

void PlayerLoopEmptyStep(benchmark::State& state)
{
    PlayerLoop(); // builds the default loop
    const int64_t calls = s_Calls;
    for (auto _ : state)
        PlayerLoop();
    state.counters["empty-slot calls"] = double(s_Calls - calls);
    state.counters["systems"] = double(SystemsOfTheCurrentLoop());
    state.SetItemsProcessed(state.iterations());
    CleanupPlayerLoop();
}
BENCHMARK(PlayerLoopEmptyStep);

// Every slot filled with the empty function while it lives (the loop built at its first step), emptied after.
struct FilledSlots
{
    FilledSlots()
    {
        for (int i = 0; i < kPlayerLoopSystemCount; ++i)
            GetPlayerLoopCallbacks().systems[i] = &EmptySystem;
        PlayerLoop();
    }
    ~FilledSlots()
    {
        CleanupPlayerLoop();
        for (int i = 0; i < kPlayerLoopSystemCount; ++i)
            GetPlayerLoopCallbacks().systems[i] = nullptr;
    }
};

void PlayerLoopStepAllSlotsFilled(benchmark::State& state)
{
    FilledSlots filled;
    const int64_t calls = s_Calls;
    for (auto _ : state)
        PlayerLoop();
    state.counters["calls"] = double(s_Calls - calls);
    state.counters["systems"] = double(SystemsOfTheCurrentLoop());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PlayerLoopStepAllSlotsFilled);

void PlainLoopOfTheSystemsFunctionPointers(benchmark::State& state)
{
    // As many pointers as one filled step calls systems.
    int64_t count = 0;
    {
        FilledSlots filled;
        const int64_t before = s_Calls;
        PlayerLoop();
        count = s_Calls - before;
    }
    void (*functions[kPlayerLoopSystemCount])();
    for (int i = 0; i < kPlayerLoopSystemCount; ++i)
        functions[i] = &EmptySystem;
    // Escaped and clobbered each pass, so that every call stays an indirect call through the table.
    Keep(&functions[0]);
    const int64_t calls = s_Calls;
    for (auto _ : state)
    {
        benchmark::ClobberMemory();
        for (int64_t i = 0; i < count; ++i)
            functions[i]();
    }
    state.counters["calls"] = double(s_Calls - calls);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PlainLoopOfTheSystemsFunctionPointers);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"PlainLoopOfTheSystemsFunctionPointers",
                                "PlayerLoopStepAllSlotsFilled",
                                {"calls/iteration"}}},
                     .work = {"systems"}, .zero = {"empty-slot calls"});
