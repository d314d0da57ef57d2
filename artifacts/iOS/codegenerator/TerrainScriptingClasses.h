#pragma once
// The terrain module's table ("ZorvaEngine.TerrainModule.dll") and its two invokers. The first invocation
// builds the table. Each invoker takes, after its arguments, an optional exception slot: with a slot a
// script exception lands there unlogged, without one the invocation logs it.

#include "Runtime/Math/Rect.h"
#include "Runtime/Scripting/ModuleScriptingClasses.h"

#define ZORVA_TERRAIN_SCRIPTING_CLASSES(CLASS, METHOD)                                                                 \
    CLASS(detailPrototype, false, "ZorvaEngine", "DetailPrototype")                                                    \
    METHOD(terrainCallbacks_InvokeHeightmapChangedCallback, true, "ZorvaEngine.Experimental.TerrainAPI",              \
           "TerrainCallbacks", "InvokeHeightmapChangedCallback")                                                       \
    METHOD(terrainCallbacks_InvokeTextureChangedCallback, true, "ZorvaEngine.Experimental.TerrainAPI",                \
           "TerrainCallbacks", "InvokeTextureChangedCallback")                                                         \
    METHOD(terrainUtility_AutoConnect, true, "ZorvaEngine.Experimental.TerrainAPI", "TerrainUtility", "AutoConnect")  \
    CLASS(patchExtents, false, "ZorvaEngine", "PatchExtents")                                                          \
    CLASS(splatPrototype, false, "ZorvaEngine", "SplatPrototype")                                                      \
    CLASS(terrain, false, "ZorvaEngine", "Terrain")                                                                    \
    METHOD(terrain_CreateTerrainGameObject, false, "ZorvaEngine", "Terrain", "CreateTerrainGameObject")               \
    CLASS(terrainData, false, "ZorvaEngine", "TerrainData")                                                            \
    METHOD(terrainData_GetAlphamapResolutionInternal, true, "ZorvaEngine", "TerrainData",                             \
           "GetAlphamapResolutionInternal")                                                                            \
    CLASS(terrainLayer, false, "ZorvaEngine", "TerrainLayer")                                                          \
    CLASS(treeInstance, false, "ZorvaEngine", "TreeInstance")                                                          \
    CLASS(treePrototype, false, "ZorvaEngine", "TreePrototype")

struct TerrainScriptingClasses : ModuleScriptingClasses<TerrainScriptingClasses>
{
    ZORVA_MODULE_SCRIPTING_TABLE(ZORVA_TERRAIN_SCRIPTING_CLASSES, "ZorvaEngine.TerrainModule.dll",
                                 "artifacts/iOS/codegenerator/TerrainScriptingClasses")
};

// The terrain's script wrapper, the changed region (x, y, width, height as four 32-bit integers, passed to
// the script by pointer) and the caller's flag.
void Invoke_TerrainCallbacks_InvokeHeightmapChangedCallback(ScriptingObjectPtr terrain, RectInt region, bool flag,
                                                            ScriptingExceptionPtr* exception = nullptr);
void Invoke_TerrainUtility_AutoConnect(ScriptingExceptionPtr* exception = nullptr);
