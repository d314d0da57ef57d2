#pragma once
// What the script side's GUIUtility, GUI and Event reach natively, on the GUI state of the display whose
// event runs now.

#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

namespace GUIUtility
{
int32_t Internal_GetHotControl();
void Internal_SetHotControl(int32_t controlID);
void GrabMouseControl(int32_t controlID);
void ReleaseMouseControl();
bool HasMouseControl(int32_t controlID);
int32_t Internal_GetKeyboardControl();
// -1 is stored as 0.
void Internal_SetKeyboardControl(int32_t controlID);
int32_t GetControlID(int32_t hint, int32_t focusType);
float GetPixelsPerPoint();
int32_t GetGUIDepth();
void SetMouseUsed(bool used);
void SetChanged(bool changed);
bool GetChanged();
void Internal_SetNativeEvent(GUIEvent* event);
int32_t GetEventType();
int32_t GetTypeForControl(int32_t controlID);
void SetMouseTooltip(const uint16_t* text, int32_t length);
// The real time of the last input on the display whose event runs now (display 0 outside a dispatch).
float Internal_GetCursorFlashOffset();
float GetCursorFlashSpeed();
// The built-in skin's script object; logs and answers null without one. The skin mode is not used.
ScriptingObjectPtr Internal_GetDefaultSkin(int32_t skinMode);
void Internal_ExitGUI();
} // namespace GUIUtility
