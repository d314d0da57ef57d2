/*
 * Carries out the static GUI calls of scripts by handing them to GUIUtility, to GUIWindowList or
 * to the clip stack inside the GUI state. The functions keep no state of their own; those that
 * need windows, clips or the event fetch the state with GetGUIState on each call. Rects and
 * vectors arrive as pointers, and struct results are written through a result pointer that the
 * caller provides. Clip pushes and pops act on one stack and have to pair up.
 * RegisterGUIInternalCalls runs the registrations that the macros near the end define.
 */
#include "Runtime/Export/IMGUI/GUIBindings.h"

#include "Modules/IMGUI/GUIContent.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIUtility.h"
#include "Modules/IMGUI/GUIWindows.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/SystemClipboard.h"
#include "Runtime/Scripting/Scripting.h"

void GUI_CUSTOM_set_changed(bool changed)
{
    GUIUtility::SetChanged(changed);
}

// The answer is a constant and does not depend on the GUI state, so a script that branches on it
// takes the same path each time.
bool GUI_CUSTOM_get_usePageScrollbars()
{
    return true;
}

void GUI_CUSTOM_GrabMouseControl(int32_t controlID)
{
    GUIUtility::GrabMouseControl(controlID);
}

bool GUI_CUSTOM_HasMouseControl(int32_t controlID)
{
    return GUIUtility::HasMouseControl(controlID);
}

// Takes no control ID, so unlike the grab it cannot be aimed at one control.
void GUI_CUSTOM_ReleaseMouseControl()
{
    GUIUtility::ReleaseMouseControl();
}

// The body is empty, yet the call is registered below like the others, so a script that makes it
// finds a function and gets no effect.
void GUI_CUSTOM_InternalRepaintEditorWindow() {}

// The script content is converted to a GUIContent first, while function, style and skin go on as
// script objects. The rect that the window list answers with goes to result; clientRect is const
// and stays as the caller passed it.
void GUI_CUSTOM_Internal_DoModalWindow_Injected(int32_t id, int32_t instanceID, const Rectf* clientRect,
                                                ScriptingObjectPtr function, ScriptingObjectPtr content,
                                                ScriptingObjectPtr style, ScriptingObjectPtr skin, Rectf* result)
{
    // The option word of a modal window: its rect is forced and it takes every event.
    *result = GUIWindowList::DeclareWindow(GetGUIState(), id, instanceID, *clientRect, function,
                                           GUIContent::FromScript(content), style, skin, true, true);
}

void GUIClip_CUSTOM_get_visibleRect_Injected(Rectf* result)
{
    *result = GetGUIState().m_GUIClipState.GetVisibleRect();
}

void GUIClip_CUSTOM_Internal_Push_Injected(const Rectf* screenRect, const Vector2f* scrollOffset,
                                           const Vector2f* renderOffset, bool resetOffset)
{
    // One reference serves for both the clip stack and the event, so the clip is pushed with the
    // event of the very state that holds the stack.
    GUIState& state = GetGUIState();
    state.m_GUIClipState.Push(state.GetEvent(), *screenRect, *scrollOffset, *renderOffset, resetOffset);
}

// Needs an earlier Internal_Push to undo. It names no clip, so nested clips have to be closed in
// the reverse order of their opening.
void GUIClip_CUSTOM_Internal_Pop()
{
    GUIState& state = GetGUIState();
    state.m_GUIClipState.Pop(state.GetEvent());
}

void GUILayoutUtility_CUSTOM_Internal_GetWindowRect_Injected(int32_t windowID, Rectf* result)
{
    *result = GUIWindowList::GetWindowRect(GetGUIState(), windowID);
}

void GUILayoutUtility_CUSTOM_Internal_MoveWindow_Injected(int32_t windowID, const Rectf* rect)
{
    // The window is looked up by its ID in the current GUI state, the same way
    // Internal_GetWindowRect finds it.
    GUIWindowList::MoveWindow(GetGUIState(), windowID, *rect);
}

float GUIUtility_CUSTOM_get_pixelsPerPoint()
{
    return GUIUtility::GetPixelsPerPoint();
}

int32_t GUIUtility_CUSTOM_get_guiDepth()
{
    return GUIUtility::GetGUIDepth();
}

void GUIUtility_CUSTOM_set_mouseUsed(bool used)
{
    GUIUtility::SetMouseUsed(used);
}

void GUIUtility_CUSTOM_set_textFieldInput(bool on)
{
    // The input manager can be absent, in which case the setting is dropped without an error.
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(on);
}

ScriptingStringPtr GUIUtility_CUSTOM_get_systemCopyBuffer()
{
    return ScriptingStringResult(GetSystemClipboardText());
}

void GUIUtility_CUSTOM_set_systemCopyBuffer(ScriptingStringPtr text_)
{
    // The temporary string made by ToUtf8 lives until the end of the full statement, so the
    // pointer from c_str holds for the whole clipboard call. Storing that pointer for a later
    // statement would leave it dangling.
    ScriptingStringArgument text(text_);
    SetSystemClipboardText(text.ToUtf8().c_str());
}

int32_t GUIUtility_CUSTOM_GetControlID_Injected(int32_t hint, int32_t focusType, const Rectf* rect)
{
    // The rect is passed on as a pointer and not dereferenced here, unlike the rects of the window
    // and clip calls.
    return GetGUIState().GetControlID(hint, focusType, rect);
}

int32_t GUIUtility_CUSTOM_Internal_GetHotControl()
{
    return GUIUtility::Internal_GetHotControl();
}

void GUIUtility_CUSTOM_Internal_SetHotControl(int32_t controlID)
{
    GUIUtility::Internal_SetHotControl(controlID);
}

int32_t GUIUtility_CUSTOM_Internal_GetKeyboardControl()
{
    return GUIUtility::Internal_GetKeyboardControl();
}

void GUIUtility_CUSTOM_Internal_SetKeyboardControl(int32_t controlID)
{
    GUIUtility::Internal_SetKeyboardControl(controlID);
}

ScriptingObjectPtr GUIUtility_CUSTOM_Internal_GetDefaultSkin(int32_t skinMode)
{
    return GUIUtility::Internal_GetDefaultSkin(skinMode);
}

void GUIUtility_CUSTOM_Internal_ExitGUI()
{
    GUIUtility::Internal_ExitGUI();
}

// Each line defines a function such as Register_ZorvaEngine_GUI_set_changed from the class and the
// method name. The header declares none of them, so these lines have to stay above
// RegisterGUIInternalCalls, which uses them.
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUI, set_changed)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUI, get_usePageScrollbars)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUI, GrabMouseControl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUI, HasMouseControl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUI, ReleaseMouseControl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUI, InternalRepaintEditorWindow)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUI, Internal_DoModalWindow_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIClip, get_visibleRect_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIClip, Internal_Push_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIClip, Internal_Pop)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUILayoutUtility, Internal_GetWindowRect_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUILayoutUtility, Internal_MoveWindow_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIUtility, get_pixelsPerPoint)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIUtility, get_guiDepth)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIUtility, set_mouseUsed)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIUtility, set_textFieldInput)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIUtility, get_systemCopyBuffer)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIUtility, set_systemCopyBuffer)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIUtility, GetControlID_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIUtility, Internal_GetHotControl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIUtility, Internal_SetHotControl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIUtility, Internal_GetKeyboardControl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIUtility, Internal_SetKeyboardControl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIUtility, Internal_GetDefaultSkin)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIUtility, Internal_ExitGUI)

void RegisterGUIInternalCalls()
{
    // A macro line above only defines a registration; it takes effect when it is called here. A
    // new call therefore needs its function, its macro line and a line in this list.
    Register_ZorvaEngine_GUI_set_changed();
    Register_ZorvaEngine_GUI_get_usePageScrollbars();
    Register_ZorvaEngine_GUI_GrabMouseControl();
    Register_ZorvaEngine_GUI_HasMouseControl();
    Register_ZorvaEngine_GUI_ReleaseMouseControl();
    Register_ZorvaEngine_GUI_InternalRepaintEditorWindow();
    Register_ZorvaEngine_GUI_Internal_DoModalWindow_Injected();
    Register_ZorvaEngine_GUIClip_get_visibleRect_Injected();
    Register_ZorvaEngine_GUIClip_Internal_Push_Injected();
    Register_ZorvaEngine_GUIClip_Internal_Pop();
    Register_ZorvaEngine_GUILayoutUtility_Internal_GetWindowRect_Injected();
    Register_ZorvaEngine_GUILayoutUtility_Internal_MoveWindow_Injected();
    Register_ZorvaEngine_GUIUtility_get_pixelsPerPoint();
    Register_ZorvaEngine_GUIUtility_get_guiDepth();
    Register_ZorvaEngine_GUIUtility_set_mouseUsed();
    Register_ZorvaEngine_GUIUtility_set_textFieldInput();
    Register_ZorvaEngine_GUIUtility_get_systemCopyBuffer();
    Register_ZorvaEngine_GUIUtility_set_systemCopyBuffer();
    Register_ZorvaEngine_GUIUtility_GetControlID_Injected();
    Register_ZorvaEngine_GUIUtility_Internal_GetHotControl();
    Register_ZorvaEngine_GUIUtility_Internal_SetHotControl();
    Register_ZorvaEngine_GUIUtility_Internal_GetKeyboardControl();
    Register_ZorvaEngine_GUIUtility_Internal_SetKeyboardControl();
    Register_ZorvaEngine_GUIUtility_Internal_GetDefaultSkin();
    Register_ZorvaEngine_GUIUtility_Internal_ExitGUI();
}
