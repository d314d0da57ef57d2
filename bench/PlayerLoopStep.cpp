// One player-loop step with every slot empty, and with every slot holding an empty function, against a
// plain loop that calls 119 function pointers.

#include "Runtime/Misc/PlayerLoop.h"
#include "bench/BenchmarkMain.h"

namespace
{
__attribute__((noinline)) void EmptySystem()
{
    benchmark::ClobberMemory();
}

void PlayerLoopEmptyStep(benchmark::State& state)
{
    PlayerLoop(); // builds the default loop
    for (auto _ : state)
        PlayerLoop();
    CleanupPlayerLoop();
}
BENCHMARK(PlayerLoopEmptyStep);

void PlayerLoopStepAllSlotsFilled(benchmark::State& state)
{
    PlayerLoopCallbacks& callbacks = GetPlayerLoopCallbacks();
    for (int i = 0; i < kPlayerLoopSystemCount; ++i)
        callbacks.systems[i] = &EmptySystem;
    PlayerLoop();
    for (auto _ : state)
        PlayerLoop();
    CleanupPlayerLoop();
    for (int i = 0; i < kPlayerLoopSystemCount; ++i)
        callbacks.systems[i] = nullptr;
}
BENCHMARK(PlayerLoopStepAllSlotsFilled);

void PlainLoopOf119FunctionPointers(benchmark::State& state)
{
    void (*functions[kDefaultPlayerLoopNodeCount])();
    for (int i = 0; i < kDefaultPlayerLoopNodeCount; ++i)
        functions[i] = &EmptySystem;
    // Escaped and clobbered each pass, so that every call stays an indirect call through the table.
    Keep(&functions[0]);
    for (auto _ : state)
    {
        benchmark::ClobberMemory();
        for (int i = 0; i < kDefaultPlayerLoopNodeCount; ++i)
            functions[i]();
    }
}
BENCHMARK(PlainLoopOf119FunctionPointers);
} // namespace

ZORVA_BENCHMARK_MAIN();
