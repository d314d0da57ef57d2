// Grids: the four cell layouts' conversions with gap and swizzle, the setters' guards (non-finite vectors,
// negative sizes, no gap on hexagons) and the dimension notification that stops at nested enabled grids.

#include "Modules/Grid/Grid.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

// Counts the dimension notifications its game object receives.
class GridNoticeCounter : public Component
{
    ZORVA_DECLARE_OBJECT(GridNoticeCounter, Component)
public:
    GridNoticeCounter(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    // Handed to the object macro below as a class callback; without this registration OnNotice is
    // never called and count stays 0.
    static void InitializeClass() { RegisterMessageCallback<&GridNoticeCounter::OnNotice>(kOnGridDimensionsChanged); }
    void OnNotice() { ++count; }
    int count = 0;
};
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(GridNoticeCounter, 980501, kTypeNoFlags, &GridNoticeCounter::InitializeClass,
                                      nullptr, nullptr)
ZORVA_REGISTER_TEST_CLASS(GridNoticeCounter)

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

::testing::AssertionResult Near(const Vector3f& expected, const Vector3f& actual)
{
    // The negated <= makes a NaN in either vector fail: comparisons with NaN are false, so a plain
    // > would let it pass.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(expected[i] - actual[i]) <= 1e-5f))
            return ::testing::AssertionFailure()
                   << "expected (" << expected.x << ", " << expected.y << ", " << expected.z << ") got (" << actual.x
                   << ", " << actual.y << ", " << actual.z << ")";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Same(const Vector3Int& expected, const Vector3Int& actual)
{
    if (expected.x == actual.x && expected.y == actual.y && expected.z == actual.z)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected (" << expected.x << ", " << expected.y << ", " << expected.z
                                         << ") got (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

class GridTest : public EngineTest
{
protected:
    void TearDown() override
    {
        for (GameObject* go : m_Made)
            DestroyGameObject(*go);
        m_Made.clear();
        EngineTest::TearDown();
    }
    // Both setters run before a test can add its counter, so the notices of this setup are not
    // counted.
    Grid& MakeGrid(int32_t layout, const Vector3f& size = Vector3f(1, 1, 1))
    {
        GameObject& go = NewGameObject("Grid");
        m_Made.push_back(&go);
        Grid& grid = AddComponent<Grid>(go);
        grid.SetCellSize(size);
        grid.SetCellLayout(layout);
        return grid;
    }

    std::vector<GameObject*> m_Made;
};

TEST_F(GridTest, LayoutsPlaceCellsAndFindThemAgain)
{
    struct Case
    {
        const char* what;
        int32_t layout;
        Vector3f size;
        Vector3Int cell;
        Vector3f local;
    };
    // Each point must lead back to its cell. Hexagon rows are 0.75 apart and odd rows sit half a
    // cell to the right: cell (0, 1) is at (0.5, 0.75), while row 2 has no shift and (2, 2) is at
    // (2, 1.5). Row -1 must count as odd, though -1 % 2 is -1 in C++. A step along isometric x
    // goes right and up by half a cell, a step along y left and up.
    const Case cases[] = {
        {"rectangle", kCellLayoutRectangle, Vector3f(1, 1, 1), {2, -3, 1}, Vector3f(2, -3, 1)},
        {"rectangle of wide cells", kCellLayoutRectangle, Vector3f(2, 0.5f, 1), {1, 2, 0}, Vector3f(2, 1, 0)},
        {"hexagon odd row", kCellLayoutHexagon, Vector3f(1, 1, 1), {0, 1, 0}, Vector3f(0.5f, 0.75f, 0)},
        {"hexagon row -1 is odd", kCellLayoutHexagon, Vector3f(1, 1, 1), {0, -1, 0}, Vector3f(0.5f, -0.75f, 0)},
        {"hexagon even row", kCellLayoutHexagon, Vector3f(1, 1, 1), {2, 2, 0}, Vector3f(2, 1.5f, 0)},
        {"isometric x", kCellLayoutIsometric, Vector3f(1, 1, 1), {1, 0, 0}, Vector3f(0.5f, 0.5f, 0)},
        {"isometric y", kCellLayoutIsometric, Vector3f(1, 1, 1), {0, 1, 0}, Vector3f(-0.5f, 0.5f, 0)},
        {"isometric z as y", kCellLayoutIsometricZAsY, Vector3f(1, 1, 2), {0, 0, 1}, Vector3f(0, 1, 2)},
    };
    for (const Case& c : cases)
    {
        Grid& grid = MakeGrid(c.layout, c.size);
        EXPECT_TRUE(Near(c.local, grid.CellToLocal(c.cell))) << c.what;
        EXPECT_TRUE(Same(c.cell, grid.LocalToCell(c.local))) << c.what;
    }
}

TEST_F(GridTest, RoundingBiasAndZeroCellSizes)
{
    Grid& grid = MakeGrid(kCellLayoutRectangle);
    // 0.999999 is about 1e-6 short of the border and counts as cell 1; 0.99998 is 2e-5 short and
    // stays in cell 0. The tolerance has to lie between these two distances.
    EXPECT_TRUE(Same({1, 0, 0}, grid.LocalToCell(Vector3f(0.999999f, 0, 0))));
    EXPECT_TRUE(Same({0, 0, 0}, grid.LocalToCell(Vector3f(0.99998f, 0, 0))));
    // With a width of 0 a plain division would give an infinity, which has no integer cell. The
    // axis has to answer 0 instead, wherever the point is.
    grid.SetCellSize(Vector3f(0, 1, 1));
    for (float x : {-5.0f, 0.5f, 1e6f})
    {
        EXPECT_EQ(0.0f, grid.LocalToCellInterpolated(Vector3f(x, 0, 0)).x) << x;
        EXPECT_EQ(0, grid.LocalToCell(Vector3f(x, 0, 0)).x) << x;
    }
}

TEST_F(GridTest, SwizzleMapsLayoutAxesToLocalAndBack)
{
    Grid& grid = MakeGrid(kCellLayoutRectangle);
    grid.SetCellSwizzle(kCellSwizzleYZX);
    // Local x takes the layout's y, local y its z and local z its x. This is a cycle of three:
    // applying it again would give (3, 1, 2), so the way back needs the inverse mapping.
    EXPECT_TRUE(Near(Vector3f(2, 3, 1), grid.CellToLocal(Vector3Int{1, 2, 3})));
    EXPECT_TRUE(Near(Vector3f(1, 2, 3), grid.LocalToCellInterpolated(Vector3f(2, 3, 1))));
    // Every swizzle undoes itself; one past the table acts as none.
    for (int32_t swizzle = 0; swizzle <= kCellSwizzleCount; ++swizzle)
    {
        grid.SetCellSwizzle(swizzle);
        EXPECT_TRUE(
            Near(Vector3f(4, 5, 6), grid.LocalToCellInterpolated(grid.CellToLocalInterpolated(Vector3f(4, 5, 6)))))
            << swizzle;
    }
    // The loop leaves the grid on kCellSwizzleCount, so this pins down that value. The round trip
    // alone would also pass if it permuted the axes and undid that.
    EXPECT_TRUE(Near(Vector3f(4, 5, 6), grid.CellToLocalInterpolated(Vector3f(4, 5, 6))));
}

TEST_F(GridTest, BoundsCountTheCellSizeOnly)
{
    Grid& grid = MakeGrid(kCellLayoutRectangle, Vector3f(2, 1, 1));
    grid.SetCellGap(Vector3f(1, 1, 0));
    // Cells repeat every 3 by 2 units, size plus gap, so cell (1, 1, 0) is at (3, 2, 0). The
    // extent is half the cell size, with no part of the gap.
    const AABB cell = grid.GetBoundsLocal(Vector3Int{1, 1, 0});
    EXPECT_TRUE(Near(Vector3f(3, 2, 0), cell.m_Center));
    EXPECT_TRUE(Near(Vector3f(1, 0.5f, 0.5f), cell.m_Extent));
    // A block is measured in steps that include the gap: 2 cells of 3 and 3 cells of 2 both span
    // 6, which halves to 3. The centre equals the extent because the lower corner is at the
    // origin.
    const AABB block = grid.GetBoundsLocal(Vector3f(0, 0, 0), Vector3f(2, 3, 1));
    EXPECT_TRUE(Near(Vector3f(3, 3, 0.5f), block.m_Extent));
    EXPECT_TRUE(Near(Vector3f(3, 3, 0.5f), block.m_Center));
    EXPECT_EQ(4u, grid.GetLayoutCellCornerCount());
    grid.SetCellLayout(kCellLayoutHexagon);
    EXPECT_EQ(6u, grid.GetLayoutCellCornerCount());
    EXPECT_TRUE(Near(Vector3f(0, 0.5f, 0), grid.GetLayoutCellCorners()[0]));
}

TEST_F(GridTest, SettersGuardTheirValues)
{
    Grid& grid = MakeGrid(kCellLayoutRectangle);
    GridNoticeCounter& notices = AddComponent<GridNoticeCounter>(grid.GetGameObject());
    LogCapture log;

    grid.SetCellSize(Vector3f(-1, 2, 3));
    EXPECT_TRUE(Near(Vector3f(0, 2, 3), grid.GetCellSize()));
    EXPECT_EQ(1, notices.count);
    // One bad component drops the whole vector, so the 5s are not taken either.
    grid.SetCellSize(Vector3f(kNaN, 5, 5));
    grid.SetCellGap(Vector3f(0, std::numeric_limits<float>::infinity(), 0));
    EXPECT_TRUE(Near(Vector3f(0, 2, 3), grid.GetCellSize()));
    EXPECT_EQ(1, notices.count) << "non-finite vectors change nothing and notify nothing";

    // The y size is 2, so -5 is raised to -2. At that floor size plus gap is 0, and the step
    // between cells can't turn negative.
    grid.SetCellGap(Vector3f(0.5f, -5, 0));
    EXPECT_TRUE(Near(Vector3f(0.5f, -2, 0), grid.GetCellGap())) << "a gap is at least minus the cell size";
    grid.SetCellLayout(kCellLayoutHexagon);
    EXPECT_TRUE(Near(Vector3f(0, 0, 0), grid.GetCellGap())) << "a hexagon clears the gap";
    // The layout switch clears the gap without a warning; the direct call below is what logs one.
    EXPECT_EQ(0, log.Count("SetCellGap is not supported in Hexagon layout"));
    grid.SetCellGap(Vector3f(1, 1, 1));
    EXPECT_TRUE(Near(Vector3f(0, 0, 0), grid.GetCellGap()));
    EXPECT_EQ(1, log.Count("SetCellGap is not supported in Hexagon layout"));
    grid.SetCellLayout(kCellLayoutRectangle);
    EXPECT_TRUE(Near(Vector3f(0, 0, 0), grid.GetCellGap())) << "switching back keeps the gap at zero";
    const int before = notices.count;
    grid.SetCellLayout(kCellLayoutRectangle);
    EXPECT_EQ(before, notices.count) << "the same layout is no change";
    grid.SetCellLayout(9);
    EXPECT_EQ(kCellLayoutRectangle, grid.GetCellLayout());
}

TEST_F(GridTest, ConsistencyRepairsLoadedValues)
{
    Grid& grid = MakeGrid(kCellLayoutRectangle);
    grid.SetCellSize(Vector3f(2, 2, 2));
    // A gap of -1 lies above its floor of -2, so the consistency check has to leave it alone while
    // it resets the swizzle.
    grid.SetCellGap(Vector3f(-1, 0, 0));
    grid.SetCellSwizzle(17);
    grid.CheckConsistency();
    EXPECT_EQ(kCellSwizzleXYZ, grid.GetCellSwizzle());
    EXPECT_TRUE(Near(Vector3f(-1, 0, 0), grid.GetCellGap()));
}

TEST_F(GridTest, NoticeSkipsNestedEnabledGrids)
{
    Grid& outer = MakeGrid(kCellLayoutRectangle);
    GameObject& nested = NewGameObject("Nested");
    GameObject& below = NewGameObject("Below nested");
    GameObject& plain = NewGameObject("Plain child");
    SetParent(nested, &outer.GetGameObject());
    SetParent(below, &nested);
    SetParent(plain, &outer.GetGameObject());
    // The nested grid exists before the counters are added, so whatever adding it sends is not
    // counted.
    Grid& nestedGrid = AddComponent<Grid>(nested);
    GridNoticeCounter& atOuter = AddComponent<GridNoticeCounter>(outer.GetGameObject());
    GridNoticeCounter& atNested = AddComponent<GridNoticeCounter>(nested);
    GridNoticeCounter& atBelow = AddComponent<GridNoticeCounter>(below);
    GridNoticeCounter& atPlain = AddComponent<GridNoticeCounter>(plain);

    outer.SetCellSize(Vector3f(2, 2, 2));
    EXPECT_EQ(1, atOuter.count);
    EXPECT_EQ(1, atPlain.count);
    // The notice stops at the nested object itself, not just below it: a counter beside the nested
    // grid gets nothing either.
    EXPECT_EQ(0, atNested.count);
    EXPECT_EQ(0, atBelow.count);

    // Disabling the nested grid notifies its own subtree (leaving the manager, then the switch itself); from then on
    // the outer grid reaches it.
    nestedGrid.SetEnabled(false);
    EXPECT_EQ(2, atBelow.count);
    EXPECT_EQ(1, atOuter.count);
    const int nestedBefore = atNested.count;
    outer.SetCellSize(Vector3f(3, 3, 3));
    EXPECT_EQ(nestedBefore + 1, atNested.count);
    // The 2 from the disabling plus 1 from the outer grid, whose notice now passes through the
    // nested object.
    EXPECT_EQ(3, atBelow.count);
}
} // namespace
