#pragma once
// Instanced terrain patches: every visible patch of a camera is one instance of a shared 17 x 17 grid,
// grouped by stitching mask so that each mask draws with its own index list. A node's record keeps one draw
// entry per mask; the draw walks them in mask order, gathering consecutive masks into one instance upload
// until the batch limit would be passed.

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxBuffer;
class GfxDevice;
class InstancingBatcher;
class MemoryPool;
class MeshVertexFormat;
class SharedQuadTreeNodeInstanceData;

struct BatchedPatchDrawEntry
{
    GfxBuffer* indexBuffer = nullptr;
    uint32_t indexCount = 0;
    uint32_t instanceCount = 0;
};

struct BatchedPatchDraws
{
    static constexpr int kMaskCount = 16;
    // One four-float record per instance, mask 0's first.
    const Vector4f* instances = nullptr;
    BatchedPatchDrawEntry entries[kMaskCount];
};

// Makes one draw of an entry with `instanceCount` instances; `baseInstance` (the entry's first instance in
// the uploaded chunk, plus 0.5) goes to the shader as "zorva_BaseInstanceID".
typedef void (*BatchedPatchDrawFunction)(void* userData, const BatchedPatchDrawEntry& entry, uint32_t instanceCount,
                                         float baseInstance);

// The instances go up as "_TerrainPatchInstanceData" in chunks of at most the batcher's limit. False when the
// batcher could draw nothing.
bool DrawBatchedPatches(GfxDevice& device, InstancingBatcher& batcher, const BatchedPatchDraws& draws,
                        BatchedPatchDrawFunction draw, void* userData);

// A static index buffer of a stitching mask's list; null when the device refuses it.
GfxBuffer* CreatePatchIndexBuffer(int mask);

// The fixed block pools the patch renderers come from, made on first use.
void* AllocateRendererBlock(MemoryPool*& pool, size_t blockSize, int bubbleSize);
void FreeRendererBlock(MemoryPool* pool, void* block);
void DestroyRendererPool(MemoryPool*& pool);

// The grid every instanced patch of a terrain draws: 289 vertices (c, r) as two floats and the sixteen
// stitched index lists, made on first use and kept until released.
class TerrainPatchGeometry
{
public:
    static constexpr uint32_t kVertexStride = 8;
    static constexpr uint32_t kVertexCount = 17 * 17;

    TerrainPatchGeometry() = default;
    ~TerrainPatchGeometry() { Release(); }
    TerrainPatchGeometry(const TerrainPatchGeometry&) = delete;
    TerrainPatchGeometry& operator=(const TerrainPatchGeometry&) = delete;

    MeshVertexFormat* GetVertexFormat();
    GfxBuffer* GetVertexBuffer();
    GfxBuffer* GetIndexBuffer(int mask);
    static uint32_t GetIndexCount(int mask);
    void Release();

private:
    MeshVertexFormat* m_Format = nullptr;
    GfxBuffer* m_VertexBuffer = nullptr;
    GfxBuffer* m_IndexBuffers[16] = {};
};

// Draws one camera's instanced patches of one material set; never an ordinary render node, it gives each
// frame's instance data its node. Made from the fixed pool "QuadTreeBatchedNodeRenderer".
class QuadTreeBatchedNodeRenderer final : public IntermediateRenderer
{
public:
    // Null when the pool has no block. Materials of ID 0 are kept as none.
    static QuadTreeBatchedNodeRenderer* Create(TerrainPatchGeometry* geometry, const Vector4f& reciprocalSize,
                                               const Vector4f& heightScale, const InstanceID* materials,
                                               int materialCount);
    ~QuadTreeBatchedNodeRenderer() override = default;
    static void operator delete(void* block);
    static void CleanupPool();

    uint32_t AddAsRenderNode(RenderNodeQueue&, const RenderNodePrepareInfo&) override { return kRenderNodeNone; }
    int32_t GetMaterialCount() const override { return int32_t(m_Materials.size()); }
    InstanceID GetMaterial(int32_t index) const override
    {
        return index >= 0 && index < GetMaterialCount() ? m_Materials[index] : kInstanceIDNone;
    }

    void SetProbeAnchor(int reflectionProbeUsage, InstanceID anchor);
    // The node of one frame's instances, holding a reference to them; none without instances or geometry.
    uint32_t AddInstanceNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info,
                             SharedQuadTreeNodeInstanceData& instances);

    const Vector4f& GetReciprocalSize() const { return m_ReciprocalSize; }
    const Vector4f& GetHeightScale() const { return m_HeightScale; }

private:
    QuadTreeBatchedNodeRenderer() = default;
    static void DrawBatch(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels);
    static void Cleanup(RenderNodeQueue& queue, uint32_t nodeIndex);

    dynamic_array<InstanceID> m_Materials{kMemTerrain};
    Vector4f m_ReciprocalSize;
    Vector4f m_HeightScale;
    TerrainPatchGeometry* m_Geometry = nullptr;
    InstanceID m_ProbeAnchor = kInstanceIDNone;
};
