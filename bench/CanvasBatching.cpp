// Canvas rebatching against writing the same geometry directly. Each frame the canvas turns its render
// instructions into batch instructions (gather), depth-sorts them on the grid, merges them into batches and
// draws, and writes canvas-space vertices and rebased 16-bit indices (geometry), here inline on one thread.
// The baseline is one loop over the instructions in hierarchy order that writes the same vertices (the
// transformed position, the colour, the texture coordinate) and the same rebased indices, without sorting
// or batching. Two shapes: one canvas of 2,000 flat quads of 4 materials and 8 textures on a grid, and 200
// canvases of 10 quads. Items are quads.

#include "Modules/UI/CanvasBatching.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "bench/BenchmarkMain.h"

#include <cstring>
#include <vector>

namespace
{
using namespace UI;

struct Scene
{
    std::vector<RenderInstruction> instructions;
    std::vector<Material*> materials;
    Mesh* mesh = nullptr;
    SharedMeshData* shared = nullptr;

    static Scene& Get()
    {
        static Scene scene;
        if (scene.mesh == nullptr)
            scene.Build(2000);
        return scene;
    }

    void Build(int quads)
    {
        BringUpObjectModel();
        mesh = CreateObjectFromCode<Mesh>();
        const Vector3f positions[4] = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};
        mesh->SetVertices(positions, 4);
        const ColorRGBA32 colors[4] = {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255},
                                       {255, 255, 255, 255}};
        mesh->SetColors32(colors, 4);
        const float uvs[8] = {0, 0, 0, 1, 1, 1, 1, 0};
        mesh->SetUVs(0, uvs, 2, 4);
        const uint32_t indices[6] = {1, 2, 0, 2, 3, 0};
        mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
        shared = mesh->AcquireSharedMeshData();
        for (int m = 0; m < 4; ++m)
            materials.push_back(Material::CreateMaterial(nullptr, 0));
        instructions.resize(size_t(quads));
        for (int i = 0; i < quads; ++i)
        {
            RenderInstruction& ri = instructions[size_t(i)];
            // A 50-wide grid of quads with gaps; every fifth one overlaps its left neighbour.
            const float x = float(i % 50) * 12.0f - ((i % 5 == 4) ? 6.0f : 0.0f);
            const float y = float(i / 50) * 12.0f;
            ri.matrix.SetTranslate(Vector3f(x, y, 0));
            ri.localBounds = CanvasBounds{Vector3f(0, 0, 0), Vector3f(10, 10, 0)};
            ri.canvasBounds = CanvasBounds{Vector3f(x, y, 0), Vector3f(x + 10, y + 10, 0)};
            const float a[4] = {x, y, -(x + 10), -(y + 10)};
            const float b[4] = {x + 10, y + 10, -x, -y};
            std::memcpy(ri.rectA, a, 16);
            std::memcpy(ri.rectB, b, 16);
            ri.materials[0] = materials[size_t(i % 4)]->GetInstanceID();
            ri.texture = 1 + i % 8;
            ri.subMeshes[0] = shared->m_SubMeshes[0];
            ri.drawCount = 1;
            ri.mesh = shared;
            ri.index = i;
            shared->AddRef();
        }
    }
};

struct Output
{
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    // The chain's scratch, kept across frames as the job-temporary memory is recycled.
    std::vector<BatchInstruction> gathered;
    std::vector<BatchInstruction> sorted;
    std::vector<BatchItem> items;
};

// The chain of one canvas over instructions [first, first + count), inline.
void Rebatch(const RenderInstruction* instructions, int32_t count, CanvasBatchData& batchData, Output& out)
{
    CanvasJobData data = {0, 0, 0, nullptr, nullptr, nullptr, CanvasBounds::Empty()};
    const int32_t kept = GatherInstructions(instructions, count, true, out.gathered.data(), data);
    SortBatchInstructions(out.gathered.data(), kept, out.sorted.data(), ComputeSortBucket(data, 0.1f, 1));
    batchData.batches.resize_uninitialized(0);
    batchData.drawsUsed = 0;
    GenerateBatches(batchData, out.sorted.data(), out.items.data(), kept, false);
    WriteBatchGeometry(out.items.data(), kept, out.vertices.data(), out.indices.data(), 0, false);
}

// The same vertices and rebased indices in hierarchy order.
void WriteDirectly(const RenderInstruction* instructions, int32_t count, Output& out)
{
    uint32_t w = 0;
    uint32_t x = 0;
    for (int32_t n = 0; n < count; ++n)
    {
        const RenderInstruction& ri = instructions[n];
        const SharedMeshData& mesh = *ri.mesh;
        const VertexChannelPointer position = mesh.m_VertexData.GetChannelPointer(kVertexChannelPosition);
        const VertexChannelPointer color = mesh.m_VertexData.GetChannelPointer(kVertexChannelColor);
        const VertexChannelPointer uv = mesh.m_VertexData.GetChannelPointer(kVertexChannelTexCoord0);
        const SubMesh& sub = ri.subMeshes[0];
        for (uint32_t v = 0; v < sub.vertexCount; ++v)
        {
            uint8_t* o = out.vertices.data() + size_t(w + v) * 24;
            Vector3f p;
            std::memcpy(&p, position.data + size_t(v) * position.stride, 12);
            const Vector3f t = ri.matrix.MultiplyPoint3(p);
            std::memcpy(o, &t, 12);
            std::memcpy(o + 12, color.data + size_t(v) * color.stride, 4);
            std::memcpy(o + 16, uv.data + size_t(v) * uv.stride, 8);
        }
        const uint8_t* source = mesh.m_IndexBuffer.data() + sub.firstByte;
        for (uint32_t k = 0; k < sub.indexCount; ++k)
        {
            uint16_t index;
            std::memcpy(&index, source + 2 * size_t(k), 2);
            out.indices[x + k] = uint16_t(index + w - sub.firstVertex);
        }
        w += sub.vertexCount;
        x += sub.indexCount;
    }
}

Output MakeOutput(size_t quads)
{
    Output out;
    out.vertices.resize(quads * 4 * 24);
    out.indices.resize(quads * 6);
    out.gathered.resize(quads * 8);
    out.sorted.resize(quads);
    out.items.resize(quads);
    return out;
}

void BM_CanvasRebatch(benchmark::State& state)
{
    Scene& scene = Scene::Get();
    const int32_t perCanvas = int32_t(state.range(0));
    const int32_t total = int32_t(scene.instructions.size());
    CanvasBatchData batchData;
    Output out = MakeOutput(size_t(perCanvas));
    for (auto _ : state)
    {
        for (int32_t first = 0; first < total; first += perCanvas)
            Rebatch(scene.instructions.data() + first, perCanvas, batchData, out);
        benchmark::ClobberMemory();
    }
    Keep(batchData.drawsUsed);
    state.SetItemsProcessed(state.iterations() * total);
}
BENCHMARK(BM_CanvasRebatch)->Arg(2000)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_DirectGeometry(benchmark::State& state)
{
    Scene& scene = Scene::Get();
    const int32_t perCanvas = int32_t(state.range(0));
    const int32_t total = int32_t(scene.instructions.size());
    Output out = MakeOutput(size_t(perCanvas));
    for (auto _ : state)
    {
        for (int32_t first = 0; first < total; first += perCanvas)
            WriteDirectly(scene.instructions.data() + first, perCanvas, out);
        benchmark::ClobberMemory();
    }
    Keep(out.indices[0]);
    state.SetItemsProcessed(state.iterations() * total);
}
BENCHMARK(BM_DirectGeometry)->Arg(2000)->Arg(10)->Unit(benchmark::kMicrosecond);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_DirectGeometry", "BM_CanvasRebatch"}}, .same = {"items"})
