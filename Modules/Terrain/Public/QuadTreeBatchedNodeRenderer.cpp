/*
 * Draws terrain patches with instancing, grouped by a four-bit mask that selects one of sixteen
 * index buffers over a shared vertex grid. AddInstanceNode turns a shared instance list into a
 * render node and takes a reference on that list, which Cleanup gives back. DrawBatch later sets
 * each node's height map values and hands its entries to DrawBatchedPatches, which gathers them up
 * to the batcher's instance limit. The batcher then calls back twice: FillPatchInstances copies
 * the instance data and DrawPendingChunk issues the draws. The renderers themselves live in a
 * memory pool created on first use.
 */
#include "Modules/Terrain/Public/QuadTreeBatchedNodeRenderer.h"

#include "Modules/Terrain/Public/TerrainIndexGenerator.h"
#include "Modules/Terrain/Public/TerrainRenderer.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/InstancingBatcher.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
int32_t PatchInstanceDataName()
{
    static const int32_t s_Name = GetPropertyID("_TerrainPatchInstanceData");
    return s_Name;
}

// The entries gathered for one upload and where their instances begin.
struct PendingDraws
{
    const BatchedPatchDraws* draws;
    const BatchedPatchDrawEntry* list[BatchedPatchDraws::kMaskCount];
    int listCount;
    // Index into draws->instances of the first instance of the gathered entries;
    // DrawBatchedPatches moves it on after a flush.
    uint32_t first;
    BatchedPatchDrawFunction draw;
    void* userData;
};

// The range the batcher passes counts from the start of the gathered entries, so pending.first is
// added to reach the full instance array. Properties with another name and buffers without a block
// are left untouched.
void FillPatchInstances(const InstancingBatcher& batcher, void* userData, uint32_t first, uint32_t count,
                        void* const* blocks)
{
    const PendingDraws& pending = *static_cast<const PendingDraws*>(userData);
    const int32_t name = PatchInstanceDataName();
    for (const InstancedProperty& property : batcher.GetProperties())
    {
        if (property.name != name || blocks[property.constantBuffer] == nullptr)
            continue;
        uint8_t* block = static_cast<uint8_t*>(blocks[property.constantBuffer]);
        // Copies at most four floats per instance, however many components the shader's property
        // declares.
        const uint32_t size = std::min<uint32_t>(property.componentCount, 4) * sizeof(float);
        for (uint32_t i = 0; i < count; ++i)
            std::memcpy(block + size_t(i) * property.stride + property.offset,
                        &pending.draws->instances[pending.first + first + i], size);
    }
}

// Issues one draw per gathered entry, since entries differ in their index buffer. Entries of 3 and
// 5 instances in a chunk of 8 are drawn with bases 0 and 3. Comparing start with each entry on its
// own works because several entries together never exceed the limit; only an entry that is
// gathered alone can need more than one chunk.
void DrawPendingChunk(void* userData, uint32_t start, uint32_t size)
{
    const PendingDraws& pending = *static_cast<const PendingDraws*>(userData);
    uint32_t base = 0;
    for (int i = 0; i < pending.listCount; ++i)
    {
        const BatchedPatchDrawEntry& entry = *pending.list[i];
        if (entry.instanceCount <= start)
            continue;
        const uint32_t instances = std::min(entry.instanceCount - start, size);
        // The added half keeps the value midway between two integers, so cutting off the fraction
        // yields the exact base despite small float errors.
        pending.draw(pending.userData, entry, instances, float(base) + 0.5f);
        base += instances;
    }
}

// Empties the list but leaves pending.first alone, so the caller has to advance it before
// gathering more. The list is empty here when the first non-empty entry already exceeds the limit,
// or when there was nothing to draw.
bool Flush(GfxDevice& device, InstancingBatcher& batcher, PendingDraws& pending, uint32_t count)
{
    if (pending.listCount == 0)
        return false;
    const bool drawn = batcher.DrawBatches(device, count, &FillPatchInstances, &DrawPendingChunk, &pending);
    pending.listCount = 0;
    return drawn;
}
} // namespace

// Relies on the instances of the non-empty entries lying back to back in entry order. With a limit
// of 100 and counts 60, 30, 250 and 20, the first two go out together, 250 goes alone from offset
// 90, and 20 goes last from offset 340. The result is true if at least one flush drew something.
bool DrawBatchedPatches(GfxDevice& device, InstancingBatcher& batcher, const BatchedPatchDraws& draws,
                        BatchedPatchDrawFunction draw, void* userData)
{
    const uint32_t limit = batcher.GetMaxInstances();
    PendingDraws pending{&draws, {}, 0, 0, draw, userData};
    uint32_t count = 0;
    bool drawn = false;
    for (const BatchedPatchDrawEntry& entry : draws.entries)
    {
        if (entry.instanceCount == 0)
            continue;
        if (count + entry.instanceCount > limit)
        {
            drawn |= Flush(device, batcher, pending, count);
            pending.first += count;
            count = 0;
        }
        pending.list[pending.listCount++] = &entry;
        count += entry.instanceCount;
    }
    drawn |= Flush(device, batcher, pending, count);
    return drawn;
}

// ---- Patch geometry ----------------------------------------------------------------------------------------

MeshVertexFormat* TerrainPatchGeometry::GetVertexFormat()
{
    if (m_Format == nullptr)
    {
        VertexChannelsInfo layout = {};
        // The position has just two floats, the column and row written by GetVertexBuffer; the two
        // must change together.
        layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kVertexFormatFloat32, 2};
        m_Format = GetMeshVertexFormatManager().GetMeshVertexFormat(layout);
    }
    return m_Format;
}

// Built on first use and kept until Release. If the device returns no buffer, the member stays
// null and the next call tries again.
GfxBuffer* TerrainPatchGeometry::GetVertexBuffer()
{
    if (m_VertexBuffer != nullptr)
        return m_VertexBuffer;
    alignas(32) float grid[kVertexCount * 2];
    for (int r = 0; r < 17; ++r)
        for (int c = 0; c < 17; ++c)
        {
            // Vertices run row by row, column first within each pair. Row 2, column 3 is vertex
            // 37, and its floats 74 and 75 hold 3 and 2.
            grid[(r * 17 + c) * 2] = float(c);
            grid[(r * 17 + c) * 2 + 1] = float(r);
        }
    GfxBufferDesc desc;
    desc.size = uint32_t(sizeof(grid));
    desc.target = kGfxBufferTargetVertex;
    desc.usage = kGfxBufferUsageStatic;
    desc.stride = kVertexStride;
    GfxDevice& device = GetGfxDevice();
    m_VertexBuffer = device.CreateBuffer(desc);
    if (m_VertexBuffer != nullptr)
        device.InitializeBuffer(m_VertexBuffer, grid, 0);
    return m_VertexBuffer;
}

uint32_t TerrainPatchGeometry::GetIndexCount(int mask)
{
    return TerrainIndexGenerator::GetPatchIndexCount(uint32_t(mask & 15));
}

// Sixteen-bit indices are enough for the 17 by 17 grid of 289 vertices. The caller owns the
// returned buffer, which is null if creation failed.
GfxBuffer* CreatePatchIndexBuffer(int mask)
{
    uint32_t count = 0;
    const uint16_t* indices = TerrainIndexGenerator::GetPatchIndices(uint32_t(mask & 15), count);
    GfxBufferDesc desc;
    desc.size = count * uint32_t(sizeof(uint16_t));
    desc.target = kGfxBufferTargetIndex;
    desc.usage = kGfxBufferUsageStatic;
    desc.stride = 2;
    GfxDevice& device = GetGfxDevice();
    GfxBuffer* buffer = device.CreateBuffer(desc);
    if (buffer != nullptr)
        device.InitializeBuffer(buffer, indices, 0);
    return buffer;
}

GfxBuffer* TerrainPatchGeometry::GetIndexBuffer(int mask)
{
    // A reference to the slot, so the assignment below fills the cache. Masking keeps the index
    // within the sixteen slots: 17 uses slot 1.
    GfxBuffer*& buffer = m_IndexBuffers[mask & 15];
    if (buffer == nullptr)
        buffer = CreatePatchIndexBuffer(mask);
    return buffer;
}

// Nulls the pointers after deleting the buffers, so a later getter builds them anew and a second
// Release does nothing. Render nodes keep raw copies of these pointers, so none may be drawn after
// this. The vertex format stays cached.
void TerrainPatchGeometry::Release()
{
    // Leaves before asking for the device when no buffer is held.
    if (m_VertexBuffer == nullptr && std::all_of(m_IndexBuffers, m_IndexBuffers + 16, [](GfxBuffer* b) { return b == nullptr; }))
        return;
    GfxDevice& device = GetGfxDevice();
    if (m_VertexBuffer != nullptr)
        device.DeleteBuffer(m_VertexBuffer);
    m_VertexBuffer = nullptr;
    for (GfxBuffer*& buffer : m_IndexBuffers)
    {
        if (buffer != nullptr)
            device.DeleteBuffer(buffer);
        buffer = nullptr;
    }
}

// The sizes count only when the pool is created; later calls with the same pool ignore them, so a
// pool must serve a single block size.
void* AllocateRendererBlock(MemoryPool*& pool, size_t blockSize, int bubbleSize)
{
    if (pool == nullptr)
        pool = ZORVA_NEW(MemoryPool, kMemPoolAlloc)(kMemPoolAlloc, blockSize, size_t(bubbleSize));
    return pool->Allocate();
}

void FreeRendererBlock(MemoryPool* pool, void* block)
{
    if (pool != nullptr)
        pool->Deallocate(block);
}

// Resetting the caller's pointer lets the next allocation start a new pool and makes
// FreeRendererBlock ignore blocks returned in between. Objects still living in the pool must not
// be used afterwards.
void DestroyRendererPool(MemoryPool*& pool)
{
    if (pool != nullptr)
        ZORVA_DELETE(pool, kMemPoolAlloc);
    pool = nullptr;
}

// ---- Batched renderer --------------------------------------------------------------------------------------

namespace
{
MemoryPool* s_BatchedRendererPool = nullptr;

// What a render node keeps of one frame's instanced patches.
struct BatchedPatchNodeData
{
    // The node data is placed in memory from the node allocator and its destructor is never called
    // here, so anything a member owns has to be released by hand in Cleanup.
    Vector4f reciprocalSize;
    Vector4f heightScale;
    MeshVertexFormat* format;
    GfxBuffer* vertexBuffer;
    // Holds a reference from AddInstanceNode until Cleanup, which keeps the array behind
    // draws.instances alive.
    SharedQuadTreeNodeInstanceData* instances;
    BatchedPatchDraws draws;
};

struct PatchDrawContext
{
    GfxDevice* device;
    GfxBuffer* vertexBuffer;
    VertexDeclaration* declaration;
};

// The instance count comes as its own argument because a chunk may cover only part of the entry.
// The base instance differs between the draws of one chunk, so each draw gets its own property
// sheet.
void DrawPatchEntry(void* userData, const BatchedPatchDrawEntry& entry, uint32_t instanceCount, float baseInstance)
{
    const PatchDrawContext& context = *static_cast<const PatchDrawContext*>(userData);
    static const int32_t s_BaseInstance = GetPropertyID("zorva_BaseInstanceID");
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
    sheet->SetFloat(s_BaseInstance, baseInstance);
    context.device->SetShaderPropertiesShared(sheet);
    sheet->Release();
    GfxBuffer* streams[1] = {context.vertexBuffer};
    const uint32_t strides[1] = {TerrainPatchGeometry::kVertexStride};
    const DrawRange range = {0, 0, entry.indexCount, 0, 0, TerrainPatchGeometry::kVertexCount, instanceCount};
    context.device->DrawBuffers(entry.indexBuffer, 2, streams, strides, 1, &range, 1, context.declaration);
}
} // namespace

// Builds the renderer in a pool block and returns null if none is available. The geometry is kept
// as a plain pointer and must outlive the renderer. A null material array still yields
// materialCount slots, each filled with kInstanceIDNone; with a count of 0 m_Material is not set
// here.
QuadTreeBatchedNodeRenderer* QuadTreeBatchedNodeRenderer::Create(TerrainPatchGeometry* geometry,
                                                                 const Vector4f& reciprocalSize,
                                                                 const Vector4f& heightScale,
                                                                 const InstanceID* materials, int materialCount)
{
    void* block = AllocateRendererBlock(s_BatchedRendererPool, sizeof(QuadTreeBatchedNodeRenderer), 17600);
    if (block == nullptr)
        return nullptr;
    QuadTreeBatchedNodeRenderer* renderer = new (block) QuadTreeBatchedNodeRenderer();
    renderer->m_Geometry = geometry;
    renderer->m_ReciprocalSize = reciprocalSize;
    renderer->m_HeightScale = heightScale;
    for (int i = 0; i < materialCount; ++i)
        renderer->m_Materials.push_back(materials != nullptr ? materials[i] : kInstanceIDNone);
    if (materialCount > 0)
        renderer->m_Material = renderer->m_Materials[0];
    return renderer;
}

// Runs after the destructor in a delete expression and returns the block to the pool that Create
// took it from.
void QuadTreeBatchedNodeRenderer::operator delete(void* block)
{
    FreeRendererBlock(s_BatchedRendererPool, block);
}

void QuadTreeBatchedNodeRenderer::CleanupPool()
{
    DestroyRendererPool(s_BatchedRendererPool);
}

void QuadTreeBatchedNodeRenderer::SetProbeAnchor(int reflectionProbeUsage, InstanceID anchor)
{
    uint32_t& flags = m_RendererData.flags;
    // Replaces only the probe usage bits; the final mask stops an oversized value from spilling
    // into neighbouring flags.
    flags = (flags & ~kRendererReflectionProbeUsageMask) |
            ((uint32_t(reflectionProbeUsage) << kRendererReflectionProbeUsageShift) & kRendererReflectionProbeUsageMask);
    m_ProbeAnchor = anchor;
}

// Fills a render node for one set of patches and returns its index, or kRenderNodeNone. Instances,
// geometry, format and vertex buffer are checked before the node is added, so those failures leave
// the queue unchanged.
uint32_t QuadTreeBatchedNodeRenderer::AddInstanceNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info,
                                                      SharedQuadTreeNodeInstanceData& instances)
{
    if (instances.instances.empty() || m_Geometry == nullptr)
        return kRenderNodeNone;
    MeshVertexFormat* format = m_Geometry->GetVertexFormat();
    GfxBuffer* vertexBuffer = m_Geometry->GetVertexBuffer();
    if (format == nullptr || vertexBuffer == nullptr)
        return kRenderNodeNone;
    const uint32_t index = IntermediateRenderer::AddAsRenderNode(queue, info);
    if (index == kRenderNodeNone)
        return index;
    RenderNode& node = queue.GetNode(index);
    node.transformInfo.worldAABB = instances.worldBounds;
    node.transformInfo.localAABB = instances.localBounds;
    // A zero extent stands for no shadow receivers among the patches, so the node does not ask for
    // shadows.
    if (instances.receiverBounds.m_Extent == Vector3f(0.0f, 0.0f, 0.0f))
        node.rendererData.flags &= ~kRendererReceiveShadows;
    const uint32_t probeUsage = m_RendererData.flags & kRendererReflectionProbeUsageMask;
    if (probeUsage != 0 && info.lighting != nullptr)
    {
        node.rendererData.flags |= probeUsage;
        int32_t hint = -1;
        FlattenProbeData(m_ProbeAnchor, hint, -1, info.lighting, node);
    }
    auto* data = static_cast<BatchedPatchNodeData*>(info.allocator->Allocate(sizeof(BatchedPatchNodeData)));
    if (data == nullptr)
    {
        ReleaseRenderNodeReferences(node);
        return kRenderNodeNone;
    }
    new (data) BatchedPatchNodeData{m_ReciprocalSize, m_HeightScale, format, vertexBuffer, &instances, {}};
    // Points into the shared list without copying it, so the list must not grow or be cleared
    // while the node exists.
    data->draws.instances = instances.instances.data();
    for (int mask = 0; mask < BatchedPatchDraws::kMaskCount; ++mask)
    {
        BatchedPatchDrawEntry& entry = data->draws.entries[mask];
        entry.instanceCount = instances.instanceCounts[mask];
        if (entry.instanceCount == 0)
            continue;
        // Index buffers are fetched only for masks in use, so an unused variant is not built by
        // this call.
        entry.indexBuffer = m_Geometry->GetIndexBuffer(mask);
        entry.indexCount = TerrainPatchGeometry::GetIndexCount(mask);
        if (entry.indexBuffer == nullptr)
            entry.instanceCount = 0;
    }
    // Taken after the last early return, so each reference added here belongs to a node whose
    // Cleanup releases it.
    instances.AddRef();
    node.perTypeData = data;
    node.batchDraw = &DrawBatch;
    // Drawn only in instanced batches: no single draw.
    node.draw = nullptr;
    node.cleanup = &Cleanup;
    node.batchFlags = kRenderNodeInstancing;
    return index;
}

void QuadTreeBatchedNodeRenderer::Cleanup(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    if (auto* data = static_cast<BatchedPatchNodeData*>(node.perTypeData))
    {
        data->instances->Release();
        // Cleared so that a second Cleanup cannot release the instance list twice.
        node.perTypeData = nullptr;
    }
    ReleaseRenderNodeReferences(node);
}

// Each node is drawn on its own, because its matrix, height values and instance list are its own;
// instancing happens among the patches inside a node. Without a batcher nothing is drawn, as the
// nodes have no single draw to fall back on.
void QuadTreeBatchedNodeRenderer::DrawBatch(const RenderNodeQueue& queue, const RenderNodeBatch& batch,
                                            uint32_t channels)
{
    if (batch.info == nullptr || batch.info->instancing == nullptr)
        return;
    static const int32_t s_ReciprocalSize = GetPropertyID("_TerrainHeightmapRecipSize");
    static const int32_t s_HeightScale = GetPropertyID("_TerrainHeightmapScale");
    GfxDevice& device = GetGfxDevice();
    for (size_t i = 0; i < batch.count; ++i)
    {
        const RenderNode& node = queue.GetNode(batch.instances[i].nodeIndex);
        const auto* data = static_cast<const BatchedPatchNodeData*>(node.perTypeData);
        if (data == nullptr)
            continue;
        device.SetWorldMatrixAndType(node.transformInfo.worldMatrix, node.transformInfo.transformType);
        if (node.customProperties != nullptr && !node.HasCustomPropertyArray())
            device.SetShaderPropertiesShared(static_cast<const ShaderPropertySheet*>(node.customProperties));
        ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
        sheet->SetVector(s_ReciprocalSize, &data->reciprocalSize.x);
        sheet->SetVector(s_HeightScale, &data->heightScale.x);
        device.SetShaderPropertiesShared(sheet);
        sheet->Release();
        // The context lives on the stack and is only borrowed by the draw callback during the call
        // below. The declaration is looked up here because it depends on the channels this batch's
        // shader needs.
        PatchDrawContext context{&device, data->vertexBuffer, data->format->GetVertexDeclaration(device, channels)};
        DrawBatchedPatches(device, *batch.info->instancing, data->draws, &DrawPatchEntry, &context);
    }
}
