/*
 * Writes navigation mesh tiles as raw bytes and makes small floor plans, height meshes and
 * serialized data around them. A tile builder collects polygons first; Build then derives
 * neighbours, detail counts and an optional bounding volume tree, and writes it all in one fixed
 * sequence. The floor functions cut a grid into four tiles, run one builder per tile and add an
 * off-mesh link across a wall. Byte order is chosen per tile, so the same content can be produced
 * swapped.
 */
#include "Tools/DataWriters/NavMeshTileBuilder.h"

#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

namespace navmeshtest
{
namespace
{
// Appends scalars to a byte array, reversing the bytes of each one when swap is set. Swapping
// happens per scalar, so a vector keeps the order x, y, z. Put handles at most four bytes.
class BlobWriter
{
public:
    explicit BlobWriter(bool swap) : m_Swap(swap) {}
    void U8(uint8_t v) { m_Bytes.push_back(v); }
    void U16(uint16_t v) { Put(&v, 2); }
    void U32(uint32_t v) { Put(&v, 4); }
    void I32(int32_t v) { Put(&v, 4); }
    void F32(float v) { Put(&v, 4); }
    void Vec(const Vector3f& v)
    {
        F32(v.x);
        F32(v.y);
        F32(v.z);
    }
    NavMeshTileBlob Take()
    {
        NavMeshTileBlob out(kMemDynamicArray);
        out.assign(m_Bytes.data(), m_Bytes.data() + m_Bytes.size());
        return out;
    }

private:
    void Put(const void* v, size_t n)
    {
        uint8_t b[4];
        std::memcpy(b, v, n);
        if (m_Swap)
            std::reverse(b, b + n);
        m_Bytes.insert(m_Bytes.end(), b, b + n);
    }
    bool m_Swap;
    std::vector<uint8_t> m_Bytes;
};

// Bounds of one polygon in quantized tile units, the input of Subdivide.
struct BVItem
{
    int32_t poly;
    uint16_t bmin[3];
    uint16_t bmax[3];
};

// Depth-first: a leaf per polygon, inner nodes holding minus the size of their subtree.
void Subdivide(std::vector<BVItem>& items, size_t begin, size_t end, std::vector<NavMeshBVNode>& nodes)
{
    // The node's place is reserved before its children are added, and it is filled by index at the
    // end, because the recursion may reallocate the vector. The range must not be empty; splitting
    // two or more items always leaves at least one on each side.
    const size_t at = nodes.size();
    nodes.push_back(NavMeshBVNode{});
    NavMeshBVNode node{};
    for (int a = 0; a < 3; ++a)
    {
        node.bmin[a] = 0xffff;
        node.bmax[a] = 0;
    }
    for (size_t i = begin; i < end; ++i)
        for (int a = 0; a < 3; ++a)
        {
            node.bmin[a] = std::min(node.bmin[a], items[i].bmin[a]);
            node.bmax[a] = std::max(node.bmax[a], items[i].bmax[a]);
        }
    if (end - begin == 1)
    {
        node.i = items[begin].poly;
        nodes[at] = node;
        return;
    }
    // Splits along the longest side of the box; ties go to the lower axis.
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (node.bmax[a] - node.bmin[a] > node.bmax[axis] - node.bmin[axis])
            axis = a;
    // Minimum plus maximum is twice the centre, which sorts the same without a division.
    std::sort(items.begin() + long(begin), items.begin() + long(end),
              [axis](const BVItem& l, const BVItem& r)
              { return l.bmin[axis] + l.bmax[axis] < r.bmin[axis] + r.bmax[axis]; });
    const size_t middle = begin + (end - begin) / 2;
    Subdivide(items, begin, middle, nodes);
    Subdivide(items, middle, end, nodes);
    // The count includes the node itself, so a walk that misses the box can skip ahead by it.
    // Three polygons give five nodes: the root holds -5, then come a leaf and an inner node with
    // -3 and its two leaves.
    node.i = -int32_t(nodes.size() - at);
    nodes[at] = node;
}

// Ten steps per unit, so a 10-unit tile spans 0 to 100. The factor is also written into the tile
// header.
constexpr float kQuantFactor = 10.0f;
} // namespace

NavMeshTileBuilder::NavMeshTileBuilder(int32_t x, int32_t y, const Vector3f& bmin, const Vector3f& bmax)
    : m_X(x), m_Y(y), m_BMin(bmin), m_BMax(bmax)
{
}

// Reuses equal vertices, because Build recognises neighbours by shared vertex indices, not by
// positions. An outline needs three to six vertices, as Build has six slots per polygon, and area
// must be below 32 to fit the flag bit. The result is the index SetDetail expects.
int NavMeshTileBuilder::AddPolygon(const std::vector<Vector3f>& outline, uint8_t area)
{
    Polygon poly;
    poly.area = area;
    for (const Vector3f& v : outline)
    {
        auto same = std::find(m_Verts.begin(), m_Verts.end(), v);
        if (same == m_Verts.end())
        {
            m_Verts.push_back(v);
            same = m_Verts.end() - 1;
        }
        poly.verts.push_back(uint16_t(same - m_Verts.begin()));
    }
    m_Polys.push_back(poly);
    return int(m_Polys.size() - 1);
}

// Replaces the detail of a polygon added before. With an empty tris, Build writes a triangle fan
// instead.
void NavMeshTileBuilder::SetDetail(int poly, const std::vector<Vector3f>& verts,
                                   const std::vector<std::array<uint8_t, 3>>& tris)
{
    m_Polys[size_t(poly)].detailVerts = verts;
    m_Polys[size_t(poly)].detailTris = tris;
}

NavMeshTileBlob NavMeshTileBuilder::Build(bool otherByteOrder) const
{
    // Neighbour slots: an edge shared with another polygon, or lying on a border face of the tile.
    std::map<std::pair<uint16_t, uint16_t>, int> edgeOwner;
    // Registers all directed edges before any lookup, since a neighbour may have been added later.
    // Two polygons with the same winding run along their common edge in opposite directions, so
    // the owner of (b, a) is the neighbour across (a, b).
    for (size_t p = 0; p < m_Polys.size(); ++p)
    {
        const std::vector<uint16_t>& v = m_Polys[p].verts;
        for (size_t k = 0; k < v.size(); ++k)
            edgeOwner[{v[k], v[(k + 1) % v.size()]}] = int(p);
    }
    std::vector<std::array<uint16_t, 6>> neis(m_Polys.size());
    for (size_t p = 0; p < m_Polys.size(); ++p)
    {
        const std::vector<uint16_t>& v = m_Polys[p].verts;
        neis[p].fill(0);
        for (size_t k = 0; k < v.size(); ++k)
        {
            const uint16_t a = v[k], b = v[(k + 1) % v.size()];
            const auto other = edgeOwner.find({b, a});
            const Vector3f& va = m_Verts[a];
            const Vector3f& vb = m_Verts[b];
            // 0 means no neighbour, so polygon 0 is stored as 1. Otherwise an edge on the tile
            // border gets the link flag with its side: 0 for +x, 2 for +z, 4 for -x, 6 for -z. The
            // comparison is exact, so border vertices must have precisely the coordinates given as
            // tile bounds.
            if (other != edgeOwner.end())
                neis[p][k] = uint16_t(1 + other->second);
            else if (va.x == m_BMax.x && vb.x == m_BMax.x)
                neis[p][k] = kNavMeshExtLink | 0;
            else if (va.z == m_BMax.z && vb.z == m_BMax.z)
                neis[p][k] = kNavMeshExtLink | 2;
            else if (va.x == m_BMin.x && vb.x == m_BMin.x)
                neis[p][k] = kNavMeshExtLink | 4;
            else if (va.z == m_BMin.z && vb.z == m_BMin.z)
                neis[p][k] = kNavMeshExtLink | 6;
        }
    }

    // These totals go into the header and must agree with what the loops below write; a fan over n
    // vertices has n - 2 triangles.
    int32_t detailVertCount = 0, detailTriCount = 0;
    for (const Polygon& poly : m_Polys)
    {
        detailVertCount += int32_t(poly.detailVerts.size());
        detailTriCount += poly.detailTris.empty() ? int32_t(poly.verts.size()) - 2 : int32_t(poly.detailTris.size());
    }

    std::vector<NavMeshBVNode> nodes;
    if (m_BVTree && !m_Polys.empty())
    {
        std::vector<BVItem> items;
        for (size_t p = 0; p < m_Polys.size(); ++p)
        {
            BVItem item{int32_t(p), {0xffff, 0xffff, 0xffff}, {0, 0, 0}};
            for (uint16_t v : m_Polys[p].verts)
                for (int a = 0; a < 3; ++a)
                {
                    // The minimum is rounded down and the maximum nearly up, so the box does not
                    // shrink: 0.25 units above the tile's minimum gives 2.5, stored as 2 and 3.
                    // Negative values are clamped first, because converting them to an unsigned
                    // type is undefined.
                    const float q = (m_Verts[v][a] - m_BMin[a]) * kQuantFactor;
                    item.bmin[a] = std::min<uint16_t>(item.bmin[a], uint16_t(std::max(0.0f, q)));
                    item.bmax[a] = std::max<uint16_t>(item.bmax[a], uint16_t(std::max(0.0f, q + 0.999f)));
                }
            items.push_back(item);
        }
        Subdivide(items, 0, items.size(), nodes);
        // The last leaf is stored twice and counted in the header, so n polygons give 2n nodes.
        // The root's subtree size does not include the copy.
        NavMeshBVNode lastLeaf = nodes.back();
        nodes.push_back(lastLeaf);
    }

    BlobWriter w(otherByteOrder);
    w.U32(kNavMeshMagic);
    w.I32(kNavMeshVersion);
    w.I32(m_X);
    w.I32(m_Y);
    w.I32(m_AgentTypeID);
    // The polygon count is written here and again after the vertex count: each polygon has one
    // polygon record and one detail record below.
    w.I32(int32_t(m_Polys.size()));
    w.I32(int32_t(m_Verts.size()));
    w.I32(int32_t(m_Polys.size()));
    w.I32(detailVertCount);
    w.I32(detailTriCount);
    w.I32(int32_t(nodes.size()));
    w.Vec(m_BMin);
    w.Vec(m_BMax);
    w.F32(kQuantFactor);
    for (const Vector3f& v : m_Verts)
        w.Vec(v);
    for (size_t p = 0; p < m_Polys.size(); ++p)
    {
        const Polygon& poly = m_Polys[p];
        // Records have a fixed size of 32 bytes: unused vertex slots are written as 0, and the
        // vertex count further down tells how many are valid.
        for (size_t k = 0; k < 6; ++k)
            w.U16(k < poly.verts.size() ? poly.verts[k] : 0);
        for (size_t k = 0; k < 6; ++k)
            w.U16(neis[p][k]);
        w.U32(1u << poly.area);
        w.U8(uint8_t(poly.verts.size()));
        w.U8(poly.area);
        w.U8(0);
        w.U8(0);
    }
    // Running starts of each polygon's part in the shared detail arrays. They hold only because
    // the loops below write vertices and triangles in the same polygon order.
    uint32_t vertBase = 0, triBase = 0;
    for (const Polygon& poly : m_Polys)
    {
        const uint32_t tris =
            poly.detailTris.empty() ? uint32_t(poly.verts.size() - 2) : uint32_t(poly.detailTris.size());
        w.U32(vertBase);
        w.U32(triBase);
        w.U16(uint16_t(poly.detailVerts.size()));
        w.U16(uint16_t(tris));
        vertBase += uint32_t(poly.detailVerts.size());
        triBase += tris;
    }
    for (const Polygon& poly : m_Polys)
        for (const Vector3f& v : poly.detailVerts)
            w.Vec(v);
    for (const Polygon& poly : m_Polys)
    {
        if (poly.detailTris.empty())
        {
            // Fan around the first vertex: a rectangle gives (0, 1, 2) and (0, 2, 3).
            for (size_t k = 2; k < poly.verts.size(); ++k)
            {
                w.U16(0);
                w.U16(uint16_t(k - 1));
                w.U16(uint16_t(k));
                w.U16(0);
            }
        }
        else
            for (const std::array<uint8_t, 3>& t : poly.detailTris)
            {
                w.U16(t[0]);
                w.U16(t[1]);
                w.U16(t[2]);
                w.U16(0);
            }
    }
    for (const NavMeshBVNode& n : nodes)
    {
        for (int a = 0; a < 3; ++a)
            w.U16(n.bmin[a]);
        for (int a = 0; a < 3; ++a)
            w.U16(n.bmax[a]);
        w.I32(n.i);
    }
    return w.Take();
}

namespace
{
// A 20 x 20 floor plan at height 0 in 2 x 2 tiles of 10 units: one rectangle per grid cell of xs by zs
// (which hold the tile borders 0, 10 and 20) unless blocked leaves it out.
template <typename Blocked>
TestFloor BuildPlanFloor(const std::vector<float>& xs, const std::vector<float>& zs, Blocked blocked, bool bvTree,
                         bool otherByteOrder)
{
    TestFloor floor;
    floor.settings.tileSize = 60;
    for (int tx = 0; tx < 2; ++tx)
        for (int ty = 0; ty < 2; ++ty)
        {
            const float x0 = 10.0f * float(tx), z0 = 10.0f * float(ty);
            NavMeshTileBuilder builder(tx, ty, Vector3f(x0, -1, z0), Vector3f(x0 + 10, 1, z0 + 10));
            builder.SetBVTree(bvTree);
            for (size_t i = 0; i + 1 < xs.size(); ++i)
                for (size_t j = 0; j + 1 < zs.size(); ++j)
                {
                    const float ax = xs[i], bx = xs[i + 1], az = zs[j], bz = zs[j + 1];
                    // A cell that crossed a tile border would belong to no tile and leave a hole,
                    // which is why the grid needs lines at the borders.
                    const bool inTile = ax >= x0 && bx <= x0 + 10 && az >= z0 && bz <= z0 + 10;
                    if (!inTile || blocked(ax, bx, az, bz))
                        continue;
                    // All cells have the same winding, so neighbouring cells meet along opposite
                    // edges, as the lookup in Build requires.
                    builder.AddPolygon(
                        {Vector3f(ax, 0, az), Vector3f(ax, 0, bz), Vector3f(bx, 0, bz), Vector3f(bx, 0, az)});
                }
            floor.tiles.push_back(builder.Build(otherByteOrder));
        }
    return floor;
}

AutoOffMeshLinkData BothWaysLink(const Vector3f& start, const Vector3f& end)
{
    AutoOffMeshLinkData link;
    link.m_Start = start;
    link.m_End = end;
    link.m_Radius = 0.5f;
    link.m_LinkType = 0;
    link.m_Area = 2;
    link.m_LinkDirection = 1;
    return link;
}

// Tiles and link are appended to the lists in data, so filling the same object twice adds them
// twice.
void FillFloorData(NavMeshData& data, TestFloor floor)
{
    data.SetNavMeshBuildSettings(floor.settings);
    dynamic_array<NavMeshTileData>& tiles = data.GetNavMeshTilesMutable();
    for (NavMeshTileBlob& blob : floor.tiles)
    {
        NavMeshTileData tile;
        tile.m_MeshData.assign(blob.data(), blob.data() + blob.size());
        tiles.push_back(tile);
    }
    data.GetOffMeshLinksMutable().push_back(floor.link);
}
} // namespace

TestFloor BuildTestFloor(bool bvTree, bool otherByteOrder)
{
    // The blocked cells form a wall from x 9 to 11 and z 4 to 16, one cell in each tile, leaving
    // three polygons per tile and a way around both ends. The link crosses the wall at z 8.
    TestFloor floor = BuildPlanFloor(
        {0, 9, 10, 11, 20}, {0, 4, 10, 16, 20},
        [](float ax, float bx, float az, float bz) { return ax >= 9 && bx <= 11 && az >= 4 && bz <= 16; }, bvTree,
        otherByteOrder);
    floor.link = BothWaysLink(Vector3f(8, 0, 8), Vector3f(12, 0, 8));
    return floor;
}

void FillTestFloorData(NavMeshData& data, bool bvTree)
{
    FillFloorData(data, BuildTestFloor(bvTree));
}

TestFloor BuildDoorwayFloor()
{
    // Here the wall spans the whole depth except for an opening from z 3.5 to 6.5, the only way
    // across on polygons. The tile border at x 10 runs through the opening, so a path must change
    // tiles inside it. The link crosses at z 14.
    TestFloor floor = BuildPlanFloor(
        {0, 9, 10, 11, 20}, {0, 3.5f, 6.5f, 10, 12, 16, 20},
        [](float ax, float bx, float az, float bz) { return ax >= 9 && bx <= 11 && !(az >= 3.5f && bz <= 6.5f); }, true,
        false);
    floor.link = BothWaysLink(Vector3f(8, 0, 14), Vector3f(12, 0, 14));
    return floor;
}

void FillDoorwayFloorData(NavMeshData& data)
{
    FillFloorData(data, BuildDoorwayFloor());
}

HeightMeshData FlatHeightMesh(float h, float x0, float x1, float z0, float z1, bool bvTree)
{
    HeightMeshData mesh;
    for (const Vector3f& v : {Vector3f(x0, h, z0), Vector3f(x1, h, z0), Vector3f(x1, h, z1), Vector3f(x0, h, z1)})
        mesh.m_Vertices.push_back(v);
    for (int32_t i : {0, 1, 2, 0, 2, 3})
        mesh.m_Indices.push_back(i);
    const Vector3f min(x0, h, z0), max(x1, h, z1);
    mesh.m_Bounds = AABB((min + max) * 0.5f, (max - min) * 0.5f);
    if (bvTree)
    {
        // Same scheme as the tile tree: the root holds minus its subtree size of 3, then one leaf
        // per triangle. All three boxes cover the whole rectangle.
        mesh.m_Nodes.push_back(HeightMeshBVNode{min, max, -3, 0});
        mesh.m_Nodes.push_back(HeightMeshBVNode{min, max, 0, 1});
        mesh.m_Nodes.push_back(HeightMeshBVNode{min, max, 1, 1});
    }
    return mesh;
}

// Assembles the serialized object with its bytes reversed, on a little-endian machine.
// withoutTiles must have an empty name and no tiles, so that the first 8 native bytes are just two
// lengths, which are written anew here. The blobs are copied unchanged and must already be in the
// other byte order.
std::vector<uint8_t> OtherOrderAssetBytes(NavMeshData& withoutTiles, const std::vector<NavMeshTileBlob>& blobs)
{
    dynamic_array<uint8_t> native(kMemTempAlloc);
    WriteObjectToArray(withoutTiles, native);
    std::vector<uint8_t> out;
    auto putWord = [&out](uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(uint8_t(v >> shift));
    };
    putWord(0); // the empty name
    putWord(uint32_t(blobs.size()));
    for (const NavMeshTileBlob& blob : blobs)
    {
        putWord(uint32_t(blob.size()));
        out.insert(out.end(), blob.begin(), blob.end());
        // Everything written before is a multiple of four bytes, so padding the total size also
        // aligns the blob.
        while (out.size() % 4 != 0)
            out.push_back(0);
        out.insert(out.end(), 16, 0); // the hash
    }
    // Reverses the rest word by word, which is right only while all fields after the tile list are
    // four bytes wide.
    for (size_t at = 8; at + 4 <= native.size(); at += 4)
        for (size_t k = 0; k < 4; ++k)
            out.push_back(native[at + 3 - k]);
    return out;
}
} // namespace navmeshtest
