// The horizontal, vertical and grid groups laid out by the rebuilder: the sizes they report, where their
// children land, which children take part, and setters that change nothing.

#include "packages/ui/Layout/GridLayoutGroup.h"
#include "packages/ui/Layout/HorizontalLayoutGroup.h"
#include "packages/ui/Layout/LayoutElement.h"
#include "packages/ui/Layout/VerticalLayoutGroup.h"
#include "packages/ui/Tests/UIPackageTestSupport.h"

#include <functional>
#include <vector>

namespace
{
using ZorvaEngine::TextAnchor;
using ZorvaEngine::Vector2;
using ZorvaEngine::UI::GridLayoutGroup;
using ZorvaEngine::UI::HorizontalLayoutGroup;
using ZorvaEngine::UI::LayoutRebuilder;
using ZorvaEngine::UI::VerticalLayoutGroup;

// Builds small parents with children of known size, lays them out, and compares the sizes the
// group reports and the anchored positions it writes with values worked out by hand. The placement
// tables make a fresh parent for each case, so no case sees the result of an earlier one. The last
// test works differently: its objects stay under one canvas, and it counts entries in the update
// registry's layout queue, which WillRender has to empty before a count means anything.
class LayoutGroupTest : public UIPackageTest
{
protected:
    // The result follows the order of sizes, which is also the order of creation under the parent,
    // so an index into a test's expected values names the same child.
    std::vector<ZorvaEngine::GameObject*> Children(ZorvaEngine::GameObject* parent, const std::vector<Vector2>& sizes)
    {
        std::vector<ZorvaEngine::GameObject*> children;
        for (const Vector2& size : sizes)
            children.push_back(UIObject("child", parent, size));
        return children;
    }
    // The left edge of a child placed from the upper left corner.
    static float LeftOf(ZorvaEngine::GameObject* child)
    {
        auto* rect = RectOf(child);
        // Holds only while the child's anchors coincide, because sizeDelta equals the width only
        // then. A child 50 wide with pivot 0.5 and anchored x 25 gives 25 - 50 * 0.5 = 0.
        return rect->get_anchoredPosition().x - rect->get_sizeDelta().x * rect->get_pivot().x;
    }
    // Lays the subtree out at once instead of queueing it, so tests that use this need neither a
    // canvas nor a frame.
    static void Rebuild(ZorvaEngine::GameObject* root) { LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(root)); }
};

// The children and two gaps take 50 + 60 + 70 + 20 = 200 of the row's 300; the cases differ in
// where the remaining 100 goes.
TEST_F(LayoutGroupTest, ARowOfUncontrolledChildrenIsMeasuredAndPlacedByAlignmentAndExpansion)
{
    struct Case
    {
        const char* name;
        TextAnchor alignment;
        bool forceExpand;
        float flexible;
        std::vector<float> lefts;
    };
    // Upper left leaves the 100 after the last child, and upper centre puts half of it before the
    // first. Forced expansion counts each child as flexible 1, so each slot grows by 33.333: the
    // second starts at 50 + 33.333 + 10 = 93.333 and the third at 93.333 + 60 + 33.333 + 10 =
    // 196.667.
    const Case cases[] = {
        {"upper left", TextAnchor::UpperLeft, false, 0, {0, 60, 130}},
        {"upper centre", TextAnchor::UpperCenter, false, 0, {50, 110, 180}},
        {"force expanded slots", TextAnchor::UpperLeft, true, 3, {0, 93.333f, 196.667f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZorvaEngine::GameObject* row = UIObject("row", nullptr, Vector2(300, 100));
        auto* group = row->AddComponent<HorizontalLayoutGroup>();
        group->set_spacing(10);
        group->set_childControlWidth(false);
        group->set_childForceExpandWidth(c.forceExpand);
        group->set_childAlignment(c.alignment);
        std::vector<ZorvaEngine::GameObject*> children =
            Children(row, {Vector2(50, 20), Vector2(60, 20), Vector2(70, 20)});
        Rebuild(row);
        // Minimum and preferred agree because the current width of an uncontrolled child serves as
        // both.
        EXPECT_FLOAT_EQ(200, group->get_minWidth());
        EXPECT_FLOAT_EQ(200, group->get_preferredWidth());
        EXPECT_FLOAT_EQ(c.flexible, group->get_flexibleWidth());
        for (size_t i = 0; i < children.size(); ++i)
        {
            // The table rounds thirds to three decimals, hence the tolerance.
            EXPECT_NEAR(c.lefts[i], LeftOf(children[i]), 0.01f) << "child " << i;
            EXPECT_FLOAT_EQ(50.0f + 10.0f * static_cast<float>(i), RectOf(children[i])->get_sizeDelta().x)
                << "an uncontrolled child keeps its width";
        }
    }
}

TEST_F(LayoutGroupTest, IgnoredAndInactiveChildrenAreNeitherMeasuredNorMoved)
{
    ZorvaEngine::GameObject* row = UIObject("row", nullptr, Vector2(300, 100));
    auto* group = row->AddComponent<HorizontalLayoutGroup>();
    group->set_childControlWidth(false);
    group->set_childForceExpandWidth(false);
    std::vector<ZorvaEngine::GameObject*> children =
        Children(row, {Vector2(50, 20), Vector2(40, 20), Vector2(30, 20), Vector2(20, 20)});
    children[1]->AddComponent<ZorvaEngine::UI::LayoutElement>()->set_ignoreLayout(true);
    // Another ignorer that does not ask keeps the child in.
    children[2]->AddComponent<ZorvaEngine::UI::LayoutElement>()->set_ignoreLayout(true);
    children[2]->AddComponent<ZorvaEngine::UI::LayoutElement>();
    children[3]->SetActive(false);
    // Matches no slot in the row and is set before the rebuild, so any move by the group would
    // show.
    const Vector2 ignoredAt(7, -9);
    RectOf(children[1])->set_anchoredPosition(ignoredAt);
    Rebuild(row);
    EXPECT_FLOAT_EQ(80, group->get_preferredWidth()) << "50 and 30";
    EXPECT_NEAR(0, LeftOf(children[0]), 0.01f);
    // Directly after the first child's 50: the ignored child between them takes no room.
    EXPECT_NEAR(50, LeftOf(children[2]), 0.01f);
    ExpectNear(ignoredAt, RectOf(children[1])->get_anchoredPosition(), "the ignored child stays");
}

// Anchored y is negative below the top edge, and a pivot lies height * (1 - pivot) under its
// child's top. The second child, 60 high with pivot 0.25 and its top at 45, lands at -45 - 60 *
// 0.75 = -90.
TEST_F(LayoutGroupTest, AColumnPlacesChildrenDownwardFromTheTopByTheirPivots)
{
    ZorvaEngine::GameObject* column = UIObject("column", nullptr, Vector2(100, 400));
    auto* group = column->AddComponent<VerticalLayoutGroup>();
    group->set_childControlHeight(false);
    group->set_childForceExpandHeight(false);
    group->set_spacing(5);
    std::vector<ZorvaEngine::GameObject*> children =
        Children(column, {Vector2(10, 40), Vector2(10, 60), Vector2(10, 20)});
    const float pivots[] = {0.5f, 0.25f, 1.0f};
    for (size_t i = 0; i < children.size(); ++i)
        RectOf(children[i])->set_pivot(Vector2(0.5f, pivots[i]));
    Rebuild(column);
    // Distances of the top edges from the column's top: 0, then 40 + 5 = 45, then 45 + 60 + 5 =
    // 110.
    const float positions[] = {0, 45, 110};
    const float heights[] = {40, 60, 20};
    for (size_t i = 0; i < children.size(); ++i)
        EXPECT_NEAR(-positions[i] - heights[i] * (1.0f - pivots[i]), RectOf(children[i])->get_anchoredPosition().y,
                    0.01f)
            << "child " << i;
    // 40 + 60 + 20 plus two gaps of 5; nothing is added after the last child.
    EXPECT_FLOAT_EQ(130, group->get_preferredHeight());
    EXPECT_FLOAT_EQ(100, RectOf(children[0])->get_sizeDelta().x) << "the controlled width fills the column";
}

// The grid keeps its default cell of 100 x 100 without spacing, so cell centres fall at 50, 150
// and 250 along each axis.
TEST_F(LayoutGroupTest, GridCellsFollowTheConstraintAndTheStartCorner)
{
    struct Case
    {
        const char* name;
        GridLayoutGroup::Constraint constraint;
        int32_t constraintCount;
        GridLayoutGroup::Corner corner;
        Vector2 rectSize;
        int children;
        Vector2 minSize;                // the grid's minimum width and height
        std::vector<Vector2> positions; // anchored positions of the children checked, by index below
        std::vector<int> checked;
    };
    // A width of 250 holds two whole cells, so five children need three rows: minimum height 300
    // though the rect is 100 high, and child 4 opens the third row at y -250. A flexible grid's
    // minimum width is a single column, 100. From the lower right, child 0 takes the last cell and
    // child 3 the first. Two fixed rows for five children give three columns, so child 3 starts
    // the second row.
    const Case cases[] = {
        {"flexible in 250 wide",
         GridLayoutGroup::Constraint::Flexible,
         2,
         GridLayoutGroup::Corner::UpperLeft,
         Vector2(250, 100),
         5,
         Vector2(100, 300),
         {Vector2(50, -50), Vector2(150, -50), Vector2(50, -250)},
         {0, 1, 4}},
        {"from the lower right",
         GridLayoutGroup::Constraint::Flexible,
         2,
         GridLayoutGroup::Corner::LowerRight,
         Vector2(200, 200),
         4,
         Vector2(100, 200),
         {Vector2(150, -150), Vector2(50, -50)},
         {0, 3}},
        {"two fixed rows",
         GridLayoutGroup::Constraint::FixedRowCount,
         2,
         GridLayoutGroup::Corner::UpperLeft,
         Vector2(400, 200),
         5,
         Vector2(300, 200),
         {Vector2(250, -50), Vector2(50, -150)},
         {2, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZorvaEngine::GameObject* gridObject = UIObject("grid", nullptr, c.rectSize);
        auto* grid = gridObject->AddComponent<GridLayoutGroup>();
        grid->set_constraint(c.constraint);
        grid->set_constraintCount(c.constraintCount);
        grid->set_startCorner(c.corner);
        std::vector<ZorvaEngine::GameObject*> children =
            Children(gridObject, std::vector<Vector2>(c.children, Vector2(10, 10)));
        Rebuild(gridObject);
        EXPECT_FLOAT_EQ(c.minSize.x, grid->get_minWidth());
        EXPECT_FLOAT_EQ(c.minSize.y, grid->get_minHeight());
        EXPECT_FLOAT_EQ(c.minSize.y, grid->get_preferredHeight());
        for (size_t i = 0; i < c.checked.size(); ++i)
        {
            ExpectNear(c.positions[i], RectOf(children[c.checked[i]])->get_anchoredPosition(), "position");
            // The children were made 10 x 10, so this shows the grid imposing its cell size.
            ExpectNear(Vector2(100, 100), RectOf(children[c.checked[i]])->get_sizeDelta(), "cell size");
        }
    }

    // A count below 1 is stored as 1.
    auto* grid = UIObject("grid")->AddComponent<GridLayoutGroup>();
    for (int32_t value : {0, -3})
    {
        grid->set_constraintCount(value);
        EXPECT_EQ(1, grid->get_constraintCount());
    }
}

TEST_F(LayoutGroupTest, ASetterGivenTheCurrentValueDirtiesNothing)
{
    ZorvaEngine::GameObject* canvas = CanvasObject();
    ZorvaEngine::GameObject* gridObject = UIObject("grid", canvas);
    auto* grid = gridObject->AddComponent<GridLayoutGroup>();
    auto* row = UIObject("row", canvas)->AddComponent<HorizontalLayoutGroup>();
    // Sits under the grid, so a change to it queues the grid's layout.
    auto* element = UIObject("element", gridObject)->AddComponent<ZorvaEngine::UI::LayoutElement>();
    struct Case
    {
        const char* name;
        std::function<void()> same;
        std::function<void()> changed;
    };
    // The first setter of each pair passes the value the component already holds, here its
    // default, and the second a different one. No two cases touch the same property, so an earlier
    // change does not spoil a later default.
    const Case cases[] = {
        {"cell size", [&] { grid->set_cellSize(Vector2(100, 100)); }, [&] { grid->set_cellSize(Vector2(90, 100)); }},
        {"constraint count", [&] { grid->set_constraintCount(2); }, [&] { grid->set_constraintCount(3); }},
        {"alignment", [&] { grid->set_childAlignment(TextAnchor::UpperLeft); },
         [&] { grid->set_childAlignment(TextAnchor::LowerRight); }},
        {"padding", [&] { grid->set_padding(grid->get_padding()); },
         [&] { grid->set_padding(Tarvik::New<ZorvaEngine::RectOffset>(1, 2, 3, 4)); }},
        {"spacing", [&] { row->set_spacing(0); }, [&] { row->set_spacing(4); }},
        {"expansion", [&] { row->set_childForceExpandWidth(true); }, [&] { row->set_childForceExpandWidth(false); }},
        {"element size", [&] { element->set_preferredHeight(-1); }, [&] { element->set_preferredHeight(30); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Flushes what building the objects or the previous case's change queued; the zero below
        // depends on it.
        WillRender();
        c.same();
        EXPECT_EQ(0, Registry()->m_LayoutRebuildQueue->get_Count());
        c.changed();
        EXPECT_EQ(1, Registry()->m_LayoutRebuildQueue->get_Count());
    }
}
} // namespace
