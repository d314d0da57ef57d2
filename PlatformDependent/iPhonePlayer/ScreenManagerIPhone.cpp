/*
 * Keeps the record through which the engine and the shell agree on screen size, orientation and
 * safe area, and implements the engine's screen manager on top of it. Requests from the engine are
 * only written into the record; the screen size follows when the shell calls UpdateScreenFromView
 * or SetScreenSize. Whenever a size or an orientation changes, the requested size is turned to
 * match, so the order in which the two requests arrive does not matter. InitScreenManager and
 * ReleaseScreenManager own the single manager instance, while the record itself outlives it.
 */
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"

#include <cmath>

#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlatformQueries.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// All zero at the start, which reads as orientation not known, no view reported and no resolution
// requested.
IPhoneScreenState s_State = {};
ScreenManagerIPhone* s_Instance = nullptr;

bool IsPortrait(int32_t orientation)
{
    return orientation == 1 || orientation == 2;
}

bool IsLandscape(int32_t orientation)
{
    return orientation == 3 || orientation == 4;
}
} // namespace

IPhoneScreenState& GetIPhoneScreenState()
{
    return s_State;
}

// Orientations 0 and 5 are neither portrait nor landscape and leave the size alone, as do square
// sizes and sizes with a side of 0 or less. For example, 1920x1080 with orientation 1 becomes
// 1080x1920, and a second call changes nothing.
int32_t FitRequestedResolutionToOrientation(int32_t orientation)
{
    IPhoneScreenState& s = s_State;
    if (s.requestedWidth > 0 && s.requestedHeight > 0 &&
        ((IsPortrait(orientation) && s.requestedHeight < s.requestedWidth) ||
         (IsLandscape(orientation) && s.requestedWidth < s.requestedHeight)))
    {
        const int32_t width = s.requestedWidth;
        s.requestedWidth = s.requestedHeight;
        s.requestedHeight = width;
    }
    return orientation;
}

int32_t GetEffectiveScreenOrientation()
{
    return s_State.orientationRequestPending ? s_State.requestedOrientation : s_State.orientation;
}

int32_t UpdateScreenFromView(uint32_t viewWidth, uint32_t viewHeight, int32_t orientation)
{
    IPhoneScreenState& s = s_State;
    s.viewWidth = viewWidth;
    s.viewHeight = viewHeight;
    s.orientation = orientation;
    // With the orientation unknown, the view is recorded but the screen size keeps its previous
    // value.
    if (orientation == 0)
        return 0;
    // The view's shape outranks the reported orientation. A wide view turns 1 into 3 and 2 into 4;
    // a tall view turns 3 into 2 and 4 into 1. A square view contradicts neither.
    if (viewHeight < viewWidth && IsPortrait(orientation))
        orientation = orientation == 1 ? 3 : 4;
    else if (viewWidth < viewHeight && IsLandscape(orientation))
        orientation = orientation == 3 ? 2 : 1;
    s.orientation = orientation;
    // Must come before the size is derived. With a 1170x2532 view, orientation 3 and a request of
    // 1280x720, the orientation becomes 2, the request 720x1280, and the screen takes that size.
    FitRequestedResolutionToOrientation(orientation);
    s.screenWidth = s.requestedWidth > 0 ? s.requestedWidth : static_cast<int32_t>(viewWidth);
    s.screenHeight = s.requestedHeight > 0 ? s.requestedHeight : static_cast<int32_t>(viewHeight);
    return s.orientation;
}

void SetScreenSafeArea(float x, float y, float width, float height)
{
    s_State.safeX = x;
    s_State.safeY = y;
    s_State.safeWidth = width;
    s_State.safeHeight = height;
}

void SetScreenSize(int32_t width, int32_t height)
{
    s_State.screenWidth = width;
    s_State.screenHeight = height;
    // The cameras that follow the screen take the new aspect.
    if (RenderManager* cameras = GetRenderManagerPtr())
        cameras->UpdateImplicitAspects();
}

ScreenManagerIPhone::ScreenManagerIPhone(OrientationMaskSource orientationMask)
    : m_OrientationMask(orientationMask != nullptr ? orientationMask : &ZorvaGetDeviceOrientationMask)
{
}

void ScreenManagerIPhone::RequestResolution(int32_t width, int32_t height, int32_t fullScreenMode, int32_t refreshRate)
{
    ScreenManager::RequestResolution(width, height, fullScreenMode, refreshRate);
    s_State.requestedWidth = width;
    s_State.requestedHeight = height;
    // Fitted against a pending orientation when there is one, so a size requested just after a
    // rotation gets the shape the screen is about to have.
    FitRequestedResolutionToOrientation(GetEffectiveScreenOrientation());
}

ScreenManager::Resolution ScreenManagerIPhone::GetCurrentResolution() const
{
    return Resolution{s_State.screenWidth, s_State.screenHeight, 30};
}

// Only two answers exist: a timeout of 60 set earlier is not remembered and reads back as 15 while
// sleep is allowed.
int32_t ScreenManagerIPhone::GetSleepTimeout() const
{
    return IsScreenSleepAllowed() ? 15 : -1;
}

void ScreenManagerIPhone::SetSleepTimeout(int32_t timeout)
{
    SetScreenSleepAllowed(timeout != -1);
}

int32_t ScreenManagerIPhone::GetWidth() const
{
    return s_State.screenWidth;
}

int32_t ScreenManagerIPhone::GetHeight() const
{
    return s_State.screenHeight;
}

Rectf ScreenManagerIPhone::GetSafeArea() const
{
    const float width = static_cast<float>(GetWidth());
    const float height = static_cast<float>(GetHeight());
    // Before the shell's first report there is no view to scale from.
    if (s_State.viewWidth == 0 || s_State.viewHeight == 0)
        return Rectf(0, 0, width, height);
    // The safe area arrives in view pixels, but the screen may run at another resolution. With a
    // 1170x2532 view and a 585x1266 screen both factors are 0.5, so a safeY of 141 gives 70.5 and
    // rounds to 71.
    const float sx = width / static_cast<float>(s_State.viewWidth);
    const float sy = height / static_cast<float>(s_State.viewHeight);
    return Rectf(std::round(sx * s_State.safeX), std::round(sy * s_State.safeY), std::round(sx * s_State.safeWidth),
                 std::round(sy * s_State.safeHeight));
}

float ScreenManagerIPhone::GetDPI() const
{
    return ZorvaGetDeviceDPI();
}

void ScreenManagerIPhone::RequestOrientation(int32_t orientation)
{
    ScreenManager::RequestOrientation(orientation);
    // The range test comes first so that the shift only sees 1 to 4. With a mask of 26 (bits 1, 3
    // and 4), orientation 3 is supported and 2 is not. Auto-rotation, 5, is accepted without
    // asking the mask.
    const bool supported = orientation >= 1 && orientation <= 4 && (m_OrientationMask() & (1 << orientation)) != 0;
    if (orientation == 5 || supported)
    {
        s_State.requestedOrientation = orientation;
        s_State.requestIsAutoRotation = orientation == 5;
        s_State.orientationRequestPending = true;
        FitRequestedResolutionToOrientation(orientation);
    }
    else
        FitRequestedResolutionToOrientation(GetEffectiveScreenOrientation());
}

int32_t ScreenManagerIPhone::GetScreenOrientation() const
{
    return s_State.orientation;
}

void ScreenManagerIPhone::SetScreenOrientation(int32_t)
{
    PrintConsole("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

void ScreenManagerIPhone::SetOrientationAllowed(uint32_t bit, bool allowed)
{
    ScreenManager::SetOrientationAllowed(bit, allowed);
    s_State.allowedOrientationsChanged = true;
}

bool ScreenManagerIPhone::GetHideHomeButton()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->hideHomeButton;
}

int32_t ScreenManagerIPhone::GetDeferSystemGesturesMode()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->deferSystemGesturesMode : 0;
}

// The engine's screen manager on this platform.
void InitScreenManager()
{
    if (s_Instance != nullptr)
        return;
    s_Instance = ZORVA_NEW(ScreenManagerIPhone, kMemManager)();
    SetScreenManager(s_Instance);
}

void ReleaseScreenManager()
{
    if (s_Instance == nullptr)
        return;
    // Unregistered only if the engine still points at this instance, and before the delete, so
    // that the engine is not left with a dangling pointer and a manager installed by someone else
    // stays.
    if (GetScreenManagerPtr() == s_Instance)
        SetScreenManager(nullptr);
    ZORVA_DELETE(s_Instance, kMemManager);
    s_Instance = nullptr;
}
