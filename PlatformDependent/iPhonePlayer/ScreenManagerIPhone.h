#pragma once
// The screen manager of this platform. The engine does not own the window here: the shell reports the
// view's size, the interface orientation and the safe area, and applies resolution and orientation
// requests itself on its next repaint. Both sides share one screen-state record: the engine writes
// requests into it, the shell writes what it observes and reads and clears the requests.

#include <cstdint>

#include "Runtime/Graphics/ScreenManager.h"

struct IPhoneScreenState
{
    uint32_t viewWidth;
    uint32_t viewHeight;
    int32_t screenWidth;
    int32_t screenHeight;
    float safeX, safeY, safeWidth, safeHeight; // view pixels
    int32_t orientation;                       // 0 not yet known, 1..4
    int32_t requestedWidth;                    // 0 or less: none
    int32_t requestedHeight;
    int32_t requestedOrientation; // 1..4, or 5 auto-rotation
    bool orientationRequestPending;
    bool requestIsAutoRotation;
    bool allowedOrientationsChanged;
};

// The one record of the process.
IPhoneScreenState& GetIPhoneScreenState();

class ScreenManagerIPhone : public ScreenManager
{
public:
    // The device's supported-orientation mask: bit o for orientation o.
    typedef int (*OrientationMaskSource)();

    explicit ScreenManagerIPhone(OrientationMaskSource orientationMask = nullptr);

    void RequestResolution(int32_t width, int32_t height, int32_t fullScreenMode, int32_t refreshRate) override;
    bool SetResolutionImmediate(int32_t, int32_t, int32_t, int32_t) override { return true; }
    Resolution GetCurrentResolution() const override;
    int32_t GetSleepTimeout() const override;
    void SetSleepTimeout(int32_t timeout) override;
    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    // In screen pixels, rounded; the whole screen while the shell has reported no view.
    Rectf GetSafeArea() const override;
    float GetDPI() const override;
    void RequestOrientation(int32_t orientation) override;
    int32_t GetScreenOrientation() const override;
    // Not an operation on this platform: the shell alone turns the view.
    void SetScreenOrientation(int32_t orientation) override;
    void SetOrientationAllowed(uint32_t bit, bool allowed) override;

    static bool GetHideHomeButton();
    static int32_t GetDeferSystemGesturesMode();

private:
    OrientationMaskSource m_OrientationMask;
};

// Swaps the requested size to the orientation's shape; answers the orientation.
int32_t FitRequestedResolutionToOrientation(int32_t orientation);

// Shell side.
// Records the view and its orientation, corrects an orientation that contradicts the view's shape, and
// derives the screen size; answers the corrected orientation.
int32_t UpdateScreenFromView(uint32_t viewWidth, uint32_t viewHeight, int32_t orientation);
void SetScreenSafeArea(float x, float y, float width, float height);
// After the rendering surface was recreated.
void SetScreenSize(int32_t width, int32_t height);
// The requested orientation while a request is pending, else the current one.
int32_t GetEffectiveScreenOrientation();
