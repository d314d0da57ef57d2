// Scrollbars: stepped values and the raw value kept, the handle placed by its anchors, dragging the handle,
// a handle that fills the track not dragging, and holding the pointer on the track paging the value.

#include "packages/ui/Scrollbar.h"
#include "packages/ui/Tests/SelectableSupport.h"

#include <string>

namespace
{
using ZorvaEngine::GameObject;
using ZorvaEngine::Vector2;
using ZorvaEngine::UI::InputButton;
using ZorvaEngine::UI::Scrollbar;

// Counts calls of the plain listener function below; NewBar resets it for each bar.
int s_Sent = 0;
void CountSent(float)
{
    ++s_Sent;
}

class ScrollbarTest : public SelectableTest
{
protected:
    // A 20 x 200 bar at the canvas centre (screen pixel (200, 150)) with a handle in a sliding area of its size.
    Scrollbar* NewBar(Scrollbar::Direction direction, float size)
    {
        s_Sent = 0;
        Scrollbar* bar = NewControl<Scrollbar>("bar", CanvasObject(), Vector2(0, 0), Vector2(20, 200));
        GameObject* area = UIObject("area", bar->get_gameObject(), Vector2(20, 200));
        // The handle has no size of its own, so its extent is that of its anchors, which the bar
        // sets from value and size.
        GameObject* handle = UIObject("handle", area, Vector2(0, 0));
        AddComponent<UI::CanvasRenderer>(*Native(handle));
        handle->AddComponent<ZorvaEngine::UI::RawImage>();
        bar->set_direction(direction);
        bar->set_size(size);
        bar->set_handleRect(RectOf(handle));
        using Callback = ZorvaEngine::Events::ZorvaEventOf<float>::Callback;
        // Added last, so that changes made while the bar is being set up are not counted.
        bar->get_onValueChanged()->AddListener(Callback::Create<Callback>(&CountSent));
        return bar;
    }
    ZorvaEngine::UI::PointerEventData* At(ZorvaEngine::UI::EventSystem* system, Vector2 screen)
    {
        ZorvaEngine::UI::PointerEventData* data = Pointer(system, InputButton::Left);
        data->position = screen;
        return data;
    }
};

// Five steps put the readable values at 0, 0.25, 0.5, 0.75 and 1, so 0.3 reads as round(0.3 x 4) /
// 4 = 0.25. Zero steps turn the rounding off.
TEST_F(ScrollbarTest, StepsRoundTheReadValueWhileTheRawValueIsKept)
{
    Scrollbar* bar = NewBar(Scrollbar::Direction::BottomToTop, 0.2f);
    bar->set_numberOfSteps(5);
    bar->set_value(0.3f);
    EXPECT_FLOAT_EQ(0.25f, bar->get_value());
    // Makes the raw value exactly 0.25. The next set_value stores 0.3, but its stepped reading of
    // 0.25 is compared with this old raw value, so neither the event nor the handle's anchors are
    // updated.
    bar->SetValueWithoutNotify(0.25f);
    s_Sent = 0;
    const Vector2 before = bar->get_handleRect()->get_anchorMin();
    bar->set_value(0.3f);
    EXPECT_FLOAT_EQ(0.3f, bar->m_Value) << "stored raw";
    EXPECT_EQ(0, s_Sent) << "the stepped value equals the old raw value: nothing sent";
    EXPECT_EQ(before, bar->get_handleRect()->get_anchorMin());

    bar->set_numberOfSteps(0);
    bar->set_value(0.5f);
    EXPECT_FLOAT_EQ(0.4f, bar->get_handleRect()->get_anchorMin().y) << "movement 0.5 x (1 - 0.2)";
    EXPECT_FLOAT_EQ(0.6f, bar->get_handleRect()->get_anchorMax().y);
    bar->set_direction(Scrollbar::Direction::TopToBottom);
    // Reversed, the lower anchor is 1 - 0.4 - 0.2 = 0.4, the same as before because the value is
    // in the middle. At value 0 it becomes 1 - 0 - 0.2 = 0.8.
    EXPECT_FLOAT_EQ(0.4f, bar->get_handleRect()->get_anchorMin().y);
    bar->set_value(0.0f);
    EXPECT_FLOAT_EQ(0.8f, bar->get_handleRect()->get_anchorMin().y) << "reversed: the handle starts at the top";
}

TEST_F(ScrollbarTest, DraggingMovesTheHandleUnlessItFillsTheTrack)
{
    ZorvaEngine::UI::EventSystem* system = NewEventSystem();
    for (float size : {0.2f, 1.0f})
    {
        SCOPED_TRACE(size);
        Scrollbar* bar = NewBar(Scrollbar::Direction::BottomToTop, size);
        bar->SetValueWithoutNotify(0.5f);
        // Grab the handle at its centre, drag 40 pixels up: 40 / (200 x 0.8) = 0.25 more.
        bar->OnBeginDrag(At(system, Vector2(200, 150)));
        bar->OnDrag(At(system, Vector2(200, 190)));
        // At size 1 the handle has 200 x (1 - 1) = 0 units of travel, so no distance can be turned
        // into a value and the drag leaves it at 0.5.
        EXPECT_FLOAT_EQ(size < 1.0f ? 0.75f : 0.5f, bar->get_value());
    }
}

TEST_F(ScrollbarTest, HoldingBelowTheHandlePagesDownBySizeUntilTheHandleCoversThePointer)
{
    ZorvaEngine::UI::EventSystem* system = NewEventSystem();
    Scrollbar* bar = NewBar(Scrollbar::Direction::BottomToTop, 0.2f);
    bar->SetValueWithoutNotify(1.0f);
    // Screen y 60 is canvas y -90: 10 units above the bottom of the 200-unit track.
    ZorvaEngine::UI::PointerEventData* press = At(system, Vector2(200, 60));
    bar->OnPointerDown(press);
    std::string values;
    for (int i = 0; i < 7; ++i)
    {
        // Noted before the frame runs, so the leading 8 shows that the press itself already moved
        // one page. Rounding to whole tenths hides the float error of repeated subtraction.
        values += std::to_string(int(std::lround(bar->get_value() * 10))) + " ";
        Frame(0.02);
        // The repeat waits for the end of each frame.
        m_Calls->Update(DelayedCallManager::kEndOfFrame);
    }
    EXPECT_EQ("8 6 4 2 0 0 0 ", values) << "one page a frame, stopping when the handle covers the pointer";
    bar->OnPointerUp(press);
    EXPECT_FALSE(bar->isPointerDownAndNotDragging);
}
// Passing true also swaps the axes of the bar's and the sliding area's rectangles; passing false
// leaves them alone. Either way the handle's anchors are set again from the value and the new
// direction.
TEST_F(ScrollbarTest, SetDirectionTurnsTheBarAndItsTrackButTheHandleKeepsFollowingTheValue)
{
    Scrollbar* bar = NewBar(Scrollbar::Direction::BottomToTop, 0.2f);
    bar->SetValueWithoutNotify(0.0f);
    ZorvaEngine::RectTransform* own = RectOf(bar->get_gameObject());
    ZorvaEngine::RectTransform* area = RectOf(bar->get_handleRect()->get_parent()->get_gameObject());
    // Unequal components make the swap of the axes visible.
    area->set_sizeDelta(Vector2(-2, -8));

    bar->SetDirection(Scrollbar::Direction::LeftToRight, true);
    EXPECT_EQ(Vector2(200, 20), own->get_sizeDelta()) << "turned to horizontal";
    EXPECT_EQ(Vector2(-8, -2), area->get_sizeDelta());
    EXPECT_EQ(Vector2(0, 0), bar->get_handleRect()->get_anchorMin());
    EXPECT_FLOAT_EQ(0.2f, bar->get_handleRect()->get_anchorMax().x) << "the handle lies along the new axis";

    bar->SetDirection(Scrollbar::Direction::RightToLeft, false);
    EXPECT_EQ(Vector2(200, 20), own->get_sizeDelta());
    // At value 0 the reversed handle spans 0.8 to 1 of the track: 1 - 0 - 0.2 = 0.8.
    EXPECT_FLOAT_EQ(0.8f, bar->get_handleRect()->get_anchorMin().x) << "reversed: the handle starts at the right";
}
} // namespace
