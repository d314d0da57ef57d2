#include "PlatformDependent/iPhonePlayer/PlatformQueries.h"

#include "Platform/iOS/Application.h"

bool IsScreenSleepAllowed()
{
    return !ios::Application::Shared().IsIdleTimerDisabled();
}

void SetScreenSleepAllowed(bool allowed)
{
    ios::Application::Shared().SetIdleTimerDisabled(!allowed);
}
