// Buttons: only the primary pointer clicks, a listener that disables its button completes the click but the
// submit look is skipped, and the submit look returns after the fade duration in unscaled time.

#include "packages/ui/Tests/SelectableSupport.h"

namespace
{
using ZorvaEngine::Color;
using ZorvaEngine::UI::Button;
using ZorvaEngine::UI::InputButton;
using State = ZorvaEngine::UI::Selectable::SelectionState;

Button* s_DisableInListener = nullptr;
void DisableButton()
{
    s_DisableInListener->set_interactable(false);
}

TEST_F(SelectableTest, OnlyThePrimaryButtonClicks)
{
    ZorvaEngine::UI::EventSystem* system = NewEventSystem();
    Button* button = NewControl<Button>("button", CanvasObject());
    AddClickCounter(button);
    button->OnPointerClick(Pointer(system, InputButton::Right));
    button->OnPointerClick(Pointer(system, InputButton::Middle));
    EXPECT_EQ(0, s_Clicks);
    button->OnPointerClick(Pointer(system, InputButton::Left));
    EXPECT_EQ(1, s_Clicks);
    button->set_interactable(false);
    button->OnPointerClick(Pointer(system, InputButton::Left));
    EXPECT_EQ(1, s_Clicks) << "a button that cannot be used ignores the press";
}

TEST_F(SelectableTest, AListenerThatDisablesItsButtonCompletesTheClickAndSkipsTheSubmitLook)
{
    ZorvaEngine::UI::EventSystem* system = NewEventSystem();
    Button* button = NewControl<Button>("button", CanvasObject());
    AddClickCounter(button);
    s_DisableInListener = button;
    using ZorvaEngine::Events::EventCallback;
    button->get_onClick()->AddListener(EventCallback::Create<EventCallback>(&DisableButton));
    AddClickCounter(button);
    button->OnSubmit(Tarvik::New<ZorvaEngine::UI::BaseEventData>(system));
    EXPECT_EQ(2, s_Clicks) << "the listeners after the one that disabled it still ran";
    for (int i = 0; i < 3; ++i)
        Frame(0.05);
    const Color disabled = button->get_colors().m_DisabledColor;
    EXPECT_EQ(disabled, TintOf(button)) << "disabled look, no pressed look and no return to the current state";
}

TEST_F(SelectableTest, TheSubmitLookReturnsAfterTheFadeDurationInUnscaledTime)
{
    struct Case
    {
        const char* name;
        float fadeDuration;
        float timeScale;
        // Frames of 0.03 s after the submit's until the look returns: the routine counts the submit frame's own
        // 0.03 s first and looks at the sum when it resumes, so 0.1 s ends in the fourth frame.
        int framesPressed;
    };
    const Case cases[] = {
        {"fade 0: back in the submit's frame", 0.0f, 1.0f, 0},
        {"0.1 s at time scale 0", 0.1f, 0.0f, 4},
        {"0.1 s at time scale 1", 0.1f, 1.0f, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Time->SetTimeScale(c.timeScale);
        ZorvaEngine::UI::EventSystem* system = NewEventSystem();
        auto* button = NewControl<uitest::RecordingButton>("button", CanvasObject());
        ZorvaEngine::UI::ColorBlock colors = button->get_colors();
        colors.m_FadeDuration = c.fadeDuration;
        button->set_colors(colors);
        Frame(0.03);
        button->count = 0;
        button->OnSubmit(Tarvik::New<ZorvaEngine::UI::BaseEventData>(system));
        ASSERT_GE(button->count, 1);
        EXPECT_EQ(State::Pressed, button->transitions[0]);
        int frames = 0;
        while (button->count < 2 && frames < 10)
        {
            Frame(0.03);
            ++frames;
        }
        ASSERT_EQ(2, button->count);
        EXPECT_EQ(State::Normal, button->transitions[1]);
        EXPECT_EQ(c.framesPressed, frames);
        system->get_gameObject()->SetActive(false);
    }
}
} // namespace

TARVIK_REGISTER(uitest::RecordingButton, uitest::kTestImage, "UIControlTests", "RecordingButton") {}
