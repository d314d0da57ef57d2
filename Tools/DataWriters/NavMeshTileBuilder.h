#pragma once
// Navigation tiles for tests and sample data, made as a bake would store them: convex polygons of a floor
// plan (vertices in the navigation orientation) become a version-16 tile blob with shared vertices, detail
// meshes (a fan over the outline unless given), neighbour slots for shared edges and for edges on the tile's
// border, and optionally a BV tree in depth-first order. The box query skips a tree's last stored node, so
// the tree ends with a copy of its last leaf.

#include "Modules/AI/NavMesh/NavMeshTypes.h"
#include "Modules/AI/Public/NavMeshBuildSettings.h"
#include "Modules/AI/Public/NavMeshData.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <array>
#include <vector>

namespace navmeshtest
{
class NavMeshTileBuilder
{
public:
    // Tile (x, y) of the grid; bmin and bmax are its bounds, whose x and z faces are the tile's borders.
    NavMeshTileBuilder(int32_t x, int32_t y, const Vector3f& bmin, const Vector3f& bmax);

    // Answers the polygon index. At most 6 vertices, in the orientation the mesh expects.
    int AddPolygon(const std::vector<Vector3f>& outline, uint8_t area = 0);
    // Detail vertices of a polygon and its detail triangles (indices below the polygon's vertex count name its
    // own vertices, higher ones the detail vertices).
    void SetDetail(int poly, const std::vector<Vector3f>& verts, const std::vector<std::array<uint8_t, 3>>& tris);
    void SetBVTree(bool bvTree) { m_BVTree = bvTree; }
    void SetAgentTypeID(int32_t agentTypeID) { m_AgentTypeID = agentTypeID; }

    // otherByteOrder writes every multi-byte value byte-reversed, as a machine of the other order stores it.
    NavMeshTileBlob Build(bool otherByteOrder = false) const;

private:
    struct Polygon
    {
        std::vector<uint16_t> verts;
        uint8_t area;
        std::vector<Vector3f> detailVerts;
        std::vector<std::array<uint8_t, 3>> detailTris;
    };
    int32_t m_X, m_Y;
    Vector3f m_BMin, m_BMax;
    int32_t m_AgentTypeID = 0;
    bool m_BVTree = true;
    std::vector<Vector3f> m_Verts;
    std::vector<Polygon> m_Polys;
};

// The shared test floor: 20 x 20 units from the origin at height 0, 2 x 2 tiles of 10 units (cell size one
// sixth, 60 cells a tile), with a wall x 9..11, z 4..16 standing in the middle, and one generated link across
// the wall from (8, 0, 8) to (12, 0, 8), both ways.
struct TestFloor
{
    NavMeshBuildSettings settings;
    std::vector<NavMeshTileBlob> tiles; // (0,0), (0,1), (1,0), (1,1)
    AutoOffMeshLinkData link;
};
TestFloor BuildTestFloor(bool bvTree = true, bool otherByteOrder = false);
// The floor as a navigation data asset's contents.
void FillTestFloorData(NavMeshData& data, bool bvTree = true);

// A floor for crowds, laid out like the test floor: the strip x 9..11 splits it, open only at a doorway
// z 3.5..6.5 (three agents wide); a link both ways crosses the strip's gap from (8, 0, 14) to (12, 0, 14).
TestFloor BuildDoorwayFloor();
void FillDoorwayFloorData(NavMeshData& data);

// The stored bytes of a navigation data asset as a machine of the other byte order writes them: the fields of
// withoutTiles (an asset with an empty name and no tiles) with every word reversed, and these tile blobs as
// given. Past the name and the tile list every field is a word (the debug flags byte with its padding is 0).
// A square height mesh at height h over [x0, x1] x [z0, z1], two triangles, with a BV tree of one root over
// the two leaves when asked.
HeightMeshData FlatHeightMesh(float h, float x0, float x1, float z0, float z1, bool bvTree);

std::vector<uint8_t> OtherOrderAssetBytes(NavMeshData& withoutTiles, const std::vector<NavMeshTileBlob>& blobs);
} // namespace navmeshtest
