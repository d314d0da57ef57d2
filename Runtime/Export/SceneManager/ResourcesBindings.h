#pragma once
// Native ends of the internal calls of ZorvaEngine.Resources and ZorvaEngine.AsyncOperation. Resource paths are
// matched with backslashes read as slashes and ASCII letter case ignored; a loaded object that is a game object
// answers for its first component of the asked type.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// ---- ZorvaEngine.Resources ----
typedef ScriptingArrayPtr Resources_FindObjectsOfTypeAll_Function(ScriptingObjectPtr type);
typedef ScriptingObjectPtr Resources_Load_Function(ScriptingStringPtr path, ScriptingObjectPtr systemTypeInstance);
typedef ScriptingArrayPtr Resources_LoadAll_Function(ScriptingStringPtr path, ScriptingObjectPtr systemTypeInstance);
typedef ScriptingObjectPtr Resources_GetBuiltinResource_Function(ScriptingObjectPtr type, ScriptingStringPtr path);
typedef ScriptingObjectPtr Resources_UnloadUnusedAssets_Function();

Resources_FindObjectsOfTypeAll_Function Resources_CUSTOM_FindObjectsOfTypeAll;
Resources_Load_Function Resources_CUSTOM_Load;
Resources_LoadAll_Function Resources_CUSTOM_LoadAll;
Resources_GetBuiltinResource_Function Resources_CUSTOM_GetBuiltinResource;
Resources_UnloadUnusedAssets_Function Resources_CUSTOM_UnloadUnusedAssets;

// Whether a resource entry's path lies at or under the given folder path: one trailing slash ignored on each
// side, ASCII case ignored, every character compared (an empty given path covers everything).
bool ResourcePathLiesUnder(const core::string& entryPath, const core::string& givenPath);

// ---- ZorvaEngine.AsyncOperation ----
typedef void AsyncOperation_InternalDestroy_Function(void* ptr);
typedef bool AsyncOperation_get_isDone_Function(ScriptingObjectPtr self);
typedef void AsyncOperation_set_allowSceneActivation_Function(ScriptingObjectPtr self, bool allow);

AsyncOperation_InternalDestroy_Function AsyncOperation_CUSTOM_InternalDestroy;
// A null object or a cleared pointer raises System.ArgumentNullException "_zorva_self".
AsyncOperation_get_isDone_Function AsyncOperation_CUSTOM_get_isDone;
AsyncOperation_set_allowSceneActivation_Function AsyncOperation_CUSTOM_set_allowSceneActivation;

void Register_ZorvaEngine_Resources_FindObjectsOfTypeAll();
void Register_ZorvaEngine_Resources_Load();
void Register_ZorvaEngine_Resources_LoadAll();
void Register_ZorvaEngine_Resources_GetBuiltinResource();
void Register_ZorvaEngine_Resources_UnloadUnusedAssets();
void Register_ZorvaEngine_AsyncOperation_InternalDestroy();
void Register_ZorvaEngine_AsyncOperation_get_isDone();
void Register_ZorvaEngine_AsyncOperation_set_allowSceneActivation();
