// The mesh particle writer of the geometry job, one mesh and View alignment, for 1,000 particles of a 24-vertex
// cube (positions, normals, colours and UVs; 36 indices each), against a plain loop that transforms the same
// vertices by the same matrices and appends the same indices. The setup checks that both sides write the same
// vertices and indices. Items are particles; each side prints the particles and vertices it wrote.

#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Modules/ParticleSystem/ParticleSystemModuleSet.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Tests/Support/EngineTestHarness.h"
#include "bench/BenchmarkMain.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using namespace ParticleGeometry;

// The plain loop stores indices in 16 bits, so particles times 24 must not exceed 65,536. With
// 1,000 particles the highest index is 23,999, and 2,730 particles is the most that would fit.
constexpr uint32_t kParticles = 1000;
constexpr uint32_t kCubeVertices = 24;
constexpr uint32_t kCubeIndices = 36;

// Builds six separate faces of four vertices, because a corner shared between faces would need
// three different normals and UV pairs.
Mesh* MakeCube()
{
    Mesh* cube = CreateObjectFromCode<Mesh>();
    std::vector<Vector3f> positions, normals;
    std::vector<float> uvs;
    std::vector<uint32_t> indices;
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-0.5f, 0.5f})
        {
            const uint32_t first = uint32_t(positions.size());
            // The two axes that span the face follow cyclically from its normal axis: axis 1 gives
            // u = 2 and v = 0.
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            for (int corner = 0; corner < 4; ++corner)
            {
                Vector3f p(0, 0, 0), n(0, 0, 0);
                p[axis] = side;
                // Doubling the half-unit offset gives a normal of length one, pointing away from
                // the centre.
                n[axis] = side * 2.0f;
                // Corners 0 to 3 run round the face as (-,-), (+,-), (+,+), (-,+) in u and v,
                // which is what lets the index pattern below split it along the diagonal from 0 to
                // 2.
                p[u] = corner == 1 || corner == 2 ? 0.5f : -0.5f;
                p[v] = corner >= 2 ? 0.5f : -0.5f;
                positions.push_back(p);
                normals.push_back(n);
                uvs.push_back(p[u] + 0.5f);
                uvs.push_back(p[v] + 0.5f);
            }
            for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u})
                indices.push_back(first + k);
        }
    cube->SetVertices(positions.data(), uint32_t(positions.size()));
    cube->SetNormals(normals.data(), uint32_t(normals.size()));
    // The count is in vertices, 24, although the array holds 48 floats at two per vertex.
    cube->SetUVs(0, uvs.data(), 2, uint32_t(positions.size()));
    cube->SetSubMeshCount(1, true);
    cube->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    return cube;
}

// Meshes are objects: the engine's classes come up first.
Mesh* StartAndMakeCube()
{
    enginetest::StartEngine();
    return MakeCube();
}

struct MeshParticles
{
    // Members initialise in declaration order, so this one has to stay first: it starts the engine
    // before the buffer and the module set are created.
    Mesh* cube = StartAndMakeCube();
    std::unique_ptr<ParticleBuffer> buffer = std::make_unique<ParticleBuffer>(kMemParticles);
    std::unique_ptr<ParticleSystemModuleSet> modules = std::make_unique<ParticleSystemModuleSet>(kMemParticles);
    std::unique_ptr<RenderScratch> scratch;
    GeometryJobData job;
    uint32_t stride = 0;

    MeshParticles()
    {
        ParticleBuffer& b = *buffer;
        b.SetCount(kParticles);
        for (uint32_t i = 0; i < kParticles; ++i)
        {
            b.position[0][i] = float(i % 32) * 0.5f;
            b.position[1][i] = float(i / 32) * 0.5f;
            b.position[2][i] = -10.0f;
            b.startSize[0][i] = 0.2f + float(i % 5) * 0.05f;
            b.rotation[2][i] = float(i % 11) * 0.41f;
            b.agePercent[i] = float(i % 90);
            b.invStartLifetime[i] = 1.0f;
            // Each particle starts with its own colour value, so output that mixes up particles
            // can show in the comparison.
            b.color[i] = 0xFF000000u | i;
            b.randomSeed[i] = i * 2654435761u;
        }
        b.FillSpareElements();
        // This has to come before any field is set, since it wipes the whole job. Whatever is not
        // assigned below stays zero. The cast to void* keeps compilers from warning about clearing
        // a class type.
        std::memset(static_cast<void*>(&job), 0, sizeof(job));
        job.particles = buffer.get();
        job.modules = modules.get();
        job.particleCount = kParticles;
        ComputeCameraTransforms(job.frame, Matrix4x4f::identity, Quaternionf::identity(), Matrix4x4f::identity,
                                Quaternionf::identity());
        job.frame.emitterScale = Vector3f(1, 1, 1);
        // The shift binds tighter than the or, so this sets bit 0 and the bit at kFlagTilesYShift.
        job.frame.flags = 1u | 1u << kFlagTilesYShift;
        job.frame.frameCount = 1.0f;
        job.settings.renderMode = ParticleSystemRenderer::kMesh;
        job.settings.renderAlignment = ParticleSystemRenderer::kAlignView;
        job.settings.allowRoll = true;
        BuildVertexLayout(nullptr, 0, false, job.settings.layout);
        // The stride follows from the layout, so the layout has to be built first. Both output
        // buffers and the plain loop's steps depend on it.
        stride = MeshVertexStride(MeshVertexTargetOf(job.settings.layout));
        Mesh* accepted[4] = {cube, nullptr, nullptr, nullptr};
        const dynamic_array<uint32_t> strips[4] = {
            dynamic_array<uint32_t>(kMemTempAlloc), dynamic_array<uint32_t>(kMemTempAlloc),
            dynamic_array<uint32_t>(kMemTempAlloc), dynamic_array<uint32_t>(kMemTempAlloc)};
        PrepareMeshParticleData(accepted, strips, b, true, job.mesh);
        scratch = std::make_unique<RenderScratch>(kParticles, false, false);
        // Reads the frame and settings, so it runs once they are complete. The plain loop takes
        // its colours from the scratch data too, which leaves colour preparation out of both
        // timings.
        PrepareParticleRenderData(*modules, *scratch, b, job.frame, job.settings);
    }
    ~MeshParticles()
    {
        // The mesh data was prepared from the cube, so it is released before the cube is deleted.
        // The buffer and modules the job points to are still alive here, as members are destroyed
        // after this body.
        ReleaseMeshParticleData(job.mesh);
        DeleteObjectAndUnregister(cube);
    }
};

// The same vertices and indices by a plain loop: each particle's matrices, then every cube vertex transformed,
// its normal turned, the colour and UV copied, and the cube's indices offset.
void PlainLoop(const MeshParticles& p, uint8_t* vertexOut, uint16_t* indexOut)
{
    const SharedMeshData& data = p.cube->GetSharedMeshData();
    const VertexData& vertices = data.m_VertexData;
    const VertexChannelPointer positions = vertices.GetChannelPointer(kVertexChannelPosition);
    const VertexChannelPointer normals = vertices.GetChannelPointer(kVertexChannelNormal);
    const VertexChannelPointer uvs = vertices.GetChannelPointer(kVertexChannelTexCoord0);
    // Only the basis, the simulation matrix and the scale are filled in; every other input stays
    // zero.
    MeshMatrixInputs in;
    std::memset(static_cast<void*>(&in), 0, sizeof(in));
    const JobFrameData& frame = p.job.frame;
    in.basis[0] = frame.viewRight;
    in.basis[1] = frame.viewUp;
    in.basis[2] = -frame.viewForward;
    in.simulationToWorld = frame.simulationToWorld;
    in.scale = frame.emitterScale;
    MeshParticleMatrices m;
    uint16_t indices[kCubeIndices];
    // Indices are read from the mesh and narrowed once, ahead of the particle loop. They are at
    // most 23.
    for (uint32_t k = 0; k < kCubeIndices; ++k)
        indices[k] = uint16_t(data.GetIndex(k));
    for (uint32_t i = 0; i < kParticles; ++i)
    {
        BuildMeshParticleMatrices(m, in, *p.buffer, i);
        const uint32_t color = p.scratch->colors[i];
        for (uint32_t j = 0; j < kCubeVertices; ++j, vertexOut += p.stride)
        {
            Vector3f v, n;
            float uv[2];
            // The channels are read by stride and copied bytewise, so neither interleaving nor
            // alignment of the mesh data matters.
            std::memcpy(&v, positions.data + j * positions.stride, 12);
            std::memcpy(&n, normals.data + j * normals.stride, 12);
            std::memcpy(uv, uvs.data + j * uvs.stride, 8);
            // Positions take the translation; normals use their own three axes and no translation,
            // and are not normalised again here.
            const Vector3f world = m.axisX * v.x + m.axisY * v.y + m.axisZ * v.z + m.translation;
            const Vector3f turned = m.normalX * n.x + m.normalY * n.y + m.normalZ * n.z;
            // Position, normal, colour and UV sit at bytes 0, 12, 24 and 28 and end at 36. A
            // change to the vertex layout has to be repeated in these offsets.
            std::memcpy(vertexOut, &world, 12);
            std::memcpy(vertexOut + 12, &turned, 12);
            std::memcpy(vertexOut + 24, &color, 4);
            std::memcpy(vertexOut + 28, uv, 8);
        }
        for (uint32_t k = 0; k < kCubeIndices; ++k)
            *indexOut++ = uint16_t(indices[k] + i * kCubeVertices);
    }
}

// Runs the whole job rather than just its writer, on a copy because the argument is const. Both
// vertex buffers start zeroed, so bytes that neither side writes compare equal.
bool SameOutput(const MeshParticles& p)
{
    std::vector<uint8_t> a(size_t(kParticles) * kCubeVertices * p.stride), b(a.size());
    std::vector<uint16_t> ia(size_t(kParticles) * kCubeIndices), ib(ia.size());
    GeometryJobData job = p.job;
    GenerateParticleGeometry(job, a.data(), ia.data());
    PlainLoop(p, b.data(), ib.data());
    if (ia != ib)
        return false;
    for (size_t f = 0; f < a.size() / 4; ++f)
    {
        float x, y;
        std::memcpy(&x, a.data() + 4 * f, 4);
        std::memcpy(&y, b.data() + 4 * f, 4);
        // Identical bits pass first, which covers colour words that would be NaN when read as
        // floats. The negated comparison makes a NaN on one side only count as a difference.
        if (std::memcmp(&x, &y, 4) != 0 && !(std::fabs(x - y) <= 1e-5f))
            return false;
    }
    return true;
}

void WriterSide(benchmark::State& state)
{
    MeshParticles particles;
    // The count is tested first, so with a different vertex count the comparison, whose buffers
    // are sized for 24,000 vertices, never runs.
    if (particles.job.mesh.vertexCount != kParticles * kCubeVertices || !SameOutput(particles))
        state.SkipWithError("the two sides write different vertices or indices");
    std::vector<uint8_t> vertices(size_t(kParticles) * kCubeVertices * particles.stride);
    std::vector<uint16_t> indices(size_t(kParticles) * kCubeIndices);
    for (auto _ : state)
    {
        // The writer alone, as the job body calls it after the render data.
        WriteMeshGeometry(particles.job, *particles.scratch, Opaque(vertices.data()), Opaque(indices.data()));
        // Keep and ClobberMemory make the written data count as used, so the stores cannot be
        // optimised away.
        Keep(vertices.data());
        Keep(indices.data());
        benchmark::ClobberMemory();
    }
    state.counters["particles"] = double(kParticles);
    // Taken from the prepared job, while the plain side reports its constants, so comparing the
    // two counters is a real check.
    state.counters["vertices"] = double(particles.job.mesh.vertexCount);
    state.SetItemsProcessed(int64_t(state.iterations()) * kParticles);
}

void PlainSide(benchmark::State& state)
{
    MeshParticles particles;
    std::vector<uint8_t> vertices(size_t(kParticles) * kCubeVertices * particles.stride);
    std::vector<uint16_t> indices(size_t(kParticles) * kCubeIndices);
    for (auto _ : state)
    {
        // The timing includes building each particle's matrices as well as transforming the
        // vertices.
        PlainLoop(particles, Opaque(vertices.data()), Opaque(indices.data()));
        Keep(vertices.data());
        Keep(indices.data());
        benchmark::ClobberMemory();
    }
    state.counters["particles"] = double(kParticles);
    state.counters["vertices"] = double(kParticles * kCubeVertices);
    state.SetItemsProcessed(int64_t(state.iterations()) * kParticles);
}

BENCHMARK(WriterSide);
BENCHMARK(PlainSide);
} // namespace

// These strings are the names of the functions registered above, so renaming a function means
// changing them here as well.
ZORVA_BENCHMARK_MAIN(.pairs = {{"PlainSide", "WriterSide"}}, .same = {"particles", "vertices", "items"});
