// The script runtime's costs against their plain C++ baselines, each pair in one run:
//   - calling a script method through its method record vs a C++ virtual call through an opaque pointer;
//   - allocating 1 million small script objects and collecting them vs new/delete of as many.
#include "Tarvik/GC.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Metadata.h"
#include "Tarvik/Registration.h"

#include "bench/BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace Bench
{
class Counter : public Tarvik::Object
{
    TARVIK_CLASS(Counter, Tarvik::Object)

public:
    virtual void Tick(int32_t amount) { total += amount; }
    int64_t total = 0;
};

class Small : public Tarvik::Object
{
    TARVIK_CLASS(Small, Tarvik::Object)

public:
    int32_t value = 0;
    Small* next = nullptr;
};

// The native twin of Small, for the allocation baseline.
struct NativeSmall
{
    virtual ~NativeSmall() = default;
    void* klass = nullptr;
    int32_t value = 0;
    NativeSmall* next = nullptr;
};
} // namespace Bench

TARVIK_REGISTER(Bench::Counter, "Bench.dll", "Bench", "Counter")
{
    r.Method("Tick", &Bench::Counter::Tick);
}
TARVIK_REGISTER(Bench::Small, "Bench.dll", "Bench", "Small") {}

namespace
{
constexpr int kObjects = 1'000'000;

void InvokeThroughMethodRecord(benchmark::State& state)
{
    Bench::Counter* counter = Tarvik::New<Bench::Counter>();
    const Tarvik::Method* tick = Bench::Counter::StaticClass()->FindMethod("Tick", 1);
    int32_t amount = 1;
    void* args[] = {&amount};
    Tarvik::Exception* error = nullptr;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Tarvik::Invoke(tick, counter, args, &error));
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(counter->total);
}
BENCHMARK(InvokeThroughMethodRecord);

// The baseline: the same virtual call, through an object pointer and a member pointer that the compiler
// cannot see through, so that it stays a real indirect call; a plain `counter->Tick(1)` is speculatively
// devirtualised into an inlined add.
void DirectVirtualCall(benchmark::State& state)
{
    Bench::Counter* counter = Tarvik::New<Bench::Counter>();
    void (Bench::Counter::*tick)(int32_t) = &Bench::Counter::Tick;
    for (auto _ : state)
    {
        (Opaque(counter)->*Opaque(tick))(1);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(counter->total);
}
BENCHMARK(DirectVirtualCall);

void AllocateMillionScriptObjectsAndCollect(benchmark::State& state)
{
    for (auto _ : state)
    {
        Bench::Small* previous = nullptr;
        for (int i = 0; i < kObjects; ++i)
        {
            Bench::Small* s = Tarvik::New<Bench::Small>();
            s->value = i;
            s->next = (i & 1023) != 0 ? previous : nullptr; // short chains: most become garbage
            previous = s;
        }
        benchmark::DoNotOptimize(previous);
        Tarvik::GC::Collect();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
// The collector marks on threads of its own: CPU time is the whole process's, and time is real time.
BENCHMARK(AllocateMillionScriptObjectsAndCollect)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void NewDeleteMillionNativeObjects(benchmark::State& state)
{
    std::vector<Bench::NativeSmall*> objects(kObjects);
    for (auto _ : state)
    {
        Bench::NativeSmall* previous = nullptr;
        for (int i = 0; i < kObjects; ++i)
        {
            auto* s = new Bench::NativeSmall();
            s->value = i;
            s->next = (i & 1023) != 0 ? previous : nullptr;
            previous = s;
            objects[static_cast<std::size_t>(i)] = s;
        }
        benchmark::DoNotOptimize(previous);
        for (Bench::NativeSmall* s : objects)
            delete s;
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(NewDeleteMillionNativeObjects)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    Tarvik::InitializeRuntime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
