/*
 * Points the shell table's touch and keyboard slots straight at the application's functions,
 * except that reading the text goes through a small adapter between string types.
 */
#include "PlatformDependent/iPhonePlayer/KeyboardBridge.h"

#include "Classes/UI/Keyboard.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Misc/PlatformShell.h"

namespace
{
core::string KeyboardText()
{
    // The local string keeps the characters alive during the conversion, and passing the size
    // means the length does not depend on a terminator.
    const std::string text = ZorvaKeyboardGetText();
    return core::string(text.c_str(), text.size());
}
} // namespace

void FillKeyboardAndTouchSlots(PlatformShell& shell)
{
    shell.touchCount = &GetTouchCount;
    shell.fetchTouch = &GetTouch;
    shell.openKeyboard = &ZorvaKeyboardCreate;
    shell.keyboardText = &KeyboardText;
    shell.setKeyboardText = &ZorvaKeyboardSetText;
    shell.setKeyboardInputHidden = &ZorvaKeyboardSetInputHidden;
    shell.keyboardActive = &ZorvaKeyboardIsActive;
    shell.showKeyboard = &ZorvaKeyboardShow;
    shell.keyboardLoseFocus = &ZorvaKeyboardHide;
    shell.keyboardStatus = &ZorvaKeyboardGetStatus;
    shell.setKeyboardCharacterLimit = &ZorvaKeyboardSetCharacterLimit;
    shell.keyboardSelection = &ZorvaKeyboardGetSelection;
    shell.setKeyboardSelection = &ZorvaKeyboardSetSelection;
}
