#pragma once
// The input module's table ("ZorvaEngine.InputModule.dll"): the four methods of the script-side input system
// that every input update calls, their invokers, and their installation as the module's script calls.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ModuleScriptingClasses.h"

#include <cstdint>

struct NativeInputEventBuffer;

#define ZORVA_INPUT_SCRIPTING_CLASSES(CLASS, METHOD)                                                                   \
    METHOD(nativeInputSystem_ShouldRunUpdate, true, "ZorvaEngineInternal.Input", "NativeInputSystem",                 \
           "ShouldRunUpdate")                                                                                          \
    METHOD(nativeInputSystem_NotifyBeforeUpdate, true, "ZorvaEngineInternal.Input", "NativeInputSystem",              \
           "NotifyBeforeUpdate")                                                                                       \
    METHOD(nativeInputSystem_NotifyDeviceDiscovered, true, "ZorvaEngineInternal.Input", "NativeInputSystem",          \
           "NotifyDeviceDiscovered")                                                                                   \
    METHOD(nativeInputSystem_NotifyUpdate, true, "ZorvaEngineInternal.Input", "NativeInputSystem", "NotifyUpdate")

struct InputScriptingClasses : ModuleScriptingClasses<InputScriptingClasses>
{
    ZORVA_MODULE_SCRIPTING_TABLE(ZORVA_INPUT_SCRIPTING_CLASSES, "ZorvaEngine.InputModule.dll",
                                 "artifacts/iOS/codegenerator/InputScriptingClasses")
};

// The first invocation builds the table. A script exception is logged; ShouldRunUpdate then answers false,
// as it does when the method is missing.
bool Invoke_NativeInputSystem_ShouldRunUpdate(uint32_t updateType);
void Invoke_NativeInputSystem_NotifyBeforeUpdate(uint32_t updateType);
void Invoke_NativeInputSystem_NotifyDeviceDiscovered(int32_t deviceId, const core::string& description);
void Invoke_NativeInputSystem_NotifyUpdate(uint32_t updateType, NativeInputEventBuffer* buffer);

// Gives the input module the four invokers as its script calls when the module's assembly has all four
// methods (nothing, and nothing logged, when the assembly is absent; when a method is missing the table is
// built so that the miss is logged, and the calls stay away); the other takes them away.
void InstallInputScriptCalls();
void RemoveInputScriptCalls();

// Enters the installation with the scripting start and shutdown: at every start the input module gets the
// four calls, and loses them again at shutdown. Once is enough; later calls do nothing.
void RegisterInputScriptCalls();
