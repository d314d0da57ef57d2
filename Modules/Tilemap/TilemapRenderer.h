#pragma once
// The renderer of the tilemap on its game object. The cells are cut into chunks of "m_ChunkSize" cells whose
// geometry is built once in jobs, cached per renderer and reused until tiles or the material change; a camera
// draws only the chunks it sees. Chunk geometry is shared by the cache, build records and render nodes through
// an atomic reference count, so a chunk dropped from the cache is still drawn from a node that holds it.

#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector3Int.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>
#include <unordered_map>
#include <vector>

class PageAllocatorBlock;
class ShaderPropertySheet;
class SharedMeshData;
class Tilemap;
class ColorRGBAf;
struct AABB;
struct Plane;
struct RenderNodeBatch;
struct RenderNodeQueuePrepareContext;
struct TilemapTileChange;
struct WillRenderCameraInfo;

// One texture batch of a chunk: 16-bit indices, one triangle sub-mesh.
struct TilemapChunkMesh
{
    SharedMeshData* vertexData;
    int32_t textureID;
    float texelSize[4];
};

// The geometry of one chunk: a mesh per texture batch, filled by the chunk's geometry job.
struct TilemapChunkGeometry
{
    std::atomic<int32_t> refCount{1};
    JobFence buildFence;
    dynamic_array<TilemapChunkMesh> meshes{kMemTilemap};
    int32_t tileCount = 0;

    ~TilemapChunkGeometry() { ClearMeshes(); }
    void ClearMeshes();

    static TilemapChunkGeometry* Create();
    void Retain() { refCount.fetch_add(1, std::memory_order_relaxed); }
    // Frees the record with its last holder.
    void Release();
    // Waits for a pending geometry job.
    void CompleteBuild();
};

struct TilemapChunk
{
    // The invalidation frame the chunk was last scheduled for; -1 stale.
    int32_t buildStamp = -1;
    // The frame the chunk last went into a render node; -1 never.
    int32_t lastUse = -1;
    TilemapChunkGeometry* geometry = nullptr;
};

struct TilemapChunkKey
{
    int32_t x;
    int32_t y;
    bool operator==(const TilemapChunkKey& other) const { return x == other.x && y == other.y; }
};

struct TilemapChunkKeyHash
{
    size_t operator()(const TilemapChunkKey& key) const
    {
        return size_t(uint32_t(key.x)) * 0x9E3779B1u ^ size_t(uint32_t(key.y));
    }
};

typedef std::unordered_map<TilemapChunkKey, TilemapChunk, TilemapChunkKeyHash> TilemapChunkMap;

// The custom data of a chunk-mode render node: one reference on each listed geometry.
struct TilemapChunkList
{
    int32_t count;
    int32_t maskInteraction;
    TilemapChunkGeometry** chunks;
};

// Visible cells, inclusive, in cells; all zero when nothing is visible.
struct TilemapVisibleRect
{
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
};

class TilemapRenderer : public Renderer
{
    ZORVA_DECLARE_OBJECT(TilemapRenderer, Renderer)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    TilemapRenderer(MemLabelId label, ObjectCreationMode mode);
    ~TilemapRenderer() override;

    static void InitializeClass();
    static void CleanupClass();

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void ResetAfterAdd() override { ContextualReset(); }
    // One slot with the default 2D material and every field back to its default.
    void ContextualReset();
    uint32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info) override;
    void UpdateTransformData(const Matrix4x4f& world, uint8_t transformType, int32_t frame, uint64_t changed,
                             uint64_t systemBit);

    Tilemap* GetTilemap() const { return m_Tilemap; }
    // The tilemap's cell box in the grid's local space, widened by the culling bounds.
    void UpdateLocalAABB();

    const Vector3Int& GetChunkSize() const { return m_ChunkSize; }
    void SetChunkSize(const Vector3Int& size) { m_ChunkSize = size; }
    const Vector3f& GetChunkCullingBounds() const { return m_ChunkCullingBounds; }
    // Ignored unless finite and new; otherwise stored with the bounds following and every chunk stale.
    void SetChunkCullingBounds(const Vector3f& bounds);
    uint32_t GetMaxChunkCount() const { return m_MaxChunkCount; }
    void SetMaxChunkCount(uint32_t count) { m_MaxChunkCount = count; }
    uint32_t GetMaxFrameAge() const { return m_MaxFrameAge; }
    void SetMaxFrameAge(uint32_t age) { m_MaxFrameAge = age; }
    int32_t GetSortOrder() const { return m_SortOrder; }
    void SetSortOrder(int32_t order) { m_SortOrder = order; }
    int32_t GetMode() const { return m_Mode; }
    void SetMode(int32_t mode) { m_Mode = mode; }
    int32_t GetDetectChunkCullingBounds() const { return m_DetectChunkCullingBounds; }
    void SetDetectChunkCullingBounds(int32_t detect) { m_DetectChunkCullingBounds = detect; }
    int32_t GetMaskInteraction() const { return m_MaskInteraction; }
    void SetMaskInteraction(int32_t mode) { m_MaskInteraction = mode; }
    // "_MaskInteraction" in the renderer's own property sheet.
    void ApplyMaskInteractionProperty();

    // ---- The camera pass
    // After a camera's culling: the visible cells, the material check and the builds of missing or stale
    // chunks, scheduled without waiting.
    void CameraPass(const Plane planes[6]);
    static void OnWillRender(BaseRenderer* const* renderers, size_t count, const WillRenderCameraInfo& camera);
    // The visible cells of the chunks whose boxes the planes do not cull; all zero for none. A box of more chunks
    // than the tiles and the cache hold counts only the chunks that hold tiles or are cached.
    TilemapVisibleRect ComputeVisibleRect(const Plane planes[6]);
    // The widest reach of the tile sprites past their cell, from their bounds and pivots.
    void DetectChunkCullingBounds();
    // Builds every chunk of the range that is missing or older than the invalidation frame: a build job per
    // chunk, then a geometry job per chunk once all builds are done. Does not wait. A chunk without tiles gets
    // no cache entry (it has nothing to draw); a cached one that lost its tiles is rebuilt empty.
    void ScheduleChunkBuilds(int32_t firstX, int32_t firstY, int32_t lastX, int32_t lastY);
    // The tilemap's chunks, inclusive.
    void GetTilemapChunkRange(int32_t& firstX, int32_t& firstY, int32_t& lastX, int32_t& lastY) const;

    // ---- Chunks
    const TilemapVisibleRect& GetVisibleRect() const { return m_VisibleRect; }
    void SetVisibleRect(const TilemapVisibleRect& rect) { m_VisibleRect = rect; }
    // The chunk range that covers the visible rectangle and its chunk count (0 when empty, at most INT32_MAX).
    int32_t GetVisibleChunkRange(int32_t& firstX, int32_t& firstY, int32_t& lastX, int32_t& lastY) const;
    // The chunk that holds a cell; rows of hexagon layouts are shifted by their visiting order.
    static TilemapChunkKey ChunkOfCell(const Vector3Int& cell, const Vector3Int& chunkSize, int32_t sortOrder,
                                       bool hexagon);
    // The first cell x of the k-th visited row of chunk column i.
    static int32_t RowStart(int32_t i, int32_t k, const Vector3Int& chunkSize, int32_t sortOrder, bool hexagon);
    TilemapChunkMap& GetChunks() { return m_Chunks; }
    // Creates a missing entry (stale, with an empty geometry).
    TilemapChunk& FindOrAddChunk(const TilemapChunkKey& key);
    // The chunks of a range that are cached and, with `withTiles`, those that hold tiles, each once, in the
    // renderer's sort order. Costs what the cache and the range's rows of tiles hold, never the range's area, so
    // a range of millions of empty chunks costs nothing.
    void GatherChunks(int32_t firstX, int32_t firstY, int32_t lastX, int32_t lastY, bool withTiles,
                      std::vector<TilemapChunkKey>& out) const;
    int32_t GetInvalidationFrame() const { return m_InvalidationFrame; }
    void Invalidate();
    bool IsDetectionPending() const { return m_DetectionPending; }
    // Drops the least recently used chunks past the kept count once they are older than the frame age.
    void EvictChunks(int32_t visibleChunks);
    // The node's list of cached visible chunks in sort order, each with one more reference and stamped used.
    TilemapChunkList* MakeChunkList(PageAllocatorBlock& allocator, int32_t visibleChunks);
    static void ReleaseChunkList(TilemapChunkList& list);
    // The draw of chunk-mode nodes: their chunks' meshes merged by texture, a node's last texture shared with
    // the next node of the same mask interaction.
    static void RenderChunkNodes(const RenderNodeQueue& queue, const RenderNodeBatch& pairs, uint32_t channels);
    // The same for one node.
    static void RenderChunkNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels,
                                uint32_t subMeshIndex);

    // ---- Individual mode
    // One sprite render node per tile with sprite data in the cached visible chunks, from the context's node on,
    // in the chunks' sort order; the number of nodes written. Waits for its jobs.
    uint32_t ScheduleIndividual(RenderNodeQueue& queue, RenderNodeQueuePrepareContext& context, float lodFade);
    // The main-thread fill of tilemap renderers: a chunk-mode node or individual mode's tile nodes.
    static void PrepareNodesMainThread(RenderNodeQueuePrepareContext& context);
    // The job fill: chunk-mode nodes whose materials are ready and whose cache needs no eviction; the others go
    // to the main thread.
    static void PrepareNodesJob(RenderNodeQueuePrepareContext& context);
    // Whether the renderer's node must be made on the main thread.
    bool NeedsMainThreadNode() const;
    // The render-state hash of the slot-0 material; 0 without one.
    uint32_t GetMaterialStateHash() const;
    // More than one material: the error, naming the game object.
    bool CheckSingleMaterial(bool log) const;

    // ---- Messages
    void OnTilemapChanged(int bits);
    void OnTileChanged(const TilemapTileChange& change);
    void OnDidAddComponent(Component* component);
    void OnDidRemoveComponent(Component* component);

private:
    static void PrepareNodes(RenderNodeQueuePrepareContext& context, bool inJob);
    // The chunk-mode node: the renderer's common data and the list of its cached visible chunks. False when no
    // chunk is visible or the node cannot be filled.
    bool FillChunkNode(RenderNode& node, PageAllocatorBlock& allocator, float lodFade, bool inJob);
    // One tile's sprite node: the renderer's common data, the texture's sheet, the sprite's draw callbacks, and
    // its own world matrix and bounds. False (nothing held) when it gets none.
    bool FillTileNode(RenderNode& node, PageAllocatorBlock& allocator, float lodFade, SharedMeshData& geometry,
                      ShaderPropertySheet* sheet, uint32_t spriteID, const AABB& bounds, const Matrix4x4f& placed,
                      const ColorRGBAf& color);
    void ClearChunks();
    bool IsHexagon() const;
    // Each chunk of the range that holds tiles, once per row of tiles it has; stops when `visit` returns false.
    template <class Visit>
    void ForEachFilledChunk(int32_t firstX, int32_t firstY, int32_t lastX, int32_t lastY, Visit visit) const;
    bool ChunkHoldsTiles(const TilemapChunkKey& key) const;

    Vector3Int m_ChunkSize{32, 32, 32};
    Vector3f m_ChunkCullingBounds{0, 0, 0};
    uint32_t m_MaxChunkCount = 16;
    uint32_t m_MaxFrameAge = 16;
    int32_t m_SortOrder = 0;
    int32_t m_Mode = 0;
    int32_t m_DetectChunkCullingBounds = 0;
    int32_t m_MaskInteraction = 0;

    Tilemap* m_Tilemap = nullptr;
    TilemapVisibleRect m_VisibleRect;
    TilemapChunkMap m_Chunks;
    int32_t m_InvalidationFrame = 0;
    uint32_t m_MaterialStateHash = 0;
    bool m_DetectionPending = true;
};
