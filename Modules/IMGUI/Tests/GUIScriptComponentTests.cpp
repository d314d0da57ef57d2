// Script components with an OnGUI method as GUI receivers: they join when enabled, run their start methods
// before the first OnGUI, get the layout pass and the event through the module with the script side's
// begin and end calls around each, leave when disabled, and get nothing while the GUI is suspended.

#include "Modules/IMGUI/Tests/IMGUITestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

namespace imguitest
{
class Painter : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Painter, ZorvaEngine::MonoBehaviour)

public:
    void Start() { Steer().calls.push_back("Start"); }
    void OnGUI()
    {
        GUIState& state = GetGUIState();
        Steer().calls.push_back("OnGUI " + std::to_string(state.GetEvent().type) + " depth " +
                                std::to_string(state.m_OnGUIDepth));
        if (state.GetEvent().type == GUIEvent::kMouseDown)
            state.GetEvent().type = GUIEvent::kUsed;
    }
};
} // namespace imguitest

TARVIK_REGISTER(imguitest::Painter, "ZorvaEngine.IMGUIModule.dll", "Tests", "Painter")
{
    r.Method("Start", &imguitest::Painter::Start);
    r.Method("OnGUI", &imguitest::Painter::OnGUI);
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
    ::MonoBehaviour* AddPainter()
    {
        m_GameObject = &CreateGameObjectWithHideFlags("Painter", true, 0, "Transform", nullptr);
        core::string error;
        ScriptingClassPtr klass = ScriptingClassLookup("ZorvaEngine.IMGUIModule.dll", "Tests", "Painter");
        return static_cast<::MonoBehaviour*>(::AddComponent(*m_GameObject, TypeOf<::MonoBehaviour>(), klass, &error));
    }

    GameObject* m_GameObject = nullptr;
};

TEST_F(GUIScriptComponentTest, AnOnGUIComponentJoinsRunsStartFirstAndUsesTheClick)
{
    imguitest::Steer().targetValue = 1;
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
    EXPECT_EQ((Lines{"MakeMasterEventCurrent 0", "Start", "BeginGUI 0 " + id + " 1", "OnGUI 8 depth 1", "EndGUI 1",
                     "BeginGUI 0 " + id + " 1", "OnGUI 0 depth 1", "EndGUI 1"}),
              Calls());

    // Suspended (the script domain going), nothing runs.
    Calls().clear();
    SetIMGUISuspended(true);
    click.type = GUIEvent::kMouseDown;
    GetGUIManager().DispatchEvent(click, true);
    EXPECT_EQ(GUIEvent::kMouseDown, click.type);
    EXPECT_EQ(Lines{"MakeMasterEventCurrent 0"}, Calls());
    SetIMGUISuspended(false);

    painter->SetEnabled(false);
    EXPECT_FALSE(painter->IsGUIReceiver());
    EXPECT_FALSE(GetGUIManager().HasReceivers());
}

TEST_F(GUIScriptComponentTest, TheTargetDisplayMaskKeepsAComponentOffOtherDisplays)
{
    imguitest::Steer().targetValue = 1 << 3;
    ::MonoBehaviour* painter = AddPainter();
    ASSERT_NE(nullptr, painter);
    EXPECT_EQ(8u, painter->GetGUIDisplayMask());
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
} // namespace
