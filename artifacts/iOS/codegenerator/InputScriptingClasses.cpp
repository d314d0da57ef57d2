/*
 * Connects the native input module to its script callbacks. Registration hands over an install and
 * a remove function; installing checks every table entry before giving the input state four
 * function pointers, and removing replaces them with an empty set. The state then reaches the
 * script side through those pointers.
 */
#include "artifacts/iOS/codegenerator/InputScriptingClasses.h"

#include "Modules/Input/Private/InputSystem.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

void InstallInputScriptCalls()
{
    // Without the module's assembly there is no script side to call: updates keep stopping at once, silently.
    const ModuleScriptingEntry& first = InputScriptingClasses::kEntries[0];
    // This probe uses the plain lookup instead of Get(), because building the table would log the
    // misses and this path must stay silent.
    if (ScriptingClassLookup(InputScriptingClasses::kAssembly, first.nameSpace, first.className) == nullptr)
        return;
    for (const ModuleScriptingEntry& entry : InputScriptingClasses::kEntries)
    {
        // One missing entry stops the whole installation, so the state never receives a partly
        // usable set.
        if (ScriptingMethodLookup(InputScriptingClasses::kAssembly, entry.nameSpace, entry.className,
                                  entry.methodName) == nullptr)
        {
            // The build logs the miss; updates keep stopping at their first step.
            InputScriptingClasses::Get();
            return;
        }
    }
    // The set is filled locally and handed over in one call, so the state sees all four pointers
    // together.
    InputScriptCalls calls;
    calls.ShouldRunUpdate = &Invoke_NativeInputSystem_ShouldRunUpdate;
    calls.NotifyBeforeUpdate = &Invoke_NativeInputSystem_NotifyBeforeUpdate;
    calls.NotifyDeviceDiscovered = &Invoke_NativeInputSystem_NotifyDeviceDiscovered;
    calls.NotifyUpdate = &Invoke_NativeInputSystem_NotifyUpdate;
    GetInputModuleState().SetScriptCalls(calls);
}

void RemoveInputScriptCalls()
{
    GetInputModuleState().SetScriptCalls(InputScriptCalls{});
}

bool Invoke_NativeInputSystem_ShouldRunUpdate(uint32_t updateType)
{
    ScriptingInvocation invocation(InputScriptingClasses::Get().nativeInputSystem_ShouldRunUpdate);
    invocation.AddEnum(static_cast<int32_t>(updateType));
    // With no exception slot, a script exception is logged and reads as false, so the update is
    // refused.
    return RunManagedCallbackBool(invocation, nullptr);
}

void Invoke_NativeInputSystem_NotifyBeforeUpdate(uint32_t updateType)
{
    ScriptingInvocation invocation(InputScriptingClasses::Get().nativeInputSystem_NotifyBeforeUpdate);
    invocation.AddEnum(static_cast<int32_t>(updateType));
    RunManagedCallback(invocation, nullptr);
}

void Invoke_NativeInputSystem_NotifyDeviceDiscovered(int32_t deviceId, const core::string& description)
{
    ScriptingInvocation invocation(InputScriptingClasses::Get().nativeInputSystem_NotifyDeviceDiscovered);
    invocation.AddInt(deviceId);
    invocation.AddString(description.c_str());
    RunManagedCallback(invocation, nullptr);
}

void Invoke_NativeInputSystem_NotifyUpdate(uint32_t updateType, NativeInputEventBuffer* buffer)
{
    ScriptingInvocation invocation(InputScriptingClasses::Get().nativeInputSystem_NotifyUpdate);
    invocation.AddEnum(static_cast<int32_t>(updateType));
    // The script receives the buffer's address, so the buffer must stay alive until the call
    // returns.
    invocation.AddIntPtr(buffer);
    RunManagedCallback(invocation, nullptr);
}

void RegisterInputScriptCalls()
{
    RegisterModuleScriptingTable(&InstallInputScriptCalls, &RemoveInputScriptCalls);
}
