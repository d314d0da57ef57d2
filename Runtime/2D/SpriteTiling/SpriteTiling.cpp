/*
 * Builds the mesh of a sliced or tiled sprite in two stages. PrepareTilingMesh turns the border
 * into units, has ComputeSliceSections cut the drawn size into at most nine cells, counts their
 * quads and resizes the mesh; ScheduleTilingJob then copies the record for a job, in which
 * FillTilingGeometry writes the quads. Counting and filling must agree, which is why both take
 * their tile counts from TileCounts. The mesh reference moves from the caller to the record, then
 * to the job's copy, which releases it. With no quads or too many, one plain quad is written at
 * once.
 */
#include "Runtime/2D/SpriteTiling/SpriteTiling.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Common/SpriteDataAccess.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/SpriteUtility.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
namespace sprite_tiling
{
// Indices are 16 bits wide, so the highest vertex index, 65533, still fits. With 4 vertices and 6
// indices a quad the vertex limit is met first: 16383 quads take 65532 vertices but only 98298
// indices.
constexpr uint32_t kMaxTilingVertices = 65534;
constexpr uint32_t kMaxTilingIndices = 196604;

struct Span
{
    float sourceOffset, sourceSize, drawnOffset, drawnSize;
    // Keeps the original column or row number, 0 to 2, because dropped spans shift the positions
    // in the output array.
    int32_t index;
};

// Keeps the columns (or rows) with a positive source and drawn size; every one advances both offsets.
int32_t WalkSpans(const float source[3], const float drawn[3], Span out[3])
{
    int32_t kept = 0;
    float sourceOffset = 0, drawnOffset = 0;
    for (int32_t i = 0; i < 3; ++i)
    {
        // With source 1, 2, 1 and drawn 1, 0, 1 the middle is dropped and the last span keeps
        // index 2, source offset 3 and drawn offset 1.
        if (source[i] > 0 && drawn[i] > 0)
            out[kept++] = Span{sourceOffset, source[i], drawnOffset, drawn[i], i};
        sourceOffset += std::max(source[i], 0.0f);
        drawnOffset += std::max(drawn[i], 0.0f);
    }
    return kept;
}

// Counts past this many tiles are refused by the vertex limit anyway; NaN counts as none.
constexpr float kMaxTileCount = 1e7f;

float ClampTileRatio(float n)
{
    return n > 0.0f ? std::min(n, kMaxTileCount) : 0.0f;
}

int32_t AdaptiveCount(float n, float sourceSize, float threshold)
{
    n = ClampTileRatio(n);
    const float f = std::floor(n);
    // With a source size of 1 and a threshold of 0.5, a ratio of 2.6 gives 3 tiles and 2.4 gives
    // 2. The result is at least 1, so ComputeTileLayout can divide by it.
    int32_t count = (n - f > sourceSize * threshold) ? int32_t(f) + 1 : int32_t(f);
    return std::max(count, 1);
}

int32_t ContinuousCount(float n)
{
    n = ClampTileRatio(n);
    const int32_t truncated = int32_t(n);
    // Rounds up, since a started tile needs its own quad: 2.25 gives 3 and 2.0 stays 2. Zero is
    // possible here, unlike in the adaptive count.
    return n > float(truncated) ? truncated + 1 : truncated;
}

// Tile counts of a section in tiled mode, as whole numbers.
void TileCounts(const SpriteTilingSection& s, bool adaptive, float threshold, int32_t& cx, int32_t& cy)
{
    const float nx = s.drawnSize.x / s.sourceSize.x, ny = s.drawnSize.y / s.sourceSize.y;
    if (adaptive)
    {
        cx = AdaptiveCount(nx, s.sourceSize.x, threshold);
        cy = AdaptiveCount(ny, s.sourceSize.y, threshold);
    }
    else
    {
        cx = ContinuousCount(nx);
        cy = ContinuousCount(ny);
    }
}

uint32_t IndexCapacity(const SharedMeshData& mesh)
{
    return uint32_t(mesh.m_IndexBuffer.size() / mesh.GetIndexSize());
}

// Writes through the channel strides, so the two channels may be interleaved in one buffer. There
// is no bounds check; FillTilingGeometry compares the capacity before it calls this.
void WriteVertex(const VertexChannelPointer& positions, const VertexChannelPointer& uvs, uint32_t index, float x,
                 float y, float u, float v)
{
    const float position[3] = {x, y, 0.0f};
    const float uv[2] = {u, v};
    std::memcpy(positions.data + size_t(index) * positions.stride, position, sizeof(position));
    std::memcpy(uvs.data + size_t(index) * uvs.stride, uv, sizeof(uv));
}

void WriteIndices(uint16_t* out, uint32_t at, const uint16_t values[6])
{
    std::memcpy(out + at, values, 6 * sizeof(uint16_t));
}

void SetSingleSubMesh(SharedMeshData& mesh)
{
    SubMesh subMesh;
    // Covers the whole index buffer, so the mesh must already have its final size.
    subMesh.indexCount = IndexCapacity(mesh);
    subMesh.topology = kPrimitiveTriangles;
    subMesh.vertexCount = mesh.GetVertexCount();
    mesh.m_SubMeshes.clear();
    mesh.m_SubMeshes.push_back(subMesh);
}

// Owns the heap copy made by ScheduleTilingJob. The mesh is released only after it is filled, and
// the copy, built by placement new, is destroyed by hand before its memory goes back to the same
// allocator label.
void TilingJob(void* userData)
{
    SpriteTilingData* copy = static_cast<SpriteTilingData*>(userData);
    SpriteTiling::FillTilingGeometry(*copy);
    if (copy->mesh != nullptr)
        copy->mesh->Release();
    copy->~SpriteTilingData();
    ZORVA_FREE(kMemTempJobAlloc, copy);
}

// The texture coordinates of one sprite-space point.
void PointUV(const Sprite& sprite, const Texture2D& texture, float x, float y, float& u, float& v)
{
    const SpriteRenderData& rd = sprite.GetRenderData();
    float position[3] = {x, y, 0.0f};
    float uv[2] = {0, 0};
    GenerateSpriteUVs(reinterpret_cast<uint8_t*>(uv), reinterpret_cast<uint8_t*>(uv) + sizeof(uv), sizeof(uv),
                      reinterpret_cast<const uint8_t*>(position), sizeof(position), texture, sprite.GetPivot(),
                      sprite.GetRect(), rd.uvTransform, rd.textureRect, rd.textureRectOffset, rd.downscaleMultiplier,
                      rd.GetPackingRotation());
    u = uv[0];
    v = uv[1];
}
} // namespace sprite_tiling
} // namespace

using namespace sprite_tiling;

bool SpriteTilingProperty::Differs(const SpriteTilingProperty& a, const SpriteTilingProperty& b)
{
    const float fa[10] = {a.border.x, a.border.y, a.border.z, a.border.w, a.pivot.x,
                          a.pivot.y,  a.oldSize.x, a.oldSize.y, a.newSize.x, a.newSize.y};
    const float fb[10] = {b.border.x, b.border.y, b.border.z, b.border.w, b.pivot.x,
                          b.pivot.y,  b.oldSize.x, b.oldSize.y, b.newSize.x, b.newSize.y};
    for (int i = 0; i < 10; ++i)
        if (fa[i] != fb[i])
            return true;
    return a.drawMode != b.drawMode || a.adaptiveTiling != b.adaptiveTiling ||
           std::fabs(a.adaptiveTilingThreshold - b.adaptiveTilingThreshold) > 1e-6f;
}

namespace SpriteTiling
{
// Cuts the drawn size into columns and rows and pairs them, bottom row first and left to right;
// `sections` needs room for nine. Borders 1 and 1 on a width of 4 draw columns of 1, 2 and 1.
void ComputeSliceSections(const float border[4], const Vector2f& origin, const Vector2f& size,
                          const Vector2f& spriteSize, SpriteTilingSection* sections, int32_t& count)
{
    const float L = border[0], B = border[1], R = border[2], T = border[3];
    const float ax = std::fabs(size.x), ay = std::fabs(size.y);
    // Borders wider than the drawn size shrink in proportion: borders 1 and 1 on a width of 1 give
    // a factor of 0.5 and a middle of -1, which WalkSpans drops. The sum exceeds a non-negative
    // width here, so the divisor is positive.
    const float kx = L + R > ax ? ax / (L + R) : 1.0f;
    const float ky = B + T > ay ? ay / (B + T) : 1.0f;
    const float columnSource[3] = {L, spriteSize.x - L - R, R};
    const float columnDrawn[3] = {kx * L, ax - L - R, kx * R};
    const float rowSource[3] = {B, spriteSize.y - B - T, T};
    const float rowDrawn[3] = {ky * B, ay - B - T, ky * T};
    Span columns[3], rows[3];
    const int32_t columnCount = WalkSpans(columnSource, columnDrawn, columns);
    const int32_t rowCount = WalkSpans(rowSource, rowDrawn, rows);
    count = 0;
    for (int32_t r = 0; r < rowCount; ++r)
        for (int32_t c = 0; c < columnCount; ++c)
        {
            SpriteTilingSection& s = sections[count++];
            s.cellIndex = rows[r].index * 3 + columns[c].index;
            s.sourceOffset = Vector2f(columns[c].sourceOffset, rows[r].sourceOffset);
            s.sourceSize = Vector2f(columns[c].sourceSize, rows[r].sourceSize);
            // A negative size moves the start by the whole size, while the drawn sizes stay
            // positive. For size -4 and pivot 0.5 the origin is 2 and the first column starts at 2
            // - 4 = -2.
            s.position = Vector2f(origin.x + columns[c].drawnOffset + (size.x < 0 ? size.x : 0.0f),
                                  origin.y + rows[r].drawnOffset + (size.y < 0 ? size.y : 0.0f));
            s.drawnSize = Vector2f(columns[c].drawnSize, rows[r].drawnSize);
        }
}

void CountTilingGeometry(float threshold, int32_t drawMode, bool adaptive, const SpriteTilingSection* sections,
                         int32_t count, uint32_t& indexCount, uint32_t& vertexCount)
{
    // 64 bits hold the worst case: nine sections of 1e7 by 1e7 tiles need about 5.4e15 indices.
    uint64_t indices = 0, vertices = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        uint64_t tiles = 1;
        if (drawMode == kDrawModeTiled)
        {
            int32_t cx = 0, cy = 0;
            TileCounts(sections[i], adaptive, threshold, cx, cy);
            tiles = uint64_t(std::max(cx, 0)) * uint64_t(std::max(cy, 0));
        }
        vertices += 4 * tiles;
        indices += 6 * tiles;
    }
    // Counts past 32 bits are only ever compared against the limits.
    vertexCount = uint32_t(std::min<uint64_t>(vertices, UINT32_MAX));
    indexCount = uint32_t(std::min<uint64_t>(indices, UINT32_MAX));
}

bool PrepareTilingMesh(SharedMeshData* mesh, const Vector2f& size, int32_t drawMode, bool adaptive,
                       const Sprite& sprite, SpriteTilingData& data, float threshold)
{
    const float k = 1.0f / sprite.GetPixelsToUnits();
    const Vector4f& b = sprite.GetBorder();
    const float border[4] = {b.x * k, b.y * k, b.z * k, b.w * k};
    const Rectf& rect = sprite.GetRect();
    data.spriteSize = Vector2f(rect.width * k, rect.height * k);
    const Vector2f& pivot = sprite.GetPivot();
    const Vector2f origin(-(pivot.x * size.x), -(pivot.y * size.y));
    ComputeSliceSections(border, origin, size, data.spriteSize, data.sections, data.sectionCount);
    data.adaptiveThreshold = threshold;
    data.adaptive = adaptive;
    uint32_t indices = 0, vertices = 0;
    CountTilingGeometry(threshold, drawMode, adaptive, data.sections, data.sectionCount, indices, vertices);

    float uv[4] = {0, 0, 0, 0};
    if (const Texture2D* texture = sprite.GetRenderData().GetTexture())
    {
        const float w = rect.width, h = rect.height;
        // Samples the two opposite corners of the sprite at its natural size, relative to the
        // pivot, not at the renderer's size. FillTilingGeometry interpolates each section's
        // coordinates between them. Without a texture they stay zero.
        PointUV(sprite, *texture, -k * w * pivot.x, -k * h * pivot.y, uv[0], uv[1]);
        PointUV(sprite, *texture, k * (w - w * pivot.x), k * (h - h * pivot.y), uv[2], uv[3]);
    }
    if (vertices >= 1 && vertices <= kMaxTilingVertices && indices >= 1 && indices <= kMaxTilingIndices)
    {
        // Only this path stores the mesh in the record, so the reference goes to the record
        // exactly when the function returns true.
        std::copy(uv, uv + 4, data.outerUV);
        data.mesh = mesh;
        ResizeSpriteGeometryVertices(*mesh, vertices);
        ResizeSpriteGeometryIndices(*mesh, indices);
        return true;
    }
    // A size with nothing to draw falls back silently; only too many quads are logged.
    if (vertices != 0 && indices != 0)
        ErrorStringMsg("Cannot generate 9 slice most likely because the size is too big. Requires %d vertices and %d "
                       "indices",
                       int32_t(vertices), int32_t(indices));
    ResizeSpriteGeometryVertices(*mesh, 4);
    ResizeSpriteGeometryIndices(*mesh, 6);
    const VertexChannelPointer positions = mesh->m_VertexData.GetChannelPointer(kVertexChannelPosition);
    const VertexChannelPointer uvs = mesh->m_VertexData.GetChannelPointer(kVertexChannelTexCoord0);
    WriteVertex(positions, uvs, 0, origin.x, origin.y, uv[0], uv[1]);
    WriteVertex(positions, uvs, 1, origin.x, origin.y + size.y, uv[0], uv[3]);
    WriteVertex(positions, uvs, 2, origin.x + size.x, origin.y + size.y, uv[2], uv[3]);
    WriteVertex(positions, uvs, 3, origin.x + size.x, origin.y, uv[2], uv[1]);
    const uint16_t quad[6] = {0, 1, 3, 1, 2, 3};
    WriteIndices(reinterpret_cast<uint16_t*>(mesh->m_IndexBuffer.data()), 0, quad);
    SetSingleSubMesh(*mesh);
    mesh->Release();
    return false;
}

bool ScheduleTilingJob(JobFence& fence, int32_t drawMode, SpriteTilingData& data)
{
    void* memory = ZORVA_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(SpriteTilingData), 16);
    SpriteTilingData* copy = new (memory) SpriteTilingData(data);
    // PrepareTilingMesh does not store the mode, so it is set here. It has to be the mode that was
    // passed there, or the fill would need another number of quads than the mesh was sized for.
    copy->drawMode = drawMode;
    // The job's copy owns the record's reference from now on.
    data.mesh = nullptr;
    if (copy->mesh != nullptr)
        SetSingleSubMesh(*copy->mesh);
    ScheduleJob(fence, &TilingJob, copy);
    return true;
}

void ComputeTileLayout(const SpriteTilingSection& s, int32_t drawMode, bool adaptive, float threshold,
                       float& countX, float& countY, Vector2f& tile)
{
    // A drawn size of 2.5 over a source of 1 gives 2.5 tiles of size 1 in continuous mode, and 2
    // tiles of size 1.25 in adaptive mode with a threshold of 0.5.
    countX = countY = 1.0f;
    tile = s.drawnSize;
    if (drawMode != kDrawModeTiled)
        return;
    if (adaptive)
    {
        int32_t ix = 0, iy = 0;
        TileCounts(s, true, threshold, ix, iy);
        countX = float(ix);
        countY = float(iy);
        tile = Vector2f(s.drawnSize.x / countX, s.drawnSize.y / countY);
        return;
    }
    countX = ClampTileRatio(s.drawnSize.x / s.sourceSize.x);
    countY = ClampTileRatio(s.drawnSize.y / s.sourceSize.y);
    tile = s.sourceSize;
}

void FillTilingGeometry(const SpriteTilingData& data)
{
    SharedMeshData* mesh = data.mesh;
    if (mesh == nullptr)
        return;
    const VertexChannelPointer positions = mesh->m_VertexData.GetChannelPointer(kVertexChannelPosition);
    const VertexChannelPointer uvs = mesh->m_VertexData.GetChannelPointer(kVertexChannelTexCoord0);
    // A missing channel counts as no room, so the check below stops before a null pointer is
    // written to.
    const uint32_t vertexCapacity = positions.data != nullptr && uvs.data != nullptr ? mesh->GetVertexCount() : 0;
    const uint32_t indexCapacity = IndexCapacity(*mesh);
    uint16_t* indices = reinterpret_cast<uint16_t*>(mesh->m_IndexBuffer.data());
    const float du = data.outerUV[2] - data.outerUV[0], dv = data.outerUV[3] - data.outerUV[1];
    const float sw = data.spriteSize.x, sh = data.spriteSize.y;
    uint32_t written = 0, writtenIndices = 0;
    for (int32_t i = 0; i < data.sectionCount; ++i)
    {
        const SpriteTilingSection& s = data.sections[i];
        const float su0 = data.outerUV[0] + du * s.sourceOffset.x / sw;
        const float sv0 = data.outerUV[1] + dv * s.sourceOffset.y / sh;
        const float su1 = data.outerUV[0] + du * (s.sourceOffset.x + s.sourceSize.x) / sw;
        const float sv1 = data.outerUV[1] + dv * (s.sourceOffset.y + s.sourceSize.y) / sh;
        float cx = 1, cy = 1;
        Vector2f tile;
        ComputeTileLayout(s, data.drawMode, data.adaptive, data.adaptiveThreshold, cx, cy, tile);
        const float tx = tile.x, ty = tile.y;
        int32_t ix = 0, iy = 0;
        if (data.drawMode == kDrawModeTiled)
            TileCounts(s, data.adaptive, data.adaptiveThreshold, ix, iy);
        else
            ix = iy = 1;
        const uint64_t tiles = uint64_t(std::max(ix, 0)) * uint64_t(std::max(iy, 0));
        // Checked for a whole section before its first write. On failure the sections already
        // written stay and the rest of the buffer is left as it was.
        if (written + 4 * tiles > vertexCapacity || writtenIndices + 6 * tiles > indexCapacity)
        {
            ErrorStringMsg("Only allocated %d,%d but needs %d, %d for Sprite tiling generation",
                           int32_t(vertexCapacity), int32_t(indexCapacity), int32_t(written + 4 * tiles),
                           int32_t(writtenIndices + 6 * tiles));
            return;
        }
        if (cy <= 0)
            continue;
        for (int32_t r = 0; float(r) < cy; ++r)
        {
            // In continuous mode the last row is cut: a count of 2.25 gives heights 1, 1 and 0.25,
            // and the texture coordinate is cut by the same share so the image is not squeezed.
            const float g = cy - float(r) > 1.0f ? 1.0f : (data.adaptive ? 1.0f : cy - float(r));
            const float vTop = sv0 + (sv1 - sv0) * g;
            for (int32_t c = 0; float(c) < cx; ++c)
            {
                const float q = cx - float(c) > 1.0f ? 1.0f : (data.adaptive ? 1.0f : cx - float(c));
                const float uRight = su0 + (su1 - su0) * q;
                const float left = s.position.x + tx * float(c), right = s.position.x + tx * (float(c) + q);
                const float bottom = s.position.y + ty * float(r), topEdge = s.position.y + ty * (float(r) + g);
                WriteVertex(positions, uvs, written + 0, left, bottom, su0, sv0);
                WriteVertex(positions, uvs, written + 1, right, bottom, uRight, sv0);
                WriteVertex(positions, uvs, written + 2, right, topEdge, uRight, vTop);
                WriteVertex(positions, uvs, written + 3, left, topEdge, su0, vTop);
                const uint16_t base = uint16_t(written);
                // The vertices go round counter-clockwise from the bottom left, while both
                // triangles run clockwise, as in the fallback quad of a positive size.
                const uint16_t quad[6] = {base, uint16_t(base + 2), uint16_t(base + 1),
                                          base, uint16_t(base + 3), uint16_t(base + 2)};
                WriteIndices(indices, writtenIndices, quad);
                written += 4;
                writtenIndices += 6;
            }
        }
    }
}
} // namespace SpriteTiling
