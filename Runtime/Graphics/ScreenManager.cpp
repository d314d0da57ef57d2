/*
 * Turns recorded screen and cursor wishes into calls on virtual methods that a platform class
 * overrides. Resolution requests wait in four fields, where -1 means not asked for, until
 * ApplyRequestedResolution fills the gaps and hands them on together. Cursor locking works the
 * other way: each change of mode or suppression is resolved at once in UpdateCursorLock, which
 * remembers the last mode applied. The global instance pointer is only stored here, so whoever
 * sets it keeps ownership.
 */
#include "Runtime/Graphics/ScreenManager.h"

#include "Runtime/Graphics/LowerResBlitTexture.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/CommandLine.h"

namespace
{
ScreenManager* s_ScreenManager = nullptr;
// Hidden, never saved, never unloaded as unused.
constexpr uint32_t kLowerResBlitTextureHideFlags = 61;
} // namespace

ScreenManager::~ScreenManager()
{
    // The pointer is already null if the texture went first and reported it through
    // ForgetLowerResBlitTexture, so it is not destroyed twice.
    if (m_LowerResBlitTexture != nullptr)
        DestroyObjectHighLevel(m_LowerResBlitTexture);
}

// Replaces all four fields, so a later request of (-1, -1, 3, -1) drops a width still waiting from
// an earlier one.
void ScreenManager::RequestResolution(int32_t width, int32_t height, int32_t fullscreenMode, int32_t refreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullscreenMode = fullscreenMode;
    m_RequestedRefreshRate = refreshRate;
}

bool ScreenManager::IsResolutionRequested() const
{
    return m_RequestedWidth != -1 || m_RequestedHeight != -1 || m_RequestedFullscreenMode != -1 ||
           m_RequestedRefreshRate != -1;
}

bool ScreenManager::ApplyRequestedResolution()
{
    // While the platform cannot apply anything the request stays recorded and is tried again on
    // the next call.
    if (!CanApplyResolution() || !IsResolutionRequested())
        return false;
    // With 1920x1080 current and only a width of 1280 requested, 1280x1080 is passed on.
    const int32_t width = m_RequestedWidth != -1 ? m_RequestedWidth : GetWidth();
    const int32_t height = m_RequestedHeight != -1 ? m_RequestedHeight : GetHeight();
    const int32_t mode = m_RequestedFullscreenMode != -1 ? m_RequestedFullscreenMode : GetFullscreenMode();
    const int32_t rate = m_RequestedRefreshRate != -1 ? m_RequestedRefreshRate : GetCurrentResolution().refreshRate;
    SetResolutionImmediate(width, height, mode, rate);
    m_RequestedWidth = m_RequestedHeight = m_RequestedFullscreenMode = m_RequestedRefreshRate = -1;
    // True means a request was handed on; the result of SetResolutionImmediate is not looked at.
    return true;
}

bool ScreenManager::SetResolutionImmediate(int32_t, int32_t, int32_t, int32_t)
{
    return false;
}

// Makes the next ApplyRequestedResolution send the present state again, while values already
// waiting keep precedence.
void ScreenManager::RequestResolutionRefresh()
{
    if (m_RequestedWidth == -1)
        m_RequestedWidth = GetWidth();
    if (m_RequestedHeight == -1)
        m_RequestedHeight = GetHeight();
    if (m_RequestedFullscreenMode == -1)
        m_RequestedFullscreenMode = GetFullscreenMode();
    if (m_RequestedRefreshRate == -1)
        m_RequestedRefreshRate = GetCurrentResolution().refreshRate;
}

void ScreenManager::SetCursorInsideWindow(bool inside)
{
    m_CursorInsideWindow = inside;
    // Showing the cursor again must not change whether it counts as visible.
    const bool visible = m_CursorVisible;
    // Lock mode 1 hides the cursor whatever GetShowCursor answers.
    SetShowCursor(GetShowCursor() && m_RequestedCursorLockMode != 1);
    m_CursorVisible = visible;
}

Rectf ScreenManager::GetSafeArea() const
{
    return Rectf(0, 0, static_cast<float>(GetWidth()), static_cast<float>(GetHeight()));
}

void ScreenManager::SetOrientationAllowed(uint32_t bits, bool allowed)
{
    // With 5 allowed, clearing bit 4 leaves 1; bits outside the argument are untouched.
    m_AllowedOrientations = allowed ? (m_AllowedOrientations | bits) : (m_AllowedOrientations & ~bits);
}

void ScreenManager::SetCursorLockMode(int32_t mode)
{
    m_RequestedCursorLockMode = IsBatchmode() ? 0 : mode;
    UpdateCursorLock();
}

void ScreenManager::SetCursorLockSuppressed(bool clear, uint32_t bits)
{
    m_CursorLockSuppression = clear ? (m_CursorLockSuppression & ~bits) : (m_CursorLockSuppression | bits);
    UpdateCursorLock();
}

// Works out the mode from request and suppression and calls the platform only when it differs from
// the last one applied. With mode 1 requested and suppression 5, clearing 4 leaves 1 and the
// cursor stays unlocked; clearing 1 as well applies mode 1.
void ScreenManager::UpdateCursorLock()
{
    const int32_t effective = m_CursorLockSuppression != 0 ? 0 : m_RequestedCursorLockMode;
    // Only locking is deferred. Unlocking, by request or by suppression, still goes through at
    // once.
    if (IsCursorLockDeferred() && m_CursorLockSuppression == 0 && m_RequestedCursorLockMode != 0)
        return;
    if (effective == m_AppliedCursorLockMode)
        return;
    m_AppliedCursorLockMode = effective;
    ApplyCursorLock(effective);
}

void ScreenManager::EnableOrientationsFromPlayerSettings()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return;
    SetOrientationAllowed(kAllowPortrait, settings->allowedAutorotateToPortrait);
    SetOrientationAllowed(kAllowPortraitUpsideDown, settings->allowedAutorotateToPortraitUpsideDown);
    SetOrientationAllowed(kAllowLandscapeRight, settings->allowedAutorotateToLandscapeRight);
    SetOrientationAllowed(kAllowLandscapeLeft, settings->allowedAutorotateToLandscapeLeft);
}

void ScreenManager::RequestDefaultOrientation(int32_t defaultOrientation)
{
    // The setting's order differs from the enum's: setting 2 gives kLandscapeRight, which is 4,
    // and setting 3 gives kLandscapeLeft, which is 3.
    static const int32_t kOrientations[] = {kPortrait, kPortraitUpsideDown, kLandscapeRight, kLandscapeLeft};
    if (defaultOrientation >= 0 && defaultOrientation < 4)
        RequestOrientation(kOrientations[defaultOrientation]);
}

Vector2f ScreenManager::GetDisplayResolution(int32_t displayIndex) const
{
    if (displayIndex == 0)
        return Vector2f(static_cast<float>(GetWidth()), static_cast<float>(GetHeight()));
    int32_t width = 0, height = 0;
    ShellGetDisplayRenderingSize(displayIndex, width, height);
    return Vector2f(static_cast<float>(width), static_cast<float>(height));
}

void ScreenManager::UpdateCursorInsideFromInput()
{
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    const Vector2f& position = input->GetMousePosition();
    // The far edges are exclusive: at a width of 1920, x = 1919 is inside and x = 1920 is outside.
    SetCursorInsideWindow(position.x >= 0 && position.y >= 0 && position.x < static_cast<float>(GetWidth()) &&
                          position.y < static_cast<float>(GetHeight()));
}

LowerResBlitTexture* ScreenManager::GetLowerResBlitTexture()
{
    if (m_LowerResBlitTexture == nullptr)
    {
        m_LowerResBlitTexture = CreateObjectFromCode<LowerResBlitTexture>();
        m_LowerResBlitTexture->SetHideFlags(kLowerResBlitTextureHideFlags);
    }
    return m_LowerResBlitTexture;
}

void ScreenManager::ForgetLowerResBlitTexture(const LowerResBlitTexture* texture)
{
    // The comparison keeps the notice of some other texture from dropping the one held here.
    if (m_LowerResBlitTexture == texture)
        m_LowerResBlitTexture = nullptr;
}

// Dereferences without a check, so call it only while an instance is set; otherwise use
// GetScreenManagerPtr.
ScreenManager& GetScreenManager()
{
    return *s_ScreenManager;
}

ScreenManager* GetScreenManagerPtr()
{
    return s_ScreenManager;
}

void SetScreenManager(ScreenManager* manager)
{
    s_ScreenManager = manager;
}
