#include "artifacts/iOS/codegenerator/InputScriptingClasses.h"

#include "Modules/Input/Private/InputSystem.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
ScriptingMethodPtr Method(InputScriptingMethods::Index index)
{
    return InputScriptingClasses::Get(index);
}
} // namespace

void InstallInputScriptCalls()
{
    // Without the module's assembly there is no script side to call: updates keep stopping at once, silently.
    const ModuleScriptingMethodName& first = InputScriptingMethods::kNames[0];
    if (ScriptingClassLookup(InputScriptingMethods::kAssembly, first.nameSpace, first.className) == nullptr)
        return;
    InputScriptingClasses::Initialize();
    for (int i = 0; i < InputScriptingMethods::kCount; ++i)
        if (Method(static_cast<InputScriptingMethods::Index>(i)) == nullptr)
            return; // the miss is logged; updates keep stopping at their first step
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
    InputScriptingClasses::Cleanup();
}

bool Invoke_NativeInputSystem_ShouldRunUpdate(uint32_t updateType)
{
    ScriptingInvocation invocation(Method(InputScriptingMethods::kNativeInputSystem_ShouldRunUpdate));
    if (invocation.method == nullptr)
        return false;
    invocation.AddEnum(static_cast<int32_t>(updateType));
    return invocation.InvokeBool();
}

void Invoke_NativeInputSystem_NotifyBeforeUpdate(uint32_t updateType)
{
    ScriptingInvocation invocation(Method(InputScriptingMethods::kNativeInputSystem_NotifyBeforeUpdate));
    invocation.AddEnum(static_cast<int32_t>(updateType));
    InvokeModuleEntryPoint(invocation, nullptr);
}

void Invoke_NativeInputSystem_NotifyDeviceDiscovered(int32_t deviceId, const core::string& description)
{
    ScriptingInvocation invocation(Method(InputScriptingMethods::kNativeInputSystem_NotifyDeviceDiscovered));
    invocation.AddInt(deviceId);
    invocation.AddString(description.c_str());
    InvokeModuleEntryPoint(invocation, nullptr);
}

void Invoke_NativeInputSystem_NotifyUpdate(uint32_t updateType, NativeInputEventBuffer* buffer)
{
    ScriptingInvocation invocation(Method(InputScriptingMethods::kNativeInputSystem_NotifyUpdate));
    invocation.AddEnum(static_cast<int32_t>(updateType));
    invocation.AddIntPtr(buffer);
    InvokeModuleEntryPoint(invocation, nullptr);
}

void RegisterInputScriptCalls()
{
    RegisterModuleScriptingTable(&InstallInputScriptCalls, &RemoveInputScriptCalls);
}
