// Script skins and the GUI internal calls: style lookup by name, custom styles shadowing built-in names, the
// missing style, the map rebuilt on assignment; the blinking caret on an injected clock; the changed flag, the
// copy buffer and the clip stack as scripts reach them.

#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/Tests/IMGUITestSupport.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "Runtime/Export/IMGUI/GUIBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUI.h"
#include "ScriptAPI/IMGUI/GUIContent.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/IMGUI/GUISkin.h"

#include <gtest/gtest.h>

namespace
{
using ZorvaEngine::GUISkin;
using ScriptStyle = ZorvaEngine::GUIStyle;

class GUISkinScriptTest : public IMGUITest
{
protected:
    void TearDown() override
    {
        for (GUISkin* skin : m_Skins)
            ZorvaEngine::Object::DestroyImmediate(skin);
        GUISkin::current = nullptr;
        ScriptStyle::s_Realtime = s_SavedClock;
        IMGUITest::TearDown();
    }
    // A skin asset, destroyed with the test (its host is an engine object).
    GUISkin* NewSkin()
    {
        m_Skins.push_back(Tarvik::New<GUISkin>());
        return m_Skins.back();
    }
    static ScriptStyle* Named(const char* name)
    {
        ScriptStyle* style = Tarvik::New<ScriptStyle>();
        style->set_name(imguitest::Text(name));
        return style;
    }
    static float Clock() { return s_Now; }
    static inline float s_Now = 0.0f;
    static inline float (*s_SavedClock)() = ScriptStyle::s_Realtime;
    std::vector<GUISkin*> m_Skins;
};

TEST_F(GUISkinScriptTest, StylesAreFoundByNameIgnoringCaseAndCustomStylesShadowBuiltInNames)
{
    GUISkin* skin = NewSkin();
    // The first lookup builds the map, filling the empty slots.
    ScriptStyle* button = skin->FindStyleByName(imguitest::Text("BuTToN"));
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(skin->get_buttonStyle(), button);
    ScriptStyle* label = skin->get_labelStyle();
    EXPECT_EQ("button", skin->get_buttonStyle()->get_name()->ToUtf8());
    EXPECT_EQ("horizontalscrollbarthumb", skin->GetSlot(13)->get_name()->ToUtf8());

    Tarvik::Array<ScriptStyle*>* custom = Tarvik::Array<ScriptStyle*>::New(2);
    (*custom)[0] = Named("Label");
    (*custom)[1] = Named("fancy");
    skin->set_customStyles(custom);
    EXPECT_EQ((*custom)[0], skin->StyleByName("label"));
    EXPECT_EQ(label, skin->get_labelStyle()) << "the slot keeps the built-in style";

    // A renamed custom style is found under its new name once any slot is assigned.
    (*custom)[1]->set_name(imguitest::Text("plain"));
    EXPECT_EQ(nullptr, skin->FindStyleByName(imguitest::Text("plain")));
    skin->set_buttonStyle(Tarvik::New<ScriptStyle>());
    EXPECT_EQ((*custom)[1], skin->FindStyleByName(imguitest::Text("PLAIN")));
    EXPECT_EQ("button", skin->get_buttonStyle()->get_name()->ToUtf8());
}

TEST_F(GUISkinScriptTest, AnUnknownNameWarnsAndAnswersTheMissingStyle)
{
    GUISkin* skin = NewSkin();
    ZorvaEngine::Event* saved = ZorvaEngine::Event::get_current();
    ZorvaEngine::Event::set_current(nullptr);
    m_Log->Clear();
    ScriptStyle* missing = skin->StyleByName("nothing");
    EXPECT_EQ(GUISkin::get_missingStyle(), missing);
    EXPECT_EQ(1, m_Log->Count("Unable to find style 'nothing' in skin"));
    EXPECT_EQ(1, m_Log->Count("<called outside OnGUI>"));
    ZorvaEngine::Event* repaint = Tarvik::New<ZorvaEngine::Event>();
    repaint->set_type(ZorvaEngine::EventType::Repaint);
    ZorvaEngine::Event::set_current(repaint);
    EXPECT_EQ(missing, skin->StyleByName("Nothing"));
    EXPECT_EQ(1, m_Log->Count("'Nothing' in skin '' Repaint"));
    ZorvaEngine::Event::set_current(saved);
    const ::GUIStyle& native = *static_cast<::GUIStyle*>(missing->m_Ptr);
    EXPECT_TRUE(native.m_StretchHeight);
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), native.m_Normal.m_TextColor);
    EXPECT_EQ(nullptr, skin->FindStyleByName(imguitest::Text("nothing")));
}

TEST_F(GUISkinScriptTest, TheCaretBlinksOnTheCurrentSkinsSpeedCountedFromTheFlashOffset)
{
    GUISkin* skin = NewSkin();
    // The blink follows the active skin, which GUI code reads inside a pass.
    State().m_OnGUIDepth = 1;
    ZorvaEngine::GUI::SetActiveSkin(skin);
    ScriptStyle::s_Realtime = &Clock;
    const float offset = ScriptStyle::get_cursorFlashOffset();
    const ZorvaEngine::Color caret(1, 1, 1, 1), none(0, 0, 0, 0);
    struct Case
    {
        float speed;
        float at; // seconds after the offset
        bool shown;
    };
    const Case cases[] = {{0, 0.1f, true}, {0, 0.9f, true}, {1, 0.1f, true},  {1, 0.49f, true},
                          {1, 0.51f, false}, {1, 0.9f, false}, {1, 1.2f, true}, {0.5f, 0.3f, false}};
    for (const Case& c : cases)
    {
        skin->get_settings()->m_CursorFlashSpeed = c.speed;
        s_Now = offset + c.at;
        EXPECT_TRUE(ScriptStyle::CursorColor(skin->get_settings()).Equals(c.shown ? caret : none))
            << c.speed << " at " << c.at;
    }
    State().m_OnGUIDepth = 0;
}

TEST_F(GUISkinScriptTest, TheChangedFlagCallsBackOnlyWhenItChanges)
{
    State().m_Changed = 0;
    GUI_CUSTOM_set_changed(true);
    GUI_CUSTOM_set_changed(true);
    EXPECT_EQ(1, int(std::count(Calls().begin(), Calls().end(), "MarkGUIChanged")));
    GUI_CUSTOM_set_changed(false);
    EXPECT_EQ(2, int(std::count(Calls().begin(), Calls().end(), "MarkGUIChanged")));
    EXPECT_TRUE(GUI_CUSTOM_get_usePageScrollbars());
}

TEST_F(GUISkinScriptTest, TheCopyBufferClipStackAndHotControlAsScriptsReachThem)
{
    ZorvaSetClipboardText("");
    EXPECT_EQ("", Tarvik::String::New("")->ToUtf8());
    ScriptingStringPtr empty = GUIUtility_CUSTOM_get_systemCopyBuffer();
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0, reinterpret_cast<Tarvik::String*>(empty)->Length());
    GUIUtility_CUSTOM_set_systemCopyBuffer(reinterpret_cast<ScriptingStringPtr>(imguitest::Text("copied")));
    EXPECT_EQ("copied", reinterpret_cast<Tarvik::String*>(GUIUtility_CUSTOM_get_systemCopyBuffer())->ToUtf8());
    ZorvaSetClipboardText("");

    GUIState& state = State();
    state.GetEvent() = imguitest::MakeEvent(GUIEvent::kMouseDown, 30, 40);
    state.m_GUIClipState.BeginFrame(state.GetEvent());
    const Rectf group(10, 20, 50, 60);
    const Vector2f zero(0, 0);
    GUIClip_CUSTOM_Internal_Push_Injected(&group, &zero, &zero, false);
    Rectf visible;
    GUIClip_CUSTOM_get_visibleRect_Injected(&visible);
    EXPECT_EQ(Rectf(0, 0, 50, 60), visible);
    EXPECT_EQ(Vector2f(20, 20), state.GetEvent().mousePosition) << "the mouse in the group's coordinates";
    GUIClip_CUSTOM_Internal_Pop();
    state.m_GUIClipState.EndFrame(state.GetEvent());

    Calls().clear();
    GUIUtility_CUSTOM_Internal_SetHotControl(7);
    GUI_CUSTOM_ReleaseMouseControl();
    EXPECT_EQ((std::vector<std::string>{"TakeCapture", "RemoveCapture"}), Calls());
    EXPECT_EQ(0, GUIUtility_CUSTOM_Internal_GetHotControl());
    GUIUtility_CUSTOM_Internal_SetKeyboardControl(-1);
    EXPECT_EQ(0, GUIUtility_CUSTOM_Internal_GetKeyboardControl());
}
} // namespace
