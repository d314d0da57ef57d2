#pragma once
// Default 2D physics settings in their manager slot for the length of a test: loading them publishes their
// gravity (0, -9.81) and tunables to the worlds, so that a test does not depend on what ran before it.

#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace physics2d_test
{
class ProjectSettingsScope
{
public:
    ProjectSettingsScope()
        : m_Saved(GetManagerPtrFromContext(ManagerContext::kPhysics2DSettings)),
          m_Settings(CreateObjectFromCode<Physics2DSettings>(kDefaultAwakeFromLoad))
    {
        m_Settings->Reset();
        SetManagerInSlot(ManagerContext::kPhysics2DSettings, m_Settings);
    }
    ~ProjectSettingsScope()
    {
        SetManagerInSlot(ManagerContext::kPhysics2DSettings, m_Saved);
        DestroyObjectHighLevel(m_Settings);
    }
    ProjectSettingsScope(const ProjectSettingsScope&) = delete;
    ProjectSettingsScope& operator=(const ProjectSettingsScope&) = delete;

    Physics2DSettings* Get() const { return m_Settings; }

private:
    Object* m_Saved;
    Physics2DSettings* m_Settings;
};
} // namespace physics2d_test
