#pragma once
// The height field of one terrain drawn for one camera: a complete quad tree of 17 x 17-vertex patches over
// the heightmap, from which each frame's walk chooses the patches whose projected error is small enough,
// keeps touching patches within one level of each other (across neighbouring terrains too), stitches the
// edges that meet a coarser patch and hands every chosen patch to the frame as an intermediate renderer per
// material pass. Vertex buffers are pooled and handed out again one frame after they were given back; the
// sixteen stitched index lists are shared by all patches.

#include "Modules/Terrain/Public/Heightmap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class Camera;
class GfxBuffer;
class Mesh;
class MeshVertexFormat;
class QuadTreeBatchedNodeRenderer;
class SharedMeshData;
struct Plane;
struct SceneNode;
class TerrainPatchGeometry;
class TerrainRenderer;

struct QuadTreeNode
{
    enum State
    {
        kNotDrawn = 0, // covered by a coarser leaf, or not reached
        kSplit = 1,    // its children are used
        kLeaf = 2,     // drawn this frame
    };
    enum Flags : uint8_t
    {
        kNear = 1, // closer than the basemap distance
        kVerticesDirty = 2,
        kIndicesDirty = 4,
    };

    GfxBuffer* indexBuffer = nullptr;
    GfxBuffer* vertexBuffer = nullptr;
    int edgeMask = -1;
    float maxError = 0.0f;
    int state = kNotDrawn;
    int previousState = kNotDrawn;
    int x = 0, y = 0, level = 0;
    AABB bounds;
    uint8_t flags = 0;
};

// One patch with one material for one frame; made from the fixed pool "QuadTreeNodeRenderer".
class QuadTreeNodeRenderer final : public IntermediateRenderer
{
public:
    // Null when the pool has no block.
    static QuadTreeNodeRenderer* Create(TerrainRenderer* owner, QuadTreeNode* node, int reflectionProbeUsage,
                                        InstanceID probeAnchor);
    ~QuadTreeNodeRenderer() override = default;
    static void operator delete(void* block);
    // No node without an owner or a patch; otherwise the patch's buffers are brought up to date first.
    uint32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info) override;

    static void CleanupPool();

private:
    QuadTreeNodeRenderer(TerrainRenderer* owner, QuadTreeNode* node, InstanceID probeAnchor)
        : m_Owner(owner), m_Node(node), m_ProbeAnchor(probeAnchor)
    {
    }
    static void DrawCallback(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, uint32_t);

    TerrainRenderer* m_Owner;
    QuadTreeNode* m_Node;
    InstanceID m_ProbeAnchor;
};

// The patches a camera draws instanced: list set 0 with the splat materials, set 1 (patches beyond the
// basemap distance when there is a basemap material) with the basemap material, one list per edge mask.
struct TerrainBatchedPatches
{
    static constexpr int kSetCount = 2;
    static constexpr int kMaskCount = 16;
    dynamic_array<const QuadTreeNode*> lists[kSetCount][kMaskCount];
    // The shared grid the batched renderers draw; set by the record's owner.
    TerrainPatchGeometry* geometry = nullptr;
    // Per list set, made by BuildRenderers; null for a set without materials.
    QuadTreeBatchedNodeRenderer* renderers[kSetCount] = {};
    TerrainBatchedPatches() = default;
    ~TerrainBatchedPatches() { ReleaseRenderers(); }
    TerrainBatchedPatches(const TerrainBatchedPatches&) = delete;
    TerrainBatchedPatches& operator=(const TerrainBatchedPatches&) = delete;
    void Clear();
    void ReleaseRenderers();
};

// One list set's visible patches for one frame, as instance records grouped by edge mask. Counted: render
// nodes keep it past the culling that made it; the last release frees it.
class SharedQuadTreeNodeInstanceData
{
public:
    static SharedQuadTreeNodeInstanceData* Create();
    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    // The node of these instances through their renderer; none without instances or renderer.
    uint32_t AddRenderNodes(RenderNodeQueue& queue, const RenderNodePrepareInfo& info);

    QuadTreeBatchedNodeRenderer* renderer = nullptr;
    // (16 x, 16 y, 2^level, level) per patch, mask 0's first.
    dynamic_array<Vector4f> instances{kMemTempJobAlloc};
    uint32_t instanceCounts[TerrainBatchedPatches::kMaskCount] = {};
    AABB worldBounds;
    // The world bounds with their centre relative to the terrain.
    AABB localBounds;
    // The visible patches that also pass the caller's second test; all zero when none do.
    AABB receiverBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));

private:
    SharedQuadTreeNodeInstanceData() = default;
    std::atomic<int32_t> m_RefCount{1};
};

class TerrainRenderer
{
public:
    enum Direction
    {
        kDirectionLeft = 0,   // x - 1
        kDirectionRight = 1,  // x + 1
        kDirectionTop = 2,    // y + 1
        kDirectionBottom = 3, // y - 1
    };
    static constexpr int kPatchVertexCount = 17 * 17;

    TerrainRenderer(InstanceID terrainData, const Vector3f& position);
    ~TerrainRenderer();
    TerrainRenderer(const TerrainRenderer&) = delete;
    TerrainRenderer& operator=(const TerrainRenderer&) = delete;

    void SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom);
    // `side` is a TerrainTile side.
    TerrainRenderer* GetNeighbor(int side) const { return m_Neighbors[side]; }
    void SetPosition(const Vector3f& position);
    // The camera this renderer draws for: its patch renderers then go to that camera's own list, not to the
    // list every camera draws.
    void SetCamera(InstanceID camera) { m_Camera = camera; }
    void RebuildTree();
    // New heights: errors read again, vertices rebuilt on their next draw.
    void ReloadErrors();
    // Every device buffer deleted; the next draw makes them again.
    void ReleaseGraphicsResources();

    // Pixel height / (2 x pixel error x tan(fov / 2)), with the camera's vertical field of view in degrees.
    static float ComputeLevelOfDetailFactor(float fieldOfView, float nearClip, float pixelHeight, float pixelError);
    void SelectLevelOfDetail(const Camera& camera, int maxLevel, float pixelError, float basemapDistance);
    void SelectLevelOfDetail(const Vector3f& cameraPosition, float factor, int maxLevel, float basemapDistance);
    // After every terrain of the camera has selected: touching leaves end up within one level.
    void EnforceNeighborConstraint();
    // The chosen patches as renderers of the scene's intermediate list: one per splat pass near the camera
    // (or without a basemap material), one with the basemap material beyond. Pass 0 casts shadows with the
    // given mode, the add passes none.
    // With `batched`, the chosen patches are listed there for instanced drawing instead (cleared first).
    void BuildRenderers(int32_t layer, uint32_t shadowCastingMode, int reflectionProbeUsage, InstanceID probeAnchor,
                        const InstanceID* splatMaterials, int splatMaterialCount, InstanceID basemapMaterial,
                        TerrainBatchedPatches* batched = nullptr);

    // Patches listed in a record; culling indices count them set by set, mask by mask, in list order.
    static int CountPatches(const TerrainBatchedPatches& batched);
    // The world bounds of every listed patch in culling-index order; `bounds` holds CountPatches entries.
    static void FillPatchBounds(const TerrainBatchedPatches& batched, AABB* bounds);
    // As FillPatchBounds, with a culling item per patch: its set's batched renderer, the layer and the shadow
    // casting mode.
    static void FillCullingItems(const TerrainBatchedPatches& batched, int32_t layer, uint32_t shadowCastingMode,
                                 SceneNode* nodes, AABB* bounds);
    // After culling: per list set with a visible patch, its instance data (null for a set with none).
    // `receives` (may be null) is the second test of a visible patch's bounds.
    typedef bool (*PatchBoundsTest)(void* userData, const AABB& bounds);
    void BuildInstanceData(const TerrainBatchedPatches& batched, const uint32_t* visible, int visibleCount,
                           PatchBoundsTest receives, void* userData,
                           SharedQuadTreeNodeInstanceData* out[TerrainBatchedPatches::kSetCount]) const;

    // A mesh of one patch (289 vertices with normals and texture coordinates, the full-resolution triangles,
    // bounds relative to the terrain) that keeps its data readable; null for a patch outside the tree.
    Mesh* CreatePatchMesh(int x, int y, int level);
    // One such mesh per finest patch, row by row, named "<terrain data>[x][y]"; with `within`, only the
    // patches whose world bounds meet that box.
    void CreatePatchMeshes(dynamic_array<Mesh*>& meshes, const AABB* within = nullptr);
    // Per finest patch whose bounds pass the planes: a block of its 289 positions (relative to the terrain),
    // the full-resolution triangles and one sub-mesh, appended with one reference the caller releases.
    void CollectPatchVertexData(dynamic_array<SharedMeshData*>& blocks, const Plane* planes, int planeCount);

    // The edge mask a leaf gets from its neighbours at its own level (bit set: full resolution on that side).
    int ComputeEdgeMask(const QuadTreeNode& node) const;

    int GetLevels() const { return m_Levels; }
    int GetNodeCount() const { return int(m_Nodes.size()); }
    // Null outside the tree.
    QuadTreeNode* GetNode(int x, int y, int level);
    const QuadTreeNode* GetNode(int x, int y, int level) const;
    const QuadTreeNode& GetNodeAt(int index) const { return m_Nodes[index]; }
    int GetPooledVertexBufferCount() const { return int(m_VertexBufferPool.size()); }
    int GetCurrentFrame() const { return m_CurrentFrame; }
    const Heightmap* GetHeightmap() const;
    InstanceID GetTerrainDataInstanceID() const { return m_TerrainData; }
    const Vector3f& GetPosition() const { return m_Position; }

    Vector4f lightmapST = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    Vector4f dynamicLightmapST = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    int16_t lightmapIndex = -1;
    int16_t dynamicLightmapIndex = -1;

private:
    friend class QuadTreeNodeRenderer;

    struct PooledBuffer
    {
        int frame;
        GfxBuffer* buffer;
    };

    void BuildTree();
    int NodeIndex(int x, int y, int level) const;
    QuadTreeNode* GetParent(QuadTreeNode& node);
    QuadTreeNode* GetChild(const QuadTreeNode& node, int child);
    void ClearBelow(QuadTreeNode& node);
    void SelectNode(QuadTreeNode& node);
    float SquaredDistance(const QuadTreeNode& node) const;
    void ConstrainSubtree(QuadTreeNode& node);
    void ApplyConstraint(QuadTreeNode& leaf);
    // The patch beside (x, y) of the level in a direction, in this terrain or across its border; the terrain
    // it lies in is returned through `owner`.
    const QuadTreeNode* FindNeighbor(int x, int y, int level, int direction, TerrainRenderer** owner) const;
    void SplitDown(QuadTreeNode& node);
    void BuildNodeRenderers(QuadTreeNode& node, int32_t layer, uint32_t shadowCastingMode, int reflectionProbeUsage,
                            InstanceID probeAnchor, const InstanceID* splatMaterials, int splatMaterialCount,
                            InstanceID basemapMaterial, TerrainBatchedPatches* batched);
    void AddPatchRenderer(QuadTreeNode& node, InstanceID material, int32_t layer, uint32_t shadowCastingMode,
                          int reflectionProbeUsage, InstanceID probeAnchor);
    void ReleaseSubtreeBuffers(QuadTreeNode& node);
    void ReleaseVertexBuffer(QuadTreeNode& node);
    void DeleteBuffers();

    // Patch buffers, when a patch renderer joins the render queue.
    void UpdatePatchBuffers(QuadTreeNode& node);
    GfxBuffer* TakePooledVertexBuffer(uint32_t size);
    GfxBuffer* GetIndexBuffer(int edgeMask);
    MeshVertexFormat* GetVertexFormat();
    void RefreshTile();

    TerrainRenderer* m_Neighbors[4] = {nullptr, nullptr, nullptr, nullptr}; // top, right, bottom, left
    dynamic_array<QuadTreeNode> m_Nodes;
    int m_Levels = 0;
    Vector3f m_CameraPosition = Vector3f(0.0f, 0.0f, 0.0f);
    int m_ForcedLevel = 0;
    float m_LevelOfDetailFactor = 0.0f;
    float m_SqrBasemapDistance = 0.0f;
    int m_CurrentFrame = 0;
    InstanceID m_TerrainData;
    InstanceID m_Camera = kInstanceIDNone;
    dynamic_array<PooledBuffer> m_VertexBufferPool;
    GfxBuffer* m_IndexBuffers[16] = {};
    VertexChannelsInfo m_VertexLayout;
    uint32_t m_VertexStride = 0;
    MeshVertexFormat* m_VertexFormat = nullptr;
    Vector3f m_Position;
    // The heightmap and its neighbours for normals across borders.
    TerrainTile m_Tile;
};
