#pragma once
// Touch input into the engine, as far as the player's start-up, frames, pause and focus call it. The touch
// table, the acceleration and gyroscope stores and the legacy input's mouse emulation come with the input
// subsystem, which installs its steps here; until then a frame runs without input and these calls do nothing.

struct TouchInputSteps
{
    void (*resetInputState)() = nullptr;   // forget every tracked touch and acceleration event
    void (*processTouchFrame)() = nullptr; // settle and publish the touches of one frame
};

// Installs the input subsystem's steps (empty steps remove them).
void SetTouchInputSteps(const TouchInputSteps& steps);

void ResetInputState();
void ProcessTouchFrame();
// Called when the player runs again after a pause; nothing to do on this platform.
int InputResumeHook(int value);
