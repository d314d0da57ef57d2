/*
 * Puts newly created player settings in the manager slot for the scope's lifetime; the destructor
 * empties the slot before deleting them, and does not restore earlier settings.
 */
#include "Tests/Support/ColorSpaceScope.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/PlayerSettings.h"

ColorSpaceScope::ColorSpaceScope(int32_t colorSpace)
{
    m_Settings = CreateObjectFromCode<PlayerSettings>(kDefaultAwakeFromLoad);
    m_Settings->m_ActiveColorSpace = colorSpace;
    SetManagerInSlot(ManagerContext::kPlayerSettings, m_Settings);
}

ColorSpaceScope::~ColorSpaceScope()
{
    SetManagerInSlot(ManagerContext::kPlayerSettings, nullptr);
    DeleteObjectAndUnregister(m_Settings);
}
