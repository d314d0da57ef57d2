// Chunk building: a snapshot of the tilemap's sprites taken on the main thread, one build job per chunk that
// gathers its tiles into texture batches, and one geometry job per chunk that writes the batches' meshes.

#include "Modules/Grid/CellLayout.h"
#include "Modules/Tilemap/Tilemap.h"
#include "Modules/Tilemap/TilemapRenderer.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Common/SpriteRenderData.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Profiler/ProfilerMarker.h"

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
constexpr uint32_t kMaxBatchIndices = 4000;

struct SpriteCacheEntry
{
    int32_t textureID = 0;
    float texelSize[4] = {0, 0, 0, 0};
    SharedMeshData* mesh = nullptr;
};

// What the jobs know of the sprites: they never touch sprite objects.
struct TilemapSpriteCache
{
    std::atomic<int32_t> refCount{1};
    std::vector<SpriteCacheEntry> entries;
    uint32_t tileSpriteCount = 0;
    uint32_t channelMask = 1u << kVertexChannelColor;

    void Retain() { refCount.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        for (SpriteCacheEntry& entry : entries)
            if (entry.mesh != nullptr)
                entry.mesh->Release();
        ZORVA_DELETE(this, kMemTilemap);
    }
};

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

struct TileItem
{
    uint32_t entry;
    Matrix4x4f matrix;
    ColorRGBAf color;
};

struct ChunkBatch
{
    std::vector<TileItem> items;
    uint32_t vertexTotal = 0;
    uint32_t indexTotal = 0;
    uint32_t channelMask = 0;
    int32_t textureID = 0;
    float texelSize[4] = {0, 0, 0, 0};
    ColorRGBAf tint;
    TilemapSpriteCache* cache = nullptr;
};

struct ChunkBuildRecord
{
    TilemapChunkKey key;
    std::vector<ChunkBatch> batches;
    TilemapChunkGeometry* geometry;
};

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
    return uint32_t(mesh.m_IndexBuffer.size() / mesh.GetIndexSize());
}

Vector3f AnchorOffset(Tilemap& tilemap)
{
    Vector3f anchor = tilemap.GetTileAnchor();
    if (tilemap.GetGrid() != nullptr)
    {
        const Vector3f size = tilemap.GetCellSize();
        const Vector3f pitch = size + tilemap.GetCellGap();
        for (int axis = 0; axis < 3; ++axis)
            if (!(std::fabs(pitch[axis]) < 0.000001f))
                anchor[axis] *= size[axis] / pitch[axis];
    }
    return tilemap.CellToLocalInterpolated(anchor);
}

void EmitTile(const ChunkBuildData& data, ChunkBuildRecord& record, const Vector3Int& cell, const Tile& tile,
              const Matrix4x4f& orientation, const Vector3f& anchor)
{
    Tilemap& tilemap = *data.tilemap;
    const TilemapSpriteCache& cache = *data.cache;
    uint32_t entryIndex = tile.m_TileSpriteIndex;
    if ((tile.m_TileFlags & kTileFlagAnimationSprite) != 0)
    {
        const uint32_t frame = tile.frameSpriteIndex;
        const uint32_t animationSlots = uint32_t(cache.entries.size()) - cache.tileSpriteCount;
        entryIndex = frame < animationSlots ? cache.tileSpriteCount + frame : frame;
    }
    if (entryIndex >= cache.entries.size() || cache.entries[entryIndex].mesh == nullptr)
        return;
    const SpriteCacheEntry& entry = cache.entries[entryIndex];
    const SharedMeshData& mesh = *entry.mesh;
    const uint32_t vertices = mesh.GetVertexCount();
    const uint32_t indices = IndexCountOf(mesh);

    const TileMatrixArray& matrices = tilemap.GetTileMatrixArray();
    const TileColorArray& colors = tilemap.GetTileColorArray();
    const Matrix4x4f& tileMatrix =
        tile.m_TileMatrixIndex < matrices.size() ? matrices[tile.m_TileMatrixIndex].m_Data : Matrix4x4f::identity;
    const ColorRGBAf color =
        tile.m_TileColorIndex < colors.size() ? colors[tile.m_TileColorIndex].m_Data : ColorRGBAf(1, 1, 1, 1);

    ChunkBatch* batch = nullptr;
    for (ChunkBatch& candidate : record.batches)
        if (candidate.textureID == entry.textureID && candidate.vertexTotal + vertices <= kMaxBatchVertices &&
            candidate.indexTotal + indices < kMaxBatchIndices)
        {
            batch = &candidate;
            break;
        }
    if (batch == nullptr)
    {
        record.batches.emplace_back();
        batch = &record.batches.back();
        batch->textureID = entry.textureID;
        std::memcpy(batch->texelSize, entry.texelSize, sizeof(batch->texelSize));
        batch->tint = tilemap.GetColor();
        batch->items.reserve(size_t(data.chunkSize.x) * size_t(data.chunkSize.y));
        batch->cache = data.cache;
        batch->cache->Retain();
        batch->channelMask = mesh.m_VertexData.GetChannelMask() | cache.channelMask;
    }
    Matrix4x4f placed = orientation;
    const Vector3f offset = tilemap.CellToLocal(cell) + anchor;
    placed.m_Data[12] += offset.x;
    placed.m_Data[13] += offset.y;
    placed.m_Data[14] += offset.z;
    TileItem item;
    item.entry = entryIndex;
    item.matrix = placed;
    item.matrix *= tileMatrix;
    item.color = color;
    batch->items.push_back(item);
    batch->vertexTotal += vertices;
    batch->indexTotal += indices;
}

void BuildChunkJob(void* userData, unsigned index)
{
    ProfilerMarkerScope scope(gBuildChunkJobMarker);
    const ChunkBuildData& data = *static_cast<ChunkBuildData*>(userData);
    ChunkBuildRecord& record = *data.records[index];
    Tilemap& tilemap = *data.tilemap;
    const Vector3Int& c = data.chunkSize;
    const Vector3f anchor = AnchorOffset(tilemap);
    const Matrix4x4f orientation = tilemap.GetTileOrientationMatrix();
    const TileMap& tiles = tilemap.GetTiles();
    const bool rowsUp = data.sortOrder < 2;
    const bool cellsRight = data.sortOrder == 0 || data.sortOrder == 2;
    for (int32_t k = 0; k < c.y; ++k)
    {
        const int32_t y = rowsUp ? record.key.y * c.y + k : record.key.y * c.y + c.y - 1 - k;
        const int32_t x0 = TilemapRenderer::RowStart(record.key.x, k, c, data.sortOrder, data.hexagon);
        const int32_t x1 = x0 + c.x - 1;
        auto first = tiles.lower_bound(Vector3Int(x0, y, INT_MIN));
        auto last = tiles.upper_bound(Vector3Int(x1, y, INT_MAX));
        if (cellsRight)
            for (auto it = first; it != last; ++it)
                EmitTile(data, record, it->first, it->second, orientation, anchor);
        else
            for (auto it = last; it != first;)
            {
                --it;
                EmitTile(data, record, it->first, it->second, orientation, anchor);
            }
    }
}

void FreeBuildData(void* userData)
{
    ChunkBuildData* data = static_cast<ChunkBuildData*>(userData);
    data->cache->Release();
    ZORVA_DELETE(data, kMemTilemap);
}

uint32_t PackColor(const ColorRGBAf& color)
{
    const auto byte = [](float v) { return uint32_t(std::min(std::max(v, 0.0f), 1.0f) * 255.0f + 0.5f); };
    return byte(color.r) | byte(color.g) << 8 | byte(color.b) << 16 | byte(color.a) << 24;
}

void WriteItem(VertexData& out, uint32_t firstVertex, const SharedMeshData& mesh, const TileItem& item, uint32_t color)
{
    const VertexData& source = mesh.m_VertexData;
    const uint32_t count = source.GetVertexCount();
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
        if (!out.HasChannel(channel))
            continue;
        const VertexChannelPointer to = out.GetChannelPointer(channel, firstVertex);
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
        const bool isFloat3 = fromInfo.format == kVertexFormatFloat32 && (fromInfo.dimension & 0xF) >= 3;
        if ((channel == kVertexChannelPosition || channel == kVertexChannelNormal ||
             channel == kVertexChannelTangent) &&
            isFloat3)
        {
            for (uint32_t v = 0; v < count; ++v)
            {
                Vector3f value;
                std::memcpy(&value, from.data + size_t(v) * from.stride, sizeof(value));
                value = channel == kVertexChannelPosition ? item.matrix.MultiplyPoint3(value)
                                                          : item.matrix.MultiplyVector3(value);
                std::memcpy(to.data + size_t(v) * to.stride, &value, sizeof(value));
            }
            if (channel == kVertexChannelTangent && (fromInfo.dimension & 0xF) == 4)
                for (uint32_t v = 0; v < count; ++v)
                    std::memcpy(to.data + size_t(v) * to.stride + 12, from.data + size_t(v) * from.stride + 12, 4);
            continue;
        }
        CopyStrided(to.data, to.stride, from.data, from.stride,
                    GetVertexFormatSize(fromInfo.format) * (fromInfo.dimension & 0xF), count);
    }
}

void GeometryJob(void* userData)
{
    ProfilerMarkerScope scope(gGeometryJobMarker);
    ChunkBuildRecord* record = static_cast<ChunkBuildRecord*>(userData);
    TilemapChunkGeometry& geometry = *record->geometry;
    geometry.tileCount = 0;
    for (ChunkBatch& batch : record->batches)
    {
        SharedMeshData* mesh = SharedMeshData::Create(kMemTilemap);
        mesh->m_VertexData.Resize(batch.vertexTotal, batch.channelMask, 0, SingleStreamLayout, DefaultChannelFormats);
        mesh->m_IndexFormat = kMeshIndexFormat16;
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
        geometry.meshes.push_back(chunkMesh);

        uint32_t vertexOffset = 0;
        uint32_t indexOffset = 0;
        uint16_t* indices = reinterpret_cast<uint16_t*>(mesh->m_IndexBuffer.data());
        for (const TileItem& item : batch.items)
        {
            const SharedMeshData& sprite = *batch.cache->entries[item.entry].mesh;
            WriteItem(mesh->m_VertexData, vertexOffset, sprite, item, PackColor(item.color * batch.tint));
            const uint32_t count = IndexCountOf(sprite);
            sprite.ForEachIndex(0, count,
                                [&](uint32_t value) { indices[indexOffset++] = uint16_t(value + vertexOffset); });
            vertexOffset += sprite.GetVertexCount();
        }
        geometry.tileCount += int32_t(batch.items.size());
        batch.items.clear();
        batch.cache->Release();
        batch.cache = nullptr;
    }
    record->geometry->Release();
    ZORVA_DELETE(record, kMemTilemap);
}
} // namespace

void TilemapChunkGeometry::ClearMeshes()
{
    for (TilemapChunkMesh& mesh : meshes)
        if (mesh.vertexData != nullptr)
            mesh.vertexData->Release();
    meshes.clear();
}

void TilemapRenderer::ScheduleChunkBuilds(int32_t firstX, int32_t firstY, int32_t lastX, int32_t lastY)
{
    const int32_t frame = m_InvalidationFrame;
    ChunkBuildData* data = ZORVA_NEW(ChunkBuildData, kMemTilemap)();
    data->tilemap = m_Tilemap;
    data->chunkSize = m_ChunkSize;
    data->hexagon = IsHexagon();
    data->sortOrder = m_SortOrder;
    TilemapSpriteCache* cache = ZORVA_NEW(TilemapSpriteCache, kMemTilemap)();
    AddSpriteEntry(*cache, m_Tilemap->GetTileSpriteArray());
    cache->tileSpriteCount = uint32_t(cache->entries.size());
    AddSpriteEntry(*cache, m_Tilemap->GetFrameSpriteArray());
    data->cache = cache;

    for (int32_t y = firstY; y <= lastY; ++y)
        for (int32_t x = firstX; x <= lastX; ++x)
        {
            const TilemapChunkKey key{x, y};
            TilemapChunk& chunk = FindOrAddChunk(key);
            if (chunk.buildStamp >= frame && chunk.buildStamp != -1)
                continue;
            // Nodes of earlier frames keep drawing the old geometry.
            if (chunk.geometry->refCount.load(std::memory_order_acquire) != 1)
            {
                chunk.geometry->Release();
                chunk.geometry = TilemapChunkGeometry::Create();
            }
            chunk.geometry->CompleteBuild();
            chunk.geometry->ClearMeshes();
            chunk.geometry->tileCount = 0;
            ChunkBuildRecord* record = ZORVA_NEW(ChunkBuildRecord, kMemTilemap)();
            record->key = key;
            record->geometry = chunk.geometry;
            record->geometry->Retain();
            data->records.push_back(record);
            chunk.buildStamp = frame;
        }
    if (data->records.empty())
    {
        FreeBuildData(data);
        return;
    }
    std::vector<ChunkBuildRecord*> records = data->records;
    JobFence builds;
    ScheduleJobForEach(builds, &BuildChunkJob, data, unsigned(records.size()), &FreeBuildData);
    for (ChunkBuildRecord* record : records)
        ScheduleJobDepends(record->geometry->buildFence, &GeometryJob, record, builds);
}
