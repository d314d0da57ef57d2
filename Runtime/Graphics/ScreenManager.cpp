#include "Runtime/Graphics/ScreenManager.h"

#include "Runtime/Misc/PlayerSettings.h"

namespace
{
ScreenManager* s_ScreenManager = nullptr;
}

void ScreenManager::SetCursorLockSuspended(uint32_t bit, bool suspended)
{
    m_Suspension = suspended ? (m_Suspension | bit) : (m_Suspension & ~bit);
}

void ScreenManager::SetOrientationAllowed(uint32_t bit, bool allowed)
{
    m_AllowedOrientations = allowed ? (m_AllowedOrientations | bit) : (m_AllowedOrientations & ~bit);
}

void ScreenManager::InitOrientationsFromPlayerSettings(const PlayerSettings& settings)
{
    const uint32_t kBits[] = {kAllowPortrait, kAllowPortraitUpsideDown, kAllowLandscapeRight, kAllowLandscapeLeft};
    for (int orientation = 0; orientation < 4; ++orientation)
        SetOrientationAllowed(kBits[orientation], settings.GetAutoRotationAllowed(orientation));
}

void ScreenManager::RequestOrientation(int32_t orientation)
{
    m_RequestedOrientation = orientation;
    m_OrientationRequestPending = true;
}

void ScreenManager::RequestResolution(int32_t width, int32_t height, int32_t fullScreenMode, int32_t refreshRate)
{
    m_Requested = Resolution{width, height, refreshRate};
    m_RequestedFullScreenMode = fullScreenMode;
    m_ResolutionRequestPending = true;
}

void ScreenManager::ApplyResolutionRequest()
{
    if (!m_ResolutionRequestPending || !CanApplyResolutionNow())
        return;
    m_ResolutionRequestPending = false;
    const Resolution current = GetCurrentResolution();
    SetResolutionImmediate(m_Requested.width != -1 ? m_Requested.width : current.width,
                           m_Requested.height != -1 ? m_Requested.height : current.height,
                           m_RequestedFullScreenMode != -1 ? m_RequestedFullScreenMode : m_FullScreenMode,
                           m_Requested.refreshRate != -1 ? m_Requested.refreshRate : current.refreshRate);
}

bool ScreenManager::SetResolutionImmediate(int32_t width, int32_t height, int32_t fullScreenMode, int32_t refreshRate)
{
    m_Current = Resolution{width, height, refreshRate};
    m_FullScreenMode = fullScreenMode;
    return true;
}

Rectf ScreenManager::GetSafeArea() const
{
    return Rectf(0, 0, static_cast<float>(GetWidth()), static_cast<float>(GetHeight()));
}

ScreenManager* GetScreenManagerPtr()
{
    return s_ScreenManager;
}

void SetScreenManager(ScreenManager* manager)
{
    s_ScreenManager = manager;
}
