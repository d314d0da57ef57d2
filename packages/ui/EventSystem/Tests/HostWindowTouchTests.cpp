// Fingers pushed into the host window on SDL's offscreen driver reach the main engine view, the touch input
// publishes them each frame, and the event system's standalone module (reading the engine's own input)
// turns them into presses, clicks and drags on a raw image.

#include "packages/ui/EventSystem/Tests/EventSystemTestSupport.h"

#include "PlatformDependent/iPhonePlayer/KeyboardBridge.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Tests/Support/MainViewHarness.h"
#include "iOS/HostWindow.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <memory>

using namespace ZorvaEngine::UI;
using Events = std::vector<std::string>;

namespace
{
void PushFinger(uint32_t type, float x, float y)
{
    SDL_Event event = {};
    event.tfinger = SDL_TouchFingerEvent{type, 0, 1, 7, x, y, 0.0f, 0.0f, 1.0f, ios::HostWindow::WindowID()};
    SDL_PushEvent(&event);
}

Events Pointer(const Events& events)
{
    Events kept;
    for (const std::string& e : events)
        if (e.find("Enter") == std::string::npos && e.find("Exit") == std::string::npos &&
            e.find("Initialize") == std::string::npos)
            kept.push_back(e);
    return kept;
}
} // namespace

class HostWindowTouchTest : public EventSystemTest
{
protected:
    void SetUp() override
    {
        EventSystemTest::SetUp();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_TRUE(ios::HostWindow::Open("Zorva test"));
        m_InputManager = CreateObjectFromCode<InputManager>();
        SetManagerInSlot(ManagerContext::kInputManager, m_InputManager);
        InitializeInput();
        m_SavedShell = GetPlatformShell();
        PlatformShell shell = m_SavedShell;
        FillKeyboardAndTouchSlots(shell);
        SetPlatformShell(shell);
        m_Harness = std::make_unique<MainViewHarness>();
        m_Harness->window().makeKeyAndVisible();
    }
    void TearDown() override
    {
        m_Harness.reset();
        SetPlatformShell(m_SavedShell);
        ShutdownInput();
        SetManagerInSlot(ManagerContext::kInputManager, nullptr);
        DeleteObjectAndUnregister(m_InputManager);
        ios::HostWindow::Close();
        EventSystemTest::TearDown();
    }
    // The window's events reach the view; the frame publishes the touches; the current system updates.
    void WindowFrame(EventSystem* system)
    {
        ios::HostWindow::PollEvents();
        ProcessTouchFrameImpl();
        Step(system);
    }

    InputManager* m_InputManager = nullptr;
    PlatformShell m_SavedShell;
    std::unique_ptr<MainViewHarness> m_Harness;
};

TEST_F(HostWindowTouchTest, FingersInTheWindowArriveAsPressReleaseAndClickAndAMovedFingerDrags)
{
    EventSystem* system = NewEventSystem();
    system->get_gameObject()->AddComponent<StandaloneInputModule>();
    // The whole screen: the window, the view's points and the screen's pixels need not share one size.
    Target("button", RaycastCanvas(), ZorvaEngine::Vector2(400, 300), ZorvaEngine::Vector2(200, 150));
    DrawCanvases();
    WindowFrame(system);
    ASSERT_NE(nullptr, system->get_currentInputModule());
    TakeEvents();

    PushFinger(SDL_FINGERDOWN, 0.5f, 0.5f);
    WindowFrame(system);
    ASSERT_EQ(1, ZorvaEngine::Input::get_touchCount());
    EXPECT_EQ((Events{"button PointerDown"}), Pointer(TakeEvents()));
    PushFinger(SDL_FINGERUP, 0.5f, 0.5f);
    WindowFrame(system);
    EXPECT_EQ((Events{"button PointerUp", "button PointerClick 1"}), Pointer(TakeEvents()));
    WindowFrame(system);
    EXPECT_EQ(0, ZorvaEngine::Input::get_touchCount());

    // 20 window pixels to the right.
    int width = 0, height = 0;
    ios::HostWindow::GetSize(width, height);
    PushFinger(SDL_FINGERDOWN, 0.5f, 0.5f);
    WindowFrame(system);
    TakeEvents();
    PushFinger(SDL_FINGERMOTION, 0.5f + 20.0f / float(width), 0.5f);
    WindowFrame(system);
    EXPECT_EQ((Events{"button BeginDrag", "button Drag"}), Pointer(TakeEvents()));
    PushFinger(SDL_FINGERUP, 0.5f + 20.0f / float(width), 0.5f);
    WindowFrame(system);
}
