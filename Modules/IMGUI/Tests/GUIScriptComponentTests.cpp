// Script components with an OnGUI method as GUI receivers: they join when enabled, run their start methods
// before the first OnGUI, get the layout pass and the event through the module with the script side's
// GUI pass opened for the behaviour around each, leave when disabled, and get nothing while the GUI is suspended.

#include "Modules/IMGUI/Tests/IMGUITestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/SendMouseEvents.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUI.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "ScriptAPI/IMGUI/GUITargetAttribute.h"

#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

namespace imguitest
{
class Painter : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Painter, ZorvaEngine::MonoBehaviour)

public:
    void Start() { Steer().calls.push_back("Start"); }
    // Reads and uses the event through the script side's current event.
    void OnGUI()
    {
        GUIState& state = GetGUIState();
        ZorvaEngine::Event* current = ZorvaEngine::Event::get_current();
        if (current == nullptr)
        {
            Steer().calls.push_back("OnGUI without event");
            return;
        }
        const ZorvaEngine::Vector2 mouse = current->get_mousePosition();
        // The pass was opened for this behaviour with the default skin installed.
        const bool defaultSkin = ZorvaEngine::GUI::get_activeSkin() == ZorvaEngine::GUIUtility::GetDefaultSkin();
        Steer().calls.push_back("OnGUI " + std::to_string(int32_t(current->get_type())) + " at " +
                                std::to_string(int(mouse.x)) + "," + std::to_string(int(mouse.y)) + " depth " +
                                std::to_string(state.m_OnGUIDepth) + " owner " +
                                std::to_string(ZorvaEngine::GUIUtility::s_OriginalID) +
                                (defaultSkin ? " default skin" : ""));
        if (current->get_type() == ZorvaEngine::EventType::MouseDown)
            current->Use();
    }
};
// Draws one button at (10, 10, 80, 20) with the default skin.
class ButtonPainter : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(ButtonPainter, ZorvaEngine::MonoBehaviour)

public:
    void OnGUI()
    {
        ZorvaEngine::GUI::PushButton(ZorvaEngine::Rect(10, 10, 80, 20),
                                     Tarvik::String::New(std::string_view("Press")));
    }
};
// The same painter drawing on displays 2 and 3 only (the target attribute on its OnGUI).
class TargetedPainter : public Painter
{
    TARVIK_CLASS(TargetedPainter, Painter)
};
Tarvik::Object* DisplaysTwoAndThree()
{
    return Tarvik::New<ZorvaEngine::GUITargetAttribute>((1 << 2) | (1 << 3));
}
} // namespace imguitest

TARVIK_REGISTER(imguitest::Painter, "ZorvaEngine.IMGUIModule.dll", "Tests", "Painter")
{
    r.Method("Start", &imguitest::Painter::Start);
    r.Method("OnGUI", &imguitest::Painter::OnGUI);
}
TARVIK_REGISTER(imguitest::ButtonPainter, "ZorvaEngine.IMGUIModule.dll", "Tests", "ButtonPainter")
{
    r.Method("OnGUI", &imguitest::ButtonPainter::OnGUI);
}
TARVIK_REGISTER(imguitest::TargetedPainter, "ZorvaEngine.IMGUIModule.dll", "Tests", "TargetedPainter")
{
    r.Method("OnGUI", &imguitest::Painter::OnGUI).Attribute<ZorvaEngine::GUITargetAttribute>(&imguitest::DisplaysTwoAndThree);
}

namespace
{
using Lines = std::vector<std::string>;

class GUIScriptComponentTest : public IMGUITest
{
protected:
    void TearDown() override
    {
        if (m_GameObject != nullptr)
            DestroyObjectHighLevel(m_GameObject);
        IMGUITest::TearDown();
    }
    ::MonoBehaviour* AddPainter(const char* className = "Painter")
    {
        m_GameObject = &CreateGameObjectWithHideFlags("Painter", true, 0, "Transform", nullptr);
        core::string error;
        ScriptingClassPtr klass = ScriptingClassLookup("ZorvaEngine.IMGUIModule.dll", "Tests", className);
        return static_cast<::MonoBehaviour*>(::AddComponent(*m_GameObject, TypeOf<::MonoBehaviour>(), klass, &error));
    }

    GameObject* m_GameObject = nullptr;
};

TEST_F(GUIScriptComponentTest, AnOnGUIComponentJoinsRunsStartFirstAndUsesTheClick)
{
    ::MonoBehaviour* painter = AddPainter();
    ASSERT_NE(nullptr, painter);
    EXPECT_TRUE(painter->IsGUIReceiver());
    EXPECT_EQ(1u, painter->GetGUIDisplayMask());
    Calls().clear();

    GUIEvent click(0);
    click.type = GUIEvent::kMouseDown;
    GetGUIManager().DispatchEvent(click, true);
    EXPECT_EQ(GUIEvent::kUsed, click.type);
    const std::string id = std::to_string(painter->GetInstanceID());
    EXPECT_EQ((Lines{"Start", "OnGUI 8 at 0,0 depth 1 owner " + id + " default skin",
                     "OnGUI 0 at 0,0 depth 1 owner " + id + " default skin"}),
              Calls());
    // The script side's master event is the record the state processed.
    ASSERT_NE(nullptr, ZorvaEngine::Event::get_current());
    EXPECT_EQ(ZorvaEngine::Event::get_current()->m_Ptr, static_cast<void*>(&State().GetEvent()));

    // Suspended (the script domain going), nothing runs.
    Calls().clear();
    SetIMGUISuspended(true);
    click.type = GUIEvent::kMouseDown;
    GetGUIManager().DispatchEvent(click, true);
    EXPECT_EQ(GUIEvent::kMouseDown, click.type);
    EXPECT_EQ(Lines{}, Calls());
    SetIMGUISuspended(false);

    painter->SetEnabled(false);
    EXPECT_FALSE(painter->IsGUIReceiver());
    EXPECT_FALSE(GetGUIManager().HasReceivers());
}

TEST_F(GUIScriptComponentTest, TheTargetDisplayMaskKeepsAComponentOffOtherDisplays)
{
    ::MonoBehaviour* painter = AddPainter("TargetedPainter");
    ASSERT_NE(nullptr, painter);
    EXPECT_EQ(12u, painter->GetGUIDisplayMask());
    Calls().clear();
    GUIEvent click(0);
    click.type = GUIEvent::kMouseDown;
    GetGUIManager().DispatchEvent(click, true);
    EXPECT_EQ(GUIEvent::kMouseDown, click.type);
    click = GUIEvent(3);
    click.type = GUIEvent::kMouseDown;
    GetGUIManager().DispatchEvent(click, true);
    EXPECT_EQ(GUIEvent::kUsed, click.type);
}

TEST_F(GUIScriptComponentTest, AQueuedClickReachesOnGUIThroughTheCurrentEventAndLeavesTheQueueUsed)
{
    ::MonoBehaviour* painter = AddPainter("TargetedPainter");
    ASSERT_NE(nullptr, painter);
    GetEventQueue().ClearEvents();
    GUIEvent click(2);
    click.type = GUIEvent::kMouseDown;
    click.mousePosition = Vector2f(31, 47);
    GetEventQueue().QueueEvent(click);
    GUIEvent otherDisplay(1);
    otherDisplay.type = GUIEvent::kMouseDown;
    GetEventQueue().QueueEvent(otherDisplay);
    Calls().clear();

    GUIManager::SendQueuedEvents();
    const std::string id = std::to_string(painter->GetInstanceID());
    EXPECT_EQ((Lines{"Start", "OnGUI 8 at 31,47 depth 1 owner " + id + " default skin",
                     "OnGUI 0 at 31,47 depth 1 owner " + id + " default skin"}),
              Calls());
    // The used click left the queue; the other display's, which nobody draws on, stayed.
    ASSERT_EQ(1, GetEventQueue().GetEventCount());
    EXPECT_EQ(1, GetEventQueue().GetEventAtIndex(0).displayIndex);
    GetEventQueue().ClearEvents();
}
// A GUI control under the mouse takes it from the mouse messages: the repaint that draws the button under the
// pointer tells the core's mouse-message sender, whose next frame then tests no objects; away from the button
// nothing is told.
TEST_F(GUIScriptComponentTest, AButtonUnderTheMouseTellsTheMouseMessagesThatTheGUITookIt)
{
    ASSERT_NE(nullptr, AddPainter("ButtonPainter"));
    const struct
    {
        float x, y;
        bool took;
    } cases[] = {{50, 20, true}, {150, 20, false}, {50, 40, false}};
    for (const auto& c : cases)
    {
        ZorvaEngine::SendMouseEvents::guiTookMouse = false;
        GUIEvent repaint(0);
        repaint.type = GUIEvent::kRepaint;
        repaint.mousePosition = Vector2f(c.x, c.y);
        // The frame's repaint, which is no input event.
        GetGUIManager().DispatchEvent(repaint, false);
        EXPECT_EQ(c.took, ZorvaEngine::SendMouseEvents::guiTookMouse) << c.x << ", " << c.y;
        EXPECT_EQ(c.took, GetGUIManager().GetMouseUsed()) << c.x << ", " << c.y;
    }
    ZorvaEngine::SendMouseEvents::guiTookMouse = false;
}
} // namespace
