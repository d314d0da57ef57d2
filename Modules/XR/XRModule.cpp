// The "XR" module: its start makes the subsystem manager, installs the manager's engine hooks and registers
// the ten kinds' prototypes in their fixed order; a flag keeps a second start from repeating that until the
// module's clean-up.

#include "Modules/XR/Subsystems/Example/XRExampleSubsystem.h"
#include "Modules/XR/Subsystems/Input/XRInputSubsystem.h"
#include "Modules/XR/Subsystems/XRTrackingKinds.h"
#include "Modules/XR/XRListOnlyDescriptor.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"

namespace
{
bool s_XRModuleStarted = false;

void XRModuleHook() {}

void InitializeXRModule()
{
    if (s_XRModuleStarted)
        return;
    s_XRModuleStarted = true;
    XRSubsystemManager& manager = XRSubsystemManager::Get();
    manager.InstallEngineHooks();
    // A manager that outlived an earlier start keeps the prototypes it has.
    if (!manager.GetPrototypes().empty())
        return;
    manager.RegisterPrototype(ZORVA_NEW(XRExampleSubsystemDescriptor, kMemVR)());
    manager.RegisterPrototype(ZORVA_NEW(XRInputSubsystemDescriptor, kMemVR)());
    size_t count = 0;
    const XRListOnlyKind* kinds = GetXRListOnlyKinds(count);
    for (size_t i = 0; i < count; ++i)
        manager.RegisterPrototype(kinds[i].newPrototype != nullptr ? kinds[i].newPrototype()
                                                                   : ZORVA_NEW(XRListOnlyDescriptor, kMemVR)(kinds[i]));
    RegisterXRTrackingPrototypes(manager);
}

void CleanupXRModule()
{
    s_XRModuleStarted = false;
}
} // namespace

void RegisterXRModule()
{
    EngineEventCallbacks& events = GetEngineEventCallbacks();
    events.moduleHook.Register(&XRModuleHook, nullptr, nullptr);
    events.moduleInitialize.Register(&InitializeXRModule, nullptr, nullptr);
    events.moduleCleanup.Register(&CleanupXRModule, nullptr, nullptr);
}
