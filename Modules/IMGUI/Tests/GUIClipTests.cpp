// The GUI clip stack: the mouse and visible rect without clips, clips cut by their parent (with the scroll
// offset keeping content in place), clips wholly outside, the delta of scroll and drag events under a
// scaled matrix, the three complaints (empty pop, unbalanced push, singular matrix), the absolute mouse
// after a frame, and the clip-texture matrix.

#include "Modules/IMGUI/Tests/IMGUITestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using imguitest::MakeEvent;

// The tests keep the order the clip state needs: fill the event, begin the frame with it, then
// pass that same event to each push, pop and matrix change, because these rewrite its mouse
// position and delta.
class GUIClipTest : public IMGUITest
{
protected:
    GUIClipState& Clip() { return State().m_GUIClipState; }
    GUIEvent& Event() { return State().GetEvent(); }
    void Begin(int32_t type, float x, float y, Vector2f delta = Vector2f(0, 0))
    {
        Event() = MakeEvent(type, x, y);
        // Set before BeginFrame, which records the coordinates that EndFrame later gives back.
        Event().delta = delta;
        Clip().BeginFrame(Event());
    }
    void Push(const Rectf& rect, Vector2f scroll = Vector2f(0, 0))
    {
        Clip().Push(Event(), rect, scroll, Vector2f(0, 0), false);
    }
};

TEST_F(GUIClipTest, WithoutClipsTheMouseIsTheEventsAndTheVisibleRectIsHuge)
{
    Begin(GUIEvent::kMouseDown, 123, 45);
    EXPECT_EQ(Vector2f(123, 45), Event().mousePosition);
    // The rectangle runs from -10000 to 30000 on both axes, so an ordinary mouse position is
    // inside it.
    EXPECT_EQ(Rectf(-10000, -10000, 40000, 40000), Clip().GetVisibleRect());
    EXPECT_TRUE(Clip().IsMouseInsideVisibleRect());
}

TEST_F(GUIClipTest, AClipCutByItsParentKeepsItsContentInPlace)
{
    Begin(GUIEvent::kMouseDown, 25, 20);
    Push(Rectf(10, 10, 100, 100));
    Push(Rectf(-20, 5, 50, 30));
    const GUIClipRecord* top = Clip().GetTop();
    ASSERT_NE(nullptr, top);
    // The child starts at 10 - 20 = -10 and 10 + 5 = 15 and is 50 by 30, so it spans x -10 to 40.
    // The parent begins at x 10, which leaves 10 to 40, a width of 30; the 20 cut off become the
    // scroll offset.
    EXPECT_EQ(Rectf(10, 15, 30, 30), top->visibleRect);
    EXPECT_EQ(Vector2f(-20, 0), top->scrollOffset);
    // Uncut, the clip would start at x -10: the mouse keeps that position in clip coordinates.
    EXPECT_EQ(Vector2f(35, 5), Event().mousePosition);
    // In clip coordinates the visible part starts 20 in, the width that was cut away.
    EXPECT_EQ(Rectf(20, 0, 30, 30), Clip().GetVisibleRect());
    EXPECT_TRUE(Clip().IsMouseInsideVisibleRect());
    Clip().Pop(Event());
    Clip().Pop(Event());
}

TEST_F(GUIClipTest, AClipWhollyOutsideItsParentIsEmptyAndNeverHasTheMouse)
{
    Begin(GUIEvent::kMouseDown, 205, 5);
    Push(Rectf(0, 0, 100, 100));
    // The child spans x 200 to 210 and the parent ends at 100. The mouse at 205 would be inside
    // the uncut child, so only the cut can exclude it.
    Push(Rectf(200, 0, 10, 10));
    EXPECT_EQ(Rectf(0, 0, 0, 0), Clip().GetVisibleRect());
    EXPECT_EQ(0.0f, Clip().GetTop()->visibleRect.width);
    EXPECT_FALSE(Clip().IsMouseInsideVisibleRect());
    Clip().Clear();
}

TEST_F(GUIClipTest, ScrollEventsKeepTheirDeltaOthersGetItInClipSpace)
{
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 1));
    struct Case
    {
        int32_t type;
        Vector2f delta;
    };
    const Case cases[] = {{GUIEvent::kScrollWheel, Vector2f(0, 3)}, {GUIEvent::kMouseDrag, Vector2f(2, 1)}};
    for (const Case& c : cases)
    {
        Begin(c.type, 20, 20, c.delta);
        Clip().SetMatrix(Event(), scale);
        Push(Rectf(4, 4, 100, 100));
        // The matrix halves 20 to 10, and the clip's origin takes off 4 more, leaving 6.
        EXPECT_EQ(Vector2f(6, 6), Event().mousePosition) << c.type;
        // A drag delta of (2, 1) becomes (1, 0.5) under the doubling matrix, while a wheel delta
        // counts scroll amounts and stays (0, 3).
        const Vector2f expected = c.type == GUIEvent::kScrollWheel ? c.delta : Vector2f(c.delta.x / 2, c.delta.y / 2);
        EXPECT_EQ(expected, Event().delta) << c.type;
        Clip().Pop(Event());
        // The frame's end gives the event its own coordinates back.
        Clip().EndFrame(Event());
        EXPECT_EQ(Vector2f(20, 20), Event().mousePosition);
        EXPECT_EQ(c.delta, Event().delta);
    }
}

TEST_F(GUIClipTest, UnbalancedPushesAreReportedExceptForIgnoreAndUsed)
{
    const char* const kMessage = "GUI Error: You are pushing more GUIClips than you are popping. Make sure they "
                                 "are balanced.";
    for (int32_t type : {GUIEvent::kRepaint, GUIEvent::kIgnore, GUIEvent::kUsed, GUIEvent::kMouseDown})
    {
        m_Log->Clear();
        Begin(type, 7, 8);
        // Left without a pop on purpose, so that EndFrame finds one clip too many.
        Push(Rectf(5, 5, 10, 10));
        Clip().EndFrame(Event());
        const bool reported = type != GUIEvent::kIgnore && type != GUIEvent::kUsed;
        EXPECT_EQ(reported ? 1 : 0, m_Log->Count(kMessage)) << type;
        // The event gets its own position back even when the pushes do not balance.
        EXPECT_EQ(Vector2f(7, 8), Event().mousePosition);
        Clip().Clear();
    }
    m_Log->Clear();
    Begin(GUIEvent::kMouseDown, 0, 0);
    Clip().Pop(Event());
    EXPECT_EQ(1, m_Log->Count("Invalid GUIClip stack popping"));
    // A pop on an empty stack is reported and leaves the depth at 0.
    EXPECT_EQ(0, Clip().GetDepth());
}

TEST_F(GUIClipTest, ASingularMatrixIsRefusedAndThePreviousOneKept)
{
    Begin(GUIEvent::kMouseDown, 10, 10);
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 1));
    Clip().SetMatrix(Event(), scale);
    Matrix4x4f flat;
    // A Z scale of 0 makes the determinant 0, so no inverse exists to map the mouse into GUI
    // space.
    flat.SetScale(Vector3f(1, 1, 0));
    Clip().SetMatrix(Event(), flat);
    EXPECT_EQ(1, m_Log->Count("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. "
                              "Did you scale by 0 on Z-axis?"));
    EXPECT_EQ(2.0f, Clip().GetMatrix().Get(0, 0));
    // Still 10 / 2: the refused matrix changed neither the stored one nor the mouse.
    EXPECT_EQ(Vector2f(5, 5), Event().mousePosition);
}

TEST_F(GUIClipTest, TheClipTextureMatrixMapsTheRectOntoTheInnerTexels)
{
    const Rectf rect(10, 20, 100, 50);
    const Matrix4x4f m = GUIClipTextureMatrix(rect);
    struct Case
    {
        float x, y, u, v;
    };
    // The corners map to 1/16 and 15/16. Halfway, x 60 gives 0.0625 + 0.5 * 0.875 = 0.5.
    const Case cases[] = {{10, 20, 0.0625f, 0.0625f}, {110, 70, 0.9375f, 0.9375f}, {60, 45, 0.5f, 0.5f}};
    for (const Case& c : cases)
    {
        // The depth of 5 must not shift either texture coordinate.
        const Vector3f p = m.MultiplyPoint3(Vector3f(c.x, c.y, 5));
        EXPECT_NEAR(c.u, p.x, 1e-6f) << c.x;
        EXPECT_NEAR(c.v, p.y, 1e-6f) << c.y;
    }
    // A rectangle of no width divides by zero, and the scale comes out infinite.
    EXPECT_TRUE(std::isinf(GUIClipTextureMatrix(Rectf(0, 0, 0, 10)).Get(0, 0)));
    EXPECT_EQ(0.0f, m.Get(2, 2));
}
} // namespace
