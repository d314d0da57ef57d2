// 10,000 key and mouse-button queries a frame, as the board view and the UI's input modules make them:
// Input.GetKeyDown and Input.GetMouseButton from script code through their resolved internal calls (the
// bounds checks, the internal-call frame, the bit tests), against the same bit tests on the input manager's
// key sets made directly, in one run. Every heap allocation of the process and every byte of the collector's
// heap is counted while the queries run: neither loop may allocate.

#include "bench/AllocationCounter.h"
#include "bench/BenchmarkMain.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "ScriptAPI/Core/Input.h"
#include "Tools/DataWriters/EngineBringUp.h"

#include "Tarvik/GC.h"
#include "Tarvik/String.h"

#include <gc/gc.h>

#include <atomic>
#include <cstdlib>

namespace
{
using allocationcounter::s_Allocations;
using allocationcounter::s_Counting;

constexpr int kQueries = 10000;

struct World
{
    World()
    {
        BringUpObjectModel();
        Tarvik::InitializeRuntime();
        RegisterAllInternalCalls();
        input = CreateObjectFromCode<InputManager>();
        SetManagerInSlot(ManagerContext::kInputManager, input);
        // A few keys and buttons held and pressed, so that both answers occur.
        for (int32_t code : {32, 97, 273, 323})
            input->SetKeyState(code, true);
        // Resolve the internal calls before anything is measured.
        Keep(ZorvaEngine::Input::GetKeyDown(ZorvaEngine::KeyCode::Space));
        Keep(ZorvaEngine::Input::GetMouseButton(0));
    }
    InputManager* input = nullptr;
};

World& GetWorld()
{
    static World world;
    return world;
}

// The query's key codes: the printable characters, the arrows and the mouse buttons in turn.
int32_t KeyOf(int i)
{
    return 32 + i % 300;
}

template <class Loop> void Measure(benchmark::State& state, Loop loop)
{
    GetWorld();
    // The counters must see an allocation for their zeros to mean anything.
    s_Counting = true;
    std::free(Opaque(std::malloc(16)));
    s_Counting = false;
    const size_t before = GC_get_total_bytes();
    Keep(Tarvik::String::New("counted"));
    if (s_Allocations.load() == 0 || GC_get_total_bytes() == before)
        state.SkipWithError("allocations are not counted");
    s_Allocations = 0;
    const size_t collectorBytes = GC_get_total_bytes();
    s_Counting = true;
    int hits = 0;
    for (auto _ : state)
        hits += loop();
    s_Counting = false;
    Keep(hits);
    state.counters["allocations"] = static_cast<double>(s_Allocations.load());
    state.counters["collector_bytes"] = static_cast<double>(GC_get_total_bytes() - collectorBytes);
    if (s_Allocations.load() != 0 || GC_get_total_bytes() != collectorBytes)
        state.SkipWithError("the queries allocated");
    if (hits == 0)
        state.SkipWithError("no query found a key");
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void ScriptQueriesThroughInternalCalls(benchmark::State& state)
{
    Measure(state,
            []
            {
                int hits = 0;
                for (int i = 0; i < kQueries; i += 2)
                {
                    hits += ZorvaEngine::Input::GetKeyDown(static_cast<ZorvaEngine::KeyCode>(Opaque(KeyOf(i))));
                    hits += ZorvaEngine::Input::GetMouseButton(Opaque(i % 7));
                }
                return hits;
            });
}
BENCHMARK(ScriptQueriesThroughInternalCalls);

void DirectBitTestsOnTheInputManager(benchmark::State& state)
{
    Measure(state,
            []
            {
                const InputManager& input = *Opaque(GetWorld().input);
                int hits = 0;
                for (int i = 0; i < kQueries; i += 2)
                {
                    hits += input.GetKeyDown(Opaque(KeyOf(i)));
                    const int32_t button = 323 + Opaque(i % 7);
                    hits += input.GetKey(button) || input.GetKeyDown(button);
                }
                return hits;
            });
}
BENCHMARK(DirectBitTestsOnTheInputManager);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"DirectBitTestsOnTheInputManager", "ScriptQueriesThroughInternalCalls"}},
                     .same = {"items"}, .zero = {"allocations", "collector_bytes"});
