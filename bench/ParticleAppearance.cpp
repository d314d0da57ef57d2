// Render-time particle appearance over 100,000 particles in one run: the colour-over-lifetime blend kernel against
// the same gradient evaluated and applied particle by particle, and the texture-sheet lifetime frame kernel
// against the same curves evaluated per particle. Each baseline does the kernel's work and keeps its results.

#include "Modules/ParticleSystem/Modules/ColorModule.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/Modules/UVModule.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"

#include "bench/BenchmarkMain.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr size_t kParticles = 100000;

std::unique_ptr<ParticleBuffer> MakeBuffer()
{
    auto buffer = std::make_unique<ParticleBuffer>(kMemParticles);
    // The spare room covers loops that copy RoundUpToGroup(kParticles) colours, which may reach
    // past the count.
    buffer->Reserve(kParticles + 32);
    buffer->SetCount(kParticles);
    uint32_t x = 12345;
    for (size_t i = 0; i < kParticles; ++i)
    {
        // Unsigned overflow wraps, giving a repeatable pseudo-random sequence. The top 24 bits fit
        // a float exactly, so the age falls in 0 up to but not including 100: x >> 8 = 2^23 gives
        // 50.
        x = x * 1664525u + 1013904223u;
        buffer->agePercent[i] = float(x >> 8) / float(1u << 24) * 100.0f;
        buffer->randomSeed[i] = x;
        buffer->color[i] = 0xFFC08040u;
    }
    return buffer;
}

// The mode is SingleGradient, so only the max gradient gets keys. The four colour keys are
// unevenly spaced and alpha falls from 1 to 0.2, so both colour and alpha change with age.
void MakeGradient(ColorModule& module)
{
    module.gradient.Reset(MinMaxGradientMode::SingleGradient);
    const GradientColorKey colors[4] = {{ColorRGBAf(1, 0, 0, 1), 0.0f},
                                        {ColorRGBAf(0, 1, 0, 1), 0.3f},
                                        {ColorRGBAf(0, 0, 1, 1), 0.7f},
                                        {ColorRGBAf(1, 1, 1, 1), 1.0f}};
    const GradientAlphaKey alphas[2] = {{1.0f, 0.0f}, {0.2f, 1.0f}};
    module.gradient.GetMaxGradient().SetColorKeys(colors, 4);
    module.gradient.GetMaxGradient().SetAlphaKeys(alphas, 2);
}

// Reads every particle's colour but not the padding behind them. 100,000 values below 2^32 stay
// far below the 64-bit limit.
uint64_t Sum(const std::vector<uint32_t>& colors)
{
    uint64_t sum = 0;
    for (size_t i = 0; i < kParticles; ++i)
        sum += colors[i];
    return sum;
}

void BM_ColorOverLifetimeKernel(benchmark::State& state)
{
    const std::unique_ptr<ParticleBuffer> buffer = MakeBuffer();
    ColorModule module(kMemParticles);
    MakeGradient(module);
    // Rounded up so that a kernel working in whole groups has room for its last one.
    std::vector<uint32_t> colors(RoundUpToGroup(kParticles));
    for (auto _ : state)
    {
        // The blend works in place, so the colours are restored before each pass; otherwise they
        // would be multiplied again and again and drift towards black. The baseline makes the same
        // copy, so its cost is on both sides.
        std::memcpy(colors.data(), buffer->color.data(), colors.size() * sizeof(uint32_t));
        module.ApplyOverLifetime(*buffer, colors.data());
        // Summing and keeping the result stops the compiler from dropping the work as unused.
        benchmark::DoNotOptimize(Sum(colors));
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kParticles));
}

void BM_ColorOverLifetimePerParticle(benchmark::State& state)
{
    const std::unique_ptr<ParticleBuffer> buffer = MakeBuffer();
    ColorModule module(kMemParticles);
    MakeGradient(module);
    std::vector<uint32_t> colors(RoundUpToGroup(kParticles));
    for (auto _ : state)
    {
        std::memcpy(colors.data(), buffer->color.data(), colors.size() * sizeof(uint32_t));
        for (size_t i = 0; i < kParticles; ++i)
        {
            // Uses the module's own salt, so that a particle gets the random factor meant for this
            // module.
            const float r = ParticleRandomFactor(buffer->randomSeed[i], ColorModule::kRandomSalt);
            // Ages are stored as 0..100 while the gradient is read over 0..1, hence the 0.01.
            colors[i] =
                MultiplyPackedRounded(colors[i], module.gradient.EvaluatePacked(buffer->agePercent[i] * 0.01f, r));
        }
        benchmark::DoNotOptimize(Sum(colors));
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kParticles));
}

void MakeSheet(UVModule& module)
{
    module.enabled = true;
    module.tilesX = module.tilesY = 4;
    module.cycles = 2.0f;
    module.startFrame.Reset(MinMaxCurveMode::ScalarPair, 0.5f);
    module.startFrame.minScalar = 0.1f;
    // The default ramp times 0.9999, in its polynomial form.
}

// The total is rounded as it grows, which does no harm: it serves to keep the frames in use, not
// as a result to compare.
float SumFrames(const std::vector<float>& frames)
{
    float sum = 0.0f;
    for (size_t i = 0; i < kParticles; ++i)
        sum += frames[i];
    return sum;
}

void BM_LifetimeFrameKernel(benchmark::State& state)
{
    const std::unique_ptr<ParticleBuffer> buffer = MakeBuffer();
    UVModule module(kMemParticles);
    MakeSheet(module);
    std::vector<float> frames(RoundUpToGroup(kParticles));
    for (auto _ : state)
    {
        module.UpdateFrames(*buffer, frames.data(), 0);
        benchmark::DoNotOptimize(SumFrames(frames));
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kParticles));
}

void BM_LifetimeFramePerParticle(benchmark::State& state)
{
    const std::unique_ptr<ParticleBuffer> buffer = MakeBuffer();
    UVModule module(kMemParticles);
    MakeSheet(module);
    std::vector<float> frames(RoundUpToGroup(kParticles));
    for (auto _ : state)
    {
        // Frames are overwritten outright, so unlike the colours they need no reset between
        // passes.
        for (size_t i = 0; i < kParticles; ++i)
        {
            const uint32_t seed = buffer->randomSeed[i];
            // The start does not depend on age, so it is read at time 0. Separate salts turn the
            // one seed into two different factors, one for the start and one for the curve.
            const float start = module.startFrame.Evaluate(0.0f, ParticleRandomFactor(seed, UVModule::kStartFrameSalt));
            const float over = module.frameOverTime.Evaluate(buffer->agePercent[i] * 0.01f,
                                                             ParticleRandomFactor(seed, UVModule::kFrameOverTimeSalt));
            const float v = start + module.cycles * over;
            // Keeps the fraction, so the animation wraps round. With start 0.3 at age 75 the curve
            // gives about 0.75, v is 0.3 + 2 x 0.75 = 1.8 and the stored frame 0.8, a position in
            // the sheet from 0 to 1 and not a frame number.
            frames[i] = v - std::floor(v);
        }
        benchmark::DoNotOptimize(SumFrames(frames));
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kParticles));
}

// Name replaces the function's name in the results, and the pairs at the end of the file refer to
// these strings, so the two must stay equal.
BENCHMARK(BM_ColorOverLifetimeKernel)
    ->Name("ParticleAppearance/colour_over_lifetime_kernel")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColorOverLifetimePerParticle)
    ->Name("ParticleAppearance/colour_over_lifetime_per_particle")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LifetimeFrameKernel)->Name("ParticleAppearance/sheet_frames_kernel")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LifetimeFramePerParticle)
    ->Name("ParticleAppearance/sheet_frames_per_particle")
    ->Unit(benchmark::kMicrosecond);
} // namespace

// No counters are set here, so the item count is what the two sides of a pair are held to.
ZORVA_BENCHMARK_MAIN(.pairs = {{"ParticleAppearance/colour_over_lifetime_per_particle",
                                "ParticleAppearance/colour_over_lifetime_kernel"},
                               {"ParticleAppearance/sheet_frames_per_particle",
                                "ParticleAppearance/sheet_frames_kernel"}},
                     .same = {"items"})
