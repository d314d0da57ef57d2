#pragma once
// An on-screen keyboard and a pasteboard of the test's own in the shell: what the field opened, the text the
// keyboard holds, its status and limit, all readable and settable by the test.

#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Misc/SystemClipboard.h"

#include <string>

namespace inputfieldtest
{
struct Keyboard
{
    int opened = 0;
    uint32_t type = 0;
    bool secure = false;
    std::string text;
    bool active = false;
    int32_t status = 0;
    int32_t limit = 0;
};
inline Keyboard* s_Keyboard = nullptr;
inline std::string* s_Pasteboard = nullptr;

inline void InstallShell()
{
    PlatformShell shell = GetPlatformShell();
    shell.openKeyboard = [](uint32_t type, bool, bool, bool secure, bool, const char* text, const char*, int32_t limit)
    {
        ++s_Keyboard->opened;
        s_Keyboard->type = type;
        s_Keyboard->secure = secure;
        s_Keyboard->text = text;
        s_Keyboard->active = true;
        s_Keyboard->status = 0;
        s_Keyboard->limit = limit;
    };
    shell.keyboardText = [] { return core::string(s_Keyboard->text.c_str()); };
    shell.setKeyboardText = [](const char* text) { s_Keyboard->text = text; };
    shell.keyboardActive = [] { return s_Keyboard->active; };
    shell.showKeyboard = [] { s_Keyboard->active = true; };
    shell.keyboardLoseFocus = [] { s_Keyboard->active = false; };
    shell.keyboardStatus = [] { return s_Keyboard->status; };
    shell.setKeyboardCharacterLimit = [](int32_t limit) { s_Keyboard->limit = limit; };
    SetPlatformShell(shell);
    SetSystemClipboard([] { return core::string(s_Pasteboard->c_str()); },
                       [](const char* text) { *s_Pasteboard = text; });
}
} // namespace inputfieldtest
