/*
 * Cuts obstacle shapes out of baked floor tiles and checks what is left. A tile blob and a list of
 * shapes go through Carve, which hands back a result code and, when some floor remains, a new
 * blob. The tests read that blob through View to measure its area, vertices, edges and flags, or
 * load it into a NavMesh to see that it links to its neighbours. Two tests go below or around that
 * path: one inspects the planes of the hull built for a shape, the other sorts the shapes before
 * carving them.
 */
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/Obstacles/CarveNavMeshTile.h"
#include "Modules/AI/Obstacles/NavMeshCarving.h"
#include "Modules/AI/Tests/CarvingTestSupport.h"
#include "Modules/AI/Tests/NavMeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace obstaclecarvingtest
{
using carvingtest::AxisAngle;
using carvingtest::Box;
using carvingtest::Carve;
using carvingtest::Carved;

// Tile (0, 0) of the test floor: x and z 0..10, polygons 0..9 by 0..4, 0..9 by 4..10 and 9..10 by 0..4.
const NavMeshTileBlob& FloorTile(int index = 0)
{
    // Built on the first call and kept until the program ends, so references and pointers to its
    // blobs stay valid across tests. The floor is shared and const: a test that wants a damaged
    // tile copies the blob first.
    static const navmeshtest::TestFloor floor = navmeshtest::BuildTestFloor(true);
    return floor.tiles[size_t(index)];
}

NavMeshTile View(const NavMeshTileBlob& blob)
{
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void. A
    // failed read is therefore recorded, but the tile is still returned. Callers keep the blob
    // alive while they use the view.
    NavMeshTile tile = {};
    EXPECT_EQ(kNavStatusSuccess, ReadTileBlob(blob.data(), int32_t(blob.size()), tile));
    return tile;
}

TEST(ObstacleCarving, ResultCodesTellCarvedUnchangedAndForeignTiles)
{
    NavMeshTileBlob badMagic = FloorTile();
    // XOR with a nonzero mask changes the byte whatever it held, so these two copies are sure to
    // differ from a valid tile at bytes 0 and 4.
    badMagic[0] ^= 0xFF;
    NavMeshTileBlob badVersion = FloorTile();
    badVersion[4] ^= 0x01;
    const ObstacleCarveShape middle = Box(Vector3f(4.5f, 0, 2), Vector3f(1, 1, 1));
    ObstacleCarveShape unknown = middle;
    unknown.shape = 5;
    ObstacleCarveShape notANumber = middle;
    // A NaN pose counts against the shape, not the tile: the expected code is unchanged, not bad
    // data.
    notANumber.center.x = std::nanf("");
    struct Case
    {
        const char* name;
        const NavMeshTileBlob* tile;
        std::vector<ObstacleCarveShape> shapes;
        int32_t code;
        bool blob;
    };
    // The first row pairs an empty shape list with a corrupt tile, which pins the order of the
    // checks: no shapes is answered before the blob is validated. Carved without a blob means that
    // nothing walkable is left, as with the box spanning -1..11 over a 0..10 tile. Extents are
    // half sizes: the box centred at height 2.5 starts at 1.5 and still carves, the one at 6
    // starts at 5 and does not.
    const Case cases[] = {
        {"no shapes, even with a bad magic", &badMagic, {}, kCarveTileUnchanged, false},
        {"bad magic", &badMagic, {middle}, kCarveTileBadData, false},
        {"bad version", &badVersion, {middle}, kCarveTileBadData, false},
        {"far to the side", &FloorTile(), {Box(Vector3f(50, 0, 2), Vector3f(1, 1, 1))}, kCarveTileUnchanged, false},
        {"high above", &FloorTile(), {Box(Vector3f(4.5f, 6, 2), Vector3f(1, 1, 1))}, kCarveTileUnchanged, false},
        {"an unknown shape", &FloorTile(), {unknown}, kCarveTileUnchanged, false},
        {"a shape posed with NaN", &FloorTile(), {notANumber}, kCarveTileUnchanged, false},
        {"covering the whole tile", &FloorTile(), {Box(Vector3f(5, 0, 5), Vector3f(6, 1, 6))}, kCarveTileCarved, false},
        {"in the middle", &FloorTile(), {middle}, kCarveTileCarved, true},
        {"within the agent height above", &FloorTile(), {Box(Vector3f(4.5f, 2.5f, 2), Vector3f(1, 1, 1))},
         kCarveTileCarved, true},
    };
    for (const Case& c : cases)
    {
        const Carved r = Carve(*c.tile, c.shapes);
        EXPECT_EQ(c.code, r.code) << c.name;
        EXPECT_EQ(c.blob, r.hasBlob) << c.name;
    }
}

TEST(ObstacleCarving, AHoleInTheMiddleIsTheObstacleGrownByTheAgentRadius)
{
    // The box spans x 3.5..5.5 and z 1..3; grown by 0.5 it cuts x 3..6 and z 0.5..3.5, wholly
    // inside the first polygon.
    const Carved r = Carve(FloorTile(), {Box(Vector3f(4.5f, 0, 2), Vector3f(1, 1, 1))});
    ASSERT_TRUE(r.hasBlob);
    NavMesh mesh;
    ASSERT_EQ(kNavStatusSuccess, mesh.AddTile(r.blob.data(), int32_t(r.blob.size()), 0, 1));
    const NavMeshTile tile = View(r.blob);
    EXPECT_EQ(0, tile.header->bvNodeCount);
    EXPECT_EQ(tile.header->polyCount, tile.header->detailMeshCount);
    EXPECT_TRUE(carvingtest::AllConvex(tile));
    // The tile's 94 square units less the box 2 x 2 grown by 0.5 on every side (mitred corners): 3 x 3.
    EXPECT_NEAR(94.0f - 9.0f, carvingtest::WalkableArea(tile), 1e-3f);
    const NavMeshTile baked = View(FloorTile());
    // Carving leaves the tile's bounds bit for bit as baked, even where floor is gone. Six floats
    // are compared from bmin on, so the check depends on what the header stores right behind it.
    EXPECT_EQ(0, std::memcmp(baked.header->bmin, tile.header->bmin, sizeof(float) * 6));
    EXPECT_EQ(baked.header->x, tile.header->x);
    for (int32_t v = 0; v < tile.header->vertCount; ++v)
    {
        const Vector3f& p = tile.verts[v];
        EXPECT_FLOAT_EQ(0.0f, p.y);
        // The 0.01 margin admits vertices lying on the rim of the hole. This catches stray
        // vertices; a polygon spanning the hole would show up in the area above instead.
        EXPECT_FALSE(p.x > 3.01f && p.x < 5.99f && p.z > 0.51f && p.z < 3.49f) << p.x << " " << p.z;
    }
    for (int32_t p = 0; p < tile.header->polyCount; ++p)
        EXPECT_EQ(1u << tile.polys[p].area, tile.polys[p].flags);
}

TEST(ObstacleCarving, AHoleOnTheTileBorderKeepsItsFootprintAndItsBorderEdgesLinkAcross)
{
    navmeshtest::LoadedFloor floor;
    const Carved r = Carve(floor.floor.tiles[0], {Box(Vector3f(10, 0, 2), Vector3f(1, 1, 1))});
    ASSERT_TRUE(r.hasBlob);
    const NavMeshTile tile = View(r.blob);
    // Grown, the box covers x 8.5..11.5 and z 0.5..3.5, but the tile ends at x 10, so 1.5 x 3 is
    // lost. The cut runs through both polygons that meet at x 9.
    EXPECT_NEAR(94.0f - 1.5f * 3.0f, carvingtest::WalkableArea(tile), 1e-3f);
    bool low = false, high = false;
    int markers = 0;
    for (int32_t p = 0; p < tile.header->polyCount; ++p)
    {
        const NavMeshPoly& poly = tile.polys[p];
        for (int k = 0; k < poly.vertCount; ++k)
        {
            const Vector3f& a = tile.verts[poly.verts[k]];
            const Vector3f& b = tile.verts[poly.verts[(k + 1) % poly.vertCount]];
            low = low || (std::fabs(a.x - 10) < 1e-4f && std::fabs(a.z - 0.5f) < 1e-4f);
            high = high || (std::fabs(a.x - 10) < 1e-4f && std::fabs(a.z - 3.5f) < 1e-4f);
            const bool onBorder = std::fabs(a.x - 10) < 0.01f && std::fabs(b.x - 10) < 0.01f;
            if (onBorder)
            {
                // 0x8000 marks an edge open to a neighbouring tile and the low byte names the
                // side; side 0 is the x = 10 border, so the whole value is 0x8000. Pieces cut at
                // the border must keep the mark or they could not link across.
                EXPECT_EQ(0x8000, poly.neis[k]) << a.z << ".." << b.z;
                ++markers;
            }
            else if ((poly.neis[k] & 0x8000) != 0)
            {
                // Sides 2 and 6 are the borders at z 10 and z 0, the remaining one x 0. Both ends
                // of a marked edge must lie on its border, so the new edges around the hole may
                // not carry a mark.
                const int side = poly.neis[k] & 0xff;
                const float border = side == 2 ? 10.0f : 0.0f;
                const float u0 = side == 2 || side == 6 ? a.z : a.x, u1 = side == 2 || side == 6 ? b.z : b.x;
                EXPECT_LT(std::max(std::fabs(u0 - border), std::fabs(u1 - border)), 0.01f) << side;
            }
        }
    }
    EXPECT_TRUE(low && high) << "the footprint meets the border at z 0.5 and 3.5";
    EXPECT_EQ(2, markers) << "the border below and above the hole";

    // Replacing the baked tile, the piece by the border links to the neighbouring tile's polygon.
    ASSERT_EQ(kNavStatusSuccess, floor.mesh.RemoveTile(floor.tiles[0], floor.surface));
    NavMeshPolyRef carved = 0;
    ASSERT_EQ(kNavStatusSuccess, floor.mesh.AddTile(r.blob.data(), int32_t(r.blob.size()), 0, floor.surface, &carved));
    const NavMeshPolyRef below = floor.PolyAt(9.95f, 0.25f);
    ASSERT_NE(0u, below);
    // Masking off the low 16 bits, the polygon index, leaves the part shared by a tile's polygons.
    // Equality shows that the polygon found belongs to the newly added tile.
    EXPECT_EQ(carved & ~NavMeshPolyRef(0xffff), below & ~NavMeshPolyRef(0xffff));
    EXPECT_TRUE(navmeshtest::HasLinkTo(floor.mesh, below, floor.PolyAt(10.5f, 0.25f)));
    EXPECT_EQ(0u, floor.PolyAt(9.5f, 2.0f)) << "inside the hole";
}

TEST(ObstacleCarving, HullsHaveSidePlanesTwoCapsAndHorizontalPlanesOnlyWhenTilted)
{
    struct Case
    {
        const char* name;
        ObstacleCarveShape shape;
        Vector3f up;
        int sides;
        int others;
    };
    const Vector3f cube(1, 1, 1);
    // A side count of -1 skips that check for tilted boxes. The tilted cubes still get level caps,
    // while the thin box gets caps leaning about 50 degrees (0.768 against 0.640) and two more
    // planes that are not vertical, four in all.
    const Case cases[] = {
        {"upright capsule", carvingtest::Shape(0, Vector3f(0, 1, 0), Vector3f(0.5f, 1, 0.5f)), Vector3f(0, 1, 0), 8,
         2},
        {"cube", Box(Vector3f(0, 0, 0), cube), Vector3f(0, 1, 0), 4, 2},
        {"cube turned about y", Box(Vector3f(0, 0, 0), cube, AxisAngle(Vector3f(0, 1, 0), 0.7f)), Vector3f(0, 1, 0),
         4, 2},
        {"cube turned about x", Box(Vector3f(0, 0, 0), cube, AxisAngle(Vector3f(1, 0, 0), 0.5f)), Vector3f(0, 1, 0),
         -1, 2},
        {"cube turned about a slanted axis",
         Box(Vector3f(0, 0, 0), cube, AxisAngle(Normalize(Vector3f(1, 2, 3)), 1.1f)), Vector3f(0, 1, 0), -1, 2},
        {"thin box turned 30 degrees about x",
         Box(Vector3f(0, 0, 0), Vector3f(0.1f, 1, 0.1f), AxisAngle(Vector3f(1, 0, 0), 3.14159265f / 6.0f)),
         Vector3f(0, 0.640f, -0.768f), -1, 4},
    };
    for (const Case& c : cases)
    {
        ObstacleHull hull;
        ASSERT_TRUE(BuildObstacleHull(hull, c.shape, Vector3f(0, 0, 0), 2.0f, 0.5f)) << c.name;
        int sides = 0;
        for (const Plane& p : hull.planes)
            sides += p.normal.y == 0.0f;
        const int others = int(hull.planes.size()) - sides;
        if (c.sides >= 0)
        {
            EXPECT_EQ(c.sides, sides) << c.name;
        }
        EXPECT_EQ(c.others, others) << c.name;
        // Guards the indexing below: with 4 sides the bottom is plane 4 and the top plane 5, which
        // exist only if at least two other planes follow the sides.
        ASSERT_GE(others, 2) << c.name;
        // Sides come first, then the bottom (-up) and the top (up).
        const Plane& top = hull.planes[size_t(sides + 1)];
        EXPECT_NEAR(c.up.x, top.normal.x, 1e-3f) << c.name;
        EXPECT_NEAR(c.up.y, top.normal.y, 1e-3f) << c.name;
        EXPECT_NEAR(c.up.z, top.normal.z, 1e-3f) << c.name;
        EXPECT_NEAR(-c.up.y, hull.planes[size_t(sides)].normal.y, 1e-3f) << c.name;
    }
    ObstacleHull none;
    EXPECT_FALSE(BuildObstacleHull(none, carvingtest::Shape(2, Vector3f(0, 0, 0), cube), Vector3f(0, 0, 0), 2, 0.5f));
}

TEST(ObstacleCarving, TwoObstaclesInEitherOrderCarveTheSameTileOnceSorted)
{
    const ObstacleCarveShape a = Box(Vector3f(3, 0, 2), Vector3f(1, 1, 1));
    const ObstacleCarveShape b = Box(Vector3f(4, 0, 3), Vector3f(1.2f, 1, 0.5f), AxisAngle(Vector3f(0, 1, 0), 0.35f));
    dynamic_array<ObstacleCarveShape> first(kMemTempAlloc), second(kMemTempAlloc);
    first.push_back(a);
    first.push_back(b);
    second.push_back(b);
    second.push_back(a);
    // Centre x decides here, 3 before 4, so both lists end up as a, b.
    NavMeshCarving::SortShapes(first);
    NavMeshCarving::SortShapes(second);
    const Carved one = Carve(FloorTile(), std::vector<ObstacleCarveShape>(first.begin(), first.end()));
    const Carved two = Carve(FloorTile(), std::vector<ObstacleCarveShape>(second.begin(), second.end()));
    ASSERT_TRUE(one.hasBlob && two.hasBlob);
    ASSERT_EQ(one.blob.size(), two.blob.size());
    // Equal bytes ask for more than an equal area: vertices, polygons and links must also come out
    // in the same order.
    EXPECT_EQ(0, std::memcmp(one.blob.data(), two.blob.data(), one.blob.size()));
    // Sorting: centre x first, then larger extents first among equal centres.
    dynamic_array<ObstacleCarveShape> same(kMemTempAlloc);
    same.push_back(Box(Vector3f(1, 0, 1), Vector3f(0.5f, 1, 0.5f)));
    same.push_back(Box(Vector3f(1, 0, 1), Vector3f(2, 1, 2)));
    same.push_back(Box(Vector3f(0, 0, 5), Vector3f(1, 1, 1)));
    NavMeshCarving::SortShapes(same);
    EXPECT_EQ(0.0f, same[0].center.x);
    EXPECT_EQ(2.0f, same[1].extents.x);
}

TEST(ObstacleCarving, DetailMeshesOfCarvedPolygonsFollowTheOldSurfaceOnASlope)
{
    // One tile rising along x (y = x / 10) with a detailed polygon; a hole in it keeps the heights.
    navmeshtest::NavMeshTileBuilder builder(0, 0, Vector3f(0, -1, 0), Vector3f(10, 2, 10));
    const int poly = builder.AddPolygon({Vector3f(0, 0, 0), Vector3f(0, 0, 10), Vector3f(10, 1, 10), Vector3f(10, 1, 0)});
    // Detail indices run on after the polygon's four corners, so 4 and 5 are the two points added
    // at x 5. The first two triangles cover the half below x 5, the others the half above.
    builder.SetDetail(poly, {Vector3f(5, 0.5f, 0), Vector3f(5, 0.5f, 10)}, {{0, 1, 5}, {0, 5, 4}, {4, 5, 2}, {4, 2, 3}});
    const NavMeshTileBlob blob = builder.Build();
    const Carved r = Carve(blob, {Box(Vector3f(5, 0.5f, 5), Vector3f(1, 1, 1))});
    ASSERT_TRUE(r.hasBlob);
    NavMesh mesh;
    ASSERT_EQ(kNavStatusSuccess, mesh.AddTile(r.blob.data(), int32_t(r.blob.size()), 0, 1));
    const NavMeshTile tile = View(r.blob);
    for (int32_t v = 0; v < tile.header->vertCount; ++v)
        EXPECT_NEAR(tile.verts[v].x / 10.0f, tile.verts[v].y, 1e-4f) << tile.verts[v].x << " " << tile.verts[v].z;
    for (int32_t v = 0; v < tile.header->detailVertCount; ++v)
        EXPECT_NEAR(tile.detailVerts[v].x / 10.0f, tile.detailVerts[v].y, 1e-4f);
    // The area is measured in the xz plane: along the slope the remaining floor would come to
    // about 91.5, not 91.
    EXPECT_NEAR(100.0f - 9.0f, carvingtest::WalkableArea(tile), 1e-3f);
}
} // namespace obstaclecarvingtest
