// A 256 x 256 tilemap of four sprites on two textures (each texture's two halves), in chunks of 32 x 32 cells, on
// Mesa's llvmpipe: every chunk rebuilt in jobs, the renderer's node prepared and its chunk meshes drawn merged by
// texture (copied by geometry jobs), against the same tiles' sprite vertices transformed in a plain loop into one
// buffer per texture and drawn in the same draws through the dynamic buffer. Both print the tiles, vertices and
// draws of one frame.

#include "Modules/Grid/Grid.h"
#include "Modules/Tilemap/Tilemap.h"
#include "Modules/Tilemap/TilemapRenderer.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "bench/BenchmarkMain.h"
#include "bench/GLESBenchDevice.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
namespace tilemapbench
{
// Sets up one tilemap scene, then times two ways of getting its tiles onto the device. The scene
// is a single static object shared by both benchmarks, so its setup runs once and outside the
// timed loops. Its constructor also builds the chunks once to learn their vertex layout, and the
// plain loop draws with that same declaration and channel mask. Each frame applies the material
// pass, draws, and takes its draw count as the difference of the device's counter. Any setup step
// that fails leaves the scene not ready, and both benchmarks then skip with an error.
constexpr int32_t kSide = 256;
constexpr int32_t kChunk = 32;

struct TilemapBench
{
    glesbench::BenchDevice gles;
    GfxDeviceGLES* device = nullptr;
    Material* material = nullptr;
    Tilemap* tilemap = nullptr;
    TilemapRenderer* renderer = nullptr;
    Texture2D* textures[2] = {};
    Sprite* sprites[4] = {};
    renderertest::TestCulling culling;
    VertexDeclaration* declaration = nullptr;
    uint32_t stride = 0;
    uint32_t channelMask = 0;

    // Returns early on failure. The renderer and declaration are filled in late, so they are still
    // null then and Ready() reports it.
    TilemapBench()
    {
        if (!gles.Start(false))
            return;
        device = gles.device;
        SpriteRenderer::OnGfxDeviceInitialized();
        Shader* shader =
            glesbench::LoadShader(std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders/Sprites-Default.shader");
        if (shader == nullptr)
            return;
        material = Material::CreateMaterial(shader, 0);
        for (int t = 0; t < 2; ++t)
        {
            textures[t] = CreateObjectFromCode<Texture2D>();
            if (!textures[t]->InitTexture(16, 8, 4, 0))
                return;
            // 16 * 8 = 128 texels of one color; only the red channel differs, 0 for the first
            // texture and 255 for the second.
            std::vector<ColorRGBA32> texels(128, ColorRGBA32(uint8_t(255 * t), 128, 0, 255));
            textures[t]->SetPixels32(0, texels.data(), int64_t(texels.size()));
            textures[t]->UploadTexture();
        }
        for (int s = 0; s < 4; ++s)
        {
            // Sprites 0 and 1 take the left and right 8 x 8 half of texture 0, sprites 2 and 3
            // those of texture 1. At 8 pixels per unit each sprite is one unit wide, the spacing
            // at which the plain loop places them.
            sprites[s] = Sprite::CreateSprite(textures[s / 2], Rectf(float(8 * (s % 2)), 0, 8, 8), Vector2f(0.5f, 0.5f),
                                              8, 0, Sprite::kMeshFullRect, Vector4f(0, 0, 0, 0), false);
            if (sprites[s] == nullptr)
                return;
        }
        GameObject& gridObject = CreateGameObject("Grid", "Transform", "Grid", static_cast<const char*>(nullptr));
        GameObject& go = CreateGameObject("Tilemap", "Transform", static_cast<const char*>(nullptr));
        go.GetTransformPtr()->SetParent(gridObject.GetTransformPtr());
        tilemap = static_cast<Tilemap*>(AddComponent(go, TypeOf<Tilemap>(), nullptr, nullptr));
        tilemap->SetOrigin(Vector3Int{0, 0, 0});
        tilemap->SetSize(Vector3Int{kSide, kSide, 1});
        uint32_t indices[4];
        for (int s = 0; s < 4; ++s)
            indices[s] = tilemap->AddSprite(sprites[s]->GetInstanceID());
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
            {
                Tile& tile = tilemap->GetTiles()[Vector3Int{x, y, 0}];
                tile.m_TileSpriteIndex = indices[SpriteOf(x, y)];
                // The tiles are written straight into the container, so the sprite's reference
                // count is raised by hand. Each of the four sprites is used by 65536 / 4 = 16384
                // tiles.
                tilemap->GetTileSpriteArray()[tile.m_TileSpriteIndex].m_RefCount += 1;
            }
        renderer = static_cast<TilemapRenderer*>(AddComponent(go, TypeOf<TilemapRenderer>(), nullptr, nullptr));
        renderer->SetMaterial(material->GetInstanceID(), 0);
        renderer->SetChunkSize(Vector3Int{kChunk, kChunk, 1});
        // Room for all (256 / 32) * (256 / 32) = 64 chunks at once.
        renderer->SetMaxChunkCount(uint32_t((kSide / kChunk) * (kSide / kChunk)));
        renderer->SetDetectChunkCullingBounds(1);
        renderer->UpdateLocalAABB();
        renderer->SetVisibleRect(TilemapVisibleRect{0, 0, float(kSide - 1), float(kSide - 1)});
        GetRendererScene().ApplyPendingChanges();
        GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
        culling.Add(kSceneRangeDynamic, *renderer);

        // The chunk meshes' layout, which the plain loop writes too.
        BuildChunks();
        // The meshes are written by jobs, so each build must be complete before a layout is read
        // from it.
        for (auto& entry : renderer->GetChunks())
            entry.second.geometry->CompleteBuild();
        // The first chunk that has a mesh supplies the layout. If none has one, declaration stays
        // null and the scene is not ready.
        for (auto& entry : renderer->GetChunks())
            if (!entry.second.geometry->meshes.empty())
            {
                const VertexData& layout = entry.second.geometry->meshes[0].vertexData->m_VertexData;
                stride = layout.GetVertexSize();
                channelMask = layout.GetChannelMask();
                MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(layout.GetChannels());
                declaration = format != nullptr ? format->GetVertexDeclaration(*device, channelMask) : nullptr;
                break;
            }
    }

    // Row 0 runs 0, 1, 2, 3 and row 1 runs 3, 0, 1, 2. The texture therefore changes every two
    // cells along a row, and each 32 x 32 chunk uses both textures, 512 tiles each.
    static int SpriteOf(int32_t x, int32_t y) { return (x + 3 * y) % 4; }

    // The plain loop writes its vertices with a fixed layout of 24 bytes: position at 0 (12
    // bytes), color at 12 (4) and texture coordinates at 16 (8). Any other stride would not fit
    // the declaration it draws with, so it counts as not ready.
    bool Ready() const { return renderer != nullptr && declaration != nullptr && stride == 24; }

    // Every chunk stale, then rebuilt in jobs and waited for.
    void BuildChunks()
    {
        for (auto& entry : renderer->GetChunks())
            entry.second.buildStamp = -1;
        // The last two arguments are the last chunk's coordinates, 256 / 32 - 1 = 7 on each axis.
        renderer->ScheduleChunkBuilds(0, 0, kSide / kChunk - 1, kSide / kChunk - 1);
    }

    // Sets the state both benchmarks draw with. The matrix is the identity because the plain loop
    // has already put each tile's position into its vertices. The result is the channel mask
    // passed on to the draws, so this has to run before them.
    uint32_t ApplyPass()
    {
        device->SetWorldMatrixAndType(Matrix4x4f::identity, 0);
        return uint32_t(material->SetPass(0, GetGlobalPassContext(), material->GetShader()->GetActiveSubShaderIndex()));
    }
    // A running count: callers read it before and after drawing and use the difference.
    int32_t DrawCalls() { return device->GetFrameStats().GetDrawStats().drawCalls; }
};

TilemapBench& Bench()
{
    static TilemapBench s_Bench;
    return s_Bench;
}

void Report(benchmark::State& state, uint64_t vertices, int32_t draws)
{
    state.counters["tiles"] = double(kSide * kSide);
    state.counters["vertices"] = double(vertices);
    state.counters["draws"] = double(draws);
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void ChunksBuiltAndDrawn(benchmark::State& state)
{
    TilemapBench& bench = Bench();
    if (!bench.Ready())
        return state.SkipWithError("no OpenGL ES tilemap");
    const RenderNodeQueueSources sources = bench.culling.Sources();
    RenderNodeQueue queue(kMemRenderer);
    int32_t draws = 0;
    uint64_t vertices = 0;
    for (auto _ : state)
    {
        bench.BuildChunks();
        queue.Build(sources, 0);
        // The batch below names node 0 and nothing else, so exactly one node has to come out of
        // the build.
        if (queue.GetNodeCount() != 1)
            return state.SkipWithError("the renderer got no node");
        const uint32_t channels = bench.ApplyPass();
        const BatchInstanceData pair = {0, 0, {}};
        const int32_t before = bench.DrawCalls();
        TilemapRenderer::RenderChunkNodes(queue, RenderNodeBatch{&pair, 1, nullptr}, channels);
        draws = bench.DrawCalls() - before;
        // Empties the queue so that the next frame's node count starts from zero again.
        queue.Clear(true);
    }
    // Counted after the timed loop from the last build's meshes. With four vertices a tile the sum
    // is 65536 * 4 = 262144, the total the plain loop reaches too.
    for (auto& entry : bench.renderer->GetChunks())
        for (const TilemapChunkMesh& mesh : entry.second.geometry->meshes)
            vertices += mesh.vertexData->GetVertexCount();
    Report(state, vertices, draws);
}

// The same tiles' vertices in one buffer per texture, each draw as many whole sprites as 16-bit indices reach.
void PlainCopyLoop(benchmark::State& state)
{
    TilemapBench& bench = Bench();
    if (!bench.Ready())
        return state.SkipWithError("no OpenGL ES tilemap");
    static const int32_t kMainTex = GetPropertyID("_MainTex");
    static const int32_t kMainTexTexelSize = GetPropertyID("_MainTex_TexelSize");
    const SharedMeshData* meshes[4];
    for (int s = 0; s < 4; ++s)
        meshes[s] = bench.sprites[s]->GetRenderData().GetSharedData();
    const Vector3f anchor(0.5f, 0.5f, 0.0f);
    std::vector<uint8_t> vertices[2];
    std::vector<uint16_t> indices[2];
    // Vertex count of each sprite in the order copied, so the draws below can be cut between
    // sprites and never inside one.
    std::vector<uint32_t> sprites[2];
    DynamicVBO& vbo = *bench.device->GetDynamicVBO();
    int32_t draws = 0;
    uint64_t total = 0;
    for (auto _ : state)
    {
        for (int t = 0; t < 2; ++t)
        {
            // Clearing keeps the capacity, so later frames refill the vectors without allocating
            // again.
            vertices[t].clear();
            indices[t].clear();
            sprites[t].clear();
        }
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
            {
                const int s = TilemapBench::SpriteOf(x, y);
                const int t = s / 2;
                const SharedMeshData& mesh = *meshes[s];
                const VertexData& source = mesh.m_VertexData;
                Matrix4x4f placed = Matrix4x4f::identity;
                // Elements 12 and 13 are the x and y translation of the column-major matrix. The
                // anchor moves the sprite's center pivot to the middle of its cell, so cell (3, 2)
                // lands at (3.5, 2.5).
                placed.m_Data[12] = float(x) + anchor.x;
                placed.m_Data[13] = float(y) + anchor.y;
                const uint32_t count = source.GetVertexCount();
                const size_t at = vertices[t].size();
                vertices[t].resize(at + size_t(count) * 24);
                const VertexChannelPointer positions = source.GetChannelPointer(kVertexChannelPosition);
                const VertexChannelPointer uvs = source.GetChannelPointer(kVertexChannelTexCoord0);
                const uint32_t white = 0xFFFFFFFFu;
                for (uint32_t v = 0; v < count; ++v)
                {
                    // Taken from data() after the resize, which may have moved the buffer. The
                    // source channels are read with their own strides, so the sprite's layout may
                    // differ from the 24 bytes written here.
                    uint8_t* out = vertices[t].data() + at + size_t(v) * 24;
                    Vector3f position;
                    std::memcpy(&position, positions.data + size_t(v) * positions.stride, 12);
                    position = placed.MultiplyPoint3(position);
                    std::memcpy(out, &position, 12);
                    std::memcpy(out + 12, &white, 4);
                    std::memcpy(out + 16, uvs.data + size_t(v) * uvs.stride, 8);
                }
                const uint16_t* from = reinterpret_cast<const uint16_t*>(mesh.m_IndexBuffer.data());
                // The index buffer is held as bytes, two per index. The values stay relative to
                // their own sprite here, because the draw it will belong to is not yet known.
                for (size_t i = 0; i < mesh.m_IndexBuffer.size() / 2; ++i)
                    indices[t].push_back(from[i]);
                sprites[t].push_back(count);
            }
        const uint32_t channels = bench.ApplyPass();
        const int32_t before = bench.DrawCalls();
        total = 0;
        for (int t = 0; t < 2; ++t)
        {
            ShaderPropertySheet sheet(kMemTempAlloc);
            const float texel[4] = {bench.textures[t]->GetTexelSizeX(), bench.textures[t]->GetTexelSizeY(), 16, 8};
            sheet.SetTextureWithID(kMainTex, bench.textures[t]->GetTextureID(), kTexDim2D, 0);
            sheet.SetVector(kMainTexTexelSize, texel);
            // Both textures share the one pass applied above; this sheet switches the texture
            // between their draws.
            bench.device->SetShaderPropertiesShared(&sheet);
            // Runs of whole sprites below 65535 vertices.
            size_t sprite = 0, firstVertex = 0, firstIndex = 0;
            while (sprite < sprites[t].size())
            {
                uint32_t runVertices = 0, runIndices = 0;
                size_t end = sprite;
                // Takes sprites while the run stays below 65535 vertices. At four each that is
                // 16383 sprites or 65532 vertices, so the 32768 sprites of one texture split into
                // runs of 16383, 16383 and 2: three draws per texture, six a frame.
                for (; end < sprites[t].size() && runVertices + sprites[t][end] < 0xFFFF; ++end)
                {
                    runVertices += sprites[t][end];
                    // Relies on full-rectangle sprites having exactly six indices; the copy below
                    // steps through the indices with the same constant.
                    runIndices += 6;
                }
                void* vertexOut = nullptr;
                void* indexOut = nullptr;
                if (!vbo.GetChunkWith16BitIndices(24, runVertices, runIndices, kDynamicVBOTriangles, &vertexOut,
                                                  &indexOut))
                    return state.SkipWithError("no dynamic buffer space");
                std::memcpy(vertexOut, vertices[t].data() + firstVertex * 24, size_t(runVertices) * 24);
                uint16_t* to = static_cast<uint16_t*>(indexOut);
                uint32_t base = 0;
                for (size_t k = sprite; k < end; ++k)
                {
                    // Shifts each sprite's indices by the vertices before it in this run. For the
                    // third sprite base is 8, so its index 2 becomes 10. The limit on the run
                    // keeps the sum within 16 bits.
                    for (int i = 0; i < 6; ++i)
                        to[(k - sprite) * 6 + size_t(i)] = uint16_t(indices[t][firstIndex + (k - sprite) * 6 + size_t(i)] + base);
                    base += sprites[t][k];
                }
                // The chunk's memory is filled first, then released with the amounts used, then
                // drawn.
                vbo.ReleaseChunk(runVertices, runIndices);
                vbo.DrawChunk(DynamicVBOChunkDrawParams{bench.declaration, channels, bench.channelMask});
                firstVertex += runVertices;
                firstIndex += runIndices;
                total += runVertices;
                sprite = end;
            }
        }
        draws = bench.DrawCalls() - before;
    }
    Report(state, total, draws);
}
} // namespace tilemapbench
} // namespace

// Real time is measured because the chunk version does part of its work in jobs, which the main
// thread's CPU time would leave out.
BENCHMARK(tilemapbench::PlainCopyLoop)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2.0))->UseRealTime();
BENCHMARK(tilemapbench::ChunksBuiltAndDrawn)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2.0))->UseRealTime();

ZORVA_BENCHMARK_MAIN(.pairs = {{"tilemapbench::PlainCopyLoop", "tilemapbench::ChunksBuiltAndDrawn"}},
                     .same = {"draws", "tiles", "vertices", "items"})
