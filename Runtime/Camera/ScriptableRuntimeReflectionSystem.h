#pragma once
// The engine's end of the reflection-probe system that scripts install: the built-in system is installed
// before the first scene loads, the settings' wrapper is cached under a strong handle and read again after a
// script changed the system (the dirty flag), and the render manager ticks it once a frame. Each managed call
// is made only while scripts run; an exception is logged and leaves the answer false. Main thread.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

class ReflectionProbe;

namespace ScriptableRuntimeReflectionSystem
{
// Hooked into the reflection-probe module's start and stop.
void RegisterCallbacks();
void UnregisterCallbacks();

// "BuiltinRuntimeReflectionSystem.Internal_BuiltinRuntimeReflectionSystem_New" handed to the settings.
void InstallBuiltin();
// Reads the settings' wrapper into the cache.
void RefreshInstance();
// The native end of "ScriptingDirtyReflectionSystemInstance": the next GetInstance reads the wrapper again.
void MarkInstanceDirty();
bool IsInstanceDirty();
// The cached wrapper, read first when the flag is set.
ScriptingObjectPtr GetInstance();
// False without a wrapper (no managed call); otherwise the wrapper's tick.
bool TickRealtimeProbes(ScriptingObjectPtr instance);
// GetInstance, then its tick.
bool Tick();
// Forgets the cached wrapper (the script domain goes) and marks it dirty.
void ReleaseInstance();

// The built-in system's update: the reflection-probe manager's frame step in a device profiling scope.
bool BuiltinUpdate();
} // namespace ScriptableRuntimeReflectionSystem

// The probe manager's news for scripts, while they run: "ReflectionProbe.CallReflectionProbeEvent" with the
// probe and 0 (joined the active probes) or 1 (left them), "ReflectionProbe.CallSetDefaultReflection" with the
// new default reflection texture.
void SendReflectionProbeEvent(ReflectionProbe& probe, int32_t probeEvent);
void SendDefaultReflectionEvent(int32_t textureInstanceID);
