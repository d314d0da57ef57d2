#pragma once
// The shell's on-screen keyboard and touch table behind the engine's platform-shell slots: the engine's
// keyboard and touch calls reach the application's single KeyboardDelegate and the frame's published touches
// through these. The engine's keyboard object, its checks and its show request are the engine's own.

struct PlatformShell;

// Enters the keyboard and touch slots.
void FillKeyboardAndTouchSlots(PlatformShell& shell);
