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

ScreenManager* GetScreenManagerPtr()
{
    return s_ScreenManager;
}

void SetScreenManager(ScreenManager* manager)
{
    s_ScreenManager = manager;
}
