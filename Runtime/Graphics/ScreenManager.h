#pragma once
// The engine's screen manager: the cursor lock and its suspension bits, the allowed auto-rotation
// orientations, resolution and orientation requests, the screen's size, safe area, density and sleep
// timeout. The platform's screen manager replaces what its platform answers itself; these base versions
// serve the rest. Until the engine makes one, GetScreenManagerPtr answers null and callers skip it.

#include <cstdint>

#include "Runtime/Math/Rect.h"

class PlayerSettings;

class ScreenManager
{
public:
    enum SuspensionBit : uint32_t
    {
        kSuspendedWhilePaused = 1,
        kSuspendedWhileUnfocused = 4,
    };
    // Allowed-orientation bits.
    enum OrientationBit : uint32_t
    {
        kAllowPortrait = 1,
        kAllowPortraitUpsideDown = 2,
        kAllowLandscapeLeft = 4,
        kAllowLandscapeRight = 8,
    };

    struct Resolution
    {
        int32_t width;
        int32_t height;
        int32_t refreshRate;
    };

    ScreenManager() = default;
    virtual ~ScreenManager() = default;
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // Stored as the pending request; -1 keeps the current value.
    virtual void RequestResolution(int32_t width, int32_t height, int32_t fullScreenMode, int32_t refreshRate);
    // The player loop's resolution update: a pending request goes to SetResolutionImmediate when it can.
    virtual void ApplyResolutionRequest();
    virtual bool CanApplyResolutionNow() { return true; }
    virtual bool SetResolutionImmediate(int32_t width, int32_t height, int32_t fullScreenMode, int32_t refreshRate);
    bool IsResolutionRequestPending() const { return m_ResolutionRequestPending; }
    virtual Resolution GetCurrentResolution() const { return m_Current; }
    virtual int32_t GetWidth() const { return m_Current.width; }
    virtual int32_t GetHeight() const { return m_Current.height; }
    virtual Rectf GetSafeArea() const;
    virtual float GetDPI() const { return 0; }
    int32_t GetFullScreenMode() const { return m_FullScreenMode; }

    // Seconds of idle time before the screen sleeps; -1 never.
    virtual int32_t GetSleepTimeout() const { return m_SleepTimeout; }
    virtual void SetSleepTimeout(int32_t timeout) { m_SleepTimeout = timeout; }

    int32_t GetCursorLockState() const { return m_CursorLockState; }
    void SetCursorLockState(int32_t state) { m_CursorLockState = state; }
    uint32_t GetCursorLockSuspension() const { return m_Suspension; }
    void SetCursorLockSuspended(uint32_t bit, bool suspended);

    uint32_t GetAllowedOrientations() const { return m_AllowedOrientations; }
    virtual void SetOrientationAllowed(uint32_t bit, bool allowed);
    // Portrait, upside down, landscape right and left of the player settings become bits 1, 2, 8 and 4.
    void InitOrientationsFromPlayerSettings(const PlayerSettings& settings);

    // Screen orientations: 1 portrait, 2 upside down, 3 landscape left, 4 landscape right, 5 auto-rotation.
    virtual void RequestOrientation(int32_t orientation);
    int32_t GetRequestedOrientation() const { return m_RequestedOrientation; }
    bool IsOrientationRequestPending() const { return m_OrientationRequestPending; }
    virtual int32_t GetScreenOrientation() const { return m_RequestedOrientation; }
    virtual void SetScreenOrientation(int32_t orientation) { m_RequestedOrientation = orientation; }

protected:
    // The request without marking it pending (a platform that keeps its own pending state).
    void SetRequestedOrientation(int32_t orientation) { m_RequestedOrientation = orientation; }

private:
    Resolution m_Current = {0, 0, 0};
    // Nothing requested: -1 everywhere.
    Resolution m_Requested = {-1, -1, -1};
    int32_t m_RequestedFullScreenMode = -1;
    // -1 until a resolution request sets one.
    int32_t m_FullScreenMode = -1;
    bool m_ResolutionRequestPending = false;
    int32_t m_SleepTimeout = -2;
    int32_t m_CursorLockState = 0;
    uint32_t m_Suspension = 0;
    uint32_t m_AllowedOrientations =
        kAllowPortrait | kAllowPortraitUpsideDown | kAllowLandscapeLeft | kAllowLandscapeRight;
    int32_t m_RequestedOrientation = 0;
    bool m_OrientationRequestPending = false;
};

ScreenManager* GetScreenManagerPtr();
// The engine's screen manager, not owned; null removes it.
void SetScreenManager(ScreenManager* manager);
// The platform makes its screen manager at engine initialisation and destroys it at clean-up.
void InitScreenManager();
void ReleaseScreenManager();
