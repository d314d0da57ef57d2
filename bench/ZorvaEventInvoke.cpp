// ZorvaEvent.Invoke with one persistent listener (found by reflection, called through its method record) and
// one run-time listener, against calling the same two delegates directly, in one run: the cost of the event's
// execution list and its per-call checks. Each side counts the calls each listener received.

#include "bench/BenchmarkMain.h"

#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "ScriptAPI/Core/ZorvaEvent.h"

#include "Tarvik/GC.h"
#include "Tarvik/Registration.h"

namespace
{
// Event invocations in one benchmark iteration. Each reaches both listeners, so an iteration adds
// 100,000 to each of the two counters.
constexpr int kInvokes = 100000;

class EventBenchListener final : public ZorvaEngine::Object
{
    TARVIK_CLASS(EventBenchListener, ZorvaEngine::Object)

public:
    void OnPersistent() { ++persistentCalls; }
    void OnRuntime() { ++runtimeCalls; }
    int64_t persistentCalls = 0;
    int64_t runtimeCalls = 0;
};

// Sets up the runtime, the listener and the event once, then takes from the event the very
// delegates it calls, so that both benchmarks run the same targets. The strong handles keep these
// collected objects alive between benchmarks.
struct EventWorld
{
    EventWorld()
    {
        // The runtime and the root domain have to exist before the first Tarvik::New below.
        Tarvik::InitializeRuntime();
        ScriptingDomainSettings settings;
        settings.name = "Event Bench Domain";
        ScriptingCreateRootDomain(settings);
        listener = Tarvik::New<EventBenchListener>();
        // A live engine object as far as listeners go: any non-null native peer.
        listener->m_CachedPtr = reinterpret_cast<::Object*>(&nativeStandIn);
        handle = Tarvik::NewStrongHandle(listener);
        using namespace ZorvaEngine::Events;
        auto* theEvent = Tarvik::New<ZorvaEvent>();
        auto* stored = Tarvik::New<PersistentListener>();
        stored->m_Target = listener;
        // The method is found by this text, so it must match the name registered at the end of the
        // file.
        stored->m_MethodName = Tarvik::String::New("OnPersistent");
        stored->m_Mode = ListenerMode::Void;
        theEvent->m_PersistentCalls->m_Calls->Add(stored);
        theEvent->AddListener(EventCallback::Create<EventCallback>(listener, &EventBenchListener::OnRuntime));
        eventHandle = Tarvik::NewStrongHandle(theEvent);
        // The list holds the persistent call at index 0 and the run-time one at index 1. The casts
        // below are unchecked: adding another listener, or changing the kind of either, means
        // revisiting both indexes and casts.
        Tarvik::List<ListenerCall*>* calls = theEvent->PrepareInvoke();
        persistent = Tarvik::NewStrongHandle(static_cast<DelegateCall*>((*calls)[0])->callback);
        runtime = Tarvik::NewStrongHandle(static_cast<DelegateCall*>((*calls)[1])->callback);
    }

    // The listener's m_CachedPtr holds this field's address, so it must live as long as the
    // listener is in use.
    int64_t nativeStandIn = 0;
    EventBenchListener* listener = nullptr;
    Tarvik::GCHandle handle = Tarvik::kInvalidHandle;
    Tarvik::GCHandle eventHandle = Tarvik::kInvalidHandle;
    Tarvik::GCHandle persistent = Tarvik::kInvalidHandle;
    Tarvik::GCHandle runtime = Tarvik::kInvalidHandle;
};

// Both benchmarks call this before their loops, so whichever runs first builds the world outside
// the timed part.
EventWorld& World()
{
    static EventWorld world;
    return world;
}

// The calls each listener received since before.
struct ListenerCalls
{
    int64_t persistent;
    int64_t runtime;
};

ListenerCalls CallsSoFar(const EventWorld& world)
{
    return {world.listener->persistentCalls, world.listener->runtimeCalls};
}

// The listener is shared and its counters only grow, so a run reports the difference from its own
// start. If they stood at 300,000 and two iterations follow, they end at 500,000 and each counter
// reports 200,000. Items count invocations rather than listener calls, so that run has 200,000
// items too.
void ReportCalls(benchmark::State& state, const EventWorld& world, const ListenerCalls& before)
{
    const ListenerCalls now = CallsSoFar(world);
    state.counters["persistent calls"] = double(now.persistent - before.persistent);
    state.counters["run-time calls"] = double(now.runtime - before.runtime);
    state.SetItemsProcessed(state.iterations() * kInvokes);
}

void BM_ZorvaEventInvoke(benchmark::State& state)
{
    EventWorld& world = World();
    // The handle is resolved once here, which keeps the lookup out of the timed loop.
    auto* theEvent = static_cast<ZorvaEngine::Events::ZorvaEvent*>(Tarvik::HandleTarget(world.eventHandle));
    const ListenerCalls before = CallsSoFar(world);
    for (auto _ : state)
        for (int i = 0; i < kInvokes; ++i)
            Opaque(theEvent)->Invoke();
    ReportCalls(state, world, before);
}
BENCHMARK(BM_ZorvaEventInvoke)->Unit(benchmark::kMillisecond);

void BM_SameDelegatesCalledDirectly(benchmark::State& state)
{
    EventWorld& world = World();
    using ZorvaEngine::Events::EventCallback;
    auto* persistent = static_cast<EventCallback*>(Tarvik::HandleTarget(world.persistent));
    auto* runtime = static_cast<EventCallback*>(Tarvik::HandleTarget(world.runtime));
    const ListenerCalls before = CallsSoFar(world);
    for (auto _ : state)
        for (int i = 0; i < kInvokes; ++i)
        {
            // The same order as in the event's list: persistent first, then run-time.
            Opaque(persistent)->Invoke();
            Opaque(runtime)->Invoke();
        }
    ReportCalls(state, world, before);
}
BENCHMARK(BM_SameDelegatesCalledDirectly)->Unit(benchmark::kMillisecond);
} // namespace

TARVIK_REGISTER(EventBenchListener, "EventBench.dll", "Bench", "EventBenchListener")
{
    r.Method("OnPersistent", &EventBenchListener::OnPersistent);
    r.Method("OnRuntime", &EventBenchListener::OnRuntime);
}

// Each benchmark may run a different number of iterations, so the call counts are compared per
// iteration, where both sides should give 100,000.
ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_SameDelegatesCalledDirectly", "BM_ZorvaEventInvoke"}},
                     .same = {"persistent calls/iteration", "run-time calls/iteration"})
