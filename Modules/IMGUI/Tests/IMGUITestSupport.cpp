#include "Modules/IMGUI/Tests/IMGUITestSupport.h"

#include "ScriptAPI/IMGUI/GUIContent.h"

#include "Tarvik/Registration.h"

namespace imguitest
{
Steering& Steer()
{
    static Steering steering;
    return steering;
}

void GUIUtility::BeginGUI(int32_t skinMode, int32_t instanceID, int32_t layoutType)
{
    Steer().calls.push_back("BeginGUI " + std::to_string(skinMode) + " " + std::to_string(instanceID) + " " +
                            std::to_string(layoutType));
}
void GUIUtility::EndGUI(int32_t layoutType)
{
    Steer().calls.push_back("EndGUI " + std::to_string(layoutType));
}
bool GUIUtility::EndGUIFromException(Tarvik::Object*)
{
    Steer().calls.push_back("EndGUIFromException");
    return Steer().endFromExceptionHandles;
}
bool GUIUtility::EndContainerGUIFromException(Tarvik::Object*)
{
    return false;
}
void GUIUtility::ProcessEvent(int32_t, int32_t) {}
void GUIUtility::MarkGUIChanged()
{
    Steer().calls.push_back("MarkGUIChanged");
}
void GUIUtility::TakeCapture()
{
    Steer().calls.push_back("TakeCapture");
}
void GUIUtility::RemoveCapture()
{
    Steer().calls.push_back("RemoveCapture");
}
void GUI::CallWindowDelegate(Tarvik::Object*, int32_t id, int32_t, Tarvik::Object*, int32_t, float, float,
                             Tarvik::Object*)
{
    Steer().calls.push_back("Window " + std::to_string(id) + " " + std::to_string(GetGUIState().GetEvent().type));
    if (Steer().windowBody)
        Steer().windowBody(id);
}

namespace
{
bool RunReceiver(void* owner, int32_t layoutType, int32_t, int32_t display)
{
    Receiver& receiver = *static_cast<Receiver*>(owner);
    GUIState& state = GetGUIStateForDisplay(display);
    GUIEvent& event = state.GetEvent();
    Steer().calls.push_back(receiver.name + " " + std::to_string(event.type));
    state.m_GUIClipState.BeginFrame(event);
    state.BeginOnGUI(receiver.list);
    if (receiver.body)
        receiver.body(state, layoutType);
    state.EndOnGUI();
    state.m_GUIClipState.EndFrame(event);
    return event.type == GUIEvent::kUsed;
}

const GUIReceiverCalls kReceiverCalls = {
    &RunReceiver,
    [](void* owner) { return &static_cast<Receiver*>(owner)->list; },
    [](void* owner) { return static_cast<Receiver*>(owner)->layout; },
    [](void* owner) { return static_cast<Receiver*>(owner)->mask; },
};
} // namespace

Receiver::Receiver(std::string receiverName) : name(std::move(receiverName))
{
    node.owner = this;
    node.calls = &kReceiverCalls;
}

Tarvik::String* Text(const char* utf8)
{
    return Tarvik::String::New(utf8);
}

ScriptingObjectPtr NewContent(const char* text, const char* tooltip, Tarvik::Object* image)
{
    ZorvaEngine::GUIContent* content = Tarvik::New<ZorvaEngine::GUIContent>();
    content->m_Text = text != nullptr ? Text(text) : nullptr;
    content->m_Tooltip = tooltip != nullptr ? Text(tooltip) : nullptr;
    content->m_Image = static_cast<ZorvaEngine::Texture*>(image);
    return reinterpret_cast<ScriptingObjectPtr>(content);
}
} // namespace imguitest

#define IMGUI_IMAGE "ZorvaEngine.IMGUIModule.dll"
TARVIK_REGISTER(imguitest::GUIUtility, IMGUI_IMAGE, "ZorvaEngine", "GUIUtility")
{
    using imguitest::GUIUtility;
    r.Method("BeginGUI", &GUIUtility::BeginGUI);
    r.Method("EndGUI", &GUIUtility::EndGUI);
    r.Method("EndGUIFromException", &GUIUtility::EndGUIFromException);
    r.Method("EndContainerGUIFromException", &GUIUtility::EndContainerGUIFromException);
    r.Method("ProcessEvent", &GUIUtility::ProcessEvent);
    r.Method("MarkGUIChanged", &GUIUtility::MarkGUIChanged);
    r.Method("TakeCapture", &GUIUtility::TakeCapture);
    r.Method("RemoveCapture", &GUIUtility::RemoveCapture);
}
TARVIK_REGISTER(imguitest::GUI, IMGUI_IMAGE, "ZorvaEngine", "GUI")
{
    r.Method("CallWindowDelegate", &imguitest::GUI::CallWindowDelegate);
}
