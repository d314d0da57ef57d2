// The main view's hardware-keyboard commands.
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/ZorvaView.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputBackend.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Input/KeyNames.h"
#include "iOS/KeyCommand.h"

#include <cstring>

namespace
{
// Built on the first createKeyboard call and shared by all views from then on.
std::vector<ios::KeyCommand>* s_Commands = nullptr;
// The key now held down, or 0 for none.
int32_t s_PressedKey = 0;

const char16_t kPlainKeys[] = u"1234567890-=qwertyuiop[]asdfghjkl;'\\`zxcvbnm,./!@#$%^&*()_+{}:\"|<>?~ \t\r\b\\";
const char16_t kNumericPadKeys[] = u"1234567890-=*+/.\r";
const char16_t kShiftedKeys[] = u"QWERTYUIOPASDFGHJKLZXCVBNM";
static_assert(sizeof(kPlainKeys) / sizeof(char16_t) - 1 == 73, "73 plain keys");

void AddEach(std::vector<ios::KeyCommand>& list, const char16_t* keys, int64_t flags)
{
    for (const char16_t* k = keys; *k != 0; ++k)
    {
        const char16_t input[2] = {*k, 0};
        list.emplace_back(input, flags);
    }
}
} // namespace

const std::vector<ios::KeyCommand>& ZorvaView::createKeyboard()
{
    if (s_Commands != nullptr)
        return *s_Commands;
    s_Commands = new std::vector<ios::KeyCommand>();
    std::vector<ios::KeyCommand>& list = *s_Commands;
    // The tables add 73, 17 and 26 entries and the two loops five each, 126 in all, so the vector
    // does not grow while it is filled. Adjust the sum when a table changes.
    list.reserve(73 + 17 + 26 + 11);
    AddEach(list, kPlainKeys, 0);
    AddEach(list, kNumericPadKeys, ios::kKeyModifierNumericPad);
    AddEach(list, kShiftedKeys, ios::kKeyModifierShift);
    for (const char16_t* special : {ios::kKeyInputUpArrow, ios::kKeyInputDownArrow, ios::kKeyInputLeftArrow,
                                    ios::kKeyInputRightArrow, ios::kKeyInputEscape})
        list.emplace_back(special, 0);
    for (int64_t modifier : {ios::kKeyModifierAlphaShift, ios::kKeyModifierShift, ios::kKeyModifierControl,
                             ios::kKeyModifierAlternate, ios::kKeyModifierCommand})
        list.emplace_back(u"", modifier);
    return list;
}

// Asking for the list has a side effect: it lifts the key held by the last command. While the
// on-screen keyboard is visible there are no commands, so typing is left to it.
const std::vector<ios::KeyCommand>* ZorvaView::keyCommands()
{
    releaseButton();
    if (KeyboardDelegate::Instance().status() == kKeyboardVisible)
        return nullptr;
    return &createKeyboard();
}

// A command reports a press but no release, so the key stays down until the next command or the
// next keyCommands call comes through here. Calling it twice is harmless, as the key is forgotten
// after the first.
void ZorvaView::releaseButton()
{
    if (s_PressedKey == 0)
        return;
    SetKeyState(s_PressedKey, false);
    s_PressedKey = 0;
}

void ZorvaView::handleCommand(const ios::KeyCommand& command)
{
    releaseButton();
    const char16_t* input = command.input();
    const int64_t flags = command.modifierFlags();
    const int32_t ch = static_cast<int8_t>(input[0]);
    ZorvaSendKeyCommandToNewInput(command);
    // The checks from here on overwrite one another and the last match wins: the character, then
    // the modifiers, then the numeric pad, then the arrows and escape. A shifted Q therefore ends
    // up as "left shift".
    int32_t code = isValidCodeForButton(ch) ? ch : 0;
    if (flags & ios::kKeyModifierAlphaShift)
        code = StringToKey("caps lock");
    if (flags & ios::kKeyModifierShift)
        code = StringToKey("left shift");
    if (flags & ios::kKeyModifierControl)
        code = StringToKey("left ctrl");
    if (flags & ios::kKeyModifierAlternate)
        code = StringToKey("left alt");
    if (flags & ios::kKeyModifierCommand)
        code = StringToKey("left cmd");
    if (flags & ios::kKeyModifierNumericPad)
    {
        if (ch == '\r')
            code = StringToKey("enter");
        else if (ch >= '0' && ch <= '9')
        {
            // Keypad keys have bracketed names, so 7 with the numeric pad flag looks up "[7]",
            // while a plain 7 keeps its character code.
            const char name[4] = {'[', static_cast<char>(ch), ']', 0};
            code = StringToKey(name);
        }
        else if (ch == '=')
            code = StringToKey("equals");
        else if (ch != 0 && std::strchr("*+-./", ch) != nullptr)
        {
            // The test against 0 comes before strchr, which would otherwise match the string's
            // terminator.
            const char name[4] = {'[', static_cast<char>(ch), ']', 0};
            code = StringToKey(name);
        }
    }
    // These compare pointers, not text: a command matches only if input() returns the very
    // constant it was registered with.
    if (input == ios::kKeyInputUpArrow)
        code = StringToKey("up");
    else if (input == ios::kKeyInputDownArrow)
        code = StringToKey("down");
    else if (input == ios::kKeyInputRightArrow)
        code = StringToKey("right");
    else if (input == ios::kKeyInputLeftArrow)
        code = StringToKey("left");
    else if (input == ios::kKeyInputEscape)
        code = StringToKey("escape");
    SetKeyState(code, true);
    s_PressedKey = code;
}
