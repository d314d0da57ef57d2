// A profiler marker that a continuous event samples: one million begin and end pairs with the event's marker
// callback registered (a tick read on begin, a tick read and a locked addition on end), against the same
// marker with no callback registered (the begin and end only test for callbacks). Both sides run the same
// loop; the sampled side's event then holds the one sample of the million sections, as the counters show.
#include "bench/BenchmarkMain.h"

#include "Modules/ZorvaAnalytics/ContinuousEvent/Manager.h"
#include "Modules/ZorvaAnalytics/CoreStats/BaseZorvaAnalytics.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Tools/DataWriters/EngineBringUp.h"

namespace
{
using namespace ZorvaEngine::Analytics::ContinuousEvent;

constexpr int kPairs = 1000000;

ProfilerMarker& Marker()
{
    static ProfilerMarker* marker = [] {
        BringUpObjectModel([] {});
        return new ProfilerMarker(0, "bench.sectionTime.v1");
    }();
    return *marker;
}

void RunPairs(const ProfilerMarker& marker)
{
    for (int i = 0; i < kPairs; ++i)
    {
        Opaque(&marker)->Begin();
        Opaque(&marker)->End();
    }
}

void MarkerPairsWithoutCallback(benchmark::State& state)
{
    const ProfilerMarker& marker = Marker();
    for (auto _ : state)
        RunPairs(marker);
    state.counters["pairs"] = static_cast<double>(state.iterations()) * kPairs;
    state.counters["callbacks"] = marker.callbacks.load() != nullptr ? 1 : 0;
}
BENCHMARK(MarkerPairsWithoutCallback)->Unit(benchmark::kMillisecond);

void MarkerPairsSampledByAContinuousEvent(benchmark::State& state)
{
    const ProfilerMarker& marker = Marker();
    BaseZorvaAnalytics service;
    Manager& manager = service.GetContinuousEvents();
    EventDataConfig config;
    config.collector_name = marker.name;
    config.period = 1.0e9f;
    auto* data = static_cast<EventDataT<unsigned long long>*>(manager.ConfigureEvent(marker.name, true, config));
    int32_t samples = 0;
    for (auto _ : state)
    {
        RunPairs(marker);
        state.PauseTiming();
        manager.Update(0.0f);
        samples = data->GetCount();
        state.ResumeTiming();
    }
    state.counters["pairs"] = static_cast<double>(state.iterations()) * kPairs;
    state.counters["callbacks"] = marker.callbacks.load() != nullptr ? 1 : 0;
    state.counters["samples"] = samples;
    manager.Clear();
}
BENCHMARK(MarkerPairsSampledByAContinuousEvent)->Unit(benchmark::kMillisecond);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"MarkerPairsWithoutCallback", "MarkerPairsSampledByAContinuousEvent"}},
                     .same = {"pairs/iteration"}, .work = {"samples"})
