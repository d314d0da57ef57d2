// Generating the detail patch meshes of a 16 x 16-patch density map (8 x 8 cells a patch, 3 grass quads a
// cell, 196,608 vertices in all): one generation job a patch on the job workers (their count is the
// benchmark's argument), against the same jobs run one at a time (each waited for before the next is
// scheduled, on a queue of one worker), and against writing the same vertex and index counts from arrays
// generated once beforehand. Every side makes and destroys the same 256 meshes and prints the patches and
// vertices it wrote. Real time and the process's CPU time, since the job side works on other threads.

#include "Modules/Terrain/Public/DetailPatchGeneration.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Support/EngineTestHarness.h"
#include "bench/BenchmarkMain.h"
#include "bench/JobBench.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int32_t kPatches = 16;
constexpr int32_t kSamples = 8;

struct Meadow
{
    Meadow()
    {
        enginetest::StartEngine();
        data = TerrainData::CreateFromCode();
        Heightmap& heightmap = data->GetHeightmap();
        heightmap.SetScale(Vector3f(8.0f, 40.0f, 8.0f));
        for (int z = 0; z < 33; ++z)
            for (int x = 0; x < 33; ++x)
                heightmap.SetRawHeight(x, z, int16_t((x * 37 + z * 91) % 4000));
        DetailDatabase& details = data->GetDetailDatabase();
        details.SetPatchLayout(kPatches, kSamples);
        DetailPrototype grass;
        grass.renderMode = kDetailBillboard;
        const Vector3f vertices[4] = {Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0),
                                      Vector3f(0.5f, 0, 0)};
        const Vector2f uvs[4] = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
        const uint16_t triangles[6] = {0, 1, 2, 2, 3, 0};
        grass.vertices.assign(vertices, vertices + 4);
        grass.uvs.assign(uvs, uvs + 4);
        grass.colors.resize_initialized(4, ColorRGBA32(255, 255, 255, 255));
        grass.triangles.assign(triangles, triangles + 6);
        details.GetDetailPrototypes().push_back(grass);
        details.GetPatches().resize_initialized(size_t(kPatches * kPatches));
        for (DetailPatch& patch : details.GetPatches())
        {
            patch.layerIndices.push_back(0);
            patch.numberOfObjects.resize_initialized(size_t(kSamples * kSamples), 3);
        }
    }
    TerrainData* data = nullptr;
};

Meadow& TheMeadow()
{
    static Meadow meadow;
    return meadow;
}

struct Generated
{
    std::vector<std::unique_ptr<DetailPatchRenderData>> records;
    std::vector<Mesh*> meshes;
    int64_t vertices = 0;
};

// Every patch's mesh, its job scheduled on the current global queue and waited for: all together, or each
// before the next is scheduled.
Generated GenerateAll(bool oneAtATime = false)
{
    DetailDatabase& details = TheMeadow().data->GetDetailDatabase();
    Generated out;
    for (int32_t z = 0; z < kPatches; ++z)
        for (int32_t x = 0; x < kPatches; ++x)
        {
            out.records.push_back(std::make_unique<DetailPatchRenderData>());
            Mesh* mesh = CreatePatchMesh(details, *out.records.back(), x, z, Vector3f(256, 40, 256),
                                         kDetailBillboard, 1.0f);
            out.meshes.push_back(mesh);
            out.vertices += mesh ? int64_t(mesh->GetVertexCount()) : 0;
            if (oneAtATime)
                CompleteFence(out.records.back()->fence);
        }
    for (auto& record : out.records)
        CompleteFence(record->fence);
    return out;
}

void DestroyAll(Generated& generated)
{
    for (Mesh* mesh : generated.meshes)
        if (mesh != nullptr)
            DestroyObjectHighLevel(mesh);
}

// One iteration's end: its meshes kept alive for the compiler, then destroyed.
void FinishIteration(Generated& generated, int64_t& vertices)
{
    vertices += generated.vertices;
    Keep(generated.meshes.back()->GetVertexData().GetData()[0]);
    // Timed on every side: a worker that goes to sleep while the timing is paused has its processor time
    // counted only then, outside the measured time.
    DestroyAll(generated);
}

void ReportCounts(benchmark::State& state, int64_t patches, int64_t vertices)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * patches);
    state.counters["patches"] = double(patches);
    state.counters["vertices"] = benchmark::Counter(double(vertices), benchmark::Counter::kAvgIterations);
}

void RunGeneration(benchmark::State& state, int workers, bool oneAtATime)
{
    TheMeadow();
    JobQueue::CreateGlobal("Job", "Worker", workers);
    int64_t vertices = 0;
    for (auto _ : state)
    {
        Generated generated = GenerateAll(oneAtATime);
        FinishIteration(generated, vertices);
    }
    JobQueue::DestroyGlobal();
    ReportCounts(state, kPatches * kPatches, vertices);
}

void BM_DetailPatchJobs(benchmark::State& state)
{
    RunGeneration(state, int(state.range(0)), false);
}

void BM_DetailPatchesOneThread(benchmark::State& state)
{
    RunGeneration(state, 1, true);
}

// The same meshes, made and sized alike, filled by copying what one generation wrote.
void BM_DetailPatchesFromPrecomputedArrays(benchmark::State& state)
{
    TheMeadow();
    JobQueue::CreateGlobal("Job", "Worker", 1);
    Generated reference = GenerateAll();
    std::vector<std::vector<uint8_t>> vertexBytes, indexBytes;
    std::vector<uint32_t> counts;
    for (Mesh* mesh : reference.meshes)
    {
        counts.push_back(mesh->GetVertexCount());
        const VertexData& data = mesh->GetVertexData();
        vertexBytes.emplace_back(data.GetData(), data.GetData() + data.GetDataSize());
        indexBytes.emplace_back(mesh->GetIndexBuffer().begin(), mesh->GetIndexBuffer().end());
    }
    DestroyAll(reference);
    const uint32_t channels = 63;
    int64_t vertices = 0;
    for (auto _ : state)
    {
        Generated generated;
        for (size_t i = 0; i < vertexBytes.size(); ++i)
        {
            Mesh* mesh = CreateObjectFromCode<Mesh>();
            const uint32_t count = counts[i];
            mesh->ResizeVertices(count, channels, 0, mesh->GetStreamsLayout(channels), DefaultChannelFormats);
            mesh->SetIndexCount(uint32_t(indexBytes[i].size() / 2));
            std::memcpy(mesh->GetVertexData().GetData(), vertexBytes[i].data(), vertexBytes[i].size());
            std::memcpy(mesh->GetSharedMeshData().m_IndexBuffer.data(), indexBytes[i].data(), indexBytes[i].size());
            generated.meshes.push_back(mesh);
            generated.vertices += int64_t(count);
        }
        FinishIteration(generated, vertices);
    }
    JobQueue::DestroyGlobal();
    ReportCounts(state, int64_t(vertexBytes.size()), vertices);
}

BENCHMARK(BM_DetailPatchJobs)
    ->Apply(jobbench::WorkerCounts)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_DetailPatchesOneThread)
    ->Apply(jobbench::WorkerCounts)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_DetailPatchesFromPrecomputedArrays)
    ->Apply(jobbench::WorkerCounts)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
} // namespace

ZORVA_JOB_BENCHMARK_MAIN(.pairs = {{"BM_DetailPatchesOneThread", "BM_DetailPatchJobs"},
                                   {"BM_DetailPatchesFromPrecomputedArrays", "BM_DetailPatchJobs"}},
                         .same = {"patches", "vertices", "items"});
