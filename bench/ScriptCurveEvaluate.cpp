// AnimationCurve.Evaluate from script code, 4096 samples of a 17-key curve per iteration: at times moving
// forward a little per call (each segment found once, then served from the curve's segment cache) against
// the same times in shuffled order (a segment search on almost every call). Both go through the internal
// call, so the difference is the cache. Each side sums the values it evaluated: the same times in another order
// give the same sum, to the float rounding of the order.

#include "bench/BenchmarkMain.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "ScriptAPI/Core/AnimationCurve.h"
#include "Tools/DataWriters/EngineBringUp.h"

#include "Tarvik/GC.h"

#include <algorithm>
#include <random>
#include <vector>

namespace
{
constexpr int kSamples = 4096;
constexpr int kKeys = 17;

struct CurveWorld
{
    CurveWorld()
    {
        BringUpObjectModel();
        Tarvik::InitializeRuntime();
        RegisterAllInternalCalls();
        auto* keys = Tarvik::Array<ZorvaEngine::Keyframe>::New(kKeys);
        for (int i = 0; i < kKeys; ++i)
        {
            ZorvaEngine::Keyframe key(float(i), float((i * 7) % 5));
            key.set_inTangent(float(i % 3) - 1.0f);
            key.set_outTangent(float(i % 3) - 1.0f);
            (*keys)[i] = key;
        }
        curve = Tarvik::New<ZorvaEngine::AnimationCurve>(keys);
        root = Tarvik::NewStrongHandle(curve);
        for (int i = 0; i < kSamples; ++i)
            increasing.push_back(float(kKeys - 1) * float(i) / float(kSamples));
        shuffled = increasing;
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    }

    ZorvaEngine::AnimationCurve* curve = nullptr;
    Tarvik::GCHandle root = Tarvik::kInvalidHandle; // keeps the curve alive
    std::vector<float> increasing;
    std::vector<float> shuffled;
};

CurveWorld& World()
{
    static CurveWorld world;
    return world;
}

void Run(benchmark::State& state, const std::vector<float>& times)
{
    ZorvaEngine::AnimationCurve* curve = World().curve;
    float sum = 0.0f;
    for (auto _ : state)
    {
        sum = 0.0f;
        for (float t : times)
            sum += curve->Evaluate(t);
        Keep(sum);
    }
    state.counters["value sum"] = sum;
    state.SetItemsProcessed(state.iterations() * kSamples);
}

void BM_ScriptCurveIncreasingTimes(benchmark::State& state)
{
    Run(state, World().increasing);
}

void BM_ScriptCurveShuffledTimes(benchmark::State& state)
{
    Run(state, World().shuffled);
}
} // namespace

BENCHMARK(BM_ScriptCurveIncreasingTimes);
BENCHMARK(BM_ScriptCurveShuffledTimes);

ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_ScriptCurveShuffledTimes", "BM_ScriptCurveIncreasingTimes"}},
                     .same = {{"value sum", 1e-4}})
