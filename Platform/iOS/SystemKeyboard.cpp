/*
 * Simulates the keyboard as one shown flag plus notifications carrying its end frame. Show and
 * Hide post will, frame change and did in that order, and do nothing when the state already
 * matches. RectToText and KeyboardEndFrame are the two ends of the text format used in userInfo.
 */
#include "Platform/iOS/SystemKeyboard.h"

#include "Platform/iOS/NotificationCenter.h"
#include "Platform/iOS/Screen.h"

#include <cstdio>

namespace ios
{
const char* const kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
const char* const kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
const char* const kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
const char* const kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
const char* const kKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
const char* const kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";

namespace
{
bool s_Shown = false;

Rect KeyboardFrame(bool shown)
{
    const ScreenSize size = Screen::mainScreen()->bounds();
    // On a 667-point-high screen the top is 667 - 216 = 451 when shown and 667 when hidden.
    const double top = shown ? size.height - kSystemKeyboardHeight : size.height;
    return Rect{0.0, top, size.width, kSystemKeyboardHeight};
}
} // namespace

void SystemKeyboard::Post(const char* name, const Rect& endFrame)
{
    Notification notification{name, nullptr, {}, {}};
    // Post leaves the shown flag alone, so a frame posted directly does not change what IsShown
    // answers.
    notification.userInfo[kKeyboardFrameEndUserInfoKey] = RectToText(endFrame);
    NotificationCenter::Default().Post(notification);
}

void SystemKeyboard::Show()
{
    if (s_Shown)
        return;
    // Set before posting, so that observers see the new state and a nested Show returns at once.
    s_Shown = true;
    const Rect frame = KeyboardFrame(true);
    Post(kKeyboardWillShowNotification, frame);
    Post(kKeyboardDidChangeFrameNotification, frame);
    Post(kKeyboardDidShowNotification, frame);
}

void SystemKeyboard::Hide()
{
    if (!s_Shown)
        return;
    s_Shown = false;
    const Rect frame = KeyboardFrame(false);
    Post(kKeyboardWillHideNotification, frame);
    Post(kKeyboardDidChangeFrameNotification, frame);
    Post(kKeyboardDidHideNotification, frame);
}

bool SystemKeyboard::IsShown()
{
    return s_Shown;
}

std::string RectToText(const Rect& rect)
{
    char text[128];
    // 17 significant digits let a double survive the trip through text unchanged. Four numbers of
    // at most 24 characters, three spaces and the terminator need 100 bytes.
    std::snprintf(text, sizeof(text), "%.17g %.17g %.17g %.17g", rect.x, rect.y, rect.width, rect.height);
    return text;
}

bool KeyboardEndFrame(const Notification& notification, Rect& frame)
{
    const auto it = notification.userInfo.find(kKeyboardFrameEndUserInfoKey);
    // A partial match may already have written some fields, so frame is meaningful only when the
    // answer is true.
    return it != notification.userInfo.end() &&
           std::sscanf(it->second.c_str(), "%lf %lf %lf %lf", &frame.x, &frame.y, &frame.width, &frame.height) == 4;
}
} // namespace ios
