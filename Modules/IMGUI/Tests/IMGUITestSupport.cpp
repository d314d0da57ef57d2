/*
 * Records what the GUI module calls during a test and lets the test steer the answers. Script
 * hooks, window functions and receivers append their lines to one shared list in Steer(), in the
 * order they run, and tests compare those lines. A joined Receiver is reached through a table of
 * plain functions that turn the owner pointer back into the Receiver and run its body inside a
 * begin and end pair. Hooks and the default skin are static state, so each install needs its
 * uninstall.
 */
#include "Modules/IMGUI/Tests/IMGUITestSupport.h"

#include "Modules/IMGUI/GUIContent.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/IMGUI/GUI.h"
#include "ScriptAPI/IMGUI/GUIContent.h"

#include "Tarvik/Registration.h"

namespace imguitest
{
Steering& Steer()
{
    static Steering steering;
    return steering;
}

namespace
{
ZorvaEngine::GUISkin* s_TestSkin = nullptr;
} // namespace

void InstallScriptHooks()
{
    using ZorvaEngine::GUIUtility;
    GUIUtility::takeCapture = Tarvik::Action<>::FromLambda([] { Steer().calls.push_back("TakeCapture"); });
    GUIUtility::releaseCapture = Tarvik::Action<>::FromLambda([] { Steer().calls.push_back("RemoveCapture"); });
    GUIUtility::guiChanged = Tarvik::Action<>::FromLambda([] { Steer().calls.push_back("MarkGUIChanged"); });
    s_TestSkin = Tarvik::New<ZorvaEngine::GUISkin>();
    // The native side wants the native object, so the script skin is resolved through its instance
    // id.
    SetDefaultSkinForTests(Object::IDToPointer(GetInstanceIDFromScriptingWrapper(ZorvaEngine::ToScriptingObject(s_TestSkin))));
}

void UninstallScriptHooks()
{
    using ZorvaEngine::GUIUtility;
    GUIUtility::takeCapture = nullptr;
    GUIUtility::releaseCapture = nullptr;
    GUIUtility::guiChanged = nullptr;
    // The default is cleared before the skin is destroyed, so it does not point at a destroyed
    // object.
    SetDefaultSkinForTests(nullptr);
    if (s_TestSkin != nullptr)
        ZorvaEngine::Object::DestroyImmediate(s_TestSkin);
    s_TestSkin = nullptr;
    ZorvaEngine::GUI::s_Skin = nullptr;
    ZorvaEngine::GUISkin::current = nullptr;
}

ScriptingObjectPtr NewWindowFunction()
{
    auto* function = Tarvik::Action<int32_t>::FromLambda<ZorvaEngine::GUI::WindowFunction>(
        [](int32_t id)
        {
            // Recorded before the body runs, so the line shows the event type on entry even if the
            // body uses the event.
            Steer().calls.push_back("Window " + std::to_string(id) + " " + std::to_string(GetGUIState().GetEvent().type));
            if (Steer().windowBody)
                Steer().windowBody(id);
        });
    return ZorvaEngine::ToScriptingObject(function);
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
    // Tells the caller whether the body used the event.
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
    // The node keeps this address, so a Receiver must stay where it was built once it has joined.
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

