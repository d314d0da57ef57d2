/*
 * Declares each input call in three matching groups: a function type, a native end declared
 * through that type, and a registration function. Plain values travel as arguments and return
 * values, while vectors and the touch record travel through pointers supplied by the caller, which
 * the _Injected names mark. Changing a signature means changing its typedef and the definition
 * together, because both the registration and the calling side depend on that type.
 */
#pragma once
// Native ends of the 23 internal calls of ZorvaEngine.Input: keys, mouse buttons, named axes and buttons and
// the text-composition state from the legacy input manager, the frame's touches from the shell. All static.
// Key and mouse queries are a bounds check and a word test and allocate nothing; a refused key code or
// button index raises System.ArgumentException after the call. Each call's function type is declared once:
// the native end is registered under it and the script side calls through it.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

// A forward declaration is enough here, since the record is only named through a pointer; the
// definition is needed where its size is taken and its contents are cleared.
struct TouchRecord;

// The key travels as a plain 32-bit integer, so values outside the key code range can arrive and
// are tested by the native end.
typedef bool Input_GetKeyInt_Function(int32_t key);
typedef bool Input_GetKeyUpInt_Function(int32_t key);
typedef bool Input_GetKeyDownInt_Function(int32_t key);
// Axis and button names arrive as script strings and are converted to UTF-8 on each call.
typedef float Input_GetAxis_Function(ScriptingStringPtr axisName);
typedef float Input_GetAxisRaw_Function(ScriptingStringPtr axisName);
typedef bool Input_GetButton_Function(ScriptingStringPtr buttonName);
typedef bool Input_GetButtonDown_Function(ScriptingStringPtr buttonName);
typedef bool Input_GetButtonUp_Function(ScriptingStringPtr buttonName);
// The index runs from 0 to 6 and is not a key code; the native end adds the offset.
typedef bool Input_GetMouseButton_Function(int32_t button);
typedef bool Input_GetMouseButtonDown_Function(int32_t button);
typedef bool Input_GetMouseButtonUp_Function(int32_t button);
// The caller provides the storage for the record, and it must be writable even when the index is
// refused, because a failure clears it.
typedef void Input_GetTouch_Injected_Function(int32_t index, TouchRecord* result);
typedef void Input_set_simulateMouseWithTouches_Function(bool value);
// Three components although the pointer is flat: z is written as 0. The scroll delta below uses
// two.
typedef void Input_get_mousePosition_Injected_Function(Vector3f* result);
typedef void Input_get_mouseScrollDelta_Injected_Function(Vector2f* result);
// The mode crosses as a bare integer in both directions and is passed on unchanged.
typedef int32_t Input_get_imeCompositionMode_Function();
typedef void Input_set_imeCompositionMode_Function(int32_t mode);
typedef ScriptingStringPtr Input_get_compositionString_Function();
typedef void Input_get_compositionCursorPos_Injected_Function(Vector2f* result);
// The only struct passed inwards, hence the const pointer; it is read during the call.
typedef void Input_set_compositionCursorPos_Injected_Function(const Vector2f* value);
typedef bool Input_get_mousePresent_Function();
typedef int32_t Input_get_touchCount_Function();
typedef bool Input_get_touchSupported_Function();

// A function declared through a typedef gets exactly that signature. A definition with other
// parameters would be a separate overload, leaving this declaration without a body, and one with
// another return type would not compile.
Input_GetKeyInt_Function Input_CUSTOM_GetKeyInt;
Input_GetKeyUpInt_Function Input_CUSTOM_GetKeyUpInt;
Input_GetKeyDownInt_Function Input_CUSTOM_GetKeyDownInt;
Input_GetAxis_Function Input_CUSTOM_GetAxis;
Input_GetAxisRaw_Function Input_CUSTOM_GetAxisRaw;
Input_GetButton_Function Input_CUSTOM_GetButton;
Input_GetButtonDown_Function Input_CUSTOM_GetButtonDown;
Input_GetButtonUp_Function Input_CUSTOM_GetButtonUp;
Input_GetMouseButton_Function Input_CUSTOM_GetMouseButton;
Input_GetMouseButtonDown_Function Input_CUSTOM_GetMouseButtonDown;
Input_GetMouseButtonUp_Function Input_CUSTOM_GetMouseButtonUp;
Input_GetTouch_Injected_Function Input_CUSTOM_GetTouch_Injected;
Input_set_simulateMouseWithTouches_Function Input_CUSTOM_set_simulateMouseWithTouches;
Input_get_mousePosition_Injected_Function Input_CUSTOM_get_mousePosition_Injected;
Input_get_mouseScrollDelta_Injected_Function Input_CUSTOM_get_mouseScrollDelta_Injected;
Input_get_imeCompositionMode_Function Input_CUSTOM_get_imeCompositionMode;
Input_set_imeCompositionMode_Function Input_CUSTOM_set_imeCompositionMode;
Input_get_compositionString_Function Input_CUSTOM_get_compositionString;
Input_get_compositionCursorPos_Injected_Function Input_CUSTOM_get_compositionCursorPos_Injected;
Input_set_compositionCursorPos_Injected_Function Input_CUSTOM_set_compositionCursorPos_Injected;
Input_get_mousePresent_Function Input_CUSTOM_get_mousePresent;
Input_get_touchCount_Function Input_CUSTOM_get_touchCount;
Input_get_touchSupported_Function Input_CUSTOM_get_touchSupported;

// One registration function for each call, with the same suffix as its native end. They take no
// arguments and can be called one by one.
void Register_ZorvaEngine_Input_GetKeyInt();
void Register_ZorvaEngine_Input_GetKeyUpInt();
void Register_ZorvaEngine_Input_GetKeyDownInt();
void Register_ZorvaEngine_Input_GetAxis();
void Register_ZorvaEngine_Input_GetAxisRaw();
void Register_ZorvaEngine_Input_GetButton();
void Register_ZorvaEngine_Input_GetButtonDown();
void Register_ZorvaEngine_Input_GetButtonUp();
void Register_ZorvaEngine_Input_GetMouseButton();
void Register_ZorvaEngine_Input_GetMouseButtonDown();
void Register_ZorvaEngine_Input_GetMouseButtonUp();
void Register_ZorvaEngine_Input_GetTouch_Injected();
void Register_ZorvaEngine_Input_set_simulateMouseWithTouches();
void Register_ZorvaEngine_Input_get_mousePosition_Injected();
void Register_ZorvaEngine_Input_get_mouseScrollDelta_Injected();
void Register_ZorvaEngine_Input_get_imeCompositionMode();
void Register_ZorvaEngine_Input_set_imeCompositionMode();
void Register_ZorvaEngine_Input_get_compositionString();
void Register_ZorvaEngine_Input_get_compositionCursorPos_Injected();
void Register_ZorvaEngine_Input_set_compositionCursorPos_Injected();
void Register_ZorvaEngine_Input_get_mousePresent();
void Register_ZorvaEngine_Input_get_touchCount();
void Register_ZorvaEngine_Input_get_touchSupported();
