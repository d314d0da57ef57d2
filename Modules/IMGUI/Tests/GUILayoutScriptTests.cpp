// Automatic layout of GUI code: the sizing and placing of layout trees (stacking, margins, stretching,
// rounding, options), recording and replay in GUI passes (a style's margin that outlives its Destroy), the
// laid-out controls, scroll groups and scroll areas, and the body of modal windows.

#include "Modules/IMGUI/Tests/IMGUITestSupport.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/RectOffset.h"
#include "ScriptAPI/IMGUI/AutoLayout.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUI.h"
#include "ScriptAPI/IMGUI/GUILayoutUtility.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "Tests/Support/ScriptExceptionCapture.h"

#include "Tarvik/Invoke.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// A namespace of its own: the script types named below would hide the engine's in the files compiled after it.
namespace layouttest
{
using ZorvaEngine::AutoLayout;
using ZorvaEngine::GUI;
using ZorvaEngine::GUIContent;
using ZorvaEngine::GUILayoutEntry;
using ZorvaEngine::GUILayoutGroup;
using ZorvaEngine::GUILayoutUtility;
using ZorvaEngine::GUIScrollGroup;
using ZorvaEngine::GUISkin;
using ZorvaEngine::GUIStyle;
using ZorvaEngine::GUIUtility;
using ZorvaEngine::LayoutOption;
using ZorvaEngine::LayoutOptions;
using ZorvaEngine::LayoutOptionType;
using ZorvaEngine::Rect;
using ZorvaEngine::ScrollViewState;
using ZorvaEngine::Vector2;
using scriptingtest::RaisedBy;

// A style with margins that does not stretch (so that only the weights a case gives stretch).
GUIStyle* MarginStyle(int32_t left, int32_t right, int32_t top = 0, int32_t bottom = 0)
{
    GUIStyle* style = Tarvik::New<GUIStyle>();
    style->set_stretchWidth(false);
    style->set_stretchHeight(false);
    // The getter returns a view of the style's own record, so setting the four sides through it
    // changes the style itself.
    ZorvaEngine::RectOffset* margin = style->get_margin();
    margin->set_left(left);
    margin->set_right(right);
    margin->set_top(top);
    margin->set_bottom(bottom);
    return style;
}

// What one child of a test row is built from. Equal minimum and maximum make a child of fixed
// width.
struct EntryLimits
{
    float minWidth, maxWidth;
    // Weight by which the child shares the surplus once the row is wider than all maximum widths
    // together; 0 takes no share.
    int32_t stretch;
    int32_t leftMargin, rightMargin;
    // False makes the child a spacer: it adds neither margin nor spacing of its own, and its
    // neighbours' margins still meet across it.
    bool joins;
};

struct PlacedX
{
    float x, width;
};

GUILayoutGroup* RowOf(const std::vector<EntryLimits>& limits, float spacing)
{
    // A new group stacks vertically, so a row has to switch that off.
    GUILayoutGroup* row = Tarvik::New<GUILayoutGroup>();
    row->stacksVertically = false;
    row->spacing = spacing;
    for (const EntryLimits& given : limits)
    {
        GUILayoutEntry* entry = Tarvik::New<GUILayoutEntry>(given.minWidth, given.maxWidth, 10.0f, 10.0f,
                                                            MarginStyle(given.leftMargin, given.rightMargin));
        // Stretch and margin joining are written after construction, since the style passed to the
        // constructor does not stretch.
        entry->stretchX = given.stretch;
        entry->joinsMargins = given.joins;
        row->Append(entry);
    }
    return row;
}

// Trees built by hand and measured without any GUI pass. Each axis is measured before it is
// placed, because placing shares out the limits that measuring has summed up from the children.
class GUILayoutTreeTest : public IMGUITest
{
};

TEST_F(GUILayoutTreeTest, ARowPlacesItsChildrenWithSpacingCollapsedMarginsStretchingAndRounding)
{
    struct Case
    {
        const char* what;
        std::vector<EntryLimits> entries;
        float spacing;
        float width;
        std::vector<PlacedX> expected;
    };
    // Between two children lies the spacing plus the larger of the facing margins: 50 + 2 + 10
    // puts the second entry at 62. With a spacer of 5 in between, the margins 10 and 4 still
    // collapse to 10, so the last entry starts at 50 + 5 + 10 = 65.
    const Case cases[] = {
        {"three 50-wide entries, spacing 4",
         {{50, 50, 0, 0, 0, true}, {50, 50, 0, 0, 0, true}, {50, 50, 0, 0, 0, true}},
         4,
         158,
         {{0, 50}, {54, 50}, {108, 50}}},
        {"facing margins 4 and 10 give spacing plus 10",
         {{50, 50, 0, 0, 4, true}, {50, 50, 0, 10, 0, true}},
         2,
         200,
         {{0, 50}, {62, 50}}},
        {"a spacer adds no margin and keeps the collapsing",
         {{50, 50, 0, 0, 10, true}, {5, 5, 0, 0, 0, false}, {50, 50, 0, 4, 0, true}},
         0,
         200,
         {{0, 50}, {50, 5}, {65, 50}}},
        {"between the totals every child takes lerp(min, max, t) with one t",
         {{20, 60, 0, 0, 0, true}, {40, 100, 0, 0, 0, true}},
         0,
         110,
         {{0, 40}, {40, 70}}},
        {"beyond the total maximum stretching children share the surplus by weight",
         {{20, 60, 1, 0, 0, true}, {40, 100, 3, 0, 0, true}},
         0,
         200,
         {{0, 70}, {70, 130}}},
        {"a flexible spacer takes nearly all surplus beside weight-1 entries",
         {{50, 50, 1, 0, 0, true}, {0, 0, 10000, 0, 0, false}, {50, 50, 1, 0, 0, true}},
         0,
         400,
         {{0, 50}, {50, 300}, {350, 50}}},
        {"a child computed at x 2.5 is placed at 2",
         {{2.5f, 2.5f, 0, 0, 0, true}, {10, 10, 0, 0, 0, true}},
         0,
         12.5f,
         {{0, 2}, {2, 10}}},
    };
    // For the lerp row the totals are 60 and 160, so a width of 110 gives t = 0.5 and widths 40
    // and 70. A width of 200 leaves a surplus of 40, split 1 to 3 into 10 and 30. Beside weight
    // 10000, an entry of weight 1 gets about 0.03 of the 300 to spare, which rounding removes.
    for (const Case& c : cases)
    {
        GUILayoutGroup* row = RowOf(c.entries, c.spacing);
        row->MeasureWidth();
        row->PlaceX(0, c.width);
        // An ASSERT, because the loop below indexes the expected list by the row's entry count.
        ASSERT_EQ(int32_t(c.expected.size()), row->entries->Count()) << c.what;
        for (int32_t i = 0; i < row->entries->Count(); ++i)
        {
            EXPECT_FLOAT_EQ(c.expected[i].x, (*row->entries)[i]->rect.m_XMin) << c.what << ", entry " << i;
            EXPECT_FLOAT_EQ(c.expected[i].width, (*row->entries)[i]->rect.m_Width) << c.what << ", entry " << i;
        }
    }

    // Measured: a spacer adds neither margin nor spacing to the total (50 + 3 + 5 + 10 + 50).
    GUILayoutGroup* row = RowOf({{50, 50, 0, 0, 10, true}, {5, 5, 0, 0, 0, false}, {50, 50, 0, 4, 0, true}}, 3);
    row->MeasureWidth();
    // Minimum and maximum agree because each child has equal limits.
    EXPECT_FLOAT_EQ(118, row->minWidth);
    EXPECT_FLOAT_EQ(118, row->maxWidth);
    // An empty group measures as its style's padding.
    GUILayoutGroup* empty = Tarvik::New<GUILayoutGroup>();
    GUIStyle* padded = MarginStyle(0, 0);
    // Left 3 and right 4 give the width 7; top 5 with an untouched bottom gives the height 5.
    padded->get_padding()->set_left(3);
    padded->get_padding()->set_right(4);
    padded->get_padding()->set_top(5);
    empty->set_style(padded);
    empty->MeasureWidth();
    empty->MeasureHeight();
    EXPECT_FLOAT_EQ(7, empty->minWidth);
    EXPECT_FLOAT_EQ(5, empty->maxHeight);
}

TEST_F(GUILayoutTreeTest, CrossAxisPlacementIsNotRoundedAndStretchingChildrenFillTheGroup)
{
    GUILayoutGroup* column = Tarvik::New<GUILayoutGroup>();
    GUILayoutEntry* fixed = Tarvik::New<GUILayoutEntry>(3.25f, 3.25f, 2.5f, 2.5f, MarginStyle(0, 0));
    GUILayoutEntry* stretching = Tarvik::New<GUILayoutEntry>(1.0f, 1.0f, 2.5f, 2.5f, MarginStyle(2, 3));
    // Set on this entry alone, so the column shows both behaviours side by side: one child keeps
    // its width, the other fills.
    stretching->stretchX = 1;
    column->Append(fixed);
    column->Append(stretching);
    column->MeasureWidth();
    // The widths are settled before the heights are measured, the same order the scroll group test
    // follows. The odd fractions show whether the cross axis gets rounded: it does not, and x
    // stays 1.5.
    column->PlaceX(1.5f, 20.5f);
    column->MeasureHeight();
    // Far more height than the 5 needed, but neither child stretches vertically, so the surplus
    // goes unused and both stay at their rounded 2.5.
    column->PlaceY(0, 100);
    EXPECT_FLOAT_EQ(1.5f, fixed->rect.m_XMin);
    EXPECT_FLOAT_EQ(3.25f, fixed->rect.m_Width);
    // The column took its children's outer margins (minimum 0 on the left, 0 on the right from the first).
    EXPECT_FLOAT_EQ(3.5f, stretching->rect.m_XMin);
    // The given width less the child's own margins: 20.5 - 2 - 3 = 15.5.
    EXPECT_FLOAT_EQ(15.5f, stretching->rect.m_Width);
    // The stacking axis rounds: 2.5 tall entries at y 0 and 2 (ties to even), 2 tall each.
    EXPECT_FLOAT_EQ(0, fixed->rect.m_YMin);
    EXPECT_FLOAT_EQ(2, fixed->rect.m_Height);
    EXPECT_FLOAT_EQ(2, stretching->rect.m_YMin);
}

TEST_F(GUILayoutTreeTest, GroupsHandTheirChildrenMarginsOutUnlessAnOptionOfTheOtherAxisIsGiven)
{
    struct Case
    {
        const char* what;
        bool vertical;
        LayoutOptionType option;
        // When false, the option type of the row is not used.
        bool optionGiven;
        // Exported margins (left/right for a column's width, top/bottom for a row's height) and the size.
        int32_t leading, trailing;
        float size;
    };
    // The child is 40 x 10 with margins 5, 7, 3 and 4. Handed out, they leave the column 40 wide
    // and the row 10 tall. Kept as padding they count towards the size: 40 + 5 + 7 = 52 and 10 + 3
    // + 4 = 17. The option that causes this is the one for the axis that is not being measured.
    const Case cases[] = {
        {"column, no option: left and right go out", true, LayoutOptionType::MinHeight, false, 5, 7, 40},
        {"column, a height option keeps them as padding", true, LayoutOptionType::MinHeight, true, 0, 0, 52},
        {"column, a width option does not keep them", true, LayoutOptionType::MinWidth, true, 5, 7, 40},
        {"row, no option: top and bottom go out", false, LayoutOptionType::MinWidth, false, 3, 4, 10},
        {"row, a width option keeps them as padding", false, LayoutOptionType::MaxWidth, true, 0, 0, 17},
        {"row, a height option does not keep them", false, LayoutOptionType::FixedHeight, true, 3, 4, 10},
    };
    for (const Case& c : cases)
    {
        GUILayoutGroup* group = Tarvik::New<GUILayoutGroup>();
        group->stacksVertically = c.vertical;
        group->Append(Tarvik::New<GUILayoutEntry>(40.0f, 40.0f, 10.0f, 10.0f, MarginStyle(5, 7, 3, 4)));
        if (c.optionGiven)
        {
            // Values that leave the measured axis free: a maximum of 1000, a minimum of 1.
            const float value = c.option == LayoutOptionType::MaxWidth ? 1000.0f : 1.0f;
            group->ApplyLayoutOptions(AutoLayout::Options({Tarvik::New<LayoutOption>(c.option, Tarvik::Box(value))}));
            // A fixed height of 1 would pin the very height this case measures. Clearing both
            // limits lets the child decide again, while the group still remembers that the option
            // was given.
            if (c.option == LayoutOptionType::FixedHeight)
                group->minHeight = group->maxHeight = 0;
        }
        if (c.vertical)
        {
            group->MeasureWidth();
            EXPECT_EQ(c.leading, group->ownLeftMargin) << c.what;
            EXPECT_EQ(c.trailing, group->ownRightMargin) << c.what;
            EXPECT_FLOAT_EQ(c.size, group->minWidth) << c.what;
        }
        else
        {
            group->MeasureHeight();
            EXPECT_EQ(c.leading, group->ownTopMargin) << c.what;
            EXPECT_EQ(c.trailing, group->ownBottomMargin) << c.what;
            // A row's height ignores its children's top and bottom margins.
            EXPECT_FLOAT_EQ(10, group->contentMinHeight) << c.what;
            // Unlike the content height, which stays 10, the group's own height includes margins
            // it kept as padding, so here the cases differ: 10 or 17.
            EXPECT_FLOAT_EQ(c.size, group->minHeight) << c.what;
        }
    }
}

TEST_F(GUILayoutTreeTest, OptionsApplyInOrderAndCheckTheirBoxedTypes)
{
    // Heights are 0 and the style neither stretches nor has margins, so what the checks see comes
    // from the two widths and the options.
    auto entryWith = [](float minW, float maxW, LayoutOptions* options)
    { return Tarvik::New<GUILayoutEntry>(minW, maxW, 0.0f, 0.0f, MarginStyle(0, 0), options); };
    // From 0 and 0, the minimum of 50 lifts the maximum along with it; the maximum of 30 that
    // follows pulls the minimum down again. The later option wins, so both end at 30.
    GUILayoutEntry* lowered = entryWith(0, 0, AutoLayout::Options({AutoLayout::MinWidthOption(50),
                                                                   Tarvik::New<LayoutOption>(LayoutOptionType::MaxWidth,
                                                                                             Tarvik::Box(30.0f))}));
    EXPECT_FLOAT_EQ(30, lowered->minWidth);
    EXPECT_FLOAT_EQ(30, lowered->maxWidth);
    // A minimum above the maximum raises it: limits 10 to 20 with a minimum of 40 become 40 to 40.
    GUILayoutEntry* raised = entryWith(10, 20, AutoLayout::Options({AutoLayout::MinWidthOption(40)}));
    EXPECT_FLOAT_EQ(40, raised->minWidth);
    EXPECT_FLOAT_EQ(40, raised->maxWidth);
    GUILayoutEntry* fixed = entryWith(1, 2, AutoLayout::Options({AutoLayout::StretchXOption(true),
                                                                 AutoLayout::WidthOption(25)}));
    EXPECT_FLOAT_EQ(25, fixed->minWidth);
    EXPECT_EQ(0, fixed->stretchX) << "a fixed width given later wins over the stretch";

    // Boxed values are unboxed by exact type, with no conversion: an int for a width and a float
    // for a stretch both raise.
    EXPECT_EQ("InvalidCastException",
              RaisedBy([&] {
                  entryWith(0, 0,
                            AutoLayout::Options({Tarvik::New<LayoutOption>(LayoutOptionType::FixedWidth,
                                                                           Tarvik::Box(int32_t(5)))}));
              }).className);
    EXPECT_EQ("InvalidCastException",
              RaisedBy([&] {
                  entryWith(0, 0,
                            AutoLayout::Options({Tarvik::New<LayoutOption>(LayoutOptionType::StretchX,
                                                                           Tarvik::Box(1.0f))}));
              }).className);
    // A null among the options is not skipped; applying it raises.
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { entryWith(0, 0, AutoLayout::Options({nullptr})); }).className);

    GUILayoutGroup* group = Tarvik::New<GUILayoutGroup>();
    // The gap is boxed as an int and ends up as the float spacing. It does not count as a width
    // option, so it does not change what the group does with its children's margins.
    group->ApplyLayoutOptions(
        AutoLayout::Options({Tarvik::New<LayoutOption>(LayoutOptionType::Gap, Tarvik::Box(int32_t(6)))}));
    EXPECT_FLOAT_EQ(6, group->spacing);
    EXPECT_FALSE(group->widthOptionGiven);
}

TEST_F(GUILayoutTreeTest, AScrollGroupAsksForAtMost32PointsAndShowsTheBarsItsContentNeeds)
{
    // The two bars get different thicknesses, 10 and 12, so a mix-up of the axes would show in the
    // view sizes.
    GUIStyle* barX = MarginStyle(0, 0);
    barX->set_fixedHeight(10);
    GUIStyle* barY = MarginStyle(0, 0);
    barY->set_fixedWidth(12);
    struct Case
    {
        float contentWidth, contentHeight;
        bool barXShown;
        float viewWidth, viewHeight;
    };
    // Area 100 x 100.
    const Case cases[] = {
        {80, 80, false, 100, 100},
        {200, 50, true, 200, 90},
        {50, 300, false, 88, 300},
        {200, 300, true, 200, 300},
    };
    // A view is as large as its content where that overflows, otherwise as large as the area less
    // the other bar. 200 x 50 shows the horizontal bar, which leaves 100 - 10 = 90 in height; 50 x
    // 300 needs the vertical one, which leaves 100 - 12 = 88 in width.
    for (const Case& c : cases)
    {
        GUIScrollGroup* scroll = Tarvik::New<GUIScrollGroup>();
        scroll->barStyleX = barX;
        scroll->barStyleY = barY;
        scroll->Append(Tarvik::New<GUILayoutEntry>(c.contentWidth, c.contentWidth, c.contentHeight, c.contentHeight,
                                                   MarginStyle(0, 0)));
        scroll->MeasureWidth();
        // The contents are all larger than 32, so each group asks for 32, while the full size of
        // the content survives in innerMinWidth.
        EXPECT_FLOAT_EQ(std::min(32.0f, c.contentWidth), scroll->minWidth) << c.contentWidth;
        EXPECT_FLOAT_EQ(c.contentWidth, scroll->innerMinWidth);
        // The width is placed before the height is measured, because whether the horizontal bar
        // shows depends on the width and its thickness then comes off the height.
        scroll->PlaceX(0, 100);
        scroll->MeasureHeight();
        EXPECT_FLOAT_EQ(std::min(32.0f, c.contentHeight), scroll->minHeight) << c.contentHeight;
        scroll->PlaceY(0, 100);
        EXPECT_EQ(c.barXShown, scroll->showsBarX) << c.contentWidth << " x " << c.contentHeight;
        EXPECT_FLOAT_EQ(c.viewWidth, scroll->viewWidth) << c.contentWidth << " x " << c.contentHeight;
        EXPECT_FLOAT_EQ(c.viewHeight, scroll->viewHeight) << c.contentWidth << " x " << c.contentHeight;
        // The group itself keeps the area it was given; only the view inside grows with the
        // content.
        EXPECT_FLOAT_EQ(100, scroll->rect.m_Width);
        EXPECT_FLOAT_EQ(100, scroll->rect.m_Height);
    }
}

// GUI passes of a layout-using receiver: the layout event records, the event after it replays.
class GUILayoutPassTest : public IMGUITest
{
protected:
    void SetUp() override
    {
        IMGUITest::SetUp();
        // A fixed screen size keeps the layouts independent of the display the tests run on.
        // TearDown puts the saved function back.
        GUILayoutUtility::s_ScreenSize = [] { return Vector2(800, 600); };
        m_Receiver = std::make_unique<imguitest::Receiver>("Layout");
        m_Receiver->layout = true;
        // The lambda holds this and reads m_Controls on each call, so a test can swap the controls
        // between two runs and keep the same receiver with its control ID list.
        m_Receiver->body = [this](GUIState&, int32_t layoutType)
        {
            GUIUtility::BeginGUI(0, 77, 1);
            if (m_Controls)
                m_Controls();
            GUIUtility::EndGUI(layoutType);
        };
        m_Receiver->Join();
    }
    void TearDown() override
    {
        // The receiver goes first, while the base fixture it was joined under still stands.
        m_Receiver.reset();
        GUILayoutUtility::s_ScreenSize = s_DefaultScreen;
        GUIUtility::set_hotControl(0);
        IMGUITest::TearDown();
    }
    // The type as script code sees it, for the pass that is running: the tests below compare it
    // with 8 for layout and 7 for repaint.
    static int32_t Type() { return int32_t(ZorvaEngine::Event::get_current()->get_type()); }
    // Returns the type the event has after the dispatch, so a test can tell from kUsed that a
    // control took it.
    int32_t Run(int32_t type, float x = 0, float y = 0, Vector2f delta = Vector2f(0, 0))
    {
        GUIEvent event = imguitest::MakeEvent(type, x, y);
        event.delta = delta;
        return Dispatch(event);
    }
    // Counts the control IDs requested with a hint in the receiver's list. A control that runs in
    // the layout and in the event pass shares one entry, so it counts once.
    int32_t CountHint(int32_t hint) const
    {
        int32_t count = 0;
        for (const auto& entry : m_Receiver->list.entries)
            count += entry.hint == hint ? 1 : 0;
        return count;
    }

    // Taken once during static initialization, before a SetUp can replace the function, so that
    // there is something to put back.
    static inline Vector2 (*s_DefaultScreen)() = GUILayoutUtility::s_ScreenSize;
    std::function<void()> m_Controls;
    std::unique_ptr<imguitest::Receiver> m_Receiver;
};

TEST_F(GUILayoutPassTest, TheLayoutEventRecordsAndTheNextEventReplaysTheRectangles)
{
    GUIStyle* style = MarginStyle(0, 0);
    // The layout pass adds the first three entries and the repaint the last three.
    std::vector<std::pair<int32_t, Rect>> seen;
    Rect lastInLayout;
    // The same requests run in both passes and in the same order. That is what makes replay work:
    // the repaint has no key for a rectangle and takes the next one recorded in the open group.
    m_Controls = [&]
    {
        AutoLayout::BeginFixedArea(Rect(10, 20, 400, 60));
        AutoLayout::BeginRow(nullptr);
        seen.emplace_back(Type(), GUILayoutUtility::RequestRect(100, 30, style, nullptr));
        if (Type() == 8)
            lastInLayout = GUILayoutUtility::LastRect();
        AutoLayout::FlexibleSpacer();
        seen.emplace_back(Type(), GUILayoutUtility::RequestRect(100, 30, style, nullptr));
        AutoLayout::EndRow();
        AutoLayout::Spacer(10);
        seen.emplace_back(Type(), GUILayoutUtility::RequestRect(50, 5, style, nullptr));
        // 40 is the 30-tall row plus the spacer of 10; the area's own y of 20 does not enter.
        if (Type() == 7)
        {
            EXPECT_FLOAT_EQ(40, GUILayoutUtility::LastRect().m_YMin);
            EXPECT_FLOAT_EQ(5, GUILayoutUtility::LastRect().m_Height);
        }
        AutoLayout::EndFixedArea();
    };
    Run(GUIEvent::kRepaint);
    ASSERT_EQ(6u, seen.size());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(8, seen[i].first);
        EXPECT_EQ(GUILayoutUtility::placeholderRect, seen[i].second) << "recording answers the placeholder";
    }
    EXPECT_EQ(Rect(0, 0, 1, 1), lastInLayout);
    // Local to the area: the flexible spacer puts the second button at the row's right edge; the spacer
    // stacks 10 under the row (30 tall) without margins.
    EXPECT_EQ(Rect(0, 0, 100, 30), seen[3].second);
    EXPECT_EQ(Rect(300, 0, 100, 30), seen[4].second);
    EXPECT_EQ(Rect(0, 40, 50, 5), seen[5].second);

    // One request more in the repaint than in the layout event.
    int extra = 0;
    std::string message;
    m_Controls = [&]
    {
        GUILayoutUtility::RequestRect(10, 10, style, nullptr);
        if (Type() == 7)
        {
            // Proves that the repaint branch ran; otherwise the empty message below would be the
            // only hint.
            extra = 1;
            // The layout pass recorded one entry and the request above has used it up, so both of
            // these raise. One supplies the message and the other the class name; the bar between
            // them lets the check pin the name to its start.
            message = RaisedBy([&] { GUILayoutUtility::RequestRect(10, 10, style, nullptr); }).message + "|" +
                      RaisedBy([&] { GUILayoutUtility::RequestRect(10, 10, style, nullptr); }).className;
        }
    };
    Run(GUIEvent::kRepaint);
    EXPECT_EQ(1, extra);
    // Entries count from 0, so entry 1 is the second request against a group holding one.
    EXPECT_NE(std::string::npos, message.find("entry 1 of a group of 1 entries in event type 7")) << message;
    EXPECT_NE(std::string::npos, message.find("|ArgumentException")) << message;
}

// A style's margin is a view of the style's own record: destroying the view frees nothing, and a pass still lays
// the style's controls out with that margin and draws them with the style.
TEST_F(GUILayoutPassTest, DestroyingAStylesMarginFreesNothingAndThePassStillLaysOutAndDrawsWithIt)
{
    GUIStyle* style = MarginStyle(0, 10);
    GUIStyle* next = MarginStyle(4, 0);
    ZorvaEngine::RectOffset* margin = style->get_margin();
    void* block = margin->m_OffsetPtr;
    // Destroyed twice in a row: the view does not own the block, so after both calls the pointer
    // is unchanged and the margin of 10 can still be read.
    margin->Destroy();
    margin->Destroy();
    EXPECT_EQ(block, margin->m_OffsetPtr);
    EXPECT_EQ(10, margin->get_right());

    // Written in both passes, so after the run it holds the repaint's rectangle: 50 wide plus the
    // margin of 10 makes x 60.
    Rect second;
    m_Controls = [&]
    {
        AutoLayout::BeginFixedArea(Rect(10, 20, 400, 60));
        AutoLayout::BeginRow(nullptr);
        const Rect first = GUILayoutUtility::RequestRect(50, 10, style, nullptr);
        second = GUILayoutUtility::RequestRect(50, 10, next, nullptr);
        // Drawing waits for the repaint, because the layout pass has only placeholder rectangles.
        if (Type() == 7)
        {
            GUI::DrawBox(first, GUIContent::get_Empty(), style);
            GUI::DrawBox(second, GUIContent::get_Empty(), next);
        }
        AutoLayout::EndRow();
        AutoLayout::EndFixedArea();
    };
    Run(GUIEvent::kRepaint);
    EXPECT_FLOAT_EQ(60, second.m_XMin) << "the larger of the facing margins 10 and 4 between the two";
    EXPECT_EQ(10, style->get_margin()->get_right());
}

TEST_F(GUILayoutPassTest, ClosingWithoutAGroupLogsAndRowsWithoutStyleDrawNoBox)
{
    m_Controls = [&]
    {
        AutoLayout::BeginRow(nullptr);
        AutoLayout::EndRow();
        // The first closes the receiver's top level: nothing is open for the second.
        if (Type() == 8)
        {
            // Done in the layout event alone, so the single log line expected below cannot come
            // from the repaint as well.
            GUILayoutUtility::CloseGroup();
            GUILayoutUtility::CloseGroup();
        }
    };
    Run(GUIEvent::kRepaint);
    EXPECT_EQ(1, m_Log->Count("none is open")) << m_Log->Console();
    // A box requests a control ID with its hint, so an empty count shows that the row without a
    // style drew none.
    EXPECT_EQ(0, CountHint(GUI::boxHint));

    GUIStyle* boxed = MarginStyle(0, 0);
    m_Controls = [&]
    {
        AutoLayout::BeginRow(boxed, nullptr);
        AutoLayout::EndRow();
    };
    Run(GUIEvent::kRepaint);
    // The row is drawn in the layout and the repaint pass, yet counts once because both share the
    // entry.
    EXPECT_EQ(1, CountHint(GUI::boxHint));
}

TEST_F(GUILayoutPassTest, ScrollAreasShowTheBarsTheirContentNeedsAndTakeSevenIDs)
{
    // Filled by the first run inside the loop and used again by the two parts after it, which
    // therefore need that loop to have run.
    GUISkin* skin = nullptr;
    GUIStyle* barX = nullptr;
    GUIStyle* barY = nullptr;
    struct Case
    {
        float contentWidth, contentHeight;
        bool emptyStyles;
        Vector2 given;
        Vector2 answered;
        // Checked only in the row with real bar styles; the rows with empty styles leave the loop
        // before it is read.
        Vector2 visible;
    };
    // Area 100 x 100, bars 10 wide.
    const Case cases[] = {
        {80, 80, false, {30, 30}, {0, 0}, {100, 100}},
        {80, 80, true, {-5, 30}, {0, 0}, {100, 100}},
        {150, 95, true, {70, 30}, {50, 0}, {90, 90}},
        {95, 150, true, {30, 70}, {0, 50}, {90, 90}},
        {150, 50, true, {30, 0}, {30, 0}, {100, 90}},
        {50, 150, true, {0, 30}, {0, 30}, {90, 100}},
    };
    // The answer is clamped to what the content leaves to scroll. Content 80 wide fits in 100, so
    // 30 and -5 both become 0; with 150 wide the limit is 150 - 100 = 50, so 70 becomes 50 and 30
    // stays.
    for (const Case& c : cases)
    {
        Vector2 answered;
        Rect visible;
        m_Controls = [&]
        {
            // The active skin is fetched inside the pass and only once; the bar thickness of 10 is
            // set on the skin's own styles.
            if (skin == nullptr)
            {
                skin = GUI::get_activeSkin();
                barX = skin->get_hScrollbarStyle();
                barX->set_fixedHeight(10);
                barY = skin->get_vScrollbarStyle();
                barY->set_fixedWidth(10);
            }
            GUIStyle* empty = GUIStyle::get_Empty();
            answered = GUI::BeginScrollArea(Rect(0, 0, 100, 100), c.given, Rect(0, 0, c.contentWidth, c.contentHeight),
                                            false, false, c.emptyStyles ? empty : barX, c.emptyStyles ? empty : barY,
                                            empty);
            // The empty-style cases measure with the skin's bar sizes through the state.
            visible = (*GUI::scrollAreaStack)[GUI::scrollAreaStack->Count() - 1]->visibleArea;
            // The visible area is read before this call, while the area is still on top of the
            // stack.
            GUI::EndScrollArea(true);
        };
        if (c.emptyStyles)
        {
            // Empty bar styles have no size: the visible area keeps the area's size; check the answer only.
            Run(GUIEvent::kMouseMove);
            EXPECT_FLOAT_EQ(c.answered.x, answered.x) << c.contentWidth << " x " << c.contentHeight;
            EXPECT_FLOAT_EQ(c.answered.y, answered.y) << c.contentWidth << " x " << c.contentHeight;
            continue;
        }
        Run(GUIEvent::kMouseMove);
        EXPECT_FLOAT_EQ(c.answered.x, answered.x);
        EXPECT_FLOAT_EQ(c.answered.y, answered.y);
        EXPECT_FLOAT_EQ(c.visible.x, visible.m_Width);
        EXPECT_FLOAT_EQ(c.visible.y, visible.m_Height);
    }

    // With the skin's sized bars: the horizontal bar makes a 95-tall content too tall, and the reverse.
    struct Bars
    {
        float contentWidth, contentHeight;
        Vector2 visible;
    };
    // 150 x 95 overflows in width; the bar for that leaves 90 in height, too little for 95, so the
    // second bar appears and takes 10 from the width. With 150 x 50 the content still fits in 90
    // and one bar is enough, which gives 100 x 90.
    for (const Bars& b : {Bars{150, 95, {90, 90}}, Bars{95, 150, {90, 90}}, Bars{150, 50, {100, 90}},
                          Bars{50, 150, {90, 100}}})
    {
        Rect visible;
        m_Controls = [&]
        {
            GUI::BeginScrollArea(Rect(0, 0, 100, 100), Vector2(0, 0), Rect(0, 0, b.contentWidth, b.contentHeight),
                                 false, false, barX, barY, GUIStyle::get_Empty());
            visible = (*GUI::scrollAreaStack)[GUI::scrollAreaStack->Count() - 1]->visibleArea;
            GUI::EndScrollArea(true);
        };
        Run(GUIEvent::kMouseMove);
        EXPECT_FLOAT_EQ(b.visible.x, visible.m_Width) << b.contentWidth << " x " << b.contentHeight;
        EXPECT_FLOAT_EQ(b.visible.y, visible.m_Height) << b.contentWidth << " x " << b.contentHeight;
    }

    // A layout event: seven IDs in order, the position unchanged, the clip's offset rounded to even.
    m_Receiver->list.entries.clear_dealloc();
    Vector2 inLayout;
    Rect clipVisible;
    m_Controls = [&]
    {
        // A position of 1000 lies far beyond the content, and in a layout event it has to come
        // back unclamped.
        inLayout = GUI::BeginScrollArea(Rect(0, 0, 100, 100), Vector2(1000, 2.5f), Rect(0, 0, 100, 300), false,
                                        false, barX, barY, GUIStyle::get_Empty());
        clipVisible = ZorvaEngine::GUIClip::get_visibleRect();
        GUI::EndScrollArea(true);
    };
    // Without the extra layout pass the body runs once, for the layout event that is sent itself.
    m_Receiver->layout = false;
    Run(GUIEvent::kLayout);
    EXPECT_FLOAT_EQ(1000, inLayout.x);
    EXPECT_FLOAT_EQ(2.5f, inLayout.y);
    EXPECT_FLOAT_EQ(2, clipVisible.m_YMin) << "a position of 2.5 pushes the offset -2";
    // One ID for the area, then a slider and two hold buttons for each of the two bars: 1 + 3 + 3
    // = 7. A layout event has to request them too, or the IDs of controls further down would
    // differ between passes.
    const std::vector<int32_t> hints = {GUI::scrollAreaHint, GUI::sliderHint,     GUI::holdButtonHint,
                                        GUI::holdButtonHint, GUI::sliderHint,     GUI::holdButtonHint,
                                        GUI::holdButtonHint};
    ASSERT_EQ(hints.size(), m_Receiver->list.entries.size());
    for (size_t i = 0; i < hints.size(); ++i)
        EXPECT_EQ(hints[i], m_Receiver->list.entries[i].hint) << i;
}

TEST_F(GUILayoutPassTest, TheWheelMovesTheAreaAndTheNextBeginAnswersTheMovedPosition)
{
    m_Receiver->layout = false;
    Vector2 answered;
    m_Controls = [&]
    {
        // The caller passes (0, 0) each time and drops the answer, so any other position seen here
        // was kept by the GUI between events.
        answered = GUI::BeginScrollArea(Rect(0, 0, 100, 100), Vector2(0, 0), Rect(0, 0, 100, 300), false, false,
                                        GUIStyle::get_Empty(), GUIStyle::get_Empty(), GUIStyle::get_Empty());
        GUI::EndScrollArea(true);
    };
    // The area takes the wheel event. A delta of 1.5 moves it by 30, which is 20 points per unit
    // and well inside the 200 the content leaves to scroll.
    EXPECT_EQ(GUIEvent::kUsed, Run(GUIEvent::kScrollWheel, 50, 50, Vector2f(0, 1.5f)));
    Run(GUIEvent::kLayout);
    EXPECT_FLOAT_EQ(30, answered.y) << "the caller passed 0";
    EXPECT_FLOAT_EQ(0, answered.x);
    // Outside the area the wheel is left alone.
    EXPECT_EQ(GUIEvent::kScrollWheel, Run(GUIEvent::kScrollWheel, 150, 50, Vector2f(0, 1)));
    Run(GUIEvent::kLayout);
    // The 30 from before is not answered again either: a moved position is handed over once, and
    // after that the caller's value counts.
    EXPECT_FLOAT_EQ(0, answered.y);
}

TEST_F(GUILayoutPassTest, AnAutomaticScrollAreaHandsOnItsContentsViewRectangle)
{
    GUIStyle* style = MarginStyle(0, 0);
    Rect content;
    m_Controls = [&]
    {
        AutoLayout::BeginFixedArea(Rect(0, 0, 100, 100));
        GUIStyle* barX = MarginStyle(0, 0);
        barX->set_fixedHeight(10);
        AutoLayout::BeginScrollArea(Vector2(0, 0), false, false, barX, GUIStyle::get_Empty(), GUIStyle::get_Empty(),
                                    nullptr);
        GUILayoutUtility::RequestRect(200, 300, style, nullptr);
        // Read while the area is open, and in both passes; the repaint runs last, so its rectangle
        // is the one checked. The request of 200 x 300 overflows the area both ways, so the view
        // takes the content's full size.
        content = (*GUI::scrollAreaStack)[GUI::scrollAreaStack->Count() - 1]->contentRect;
        AutoLayout::EndScrollArea();
        AutoLayout::EndFixedArea();
    };
    Run(GUIEvent::kRepaint);
    EXPECT_EQ(Rect(0, 0, 200, 300), content);
}

TEST_F(GUILayoutPassTest, AWindowBodyLaysItsContentOutAtTheForcedSizeWithTheWindowsSkin)
{
    m_Receiver->layout = false;
    GUISkin* windowSkin = Tarvik::New<GUISkin>();
    GUISkin* seenSkin = nullptr;
    GUISkin* afterSkin = nullptr;
    GUISkin* before = nullptr;
    bool raise = false;
    // The delegate made by NewWindowFunction ends up here, so the lambda can look at the skin from
    // inside the window and fail on demand.
    imguitest::Steer().windowBody = [&](int32_t)
    {
        seenSkin = GUI::get_activeSkin();
        GUILayoutUtility::RequestRect(10, 10, MarginStyle(0, 0), nullptr);
        if (raise)
            Tarvik::Throw<Tarvik::InvalidOperationException>(Tarvik::String::New("window failed"));
    };
    auto* function = ZorvaEngine::FromScriptingObject<GUI::WindowFunction>(imguitest::NewWindowFunction());
    m_Controls = [&]
    {
        before = GUI::get_activeSkin();
        // RaisedBy catches what the body throws, so the pass goes on and the skin left behind can
        // be read on the next line.
        RaisedBy([&] { GUI::CallWindowDelegate(function, 5, 77, windowSkin, 1, 120, 80, MarginStyle(0, 0)); });
        afterSkin = GUI::get_activeSkin();
    };
    Run(GUIEvent::kLayout);
    EXPECT_EQ(windowSkin, seenSkin);
    // After a body that returns, the skin that was active before the window is back.
    EXPECT_EQ(before, afterSkin);
    ZorvaEngine::LayoutState* state = nullptr;
    // The window's layout is stored under its ID, 5. An ASSERT, because the checks below follow
    // the pointer it fills in.
    ASSERT_TRUE(GUILayoutUtility::windowStates->TryGetValue(5, state));
    EXPECT_EQ(5, state->openGroup->windowId);
    // The group has the size passed to the call, 120 x 80, although its one entry only asks for 10
    // x 10.
    EXPECT_FLOAT_EQ(120, state->openGroup->rect.m_Width);
    EXPECT_FLOAT_EQ(80, state->openGroup->rect.m_Height);
    EXPECT_EQ(1, state->openGroup->entries->Count());

    raise = true;
    Run(GUIEvent::kLayout);
    EXPECT_EQ(windowSkin, afterSkin) << "a body that throws leaves the window's skin";

    m_Controls = [&]
    {
        GUI::ShowModalWindow(1, Rect(0, 0, 50, 50), function, imguitest::Text("one"), GUIStyle::get_Empty());
        GUI::ShowModalWindow(2, Rect(0, 0, 50, 50), function, imguitest::Text("two"), GUIStyle::get_Empty());
    };
    // The receiver runs without a layout pass here, so the controls run once and the second modal
    // window logs one line.
    Run(GUIEvent::kRepaint);
    EXPECT_EQ(1, m_Log->Count("You cannot show two modal windows at once")) << m_Log->Console();
    // Destroyed last, since the passes above still use the skin.
    ZorvaEngine::Object::DestroyImmediate(windowSkin);
}
} // namespace layouttest
