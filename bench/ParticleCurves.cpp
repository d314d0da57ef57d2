// A particle setting's curve over 100,000 particle ages in one run: the four-wide evaluation through the
// curve's two-segment polynomial form against the same curve through AnimationCurve::Evaluate per particle
// (the key search the fast form exists to avoid). Both sum their results so that neither is folded away.

#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"

#include "bench/BenchmarkMain.h"

#include <vector>

namespace
{
constexpr int kParticles = 100000;

AnimationCurve::Keyframe Key(float time, float value, float slope)
{
    AnimationCurve::Keyframe key(time, value);
    key.inSlope = key.outSlope = slope;
    key.weightedMode = 0;
    key.inWeight = key.outWeight = 1.0f / 3.0f;
    return key;
}

// Three keys: fits the fast form.
void MakeCurve(MinMaxCurve& curve)
{
    curve.Reset(MinMaxCurveMode::Curve, 3.0f);
    const AnimationCurve::Keyframe keys[3] = {Key(0.0f, 0.0f, 2.0f), Key(0.35f, 1.0f, 0.0f), Key(1.0f, 0.2f, -1.0f)};
    curve.GetMaxCurve().Assign(keys, keys + 3);
    curve.UpdatePolyCurves();
}

// Ages spread over the lifetime in a scrambled order, as a particle buffer holds them.
std::vector<float> MakeAges()
{
    std::vector<float> ages(kParticles);
    uint32_t x = 12345;
    for (float& age : ages)
    {
        x = x * 1664525u + 1013904223u;
        age = float(x >> 8) / float(1u << 24);
    }
    return ages;
}

void BM_PolynomialForm(benchmark::State& state)
{
    MinMaxCurve curve(kMemParticles);
    MakeCurve(curve);
    if (!curve.IsPolynomialReady())
        state.SkipWithError("curve does not fit the fast form");
    const std::vector<float> ages = MakeAges();
    const float randoms[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kParticles; i += 4)
        {
            float out[4];
            EvaluateMinMaxCurve4(curve, &ages[i], randoms, out);
            sum += out[0] + out[1] + out[2] + out[3];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}

void BM_KeyedCurve(benchmark::State& state)
{
    MinMaxCurve curve(kMemParticles);
    MakeCurve(curve);
    const AnimationCurve& keys = curve.GetMaxCurve();
    const float scalar = curve.scalar;
    const std::vector<float> ages = MakeAges();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kParticles; ++i)
            sum += scalar * keys.Evaluate(ages[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}

BENCHMARK(BM_PolynomialForm)->Name("ParticleCurve/polynomial_form_x4");
BENCHMARK(BM_KeyedCurve)->Name("ParticleCurve/AnimationCurve_Evaluate");
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"ParticleCurve/AnimationCurve_Evaluate", "ParticleCurve/polynomial_form_x4"}},
                     .same = {"items"})
