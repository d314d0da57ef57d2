/*
 * Gives out the settings address as a heap copy and opens it through the shared application
 * object.
 */
#include "PlatformDependent/iPhonePlayer/SettingsLink.h"

#include "Platform/iOS/Application.h"

#include <cstdlib>
#include <cstring>

extern "C" char* GetOpenSettingsUrl()
{
    return strdup(ios::kOpenSettingsURLString);
}

extern "C" void OpenSettings()
{
    ios::Application::Shared().OpenURL(ios::kOpenSettingsURLString);
}
