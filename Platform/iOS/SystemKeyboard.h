#pragma once
// Stand-in for the system keyboard: it comes up when an editor becomes first responder and goes away when
// the editor resigns, announcing itself as the platform does with the keyboard notifications. Each one
// carries the keyboard's end frame in screen points under kKeyboardFrameEndUserInfoKey as the text
// "x y width height". Shown, the keyboard covers the bottom kSystemKeyboardHeight points of the main screen;
// hidden, its frame starts at the screen's bottom edge.

#include "Platform/iOS/View.h"

#include <string>

namespace ios
{
struct Notification;

extern const char* const kKeyboardWillShowNotification;
extern const char* const kKeyboardDidShowNotification;
extern const char* const kKeyboardWillHideNotification;
extern const char* const kKeyboardDidHideNotification;
extern const char* const kKeyboardDidChangeFrameNotification;
extern const char* const kKeyboardFrameEndUserInfoKey;
constexpr double kSystemKeyboardHeight = 216.0;

namespace SystemKeyboard
{
void Show();
void Hide();
bool IsShown();
// A keyboard notification with this end frame (hosts and tests move the keyboard).
void Post(const char* name, const Rect& endFrame);
} // namespace SystemKeyboard

std::string RectToText(const Rect& rect);
// False when the notification has no end frame.
bool KeyboardEndFrame(const Notification& notification, Rect& frame);
} // namespace ios
