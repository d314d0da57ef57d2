#pragma once
// The engine's one view of the screen: current and requested resolution, fullscreen mode, refresh rate,
// orientation and the orientations automatic rotation may choose, safe area, density, sleep timeout and the
// cursor. Resolution requests are only recorded and applied once a frame (ApplyRequestedResolution); the
// platform's screen manager answers what its platform knows (sizes, orientation, density) and applies the
// requests its own way. The base cannot stand alone: a platform gives the screen's width and height.
// Until the platform makes one, GetScreenManagerPtr answers null and callers skip it.

#include <cstdint>

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

class LowerResBlitTexture;

class ScreenManager
{
public:
    // Cursor-lock suppression bits: while any is set the cursor stays unlocked.
    enum SuppressionBit : uint32_t
    {
        kSuppressedWhilePaused = 1,
        kSuppressedWhileUnfocused = 4,
    };
    // Allowed-orientation bits: 1 << (orientation - 1).
    enum OrientationBit : uint32_t
    {
        kAllowPortrait = 1,
        kAllowPortraitUpsideDown = 2,
        kAllowLandscapeLeft = 4,
        kAllowLandscapeRight = 8,
    };
    // Screen orientations.
    enum Orientation : int32_t
    {
        kPortrait = 1,
        kPortraitUpsideDown = 2,
        kLandscapeLeft = 3,
        kLandscapeRight = 4,
        kAutoRotation = 5,
    };

    struct Resolution
    {
        int32_t width;
        int32_t height;
        int32_t refreshRate;
    };

    ScreenManager() = default;
    virtual ~ScreenManager();
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // Records the request; -1 keeps the current value of that field.
    virtual void RequestResolution(int32_t width, int32_t height, int32_t fullscreenMode, int32_t refreshRate);
    // Once a frame: a recorded request, its missing fields taken from the current state, goes to
    // SetResolutionImmediate and is cleared. False when nothing was requested or nothing can be applied now.
    virtual bool ApplyRequestedResolution();
    virtual bool CanApplyResolution() { return true; }
    // False: the base applies nothing.
    virtual bool SetResolutionImmediate(int32_t width, int32_t height, int32_t fullscreenMode, int32_t refreshRate);
    // Called before each active display renders and with 0 at the end of the frame.
    virtual void UpdateDisplay(int32_t displayIndex) { (void)displayIndex; }
    // The resolutions the screen offers; none on the base.
    virtual void GetResolutions(dynamic_array<Resolution>& resolutions) const { resolutions.clear(); }
    virtual Resolution GetSystemResolution() const { return GetCurrentResolution(); }
    virtual Resolution GetCurrentResolution() const { return Resolution{GetWidth(), GetHeight(), 0}; }
    virtual bool GetShowCursor() const { return true; }
    virtual void SetShowCursor(bool show) { (void)show; }
    virtual bool IsCursorLockDeferred() const { return false; }
    // Seconds of idle time before the screen sleeps; -1 never.
    virtual int32_t GetSleepTimeout() const { return -1; }
    virtual void SetSleepTimeout(int32_t timeout) { (void)timeout; }
    virtual bool GetCursorInsideWindow() const { return m_CursorInsideWindow; }
    virtual void SetCursorInsideWindow(bool inside);
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual Rectf GetSafeArea() const;
    // Requests the current value of every field not requested yet.
    virtual void RequestResolutionRefresh();
    virtual float GetDPI() const { return 0; }
    // 0 exclusive, 1 fullscreen window, 2 maximised window, 3 windowed; -1 (not set) counts as fullscreen.
    virtual int32_t GetFullscreenMode() const { return m_FullscreenMode; }
    virtual bool IsStereoDisplay() const { return false; }
    virtual void RequestOrientation(int32_t orientation) { m_RequestedOrientation = orientation; }
    virtual int32_t GetScreenOrientation() const { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(int32_t orientation) { m_ScreenOrientation = orientation; }
    virtual void SetOrientationAllowed(uint32_t bits, bool allowed);
    virtual void ApplyCursorLock(int32_t mode) { (void)mode; }

    static bool IsFullscreenMode(int32_t mode) { return mode >= -1 && mode <= 2; }
    bool IsResolutionRequested() const;
    int32_t GetRequestedOrientation() const { return m_RequestedOrientation; }
    uint32_t GetAllowedOrientations() const { return m_AllowedOrientations; }

    // The mode scripts ask for (1 locked); always 0 in batch mode.
    void SetCursorLockMode(int32_t mode);
    int32_t GetCursorLockMode() const { return m_RequestedCursorLockMode; }
    int32_t GetAppliedCursorLockMode() const { return m_AppliedCursorLockMode; }
    // Adds (clear false) or removes (clear true) suppression bits, then applies the lock they allow.
    void SetCursorLockSuppressed(bool clear, uint32_t bits);
    uint32_t GetCursorLockSuppressionMask() const { return m_CursorLockSuppression; }
    // Portrait, upside down, landscape right and left of the player settings, in that order.
    void EnableOrientationsFromPlayerSettings();
    // The player setting "defaultScreenOrientation": 0 portrait, 1 upside down, 2 landscape right, 3 landscape
    // left; other values request nothing.
    void RequestDefaultOrientation(int32_t defaultOrientation);
    // The main display's size, or another display's rendering size (zero for a display the shell does not know).
    Vector2f GetDisplayResolution(int32_t displayIndex) const;
    void UpdateCursorInsideFromInput();
    // The hidden texture the shell points at its lower-resolution frame; made on first request and destroyed
    // with the screen manager.
    LowerResBlitTexture* GetLowerResBlitTexture();
    // The texture's notice that it is being destroyed (at shutdown, with every object).
    void ForgetLowerResBlitTexture(const LowerResBlitTexture* texture);

protected:
    // For platforms that apply a fullscreen mode.
    void SetFullscreenModeField(int32_t mode) { m_FullscreenMode = mode; }

private:
    void UpdateCursorLock();

    int32_t m_RequestedWidth = -1;
    int32_t m_RequestedHeight = -1;
    int32_t m_RequestedFullscreenMode = -1;
    int32_t m_RequestedRefreshRate = -1;
    int32_t m_RequestedCursorLockMode = 0;
    int32_t m_AppliedCursorLockMode = 0;
    uint32_t m_CursorLockSuppression = 0;
    bool m_CursorVisible = true;
    bool m_CursorInsideWindow = false;
    int32_t m_FullscreenMode = -1;
    uint32_t m_AllowedOrientations = 0;
    int32_t m_ScreenOrientation = kPortrait;
    int32_t m_RequestedOrientation = 0;
    LowerResBlitTexture* m_LowerResBlitTexture = nullptr;
};

// The instance; GetScreenManagerPtr answers null while the platform has made none.
ScreenManager& GetScreenManager();
ScreenManager* GetScreenManagerPtr();
// The engine's screen manager, not owned; null removes it.
void SetScreenManager(ScreenManager* manager);
// The platform makes its screen manager at engine initialisation and destroys it at clean-up.
void InitScreenManager();
void ReleaseScreenManager();
