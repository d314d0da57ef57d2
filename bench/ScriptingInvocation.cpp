// A two-argument call from engine code into a script method, each in one run:
//   - through a prepared ScriptingInvocation (argument block, reference stores, exception slot);
//   - the same on an object whose C++ class overrides the method: the wrapper finds another function in
//     the vtable slot and calls it through the slot (two indirect calls);
//   - through the runtime's invoke with a hand-built argument array (what the invocation adds to);
//   - through the method's generated call wrapper alone, with a hand-built argument array: the one indirect
//     call under every call through a method record, without the runtime's checks, its exception handler
//     or the invocation's argument block;
//   - as a C++ virtual call through pointers the compiler cannot see through (the floor).
// Each call counts as one item; the ratios at the end are calls per second against the plain call.
#include "bench/BenchmarkMain.h"

#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

#include "Tarvik/Call.h"
#include "Tarvik/GC.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace Bench
{
class Mover : public Tarvik::Object
{
    TARVIK_CLASS(Mover, Tarvik::Object)

public:
    virtual void Move(int32_t dx, float scale) { position += static_cast<int64_t>(dx * scale); }
    int64_t position = 0;
};

// A C++ override with no class record of its own: its objects are of Mover's script class.
class DoubleMover : public Mover
{
public:
    void Move(int32_t dx, float scale) override { position += 2 * static_cast<int64_t>(dx * scale); }
};
} // namespace Bench

TARVIK_REGISTER(Bench::Mover, "BenchInvocation.dll", "Bench", "Mover")
{
    r.Method("Move", &Bench::Mover::Move);
}

namespace
{
const Tarvik::Method* MoveMethod()
{
    return Bench::Mover::StaticClass()->FindMethod("Move", 2);
}

template <class MoverClass> void ScriptingInvocationTwoArguments(benchmark::State& state)
{
    Bench::Mover* mover = Tarvik::New<MoverClass>();
    auto method = reinterpret_cast<ScriptingMethodPtr>(MoveMethod());
    auto target = reinterpret_cast<ScriptingObjectPtr>(mover);
    int32_t dx = 1;
    for (auto _ : state)
    {
        ScriptingInvocation invocation(target, method);
        invocation.AddInt(dx);
        invocation.AddFloat(1.0f);
        ScriptingExceptionPtr exception = nullptr;
        Keep(invocation.Invoke(&exception));
        benchmark::ClobberMemory();
    }
    Keep(mover->position);
    state.SetItemsProcessed(state.iterations());
    state.counters["calls"] = double(state.iterations());
}
BENCHMARK(ScriptingInvocationTwoArguments<Bench::Mover>)->Name("ScriptingInvocationTwoArguments");
BENCHMARK(ScriptingInvocationTwoArguments<Bench::DoubleMover>)->Name("ScriptingInvocationOverride");

void RuntimeInvokeTwoArguments(benchmark::State& state)
{
    Bench::Mover* mover = Tarvik::New<Bench::Mover>();
    const Tarvik::Method* method = MoveMethod();
    int32_t dx = 1;
    float scale = 1.0f;
    for (auto _ : state)
    {
        void* args[] = {&dx, &scale};
        Tarvik::Exception* exception = nullptr;
        Keep(Tarvik::Invoke(method, mover, args, &exception));
        benchmark::ClobberMemory();
    }
    Keep(mover->position);
    state.SetItemsProcessed(state.iterations());
    state.counters["calls"] = double(state.iterations());
}
BENCHMARK(RuntimeInvokeTwoArguments);

void CallWrapperTwoArguments(benchmark::State& state)
{
    Bench::Mover* mover = Tarvik::New<Bench::Mover>();
    const Tarvik::Method* method = MoveMethod();
    Tarvik::Invoker invoker = reinterpret_cast<const Tarvik::detail::MethodHead*>(method)->m_invoker;
    int32_t dx = 1;
    float scale = 1.0f;
    for (auto _ : state)
    {
        void* args[] = {&dx, &scale};
        Keep(Opaque(invoker)(method, mover, args));
        benchmark::ClobberMemory();
    }
    Keep(mover->position);
    state.SetItemsProcessed(state.iterations());
    state.counters["calls"] = double(state.iterations());
}
BENCHMARK(CallWrapperTwoArguments);

void VirtualCallTwoArguments(benchmark::State& state)
{
    Bench::Mover* mover = Tarvik::New<Bench::Mover>();
    void (Bench::Mover::*move)(int32_t, float) = &Bench::Mover::Move;
    int32_t dx = 1;
    for (auto _ : state)
    {
        // Through opaque pointers: a plain call is speculatively devirtualised and inlined.
        (Opaque(mover)->*Opaque(move))(dx, 1.0f);
        benchmark::ClobberMemory();
    }
    Keep(mover->position);
    state.SetItemsProcessed(state.iterations());
    state.counters["calls"] = double(state.iterations());
}
BENCHMARK(VirtualCallTwoArguments);
} // namespace

ZORVA_BENCHMARK_ENTRY(argc, argv)
{
    GetMemoryManager().EnsureMainThreadInitialized();
    Tarvik::InitializeRuntime();
    benchmark::Initialize(&argc, argv);
    // Each call is one item: the ratios compare calls per second with the plain call's, in this run.
    const int status = RunCheckedBenchmarks({.pairs = {{"VirtualCallTwoArguments", "ScriptingInvocationTwoArguments"},
                                                       {"VirtualCallTwoArguments", "ScriptingInvocationOverride"},
                                                       {"VirtualCallTwoArguments", "RuntimeInvokeTwoArguments"},
                                                       {"VirtualCallTwoArguments", "CallWrapperTwoArguments"},
                                                       {"CallWrapperTwoArguments", "ScriptingInvocationTwoArguments"}},
                                             .same = {"items"},
                                             .work = {"calls"}});
    benchmark::Shutdown();
    return status;
}
