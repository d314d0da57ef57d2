// Scroll rects: small content counts as view-sized, elastic drags stretch and spring back, inertia decays,
// clamped wheel steps stop at the edge, a one-axis rect turns the wheel, normalized positions move the
// content and the bars, and bars that expand the viewport hide and give their room.

#include "packages/ui/Tests/ScrollRectSupport.h"

#include "ScriptAPI/Core/Mathf.h"

#include <cmath>
#include <limits>

namespace
{
using ZorvaEngine::Vector2;
using ZorvaEngine::UI::ScrollRect;

// The 50 x 50 content is smaller than the 100 x 100 view, so it is measured as if it were
// view-sized, with the added room on the sides away from its pivot. With nothing hidden there is
// no range to divide by, and the normalized position is 0 or 1 depending on which side the widened
// box sticks out.
TEST_F(ScrollRectTest, SmallContentCannotBeScrolledClampedAndReadsItsEndByItsPivot)
{
    struct Case
    {
        Vector2 pivot;
        float normalized;
    };
    ZorvaEngine::UI::EventSystem* system = NewEventSystem();
    // With pivot (0, 0) the widened box spans 0..100 against a view of -50..50 and reads 0; with
    // pivot (1, 1) it spans -100..0 and reads 1. NewScrollRect replaces m_Content, so ContentAt
    // reads the content built in the same pass.
    for (const Case& c : {Case{Vector2(0, 0), 0.0f}, Case{Vector2(1, 1), 1.0f}})
    {
        SCOPED_TRACE(c.normalized);
        ScrollRect* rect = NewScrollRect(Vector2(50, 50));
        rect->set_movementType(ScrollRect::MovementType::Clamped);
        RectOf(m_Content)->set_pivot(c.pivot);
        // The content's pivot is at the view's centre: a view-sized box placed by it starts or ends there.
        EXPECT_FLOAT_EQ(c.normalized, rect->get_horizontalNormalizedPosition());
        EXPECT_FLOAT_EQ(c.normalized, rect->get_verticalNormalizedPosition());

        // Clamped, the box is pulled into the view: the content rests in the view's corner by its pivot.
        LateFrame(rect, 0.02);
        // Pulling 0..100 back onto -50..50 shifts the content by -50 on both axes; pulling -100..0
        // back shifts it by +50.
        const Vector2 start = ContentAt();
        EXPECT_EQ(c.normalized == 0.0f ? Vector2(-50, -50) : Vector2(50, 50), start);

        auto* wheel = PointerAt(system, Vector2(200, 150));
        // The wheel and then the drag push along both axes, by 30 and by 40 units. The widened box
        // exactly matches the view, so the clamp cancels the whole step and the positions compare
        // equal without a tolerance.
        wheel->scrollDelta = Vector2(30, -30);
        rect->OnScroll(wheel);
        EXPECT_EQ(start, ContentAt());

        rect->OnBeginDrag(PointerAt(system, Vector2(200, 150)));
        rect->OnDrag(PointerAt(system, Vector2(240, 110)));
        rect->OnEndDrag(PointerAt(system, Vector2(240, 110)));
        LateFrame(rect, 0.02);
        EXPECT_EQ(start, ContentAt()) << "clamped at both edges at once";
    }
}

// Both cases make the same drag, but the second turns the wheel before the late update. A frame
// with a wheel step springs back with a smooth time of 0.3 instead of 0.1, so the spring fights
// the wheel less.
TEST_F(ScrollRectTest, AnElasticDragPastTheEdgeStretchesByTheRubberBandAndSpringsBack)
{
    ZorvaEngine::UI::EventSystem* system = NewEventSystem();
    struct Case
    {
        bool wheelFrame;
        float smoothTime;
    };
    for (const Case& c : {Case{false, 0.1f}, Case{true, 0.3f}})
    {
        SCOPED_TRACE(c.wheelFrame);
        ScrollRect* rect = NewScrollRect(Vector2(100, 300));
        rect->set_inertia(false);
        // Up 200 when the content can only go up 100: 100 over the edge.
        rect->OnBeginDrag(PointerAt(system, Vector2(200, 150)));
        rect->OnDrag(PointerAt(system, Vector2(200, 350)));
        // The overshoot of 100 is damped against the view height of 100: 1 - 1 / 1.55 = 0.3548, or
        // 35.48 units, so the content stands at about 135.48. The stretch nears the view's height
        // but cannot reach it, however far the pointer goes.
        const float rubber = (1.0f - 1.0f / (100.0f * 0.55f / 100.0f + 1.0f)) * 100.0f;
        EXPECT_NEAR(100.0f + rubber, ContentAt().y, 1e-3f);
        EXPECT_LT(rubber, 100.0f);
        rect->OnEndDrag(PointerAt(system, Vector2(200, 350)));

        float from = ContentAt().y;
        if (c.wheelFrame)
        {
            auto* wheel = PointerAt(system, Vector2(200, 150));
            wheel->scrollDelta = Vector2(0, 1);
            rect->OnScroll(wheel);
            // The step is taken from the stretched position and is not rubber-banded again: 135.48
            // - 1 = 134.48. The spring has to be computed from here, not from where the drag
            // ended.
            from = ContentAt().y;
            EXPECT_NEAR(100.0f + rubber - 1.0f, from, 1e-3f) << "a wheel step down";
        }
        float speed = 0.0f;
        // One damping step from rest, with no speed limit. The 0.02 must equal the seconds given
        // to LateFrame, or the two steps would differ.
        const float expected = ZorvaEngine::Mathf::SmoothDamp(from, 100.0f, speed, c.smoothTime,
                                                              std::numeric_limits<float>::infinity(), 0.02f);
        LateFrame(rect, 0.02);
        EXPECT_NEAR(expected, ContentAt().y, 1e-3f);
        // Two more seconds, many times either smooth time. The speed must then be exactly zero,
        // not merely small, so that the content really rests.
        for (int i = 0; i < 100; ++i)
            LateFrame(rect, 0.02);
        EXPECT_NEAR(100.0f, ContentAt().y, 0.01f) << "back at the edge";
        EXPECT_EQ(Vector2(0, 0), rect->get_velocity());
    }
}

// The speed is multiplied by 0.135 raised to the frame's seconds, so the decay over a second does
// not depend on the frame rate: four frames of 0.25 s take 1000 through about 606, 367 and 223 to
// 135.
TEST_F(ScrollRectTest, InertiaKeepsTheRateOfItsSpeedPerSecondAndSnapsToZeroBelowOneUnit)
{
    // The content is this tall so that a few hundred units of travel stay far from an edge, where
    // the elastic spring would take over from the inertia.
    ScrollRect* rect = NewScrollRect(Vector2(100, 100000));
    LateFrame(rect, 0.25);
    rect->set_velocity(Vector2(0, 1000));
    float moved = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        const float before = ContentAt().y;
        LateFrame(rect, 0.25);
        moved += ContentAt().y - before;
    }
    EXPECT_NEAR(135.0f, rect->get_velocity().y, 0.05f) << "13.5 % after one second";
    EXPECT_GT(moved, 135.0f);

    rect->set_velocity(Vector2(0, 1.2f));
    const Vector2 before = ContentAt();
    // The decayed speed is about 1.2 x 0.8185 = 0.98. It is set to zero before it is applied, so
    // the content must not move at all in this frame.
    LateFrame(rect, 0.1);
    EXPECT_EQ(0.0f, rect->get_velocity().y) << "1.2 x 0.135^0.1 is below 1";
    EXPECT_EQ(before, ContentAt());

    rect->set_inertia(false);
    rect->set_velocity(Vector2(0, 500));
    // With inertia off the late update drops the speed before using it, so even 500 units per
    // second gives no movement.
    LateFrame(rect, 0.1);
    EXPECT_EQ(0.0f, rect->get_velocity().y) << "no inertia: stops at once";
    EXPECT_EQ(before, ContentAt());
}

TEST_F(ScrollRectTest, ADragGivesUnrestrictedContentASpeedThatCarriesItPastTheEdgeWithoutASpringBack)
{
    ZorvaEngine::UI::EventSystem* system = NewEventSystem();
    ScrollRect* rect = NewScrollRect(Vector2(100, 300));
    rect->set_movementType(ScrollRect::MovementType::Unrestricted);
    LateFrame(rect, 0.02);
    rect->OnInitializePotentialDrag(PointerAt(system, Vector2(200, 150)));
    rect->OnBeginDrag(PointerAt(system, Vector2(200, 150)));
    // 10 pixels up a frame: 500 units per second, taken up by a tenth of the difference per 0.01 s of frame.
    for (int i = 1; i <= 10; ++i)
    {
        rect->OnDrag(PointerAt(system, Vector2(200, 150.0f + 10.0f * float(i))));
        // The speed is measured in the late update from how far the content moved, so each drag
        // event gets its own frame. A frame of 0.02 s takes up a fifth of the difference to 500:
        // 100, 180, 244 and so on, up to 500 x (1 - 0.8^10), about 446, after ten frames.
        LateFrame(rect, 0.02);
    }
    EXPECT_FLOAT_EQ(100.0f, ContentAt().y) << "up to the edge, no rubber band";
    const float speed = rect->get_velocity().y;
    EXPECT_GT(speed, 400.0f);
    EXPECT_LT(speed, 500.0f);
    rect->OnEndDrag(PointerAt(system, Vector2(200, 250)));
    LateFrame(rect, 0.02);
    EXPECT_GT(ContentAt().y, 100.0f) << "carried on past the edge";
    EXPECT_LT(rect->get_velocity().y, speed);
    // Six seconds of frames. From about 446 the speed falls below 1 after roughly three seconds
    // and snaps to zero, so the loop leaves ample margin.
    for (int i = 0; i < 300; ++i)
        LateFrame(rect, 0.02);
    EXPECT_EQ(0.0f, rect->get_velocity().y);
    EXPECT_GT(ContentAt().y, 150.0f) << "no spring back";

    // A new press stops it at once.
    rect->set_velocity(Vector2(0, 300));
    // The speed is cleared here, before any OnBeginDrag, so a press without movement is enough to
    // stop the content.
    rect->OnInitializePotentialDrag(PointerAt(system, Vector2(200, 150)));
    EXPECT_EQ(Vector2(0, 0), rect->get_velocity());
}

// Content of 300 x 300 has 100 units hidden on either side of each axis. OnScroll moves the
// content itself, so no late frame is needed, and an elastic rect takes the whole step without a
// rubber band: 90 + 30 = 120.
TEST_F(ScrollRectTest, WheelStepsStopAtTheEdgeWhenClampedAndTurnOnAOneAxisRect)
{
    ZorvaEngine::UI::EventSystem* system = NewEventSystem();
    struct Case
    {
        const char* name;
        bool horizontal;
        ScrollRect::MovementType movement;
        Vector2 start;
        Vector2 wheel;
        Vector2 expected;
    };
    // The wheel's y is negated while its x is taken as it is: on a vertical rect (20, 3) gives +20
    // and (2, 5) gives -5. The smaller component is dropped, not added.
    const Case cases[] = {
        // The top edge allows 100 up: 90 + 30 stops at 100.
        {"clamped at the edge", true, ScrollRect::MovementType::Clamped, Vector2(0, 90), Vector2(0, -30),
         Vector2(0, 100)},
        {"elastic passes the edge", true, ScrollRect::MovementType::Elastic, Vector2(0, 90), Vector2(0, -30),
         Vector2(0, 120)},
        {"sensitivity 1, wheel up moves the content down", true, ScrollRect::MovementType::Clamped, Vector2(0, 0),
         Vector2(0, 10), Vector2(0, -10)},
        // Vertical only: the larger horizontal component becomes the vertical step.
        {"mostly horizontal on a vertical rect", false, ScrollRect::MovementType::Elastic, Vector2(0, 0),
         Vector2(20, 3), Vector2(0, 20)},
        {"mostly vertical on a vertical rect", false, ScrollRect::MovementType::Elastic, Vector2(0, 0), Vector2(2, 5),
         Vector2(0, -5)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScrollRect* rect = NewScrollRect(Vector2(300, 300));
        rect->set_movementType(c.movement);
        rect->set_horizontal(c.horizontal);
        RectOf(m_Content)->set_anchoredPosition(c.start);
        auto* wheel = PointerAt(system, Vector2(200, 150));
        wheel->scrollDelta = c.wheel;
        rect->OnScroll(wheel);
        EXPECT_EQ(c.expected, ContentAt());
    }
}

// The listener is a plain function without state, so the count lives outside the fixture and has
// to be reset before it is used.
int s_ValueChanges = 0;
void CountChange(Vector2)
{
    ++s_ValueChanges;
}

TEST_F(ScrollRectTest, NormalizedPositionsMoveTheContentAndTheBarsFollowOnlyOnAChange)
{
    ScrollRect* rect = NewScrollRect(Vector2(100, 300));
    ZorvaEngine::UI::Scrollbar* bar =
        NewControl<ZorvaEngine::UI::Scrollbar>("bar", CanvasObject(), Vector2(150, 0), Vector2(20, 100));
    bar->set_direction(ZorvaEngine::UI::Scrollbar::Direction::BottomToTop);
    rect->set_verticalScrollbar(bar);
    using Callback = ScrollRect::ScrollRectEvent::Callback;
    rect->get_onValueChanged()->AddListener(Callback::Create<Callback>(&CountChange));
    s_ValueChanges = 0;
    EXPECT_FLOAT_EQ(0.5f, rect->get_verticalNormalizedPosition());

    // 0.00004 of the 200 hidden units is under 0.01: nothing moves and the speed stays.
    rect->set_velocity(Vector2(0, 50));
    rect->set_verticalNormalizedPosition(0.50004f);
    EXPECT_EQ(Vector2(0, 0), ContentAt());
    EXPECT_EQ(50.0f, rect->get_velocity().y);

    rect->set_verticalNormalizedPosition(0.75f);
    EXPECT_FLOAT_EQ(-50.0f, ContentAt().y);
    EXPECT_EQ(0.0f, rect->get_velocity().y);
    EXPECT_FLOAT_EQ(0.75f, rect->get_verticalNormalizedPosition());

    // The bar can report back to the rect, yet the move must count as one change. The second late
    // update finds the position as it was and sends nothing.
    LateFrame(rect, 0.02);
    EXPECT_EQ(1, s_ValueChanges);
    EXPECT_FLOAT_EQ(0.75f, bar->get_value());
    EXPECT_FLOAT_EQ(1.0f / 3.0f, bar->get_size()) << "100 of 300 units seen";
    LateFrame(rect, 0.02);
    EXPECT_EQ(1, s_ValueChanges) << "nothing changed";

    // The bar drives the content back.
    bar->set_value(0.0f);
    // Checked without a frame in between: the bar moves the content at once.
    EXPECT_FLOAT_EQ(100.0f, ContentAt().y);
    EXPECT_FLOAT_EQ(0.0f, rect->get_verticalNormalizedPosition());

    // Taken off the bar, the rect no longer follows it.
    rect->set_verticalScrollbar(nullptr);
    bar->set_value(1.0f);
    EXPECT_FLOAT_EQ(100.0f, ContentAt().y);
}

// Content of 150 x 400 in a 200 x 200 view overflows vertically but not horizontally. The vertical
// bar takes its width of 20 plus 4 of spacing, leaving 176, which is still wider than 150, so
// showing it does not call for the horizontal bar.
TEST_F(ScrollRectTest, BarsThatExpandTheViewportHideWithoutOverflowAndGiveTheirRoom)
{
    using Visibility = ScrollRect::ScrollbarVisibility;
    struct Case
    {
        const char* name;
        bool playing;
        Visibility visibility;
        float viewWidth;
        bool horizontalActive;
        bool verticalActive;
    };
    const Case cases[] = {
        {"expand: the view shrinks by the bar and spacing", true, Visibility::AutoHideAndExpandViewport, 200 - 24,
         false, true},
        {"auto-hide keeps the view", true, Visibility::AutoHide, 200, false, true},
        {"permanent shows both", true, Visibility::Permanent, 200, true, true},
        {"outside play both count as needed", false, Visibility::AutoHide, 200, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The fixture's SetUp turns playing on, so the case sets its own state before the rect is
        // built; TearDown turns it off again.
        SetIsWorldPlaying(c.playing);
        ScrollRect* rect = NewScrollRect(Vector2(150, 400), Vector2(200, 200));
        ZorvaEngine::GameObject* scroll = rect->get_gameObject();
        ZorvaEngine::UI::Scrollbar* hBar =
            NewControl<ZorvaEngine::UI::Scrollbar>("hbar", scroll, Vector2(0, -90), Vector2(200, 20));
        ZorvaEngine::UI::Scrollbar* vBar =
            NewControl<ZorvaEngine::UI::Scrollbar>("vbar", scroll, Vector2(90, 0), Vector2(20, 200));
        rect->set_horizontalScrollbar(hBar);
        rect->set_verticalScrollbar(vBar);
        rect->set_horizontalScrollbarSpacing(4);
        rect->set_verticalScrollbarSpacing(4);
        rect->set_horizontalScrollbarVisibility(c.visibility);
        rect->set_verticalScrollbarVisibility(c.visibility);
        WillRender();
        LateFrame(rect, 0.02);
        EXPECT_FLOAT_EQ(c.viewWidth, rect->get_viewport()->get_rect().get_width());
        EXPECT_FLOAT_EQ(200.0f, rect->get_viewport()->get_rect().get_height());
        EXPECT_EQ(c.horizontalActive, hBar->get_gameObject()->get_activeSelf());
        EXPECT_EQ(c.verticalActive, vBar->get_gameObject()->get_activeSelf());
        if (c.visibility == Visibility::AutoHideAndExpandViewport)
        {
            // In expand mode the rect also drives the bar's own transform: created 200 high, the
            // bar ends with a size delta of 0, its length coming from its anchors.
            EXPECT_FLOAT_EQ(0.0f, RectOf(vBar->get_gameObject())->get_sizeDelta().y)
                << "no horizontal bar to leave room for";
        }
        hBar->get_gameObject()->SetActive(true);
    }
}

TEST_F(ScrollRectTest, AViewportSetAfterTheFirstUseIsNotTakenAndNoContentMeansNoWork)
{
    ScrollRect* rect = NewScrollRect(Vector2(100, 300));
    ZorvaEngine::RectTransform* first = rect->get_viewport();
    // Reading the position is the first use: it settles which rectangle the content is measured
    // against, and the later set_viewport does not change that.
    EXPECT_FLOAT_EQ(0.5f, rect->get_verticalNormalizedPosition());
    ZorvaEngine::GameObject* other = UIObject("other", rect->get_gameObject(), Vector2(10, 10));
    rect->set_viewport(RectOf(other));
    EXPECT_EQ(first, rect->get_viewRect());
    EXPECT_FLOAT_EQ(0.5f, rect->get_verticalNormalizedPosition()) << "still the first view";

    rect->set_content(nullptr);
    EXPECT_FALSE(rect->IsActive());
    rect->set_velocity(Vector2(0, 100));
    // A late update that did its work would have decayed the speed to about 100 x 0.135^0.1 = 82.
    LateFrame(rect, 0.1);
    EXPECT_EQ(Vector2(0, 100), rect->get_velocity()) << "late update does nothing";
    ZorvaEngine::UI::EventSystem* system = NewEventSystem();
    // Without content the rect is not active, so the press must not start a drag.
    rect->OnBeginDrag(PointerAt(system, Vector2(200, 150)));
    EXPECT_FALSE(rect->m_Dragging);
}
} // namespace
