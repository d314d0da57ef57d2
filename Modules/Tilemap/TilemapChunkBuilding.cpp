// Chunk building: a snapshot of the tilemap's sprites taken on the main thread, one build job per chunk that
// gathers its tiles into texture batches, and one geometry job per chunk that writes the batches' meshes. In
// individual mode the same visit gives one sprite render node per tile instead.

#include "Modules/Grid/CellLayout.h"
#include "Modules/Tilemap/Tilemap.h"
#include "Modules/Tilemap/TilemapRenderer.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Common/SpriteRenderData.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
ProfilerMarker gBuildChunkJobMarker(kProfilerCategoryRender, "TilemapRenderer.BuildChunkJob");
ProfilerMarker gGeometryJobMarker(kProfilerCategoryRender, "TilemapRenderer.GeometryJob");

// Batches stay within 16-bit indices.
constexpr uint32_t kMaxBatchVertices = 0xFFFE;
// The join test is a strict less-than, so a shared batch ends at 3999 indices at most. With
// 6-index sprites, 666 tiles make 3996; the next would make 4002 and opens a new batch.
constexpr uint32_t kMaxBatchIndices = 4000;

// One slot of the snapshot. A null mesh marks a slot that cannot be drawn, and ResolveTile turns
// away the tiles that point at it.
struct SpriteCacheEntry
{
    int32_t textureID = 0;
    float texelSize[4] = {0, 0, 0, 0};
    // Holds a reference that the cache gives back when it is deleted.
    SharedMeshData* mesh = nullptr;
};

// What the jobs know of the sprites: they never touch sprite objects.
struct TilemapSpriteCache
{
    // Starts at 1 for the creator. Each ChunkBatch adds its own reference, so the cache lives
    // until the last geometry job has read its meshes.
    std::atomic<int32_t> refCount{1};
    std::vector<SpriteCacheEntry> entries;
    // Entries below this count come from the tile sprite array, the ones from it on from the
    // animation frame array.
    uint32_t tileSpriteCount = 0;
    // Colour is forced on, since tile colours are written per vertex even when a sprite's mesh has
    // no colour channel.
    uint32_t channelMask = 1u << kVertexChannelColor;

    // Relaxed order is enough because the caller already holds a reference, so the count cannot
    // reach zero meanwhile.
    void Retain() { refCount.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        // fetch_sub returns the value before the decrement, so 1 means this was the last
        // reference. Acquire-release makes the other threads' work on the cache visible before it
        // is deleted.
        if (refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        for (SpriteCacheEntry& entry : entries)
            if (entry.mesh != nullptr)
                entry.mesh->Release();
        ZORVA_DELETE(this, kMemTilemap);
    }
};

// Appends exactly one entry per slot, even for a missing sprite, so that a tile's sprite index can
// be used on the entries unchanged. It dereferences sprite objects and so belongs on the main
// thread, before any job is scheduled.
void AddSpriteEntry(TilemapSpriteCache& cache, const TileSpriteArray& sprites)
{
    for (const auto& slot : sprites)
    {
        SpriteCacheEntry entry;
        Sprite* sprite = slot.m_Data.Dereference();
        if (sprite != nullptr)
        {
            // A loaded sprite's UVs are made on first use, as for a sprite renderer: until then they are all zero.
            sprite->PrepareRenderData(false);
            const SpriteRenderData& data = sprite->GetRenderData();
            const Texture2D* texture = data.GetTexture();
            if (texture == nullptr)
                texture = GetWhiteTexture();
            // Without even a white texture the entry keeps texture ID 0 and zero texel sizes, but
            // still gets its mesh.
            if (texture != nullptr)
            {
                entry.textureID = int32_t(texture->GetTextureID());
                entry.texelSize[0] = texture->GetTexelSizeX();
                entry.texelSize[1] = texture->GetTexelSizeY();
                entry.texelSize[2] = float(texture->GetDataWidth());
                entry.texelSize[3] = float(texture->GetDataHeight());
            }
            entry.mesh = data.AcquireSharedData();
        }
        cache.entries.push_back(entry);
    }
}

// A tile resolved for drawing. It names its sprite by index into the cache's entries, so it is of
// use only while that cache is alive.
struct TileItem
{
    uint32_t entry;
    Matrix4x4f matrix;
    ColorRGBAf color;
};

// Tiles of one texture that will become one mesh. The totals grow with each item and later size
// the mesh's buffers, so they must match the items exactly.
struct ChunkBatch
{
    std::vector<TileItem> items;
    uint32_t vertexTotal = 0;
    uint32_t indexTotal = 0;
    uint32_t channelMask = 0;
    int32_t textureID = 0;
    float texelSize[4] = {0, 0, 0, 0};
    ColorRGBAf tint;
    // A counted reference kept by hand: EmitTile retains it and GeometryJob releases it. The
    // struct has no destructor, so dropping a batch any other way would leak the cache.
    TilemapSpriteCache* cache = nullptr;
};

// The work of one chunk, handed from its build job to its geometry job, which deletes it. One job
// at a time uses it, so it needs no lock.
struct ChunkBuildRecord
{
    TilemapChunkKey key;
    std::vector<ChunkBatch> batches;
    // Retained when the record is made and released at the end of GeometryJob, so the geometry
    // survives even if the chunk takes another one meanwhile.
    TilemapChunkGeometry* geometry;
};

// Shared by all build jobs of one call and freed by FreeBuildData. It does not own the records,
// which live on into the geometry jobs.
struct ChunkBuildData
{
    std::vector<ChunkBuildRecord*> records;
    Tilemap* tilemap;
    Vector3Int chunkSize;
    bool hexagon;
    int32_t sortOrder;
    TilemapSpriteCache* cache;
};

uint32_t IndexCountOf(const SharedMeshData& mesh)
{
    // The buffer's size is in bytes: 12 bytes of 16-bit indices give 6.
    return uint32_t(mesh.m_IndexBuffer.size() / mesh.GetIndexSize());
}

// A tile as both modes draw it: its sprite entry, its matrix in the tilemap's local space and its colour; false
// when it has no sprite data.
bool ResolveTile(Tilemap& tilemap, const TilemapSpriteCache& cache, const Vector3Int& cell, const Tile& tile,
                 const Matrix4x4f& orientation, const Vector3f& anchor, TileItem& item)
{
    // Sprite index to cache entry. With 4 tile sprites and 3 frame slots, frame 1 of an animated
    // tile becomes entry 5; a frame number past the slots is taken as it stands and goes through
    // the same range check below.
    uint32_t entryIndex = tile.m_TileSpriteIndex;
    if ((tile.m_TileFlags & kTileFlagAnimationSprite) != 0)
    {
        const uint32_t frame = tile.frameSpriteIndex;
        const uint32_t animationSlots = uint32_t(cache.entries.size()) - cache.tileSpriteCount;
        entryIndex = frame < animationSlots ? cache.tileSpriteCount + frame : frame;
    }
    // Leaves the item untouched on failure. Callers must not count such a tile, as it has no
    // vertices to write.
    if (entryIndex >= cache.entries.size() || cache.entries[entryIndex].mesh == nullptr)
        return false;
    const TileMatrixArray& matrices = tilemap.GetTileMatrixArray();
    const TileColorArray& colors = tilemap.GetTileColorArray();
    // A matrix index outside the array means no transform of the tile's own.
    const Matrix4x4f& tileMatrix =
        tile.m_TileMatrixIndex < matrices.size() ? matrices[tile.m_TileMatrixIndex].m_Data : Matrix4x4f::identity;
    // The cell's position is added to the translation column, elements 12 to 14. With an
    // untranslated orientation, a cell at (2, 0, 0) and an anchor of (0.5, 0.5, 0) give a
    // translation of (2.5, 0.5, 0).
    Matrix4x4f placed = orientation;
    const Vector3f offset = tilemap.CellToLocal(cell) + anchor;
    placed.m_Data[12] += offset.x;
    placed.m_Data[13] += offset.y;
    placed.m_Data[14] += offset.z;
    item.entry = entryIndex;
    item.matrix = placed;
    // Multiplied on the right, so the tile's own matrix acts on the sprite first, then the
    // orientation, then the move to the cell.
    item.matrix *= tileMatrix;
    // An index outside the array falls back to white, which leaves the tilemap's tint unchanged
    // when the two are multiplied.
    item.color = tile.m_TileColorIndex < colors.size() ? colors[tile.m_TileColorIndex].m_Data : ColorRGBAf(1, 1, 1, 1);
    return true;
}

// The tiles of a chunk in drawing order: its rows in the sort order's direction (hexagon rows shifted), each row's
// tiles by x and z, ascending or descending as the sort order says. Only rows that hold tiles are visited, so a
// tall chunk costs its tiles, not its height.
template <class Visit>
void ForEachChunkTile(const TileMap& tiles, const TilemapChunkKey& key, const Vector3Int& c, int32_t sortOrder,
                      bool hexagon, Visit visit)
{
    // The four orders: 0 is rows up and cells right, 1 up and left, 2 down and right, 3 down and
    // left.
    const bool rowsUp = sortOrder < 2;
    const bool cellsRight = sortOrder == 0 || sortOrder == 2;
    // Chunks at the ends of the 32-bit range: rows and cells past it hold nothing.
    const int64_t base = int64_t(key.y) * c.y;
    // For key.y = -1 and 32 rows, base is -32 and the rows are -32 to -1. The sums are 64-bit so
    // that a chunk at the edge of the range is clamped instead of overflowing.
    const int64_t bottom = std::max<int64_t>(base, INT32_MIN);
    const int64_t top = std::min<int64_t>(base + c.y - 1, INT32_MAX);
    // The chunk lies wholly beyond the 32-bit rows.
    if (bottom > top)
        return;
    const auto visitRow = [&](int32_t y)
    {
        // The row's number counted from the row drawn first, as RowStart is given it. In a chunk
        // of 32 rows from base 0, row 31 is number 31 going up and 0 going down.
        const int32_t k = int32_t(rowsUp ? y - base : base + c.y - 1 - y);
        // Without a shift, key.x = 1 and a width of 32 give cells 32 to 63.
        const int64_t x0 = int64_t(key.x) * c.x + TilemapRenderer::RowStart(0, k, c, sortOrder, hexagon);
        const int64_t x1 = x0 + c.x - 1;
        // Checked before the clamping below, which is right only for a span that overlaps the
        // 32-bit range.
        if (x1 < INT32_MIN || x0 > INT32_MAX)
            return;
        // Relies on the map being sorted by y, then x, then z: the two bounds then enclose the
        // row's cells from x0 to x1 at every z, already in drawing order.
        auto first = tiles.lower_bound(Vector3Int{int32_t(std::max<int64_t>(x0, INT32_MIN)), y, INT_MIN});
        auto last = tiles.upper_bound(Vector3Int{int32_t(std::min<int64_t>(x1, INT32_MAX)), y, INT_MAX});
        if (cellsRight)
            for (auto it = first; it != last; ++it)
                visit(it->first, it->second);
        else
            for (auto it = last; it != first;)
            {
                // Steps back before visiting, because last points one past the row's final tile.
                --it;
                visit(it->first, it->second);
            }
    };
    if (rowsUp)
    {
        // Starts at the first tile in or above the bottom row. The tile may belong to a
        // neighbouring chunk, in which case visitRow finds nothing of this one in that row.
        for (auto it = tiles.lower_bound(Vector3Int{INT_MIN, int32_t(bottom), INT_MIN});
             it != tiles.end() && it->first.y <= top;)
        {
            const int32_t y = it->first.y;
            visitRow(y);
            // There is no row above this one, and y + 1 would overflow.
            if (y == INT32_MAX)
                break;
            // Jumps to the next row that holds a tile. With tiles in rows 0 and 900 of a tall
            // chunk, two rows are visited.
            it = tiles.lower_bound(Vector3Int{INT_MIN, y + 1, INT_MIN});
        }
        return;
    }
    // The downward walk begins one past the last tile at or below the top row; each pass steps
    // back onto a tile to learn the next row that is filled.
    for (auto it = tiles.upper_bound(Vector3Int{INT_MAX, int32_t(top), INT_MAX}); it != tiles.begin();)
    {
        --it;
        const int32_t y = it->first.y;
        if (y < bottom)
            break;
        visitRow(y);
        // Moves to the row's first tile, so that the step back at the start of the next pass lands
        // in a lower row. The row's number is not decremented, so the lowest one needs no special
        // case.
        it = tiles.lower_bound(Vector3Int{INT_MIN, y, INT_MIN});
    }
}

// Adds a tile to the first batch of its texture with room for it. Tiles with textures A, B, A give
// two batches, the first holding both A tiles. Within a batch the items keep the visiting order.
void EmitTile(const ChunkBuildData& data, ChunkBuildRecord& record, const Vector3Int& cell, const Tile& tile,
              const Matrix4x4f& orientation, const Vector3f& anchor)
{
    Tilemap& tilemap = *data.tilemap;
    const TilemapSpriteCache& cache = *data.cache;
    TileItem item;
    if (!ResolveTile(tilemap, cache, cell, tile, orientation, anchor, item))
        return;
    const SpriteCacheEntry& entry = cache.entries[item.entry];
    const SharedMeshData& mesh = *entry.mesh;
    const uint32_t vertices = mesh.GetVertexCount();
    const uint32_t indices = IndexCountOf(mesh);

    ChunkBatch* batch = nullptr;
    for (ChunkBatch& candidate : record.batches)
        if (candidate.textureID == entry.textureID && candidate.vertexTotal + vertices <= kMaxBatchVertices &&
            candidate.indexTotal + indices < kMaxBatchIndices)
        {
            batch = &candidate;
            break;
        }
    // A new batch takes its first sprite without the size test, so a sprite of 4000 indices or
    // more still gets a batch.
    if (batch == nullptr)
    {
        record.batches.emplace_back();
        // This pointer holds only until the vector next grows; it is not kept beyond the call.
        batch = &record.batches.back();
        batch->textureID = entry.textureID;
        std::memcpy(batch->texelSize, entry.texelSize, sizeof(batch->texelSize));
        batch->tint = tilemap.GetColor();
        // A chunk's cells, but never more than the tilemap holds (chunks may be millions of cells wide).
        batch->items.reserve(std::min(size_t(data.chunkSize.x) * size_t(data.chunkSize.y), tilemap.GetTiles().size()));
        batch->cache = data.cache;
        // The build data drops its own reference once the build jobs are through, while the batch
        // still needs the meshes. Several jobs may retain at once, hence the atomic count.
        batch->cache->Retain();
        // The batch's first sprite decides its channels, with colour added. WriteItem goes by this
        // set for all sprites that follow.
        batch->channelMask = mesh.m_VertexData.GetChannelMask() | cache.channelMask;
    }
    batch->items.push_back(item);
    batch->vertexTotal += vertices;
    batch->indexTotal += indices;
}

// Builds the batches of the record at this index and writes to no other record, so the jobs run
// side by side. Only sprites are in the snapshot: tiles, matrices and colours are read from the
// tilemap itself, which must not change until these jobs are done.
void BuildChunkJob(void* userData, unsigned index)
{
    ProfilerMarkerScope scope(gBuildChunkJobMarker);
    const ChunkBuildData& data = *static_cast<ChunkBuildData*>(userData);
    ChunkBuildRecord& record = *data.records[index];
    Tilemap& tilemap = *data.tilemap;
    const Vector3Int& c = data.chunkSize;
    const Vector3f anchor = tilemap.GetTileAnchorOffset();
    const Matrix4x4f orientation = tilemap.GetTileOrientationMatrix();
    ForEachChunkTile(tilemap.GetTiles(), record.key, c, data.sortOrder, data.hexagon,
                     [&](const Vector3Int& cell, const Tile& tile)
                     { EmitTile(data, record, cell, tile, orientation, anchor); });
}

// Passed along with the build jobs, and called directly when there is nothing to build. It gives
// up the creator's cache reference; batches keep theirs, and the records are left for the geometry
// jobs to delete.
void FreeBuildData(void* userData)
{
    ChunkBuildData* data = static_cast<ChunkBuildData*>(userData);
    data->cache->Release();
    ZORVA_DELETE(data, kMemTilemap);
}

// Clamps and rounds each component and puts red in the lowest byte. 0.5 becomes 128, so (1, 0.5,
// 0, 1) packs as 0xFF0080FF.
uint32_t PackColor(const ColorRGBAf& color)
{
    // NaN (a stored colour) packs as 0.
    const auto byte = [](float v) { return v > 0.0f ? uint32_t(std::min(v, 1.0f) * 255.0f + 0.5f) : 0u; };
    return byte(color.r) | byte(color.g) << 8 | byte(color.b) << 16 | byte(color.a) << 24;
}

// Copies one sprite's vertices into the batch from firstVertex on. It walks the channels of the
// output, which must already have room for the sprite's whole vertex count.
void WriteItem(VertexData& out, uint32_t firstVertex, const SharedMeshData& mesh, const TileItem& item, uint32_t color)
{
    const VertexData& source = mesh.m_VertexData;
    const uint32_t count = source.GetVertexCount();
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
        if (!out.HasChannel(channel))
            continue;
        const VertexChannelPointer to = out.GetChannelPointer(channel, firstVertex);
        // Handled before the source is looked at: the tile's colour replaces any vertex colours of
        // the sprite, and is written even when the sprite has none.
        if (channel == kVertexChannelColor)
        {
            for (uint32_t v = 0; v < count; ++v)
                std::memcpy(to.data + size_t(v) * to.stride, &color, 4);
            continue;
        }
        if (!source.HasChannel(channel))
            continue;
        const ChannelInfo& fromInfo = source.GetChannel(channel);
        const ChannelInfo& toInfo = out.GetChannel(channel);
        // Channels of another format keep the defaults the layout gave them.
        if (fromInfo.format != toInfo.format || fromInfo.dimension != toInfo.dimension)
            continue;
        const VertexChannelPointer from = source.GetChannelPointer(channel);
        // The low four bits of dimension are its component count, hence the mask here and below.
        const bool isFloat3 = fromInfo.format == kVertexFormatFloat32 && (fromInfo.dimension & 0xF) >= 3;
        if ((channel == kVertexChannelPosition || channel == kVertexChannelNormal ||
             channel == kVertexChannelTangent) &&
            isFloat3)
        {
            // Positions take the whole matrix, while normals and tangents are directions and must
            // not pick up the cell's translation.
            for (uint32_t v = 0; v < count; ++v)
            {
                Vector3f value;
                std::memcpy(&value, from.data + size_t(v) * from.stride, sizeof(value));
                value = channel == kVertexChannelPosition ? item.matrix.MultiplyPoint3(value)
                                                          : item.matrix.MultiplyVector3(value);
                std::memcpy(to.data + size_t(v) * to.stride, &value, sizeof(value));
            }
            // The fourth float of a tangent, 12 bytes in, is no part of the direction and is
            // copied unchanged.
            if (channel == kVertexChannelTangent && (fromInfo.dimension & 0xF) == 4)
                for (uint32_t v = 0; v < count; ++v)
                    std::memcpy(to.data + size_t(v) * to.stride + 12, from.data + size_t(v) * from.stride + 12, 4);
            continue;
        }
        // The other channels do not depend on placement. The size is per vertex: two 32-bit floats
        // make 8 bytes.
        CopyStrided(to.data, to.stride, from.data, from.stride,
                    GetVertexFormatSize(fromInfo.format) * (fromInfo.dimension & 0xF), count);
    }
}

// Turns a record's batches into meshes, one each, and adds them to the chunk's geometry. It runs
// after the build jobs and ends the record's life, including the geometry and cache references it
// carried.
void GeometryJob(void* userData)
{
    ProfilerMarkerScope scope(gGeometryJobMarker);
    ChunkBuildRecord* record = static_cast<ChunkBuildRecord*>(userData);
    TilemapChunkGeometry& geometry = *record->geometry;
    geometry.tileCount = 0;
    for (ChunkBatch& batch : record->batches)
    {
        // The creation reference passes to the entry in geometry.meshes, and ClearMeshes releases
        // it.
        SharedMeshData* mesh = SharedMeshData::Create(kMemTilemap);
        mesh->m_VertexData.Resize(batch.vertexTotal, batch.channelMask, 0, SingleStreamLayout, DefaultChannelFormats);
        mesh->m_IndexFormat = kMeshIndexFormat16;
        // Two bytes per index, matching the 16-bit format set above.
        mesh->m_IndexBuffer.resize_initialized(size_t(batch.indexTotal) * 2, 0);
        SubMesh subMesh;
        subMesh.indexCount = batch.indexTotal;
        subMesh.vertexCount = batch.vertexTotal;
        subMesh.topology = kPrimitiveTriangles;
        mesh->m_SubMeshes.push_back(subMesh);
        TilemapChunkMesh chunkMesh;
        chunkMesh.vertexData = mesh;
        chunkMesh.textureID = batch.textureID;
        std::memcpy(chunkMesh.texelSize, batch.texelSize, sizeof(chunkMesh.texelSize));
        // The entry holds a pointer, so it can be added before the mesh is filled: the writes
        // below reach the same data.
        geometry.meshes.push_back(chunkMesh);

        uint32_t vertexOffset = 0;
        uint32_t indexOffset = 0;
        // Taken after the resize, and the buffer is not resized again while this is in use.
        uint16_t* indices = reinterpret_cast<uint16_t*>(mesh->m_IndexBuffer.data());
        for (const TileItem& item : batch.items)
        {
            const SharedMeshData& sprite = *batch.cache->entries[item.entry].mesh;
            WriteItem(mesh->m_VertexData, vertexOffset, sprite, item, PackColor(item.color * batch.tint));
            const uint32_t count = IndexCountOf(sprite);
            // Each sprite's indices start from its own vertex 0 and are shifted by the vertices
            // already written. For a second sprite after one of 4 vertices, 0, 1, 2 become 4, 5,
            // 6.
            sprite.ForEachIndex(0, count,
                                [&](uint32_t value) { indices[indexOffset++] = uint16_t(value + vertexOffset); });
            vertexOffset += sprite.GetVertexCount();
        }
        // ScheduleIndividual reads this as the number of tile slots to set aside for the chunk.
        geometry.tileCount += int32_t(batch.items.size());
        batch.items.clear();
        // Only after the last read of the batch's sprite meshes, since this may delete the cache.
        batch.cache->Release();
        batch.cache = nullptr;
    }
    // Must precede the deletion of the record, which holds the pointer. The geometry may be gone
    // after this call if its chunk has replaced it.
    record->geometry->Release();
    ZORVA_DELETE(record, kMemTilemap);
}
} // namespace

// Drops the geometry's references and empties the list. The scheduling below calls it just on a
// geometry that nobody else holds, so no node loses meshes it is drawing.
void TilemapChunkGeometry::ClearMeshes()
{
    for (TilemapChunkMesh& mesh : meshes)
        if (mesh.vertexData != nullptr)
            mesh.vertexData->Release();
    meshes.clear();
}

// Schedules builds for the chunks in the range whose stamp is older than the last invalidation. It
// returns without waiting: the meshes and tileCount of a chunk can be read only after
// CompleteBuild on its geometry.
void TilemapRenderer::ScheduleChunkBuilds(int32_t firstX, int32_t firstY, int32_t lastX, int32_t lastY)
{
    const int32_t frame = m_InvalidationFrame;
    ChunkBuildData* data = ZORVA_NEW(ChunkBuildData, kMemTilemap)();
    data->tilemap = m_Tilemap;
    data->chunkSize = m_ChunkSize;
    data->hexagon = IsHexagon();
    data->sortOrder = m_SortOrder;
    TilemapSpriteCache* cache = ZORVA_NEW(TilemapSpriteCache, kMemTilemap)();
    // Tile sprites must go in first and be counted before the frames are added, because
    // ResolveTile finds frames by their distance from that count.
    AddSpriteEntry(*cache, m_Tilemap->GetTileSpriteArray());
    cache->tileSpriteCount = uint32_t(cache->entries.size());
    AddSpriteEntry(*cache, m_Tilemap->GetFrameSpriteArray());
    data->cache = cache;

    // Only chunks that hold tiles or are cached: the work follows the tiles, not the range's area.
    std::vector<TilemapChunkKey> keys;
    GatherChunks(firstX, firstY, lastX, lastY, true, keys);
    for (const TilemapChunkKey& key : keys)
    {
        TilemapChunk& chunk = FindOrAddChunk(key);
        // A stamp of -1 never counts as built, even when the invalidation frame is itself -1. With
        // an invalidation at frame 9, a chunk stamped 7 is rebuilt and stamped 9, then skipped
        // until a later invalidation.
        if (chunk.buildStamp >= frame && chunk.buildStamp != -1)
            continue;
        // Nodes of earlier frames keep drawing the old geometry.
        if (chunk.geometry->refCount.load(std::memory_order_acquire) != 1)
        {
            // Gives up the chunk's reference only; the remaining holders keep the old geometry
            // alive.
            chunk.geometry->Release();
            chunk.geometry = TilemapChunkGeometry::Create();
        }
        // Must come before the meshes are cleared and before buildFence is used for the new job.
        chunk.geometry->CompleteBuild();
        chunk.geometry->ClearMeshes();
        chunk.geometry->tileCount = 0;
        ChunkBuildRecord* record = ZORVA_NEW(ChunkBuildRecord, kMemTilemap)();
        record->key = key;
        record->geometry = chunk.geometry;
        // This reference belongs to the record, and GeometryJob releases it.
        record->geometry->Retain();
        data->records.push_back(record);
        // Stamped when scheduled, not when finished, so another call for the same invalidation
        // does not queue the chunk twice.
        chunk.buildStamp = frame;
    }
    // With no build jobs nothing else would free the data.
    if (data->records.empty())
    {
        FreeBuildData(data);
        return;
    }
    // A copy, because FreeBuildData may delete the data and its list as soon as the build jobs
    // finish, while the loop below is still running.
    std::vector<ChunkBuildRecord*> records = data->records;
    JobFence builds;
    ScheduleJobForEach(builds, &BuildChunkJob, data, unsigned(records.size()), &FreeBuildData);
    // Each geometry job waits for all the builds of this call, not just its own chunk's. A record
    // may not be touched after its job is scheduled, since the job deletes it.
    for (ChunkBuildRecord* record : records)
        ScheduleJobDepends(record->geometry->buildFence, &GeometryJob, record, builds);
}

// ---- Individual mode

namespace
{
ProfilerMarker gScheduleIndividualMarker(kProfilerCategoryRender, "TilemapRenderer.ScheduleIndividual");
ProfilerMarker gIndividualJobMarker(kProfilerCategoryRender, "TilemapRenderer.IndividualJob");

// What a tile node needs of a sprite entry beyond the snapshot: its bounds, its ID and its texture's sheet.
struct IndividualSprite
{
    AABB bounds;
    uint32_t spriteID = 0;
    // Borrowed: the list of sheets in ScheduleIndividual holds the reference.
    ShaderPropertySheet* sheet = nullptr;
};

// Lives on the stack of ScheduleIndividual, which waits for the jobs before it returns. Each chunk
// has its own slice of tiles and its own element of filled, so the jobs need no lock.
struct IndividualJobData
{
    TilemapSpriteCache* cache;
    std::vector<IndividualSprite> sprites;
    // The visible chunks in sort order, where each one's tiles start, how many it may write and how many it did.
    std::vector<TilemapChunkKey> chunks;
    std::vector<uint32_t> starts;
    std::vector<uint32_t> capacity;
    std::vector<uint32_t> filled;
    std::vector<TileItem> tiles;
    Tilemap* tilemap;
    Vector3Int chunkSize;
    int32_t sortOrder;
    bool hexagon;
    JobRange ranges[kMaxJobRanges];
};

// Goes through the slots as AddSpriteEntry does, with an entry for missing sprites too, so that
// one index serves both this list and the cache.
void AddIndividualSprites(std::vector<IndividualSprite>& out, const TileSpriteArray& sprites)
{
    for (const auto& slot : sprites)
    {
        IndividualSprite entry;
        if (const Sprite* sprite = slot.m_Data.Dereference())
        {
            sprite->CalculateBounds(false, false, false, entry.bounds.m_Center, entry.bounds.m_Extent);
            entry.spriteID = sprite->GetSpriteID();
        }
        out.push_back(entry);
    }
}

// Chunks of one job's range: each writes its tiles, in the order the chunk build visits them, from its start on.
void IndividualJob(void* userData, unsigned jobIndex)
{
    ProfilerMarkerScope scope(gIndividualJobMarker);
    IndividualJobData& data = *static_cast<IndividualJobData*>(userData);
    Tilemap& tilemap = *data.tilemap;
    const Vector3f anchor = tilemap.GetTileAnchorOffset();
    const Matrix4x4f orientation = tilemap.GetTileOrientationMatrix();
    const JobRange& range = data.ranges[jobIndex];
    for (size_t i = range.startIndex; i < range.startIndex + range.count; ++i)
    {
        uint32_t n = 0;
        ForEachChunkTile(tilemap.GetTiles(), data.chunks[i], data.chunkSize, data.sortOrder, data.hexagon,
                         [&](const Vector3Int& cell, const Tile& tile)
                         {
                             TileItem item;
                             // Capacity is tested first, to keep a chunk inside its slice. With
                             // starts 0 and 10 and a capacity of 10, an eleventh tile of the first
                             // chunk is left out instead of overwriting the second chunk's first.
                             if (n < data.capacity[i] &&
                                 ResolveTile(tilemap, *data.cache, cell, tile, orientation, anchor, item))
                                 data.tiles[data.starts[i] + n++] = item;
                         });
        // May be less than the capacity when tiles did not resolve; the reader goes by this count.
        data.filled[i] = n;
    }
}
} // namespace

// Fills one node for one tile. On false the caller keeps its node index, so the same slot serves
// the next tile.
bool TilemapRenderer::FillTileNode(RenderNode& node, PageAllocatorBlock& allocator, float lodFade,
                                   SharedMeshData& geometry, ShaderPropertySheet* sheet, uint32_t spriteID,
                                   const AABB& bounds, const Matrix4x4f& placed, const ColorRGBAf& color)
{
    if (!FlattenCommonNodeData(node, allocator, lodFade, false))
        return false;
    // The texture's sheet instead of the renderer's own (which it holds or copies).
    if (!node.HasCustomPropertyArray())
    {
        // The common fill left a reference in the node, which has to go before the pointer is
        // replaced.
        if (node.customProperties != nullptr)
            static_cast<ShaderPropertySheet*>(node.customProperties)->Release();
        FlattenCustomProperties(&sheet, 1, allocator, node);
    }
    void* memory = allocator.Allocate(sizeof(SpriteNodeData));
    if (memory == nullptr)
    {
        // The common fill's references would otherwise leak, as a node reported as failed is not
        // drawn or cleaned up by the caller.
        ReleaseRenderNodeReferences(node);
        return false;
    }
    // Taken only once the allocation has succeeded, so the failure path above has no mesh
    // reference to return.
    geometry.AddRef();
    node.perTypeData = new (memory)
        SpriteNodeData{nullptr, &geometry, nullptr, color, 0, 0, m_MaskInteraction, nullptr};
    // The renderer's world matrix times the tile's placement takes sprite space straight to the
    // world. That is why the local bounds below can stay the sprite's own.
    Matrix4x4f world = node.transformInfo.worldMatrix;
    world *= placed;
    node.transformInfo.worldMatrix = world;
    node.transformInfo.localAABB = bounds;
    node.transformInfo.worldAABB = TransformAABB(bounds, world);
    node.geometryID = spriteID;
    node.draw = &DrawSpriteNode;
    node.secondDraw = nullptr;
    node.batchDraw = &DrawSpriteNodesBatched;
    node.cleanup = &ReleaseSpriteRenderNodeData;
    node.batchFlags = kRenderNodeBatchable;
    node.batchParameter = 0;
    return true;
}

// Writes one node per visible tile from context.nodeIndex on and returns how many it wrote; the
// caller moves the index. It waits for chunk builds and for its own jobs, so all nodes are
// complete on return.
uint32_t TilemapRenderer::ScheduleIndividual(RenderNodeQueue& queue, RenderNodeQueuePrepareContext& context,
                                             float lodFade)
{
    ProfilerMarkerScope scope(gScheduleIndividualMarker);
    int32_t firstX, firstY, lastX, lastY;
    if (m_Tilemap == nullptr || GetVisibleChunkRange(firstX, firstY, lastX, lastY) <= 0)
        return 0;
    IndividualJobData data;
    data.tilemap = m_Tilemap;
    data.chunkSize = m_ChunkSize;
    data.sortOrder = m_SortOrder;
    data.hexagon = IsHexagon();

    // The cached visible chunks in sort order; one missing from the cache gets no tiles.
    std::vector<TilemapChunkKey> keys;
    GatherChunks(firstX, firstY, lastX, lastY, false, keys);
    uint32_t sum = 0;
    for (const TilemapChunkKey& key : keys)
    {
        // The lookup is not tested, because the gathering was asked for cached chunks only.
        TilemapChunkGeometry* geometry = m_Chunks.find(key)->second.geometry;
        if (geometry == nullptr)
            continue;
        // The geometry job writes tileCount, so it has to be finished before the count is read.
        geometry->CompleteBuild();
        const uint32_t count = uint32_t(std::max(geometry->tileCount, 0));
        data.chunks.push_back(key);
        // A running sum: counts of 10, 4 and 7 give starts 0, 10 and 14 and a total of 21.
        data.starts.push_back(sum);
        data.capacity.push_back(count);
        sum += count;
    }
    // Leaves before the snapshot is made, so there is nothing to release.
    if (sum == 0)
        return 0;

    data.cache = ZORVA_NEW(TilemapSpriteCache, kMemTilemap)();
    AddSpriteEntry(*data.cache, m_Tilemap->GetTileSpriteArray());
    data.cache->tileSpriteCount = uint32_t(data.cache->entries.size());
    AddSpriteEntry(*data.cache, m_Tilemap->GetFrameSpriteArray());
    // In the same order as the two calls above, which keeps sprites[i] and the cache's entries[i]
    // on the same sprite.
    AddIndividualSprites(data.sprites, m_Tilemap->GetTileSpriteArray());
    AddIndividualSprites(data.sprites, m_Tilemap->GetFrameSpriteArray());

    // One sheet per texture: the texture and its texel size, over a copy of the renderer's own properties when
    // they hold more than the mask interaction.
    static const int32_t kMainTex = GetPropertyID("_MainTex");
    static const int32_t kMainTexTexelSize = GetPropertyID("_MainTex_TexelSize");
    static const int32_t kMaskInteraction = GetPropertyID("_MaskInteraction");
    const ShaderPropertySheet* own = GetCustomProperties();
    // A single property calls for a copy only if it is something other than the mask interaction.
    const bool copyOwn = own != nullptr && (own->GetPropertyCount() > 1 ||
                                            (own->GetPropertyCount() == 1 &&
                                             own->FindPropertyIndex(kMaskInteraction, kShaderPropFloat) < 0));
    std::vector<std::pair<int32_t, ShaderPropertySheet*>> sheets;
    for (size_t e = 0; e < data.cache->entries.size(); ++e)
    {
        const SpriteCacheEntry& entry = data.cache->entries[e];
        if (entry.mesh == nullptr)
            continue;
        auto same = std::find_if(sheets.begin(), sheets.end(),
                                 [&](const auto& sheet) { return sheet.first == entry.textureID; });
        if (same == sheets.end())
        {
            ShaderPropertySheet* sheet =
                copyOwn ? ShaderPropertySheet::Create(kMemShader, *own) : ShaderPropertySheet::Create(kMemShader);
            if (!copyOwn)
                sheet->SetFloat(kMaskInteraction, 0.0f);
            // A main texture in the renderer's own properties wins over the sprite's, and the
            // texel size is then left alone with it.
            if (sheet->FindPropertyIndex(kMainTex, kShaderPropTexture) < 0)
            {
                sheet->SetTextureWithID(kMainTex, TextureID(entry.textureID), kTexDim2D, 0);
                sheet->SetVector(kMainTexTexelSize, entry.texelSize);
            }
            // Nodes of one sheet batch together; the hash tells the sheets apart.
            sheet->ComputeHash();
            // insert returns an iterator to the new pair, so it stays usable even if the vector
            // had to move its contents.
            same = sheets.insert(sheets.end(), {entry.textureID, sheet});
        }
        data.sprites[e].sheet = same->second;
    }

    data.filled.assign(data.chunks.size(), 0);
    // Sized in full beforehand, so the jobs write by index and the vector never moves under them.
    data.tiles.resize(sum);
    const int jobs = ConfigureJobRanges(data.ranges, data.chunks.size(), 1);
    JobFence fence;
    ScheduleJobForEach(fence, &IndividualJob, &data, unsigned(jobs));
    // The jobs point at data on this stack frame, and the loop below reads what they wrote.
    CompleteFence(fence);

    // The nodes from the renderer's own on, without gaps; the visible list gave the renderer one slot.
    uint32_t written = 0, slots = 1;
    // Chunks and tiles are walked in their sorted order, which makes the nodes follow the sort
    // order whatever order the jobs finished in.
    for (size_t i = 0; i < data.chunks.size(); ++i)
        for (uint32_t t = 0; t < data.filled[i]; ++t)
        {
            const TileItem& item = data.tiles[data.starts[i] + t];
            const IndividualSprite& sprite = data.sprites[item.entry];
            // The first tile uses the slot already there and each further one grows the queue by
            // one: three filled tiles need two growths. A failed fill leaves written as it was, so
            // its slot is used again without growing.
            if (written + 1 > slots)
            {
                queue.GrowForMainThreadFill(context);
                ++slots;
            }
            RenderNode& node = queue.GetNode(uint32_t(context.nodeIndex) + written);
            if (FillTileNode(node, context.allocator, lodFade, *data.cache->entries[item.entry].mesh, sprite.sheet,
                             sprite.spriteID, sprite.bounds, item.matrix, item.color * m_Tilemap->GetColor()))
                ++written;
        }
    // The creation references go only after every node has been filled from the sheets.
    for (auto& sheet : sheets)
        sheet.second->Release();
    data.cache->Release();
    return written;
}

// Handles the run of tilemap renderers at the context's position and stops at the first of another
// type. The position advances past skipped renderers too, while nodeIndex moves only for nodes
// really written.
void TilemapRenderer::PrepareNodes(RenderNodeQueuePrepareContext& context, bool inJob)
{
    RenderNodeQueue& queue = *context.batch->queue;
    for (; context.position < context.end && context.GetRendererType(context.position) == kRendererTilemap;
         ++context.position)
    {
        const SceneNode& sceneNode = context.GetSceneNode(context.position);
        if (sceneNode.renderer == nullptr || sceneNode.IsPendingRemoval())
            continue;
        TilemapRenderer& renderer = *static_cast<TilemapRenderer*>(static_cast<Renderer*>(sceneNode.renderer));
        const float lodFade = context.GetLODFade(sceneNode);
        if (inJob)
        {
            // Jobs only read the renderer and stamp its chunks' use: individual mode, the error of two materials,
            // materials still to build and a cache to evict are the main thread's.
            if (renderer.NeedsMainThreadNode())
                context.AppendPendingRenderer();
            else if (renderer.FillChunkNode(context.nodes[context.nodeIndex], context.allocator, lodFade, true))
                ++context.nodeIndex;
            continue;
        }
        if (renderer.GetMode() == 1)
        {
            // With the check failing, the renderer gets no node in this mode.
            if (renderer.CheckSingleMaterial(true))
                context.nodeIndex += int32_t(renderer.ScheduleIndividual(queue, context, lodFade));
            continue;
        }
        const uint32_t written = renderer.AddAsRenderNode(queue, context.GetPrepareInfo(lodFade));
        // The call returns the index of the node it wrote, so the next free one follows it: 12
        // gives 13. When none was written the index stays.
        if (written != kRenderNodeNone)
            context.nodeIndex = int32_t(written) + 1;
    }
}

void TilemapRenderer::PrepareNodesMainThread(RenderNodeQueuePrepareContext& context)
{
    PrepareNodes(context, false);
}

// Writes straight into the context's nodes and never grows the queue, which is why a renderer
// needing several nodes has to go through the main-thread version.
void TilemapRenderer::PrepareNodesJob(RenderNodeQueuePrepareContext& context)
{
    PrepareNodes(context, true);
}
