// Triangle strips as triangle lists: degenerate joins dropped, odd triangles turned to the first one's
// winding, for 16-bit and 32-bit strips, and appending behind indices already listed.

#include "Runtime/Graphics/TriangleStrips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// An index strip and the flat triangle list expected from it, three indices to a triangle.
struct StripCase
{
    std::vector<uint32_t> strip;
    std::vector<uint32_t> triangles;
};

// Triangle i takes the strip's indices i, i + 1 and i + 2, and an odd i swaps the first two: in 0,
// 1, 2, 3 the second triangle 1, 2, 3 becomes 2, 1, 3. Strips shorter than three give nothing.
const StripCase kStripCases[] = {
    {{}, {}},
    {{0}, {}},
    {{0, 1}, {}},
    {{0, 1, 2}, {0, 1, 2}},
    {{0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
    // The join at 2, 2 drops the triangles at 1 and 2; the one at 3 is odd.
    {{0, 1, 2, 2, 3, 4}, {0, 1, 2, 3, 2, 4}},
    {{5, 5, 5, 5}, {}},
    // Only the second triangle has three different corners.
    {{0, 1, 0, 2}, {0, 1, 2}},
    {{7, 8, 9, 10, 11}, {7, 8, 9, 9, 8, 10, 9, 10, 11}},
    {{70000, 1, 2, 3}, {70000, 1, 2, 2, 1, 3}},
};

TEST(TriangleStripTest, StripsOfBothIndexSizesGiveTheSameTriangles)
{
    for (const StripCase& c : kStripCases)
    {
        const std::vector<uint32_t>& wide = c.strip;
        // Values above 0xFFFF are cut off here, so this copy is used only when fitsNarrow holds;
        // the strip with 70000 is checked in 32 bits alone.
        std::vector<uint16_t> narrow(wide.begin(), wide.end());
        const bool fitsNarrow = std::all_of(wide.begin(), wide.end(), [](uint32_t i) { return i <= 0xFFFF; });
        EXPECT_EQ(c.triangles.size() / 3, CountStripTriangles(wide.data(), wide.size())) << wide.size();
        // The extra element is a sentinel behind the expected output. It also keeps the buffer
        // non-empty for strips that give no triangles.
        std::vector<uint32_t> out(c.triangles.size() + 1, 0xEEEEEEEEu);
        StripToTriangles(wide.data(), wide.size(), out.data());
        EXPECT_EQ(c.triangles, std::vector<uint32_t>(out.begin(), out.end() - 1));
        EXPECT_EQ(0xEEEEEEEEu, out.back()) << "nothing written past the triangles";
        if (!fitsNarrow)
            continue;
        EXPECT_EQ(c.triangles.size() / 3, CountStripTriangles(narrow.data(), narrow.size()));
        // Refilled so that results left by the 32-bit run cannot make the 16-bit run pass.
        std::fill(out.begin(), out.end(), 0xEEEEEEEEu);
        StripToTriangles(narrow.data(), narrow.size(), out.data());
        EXPECT_EQ(c.triangles, std::vector<uint32_t>(out.begin(), out.end() - 1));
    }
}

// Each case starts from the same six listed indices. A strip without triangles must leave exactly
// those six, and any other must add its triangles behind them.
TEST(TriangleStripTest, AppendingKeepsTheIndicesAlreadyThere)
{
    const std::vector<uint32_t> listed = {10, 11, 12, 13, 14, 15};
    for (const StripCase& c : kStripCases)
    {
        dynamic_array<uint32_t> triangles;
        triangles.assign(listed.data(), listed.data() + listed.size());
        if (std::all_of(c.strip.begin(), c.strip.end(), [](uint32_t i) { return i <= 0xFFFF; }))
        {
            const std::vector<uint16_t> narrow(c.strip.begin(), c.strip.end());
            AppendStripAsTriangles(narrow.data(), narrow.size(), triangles);
        }
        else
            AppendStripAsTriangles(c.strip.data(), c.strip.size(), triangles);
        std::vector<uint32_t> expected = listed;
        expected.insert(expected.end(), c.triangles.begin(), c.triangles.end());
        EXPECT_EQ(expected, std::vector<uint32_t>(triangles.begin(), triangles.end())) << c.strip.size();
    }
}
} // namespace
