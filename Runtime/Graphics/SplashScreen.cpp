#include "Runtime/Graphics/SplashScreen.h"

namespace
{
SplashScreenState s_State;
}

void SetSplashScreenState(const SplashScreenState& state)
{
    s_State = state;
}

bool IsSplashScreenConfigured()
{
    return s_State.isConfigured != nullptr && s_State.isConfigured();
}

bool IsSplashScreenClosing()
{
    return s_State.isClosing != nullptr && s_State.isClosing();
}

bool IsSplashScreenFinished()
{
    return s_State.isFinished == nullptr || s_State.isFinished();
}

void SetSplashScreenClockPaused(bool paused)
{
    if (s_State.setClockPaused != nullptr)
        s_State.setClockPaused(paused);
}
