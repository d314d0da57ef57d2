/*
 * Ties the module to the engine's events, which set and clear one loaded flag, and holds the
 * single error text that the module's classes post when they awake.
 */
#include "Modules/Substance/SubstanceModule.h"

#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
bool s_SubstanceModuleLoaded = false;

void SubstanceModuleHook() {}

void InitializeSubstanceModule()
{
    s_SubstanceModuleLoaded = true;
}

void CleanupSubstanceModule()
{
    s_SubstanceModuleLoaded = false;
}
} // namespace

void ReportSubstanceSupportRemoved(const char* sourceFile, int line, InstanceID object)
{
    // The tests compare this text's first sentence with their own copy, so the two must change
    // together. File and line are the caller's, which tells the classes apart in the log.
    DebugStringToFile("Built-in support for Substance Designer materials has been removed from Zorva. To keep using "
                      "Substance Designer materials, install Allegorithmic's external importer, which the engine's "
                      "asset marketplace offers.",
                      sourceFile, line, kLogModeError, object);
}

bool IsSubstanceModuleLoaded()
{
    return s_SubstanceModuleLoaded;
}

void RegisterSubstanceModule()
{
    EngineEventCallbacks& events = GetEngineEventCallbacks();
    events.moduleHook.Register(&SubstanceModuleHook, nullptr, nullptr);
    events.moduleInitialize.Register(&InitializeSubstanceModule, nullptr, nullptr);
    events.moduleCleanup.Register(&CleanupSubstanceModule, nullptr, nullptr);
}
