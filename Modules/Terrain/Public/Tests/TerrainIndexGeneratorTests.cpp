// The patch index lists: counts per edge mask, the plain grid, stitched borders that skip odd vertices,
// full coverage with one winding, and lists built once.

#include "Modules/Terrain/Public/TerrainIndexGenerator.h"

#include <gtest/gtest.h>

#include <bitset>
#include <set>
#include <utility>

namespace
{
using TerrainIndexGenerator::GetPatchIndexCount;
using TerrainIndexGenerator::GetPatchIndices;

// Twice the signed area of a triangle in (column, row) space.
int Winding(uint16_t a, uint16_t b, uint16_t c)
{
    const int ax = a % 17, az = a / 17, bx = b % 17, bz = b / 17, cx = c % 17, cz = c / 17;
    return (bx - ax) * (cz - az) - (bz - az) * (cx - ax);
}

TEST(TerrainIndexGenerator, EveryMaskCoversThePatchOnceWithOneWinding)
{
    for (uint32_t mask = 0; mask < 16; ++mask)
    {
        uint32_t count = 0;
        const uint16_t* indices = GetPatchIndices(mask, count);
        ASSERT_NE(nullptr, indices);
        EXPECT_EQ(1440u + 24u * std::bitset<4>(mask).count(), count) << mask;
        ASSERT_EQ(0u, count % 3);
        int area = 0;
        for (uint32_t i = 0; i < count; i += 3)
        {
            const int w = Winding(indices[i], indices[i + 1], indices[i + 2]);
            // The interior's triangles turn clockwise in (column, row): negative area.
            EXPECT_LT(w, 0) << "mask " << mask << " triangle " << i / 3;
            area -= w;
            for (int k = 0; k < 3; ++k)
                EXPECT_LT(indices[i + k], 17 * 17);
        }
        // 256 unit quads, twice their area.
        EXPECT_EQ(2 * 256, area) << mask;

        // Stitched edges never use an odd vertex.
        for (uint32_t i = 0; i < count; ++i)
        {
            const int c = indices[i] % 17, r = indices[i] / 17;
            const bool oddOnStitchedEdge = (!(mask & kTerrainEdgeColumn0) && c == 0 && r % 2) ||
                                           (!(mask & kTerrainEdgeColumn16) && c == 16 && r % 2) ||
                                           (!(mask & kTerrainEdgeRow16) && r == 16 && c % 2) ||
                                           (!(mask & kTerrainEdgeRow0) && r == 0 && c % 2);
            EXPECT_FALSE(oddOnStitchedEdge) << "mask " << mask << " vertex (" << c << ", " << r << ")";
        }
    }
}

TEST(TerrainIndexGenerator, TheFullMaskIsThePlainGrid)
{
    uint32_t count = 0;
    const uint16_t* indices = GetPatchIndices(15, count);
    ASSERT_EQ(1536u, count);
    const uint16_t first[6] = {0, 17, 18, 0, 18, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(first[i], indices[i]) << i;
    EXPECT_EQ(1440u, GetPatchIndexCount(0));
}

TEST(TerrainIndexGenerator, ListsAreBuiltOnceAndOnlyTheLowBitsCount)
{
    uint32_t a = 0, b = 0, c = 0;
    const uint16_t* first = GetPatchIndices(0, a);
    const uint16_t* again = GetPatchIndices(0, b);
    const uint16_t* high = GetPatchIndices(16, c);
    EXPECT_EQ(first, again);
    EXPECT_EQ(first, high);
    EXPECT_EQ(a, c);
    EXPECT_NE(first, GetPatchIndices(1, a));
}
} // namespace
