/*
 * Keeps the script-side reflection system object within reach of native code and passes probe
 * events on to scripts. A tick asks GetInstance for the object, which reads it from the script
 * settings again if it was marked dirty, and then calls into it. The handle and the dirty flag are
 * the shared state: releasing the handle also sets the flag, so the next use fetches the object
 * afresh. BuiltinUpdate takes no part in this and updates the native probes directly.
 */
#include "Runtime/Camera/ScriptableRuntimeReflectionSystem.h"

#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "artifacts/iOS/codegenerator/CoreManagedCallbackInvokers.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

namespace
{
namespace reflection_system
{
// A strong handle keeps the object from being collected, so it has to be released before the
// script domain unloads.
ScriptingGCHandle s_Instance;
// Set at start so that the first GetInstance reads the settings.
bool s_Dirty = true;
ProfilerMarker s_BuiltinUpdateMarker(kProfilerCategoryRender, "BuiltinRuntimeReflectionSystem.BuiltinUpdate");

bool ScriptsRun()
{
    return GetMonoManager() != nullptr;
}

// Probe events read the core table without building it: probes leaving at shutdown, after the table went, are
// not reported.
bool EventsReachScripts()
{
    return GetMonoManager() != nullptr && CoreScriptingClasses::IsBuilt();
}

// Script exceptions end here as log entries; the native caller carries on.
void Report(ScriptingExceptionPtr exception)
{
    if (exception != nullptr)
        LogScriptingException(exception, 0, nullptr, false);
}

void OnBeforeDomainUnload()
{
    ScriptableRuntimeReflectionSystem::ReleaseInstance();
}
} // namespace reflection_system
} // namespace

namespace ScriptableRuntimeReflectionSystem
{
// Can be called repeatedly: the checks keep each callback from being registered twice.
void RegisterCallbacks()
{
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    if (!callbacks.beforeFirstSceneLoad.IsRegistered(&InstallBuiltin))
        callbacks.beforeFirstSceneLoad.Register(&InstallBuiltin);
    if (!callbacks.beforeDomainUnload.IsRegistered(&reflection_system::OnBeforeDomainUnload))
        callbacks.beforeDomainUnload.Register(&reflection_system::OnBeforeDomainUnload);
}

void UnregisterCallbacks()
{
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.beforeFirstSceneLoad.Unregister(&InstallBuiltin);
    callbacks.beforeDomainUnload.Unregister(&reflection_system::OnBeforeDomainUnload);
    ReleaseInstance();
}

void InstallBuiltin()
{
    if (!reflection_system::ScriptsRun())
        return;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr system =
        Invoke_BuiltinRuntimeReflectionSystem_Internal_BuiltinRuntimeReflectionSystem_New(&exception);
    reflection_system::Report(exception);
    // Reset so that the second Report does not log the constructor's exception again.
    exception = nullptr;
    Invoke_ScriptableRuntimeReflectionSystemSettings_set_Internal_ScriptableRuntimeReflectionSystemSettings_system(
        system, &exception);
    reflection_system::Report(exception);
}

void RefreshInstance()
{
    if (!reflection_system::ScriptsRun())
        return;
    ScriptingObjectPtr instance = nullptr;
    do
    {
        // Cleared before the call, not after it, because the script getter may mark the instance
        // dirty while it runs. If that happens once, the getter is called twice and the second
        // result is kept; clearing afterwards would lose the mark.
        reflection_system::s_Dirty = false;
        ScriptingExceptionPtr exception = nullptr;
        instance =
            Invoke_ScriptableRuntimeReflectionSystemSettings_get_Internal_ScriptableRuntimeReflectionSystemSettings_instance(
                &exception);
        reflection_system::Report(exception);
    } while (reflection_system::s_Dirty);
    reflection_system::s_Instance.AcquireStrong(instance);
}

// Sets the flag and nothing more, so it can be called in the middle of a refresh; the settings are
// read at the next GetInstance.
void MarkInstanceDirty()
{
    reflection_system::s_Dirty = true;
}

bool IsInstanceDirty()
{
    return reflection_system::s_Dirty;
}

ScriptingObjectPtr GetInstance()
{
    if (reflection_system::s_Dirty)
    {
        // RefreshInstance returns before its own reset when scripts do not run. With the flag
        // cleared here, later calls just resolve the handle until the instance is marked dirty
        // again.
        reflection_system::s_Dirty = false;
        RefreshInstance();
    }
    return reflection_system::s_Instance.Resolve();
}

bool TickRealtimeProbes(ScriptingObjectPtr instance)
{
    if (instance == nullptr || !reflection_system::ScriptsRun())
        return false;
    ScriptingExceptionPtr exception = nullptr;
    const bool result =
        Invoke_ScriptableRuntimeReflectionSystemWrapper_Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(
            instance, nullptr, &exception);
    reflection_system::Report(exception);
    return result;
}

// Passes through GetInstance each time, so a system replaced since the last tick is picked up
// here.
bool Tick()
{
    return TickRealtimeProbes(GetInstance());
}

void ReleaseInstance()
{
    reflection_system::s_Instance.Release();
    // Without this, GetInstance would go on resolving the emptied handle and not ask the settings
    // again.
    reflection_system::s_Dirty = true;
}

bool BuiltinUpdate()
{
    ReflectionProbes* probes = GetReflectionProbesPtr();
    if (probes == nullptr)
        return false;
    // The device serves the profiler event alone; without one the probes are still updated.
    GfxDevice* device = HasGfxDevice() ? &GetGfxDevice() : nullptr;
    if (device != nullptr)
        device->BeginProfileEvent(&reflection_system::s_BuiltinUpdateMarker);
    const bool result = probes->Update();
    if (device != nullptr)
        device->EndProfileEvent(&reflection_system::s_BuiltinUpdateMarker);
    return result;
}
} // namespace ScriptableRuntimeReflectionSystem

namespace
{
namespace reflection_system
{
// The member pointer names the slot of the core table, which is read after the check that the
// table is built. A null value leaves out the second argument, for methods that take the object
// alone.
void CallProbeMethod(ScriptingMethodPtr CoreScriptingClasses::*entry, ScriptingObjectPtr argument, const int32_t* value)
{
    if (!EventsReachScripts())
        return;
    ScriptingMethodPtr method = CoreScriptingClasses::Get().*entry;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddObject(argument);
    if (value != nullptr)
        invocation.AddEnum(*value);
    invocation.Invoke();
}
} // namespace reflection_system
} // namespace

void SendReflectionProbeEvent(ReflectionProbe& probe, int32_t probeEvent)
{
    // Checked here as well as in CallProbeMethod, because the wrapper argument is evaluated before
    // that call and would otherwise be created while scripts cannot be reached.
    if (!reflection_system::EventsReachScripts())
        return;
    reflection_system::CallProbeMethod(&CoreScriptingClasses::reflectionProbe_CallReflectionProbeEvent,
                                       GetOrCreateScriptingWrapper(&probe), &probeEvent);
}

void SendDefaultReflectionEvent(int32_t textureInstanceID)
{
    // Guards the wrapper lookup in the argument list in the same way.
    if (!reflection_system::EventsReachScripts())
        return;
    reflection_system::CallProbeMethod(&CoreScriptingClasses::reflectionProbe_CallSetDefaultReflection,
                                       GetScriptingWrapperForInstanceID(textureInstanceID), nullptr);
}
