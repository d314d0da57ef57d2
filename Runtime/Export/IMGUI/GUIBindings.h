/*
 * Declares the static GUI calls in pairs, a function typedef and a _CUSTOM_ function declared
 * through it, together with the one function that registers them. As the calls are static, none of
 * them has a self parameter. Rects and offsets are passed as const pointers, and struct results go
 * through a non-const result pointer, so the caller owns the storage in both directions. The
 * individual registration functions are not declared here; other code starts them through
 * RegisterGUIInternalCalls.
 */
#pragma once
// Native ends of the static internal calls of ZorvaEngine.GUI, GUIClip, GUILayoutUtility and GUIUtility: the
// GUI-wide flags, mouse capture, the clip stack, window rectangles, control IDs, hot and keyboard control, the
// system copy buffer and the default skin, all on the GUI state of the display whose event runs now.

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

// The typedefs name function types, so they can declare the functions below directly. The
// definitions in the source file have to repeat the parameters in full.
typedef void GUI_set_changed_Function(bool changed);
typedef bool GUI_get_usePageScrollbars_Function();
typedef void GUI_GrabMouseControl_Function(int32_t controlID);
typedef bool GUI_HasMouseControl_Function(int32_t controlID);
typedef void GUI_ReleaseMouseControl_Function();
typedef void GUI_InternalRepaintEditorWindow_Function();
// The four script objects are all ScriptingObjectPtr, so their order of function, content, style
// and skin is not checked by the compiler.
typedef void GUI_Internal_DoModalWindow_Injected_Function(int32_t id, int32_t instanceID, const Rectf* clientRect,
                                                          ScriptingObjectPtr function, ScriptingObjectPtr content,
                                                          ScriptingObjectPtr style, ScriptingObjectPtr skin,
                                                          Rectf* result);
typedef void GUIClip_get_visibleRect_Injected_Function(Rectf* result);
// The two offsets have the same type, and the scroll offset comes first; a swapped pair compiles.
typedef void GUIClip_Internal_Push_Injected_Function(const Rectf* screenRect, const Vector2f* scrollOffset,
                                                     const Vector2f* renderOffset, bool resetOffset);
typedef void GUIClip_Internal_Pop_Function();
typedef void GUILayoutUtility_Internal_GetWindowRect_Injected_Function(int32_t windowID, Rectf* result);
typedef void GUILayoutUtility_Internal_MoveWindow_Injected_Function(int32_t windowID, const Rectf* rect);
typedef float GUIUtility_get_pixelsPerPoint_Function();
typedef int32_t GUIUtility_get_guiDepth_Function();
typedef void GUIUtility_set_mouseUsed_Function(bool used);
typedef void GUIUtility_set_textFieldInput_Function(bool on);
typedef ScriptingStringPtr GUIUtility_get_systemCopyBuffer_Function();
typedef void GUIUtility_set_systemCopyBuffer_Function(ScriptingStringPtr text);
// hint and focusType are both int32_t, so only their order tells them apart. The control ID is the
// result.
typedef int32_t GUIUtility_GetControlID_Injected_Function(int32_t hint, int32_t focusType, const Rectf* rect);
typedef int32_t GUIUtility_Internal_GetHotControl_Function();
typedef void GUIUtility_Internal_SetHotControl_Function(int32_t controlID);
typedef int32_t GUIUtility_Internal_GetKeyboardControl_Function();
typedef void GUIUtility_Internal_SetKeyboardControl_Function(int32_t controlID);
typedef ScriptingObjectPtr GUIUtility_Internal_GetDefaultSkin_Function(int32_t skinMode);
typedef void GUIUtility_Internal_ExitGUI_Function();

// Changing a parameter in a typedef above changes the declaration here, but not the definition,
// which would then become a different overload and leave this function undefined.
GUI_set_changed_Function GUI_CUSTOM_set_changed;
GUI_get_usePageScrollbars_Function GUI_CUSTOM_get_usePageScrollbars;
GUI_GrabMouseControl_Function GUI_CUSTOM_GrabMouseControl;
GUI_HasMouseControl_Function GUI_CUSTOM_HasMouseControl;
GUI_ReleaseMouseControl_Function GUI_CUSTOM_ReleaseMouseControl;
GUI_InternalRepaintEditorWindow_Function GUI_CUSTOM_InternalRepaintEditorWindow;
GUI_Internal_DoModalWindow_Injected_Function GUI_CUSTOM_Internal_DoModalWindow_Injected;
GUIClip_get_visibleRect_Injected_Function GUIClip_CUSTOM_get_visibleRect_Injected;
GUIClip_Internal_Push_Injected_Function GUIClip_CUSTOM_Internal_Push_Injected;
GUIClip_Internal_Pop_Function GUIClip_CUSTOM_Internal_Pop;
GUILayoutUtility_Internal_GetWindowRect_Injected_Function GUILayoutUtility_CUSTOM_Internal_GetWindowRect_Injected;
GUILayoutUtility_Internal_MoveWindow_Injected_Function GUILayoutUtility_CUSTOM_Internal_MoveWindow_Injected;
GUIUtility_get_pixelsPerPoint_Function GUIUtility_CUSTOM_get_pixelsPerPoint;
GUIUtility_get_guiDepth_Function GUIUtility_CUSTOM_get_guiDepth;
GUIUtility_set_mouseUsed_Function GUIUtility_CUSTOM_set_mouseUsed;
GUIUtility_set_textFieldInput_Function GUIUtility_CUSTOM_set_textFieldInput;
GUIUtility_get_systemCopyBuffer_Function GUIUtility_CUSTOM_get_systemCopyBuffer;
GUIUtility_set_systemCopyBuffer_Function GUIUtility_CUSTOM_set_systemCopyBuffer;
GUIUtility_GetControlID_Injected_Function GUIUtility_CUSTOM_GetControlID_Injected;
GUIUtility_Internal_GetHotControl_Function GUIUtility_CUSTOM_Internal_GetHotControl;
GUIUtility_Internal_SetHotControl_Function GUIUtility_CUSTOM_Internal_SetHotControl;
GUIUtility_Internal_GetKeyboardControl_Function GUIUtility_CUSTOM_Internal_GetKeyboardControl;
GUIUtility_Internal_SetKeyboardControl_Function GUIUtility_CUSTOM_Internal_SetKeyboardControl;
GUIUtility_Internal_GetDefaultSkin_Function GUIUtility_CUSTOM_Internal_GetDefaultSkin;
GUIUtility_Internal_ExitGUI_Function GUIUtility_CUSTOM_Internal_ExitGUI;

// Covers all the calls declared above, so one call to it is enough for the whole group.
void RegisterGUIInternalCalls();
