// Recomputing every patch of a 1025 x 1025 heightmap (6 levels, 5461 patches) against a plain loop that
// takes the same bilinear errors and the same minima and maxima: the plain loop interpolates each sample
// from its cell's four corners and scans every patch's own samples on every level, where the heightmap keeps
// one row of cell coefficients and builds coarse ranges from the four finer ones. Both walk rolling hills of
// the same samples; each run prints the patches and the samples it visited, and the sums of the errors and
// the ranges, which agree; the heightmap visits fewer samples, on purpose, so those counts are not compared.

#include "Modules/Terrain/Public/Heightmap.h"
#include "bench/BenchmarkMain.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int kSize = 1025;
constexpr int kLevels = 6;

int16_t Sample(int x, int z)
{
    return int16_t(12000 + 8000 * std::sin(x * 0.013) * std::cos(z * 0.021) + 700 * std::sin(x * 0.31 + z * 0.17));
}

Heightmap& Hills()
{
    static Heightmap* heightmap = [] {
        Heightmap* map = new Heightmap(nullptr);
        map->SetResolution(kSize);
        for (int z = 0; z < kSize; ++z)
            for (int x = 0; x < kSize; ++x)
                map->SetRawHeight(x, z, Sample(x, z));
        return map;
    }();
    return *heightmap;
}

int PatchCount()
{
    int count = 0;
    for (int level = 0; level <= kLevels; ++level)
        count += (1 << (kLevels - level)) * (1 << (kLevels - level));
    return count;
}

// Samples each pass reads: the error pass reads every patch's (size + 1)^2 samples above level 0, the
// range pass the 17 x 17 samples of each level-0 patch (coarser ranges come from four finer ones in the
// heightmap, from the samples again in the plain loop).
double SamplesVisited(bool rangesFromSamples)
{
    double samples = 0;
    for (int level = 0; level <= kLevels; ++level)
    {
        const double patches = double(1 << (kLevels - level)) * (1 << (kLevels - level));
        const double span = 16.0 * (1 << level) + 1;
        if (level > 0)
            samples += patches * span * span;
        if (level == 0 || rangesFromSamples)
            samples += patches * span * span;
    }
    return samples;
}

void RecomputePatches(benchmark::State& state)
{
    Heightmap& heightmap = Hills();
    for (auto _ : state)
    {
        heightmap.RecomputePatches(0, 0, kSize, kSize, false);
        Keep(heightmap.GetPrecomputedErrors().data()[PatchCount() - 1]);
        benchmark::ClobberMemory();
    }
    double errors = 0, ranges = 0;
    for (float e : heightmap.GetPrecomputedErrors())
        errors += e;
    for (float r : heightmap.GetMinMaxPatchHeights())
        ranges += r;
    state.SetItemsProcessed(state.iterations() * PatchCount());
    state.counters["patches"] = PatchCount();
    state.counters["samples"] = SamplesVisited(false);
    state.counters["errorSum"] = errors;
    state.counters["rangeSum"] = ranges;
}

// The same errors and ranges, straight from the definitions.
void PlainPatchLoop(benchmark::State& state)
{
    const Heightmap& heightmap = Hills();
    const int16_t* h = heightmap.GetHeights().data();
    std::vector<float> errors(PatchCount()), ranges(2 * PatchCount());
    for (auto _ : state)
    {
        int index = 0;
        for (int level = 0; level <= kLevels; ++level)
        {
            const int grid = 1 << (kLevels - level), step = 1 << level, size = 16 * step;
            for (int pz = 0; pz < grid; ++pz)
                for (int px = 0; px < grid; ++px, ++index)
                {
                    const int x0 = px * size, z0 = pz * size;
                    float worst = 0.0f;
                    int low = 32767, high = -32768;
                    for (int z = z0; z <= z0 + size; ++z)
                        for (int x = x0; x <= x0 + size; ++x)
                        {
                            const int v = h[z * kSize + x];
                            low = std::min(low, v);
                            high = std::max(high, v);
                            if (level == 0)
                                continue;
                            // The cell's corner: the last row and column belong to the cell before them.
                            const int cx = std::min((x - x0) / step, 15) * step + x0;
                            const int cz = std::min((z - z0) / step, 15) * step + z0;
                            const float dx = float(x - cx), dz = float(z - cz);
                            const float h00 = h[cz * kSize + cx], hR = h[cz * kSize + cx + step];
                            const float hD = h[(cz + step) * kSize + cx], hDR = h[(cz + step) * kSize + cx + step];
                            const float predicted = h00 + (hD - h00) / step * dz + (hR - h00) / step * dx +
                                                    (hDR - hR - hD + h00) / (step * step) * dx * dz;
                            worst = std::max(worst, std::fabs(predicted - v));
                        }
                    errors[index] = worst / 32766.0f;
                    ranges[2 * index] = low / 32766.0f;
                    ranges[2 * index + 1] = high / 32766.0f;
                }
        }
        Keep(errors.data()[PatchCount() - 1]);
        benchmark::ClobberMemory();
    }
    double errorSum = 0, rangeSum = 0;
    for (float e : errors)
        errorSum += e;
    for (float r : ranges)
        rangeSum += r;
    state.SetItemsProcessed(state.iterations() * PatchCount());
    state.counters["patches"] = PatchCount();
    state.counters["samples"] = SamplesVisited(true);
    state.counters["errorSum"] = errorSum;
    state.counters["rangeSum"] = rangeSum;
}

BENCHMARK(PlainPatchLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(RecomputePatches)->Unit(benchmark::kMillisecond);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"PlainPatchLoop", "RecomputePatches"}},
                     .same = {{"errorSum", 1e-6}, "patches", {"rangeSum", 1e-6}, "items"}, .work = {"samples"})
