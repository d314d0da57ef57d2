// The billboard writer of the geometry job for 10,000 View-aligned particles (rotation about the normal, a size
// maximum that holds some of them, normals bent by a normal direction of 0.8, no pivot, sheet or flip),
// against a plain four-wide loop that writes the same 40,000 vertices from the same particle arrays. Both
// sides write into the same kind of buffer and the setup checks that their vertices agree. Items are
// particles; each side prints the particles it wrote.

#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Modules/ParticleSystem/ParticleSystemModuleSet.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Math/Simd/SimdMath.h"
#include "bench/BenchmarkMain.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using namespace ParticleGeometry;

constexpr uint32_t kParticles = 10000;
constexpr float kMaxSize = 0.1f;
constexpr float kNormalDirection = 0.8f;

struct Particles
{
    std::unique_ptr<ParticleBuffer> buffer = std::make_unique<ParticleBuffer>(kMemParticles);
    std::unique_ptr<ParticleSystemModuleSet> modules = std::make_unique<ParticleSystemModuleSet>(kMemParticles);
    std::unique_ptr<RenderScratch> scratch;
    GeometryJobData job;
    BillboardWriter writer = nullptr;

    Particles()
    {
        ParticleBuffer& b = *buffer;
        b.SetCount(kParticles);
        for (uint32_t i = 0; i < kParticles; ++i)
        {
            b.position[0][i] = float(i % 100) * 0.1f;
            b.position[1][i] = float(i / 100) * 0.1f;
            b.position[2][i] = -5.0f;
            b.startSize[0][i] = 0.05f + float(i % 7) * 0.01f;
            b.rotation[2][i] = float(i % 13) * 0.37f;
            b.agePercent[i] = float(i % 90);
            b.color[i] = 0xFF000000u | i;
        }
        b.FillSpareElements();
        std::memset(static_cast<void*>(&job), 0, sizeof(job));
        job.particles = buffer.get();
        job.modules = modules.get();
        job.particleCount = kParticles;
        ComputeCameraTransforms(job.frame, Matrix4x4f::identity, Quaternionf::identity(), Matrix4x4f::identity,
                                Quaternionf::identity());
        job.frame.emitterScale = Vector3f(1, 1, 1);
        job.frame.limits.orthoMax = kMaxSize;
        job.frame.flags = 1u | 1u << kFlagTilesYShift;
        job.frame.frameCount = 1.0f;
        job.settings.renderMode = ParticleSystemRenderer::kBillboard;
        job.settings.normalDirection = kNormalDirection;
        job.settings.allowRoll = true;
        BuildVertexLayout(nullptr, 0, false, job.settings.layout);
        // The colours and normal vectors as the job prepares them before its writer runs.
        scratch = std::make_unique<RenderScratch>(kParticles, false, false);
        PrepareParticleRenderData(*modules, *scratch, b, job.frame, job.settings);
        writer = SelectBillboardWriter(job);
    }
};

// The same vertices written plainly: for each group of four the view axes turned by the angle, the size held
// to the maximum, the corners, the bent normals and the default UVs, stored vertex by vertex.
void PlainFourWide(const Particles& particles, ParticleBillboardVertex* out)
{
    const ParticleBuffer& b = *particles.buffer;
    const JobFrameData& frame = particles.job.frame;
    const __m128 half = _mm_set1_ps(0.5f), tiny = _mm_set1_ps(1e-6f), limit = _mm_set1_ps(kMaxSize * 0.5f);
    const __m128 bend = _mm_set1_ps(frame.normalBend);
    static const float kU[4] = {0, 1, 1, 0}, kV[4] = {1, 1, 0, 0};
    const uint32_t* colors = particles.scratch->colors;
    const Vector3f right = frame.viewRight, up = frame.viewUp, base = frame.normalBase;
    for (uint32_t first = 0; first < kParticles; first += 4)
    {
        const __m128 centre[3] = {_mm_load_ps(b.position[0].data() + first), _mm_load_ps(b.position[1].data() + first),
                                  _mm_load_ps(b.position[2].data() + first)};
        const __m128 size = _mm_load_ps(b.startSize[0].data() + first);
        const __m128 larger = _mm_max_ps(size, tiny);
        const __m128 h = _mm_min_ps(_mm_mul_ps(larger, half), limit);
        const __m128 alive = _mm_cmplt_ps(_mm_load_ps(b.agePercent.data() + first), _mm_set1_ps(100.0f));
        const __m128 extent = _mm_and_ps(_mm_mul_ps(size, _mm_div_ps(h, larger)), alive);
        __m128 s, c;
        FastSinCos(_mm_load_ps(b.rotation[2].data() + first), s, c);
        // The turned axes times the half extent: R = right c - up s, U = right s + up c. Corners 0 and 1 lie at
        // U - R and U + R from the centre, 2 and 3 opposite them.
        __m128 toFirst[3], toSecond[3];
        for (int a = 0; a < 3; ++a)
        {
            const __m128 r = _mm_set1_ps(right[a]), u = _mm_set1_ps(up[a]);
            const __m128 R = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(r, c), _mm_mul_ps(u, s)), extent);
            const __m128 U = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(r, s), _mm_mul_ps(u, c)), extent);
            toFirst[a] = _mm_sub_ps(U, R);
            toSecond[a] = _mm_add_ps(R, U);
        }
        auto bent = [&](const __m128 v[3], __m128 n[3])
        {
            const __m128 lengthSquared =
                _mm_add_ps(_mm_add_ps(_mm_mul_ps(v[0], v[0]), _mm_mul_ps(v[1], v[1])), _mm_mul_ps(v[2], v[2]));
            const __m128 scale = _mm_mul_ps(
                _mm_and_ps(RsqrtRefined(lengthSquared), _mm_cmpgt_ps(lengthSquared, _mm_set1_ps(1e-30f))), bend);
            for (int a = 0; a < 3; ++a)
                n[a] = _mm_mul_ps(v[a], scale);
        };
        __m128 n0[3], n1[3];
        bent(toFirst, n0);
        bent(toSecond, n1);
        alignas(16) float p[4][3][4], n[4][3][4];
        for (int a = 0; a < 3; ++a)
        {
            _mm_store_ps(p[0][a], _mm_add_ps(centre[a], toFirst[a]));
            _mm_store_ps(p[1][a], _mm_add_ps(centre[a], toSecond[a]));
            _mm_store_ps(p[2][a], _mm_sub_ps(centre[a], toFirst[a]));
            _mm_store_ps(p[3][a], _mm_sub_ps(centre[a], toSecond[a]));
            const __m128 b0 = _mm_set1_ps(base[a]);
            _mm_store_ps(n[0][a], _mm_add_ps(b0, n0[a]));
            _mm_store_ps(n[1][a], _mm_add_ps(b0, n1[a]));
            _mm_store_ps(n[2][a], _mm_sub_ps(b0, n0[a]));
            _mm_store_ps(n[3][a], _mm_sub_ps(b0, n1[a]));
        }
        for (int k = 0; k < 4; ++k)
            for (int corner = 0; corner < 4; ++corner, ++out)
            {
                out->position = Vector3f(p[corner][0][k], p[corner][1][k], p[corner][2][k]);
                out->normal = Vector3f(n[corner][0][k], n[corner][1][k], n[corner][2][k]);
                out->color = colors[first + uint32_t(k)];
                out->u = kU[corner];
                out->v = kV[corner];
            }
    }
}

// How far the two sides' vertices are apart at most.
float LargestDifference(const std::vector<ParticleBillboardVertex>& a, const std::vector<ParticleBillboardVertex>& b)
{
    float largest = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
    {
        largest = std::max(largest, Magnitude(a[i].position - b[i].position));
        largest = std::max(largest, Magnitude(a[i].normal - b[i].normal));
        largest = std::max(largest, std::abs(a[i].u - b[i].u) + std::abs(a[i].v - b[i].v));
        if (a[i].color != b[i].color)
            largest = std::max(largest, 1.0f);
    }
    return largest;
}

void WriterSide(benchmark::State& state)
{
    Particles particles;
    std::vector<ParticleBillboardVertex> out(kParticles * 4), plain(kParticles * 4);
    PlainFourWide(particles, plain.data());
    particles.writer(out.data(), particles.job, *particles.scratch);
    if (LargestDifference(out, plain) > 1e-5f)
        state.SkipWithError("the two sides write different vertices");
    for (auto _ : state)
    {
        particles.writer(Opaque(out.data()), particles.job, *particles.scratch);
        Keep(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["particles"] = double(kParticles);
    state.SetItemsProcessed(int64_t(state.iterations()) * kParticles);
}

void PlainLoop(benchmark::State& state)
{
    Particles particles;
    std::vector<ParticleBillboardVertex> out(kParticles * 4);
    for (auto _ : state)
    {
        PlainFourWide(particles, Opaque(out.data()));
        Keep(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["particles"] = double(kParticles);
    state.SetItemsProcessed(int64_t(state.iterations()) * kParticles);
}

BENCHMARK(WriterSide);
BENCHMARK(PlainLoop);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"PlainLoop", "WriterSide"}}, .same = {"particles", "items"});
