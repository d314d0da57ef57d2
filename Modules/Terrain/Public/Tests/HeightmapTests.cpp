// The heightmap: resolutions and patch numbering, patch errors and height ranges, bounds, interpolated
// heights, loading checks (including refused level counts), transposition of column-ordered samples and
// normals that continue into a neighbouring terrain.

#include "Modules/Terrain/Public/Heightmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
TEST(Heightmap, ResolutionsRoundToWholeLevels)
{
    struct Case
    {
        int resolution, levels, size, patches;
    };
    // Patches: sum of 4^(levels - l) over l below the top, plus the top one.
    const Case cases[] = {{0, 1, 33, 5},       {33, 1, 33, 5},     {17, 1, 33, 5},      {65, 2, 65, 21},
                          {129, 3, 129, 85},   {513, 5, 513, 1365}, {4096, 8, 4097, 87381}, {4097, 8, 4097, 87381},
                          {100000, 8, 4097, 87381}};
    for (const Case& c : cases)
    {
        Heightmap heightmap(nullptr);
        heightmap.SetResolution(c.resolution);
        EXPECT_EQ(c.levels, heightmap.GetLevels()) << c.resolution;
        EXPECT_EQ(c.size, heightmap.GetWidth()) << c.resolution;
        EXPECT_EQ(c.size, heightmap.GetHeight()) << c.resolution;
        EXPECT_EQ(c.patches, heightmap.GetPatchCount()) << c.resolution;
        EXPECT_EQ(size_t(c.size) * c.size, heightmap.GetHeights().size());
        EXPECT_EQ(size_t(c.patches), heightmap.GetPrecomputedErrors().size());
        EXPECT_EQ(size_t(2 * c.patches), heightmap.GetMinMaxPatchHeights().size());
    }
    Heightmap heightmap(nullptr);
    heightmap.SetResolution(65);
    // Level 0 has 4 x 4 patches, level 1 2 x 2 after them, the top last.
    EXPECT_EQ(5, heightmap.GetPatchIndex(1, 1, 0));
    EXPECT_EQ(16 + 3, heightmap.GetPatchIndex(1, 1, 1));
    EXPECT_EQ(20, heightmap.GetPatchIndex(0, 0, 2));
}

TEST(Heightmap, FlatGroundHasNoErrorAndThinBounds)
{
    Heightmap heightmap(nullptr);
    heightmap.SetResolution(65);
    heightmap.SetScale(Vector3f(2.0f, 50.0f, 3.0f));
    for (int z = 0; z < 65; ++z)
        for (int x = 0; x < 65; ++x)
            heightmap.SetRawHeight(x, z, 16383);
    heightmap.RecomputePatches(0, 0, 65, 65, false);
    for (int i = 0; i < heightmap.GetPatchCount(); ++i)
    {
        EXPECT_EQ(0.0f, heightmap.GetPrecomputedErrors()[i]) << i;
        EXPECT_EQ(heightmap.GetMinMaxPatchHeights()[2 * i], heightmap.GetMinMaxPatchHeights()[2 * i + 1]) << i;
        EXPECT_FLOAT_EQ(16383 / 32766.0f, heightmap.GetMinMaxPatchHeights()[2 * i]) << i;
    }
    const AABB bounds = heightmap.GetPatchBounds(1, 0, 1);
    EXPECT_FLOAT_EQ(2.0f * 48, bounds.m_Center.x);
    EXPECT_FLOAT_EQ(3.0f * 16, bounds.m_Center.z);
    EXPECT_FLOAT_EQ(25.0f, bounds.m_Center.y);
    EXPECT_FLOAT_EQ(0.0001f, bounds.m_Extent.y);
    EXPECT_FLOAT_EQ(32.0f, bounds.m_Extent.x);
    EXPECT_FLOAT_EQ(48.0f, bounds.m_Extent.z);
}

TEST(Heightmap, ARaisedSampleInsideACoarseCellIsItsError)
{
    Heightmap heightmap(nullptr);
    heightmap.SetResolution(65);
    heightmap.SetScale(Vector3f(1.0f, 10.0f, 1.0f));
    // (19, 21): inside a level-1 cell (odd column and row), on level-0 patch (1, 1), level-1 patch (0, 0).
    heightmap.SetRawHeight(19, 21, 8000);
    heightmap.RecomputePatches(19, 21, 1, 1, false);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(0.0f, heightmap.GetPrecomputedErrors()[i]) << "level 0 patch " << i;
    EXPECT_FLOAT_EQ(8000 / 32766.0f, heightmap.GetPrecomputedErrors()[heightmap.GetPatchIndex(0, 0, 1)]);
    EXPECT_FLOAT_EQ(80000 / 32766.0f, heightmap.GetPatchError(0, 0, 1));
    EXPECT_EQ(0.0f, heightmap.GetPrecomputedErrors()[heightmap.GetPatchIndex(1, 0, 1)]);
    // On level 2 the sample is still between corners 4 apart: the same error.
    EXPECT_FLOAT_EQ(8000 / 32766.0f, heightmap.GetPrecomputedErrors()[heightmap.GetPatchIndex(0, 0, 2)]);
    // The height range climbs from the patch to the top.
    for (int level = 0; level <= 2; ++level)
    {
        const int index = heightmap.GetPatchIndex(level == 0 ? 1 : 0, level == 0 ? 1 : 0, level);
        EXPECT_FLOAT_EQ(0.0f, heightmap.GetMinMaxPatchHeights()[2 * index]) << level;
        EXPECT_FLOAT_EQ(8000 / 32766.0f, heightmap.GetMinMaxPatchHeights()[2 * index + 1]) << level;
    }
    // Patches sharing the edge sample at 16 get it; those farther away keep a flat range.
    EXPECT_EQ(0.0f, heightmap.GetMinMaxPatchHeights()[2 * heightmap.GetPatchIndex(3, 3, 0) + 1]);

    // Marked infinite: every touched patch on every level.
    heightmap.RecomputePatches(19, 21, 1, 1, true);
    EXPECT_TRUE(std::isinf(heightmap.GetPrecomputedErrors()[heightmap.GetPatchIndex(1, 1, 0)]));
    EXPECT_TRUE(std::isinf(heightmap.GetPrecomputedErrors()[heightmap.GetPatchIndex(0, 0, 2)]));
    EXPECT_EQ(0.0f, heightmap.GetPrecomputedErrors()[heightmap.GetPatchIndex(3, 3, 0)]);
}

TEST(Heightmap, InterpolatedHeightsSplitCellsAlongTheDiagonalAndClamp)
{
    Heightmap heightmap(nullptr);
    heightmap.SetResolution(33);
    heightmap.SetScale(Vector3f(1.0f, 32766.0f, 1.0f)); // local height = raw sample
    heightmap.SetRawHeight(0, 0, 0);
    heightmap.SetRawHeight(1, 0, 100);
    heightmap.SetRawHeight(0, 1, 200);
    heightmap.SetRawHeight(1, 1, 400);
    heightmap.SetRawHeight(32, 32, 777);
    const float cell = 1.0f / 32;
    struct Case
    {
        float u, v, height;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f},
        {0.75f * cell, 0.25f * cell, 0.75f * 100 + 0.25f * 300}, // below the diagonal: h10, then h11 - h10
        {0.25f * cell, 0.75f * cell, 0.25f * 200 + 0.75f * 200}, // above it: h11 - h01, then h01 - h00
        {1.0f, 1.0f, 777.0f},
        {2.0f, 5.0f, 777.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.height, heightmap.GetInterpolatedHeight(c.u, c.v), 0.01f) << c.u << ", " << c.v;
    EXPECT_FLOAT_EQ(32.0f, heightmap.GetSize().x);
}

TEST(Heightmap, NormalsAtASeamUseBothTerrainsSamples)
{
    // Two flat terrains side by side, the left one 10 units lower in the world.
    Heightmap self(nullptr), left(nullptr);
    for (Heightmap* map : {&self, &left})
    {
        map->SetResolution(33);
        map->SetScale(Vector3f(1.0f, 20.0f, 1.0f));
    }
    TerrainTile leftTile, selfTile;
    leftTile.heightmap = &left;
    leftTile.positionY = -10.0f;
    selfTile.heightmap = &self;
    selfTile.positionY = 0.0f;
    selfTile.neighbors[TerrainTile::kLeft] = &leftTile;

    // Column -1 is the left terrain's column 31 (its column 32 is the shared edge), 10 lower.
    EXPECT_FLOAT_EQ(-10.0f, self.GetHeightRespectingNeighbors(-1, 5, &selfTile));
    EXPECT_FLOAT_EQ(0.0f, self.GetHeightRespectingNeighbors(0, 5, &selfTile));
    // Without the neighbour the lookup clamps into this terrain.
    EXPECT_FLOAT_EQ(0.0f, self.GetHeightRespectingNeighbors(-1, 5, nullptr));

    // The Sobel x slope at the seam: (0 + 0 + 0) - (-10 - 20 - 10) = 40: the normal leans to -x.
    const Vector3f seam = self.GetNormalRespectingNeighbors(0, 5, &selfTile);
    const Vector3f expected = Normalize(Vector3f(-40.0f, 8.0f, 0.0f));
    EXPECT_NEAR(expected.x, seam.x, 1e-5f);
    EXPECT_NEAR(expected.y, seam.y, 1e-5f);
    EXPECT_NEAR(0.0f, seam.z, 1e-6f);
    // One column in, both sides are this terrain's: flat.
    const Vector3f inside = self.GetNormalRespectingNeighbors(1, 5, &selfTile);
    EXPECT_FLOAT_EQ(1.0f, inside.y);
    // Lone, the seam sample is flat too.
    EXPECT_FLOAT_EQ(1.0f, self.GetNormalRespectingNeighbors(0, 5, nullptr).y);
}

TEST(Heightmap, InterpolatedNormalsFollowTheSlope)
{
    Heightmap heightmap(nullptr);
    heightmap.SetResolution(33);
    heightmap.SetScale(Vector3f(1.0f, 32766.0f, 1.0f));
    // A ramp rising by 2 per sample along +x.
    for (int z = 0; z < 33; ++z)
        for (int x = 0; x < 33; ++x)
            heightmap.SetRawHeight(x, z, int16_t(2 * x));
    const Vector3f n = heightmap.GetInterpolatedNormal(0.5f, 0.5f);
    // sx = 4 * (2 * 2) = 16 per two samples' Sobel sum: normal (-16, 8, 0) normalised.
    const Vector3f expected = Normalize(Vector3f(-16.0f, 8.0f, 0.0f));
    EXPECT_NEAR(expected.x, n.x, 1e-5f);
    EXPECT_NEAR(expected.y, n.y, 1e-5f);
    EXPECT_NEAR(0.0f, n.z, 1e-6f);
}
} // namespace

namespace
{
TEST(Heightmap, PatchVerticesStepThroughTheirLevelsSamples)
{
    Heightmap heightmap(nullptr);
    heightmap.SetResolution(65);
    heightmap.SetScale(Vector3f(2.0f, 32766.0f, 0.5f)); // local height = raw sample
    for (int z = 0; z < 65; ++z)
        for (int x = 0; x < 65; ++x)
            heightmap.SetRawHeight(x, z, int16_t(x + 100 * z));

    // Interleaved vertices: position, normal and uv in one record, so each output strides over the others.
    struct Vertex
    {
        Vector3f position, normal;
        Vector2f uv;
    };
    std::vector<Vertex> vertices(17 * 17);
    heightmap.FillPatchVertices(1, 0, 1, &vertices[0].position, sizeof(Vertex), &vertices[0].normal, sizeof(Vertex),
                                &vertices[0].uv, sizeof(Vertex), nullptr);
    // Row 3, column 5 of level-1 patch (1, 0): sample (2 * (16 + 5), 2 * 3) = (42, 6).
    const Vertex& v = vertices[3 * 17 + 5];
    EXPECT_FLOAT_EQ(2.0f * 42, v.position.x);
    EXPECT_FLOAT_EQ(42 + 600, v.position.y);
    EXPECT_FLOAT_EQ(0.5f * 6, v.position.z);
    EXPECT_FLOAT_EQ(42 / 64.0f, v.uv.x);
    EXPECT_FLOAT_EQ(6 / 64.0f, v.uv.y);
    // The slope: 1 per sample along x over a step of 2, 100 per row over 0.5.
    const Vector3f expected = Normalize(Vector3f(-8.0f / 2.0f, 8.0f, -800.0f / 0.5f));
    EXPECT_NEAR(expected.x, v.normal.x, 1e-5f);
    EXPECT_NEAR(expected.z, v.normal.z, 1e-5f);
    // The last vertex is the patch's far corner.
    EXPECT_FLOAT_EQ(2.0f * 64, vertices.back().position.x);
    EXPECT_FLOAT_EQ(64 + 3200, vertices.back().position.y);

    std::vector<Vector3f> positions(17 * 17);
    heightmap.FillPatchPositions(positions.data(), sizeof(Vector3f), 1, 0, 1);
    for (size_t i = 0; i < positions.size(); ++i)
        EXPECT_EQ(vertices[i].position, positions[i]) << i;
}
} // namespace
