// 10,000 script coroutines, each resumed once a frame by the per-frame delayed-call run (a yield of null),
// against 10,000 Update calls of the same script components by the behaviour manager; both in one run. Each
// side counts the script calls that ran: the coroutines' steps, or the Update calls.

#include "bench/BenchmarkMain.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptHostServices.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include "Tarvik/Enumerator.h"
#include "Tarvik/GC.h"
#include "Tarvik/Registration.h"

namespace Bench
{
// Every Pacer's calls together.
inline int64_t s_Updates = 0;
// Never reset: set-up adds to these totals too, so a benchmark reports the difference from its own
// starting value.
inline int64_t s_Beats = 0;

// Update and Beat do the same work, one addition to the component's count and one to the shared
// total, so the measured difference lies in how the engine reaches them.
class Pacer : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Pacer, ZorvaEngine::MonoBehaviour)

public:
    void Update()
    {
        ++updates;
        ++s_Updates;
    }
    Tarvik::Enumerator Beat()
    {
        // Never finishes, so a coroutine is still there to resume in every frame. Counting comes
        // before the yield, so each step counts once, the first included.
        for (;;)
        {
            ++beats;
            ++s_Beats;
            co_yield nullptr;
        }
    }
    int64_t updates = 0;
    int64_t beats = 0;
};
} // namespace Bench

// The names here are looked up as text elsewhere: the assembly name stands in World's list, and
// "Beat" is what StartCoroutine is given.
TARVIK_REGISTER(Bench::Pacer, "BenchScripts.dll", "Bench", "Pacer")
{
    r.Method("Update", &Bench::Pacer::Update);
    r.Method("Beat", &Bench::Pacer::Beat);
}

namespace
{
const int kCount = 10000;
double s_Now = 10.0;

// Stands in for the real clock, so a frame is 1/60 s long however fast the benchmark runs.
double FakeClock()
{
    return s_Now;
}

// The script runtime and kCount components, each with one running coroutine. Both benchmarks use
// these same components.
struct World
{
    World()
    {
        BringUpObjectModel([] {});
        Tarvik::InitializeRuntime();
        ScriptingDomainSettings settings;
        settings.name = "Bench Domain";
        ScriptingCreateRootDomain(settings);
        auto* manager = static_cast<MonoManager*>(Object::Produce(
            TypeOf<MonoManager>(), TypeOf<MonoManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        dynamic_array<core::string> names(kMemTempAlloc);
        dynamic_array<int32_t> types(kMemTempAlloc);
        for (const char* name : {"ZorvaEngine.dll", "ZorvaEngine.CoreModule.dll", "BenchScripts.dll"})
        {
            names.push_back(core::string(name));
            // Tested after the push, so the size is the name's place counted from 1: the three
            // names get types 0, 2 and 0. Moving this line above the push, or reordering the
            // names, would give the 2 to another assembly.
            types.push_back(names.size() == 2 ? 2 : 0);
        }
        manager->SetAssemblyList(names, types);
        manager->OpenAssemblies();
        CoreScriptingClasses::Get();
        InstallScriptFieldTransfer();

        // Set before the time manager is created and reset, so its first reading already comes
        // from the fake clock.
        TimeManager::SetRealTimeSource(&FakeClock);
        time = CreateObjectFromCode<TimeManager>();
        SetManagerInSlot(ManagerContext::kTimeManager, time);
        calls = CreateObjectFromCode<DelayedCallManager>();
        // Both managers are in their slots before the first component is added and its coroutine
        // started.
        SetManagerInSlot(ManagerContext::kDelayedCallManager, calls);
        time->ResetTime(true);
        NextFrame();
        NextFrame();

        auto klass = reinterpret_cast<ScriptingClassPtr>(Bench::Pacer::StaticClass());
        for (int i = 0; i < kCount; ++i)
        {
            GameObject& gameObject = CreateGameObject("Pacer", "Transform", nullptr);
            core::string error;
            auto* behaviour =
                static_cast<MonoBehaviour*>(AddComponent(gameObject, TypeOf<MonoBehaviour>(), klass, &error));
            behaviour->StartCoroutine("Beat", nullptr);
        }
        // The start steps run in the first walk.
        GetBehaviourManager().Update();
    }

    // The clock moves before the manager reads it; the other way round, each frame would see the
    // time of the one before. Both benchmarks call this inside their timed loops, so its cost
    // falls on both sides.
    void NextFrame()
    {
        s_Now += 1.0 / 60.0;
        time->Update();
    }

    TimeManager* time = nullptr;
    DelayedCallManager* calls = nullptr;
};

// Built once, on first use. The second benchmark goes on from the clock, components and coroutines
// the first one left.
World& Shared()
{
    static World world;
    return world;
}

// The calls are also the items processed, so the item rate is script calls per second.
void ReportCalls(benchmark::State& state, int64_t calls)
{
    state.counters["script calls"] = double(calls);
    state.SetItemsProcessed(calls);
}

// Runs the delayed calls without the behaviour manager's walk, so no Update call is mixed into the
// time. With every coroutine resumed once, 100 iterations report 1,000,000 calls.
void BM_CoroutinesResumedOnceAFrame(benchmark::State& state)
{
    World& world = Shared();
    const int64_t before = Bench::s_Beats;
    for (auto _ : state)
    {
        world.NextFrame();
        world.calls->Update(DelayedCallManager::kRunDynamicFrameRate);
        benchmark::ClobberMemory();
    }
    Keep(world.calls->GetCallCount());
    ReportCalls(state, Bench::s_Beats - before);
}
BENCHMARK(BM_CoroutinesResumedOnceAFrame);

// The coroutines stay pending here, since the delayed calls are not run; the clock still moves on
// as it does on the other side.
void BM_UpdateCallsOfTheSameComponents(benchmark::State& state)
{
    World& world = Shared();
    BaseBehaviourManager& manager = GetBehaviourManager();
    const int64_t before = Bench::s_Updates;
    for (auto _ : state)
    {
        world.NextFrame();
        manager.Update();
        benchmark::ClobberMemory();
    }
    ReportCalls(state, Bench::s_Updates - before);
}
BENCHMARK(BM_UpdateCallsOfTheSameComponents);
} // namespace

// Compared per iteration, because the two sides may run different numbers of iterations. Both
// should show 10,000; a lost coroutine or a component that missed its Update would make them
// differ.
ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_UpdateCallsOfTheSameComponents", "BM_CoroutinesResumedOnceAFrame"}},
                     .same = {"script calls/iteration"})
