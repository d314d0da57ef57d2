#pragma once
// Native ends of the internal calls of the immediate-mode GUI module. A script event keeps the address of its
// native record (a GUIEvent allocated under "EditorGui") in its first field; an instance call on a null event or
// a zero address raises System.ArgumentNullException ("_zorva_self") and changes nothing. Types read through
// get_type and GetTypeForControl are filtered by the GUI state of the record's own display.

#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

typedef GUIEvent* Event_Internal_Create_Function(int32_t displayIndex);
typedef void Event_Internal_Destroy_Function(GUIEvent* record);
typedef int32_t Event_get_rawType_Function(ScriptingObjectPtr self);
typedef int32_t Event_get_type_Function(ScriptingObjectPtr self);
typedef void Event_set_type_Function(ScriptingObjectPtr self, int32_t type);
typedef void Event_Internal_Use_Function(ScriptingObjectPtr self);
typedef int32_t Event_GetTypeForControl_Function(ScriptingObjectPtr self, int32_t controlID);
typedef void Event_get_mousePosition_Injected_Function(ScriptingObjectPtr self, Vector2f* result);
typedef void Event_get_delta_Injected_Function(ScriptingObjectPtr self, Vector2f* result);
typedef int32_t Event_get_modifiers_Function(ScriptingObjectPtr self);
typedef void Event_set_modifiers_Function(ScriptingObjectPtr self, int32_t modifiers);
typedef int32_t Event_get_clickCount_Function(ScriptingObjectPtr self);
// Sign-extended from the record's 16 bits.
typedef int32_t Event_get_character_Function(ScriptingObjectPtr self);
typedef void Event_set_character_Function(ScriptingObjectPtr self, uint16_t character);
typedef int32_t Event_get_keyCode_Function(ScriptingObjectPtr self);
typedef void Event_set_keyCode_Function(ScriptingObjectPtr self, int32_t keyCode);
typedef void Event_set_displayIndex_Function(ScriptingObjectPtr self, int32_t displayIndex);
typedef ScriptingStringPtr Event_get_commandName_Function(ScriptingObjectPtr self);
typedef bool Event_PopEvent_Function(ScriptingObjectPtr event);
typedef void Event_Internal_SetNativeEvent_Function(GUIEvent* record);

Event_Internal_Create_Function Event_CUSTOM_Internal_Create;
Event_Internal_Destroy_Function Event_CUSTOM_Internal_Destroy;
Event_get_rawType_Function Event_CUSTOM_get_rawType;
Event_get_type_Function Event_CUSTOM_get_type;
Event_set_type_Function Event_CUSTOM_set_type;
Event_Internal_Use_Function Event_CUSTOM_Internal_Use;
Event_GetTypeForControl_Function Event_CUSTOM_GetTypeForControl;
Event_get_mousePosition_Injected_Function Event_CUSTOM_get_mousePosition_Injected;
Event_get_delta_Injected_Function Event_CUSTOM_get_delta_Injected;
Event_get_modifiers_Function Event_CUSTOM_get_modifiers;
Event_set_modifiers_Function Event_CUSTOM_set_modifiers;
Event_get_clickCount_Function Event_CUSTOM_get_clickCount;
Event_get_character_Function Event_CUSTOM_get_character;
Event_set_character_Function Event_CUSTOM_set_character;
Event_get_keyCode_Function Event_CUSTOM_get_keyCode;
Event_set_keyCode_Function Event_CUSTOM_set_keyCode;
Event_set_displayIndex_Function Event_CUSTOM_set_displayIndex;
Event_get_commandName_Function Event_CUSTOM_get_commandName;
Event_PopEvent_Function Event_CUSTOM_PopEvent;
Event_Internal_SetNativeEvent_Function Event_CUSTOM_Internal_SetNativeEvent;

// The caret's blink period in seconds on this player.
typedef float GUISettings_Internal_GetCursorFlashSpeed_Function();
GUISettings_Internal_GetCursorFlashSpeed_Function GUISettings_CUSTOM_Internal_GetCursorFlashSpeed;

// Every internal call of the immediate-mode GUI, under its full name.
void RegisterIMGUIInternalCalls();
