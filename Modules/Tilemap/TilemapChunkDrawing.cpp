// Drawing chunk-mode nodes: the meshes of their chunks merged by texture (in the order the textures first
// appear) and copied into the device's dynamic buffers by geometry jobs, one draw per batch that fits 16-bit
// indices. The batch of a node's last texture stays open for the next node of the same mask interaction.

#include "Modules/Tilemap/TilemapRenderer.h"
#include "Runtime/2D/Common/SpriteMaskInteraction.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace
{
ProfilerMarker gRenderMarker(kProfilerCategoryRender, "TilemapRenderer.Render");
ProfilerMarker gDispatchJobMarker(kProfilerCategoryRender, "TilemapRenderer.DispatchJob");

// One draw of 16-bit indices holds at most this many vertices.
constexpr uint32_t kMaxDrawVertices = 0xFFFF;

// One chunk mesh of a draw, copied into the dynamic buffers in world space by its own job.
struct TilemapDrawItem
{
    uint32_t vertexBase;
    uint32_t vertexCount;
    uint32_t indexCount;
    Matrix4x4f world;
    const SharedMeshData* mesh;
};

// The meshes of one texture (and vertex layout) drawn together, from one or more nodes.
struct TilemapDrawBatch
{
    int32_t textureID;
    float texelSize[4];
    uint32_t channelMask;
    uint32_t vertexTotal = 0;
    uint32_t indexTotal = 0;
    int32_t maskInteraction;
    std::vector<TilemapDrawItem> items;
    // One reference on each geometry the items read, dropped once the copies are done.
    std::vector<TilemapChunkGeometry*> geometries;
};

// The block the device's job records live in: this header, the records, then the items.
struct DispatchHeader
{
    TilemapDrawItem* items;
    TilemapChunkGeometry** geometries;
    uint32_t itemCount;
    uint32_t geometryCount;
};
constexpr size_t kDispatchHeaderSize = 32;
static_assert(sizeof(DispatchHeader) <= kDispatchHeaderSize, "the header fits before the records");

DispatchHeader* HeaderOf(void* records)
{
    return reinterpret_cast<DispatchHeader*>(static_cast<uint8_t*>(records) - kDispatchHeaderSize);
}

void TransformChannel(uint8_t* vertices, uint32_t stride, uint32_t count, const ChannelInfo& channel,
                      const Matrix4x4f& world, bool point)
{
    if (channel.format != kVertexFormatFloat32 || (channel.dimension & 0xF) < 3)
        return;
    for (uint32_t v = 0; v < count; ++v)
    {
        uint8_t* at = vertices + size_t(v) * stride + channel.offset;
        Vector3f value;
        std::memcpy(&value, at, sizeof(value));
        value = point ? world.MultiplyPoint3(value) : world.MultiplyVector3(value);
        std::memcpy(at, &value, sizeof(value));
    }
}

// One item: its mesh's vertices with positions, normals and tangents in world space, and its indices moved by
// the item's first vertex in the draw.
void DispatchJob(void* records, unsigned index)
{
    ProfilerMarkerScope scope(gDispatchJobMarker);
    const DynamicVBOGeometryJobRecord& record = static_cast<DynamicVBOGeometryJobRecord*>(records)[index];
    const TilemapDrawItem& item = HeaderOf(records)->items[index];
    if (record.vertexData == nullptr || record.indexData == nullptr || item.mesh == nullptr)
        return;
    const VertexData& source = item.mesh->m_VertexData;
    const uint32_t stride = source.GetVertexSize();
    uint8_t* vertices = static_cast<uint8_t*>(record.vertexData);
    std::memcpy(vertices, source.GetData(), size_t(item.vertexCount) * stride);
    const int channels[3] = {kVertexChannelPosition, kVertexChannelNormal, kVertexChannelTangent};
    for (int channel : channels)
        if (source.HasChannel(channel))
            TransformChannel(vertices, stride, item.vertexCount, source.GetChannel(channel), item.world,
                             channel == kVertexChannelPosition);
    const uint16_t* from = reinterpret_cast<const uint16_t*>(item.mesh->m_IndexBuffer.data());
    uint16_t* to = static_cast<uint16_t*>(record.indexData);
    for (uint32_t i = 0; i < item.indexCount; ++i)
        to[i] = uint16_t(from[i] + item.vertexBase);
}

// After every copy of a draw: the geometry references and the block go.
void FreeDispatchBlock(void* records)
{
    DispatchHeader* header = HeaderOf(records);
    for (uint32_t g = 0; g < header->geometryCount; ++g)
        header->geometries[g]->Release();
    ZORVA_FREE(kMemTempJobAlloc, header);
}

void Flush(GfxDevice& device, TilemapDrawBatch& batch, uint32_t channels)
{
    static const int32_t kMainTex = GetPropertyID("_MainTex");
    static const int32_t kMainTexTexelSize = GetPropertyID("_MainTex_TexelSize");
    // The sprite shader's per-renderer colour and flips: neutral, the colours are in the vertices.
    static const int32_t kRendererColor = GetPropertyID("_RendererColor");
    static const int32_t kFlip = GetPropertyID("_Flip");
    static const float kWhite[4] = {1, 1, 1, 1};
    static const float kNoFlip[4] = {1, 1, 0, 0};
    if (batch.items.empty())
        return;
    const VertexData& layout = batch.items[0].mesh->m_VertexData;
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(layout.GetChannels());
    VertexDeclaration* declaration = format != nullptr ? format->GetVertexDeclaration(device, channels) : nullptr;
    const uint32_t stride = layout.GetVertexSize();
    if (declaration != nullptr && device.GetDynamicVBO() != nullptr)
    {
        const size_t count = batch.items.size();
        const size_t bytes = kDispatchHeaderSize + count * sizeof(DynamicVBOGeometryJobRecord) +
                             count * sizeof(TilemapDrawItem) + batch.geometries.size() * sizeof(void*);
        uint8_t* block = static_cast<uint8_t*>(ZORVA_MALLOC_ALIGNED(kMemTempJobAlloc, bytes, 16));
        DispatchHeader* header = reinterpret_cast<DispatchHeader*>(block);
        auto* records = reinterpret_cast<DynamicVBOGeometryJobRecord*>(block + kDispatchHeaderSize);
        header->items = reinterpret_cast<TilemapDrawItem*>(records + count);
        header->geometries = reinterpret_cast<TilemapChunkGeometry**>(header->items + count);
        header->itemCount = uint32_t(count);
        header->geometryCount = uint32_t(batch.geometries.size());
        for (size_t i = 0; i < count; ++i)
        {
            new (&header->items[i]) TilemapDrawItem(batch.items[i]);
            records[i] = DynamicVBOGeometryJobRecord{nullptr, nullptr, int32_t(batch.items[i].vertexCount),
                                                     int32_t(batch.items[i].indexCount), int32_t(stride), 2};
        }
        for (size_t g = 0; g < batch.geometries.size(); ++g)
            header->geometries[g] = batch.geometries[g];
        batch.geometries.clear();

        DynamicBufferHandle vertexChunk = BeginDynamicBufferWrite(device, kDynamicBufferVertex, batch.vertexTotal, stride);
        DynamicBufferHandle indexChunk = BeginDynamicBufferWrite(device, kDynamicBufferIndex, batch.indexTotal, 2);
        const uint32_t fence = AllocateGeometryJobFenceNumber();
        device.ScheduleDynamicVBOGeometryJobs(fence, &DispatchJob, &FreeDispatchBlock, nullptr, records,
                                              int32_t(count), &vertexChunk, &indexChunk);
        ShaderPropertySheet sheet(kMemTempAlloc);
        sheet.SetTextureWithID(kMainTex, TextureID(batch.textureID), kTexDim2D, 0);
        sheet.SetVector(kMainTexTexelSize, batch.texelSize);
        sheet.SetVector(kRendererColor, kWhite);
        sheet.SetVector(kFlip, kNoFlip);
        // A sheet on the stack: the device takes its values now (a copied sheet would be read after it is gone
        // on the render thread).
        device.SetShaderPropertiesShared(&sheet);
        if (batch.maskInteraction != 0)
            SetSpriteMaskInteractionStencilState(device,
                                                 SpriteRenderer::GetMaskInteractionStencilState(batch.maskInteraction));
        const DrawRange range = {uint32_t(kPrimitiveTriangles), 0, batch.indexTotal, 0, 0, batch.vertexTotal, 0};
        device.DrawDynamicGeometry(vertexChunk, stride, indexChunk, int32_t(kPrimitiveTriangles), fence, &range, 1,
                                   declaration);
    }
    for (TilemapChunkGeometry* geometry : batch.geometries)
        geometry->Release();
    batch.geometries.clear();
    batch.items.clear();
    batch.vertexTotal = 0;
    batch.indexTotal = 0;
}

void FlushAll(GfxDevice& device, std::vector<TilemapDrawBatch>& batches, uint32_t channels)
{
    for (TilemapDrawBatch& batch : batches)
        Flush(device, batch, channels);
    batches.clear();
}
} // namespace

void TilemapRenderer::RenderChunkNodes(const RenderNodeQueue& queue, const RenderNodeBatch& pairs, uint32_t channels)
{
    ProfilerMarkerScope scope(gRenderMarker);
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr || device->GetDynamicVBO() == nullptr)
        return;
    // The items are copied in world space.
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetWorldMatrixAndType(identity, 0);
    std::vector<TilemapDrawBatch> batches;
    for (size_t p = 0; p < pairs.count; ++p)
    {
        const RenderNode& node = queue.GetNode(pairs.instances[p].nodeIndex);
        const TilemapChunkList* list = static_cast<const TilemapChunkList*>(node.perTypeData);
        if (list == nullptr)
            continue;
        DrawUtil::ApplyRenderNodeCustomProperties(*device, node, pairs.instances[p].subMeshIndex);
        // Nodes of other mask interactions never share a draw.
        if (!batches.empty() && batches[0].maskInteraction != list->maskInteraction)
            FlushAll(*device, batches, channels);
        int32_t lastTexture = 0;
        for (int32_t c = 0; c < list->count; ++c)
        {
            TilemapChunkGeometry& geometry = *list->chunks[c];
            geometry.CompleteBuild();
            for (const TilemapChunkMesh& mesh : geometry.meshes)
            {
                if (mesh.vertexData == nullptr || mesh.vertexData->GetVertexCount() == 0 ||
                    mesh.vertexData->GetIndexSize() != 2)
                    continue;
                const uint32_t mask = mesh.vertexData->m_VertexData.GetChannelMask();
                auto batch = std::find_if(batches.begin(), batches.end(), [&](const TilemapDrawBatch& candidate)
                                          { return candidate.textureID == mesh.textureID && candidate.channelMask == mask; });
                if (batch == batches.end())
                {
                    TilemapDrawBatch added;
                    added.textureID = mesh.textureID;
                    std::memcpy(added.texelSize, mesh.texelSize, sizeof(added.texelSize));
                    added.channelMask = mask;
                    added.maskInteraction = list->maskInteraction;
                    batch = batches.insert(batches.end(), std::move(added));
                }
                const uint32_t vertices = mesh.vertexData->GetVertexCount();
                const uint32_t indices = mesh.vertexData->m_SubMeshes[0].indexCount;
                // 16-bit indices reach only so many vertices.
                if (!batch->items.empty() && batch->vertexTotal + vertices > kMaxDrawVertices)
                    Flush(*device, *batch, channels);
                if (batch->geometries.empty() || batch->geometries.back() != &geometry)
                {
                    geometry.Retain();
                    batch->geometries.push_back(&geometry);
                }
                batch->items.push_back(
                    TilemapDrawItem{batch->vertexTotal, vertices, indices, node.transformInfo.worldMatrix, mesh.vertexData});
                batch->vertexTotal += vertices;
                batch->indexTotal += indices;
                lastTexture = mesh.textureID;
            }
        }
        // The batch of the node's last texture stays open for the next node; the others are drawn.
        if (batches.size() >= 2)
        {
            TilemapDrawBatch& last = batches.back();
            if (last.textureID == lastTexture)
            {
                TilemapDrawBatch kept = std::move(last);
                batches.pop_back();
                FlushAll(*device, batches, channels);
                batches.push_back(std::move(kept));
            }
            else
                FlushAll(*device, batches, channels);
        }
    }
    FlushAll(*device, batches, channels);
}

void TilemapRenderer::RenderChunkNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels,
                                      uint32_t subMeshIndex)
{
    const BatchInstanceData pair = {nodeIndex, subMeshIndex, {}};
    RenderChunkNodes(queue, RenderNodeBatch{&pair, 1, nullptr}, channels);
}
