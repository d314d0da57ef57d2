// The billboard writer for 10,000 View-aligned particles without pivot, sheet or flip, against a plain loop
// that writes the same 40,000 vertices (centre plus the view axes times the half size, normal, colour, corner
// UVs). Items are particles.

#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "bench/BenchmarkMain.h"

#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kParticles = 10000;

struct Particles
{
    std::vector<float> positions, sizes, rotations, ages;
    std::vector<uint32_t> colors;
    std::vector<ParticleBillboardVertex> out;
    ParticleGeometry::BillboardInput input;

    Particles()
        : positions(kParticles * 3), sizes(kParticles), rotations(kParticles, 0.0f), ages(kParticles, 10.0f),
          colors(kParticles), out(kParticles * 4)
    {
        for (uint32_t i = 0; i < kParticles; ++i)
        {
            positions[3 * i] = float(i % 100) * 0.1f;
            positions[3 * i + 1] = float(i / 100) * 0.1f;
            positions[3 * i + 2] = -5.0f;
            sizes[i] = 0.05f + float(i % 7) * 0.01f;
            colors[i] = 0xFF000000u | i;
        }
        std::memset(static_cast<void*>(&input), 0, sizeof(input));
        input.frame.right = Vector3f(1, 0, 0);
        input.frame.up = Vector3f(0, 1, 0);
        input.frame.normal = Vector3f(0, 0, 1);
        input.frame.viewForward = Vector3f(0, 0, 1);
        input.frame.cameraUp = Vector3f(0, 1, 0);
        input.simulationToWorld.SetIdentity();
        input.limits.orthoMax = -1.0f;
        input.count = kParticles;
        input.tilesX = input.tilesY = 1;
        input.positions = positions.data();
        input.sizes = sizes.data();
        input.rotations = rotations.data();
        input.ages = ages.data();
        input.colors = colors.data();
    }
};

void ViewWriter(benchmark::State& state)
{
    Particles particles;
    for (auto _ : state)
    {
        ParticleGeometry::WriteBillboards(Opaque(particles.out.data()), particles.input);
        Keep(particles.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kParticles);
}

void PlainLoop(benchmark::State& state)
{
    Particles particles;
    static const float kCornerX[4] = {-1, 1, 1, -1}, kCornerY[4] = {1, 1, -1, -1};
    static const float kU[4] = {0, 1, 1, 0}, kV[4] = {1, 1, 0, 0};
    for (auto _ : state)
    {
        ParticleBillboardVertex* out = Opaque(particles.out.data());
        const float* p = particles.positions.data();
        for (uint32_t i = 0; i < kParticles; ++i, p += 3, out += 4)
        {
            const float half = particles.sizes[i] * 0.5f;
            for (int c = 0; c < 4; ++c)
            {
                out[c].position = Vector3f(p[0] + kCornerX[c] * half, p[1] + kCornerY[c] * half, p[2]);
                out[c].normal = Vector3f(0, 0, 1);
                out[c].color = particles.colors[i];
                out[c].u = kU[c];
                out[c].v = kV[c];
            }
        }
        Keep(particles.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kParticles);
}

BENCHMARK(ViewWriter);
BENCHMARK(PlainLoop);
} // namespace

ZORVA_BENCHMARK_MAIN_WITH_RATIOS({"PlainLoop", "ViewWriter"});
