// The GI manager's per-frame light step over 1,000 unchanged lights: the lights reported (their keys computed,
// records built) and SynchroniseLights comparing them with what the kit holds, against computing the same keys
// into a std::vector, sorting it and comparing it with the previous frame's, in one run. Both sides must find the
// same number of changes (none) over the same number of lights.

#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "bench/BenchmarkMain.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
constexpr size_t kLights = 1000;

// The lights of one run, made before its timed loop and released after it.
struct Lights
{
    std::vector<SharedLightData*> lights;
    std::vector<const SharedLightData*> reported;

    Lights()
    {
        std::mt19937 random(11);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (size_t i = 0; i < kLights; ++i)
        {
            SharedLightData* light = ZORVA_NEW(SharedLightData, kMemDefault)(kMemDefault);
            light->type = i % 3 == 0 ? kLightSpot : kLightPoint;
            light->range = 1.0f + 10.0f * unit(random);
            light->spotAngle = 20.0f + 60.0f * unit(random);
            light->color = ColorRGBAf(unit(random), unit(random), unit(random), 1.0f);
            light->bounceIntensity = 1.0f;
            for (int c = 12; c < 15; ++c)
                light->localToWorld.m_Data[c] = 100.0f * unit(random);
            for (int c = 12; c < 15; ++c)
                light->worldToLocal.m_Data[c] = -light->localToWorld.m_Data[c];
            lights.push_back(light);
            reported.push_back(light);
        }
    }
    ~Lights()
    {
        for (SharedLightData* light : lights)
            light->Release();
    }
    Lights(const Lights&) = delete;
    Lights& operator=(const Lights&) = delete;
};

bool KeyLess(const Hash128& a, const Hash128& b)
{
    return a.GetHalf(0) < b.GetHalf(0) || (a.GetHalf(0) == b.GetHalf(0) && a.GetHalf(1) < b.GetHalf(1));
}

// The lights each side ended with and the changes it found over its iterations: the same lights, no change.
void Report(benchmark::State& state, size_t lights, size_t changes)
{
    state.SetItemsProcessed(state.iterations() * int64_t(kLights));
    state.counters["lights"] = double(lights);
    state.counters["changes"] = double(changes);
}

void SortedKeyVectorsUnchanged(benchmark::State& state)
{
    Lights made;
    Lights& lights = *Opaque(&made);
    std::vector<Hash128> previous, current;
    for (const SharedLightData* light : lights.reported)
        previous.push_back(ComputeEnlightenLightKey(*light));
    std::sort(previous.begin(), previous.end(), KeyLess);
    current.reserve(kLights);
    size_t changes = 0;
    for (auto _ : state)
    {
        current.clear();
        for (const SharedLightData* light : *Opaque(&lights.reported))
            current.push_back(ComputeEnlightenLightKey(*light));
        std::sort(current.begin(), current.end(), KeyLess);
        changes += std::equal(current.begin(), current.end(), previous.begin(), previous.end()) ? 0 : 1;
        previous.swap(current);
    }
    Report(state, previous.size(), changes);
}

void SynchroniseLightsUnchanged(benchmark::State& state)
{
    Lights made;
    Lights& lights = *Opaque(&made);
    EnlightenRuntimeManager manager;
    manager.SetVisibleLights(lights.reported.data(), lights.reported.size());
    manager.SynchroniseLights();
    size_t changes = 0;
    for (auto _ : state)
    {
        const Hash128 before = manager.GetKitLights().GetHash();
        EnlightenRuntimeManager& m = *Opaque(&manager);
        m.SetVisibleLights(lights.reported.data(), lights.reported.size());
        m.SynchroniseLights();
        changes += m.GetKitLights().GetHash() == before ? 0 : 1;
    }
    Report(state, manager.GetKitLights().size(), changes);
}
} // namespace

BENCHMARK(SortedKeyVectorsUnchanged);
BENCHMARK(SynchroniseLightsUnchanged);

ZORVA_BENCHMARK_MAIN(.pairs = {{"SortedKeyVectorsUnchanged", "SynchroniseLightsUnchanged"}}, .same = {"lights"},
                     .zero = {"changes"})
