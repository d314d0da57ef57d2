// The motion kernels over 100,000 particles in one run, each against a same-run scalar form doing the same work
// one particle at a time: the noise module's three-dimensional two-octave curl-noise kernel (three derivative
// samples per particle, curl, strength and position amount) against a per-particle evaluation of the same
// gradient noise and curl; and the velocity module's orbital kernel (turn about three axes and a radial push)
// against a per-particle form with library sine and cosine. Both sides write the particles' animated velocity,
// which is summed afterwards so that nothing is folded away.

#include "Modules/ParticleSystem/Modules/NoiseModule.h"
#include "Modules/ParticleSystem/Modules/VelocityModule.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Math/Matrix4x4.h"
#include "bench/BenchmarkMain.h"

#include <cmath>
#include <memory>

namespace
{
constexpr size_t kParticles = 100000;

struct Particles
{
    Particles() : settings(kMemParticles), state(kMemParticles), buffer(kMemParticles)
    {
        settings.moveWithTransform = 0;
        settings.randomSeed = 1234;
        state.simulationMatrix.SetIdentity();
        state.inverseSimulationMatrix.SetIdentity();
        buffer.Reserve(kParticles + 32);
        buffer.SetCount(kParticles);
        uint32_t x = 12345;
        for (size_t i = 0; i < RoundUpToGroup(kParticles); ++i)
        {
            buffer.randomSeed[i] = x = x * 1664525u + 1013904223u;
            buffer.agePercent[i] = float(x >> 25);
            buffer.invStartLifetime[i] = 0.5f;
            for (int a = 0; a < 3; ++a)
            {
                x = x * 1664525u + 1013904223u;
                buffer.position[a][i] = float(x >> 8) / float(1u << 20) - 8.0f;
                buffer.animatedVelocity[a][i] = 0.0f;
            }
        }
    }
    float Sum() const
    {
        float sum = 0.0f;
        for (size_t i = 0; i < kParticles; ++i)
            sum += buffer.animatedVelocity[0][i] + buffer.animatedVelocity[1][i] + buffer.animatedVelocity[2][i];
        return sum;
    }

    ParticleSystemReadOnlyState settings;
    ParticleSystemState state;
    ParticleBuffer buffer;
};

const float kStep[4] = {1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 60.0f};

// Scalar forms.

float Fade(float d)
{
    return d * d * d * (d * (6.0f * d - 15.0f) + 10.0f);
}

float FadeSlope(float d)
{
    return 30.0f * d * d * (d * (d - 2.0f) + 1.0f);
}

// Derivatives along x and y of the three-dimensional gradient noise at one point, by the textbook trilinear
// form over the eight corners.
void ScalarNoise3D(float x, float y, float z, float f, float& dx, float& dy)
{
    const float u[3] = {x * f, y * f, z * f};
    int cell[3];
    float d[3];
    for (int a = 0; a < 3; ++a)
    {
        const float fl = std::floor(u[a]);
        cell[a] = int(fl) & 255;
        d[a] = u[a] - fl;
    }
    const int* p = kNoisePermutation;
    const float w[3] = {Fade(d[0]), Fade(d[1]), Fade(d[2])};
    const float s[2] = {FadeSlope(d[0]), FadeSlope(d[1])};
    dx = dy = 0.0f;
    for (int c = 0; c < 8; ++c)
    {
        const int i = c & 1, j = (c >> 1) & 1, k = c >> 2;
        const float* g = kNoiseGradients3D[p[p[p[cell[0] + i] + cell[1] + j] + cell[2] + k] & 15];
        const float value = g[0] * (d[0] - i) + g[1] * (d[1] - j) + g[2] * (d[2] - k);
        const float wx = i ? w[0] : 1.0f - w[0], wy = j ? w[1] : 1.0f - w[1], wz = k ? w[2] : 1.0f - w[2];
        dx += wx * wy * wz * g[0] + (i ? s[0] : -s[0]) * wy * wz * value;
        dy += wx * wy * wz * g[1] + (j ? s[1] : -s[1]) * wx * wz * value;
    }
    dx *= f;
    dy *= f;
}

void ScalarFractal3D(float x, float y, float z, float f, float& dx, float& dy)
{
    float ex, ey;
    ScalarNoise3D(x, y, z, f, dx, dy);
    ScalarNoise3D(x, y, z, 2.0f * f, ex, ey);
    dx = (dx + 0.5f * ex) / 1.5f;
    dy = (dy + 0.5f * ey) / 1.5f;
}

void ScalarCurlNoise(ParticleBuffer& buffer, float f, float strength)
{
    for (size_t i = 0; i < kParticles; ++i)
    {
        const float x = buffer.position[0][i], y = buffer.position[1][i], z = buffer.position[2][i];
        float a0, a1, b0, b1, c0, c1;
        ScalarFractal3D(z, y, x, f, a0, a1);
        ScalarFractal3D(x + 100.0f, z, y, f, b0, b1);
        ScalarFractal3D(y, x + 100.0f, z, f, c0, c1);
        buffer.animatedVelocity[0][i] += strength * (c0 - b1);
        buffer.animatedVelocity[1][i] += strength * (a0 - c1);
        buffer.animatedVelocity[2][i] += strength * (b0 - a1);
    }
}

// Each particle's angles are its own (the kernel's speeds may differ per particle), so the sines and cosines are
// taken per particle; the opaque speeds keep them from being hoisted out of the loop.
void ScalarOrbit(ParticleBuffer& buffer, const Vector3f& speeds, float radial, float dt)
{
    for (size_t i = 0; i < kParticles; ++i)
    {
        const Vector3f angles = Opaque(speeds) * dt;
        const float cx = std::cos(angles.x), sx = std::sin(angles.x);
        const float cy = std::cos(angles.y), sy = std::sin(angles.y);
        const float cz = std::cos(angles.z), sz = std::sin(angles.z);
        const float v[3] = {buffer.position[0][i], buffer.position[1][i], buffer.position[2][i]};
        // About z, then x, then y.
        const float x1 = cz * v[0] - sz * v[1], y1 = sz * v[0] + cz * v[1], z1 = v[2];
        const float y2 = cx * y1 - sx * z1, z2 = sx * y1 + cx * z1;
        float n[3] = {cy * x1 + sy * z2, y2, -sy * x1 + cy * z2};
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (length > 1e-15f)
            for (float& c : n)
                c += dt * radial * c / length;
        for (int a = 0; a < 3; ++a)
            buffer.animatedVelocity[a][i] += (n[a] - v[a]) / dt;
    }
}

// The benchmarks.

void BM_NoiseKernel(benchmark::State& state)
{
    std::unique_ptr<Particles> particles(new Particles);
    std::unique_ptr<NoiseModule> noise(new NoiseModule(kMemParticles));
    noise->quality = 2;
    noise->octaves = 2;
    noise->damping = false;
    for (auto _ : state)
        noise->Update(particles->settings, particles->buffer, 0, kParticles, kStep, false, 0.0f);
    Keep(particles->Sum());
    state.SetItemsProcessed(state.iterations() * kParticles);
}

void BM_ScalarNoise(benchmark::State& state)
{
    std::unique_ptr<Particles> particles(new Particles);
    for (auto _ : state)
        ScalarCurlNoise(particles->buffer, Opaque(0.5f), Opaque(1.0f));
    Keep(particles->Sum());
    state.SetItemsProcessed(state.iterations() * kParticles);
}

void BM_OrbitalKernel(benchmark::State& state)
{
    std::unique_ptr<Particles> particles(new Particles);
    std::unique_ptr<VelocityModule> velocity(new VelocityModule(kMemParticles));
    velocity->orbitalX.Reset(MinMaxCurveMode::Scalar, 0.5f);
    velocity->orbitalY.Reset(MinMaxCurveMode::Scalar, 1.0f);
    velocity->orbitalZ.Reset(MinMaxCurveMode::Scalar, 1.5f);
    velocity->radial.Reset(MinMaxCurveMode::Scalar, 2.0f);
    for (auto _ : state)
        velocity->Update(particles->settings, particles->state, particles->buffer, 0, kParticles, kStep);
    Keep(particles->Sum());
    state.SetItemsProcessed(state.iterations() * kParticles);
}

void BM_ScalarOrbit(benchmark::State& state)
{
    std::unique_ptr<Particles> particles(new Particles);
    for (auto _ : state)
        ScalarOrbit(particles->buffer, Vector3f(Opaque(0.5f), 1.0f, 1.5f), Opaque(2.0f), kStep[0]);
    Keep(particles->Sum());
    state.SetItemsProcessed(state.iterations() * kParticles);
}

BENCHMARK(BM_ScalarNoise)->Name("ParticleMotion/noise_scalar_per_particle")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoiseKernel)->Name("ParticleMotion/noise_kernel_3d_two_octaves")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScalarOrbit)->Name("ParticleMotion/orbital_scalar_per_particle")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrbitalKernel)->Name("ParticleMotion/orbital_kernel")->Unit(benchmark::kMillisecond);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"ParticleMotion/noise_scalar_per_particle",
                                "ParticleMotion/noise_kernel_3d_two_octaves"},
                               {"ParticleMotion/orbital_scalar_per_particle", "ParticleMotion/orbital_kernel"}},
                     .same = {"items"})
