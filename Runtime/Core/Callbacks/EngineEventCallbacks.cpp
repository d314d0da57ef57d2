/*
 * Runs the engine-event record's one-time initialisation in a fixed order: modules register,
 * start-up callbacks run, then afterRegistration is invoked.
 */
#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"

#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<EngineEventCallbacks> s_EngineEventCallbacks(kMemManager, 16);
} // namespace

EngineEventCallbacks& GetEngineEventCallbacks()
{
    return *s_EngineEventCallbacks.Get();
}

void EngineEventCallbacks::Initialize(EngineEventCallbacks& record)
{
    if (record.initialized)
        return;
    RegisterModules();
    RuntimeInitCallbacks::ExecuteInitializations();
    record.afterRegistration.Invoke(&record);
    // Set last, so the callbacks above still see false.
    record.initialized = true;
}
