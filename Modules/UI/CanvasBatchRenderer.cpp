/*
 * Turns a canvas's finished batches into renderers that a camera's render queue can draw, and
 * manages the shared UI materials and the memory pool behind them. Emission walks the canvas and
 * its nested canvases in draw order, creating a numbered renderer per batch and handing it to the
 * camera's intermediate list. When the queue is built, a renderer flattens itself into a node with
 * its own copy of the draws, which the draw callback reads and the cleanup callback releases.
 * Canvas and renderer point at each other, so either side can break the link first.
 */
#include "Modules/UI/CanvasBatchRenderer.h"

#include <algorithm>
#include <new>

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasBatching.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/IntermediateRendererManager.h"
#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/MemoryPool.h"

namespace UI
{
namespace
{
MemoryPool* s_RendererPool = nullptr;
// Instance IDs: a material destroyed meanwhile is made again.
InstanceID s_DefaultMaterial = kInstanceIDNone;
InstanceID s_ETC1Material = kInstanceIDNone;
ProfilerMarker gRenderSubBatchMarker(8, "Canvas.RenderSubBatch", 8);
const char* const kClipRectKeyword = "ZORVA_UI_CLIP_RECT";

// What a render node keeps of a batch renderer.
struct CanvasNodeData
{
    // Plain device pointers copied out of the shared CanvasBuffers, so the draw callback never has
    // to touch the renderer.
    GfxBuffer* vertexBuffer;
    GfxBuffer* indexBuffer;
    int32_t channelMask;
    int32_t drawCount;
    // Array of drawCount entries from the queue's allocator; a non-null sheet in it carries a
    // reference owned by the node.
    CanvasBatchIntermediateRenderer::Draw* draws;
};

// Returns the material behind the cached ID, or makes one and stores its ID. If the shader can't
// be found, the error shader takes its place and that material is cached just the same. When
// creation fails the cache stays as it was, so the next call tries again.
Material* MakeCanvasMaterial(InstanceID& cache, const char* shaderName, const char* materialName)
{
    if (Material* cached = PPtr<Material>::FromInstanceID(cache); cached != nullptr && cache != kInstanceIDNone)
        return cached;
    Shader* shader = GetScriptMapperPtr() != nullptr ? GetScriptMapperPtr()->FindShader(shaderName) : nullptr;
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    Material* made = Material::CreateMaterial(shader, 61);
    if (made == nullptr)
        return nullptr;
    made->SetName(materialName);
    cache = made->GetInstanceID();
    return made;
}
} // namespace

// Puts the clip keyword into the wanted state for the lifetime of the scope. Batches can share one
// material while differing in clipping, so the change has to be temporary. If the state already
// matches, neither constructor nor destructor touches the material.
ClipKeywordScope::ClipKeywordScope(Material& material, bool wanted) : m_Material(material)
{
    m_Was = material.IsKeywordEnabled(kClipRectKeyword);
    m_Changed = m_Was != wanted;
    if (m_Changed)
    {
        if (wanted)
            material.EnableKeyword(kClipRectKeyword);
        else
            material.DisableKeyword(kClipRectKeyword);
    }
}

ClipKeywordScope::~ClipKeywordScope()
{
    if (!m_Changed)
        return;
    if (m_Was)
        m_Material.EnableKeyword(kClipRectKeyword);
    else
        m_Material.DisableKeyword(kClipRectKeyword);
}

void InitializeCanvasBatchRendererPool()
{
    if (s_RendererPool == nullptr)
        s_RendererPool = ZORVA_NEW(MemoryPool, kMemPoolAlloc)(kMemPoolAlloc, sizeof(CanvasBatchIntermediateRenderer),
                                                               32 * 1024);
}

// Nulling the pointer lets InitializeCanvasBatchRendererPool build a new pool later.
void CleanupCanvasBatchRendererPool()
{
    if (s_RendererPool != nullptr)
        ZORVA_DELETE(s_RendererPool, kMemPoolAlloc);
    s_RendererPool = nullptr;
}

Material* GetDefaultUIMaterial()
{
    return MakeCanvasMaterial(s_DefaultMaterial, "UI/Default", "Default UI Material");
}

Material* GetETC1SupportedCanvasMaterial()
{
    return MakeCanvasMaterial(s_ETC1Material, "UI/DefaultETC1", "ETC1 Supported UI Material");
}

// Drops the cached IDs only; the materials are not destroyed here, and the next getter call makes
// new ones.
void ForgetDefaultUIMaterials()
{
    s_DefaultMaterial = kInstanceIDNone;
    s_ETC1Material = kInstanceIDNone;
}

// Packs layer and order into one key that compares as an unsigned number, layer first. Flipping
// the top bit of the layer and adding 32768 to the order move negative values below positive ones.
// Layer 0 with order 0 gives a low half of 0x80008000, while layer -1 with order 5 gives
// 0x7FFF8005 and so sorts earlier despite its higher order. Only the low 16 bits of the layer
// survive the shift.
uint64_t ComputeCanvasSortingData(int32_t sortingLayerValue, int16_t sortingOrder)
{
    const uint32_t low = ((uint32_t(sortingLayerValue) << 16) ^ 0x80000000u) | uint32_t(int32_t(sortingOrder) + 32768);
    const uint64_t high = uint64_t(0xFFFFF) << 44;
    return high | uint64_t(low);
}

// Takes a reference on the buffers and registers with the canvas; ReleaseReferences undoes both.
// Draws are added afterwards through AddDraw.
CanvasBatchIntermediateRenderer::CanvasBatchIntermediateRenderer(Canvas* canvas, CanvasBuffers* buffers,
                                                                 int32_t channelMask, const Matrix4x4f& matrix,
                                                                 uint16_t batchNumber, const AABB& localBounds,
                                                                 int32_t material, int32_t layer, bool usesClip)
    : m_Canvas(canvas), m_Buffers(buffers), m_ChannelMask(channelMask), m_BatchNumber(batchNumber),
      m_UsesClip(usesClip), m_Draws(kMemDynamicArray)
{
    m_Material = material;
    m_Layer = layer;
    if (m_Buffers != nullptr)
        m_Buffers->AddRef();
    m_TransformInfo.worldMatrix = matrix;
    m_TransformInfo.prevWorldMatrix = matrix;
    m_TransformInfo.localAABB = localBounds;
    m_TransformInfo.worldAABB = TransformAABB(localBounds, matrix);
    if (m_Canvas != nullptr)
        m_Canvas->LinkBatchRenderer(*this);
}

CanvasBatchIntermediateRenderer::~CanvasBatchIntermediateRenderer()
{
    ReleaseReferences();
    m_Draws.clear_dealloc();
}

// The block came from the pool through placement new, so it must go back there and not to the
// general heap. Once the pool is gone this does nothing.
void CanvasBatchIntermediateRenderer::operator delete(void* block)
{
    if (s_RendererPool != nullptr)
        s_RendererPool->Deallocate(block);
}

// Can run twice, first from the canvas and later from the destructor: each pointer is nulled and
// the draw list emptied, so the second call finds nothing to release. The object itself stays
// alive, but without buffers or draws AddAsRenderNode skips it.
void CanvasBatchIntermediateRenderer::ReleaseReferences()
{
    if (m_Canvas != nullptr)
        m_Canvas->UnlinkBatchRenderer(*this);
    m_Canvas = nullptr;
    if (m_Buffers != nullptr)
        m_Buffers->Release();
    m_Buffers = nullptr;
    for (Draw& draw : m_Draws)
    {
        if (draw.sheet != nullptr)
            draw.sheet->Release();
        draw.sheet = nullptr;
    }
    m_Draws.resize_uninitialized(0);
}

void CanvasBatchIntermediateRenderer::AddDraw(const DrawRange& range, ShaderPropertySheet* sheet)
{
    if (sheet != nullptr)
        sheet->AddRef();
    m_Draws.push_back(Draw{range, sheet});
}

uint32_t CanvasBatchIntermediateRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
{
    Material* material = PPtr<Material>::FromInstanceID(m_Material);
    if (m_Draws.empty() || material == nullptr || m_Buffers == nullptr)
        return kRenderNodeNone;
    // Must be in force before the material data is flattened below, so that the node records this
    // batch's clip state. Every return path restores the keyword.
    ClipKeywordScope keyword(*material, m_UsesClip);
    RenderNode& node = queue.GetNode(info.nodeIndex);
    if (!FlattenCommonData(*this, *info.allocator, node, info.lodFade))
        return kRenderNodeNone;
    ClearRenderNodeProbeData(node);
    if (!FlattenSharedMaterialData(*this, *info.allocator, node))
    {
        // The common data is already in the node by now, so from here on a failure has to release
        // what the node holds.
        ReleaseRenderNodeReferences(node);
        return kRenderNodeNone;
    }
    CanvasNodeData* data = static_cast<CanvasNodeData*>(info.allocator->Allocate(sizeof(CanvasNodeData)));
    Draw* draws = static_cast<Draw*>(info.allocator->Allocate(uint32_t(sizeof(Draw) * m_Draws.size())));
    if (data == nullptr || draws == nullptr)
    {
        ReleaseRenderNodeReferences(node);
        return kRenderNodeNone;
    }
    // The node takes its own sheet references, so the renderer may drop its own before the node is
    // drawn. This happens after the last failure return, which is why the error paths above have
    // no sheets to release.
    for (size_t i = 0; i < m_Draws.size(); ++i)
    {
        draws[i] = m_Draws[i];
        if (draws[i].sheet != nullptr)
            draws[i].sheet->AddRef();
    }
    *data = CanvasNodeData{m_Buffers->vertexBuffer, m_Buffers->indexBuffer, m_ChannelMask, int32_t(m_Draws.size()), draws};
    // Batches under one sorting root carry the same sorting key; the batch number tells them
    // apart.
    node.sortingSubOrder = m_BatchNumber;
    node.perTypeData = data;
    node.draw = &DrawCallback;
    node.secondDraw = nullptr;
    node.batchDraw = nullptr;
    node.cleanup = &CleanupCallback;
    return info.nodeIndex;
}

void CanvasBatchIntermediateRenderer::DrawCallback(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t,
                                                   uint32_t)
{
    const CanvasNodeData* data = static_cast<const CanvasNodeData*>(queue.GetNode(nodeIndex).perTypeData);
    if (data == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    VertexChannelsInfo channels;
    BuildCanvasVertexChannels(data->channelMask, channels);
    VertexDeclaration* declaration = device.GetVertexDeclaration(channels, 3);
    // All channels sit interleaved in a single vertex stream, so the stride is the sum of their
    // sizes: channels of 12 and 4 bytes would give 16.
    uint32_t stride = 0;
    for (int c = 0; c < kVertexChannelCount; ++c)
        stride += channels.channels[c].GetSize();
    GfxBuffer* vertexBuffer = data->vertexBuffer;
    for (int32_t d = 0; d < data->drawCount; ++d)
    {
        ProfilerMarkerScope scope(gRenderSubBatchMarker);
        const Draw& draw = data->draws[d];
        if (draw.sheet != nullptr)
            device.SetShaderPropertiesShared(draw.sheet);
        device.DrawBuffersFromIndexBuffer(data->indexBuffer, &vertexBuffer, &stride, 1, &draw.range, 1, declaration);
    }
}

// Gives back the sheet references taken in AddAsRenderNode. Nulling each entry makes a repeated
// call harmless; the arrays belong to the queue's allocator and are not freed here.
void CanvasBatchIntermediateRenderer::CleanupCallback(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    CanvasNodeData* data = static_cast<CanvasNodeData*>(queue.GetNode(nodeIndex).perTypeData);
    if (data == nullptr)
        return;
    for (int32_t d = 0; d < data->drawCount; ++d)
    {
        if (data->draws[d].sheet != nullptr)
            data->draws[d].sheet->Release();
        data->draws[d].sheet = nullptr;
    }
}

// Returns null when the renderer could not be placed in the camera's list. On success it is
// already in that list, and the caller still has to set its sorting data and add its draws.
CanvasBatchIntermediateRenderer* CreateCanvasBatchRenderer(Canvas* canvas, CanvasBuffers* buffers, int32_t channelMask,
                                                           const Matrix4x4f& matrix, uint16_t batchNumber,
                                                           const AABB& localBounds, int32_t material, int32_t layer,
                                                           Camera* camera, bool usesClip)
{
    InitializeCanvasBatchRendererPool();
    void* block = s_RendererPool->Allocate();
    if (block == nullptr)
        return nullptr;
    CanvasBatchIntermediateRenderer* renderer = new (block) CanvasBatchIntermediateRenderer(
        canvas, buffers, channelMask, matrix, batchNumber, localBounds, material, layer, usesClip);
    IntermediateRendererManager* manager = GetIntermediateRendererManagerPtr();
    if (camera == nullptr || manager == nullptr ||
        !manager->GetOrCreateList(camera->GetInstanceID()).Add(renderer))
    {
        // The renderer scene keeps no intermediate renderers of its own yet: without a camera nothing draws it.
        delete renderer;
        return nullptr;
    }
    return renderer;
}

void Canvas::LinkBatchRenderer(CanvasBatchIntermediateRenderer& renderer)
{
    m_BatchRenderers.push_back(&renderer);
}

void Canvas::UnlinkBatchRenderer(CanvasBatchIntermediateRenderer& renderer)
{
    auto it = std::find(m_BatchRenderers.begin(), m_BatchRenderers.end(), &renderer);
    if (it != m_BatchRenderers.end())
        m_BatchRenderers.erase(it);
}

// The loop ends because ReleaseReferences calls back into UnlinkBatchRenderer, which removes the
// entry from this vector. Iterating over the vector directly would break, since it shrinks during
// each step.
void Canvas::ReleaseBatchRenderers()
{
    while (!m_BatchRenderers.empty())
        m_BatchRenderers.back()->ReleaseReferences();
}

// The counter is shared by reference across the whole recursion, so numbers follow draw order
// through nested canvases. With batches A, placeholder, B, a child of two batches and a counter
// starting at 0, A gets 1, the child's get 2 and 3, and B gets 4.
void Canvas::EmitGeometryForCamera(Camera* camera, uint16_t& counter, bool forced)
{
    // Has to come before any read of m_BatchData, which the batch jobs may still be filling.
    WaitForBatchJobs();
    if (camera != nullptr && !forced && !camera->IsActiveAndEnabled())
        return;
    size_t nested = 0;
    // Without batches there are no placeholders to mark where children draw, so they are emitted
    // in list order.
    if (m_BatchData.batches.empty())
    {
        for (Canvas* child : m_NestedCanvases)
            child->EmitGeometryForCamera(camera, counter, forced);
        return;
    }
    const Matrix4x4f matrix = GetWorldMatrix();
    const int32_t layer = m_GameObject != nullptr ? int32_t(m_GameObject->GetLayer()) : 0;
    for (const CanvasBatch& batch : m_BatchData.batches)
    {
        if (batch.nestedCanvas)
        {
            // Placeholders are matched to children by position: the first takes
            // m_NestedCanvases[0], the second [1]. The vector must therefore be in the same order
            // as the placeholders.
            if (nested < m_NestedCanvases.size())
                m_NestedCanvases[nested++]->EmitGeometryForCamera(camera, counter, forced);
            continue;
        }
        // Advances even if no renderer results, so numbers can have gaps but still rise in draw
        // order.
        ++counter;
        CreateBatchRenderer(batch, matrix, layer, camera, counter);
    }
}

void Canvas::CreateBatchRenderer(const CanvasBatch& batch, const Matrix4x4f& matrix, int32_t layer, Camera* camera,
                                 uint16_t batchNumber)
{
    const CanvasBounds& bounds = GetCanvasBounds();
    if (bounds.IsEmpty())
        return;
    // Centre and half size of the whole canvas, not of this batch: min (0,0,0) and max (200,100,0)
    // give centre (100,50,0) and extents (100,50,0).
    const AABB local((bounds.min + bounds.max) * 0.5f, (bounds.max - bounds.min) * 0.5f);
    CanvasBatchIntermediateRenderer* renderer =
        CreateCanvasBatchRenderer(this, m_BatchData.buffers, m_BatchData.channelMask, matrix, batchNumber, local,
                                  batch.material, layer, camera, BatchUsesClipRect(batch));
    if (renderer == nullptr)
        return;
    // Layer and order come from the sorting root, so a nested canvas that shares its parent's
    // sorting gets the same key as the parent.
    Canvas& sorting = GetSortingRoot();
    renderer->SetSortingData(ComputeCanvasSortingData(sorting.m_SortingLayerValue, sorting.m_SortingOrder), 0);
    for (int32_t d = 0; d < batch.drawCount; ++d)
    {
        // A batch is a contiguous run in the canvas's draw array: firstDraw 4 with drawCount 3
        // covers entries 4, 5 and 6.
        const CanvasDraw& draw = m_BatchData.draws[size_t(batch.firstDraw + d)];
        renderer->AddDraw(draw.range, draw.sheet);
    }
}
} // namespace UI
