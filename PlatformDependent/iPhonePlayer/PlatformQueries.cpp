/*
 * Answers the engine's platform questions by forwarding them to the device helpers, the screen
 * manager, the player settings or the iOS wrappers, and converting the result to a plain type
 * where needed. It keeps no state of its own, so its functions need no particular call order.
 * Queries on the player settings give a default while no settings exist.
 */
#include "PlatformDependent/iPhonePlayer/PlatformQueries.h"

#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/SystemFacts.h"
#include "Runtime/Export/Application/ApplicationBindings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "iOS/Application.h"
#include "iOS/AudioServices.h"
#include "iOS/NetworkReachability.h"

#include <cstring>

bool IsScreenSleepAllowed()
{
    return !ios::Application::Shared().IsIdleTimerDisabled();
}

void SetScreenSleepAllowed(bool allowed)
{
    // The switch disables the idle timer, so the argument is inverted: allowing sleep passes
    // false.
    ios::Application::Shared().SetIdleTimerDisabled(!allowed);
}

int GetProcessorCountStub()
{
    return ZorvaGetProcessorCount();
}

const char* GetDeviceModel()
{
    return ZorvaGetDeviceModel();
}

const char* GetDeviceUniqueIdentifier()
{
    return ZorvaGetDeviceUniqueIdentifier();
}

const char* GetDeviceName()
{
    return ZorvaGetDeviceName();
}

const char* GetSystemVersion()
{
    return ZorvaGetSystemVersion();
}

core::string GetDocumentsPath()
{
    return core::string(ZorvaGetDocumentsPath());
}

core::string GetCachesPath()
{
    return core::string(ZorvaGetCachesPath());
}

bool IsIPhoneModel()
{
    return ZorvaIsDevicePhone();
}

void PlayVibration()
{
    ios::AudioServicesPlaySystemSound(ios::kSystemSoundVibrate);
}

bool GetUseOSAutorotation()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // Missing settings count as autorotation being on, unlike the numeric settings below, which
    // fall back to 0.
    return settings == nullptr || settings->useOSAutorotation;
}

int GetAccelerometerFrequency()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->accelerometerFrequency : 0;
}

int GetAppInBackgroundBehavior()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->iosAppInBackgroundBehavior : 0;
}

// The four edge queries test one bit each of the same mode: 1 top, 2 left, 4 bottom, 8 right, the
// layout of UIKit's UIRectEdge. A mode of 5 defers top and bottom.
bool GetDeferSystemGestureTop()
{
    return (ScreenManagerIPhone::GetDeferSystemGesturesMode() & 1) != 0;
}

bool GetDeferSystemGestureLeft()
{
    return (ScreenManagerIPhone::GetDeferSystemGesturesMode() & 2) != 0;
}

bool GetDeferSystemGestureBottom()
{
    return (ScreenManagerIPhone::GetDeferSystemGesturesMode() & 4) != 0;
}

bool GetDeferSystemGestureRight()
{
    return (ScreenManagerIPhone::GetDeferSystemGesturesMode() & 8) != 0;
}

bool GetHideHomeButton()
{
    return ScreenManagerIPhone::GetHideHomeButton();
}

int GetSystemLanguage()
{
    return ZorvaGetSystemLanguage();
}

int GetInternetReachability()
{
    // Starts at 0 so the flags are defined even when the query fails; the result is passed along
    // with them to tell failure from an empty set.
    uint32_t flags = 0;
    const bool have = ios::NetworkReachability::GetFlagsForZeroAddress(flags);
    return InternetReachabilityFromFlags(have, flags);
}

bool SetFileBackupExclusion(const char* path, uint32_t mask, uint32_t flags)
{
    const uint32_t backupBits = 1u | 8u;
    // Returns early when the mask names neither backup bit, or when the flags set neither and the
    // mask lacks bit 3. Thus mask 1 with flags 0 does nothing, mask 8 with flags 0 clears the
    // exclusion, and mask 1 with flags 1 sets it.
    if ((mask & backupBits) == 0 || ((flags & backupBits) == 0 && (mask & 8u) == 0))
        return true;
    return ZorvaSetExcludedFromBackup(path, (flags & backupBits) != 0);
}
