#pragma once
// The engine side of the script's touch-screen keyboard: one function per internal call of
// "ZorvaEngine.TouchScreenKeyboard", each handing on to the shell's on-screen keyboard. The script API
// registers them under their internal-call names.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

// The native record behind a script keyboard object.
struct TouchScreenKeyboardState
{
    int32_t keyboardType = 0;
    char* placeholder = nullptr; // owned
    bool autocorrection = false;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
    int32_t characterLimit = 0;
};

void TouchScreenKeyboard_InternalConstructorHelper(TouchScreenKeyboardState& state, int32_t keyboardType,
                                                   bool autocorrection, bool multiline, bool secure, bool alert,
                                                   const core::string& text, const core::string& placeholder,
                                                   int32_t characterLimit);
void TouchScreenKeyboard_Internal_Destroy(TouchScreenKeyboardState& state);
core::string TouchScreenKeyboard_get_text();
void TouchScreenKeyboard_set_text(const core::string& text);
void TouchScreenKeyboard_set_hideInput(bool hidden);
bool TouchScreenKeyboard_get_active();
void TouchScreenKeyboard_set_active(bool active);
int32_t TouchScreenKeyboard_get_status();
void TouchScreenKeyboard_set_characterLimit(TouchScreenKeyboardState& state, int32_t limit);
void TouchScreenKeyboard_GetSelection(int32_t& start, int32_t& length);
void TouchScreenKeyboard_SetSelection(int32_t start, int32_t length);
