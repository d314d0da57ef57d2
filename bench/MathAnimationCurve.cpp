// Cached against uncached curve evaluation in one run: the same curve and the same times moving
// forward a little per call, as animation and particles sample it.

#include "Runtime/Math/AnimationCurve.h"

#include "bench/BenchmarkMain.h"

namespace
{
constexpr int kSamples = 4096;

AnimationCurve MakeCurve()
{
    AnimationCurve curve;
    for (int i = 0; i <= 16; ++i)
    {
        Keyframe key(float(i), float((i * 7) % 5));
        key.inSlope = key.outSlope = float(i % 3) - 1.0f;
        curve.AddKey(key);
    }
    curve.SetPostInfinity(kCurveRepeat);
    return curve;
}

template <bool kCached> void BM_EvaluateCurve(benchmark::State& state)
{
    const AnimationCurve curve = MakeCurve();
    const float step = 16.0f / kSamples;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kSamples; ++i)
        {
            const float t = i * step;
            sum += kCached ? curve.Evaluate(t) : curve.EvaluateWithoutCache(t);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_EvaluateCurve<false>)->Name("AnimationCurve_Evaluate/uncached");
BENCHMARK(BM_EvaluateCurve<true>)->Name("AnimationCurve_Evaluate/cached");
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"AnimationCurve_Evaluate/uncached", "AnimationCurve_Evaluate/cached"}},
                     .same = {"items"})
