/*
 * Names the navigation module's script method and classes in one macro list and turns that list
 * into a table type, which the invoker reads through Get().
 */
#pragma once
// The navigation module's table ("ZorvaEngine.AIModule.dll") and its engine entry point.

#include "Runtime/Scripting/ModuleScriptingClasses.h"

// The first argument is the identifier C++ code uses, as in
// Get().navMesh_Internal_CallOnNavMeshPreUpdate; the strings are the script side's names, so a
// rename there has to be repeated here.
#define ZORVA_AI_SCRIPTING_CLASSES(CLASS, METHOD)                                                                      \
    METHOD(navMesh_Internal_CallOnNavMeshPreUpdate, true, "ZorvaEngine.AI", "NavMesh",                                \
           "Internal_CallOnNavMeshPreUpdate")                                                                          \
    CLASS(navMeshBuildSource, false, "ZorvaEngine.AI", "NavMeshBuildSource")                                           \
    CLASS(navMeshTriangulation, false, "ZorvaEngine.AI", "NavMeshTriangulation")

struct AIScriptingClasses : ModuleScriptingClasses<AIScriptingClasses>
{
    ZORVA_MODULE_SCRIPTING_TABLE(ZORVA_AI_SCRIPTING_CLASSES, "ZorvaEngine.AIModule.dll",
                                 "artifacts/iOS/codegenerator/AIScriptingClasses")
};

// Runs the scripts' navigation pre-update handler, if any.
void Invoke_NavMesh_Internal_CallOnNavMeshPreUpdate(ScriptingExceptionPtr* exception = nullptr);
