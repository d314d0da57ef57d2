// The "Wind" module's entries in the engine's tables: its class in the class-registration order, and its
// module record, whose start-up makes the wind manager and whose clean-up frees it.

#include "Modules/Wind/WindManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"
#include "Runtime/Modules/ModuleRegistration.h"

ZORVA_DECLARE_CLASS_REGISTRATION(WindZone)

namespace
{
const ComponentRequirementTable kWindModuleRequirements = {nullptr, 0};

void WindModuleHook() {}
} // namespace

void RegisterWindClasses()
{
    RegisterClass_WindZone("Wind");
}

void RegisterWindModule()
{
    EngineEventCallbacks& events = GetEngineEventCallbacks();
    events.requirementTables.push_back(&kWindModuleRequirements);
    events.moduleHook.Register(&WindModuleHook, nullptr, nullptr);
    events.moduleInitialize.Register(&CreateWindManager, nullptr, nullptr);
    events.moduleCleanup.Register(&DestroyWindManager, nullptr, nullptr);
}
