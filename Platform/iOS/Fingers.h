#pragma once
// Fingers on the key window, as the host window's mouse and touch fingers and the player's scripted input
// press them: each finger is a platform touch on the view the key window's hit test finds under the press,
// handed to that view's touch callbacks with every finger still down as the event's touches, exactly as the
// system hands a real finger. Points are in the key window's coordinates. Main thread only.

#include "Platform/iOS/Touch.h"
#include "Platform/iOS/View.h"

#include <cstdint>

namespace ios
{
namespace Fingers
{
// False, and nothing sent, when the finger is already down, there is no key window or no view under it.
bool Down(int64_t finger, const Point& point, double timestamp);
// False for a finger that is not down.
bool Move(int64_t finger, const Point& point, double timestamp);
// Ends (or cancels) the finger; false for one that is not down.
bool Up(int64_t finger, TouchPhase phase, double timestamp);
bool IsDown(int64_t finger);
// Cancels every finger still down (a window that closes).
void CancelAll(double timestamp);
} // namespace Fingers
} // namespace ios
