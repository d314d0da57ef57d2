#pragma once
// Touch input into the engine, as far as the player's start-up, frames, pause and focus call it: the touch
// table's reset and its per-frame settling and publication (iPhoneInputImpl). Tests that watch the frame
// order replace the steps; empty steps put the table's own back.

#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"

struct TouchInputSteps
{
    void (*resetInputState)() = &ResetTouchInputState;    // forget every tracked touch and acceleration event
    void (*processTouchFrame)() = &ProcessTouchFrameImpl; // settle and publish the touches of one frame
};

// Installs the steps (default steps are the touch table's own).
void SetTouchInputSteps(const TouchInputSteps& steps);

void ResetInputState();
void ProcessTouchFrame();
// Called when the player runs again after a pause; nothing to do on this platform.
int InputResumeHook(int value);
