#pragma once
// The input module's table ("ZorvaEngine.InputModule.dll"): the four methods of the script-side input system
// that every input update calls, and their installation as the module's script calls.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ModuleScriptingClasses.h"

#include <cstdint>

struct NativeInputEventBuffer;

struct InputScriptingMethods
{
    static constexpr const char* kAssembly = "ZorvaEngine.InputModule.dll";
    enum Index
    {
        kNativeInputSystem_ShouldRunUpdate,
        kNativeInputSystem_NotifyBeforeUpdate,
        kNativeInputSystem_NotifyDeviceDiscovered,
        kNativeInputSystem_NotifyUpdate,
        kCount
    };
    static constexpr ModuleScriptingMethodName kNames[kCount] = {
        {"ZorvaEngineInternal.Input", "NativeInputSystem", "ShouldRunUpdate"},
        {"ZorvaEngineInternal.Input", "NativeInputSystem", "NotifyBeforeUpdate"},
        {"ZorvaEngineInternal.Input", "NativeInputSystem", "NotifyDeviceDiscovered"},
        {"ZorvaEngineInternal.Input", "NativeInputSystem", "NotifyUpdate"},
    };
};
using InputScriptingClasses = ModuleScriptingClasses<InputScriptingMethods>;

// A script exception is logged; ShouldRunUpdate then answers false, as it does when the method is missing.
bool Invoke_NativeInputSystem_ShouldRunUpdate(uint32_t updateType);
void Invoke_NativeInputSystem_NotifyBeforeUpdate(uint32_t updateType);
void Invoke_NativeInputSystem_NotifyDeviceDiscovered(int32_t deviceId, const core::string& description);
void Invoke_NativeInputSystem_NotifyUpdate(uint32_t updateType, NativeInputEventBuffer* buffer);

// Builds the table and, when all four methods are found, gives the input module its script calls (nothing, and
// nothing logged, when the module's assembly is absent); the other takes them away and drops the table.
void InstallInputScriptCalls();
void RemoveInputScriptCalls();

// Enters the table with the scripting start and shutdown: at every start the input module gets the four calls
// when all four methods are found, and loses them again at shutdown. Once is enough; later calls do nothing.
void RegisterInputScriptCalls();
