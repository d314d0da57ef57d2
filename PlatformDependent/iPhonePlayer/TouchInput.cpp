/*
 * Forwards the engine's touch reset and per-frame calls through a replaceable pair of function
 * pointers, passing over a step that is null.
 */
#include "PlatformDependent/iPhonePlayer/TouchInput.h"

namespace
{
TouchInputSteps s_Steps;
}

void SetTouchInputSteps(const TouchInputSteps& steps)
{
    s_Steps = steps;
}

void ResetInputState()
{
    if (s_Steps.resetInputState != nullptr)
        s_Steps.resetInputState();
}

void ProcessTouchFrame()
{
    if (s_Steps.processTouchFrame != nullptr)
        s_Steps.processTouchFrame();
}

int InputResumeHook(int value)
{
    return value;
}
