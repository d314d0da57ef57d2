#include "PlatformDependent/iPhonePlayer/KeyboardBridge.h"

#include "Classes/UI/Keyboard.h"
#include "Runtime/Export/FeatureUsageFlags.h"
#include "Runtime/Export/ShellEvents.h"

#include <cstdlib>
#include <cstring>

void TouchScreenKeyboard_InternalConstructorHelper(TouchScreenKeyboardState& state, int32_t keyboardType,
                                                   bool autocorrection, bool multiline, bool secure, bool alert,
                                                   const core::string& text, const core::string& placeholder,
                                                   int32_t characterLimit)
{
    TouchScreenKeyboard_Internal_Destroy(state);
    state.keyboardType = keyboardType;
    state.placeholder = static_cast<char*>(std::malloc(placeholder.size() + 1));
    if (state.placeholder != nullptr)
        std::memcpy(state.placeholder, placeholder.c_str(), placeholder.size() + 1);
    state.autocorrection = autocorrection;
    state.multiline = multiline;
    state.secure = secure;
    state.alert = alert;
    state.characterLimit = characterLimit;
    ZorvaKeyboardCreate(static_cast<uint32_t>(keyboardType), autocorrection, multiline, secure, alert, text.c_str(),
                        placeholder.c_str(), characterLimit);
    GetFeatureUsageFlags().keyboardUsed = true;
    // The keyboard shows at the start of the next repaint.
    QueueShellRequest(kShellRequestShowKeyboard);
}

void TouchScreenKeyboard_Internal_Destroy(TouchScreenKeyboardState& state)
{
    std::free(state.placeholder);
    state.placeholder = nullptr;
}

core::string TouchScreenKeyboard_get_text()
{
    return core::string(ZorvaKeyboardGetText().c_str());
}

void TouchScreenKeyboard_set_text(const core::string& text)
{
    ZorvaKeyboardSetText(text.c_str());
}

void TouchScreenKeyboard_set_hideInput(bool hidden)
{
    ZorvaKeyboardSetInputHidden(hidden);
}

bool TouchScreenKeyboard_get_active()
{
    return ZorvaKeyboardIsActive();
}

void TouchScreenKeyboard_set_active(bool active)
{
    if (active)
        ZorvaKeyboardShow();
    else
        ZorvaKeyboardHide();
}

int32_t TouchScreenKeyboard_get_status()
{
    return ZorvaKeyboardGetStatus();
}

void TouchScreenKeyboard_set_characterLimit(TouchScreenKeyboardState& state, int32_t limit)
{
    state.characterLimit = limit;
    ZorvaKeyboardSetCharacterLimit(limit);
}

void TouchScreenKeyboard_GetSelection(int32_t& start, int32_t& length)
{
    ZorvaKeyboardGetSelection(&start, &length);
}

void TouchScreenKeyboard_SetSelection(int32_t start, int32_t length)
{
    ZorvaKeyboardSetSelection(start, length);
}
