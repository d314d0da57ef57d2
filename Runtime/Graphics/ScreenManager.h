#pragma once
// The engine's screen manager as far as the player's start-up, pause and focus use it: the cursor lock, the
// cursor-lock suspension bits, the allowed auto-rotation orientations and the pending orientation request.
// Resolution, safe area and the platform's own screen manager grow from here with the graphics layer. Until
// the engine makes one, GetScreenManagerPtr answers null and callers skip it.

#include <cstdint>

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

    virtual ~ScreenManager() = default;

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

private:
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
