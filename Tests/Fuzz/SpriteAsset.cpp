// Fuzzes sprites the way the player takes them, and the sprite geometry made from pixels.
//
// Input: byte 0 holds the options. Bit 0 clear: a stored sprite. The rest is the sprite's bytes, read by the
// fast or (bit 1) the tolerant reader; the sprite is awoken, its render data prepared and uploaded to Mesa's
// headless OpenGL ES device, its mesh drawn for one frame through the built-in coloured shader (from its
// device buffers, then as sprite render nodes alone and batched through the dynamic buffers), its physics
// shape generated and a sliced and a tiled layout of it built and filled, and it is written, read again and
// destroyed. Bit 0 set: pixels. Bytes 1 and 2 are the texture's width and height (1 to 64), then a rect (four
// signed bytes around the texture), the extrude, the detail and a tiling size, then the alpha bytes of the
// pixels (repeated as needed); GenerateSpriteOutline runs with paths, mesh and bounds, and a sprite made on
// the texture is laid out sliced or tiled at the size. Bit 0 clear and bit 3 set: a stored sprite atlas (fast
// or, with bit 1, tolerant); it is awoken and registered, a sprite naming its tag and a missing one binds to
// it and draws a frame, the frame's atlas requests go out, its packed sprites are cloned by name, and it is
// written, read again and destroyed. With an empty corpus folder the target seeds it with quad, tight,
// bordered, version-1, pixel and atlas inputs.

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/2D/SpriteTiling/SpriteTiling.h"
#include "Runtime/2D/Tests/SpriteMeshDraw.h"
#include "Runtime/Camera/CullingOutput.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/SpriteUtility.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzBuiltinShaders.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzGLESDevice.h"
#include "Tools/DataWriters/EngineBringUp.h"
// The data builder's sources are compiled into the target.
#include "Tools/build-player-data/BuiltinShadersSource.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace spritefuzz
{
GfxDeviceGLES* s_Device = nullptr;
TypeTree* s_Tree = nullptr;
TypeTree* s_AtlasTree = nullptr;
Shader* s_Shader = nullptr;
Material* s_Material = nullptr;
Texture2D* s_Texture = nullptr;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

Sprite* ProduceSprite()
{
    return static_cast<Sprite*>(
        Object::Produce(TypeOf<Sprite>(), TypeOf<Sprite>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

SpriteAtlas* ProduceAtlas()
{
    return static_cast<SpriteAtlas*>(Object::Produce(TypeOf<SpriteAtlas>(), TypeOf<SpriteAtlas>(), kInstanceIDNone,
                                                     kMemBaseObject, kCreateObjectDefault));
}

Texture2D* MakeTexture(int32_t width, int32_t height, const uint8_t* alpha, size_t alphaCount)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->InitTexture(width, height, 4, 0);
    ImageReference level;
    if (texture->GetWritableImageData(level, 0, 0))
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
            {
                uint8_t* pixel = level.GetRowPtr(y) + size_t(x) * 4;
                pixel[0] = pixel[1] = pixel[2] = 200;
                const size_t i = size_t(y) * size_t(width) + size_t(x);
                pixel[3] = alphaCount == 0 ? 255 : alpha[i % alphaCount];
            }
    texture->SetIsReadable(true);
    return texture;
}

void LoadShader()
{
    for (Shader* shader : fuzzshaders::LoadStoredBuiltinShaders())
    {
        if (s_Shader == nullptr && std::strcmp(shader->GetName(), "Hidden/Internal-Colored") == 0)
            s_Shader = shader;
        else
            DeleteObjectAndUnregister(shader);
    }
    if (s_Shader == nullptr)
        std::abort();
    s_Material = Material::CreateMaterial(s_Shader, 0);
    s_Material->SetFloat(GetPropertyID("_Cull"), 0.0f);
}

// Two nodes of the sprite's geometry, as a sprite renderer's fill makes them (the second one flipped).
class SpriteNodes : public ExtraRenderNodeSource
{
public:
    explicit SpriteNodes(const SpriteRenderData& data) : m_Data(data) {}
    uint32_t GetRenderNodeCount() const override { return 2; }
    uint32_t AddRenderNodes(RenderNodeQueue& queue, uint32_t firstIndex, PageAllocatorBlock& allocator,
                            const ProbeSamplingContext*) override
    {
        for (uint32_t i = 0; i < 2; ++i)
        {
            RenderNode& node = queue.GetNode(firstIndex + i);
            node = RenderNode{};
            node.transformInfo.worldMatrix.SetIdentity();
            MeshBuffers* buffers = m_Data.GetGPUBuffers();
            if (buffers != nullptr)
                buffers->AddRef();
            void* memory = allocator.Allocate(sizeof(SpriteNodeData));
            node.perTypeData = new (memory) SpriteNodeData{
                buffers, m_Data.AcquireSharedData(), 0, ColorRGBAf(1, 0.5f, 0, 1), uint8_t(i), 0, 0, nullptr};
            node.draw = &DrawSpriteNode;
            node.batchDraw = &DrawSpriteNodesBatched;
            node.cleanup = &Release;
        }
        return firstIndex + 2;
    }

private:
    static void Release(RenderNodeQueue& queue, uint32_t nodeIndex)
    {
        SpriteNodeData* data = static_cast<SpriteNodeData*>(queue.GetNode(nodeIndex).perTypeData);
        if (data->buffers != nullptr)
            data->buffers->Release();
        data->geometry->Release();
    }
    const SpriteRenderData& m_Data;
};

// The sprite drawn alone and batched through the dynamic vertex buffer, as sprite renderers draw it.
void DrawAsRenderNodes(const Sprite& sprite, uint32_t channels)
{
    SpriteNodes nodes(sprite.GetRenderData());
    ExtraRenderNodeSource* sources[1] = {&nodes};
    RenderNodeQueueSources input;
    CullingOutput empty;
    input.culling = &empty;
    input.extraSources = sources;
    input.extraSourceCount = 1;
    RenderNodeQueue queue(kMemRenderer);
    queue.Build(input, 0);
    if (queue.GetNodeCount() != 2)
        return;
    DrawSpriteNode(queue, 1, channels, 0);
    const BatchInstanceData instances[2] = {{0, 0, {}}, {1, 0, {}}};
    DrawSpriteNodesBatched(queue, RenderNodeBatch{instances, 2, nullptr}, channels);
    queue.Clear(false);
}

void DrawFrame(const Sprite& sprite)
{
    RenderTargetSetup setup;
    std::memset(&setup, 0, sizeof(setup));
    setup.color[0] = s_Device->GetBackBufferColorSurface();
    setup.colorCount = 1;
    setup.depth = s_Device->GetBackBufferDepthSurface();
    setup.cubemapFace = -1;
    setup.flags = 0x10;
    s_Device->SetRenderTargets(setup);
    s_Device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    const int32_t channels = s_Material->SetPass(0, GetGlobalPassContext(), s_Shader->GetActiveSubShaderIndex());
    if (channels >= 0)
    {
        DrawSpriteMesh(*s_Device, sprite.GetRenderData(), uint32_t(channels));
        DrawAsRenderNodes(sprite, uint32_t(channels));
    }
}

// Sliced and tiled layouts of the sprite at a size, filled by the job.
void LayOut(const Sprite& sprite, const Vector2f& size, bool adaptive, float threshold)
{
    for (int32_t mode : {SpriteTiling::kDrawModeSliced, SpriteTiling::kDrawModeTiled})
    {
        SpriteRenderData tiled;
        SharedMeshData* mesh = tiled.GetWritableSharedData();
        SpriteTilingData data;
        if (SpriteTiling::PrepareTilingMesh(mesh, size, mode, adaptive, sprite, data, threshold))
        {
            JobFence fence;
            SpriteTiling::ScheduleTilingJob(fence, mode, data);
            CompleteFence(fence);
        }
        tiled.UploadGPUBuffers();
    }
}

void WriteSeed(const std::string& folder, int& number, uint8_t options, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(folder + "/seed-" + std::to_string(number++), std::ios::binary);
    out.put(char(options));
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void WriteSeeds(const std::string& folder)
{
    int number = 0;
    // A ring of opaque pixels: tight meshes with a hole.
    std::vector<uint8_t> ring(48 * 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
        {
            const float d = std::hypot(float(x) - 23.5f, float(y) - 23.5f);
            ring[size_t(y) * 48 + x] = d < 22 && d > 9 ? 255 : 0;
        }
    Texture2D* texture = MakeTexture(48, 48, ring.data(), ring.size());
    struct Made
    {
        int32_t meshType;
        Vector4f border;
    };
    for (const Made& made : {Made{Sprite::kMeshFullRect, Vector4f(0, 0, 0, 0)}, Made{Sprite::kMeshTight, Vector4f()},
                             Made{Sprite::kMeshFullRect, Vector4f(8, 8, 12, 12)}})
    {
        Sprite* sprite = Sprite::CreateSprite(texture, Rectf(0, 0, 48, 48), Vector2f(0.5f, 0.5f), 48, 1, made.meshType,
                                              made.border, true);
        sprite->PrepareRenderData(false);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToArray(*sprite, bytes);
        for (uint8_t options : {uint8_t(0x00), uint8_t(0x02)})
            WriteSeed(folder, number, options, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        DeleteObjectAndUnregister(sprite);
    }
    DeleteObjectAndUnregister(texture);
    // An atlas tagged "Board" with one packed sprite, placed in the right half of its texture.
    {
        Sprite* packed = Sprite::CreateSprite(s_Texture, Rectf(0, 0, 24, 48), Vector2f(0.5f, 0.5f), 48, 1,
                                              Sprite::kMeshFullRect, Vector4f(0, 0, 0, 0), false);
        packed->SetName("Gem");
        SpriteAtlas* atlas = ProduceAtlas();
        atlas->SetTag(core::string("Board"));
        SpriteAtlasData placement;
        placement.texture = PPtr<Texture2D>(s_Texture);
        placement.textureRect = Rectf(24, 0, 24, 48);
        placement.uvTransform = Vector4f(48, 36, 48, 24);
        placement.settingsRaw = 1;
        atlas->AddPackedSprite(*packed, placement);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToArray(*atlas, bytes);
        for (uint8_t options : {uint8_t(0x08), uint8_t(0x0A)})
            WriteSeed(folder, number, options, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        DeleteObjectAndUnregister(atlas);
        DeleteObjectAndUnregister(packed);
    }
    // Pixels: width, height, rect (x, y, w, h), extrude, detail, tiling size (x, y), alpha bytes.
    std::vector<uint8_t> pixels = {48, 48, 0, 0, 48, 48, 1, 0xFF, 20, 12};
    pixels.insert(pixels.end(), ring.begin(), ring.end());
    WriteSeed(folder, number, 0x01, pixels);
    WriteSeed(folder, number, 0x05, {16, 8, 1, 1, 14, 7, 0, 128, 200, 3, 0, 255, 255, 0});
}

void FuzzStoredSprite(uint8_t options, const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data, data + size);
    Sprite* sprite = ProduceSprite();
    {
        MemoryCacheReader cache(bytes);
        if ((options & 2) != 0)
            ReadObjectWithTypeTree(*sprite, cache, 0, bytes.size(), s_Tree->Root(), kNoTransferInstructionFlags);
        else
            ReadObjectFast(*sprite, cache, 0, bytes.size());
    }
    // Whatever texture the bytes name, the sprite draws from the target's own.
    sprite->GetRenderData().texture = PPtr<Texture2D>(s_Texture);
    sprite->AwakeFromLoad(kDidLoadFromDisk);
    sprite->PrepareRenderData(true);
    DrawFrame(*sprite);
    Polygon2DPaths shape(kMemTempAlloc);
    if (std::isfinite(sprite->GetPixelsToUnits()) && sprite->GetPixelsToUnits() > 0.01f)
    {
        sprite->GeneratePhysicsShape(0, true, shape, -1, 0.5f);
        LayOut(*sprite, Vector2f(float(options >> 4) * 0.37f, 1.5f), (options & 4) != 0, 0.5f);
    }
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToArray(*sprite, written);
    Sprite* again = ProduceSprite();
    MemoryCacheReader againCache(written);
    if (ReadObjectFast(*again, againCache, 0, written.size()) != written.size())
        __builtin_trap();
    again->AwakeFromLoad(kDidLoadFromDisk);
    again->PrepareRenderData(true);
    DrawFrame(*again);
    DeleteObjectAndUnregister(again);
    DeleteObjectAndUnregister(sprite);
    // A loaded sprite naming atlas tags waits for them: nothing stays for the next input.
    ReleaseSpriteAtlasManager();
}

void FuzzStoredAtlas(uint8_t options, const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data, data + size);
    SpriteAtlas* atlas = ProduceAtlas();
    {
        MemoryCacheReader cache(bytes);
        if ((options & 2) != 0)
            ReadObjectWithTypeTree(*atlas, cache, 0, bytes.size(), s_AtlasTree->Root(), kNoTransferInstructionFlags);
        else
            ReadObjectFast(*atlas, cache, 0, bytes.size());
    }
    atlas->AwakeFromLoad(kDidLoadFromDisk);
    // A sprite of the atlas's first placement, naming its tag and one nobody registers.
    Sprite* sprite = Sprite::CreateSprite(s_Texture, Rectf(0, 0, 24, 48), Vector2f(0.5f, 0.5f), 48, 1,
                                          Sprite::kMeshFullRect, Vector4f(0, 0, 0, 0), false);
    if (!atlas->GetRenderDataMap().empty())
        sprite->SetRenderDataKey(atlas->GetRenderDataMap().begin()->first);
    dynamic_array<core::string> tags(kMemTempAlloc);
    tags.push_back(core::string("Missing"));
    tags.push_back(atlas->GetTag());
    sprite->SetAtlasTags(tags);
    SpriteAtlasManager& manager = GetSpriteAtlasManager();
    sprite->RefreshAtlasRenderData(true);
    manager.Register(atlas->GetInstanceID());
    manager.Update();
    // Whatever texture the atlas names, the sprite draws from the target's own.
    sprite->GetRenderData().texture = PPtr<Texture2D>(s_Texture);
    sprite->PrepareRenderData(true);
    DrawFrame(*sprite);
    dynamic_array<InstanceID> found(kMemTempAlloc);
    atlas->FindSpritesByName(found, core::string("Gem"), false);
    if (Sprite* clone = atlas->GetSprite(core::string("Gem")))
        DeleteObjectAndUnregister(clone);
    (void)atlas->CanBindTo(sprite);
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToArray(*atlas, written);
    SpriteAtlas* again = ProduceAtlas();
    MemoryCacheReader againCache(written);
    if (ReadObjectFast(*again, againCache, 0, written.size()) != written.size())
        __builtin_trap();
    DeleteObjectAndUnregister(again);
    DeleteObjectAndUnregister(sprite);
    DeleteObjectAndUnregister(atlas);
    // Nothing of one input stays registered or waiting for the next.
    ReleaseSpriteAtlasManager();
}

void FuzzPixels(uint8_t options, const uint8_t* data, size_t size)
{
    if (size < 10)
        return;
    const int32_t width = 1 + data[0] % 64, height = 1 + data[1] % 64;
    const Rectf rect(float(int8_t(data[2])), float(int8_t(data[3])), float(data[4] % 80), float(data[5] % 80));
    const int32_t extrude = int8_t(data[6]);
    const float detail = data[7] == 0xFF ? -1.0f : float(data[7]) / 200.0f;
    const Vector2f tilingSize(float(data[8]) / 8.0f - 4.0f, float(data[9]) / 8.0f);
    Texture2D* texture = MakeTexture(width, height, data + 10, size - 10);
    Polygon2DPaths paths(kMemTempAlloc);
    SpriteRenderData rd;
    SharedMeshData* mesh = rd.GetWritableSharedData();
    Rectf bounds;
    Vector4f uvTransform;
    GenerateSpriteOutline(PPtr<Texture2D>(texture), rect, Vector2f(0, 0), (options >> 4) * 16, (options & 2) != 0,
                          extrude, 1, (options & 8) != 0, 10, detail, &paths, mesh, &bounds, &uvTransform);
    mesh->Release();
    rd.UploadGPUBuffers();
    const Vector4f border(float(data[2] & 15), float(data[3] & 15), float(data[4] & 15), float(data[5] & 15));
    Sprite* sprite = Sprite::CreateSprite(texture, Rectf(0, 0, float(width), float(height)), Vector2f(0.5f, 0.5f), 16,
                                          uint32_t(extrude), (options >> 2) & 1, border, (options & 2) != 0);
    if (sprite != nullptr)
    {
        sprite->PrepareRenderData(true);
        DrawFrame(*sprite);
        LayOut(*sprite, tilingSize, (options & 0x10) != 0, float(data[7]) / 255.0f);
        DeleteObjectAndUnregister(sprite);
    }
    DeleteObjectAndUnregister(texture);
}
} // namespace spritefuzz
} // namespace

using namespace spritefuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    s_Device = fuzzdevice::StartGLESDevice();
    if (s_Device == nullptr)
        std::abort();
    CreateGlobalPassContext();
    s_Device->BeginFrame();
    LoadShader();
    JobQueue::CreateGlobal("Job", "Worker", 2);
    Sprite* layout = ProduceSprite();
    s_Tree = new TypeTree(kMemTempAlloc);
    GenerateTypeTree(*layout, *s_Tree, 0);
    DeleteObjectAndUnregister(layout);
    SpriteAtlas* atlasLayout = ProduceAtlas();
    s_AtlasTree = new TypeTree(kMemTempAlloc);
    GenerateTypeTree(*atlasLayout, *s_AtlasTree, 0);
    DeleteObjectAndUnregister(atlasLayout);
    const uint8_t opaque = 255;
    s_Texture = MakeTexture(48, 48, &opaque, 1);
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if ((data[0] & 1) != 0)
        FuzzPixels(data[0], data + 1, size - 1);
    else if ((data[0] & 8) != 0)
        FuzzStoredAtlas(data[0], data + 1, size - 1);
    else
        FuzzStoredSprite(data[0], data + 1, size - 1);
    return 0;
}
