/*
 * Forwards two script calls to ScriptableRuntimeReflectionSystem: one runs the built-in update and
 * returns its result, the other marks the reflection system instance dirty. Neither takes a script
 * object, so there is no self to check.
 */
#include "Runtime/Export/Camera/ReflectionSystemBindings.h"

#include "Runtime/Camera/ScriptableRuntimeReflectionSystem.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"

bool BuiltinRuntimeReflectionSystem_CUSTOM_BuiltinUpdate()
{
    return ScriptableRuntimeReflectionSystem::BuiltinUpdate();
}

void ScriptableRuntimeReflectionSystemSettings_CUSTOM_ScriptingDirtyReflectionSystemInstance()
{
    ScriptableRuntimeReflectionSystem::MarkInstanceDirty();
}

// Both classes sit in a nested namespace, so the registration function, function type, full script
// name and native end are each spelled out.
DEFINE_INTERNAL_CALL_REGISTRATION(
    Register_ZorvaEngine_Experimental_Rendering_BuiltinRuntimeReflectionSystem_BuiltinUpdate,
    BuiltinRuntimeReflectionSystem_BuiltinUpdate_Function,
    "ZorvaEngine.Experimental.Rendering.BuiltinRuntimeReflectionSystem::BuiltinUpdate",
    BuiltinRuntimeReflectionSystem_CUSTOM_BuiltinUpdate)
DEFINE_INTERNAL_CALL_REGISTRATION(
    Register_ZorvaEngine_Experimental_Rendering_ScriptableRuntimeReflectionSystemSettings_ScriptingDirtyReflectionSystemInstance,
    ScriptableRuntimeReflectionSystemSettings_ScriptingDirtyReflectionSystemInstance_Function,
    "ZorvaEngine.Experimental.Rendering.ScriptableRuntimeReflectionSystemSettings::"
    "ScriptingDirtyReflectionSystemInstance",
    ScriptableRuntimeReflectionSystemSettings_CUSTOM_ScriptingDirtyReflectionSystemInstance)
