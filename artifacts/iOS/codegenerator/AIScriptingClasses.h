#pragma once
// The navigation module's table ("ZorvaEngine.AIModule.dll") and its engine entry point.

#include "Runtime/Scripting/ModuleScriptingClasses.h"

struct AIScriptingMethods
{
    static constexpr const char* kAssembly = "ZorvaEngine.AIModule.dll";
    enum Index
    {
        kNavMesh_Internal_CallOnNavMeshPreUpdate,
        kCount
    };
    static constexpr ModuleScriptingMethodName kNames[kCount] = {
        {"ZorvaEngine.AI", "NavMesh", "Internal_CallOnNavMeshPreUpdate"},
    };
};
using AIScriptingClasses = ModuleScriptingClasses<AIScriptingMethods>;

// Runs the scripts' navigation pre-update handler, if any.
void Invoke_NavMesh_Internal_CallOnNavMeshPreUpdate(ScriptingExceptionPtr* exception = nullptr);
