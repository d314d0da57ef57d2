// Sliders: whole numbers round half to even, an empty range reads 0, the own rect is no fill, a filled fill
// image keeps its anchors, and moves along the axis step the value while the others move the selection.

#include "packages/ui/Image.h"
#include "packages/ui/Slider.h"
#include "packages/ui/Tests/SelectableSupport.h"

namespace
{
using ZorvaEngine::GameObject;
using ZorvaEngine::Vector2;
using ZorvaEngine::UI::Slider;

class SliderTest : public SelectableTest
{
protected:
    // A 200 x 20 slider with a fill area holding a fill.
    Slider* NewSlider(GameObject*& fill)
    {
        Slider* slider = NewControl<Slider>("slider", CanvasObject(), Vector2(0, 0), Vector2(200, 20));
        GameObject* area = UIObject("fill area", slider->get_gameObject());
        fill = UIObject("fill", area);
        return slider;
    }
};

TEST_F(SliderTest, WholeNumbersRoundHalfToEvenAndAnEmptyRangeReadsZero)
{
    GameObject* fill = nullptr;
    Slider* slider = NewSlider(fill);
    slider->set_maxValue(10.0f);
    slider->set_wholeNumbers(true);
    slider->set_value(3.5f);
    EXPECT_EQ(4.0f, slider->m_Value);
    slider->set_value(2.5f);
    EXPECT_EQ(2.0f, slider->m_Value);
    slider->set_value(12.0f);
    EXPECT_EQ(10.0f, slider->m_Value) << "clamped to the range";
    slider->set_minValue(10.0f);
    EXPECT_EQ(0.0f, slider->get_normalizedValue());
}

TEST_F(SliderTest, TheFillFollowsByAnchorsOrByAFilledImagesAmountAndTheOwnRectIsNoFill)
{
    GameObject* fill = nullptr;
    Slider* slider = NewSlider(fill);
    slider->set_fillRect(RectOf(slider->get_gameObject()));
    EXPECT_EQ(nullptr, slider->get_fillRect()) << "the slider's own rect";

    slider->set_fillRect(RectOf(fill));
    slider->set_value(0.25f);
    EXPECT_EQ(Vector2(0, 0), RectOf(fill)->get_anchorMin());
    EXPECT_EQ(Vector2(0.25f, 1), RectOf(fill)->get_anchorMax());
    slider->set_direction(Slider::Direction::RightToLeft);
    EXPECT_EQ(Vector2(0.75f, 0), RectOf(fill)->get_anchorMin());

    GameObject* filled = UIObject("filled", RectOf(fill)->get_parent()->get_gameObject());
    AddComponent<UI::CanvasRenderer>(*Native(filled));
    auto* image = filled->AddComponent<ZorvaEngine::UI::Image>();
    image->set_type(ZorvaEngine::UI::Image::Type::Filled);
    slider->set_fillRect(RectOf(filled));
    slider->set_value(0.6f);
    EXPECT_FLOAT_EQ(0.6f, image->get_fillAmount());
    EXPECT_EQ(Vector2(0, 0), RectOf(filled)->get_anchorMin());
    EXPECT_EQ(Vector2(1, 1), RectOf(filled)->get_anchorMax());
}

TEST_F(SliderTest, AlongItsAxisAMoveStepsTheValueAcrossItMovesTheSelection)
{
    GameObject* fill = nullptr;
    Slider* slider = NewSlider(fill);
    GameObject* canvas = RectOf(slider->get_gameObject())->get_parent()->get_gameObject();
    ZorvaEngine::UI::Selectable* right = NewControl("right", canvas, Vector2(200, 0));
    ZorvaEngine::UI::Selectable* above = NewControl("above", canvas, Vector2(0, 100));
    ZorvaEngine::UI::EventSystem* system = NewEventSystem();
    system->SetSelectedGameObject(slider->get_gameObject());
    auto* move = Tarvik::New<ZorvaEngine::UI::AxisEventData>(system);
    slider->set_value(0.5f);
    move->set_moveDir(ZorvaEngine::UI::MoveDirection::Right);
    slider->OnMove(move);
    EXPECT_FLOAT_EQ(0.6f, slider->get_value()) << "a selectable to the right does not take the move";
    EXPECT_EQ(slider->get_gameObject(), system->get_currentSelectedGameObject());
    EXPECT_NE(nullptr, right);
    move->set_moveDir(ZorvaEngine::UI::MoveDirection::Up);
    slider->OnMove(move);
    EXPECT_FLOAT_EQ(0.6f, slider->get_value());
    EXPECT_EQ(above->get_gameObject(), system->get_currentSelectedGameObject());
}
TEST_F(SliderTest, SetDirectionTurnsOrMirrorsTheOwnRectTreeOnlyWhenAskedAndOnlyOnAChange)
{
    GameObject* fill = nullptr;
    Slider* slider = NewSlider(fill);
    ZorvaEngine::RectTransform* own = RectOf(slider->get_gameObject());
    ZorvaEngine::RectTransform* area = RectOf(RectOf(fill)->get_parent()->get_gameObject());
    own->set_pivot(Vector2(0.25f, 0.5f));
    area->set_anchorMin(Vector2(0.1f, 0.2f));
    area->set_anchorMax(Vector2(0.6f, 0.9f));
    area->set_sizeDelta(Vector2(-10, -4));

    slider->SetDirection(Slider::Direction::BottomToTop, false);
    EXPECT_EQ(Vector2(200, 20), own->get_sizeDelta()) << "layouts left alone";
    slider->SetDirection(Slider::Direction::LeftToRight, false);

    // Turning to vertical swaps the axes of the whole tree; the own rect keeps its position.
    slider->SetDirection(Slider::Direction::BottomToTop, true);
    EXPECT_EQ(Slider::Direction::BottomToTop, slider->get_direction());
    EXPECT_EQ(Vector2(20, 200), own->get_sizeDelta());
    EXPECT_EQ(Vector2(0.5f, 0.25f), own->get_pivot());
    EXPECT_EQ(Vector2(0.2f, 0.1f), area->get_anchorMin());
    EXPECT_EQ(Vector2(0.9f, 0.6f), area->get_anchorMax());
    EXPECT_EQ(Vector2(-4, -10), area->get_sizeDelta());

    // Reversing on the same axis mirrors the tree on that axis only.
    slider->SetDirection(Slider::Direction::TopToBottom, true);
    EXPECT_EQ(Vector2(0.5f, 0.75f), own->get_pivot());
    EXPECT_EQ(Vector2(0.2f, 0.4f), area->get_anchorMin());
    EXPECT_EQ(Vector2(0.9f, 0.9f), area->get_anchorMax());

    // The same direction again changes nothing.
    slider->SetDirection(Slider::Direction::TopToBottom, true);
    EXPECT_EQ(Vector2(0.5f, 0.75f), own->get_pivot());
}

int s_SliderSent = 0;
float s_SliderLast = -1.0f;
void CountSliderSent(float value)
{
    ++s_SliderSent;
    s_SliderLast = value;
}

TEST_F(SliderTest, AfterAnAnimationTheValueIsSettledAndAChangedLookIsSent)
{
    GameObject* fill = nullptr;
    Slider* slider = NewSlider(fill);
    slider->set_fillRect(RectOf(fill));
    slider->set_maxValue(10.0f);
    slider->set_wholeNumbers(true);
    slider->set_value(4.0f);
    using Callback = ZorvaEngine::Events::ZorvaEventOf<float>::Callback;
    slider->get_onValueChanged()->AddListener(Callback::Create<Callback>(&CountSliderSent));
    s_SliderSent = 0;

    // Nothing moved: nothing sent.
    slider->OnDidApplyAnimationProperties();
    EXPECT_EQ(0, s_SliderSent);

    // An animation wrote an unrounded value past the range: it is settled silently and the fill follows.
    slider->m_Value = 12.4f;
    slider->OnDidApplyAnimationProperties();
    EXPECT_EQ(10.0f, slider->m_Value);
    EXPECT_EQ(Vector2(1, 1), RectOf(fill)->get_anchorMax());
    EXPECT_EQ(1, s_SliderSent) << "the fill showed 0.4";
    EXPECT_EQ(10.0f, s_SliderLast);

    // An animation moved the fill only: it is put back, and the listeners hear of it.
    RectOf(fill)->set_anchorMax(Vector2(0.3f, 1));
    slider->OnDidApplyAnimationProperties();
    EXPECT_EQ(Vector2(1, 1), RectOf(fill)->get_anchorMax());
    EXPECT_EQ(2, s_SliderSent);
}
} // namespace
