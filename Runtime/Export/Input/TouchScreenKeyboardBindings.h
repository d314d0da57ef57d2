#pragma once
// Native ends of the 11 internal calls of ZorvaEngine.TouchScreenKeyboard. The constructor helper makes the
// native keyboard object (memory label 10) that the script object owns through its first field and opens the
// shell's single on-screen keyboard; Internal_Destroy frees the object. The six instance calls check the
// script object first (System.ArgumentNullException "_zorva_self" for a null object or a zero pointer) and
// then act on the shell's keyboard; the static ones act on it directly.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

// The script's argument record, six 32-bit fields in this order.
struct TouchScreenKeyboardArguments
{
    int32_t keyboardType;
    int32_t autocorrection;
    int32_t multiline;
    int32_t secure;
    int32_t alert;
    int32_t characterLimit; // 0: no limit
};

// The native keyboard object behind a script keyboard.
struct TouchScreenKeyboardObject
{
    int32_t keyboardType = 0;
    core::string placeholder;
    bool autocorrection = false;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
    int32_t characterLimit = 0;
};

typedef void* TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper_Function(
    TouchScreenKeyboardArguments* arguments, ScriptingStringPtr text, ScriptingStringPtr textPlaceholder);
typedef void TouchScreenKeyboard_Internal_Destroy_Function(void* pointer);
typedef ScriptingStringPtr TouchScreenKeyboard_get_text_Function(ScriptingObjectPtr self);
typedef void TouchScreenKeyboard_set_text_Function(ScriptingObjectPtr self, ScriptingStringPtr value);
typedef void TouchScreenKeyboard_set_hideInput_Function(bool value);
typedef bool TouchScreenKeyboard_get_active_Function(ScriptingObjectPtr self);
typedef void TouchScreenKeyboard_set_active_Function(ScriptingObjectPtr self, bool value);
typedef int32_t TouchScreenKeyboard_get_status_Function(ScriptingObjectPtr self);
typedef void TouchScreenKeyboard_set_characterLimit_Function(ScriptingObjectPtr self, int32_t value);
typedef void TouchScreenKeyboard_GetSelection_Function(int32_t* start, int32_t* length);
typedef void TouchScreenKeyboard_SetSelection_Function(int32_t start, int32_t length);

TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper_Function
    TouchScreenKeyboard_CUSTOM_TouchScreenKeyboard_InternalConstructorHelper;
TouchScreenKeyboard_Internal_Destroy_Function TouchScreenKeyboard_CUSTOM_Internal_Destroy;
TouchScreenKeyboard_get_text_Function TouchScreenKeyboard_CUSTOM_get_text;
TouchScreenKeyboard_set_text_Function TouchScreenKeyboard_CUSTOM_set_text;
TouchScreenKeyboard_set_hideInput_Function TouchScreenKeyboard_CUSTOM_set_hideInput;
TouchScreenKeyboard_get_active_Function TouchScreenKeyboard_CUSTOM_get_active;
TouchScreenKeyboard_set_active_Function TouchScreenKeyboard_CUSTOM_set_active;
TouchScreenKeyboard_get_status_Function TouchScreenKeyboard_CUSTOM_get_status;
TouchScreenKeyboard_set_characterLimit_Function TouchScreenKeyboard_CUSTOM_set_characterLimit;
TouchScreenKeyboard_GetSelection_Function TouchScreenKeyboard_CUSTOM_GetSelection;
TouchScreenKeyboard_SetSelection_Function TouchScreenKeyboard_CUSTOM_SetSelection;

void Register_ZorvaEngine_TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper();
void Register_ZorvaEngine_TouchScreenKeyboard_Internal_Destroy();
void Register_ZorvaEngine_TouchScreenKeyboard_get_text();
void Register_ZorvaEngine_TouchScreenKeyboard_set_text();
void Register_ZorvaEngine_TouchScreenKeyboard_set_hideInput();
void Register_ZorvaEngine_TouchScreenKeyboard_get_active();
void Register_ZorvaEngine_TouchScreenKeyboard_set_active();
void Register_ZorvaEngine_TouchScreenKeyboard_get_status();
void Register_ZorvaEngine_TouchScreenKeyboard_set_characterLimit();
void Register_ZorvaEngine_TouchScreenKeyboard_GetSelection();
void Register_ZorvaEngine_TouchScreenKeyboard_SetSelection();
