// One signal record fired on the kit's signal bus to 4 subscribers, against 4 direct virtual calls that do
// the same work; one shared empty record fired to a single handler that takes nothing (the board's wait
// request), against one direct virtual call; and a routine's 1 ms delay resumed through the main thread's drain (the
// virtual clock moved on, the drain run), against a direct call of the code after the await. All in one run.
// Each side counts the calls its handlers, or the code after the await, received.

#include "bench/BenchmarkMain.h"

#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Domain.h"
#include "Tarvik/GC.h"
#include "Tarvik/Registration.h"
#include "Tarvik/Task.h"

namespace KitBench
{
class CountSignal final : public Tarvik::Object
{
    TARVIK_CLASS(CountSignal, Tarvik::Object)

public:
    int32_t Value = 0;
};

class Receiver
{
public:
    virtual void OnCount(CountSignal* signal) = 0;

protected:
    ~Receiver() = default;
};

class Counter final : public Tarvik::Object, public Receiver
{
    TARVIK_CLASS(Counter, Tarvik::Object)

public:
    void OnCount(CountSignal* signal) override { total += signal->Value; }
    int64_t total = 0;
};

class WaitSignal final : public Tarvik::Object
{
    TARVIK_CLASS(WaitSignal, Tarvik::Object)
};

class Waiting
{
public:
    virtual void OnWait() = 0;

protected:
    ~Waiting() = default;
};

class Waiter final : public Tarvik::Object, public Waiting
{
    TARVIK_CLASS(Waiter, Tarvik::Object)

public:
    void OnWait() override { ++waits; }
    int64_t waits = 0;
};
} // namespace KitBench

TARVIK_REGISTER(KitBench::CountSignal, "KitBench.dll", "Bench", "CountSignal") {}
TARVIK_REGISTER(KitBench::Counter, "KitBench.dll", "Bench", "Counter") {}
TARVIK_REGISTER(KitBench::WaitSignal, "KitBench.dll", "Bench", "WaitSignal") {}
TARVIK_REGISTER(KitBench::Waiter, "KitBench.dll", "Bench", "Waiter") {}

namespace
{
using KitBench::Counter;
using KitBench::CountSignal;

constexpr int kSubscribers = 4;

struct Listeners
{
    Listeners()
    {
        Tarvik::DomainOptions options;
        options.name = "Kit Bench Domain";
        Tarvik::CreateRootDomain(options);
        bus = Tarvik::New<Zorva::Kits::SignalBus>();
        for (int i = 0; i < kSubscribers; ++i)
        {
            counters[i] = Tarvik::New<Counter>();
            bus->Subscribe<CountSignal>(Tarvik::Action<CountSignal*>::Create(counters[i], &Counter::OnCount));
        }
        waiter = Tarvik::New<KitBench::Waiter>();
        bus->Subscribe<KitBench::WaitSignal>(Tarvik::Action<>::Create(waiter, &KitBench::Waiter::OnWait));
        waitRecord = Tarvik::New<KitBench::WaitSignal>();
    }
    // Static storage, which the collector scans.
    Zorva::Kits::SignalBus* bus = nullptr;
    Counter* counters[kSubscribers] = {};
    KitBench::Waiter* waiter = nullptr;
    KitBench::WaitSignal* waitRecord = nullptr;
};

Listeners& Shared()
{
    static Listeners listeners;
    return listeners;
}

// What the four counters received together.
int64_t CountedTotal(const Listeners& listeners)
{
    int64_t total = 0;
    for (const Counter* counter : listeners.counters)
        total += counter->total;
    return total;
}

void ReportReceived(benchmark::State& state, int64_t received)
{
    state.counters["received"] = double(received);
    state.SetItemsProcessed(state.iterations());
}

void BM_SignalFiredToFourSubscribers(benchmark::State& state)
{
    Listeners& listeners = Shared();
    const int64_t before = CountedTotal(listeners);
    for (auto _ : state)
    {
        // A record is made for each firing, as senders do.
        CountSignal* signal = Tarvik::New<CountSignal>();
        signal->Value = 1;
        Opaque(listeners.bus)->Fire(signal);
    }
    ReportReceived(state, CountedTotal(listeners) - before);
}
BENCHMARK(BM_SignalFiredToFourSubscribers);

void BM_FourDirectVirtualCalls(benchmark::State& state)
{
    Listeners& listeners = Shared();
    KitBench::Receiver* receivers[kSubscribers];
    for (int i = 0; i < kSubscribers; ++i)
        receivers[i] = listeners.counters[i];
    const int64_t before = CountedTotal(listeners);
    for (auto _ : state)
    {
        CountSignal* signal = Tarvik::New<CountSignal>();
        signal->Value = 1;
        for (KitBench::Receiver* receiver : receivers)
            Opaque(receiver)->OnCount(signal);
    }
    ReportReceived(state, CountedTotal(listeners) - before);
}
BENCHMARK(BM_FourDirectVirtualCalls);

// The record carries nothing, so one serves every firing, as the board's wait requests do.
void BM_EmptySignalFiredToOneHandlerOfNoArguments(benchmark::State& state)
{
    Listeners& listeners = Shared();
    const int64_t before = listeners.waiter->waits;
    for (auto _ : state)
        Opaque(listeners.bus)->Fire(listeners.waitRecord);
    ReportReceived(state, listeners.waiter->waits - before);
}
BENCHMARK(BM_EmptySignalFiredToOneHandlerOfNoArguments);

void BM_OneDirectVirtualCallOfNoArguments(benchmark::State& state)
{
    Listeners& listeners = Shared();
    KitBench::Waiting* waiting = listeners.waiter;
    const int64_t before = listeners.waiter->waits;
    for (auto _ : state)
        Opaque(waiting)->OnWait();
    ReportReceived(state, listeners.waiter->waits - before);
}
BENCHMARK(BM_OneDirectVirtualCallOfNoArguments);

int64_t s_Resumed = 0;

__attribute__((noinline)) void AfterTheWait()
{
    ++s_Resumed;
}

Tarvik::Async<> WaitOneMillisecond()
{
    co_await Tarvik::Task::Delay(1);
    AfterTheWait();
}

void BM_DelayResumedThroughTheMainThreadDrain(benchmark::State& state)
{
    Shared();
    Tarvik::VirtualTaskClock clock;
    Tarvik::SetTaskClock(&clock);
    ZorvaEngine::ZorvaSynchronizationContext::InitializeSynchronizationContext();
    const int64_t resumedBefore = s_Resumed;
    for (auto _ : state)
    {
        WaitOneMillisecond();
        clock.Advance(1);
        ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
    }
    Tarvik::SetTaskClock(nullptr);
    ReportReceived(state, s_Resumed - resumedBefore);
}
BENCHMARK(BM_DelayResumedThroughTheMainThreadDrain);

void BM_DirectCallOfTheCodeAfterTheWait(benchmark::State& state)
{
    void (*after)() = &AfterTheWait;
    const int64_t resumedBefore = s_Resumed;
    for (auto _ : state)
        Opaque(after)();
    ReportReceived(state, s_Resumed - resumedBefore);
}
BENCHMARK(BM_DirectCallOfTheCodeAfterTheWait);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_FourDirectVirtualCalls", "BM_SignalFiredToFourSubscribers"},
                               {"BM_OneDirectVirtualCallOfNoArguments", "BM_EmptySignalFiredToOneHandlerOfNoArguments"},
                               {"BM_DirectCallOfTheCodeAfterTheWait", "BM_DelayResumedThroughTheMainThreadDrain"}},
                     .same = {"received/iteration"})
