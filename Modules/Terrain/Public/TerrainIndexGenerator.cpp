/*
 * Builds the triangle lists of a terrain patch and caches them by edge mask. Start-up allocates a
 * table of 16 empty entries, and the first request for a mask fills its entry in three steps:
 * stitched edges, corners, then the regular quads. The steps share the mask and divide the patch
 * between them without overlap, so a change to the area of one must be matched in the others.
 * Shutdown frees the table, after which requests return null and a count of zero.
 */
#include "Modules/Terrain/Public/TerrainIndexGenerator.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <initializer_list>

namespace
{
// A null pointer marks a list that has not been built yet; the count is valid only once the
// pointer is set.
struct PatchIndexList
{
    uint32_t count;
    uint16_t* indices;
};

PatchIndexList* s_Lists = nullptr;

void CreateIndexLists(void*)
{
    // The memory comes raw from the allocator, so the loop must clear the entries before
    // GetPatchIndices tests their pointers.
    s_Lists = static_cast<PatchIndexList*>(ZORVA_MALLOC_ALIGNED(kMemDefault, sizeof(PatchIndexList) * 16,
                                                                alignof(PatchIndexList)));
    for (int i = 0; i < 16; ++i)
        s_Lists[i] = PatchIndexList{0, nullptr};
}

void DestroyIndexLists(void*)
{
    if (!s_Lists)
        return;
    // Only masks that were requested own a buffer. The buffers and the table are freed under the
    // labels they were allocated with.
    for (int i = 0; i < 16; ++i)
        if (s_Lists[i].indices)
            ZORVA_FREE(kMemVertexData, s_Lists[i].indices);
    ZORVA_FREE(kMemDefault, s_Lists);
    s_Lists = nullptr;
}

RuntimeInitCallbackRegistration s_IndexListRegistration(&CreateIndexLists, &DestroyIndexLists, 0);

struct ListWriter
{
    uint16_t* out;
    uint32_t count = 0;
    // Vertices are numbered row by row: (1, 2) becomes 1 + 17 * 2 = 35. The last one, (16, 16), is
    // 288, which fits 16 bits.
    void Vertex(int c, int r) { out[count++] = static_cast<uint16_t>(c + TerrainIndexGenerator::kPatchVertices * r); }
    // Vertices given as (column, row) pairs, three per triangle.
    void Triangles(std::initializer_list<int> pairs)
    {
        for (auto it = pairs.begin(); it != pairs.end(); it += 2)
            Vertex(it[0], it[1]);
    }
};

// Covers the border strip from 2 to 14 along each stitched edge, in six segments of two quads. A
// segment has three triangles and skips the odd border vertex: on column 0 with s = 2, the edge
// runs directly from (0, 2) to (0, 4), and (0, 3) stays unused.
void AddStitchedEdges(ListWriter& w, uint32_t mask)
{
    for (int k = 0; k < 6; ++k)
    {
        const int s = 2 + 2 * k;
        if (!(mask & kTerrainEdgeColumn0))
            w.Triangles({1, s, 0, s, 1, s + 1, 0, s, 0, s + 2, 1, s + 1, 0, s + 2, 1, s + 2, 1, s + 1});
    }
    for (int k = 0; k < 6; ++k)
    {
        const int s = 2 + 2 * k;
        if (!(mask & kTerrainEdgeColumn16))
            w.Triangles({15, s, 15, s + 1, 16, s, 16, s, 15, s + 1, 16, s + 2, 16, s + 2, 15, s + 1, 15, s + 2});
    }
    for (int k = 0; k < 6; ++k)
    {
        const int s = 2 + 2 * k;
        if (!(mask & kTerrainEdgeRow16))
            w.Triangles({s, 16, s + 1, 15, s, 15, s + 1, 15, s, 16, s + 2, 16, s + 2, 16, s + 2, 15, s + 1, 15});
    }
    for (int k = 0; k < 6; ++k)
    {
        const int s = 2 + 2 * k;
        if (!(mask & kTerrainEdgeRow0))
            w.Triangles({s, 0, s, 1, s + 1, 1, s + 1, 1, s + 2, 0, s, 0, s + 2, 0, s + 1, 1, s + 2, 1});
    }
}

// Fills the 2 x 2 quad corners where the strips of AddStitchedEdges stop. Two stitched edges give
// four triangles. With one stitched edge there are three, and the full edge keeps its odd vertex.
// With none the corner gets nothing here, because AddInterior covers it.
void AddCorners(ListWriter& w, uint32_t mask)
{
    const bool c0 = mask & kTerrainEdgeColumn0, c16 = mask & kTerrainEdgeColumn16;
    const bool r0 = mask & kTerrainEdgeRow0, r16 = mask & kTerrainEdgeRow16;

    // (0, 16)
    if (!c0 && !r16)
        w.Triangles({0, 14, 1, 15, 1, 14, 1, 15, 2, 16, 2, 15, 0, 16, 1, 15, 0, 14, 2, 16, 1, 15, 0, 16});
    else if (c0 && !r16)
        w.Triangles({0, 16, 1, 15, 0, 15, 1, 15, 2, 16, 2, 15, 2, 16, 1, 15, 0, 16});
    else if (!c0 && r16)
        w.Triangles({1, 15, 1, 14, 0, 14, 0, 16, 1, 15, 0, 14, 1, 15, 0, 16, 1, 16});
    // (16, 16)
    if (!c16 && !r16)
        w.Triangles({15, 15, 16, 14, 15, 14, 14, 16, 15, 15, 14, 15, 15, 15, 16, 16, 16, 14, 15, 15, 14, 16, 16, 16});
    else if (c16 && !r16)
        w.Triangles({15, 15, 16, 16, 16, 15, 14, 16, 15, 15, 14, 15, 15, 15, 14, 16, 16, 16});
    else if (!c16 && r16)
        w.Triangles({15, 14, 15, 15, 16, 14, 15, 15, 16, 16, 16, 14, 16, 16, 15, 15, 15, 16});
    // (0, 0)
    if (!c0 && !r0)
        w.Triangles({1, 1, 0, 2, 1, 2, 2, 0, 1, 1, 2, 1, 1, 1, 0, 0, 0, 2, 1, 1, 2, 0, 0, 0});
    else if (c0 && !r0)
        w.Triangles({1, 1, 0, 0, 0, 1, 2, 0, 1, 1, 2, 1, 1, 1, 2, 0, 0, 0});
    else if (!c0 && r0)
        w.Triangles({1, 2, 1, 1, 0, 2, 1, 1, 0, 0, 0, 2, 0, 0, 1, 1, 1, 0});
    // (16, 0)
    if (!c16 && !r0)
        w.Triangles({16, 2, 15, 1, 15, 2, 15, 1, 14, 0, 14, 1, 16, 0, 15, 1, 16, 2, 14, 0, 15, 1, 16, 0});
    else if (c16 && !r0)
        w.Triangles({16, 0, 15, 1, 16, 1, 15, 1, 14, 0, 14, 1, 14, 0, 15, 1, 16, 0});
    else if (!c16 && r0)
        w.Triangles({15, 1, 15, 2, 16, 2, 16, 0, 15, 1, 16, 2, 15, 1, 16, 0, 15, 0});
}

// Adds two triangles per quad, drawing in the outer row or column only beside a full edge. Mask 15
// gives 16 x 16 quads, or 1536 indices. Mask 0 gives 14 x 14 quads, or 1176 indices, to which
// strips add 216 and corners 48, 1440 in all. The winding matches that of the strips and corners.
void AddInterior(ListWriter& w, uint32_t mask)
{
    const int rowFirst = (mask & kTerrainEdgeRow0) ? 0 : 1;
    const int rowLast = (mask & kTerrainEdgeRow16) ? 15 : 14;
    const int columnFirst = (mask & kTerrainEdgeColumn0) ? 0 : 1;
    const int columnLast = (mask & kTerrainEdgeColumn16) ? 15 : 14;
    for (int r = rowFirst; r <= rowLast; ++r)
        for (int c = columnFirst; c <= columnLast; ++c)
            w.Triangles({c, r, c, r + 1, c + 1, r + 1, c, r, c + 1, r + 1, c + 1, r});
}
} // namespace

namespace TerrainIndexGenerator
{
// The returned list belongs to the cache, so callers must not free it.
const uint16_t* GetPatchIndices(uint32_t mask, uint32_t& count)
{
    mask &= 15;
    if (!s_Lists)
    {
        count = 0;
        return nullptr;
    }
    PatchIndexList& list = s_Lists[mask];
    if (!list.indices)
    {
        // The room is 1734 indices of two bytes each, more than the 1536 of the fullest list. The
        // writer does not check bounds.
        list.indices = static_cast<uint16_t*>(ZORVA_MALLOC_ALIGNED(kMemVertexData, kMaxPatchIndices * 2, 16));
        ListWriter writer{list.indices};
        AddStitchedEdges(writer, mask);
        AddCorners(writer, mask);
        AddInterior(writer, mask);
        list.count = writer.count;
    }
    count = list.count;
    return list.indices;
}

// Builds the list if it is not there yet, so even asking for the count may allocate.
uint32_t GetPatchIndexCount(uint32_t mask)
{
    uint32_t count = 0;
    GetPatchIndices(mask, count);
    return count;
}
} // namespace TerrainIndexGenerator
