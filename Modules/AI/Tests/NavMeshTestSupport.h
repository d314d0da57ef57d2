#pragma once
// Shared by the navigation tests: the test floor loaded into a mesh, hand-placed polygons in a mesh of their
// own, links of a polygon listed, and in-place edits of a tile blob's header and polygons.

#include "Modules/AI/NavMesh/NavMesh.h"
#include "Tools/DataWriters/NavMeshTileBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace navmeshtest
{
// The floor's four tiles in one surface at the origin.
struct LoadedFloor
{
    explicit LoadedFloor(bool bvTree = true, const Vector3f& position = Vector3f(0, 0, 0),
                         const Quaternionf& rotation = Quaternionf::identity())
        : LoadedFloor(BuildTestFloor(bvTree), position, rotation)
    {
    }
    explicit LoadedFloor(TestFloor plan, const Vector3f& position = Vector3f(0, 0, 0),
                         const Quaternionf& rotation = Quaternionf::identity())
        : floor(std::move(plan))
    {
        surface = mesh.CreateSurface(4, floor.settings, position, rotation);
        for (size_t i = 0; i < floor.tiles.size(); ++i)
            EXPECT_EQ(kNavStatusSuccess,
                      mesh.AddTile(floor.tiles[i].data(), int32_t(floor.tiles[i].size()), 0, surface, &tiles[i]));
    }
    // A zero-width connection of area 2 over the wall, (8, 0, 8) to (12, 0, 8); direction 1 both ways, 0 one way.
    NavMeshPolyRef AddConnectionAcrossTheWall(uint8_t direction, float costModifier = -1.0f)
    {
        OffMeshConnectionParams params = {};
        params.start = Vector3f(8, 0, 8);
        params.end = Vector3f(12, 0, 8);
        params.up = Vector3f(0, 1, 0);
        params.costModifier = costModifier;
        params.linkDirection = direction;
        params.flags = 1u << 2;
        params.area = 2;
        return mesh.AddOffMeshConnection(params, 0.5f, 0.5f);
    }
    // The floor's own link as a connection, as the navigation data places it.
    NavMeshPolyRef AddFloorLink()
    {
        OffMeshConnectionParams params = {};
        params.start = floor.link.m_Start;
        params.end = floor.link.m_End;
        params.up = Vector3f(0, 1, 0);
        params.costModifier = -1.0f;
        params.linkDirection = floor.link.m_LinkDirection;
        params.flags = 1u << floor.link.m_Area;
        params.area = floor.link.m_Area;
        return mesh.AddOffMeshConnection(params, floor.link.m_Radius, 0.5f);
    }
    // The polygon under a point of the floor (at most 0.1 away).
    NavMeshPolyRef PolyAt(float x, float z) const
    {
        return mesh.FindNearestPoly(-1, Vector3f(x, 0, z), Vector3f(0.1f, 1, 0.1f));
    }

    TestFloor floor;
    NavMesh mesh;
    int32_t surface = 0;
    NavMeshPolyRef tiles[4] = {};
};

// The outline x0..x1 by z0..z1 at height y, in the mesh's orientation.
inline std::vector<Vector3f> Square(float x0, float z0, float x1, float z1, float y = 0.0f)
{
    return {Vector3f(x0, y, z0), Vector3f(x0, y, z1), Vector3f(x1, y, z1), Vector3f(x1, y, z0)};
}

// One tile of hand-placed polygons in its own mesh.
struct PolygonMesh
{
    explicit PolygonMesh(NavMeshTileBuilder& builder)
    {
        blob = builder.Build();
        EXPECT_EQ(kNavStatusSuccess, mesh.AddTile(blob.data(), int32_t(blob.size()), 0, 1, &tile));
    }
    NavMeshPolyRef Poly(int index) const { return tile | NavMeshPolyRef(index); }
    NavMeshTileBlob blob;
    NavMesh mesh;
    NavMeshPolyRef tile = 0;
};

// Hand-placed tiles of the floor's grid (10 units a tile) in one surface at the origin.
struct TiledMesh
{
    explicit TiledMesh(const std::vector<NavMeshTileBuilder*>& builders)
    {
        NavMeshBuildSettings settings;
        settings.tileSize = 60;
        surface = mesh.CreateSurface(int32_t(builders.size()), settings, Vector3f(0, 0, 0), Quaternionf::identity());
        blobs.reserve(builders.size());
        for (NavMeshTileBuilder* builder : builders)
        {
            blobs.push_back(builder->Build());
            NavMeshPolyRef ref = 0;
            EXPECT_EQ(kNavStatusSuccess,
                      mesh.AddTile(blobs.back().data(), int32_t(blobs.back().size()), 0, surface, &ref));
            tiles.push_back(ref);
        }
    }
    NavMeshPolyRef Poly(int tile, int index) const { return tiles[size_t(tile)] | NavMeshPolyRef(index); }
    std::vector<NavMeshTileBlob> blobs;
    NavMesh mesh;
    int32_t surface = 0;
    std::vector<NavMeshPolyRef> tiles;
};

inline std::vector<NavMeshLink> LinksOf(const NavMesh& mesh, NavMeshPolyRef ref)
{
    std::vector<NavMeshLink> links;
    for (const NavMeshLink* link = mesh.GetFirstLink(ref); link != nullptr;
         link = link->next == -1 ? nullptr : &mesh.GetLink(link->next))
        links.push_back(*link);
    return links;
}

inline bool HasLinkTo(const NavMesh& mesh, NavMeshPolyRef from, NavMeshPolyRef to)
{
    for (const NavMeshLink& link : LinksOf(mesh, from))
        if (link.ref == to)
            return true;
    return false;
}

inline NavMeshTileHeader ReadHeader(const NavMeshTileBlob& blob)
{
    NavMeshTileHeader header;
    std::memcpy(&header, blob.data(), sizeof(header));
    return header;
}

inline void WriteHeader(NavMeshTileBlob& blob, const NavMeshTileHeader& header)
{
    std::memcpy(blob.data(), &header, sizeof(header));
}

inline size_t PolyOffset(const NavMeshTileHeader& h, int poly)
{
    return sizeof(NavMeshTileHeader) + size_t(h.vertCount) * 12 + size_t(poly) * 32;
}
inline size_t DetailMeshOffset(const NavMeshTileHeader& h, int poly)
{
    return PolyOffset(h, h.polyCount) + size_t(poly) * 12;
}
inline size_t DetailTriOffset(const NavMeshTileHeader& h, int tri)
{
    return DetailMeshOffset(h, h.detailMeshCount) + size_t(h.detailVertCount) * 12 + size_t(tri) * 8;
}
inline size_t BVNodeOffset(const NavMeshTileHeader& h, int node)
{
    return DetailTriOffset(h, h.detailTriCount) + size_t(node) * 16;
}

// Collects what a polygon query hands over.
class CollectPolygons final : public NavMeshProcessCallback
{
public:
    void ProcessPolygons(const NavMeshTile*, const NavMeshPolyRef* refs, const NavMeshPoly**, int count) override
    {
        ++batches;
        maxBatch = std::max(maxBatch, count);
        refs_.insert(refs_.end(), refs, refs + count);
    }
    std::vector<NavMeshPolyRef> refs_;
    int batches = 0;
    int maxBatch = 0;
};
} // namespace navmeshtest
