// The sample's immediate-mode GUI, alone in its scene over the sample camera's background: its OnGUI draws, in
// every repaint, a style whose normal background is a red 2 x 2 texture over (10, 10, 100, 40), then a box and a
// push button with the built-in skin near the bottom-left corner, and logs "clicked" when the button answers
// true, so that a screenshot shows GUI drawing land and a scripted touch shows input reach a control. Right of the
// box, a text field: a tap opens the on-screen keyboard, the field shows what is typed, and its text is logged as
// "text field: <text>" whenever the field sets GUI.changed (the keyboard closing). With automatic layout, a row
// of two laid-out buttons pushed apart by a flexible spacer spans the bottom of the fixed area (0, 0, 400, 60)
// at the top left (drawn before the red style, which stays on top), and a scroll area of twenty labels fills the
// fixed area (160, 110, 130, 90).
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/IMGUI/AutoLayout.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUI.h"
#include "ScriptAPI/IMGUI/GUIContent.h"
#include "ScriptAPI/IMGUI/GUIStyle.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"

#include "Tarvik/Registration.h"

#include <string>

namespace Sample
{
class IMGUISample : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(IMGUISample, ZorvaEngine::MonoBehaviour)

public:
    void Start()
    {
        using namespace ZorvaEngine;
        Texture2D* red = Tarvik::New<Texture2D>(2, 2);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 2; ++x)
                red->SetPixel(x, y, Color(1, 0, 0, 1));
        red->Apply();
        m_RedTexture = red;
        m_Red = Tarvik::New<GUIStyle>();
        m_Red->get_baseState()->set_background(red);
        m_Text = Tarvik::String::New("tap to type");
        // GUI.changed is only set from script; its change hook tells the sample when a control set it.
        if (GUIUtility::guiChanged == nullptr)
            GUIUtility::guiChanged = Tarvik::Action<>::FromLambda([] { s_ChangedSeen = true; });
    }

    // The texture is the sample's own: it goes with the sample, not with the scene's unused assets.
    void OnDestroy()
    {
        if (ZorvaEngine::Object::op_Implicit(m_RedTexture))
            ZorvaEngine::Object::DestroyImmediate(m_RedTexture);
        m_RedTexture = nullptr;
    }

    void OnGUI()
    {
        using namespace ZorvaEngine;
        Event* current = Event::get_current();
        if (m_Red == nullptr || current == nullptr)
            return;
        // First in the pass, so the flag (cleared as the pass begins) is set by the field alone.
        s_ChangedSeen = false;
        m_Text = GUI::EditText(Rect(238, 1148, 132, 44), m_Text, GUI::get_activeSkin()->StyleByName("textfield"));
        if (s_ChangedSeen)
            Debug::Log(Tarvik::String::Concat(Tarvik::String::New("text field: "), m_Text));
        if (get_useGUILayout())
            LaidOut();
        if (current->get_type() == EventType::Repaint)
            m_Red->Draw(Rect(10, 10, 100, 40), GUIContent::get_Empty(), false, false, false, false);
        GUI::DrawBox(Rect(10, 1150, 220, 140), GUIContent::TempText("Sample GUI"),
                     GUI::get_activeSkin()->StyleByName("box"));
        if (GUI::PushButton(Rect(40, 1200, 160, 60), Tarvik::String::New("Press")))
            Debug::Log(Tarvik::String::New("clicked"));
    }

    void LaidOut()
    {
        using namespace ZorvaEngine;
        AutoLayout::BeginFixedArea(Rect(0, 0, 400, 60));
        // The row sits at the area's bottom: the screen's top-left corner shows the camera's background.
        AutoLayout::FlexibleSpacer();
        AutoLayout::BeginRow(nullptr);
        AutoLayout::PushButton(Tarvik::String::New("Left"), nullptr);
        AutoLayout::FlexibleSpacer();
        AutoLayout::PushButton(Tarvik::String::New("Right"), nullptr);
        AutoLayout::EndRow();
        AutoLayout::EndFixedArea();
        AutoLayout::BeginFixedArea(Rect(160, 110, 130, 90));
        m_Scroll = AutoLayout::BeginScrollArea(m_Scroll, nullptr);
        for (int32_t i = 1; i <= 20; ++i)
            AutoLayout::DrawLabel(Tarvik::String::New(("label " + std::to_string(i)).c_str()), nullptr);
        AutoLayout::EndScrollArea();
        AutoLayout::EndFixedArea();
    }

private:
    ZorvaEngine::GUIStyle* m_Red = nullptr;
    ZorvaEngine::Texture2D* m_RedTexture = nullptr;
    Tarvik::String* m_Text = nullptr;
    ZorvaEngine::Vector2 m_Scroll;
    static inline bool s_ChangedSeen = false;
};
} // namespace Sample

TARVIK_REGISTER(Sample::IMGUISample, "SampleScripts.dll", "Sample", "IMGUISample")
{
    r.Method("Start", &Sample::IMGUISample::Start);
    r.Method("OnGUI", &Sample::IMGUISample::OnGUI);
    r.Method("OnDestroy", &Sample::IMGUISample::OnDestroy);
}
