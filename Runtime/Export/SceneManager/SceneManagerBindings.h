#pragma once
// Native ends of the internal calls of ZorvaEngine.SceneManagement.Scene and SceneManager, and the wrapping of
// native operations as script AsyncOperation objects. Scenes travel as their 32-bit handle (0: no scene); the
// _Injected calls pass Scene and LoadSceneParameters values by address. Handle calls never raise: an unknown
// handle reads as invalid, null name, build index -1, no roots.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

class AsyncOperation;
struct LoadSceneParameters;

// ---- ZorvaEngine.SceneManagement.Scene ----
typedef bool Scene_HandleBool_Function(int32_t handle);
typedef ScriptingStringPtr Scene_GetNameInternal_Function(int32_t handle);
typedef int32_t Scene_HandleInt_Function(int32_t handle);
typedef void Scene_GetRootGameObjectsInternal_Function(int32_t handle, ScriptingObjectPtr rootList);

Scene_HandleBool_Function Scene_CUSTOM_IsValidInternal;
Scene_GetNameInternal_Function Scene_CUSTOM_GetNameInternal;
Scene_HandleBool_Function Scene_CUSTOM_GetIsLoadedInternal;
Scene_HandleInt_Function Scene_CUSTOM_GetBuildIndexInternal;
Scene_HandleInt_Function Scene_CUSTOM_GetRootCountInternal;
// Fills the list's items array in root order, never past its length; sets the count and bumps the version.
Scene_GetRootGameObjectsInternal_Function Scene_CUSTOM_GetRootGameObjectsInternal;

// ---- ZorvaEngine.SceneManagement.SceneManager ----
typedef int32_t SceneManager_GetInt_Function();
typedef void SceneManager_GetScene_Function(int32_t* ret);
typedef bool SceneManager_SetActiveScene_Function(const int32_t* scene);
typedef void SceneManager_GetSceneByName_Function(ScriptingStringPtr name, int32_t* ret);
typedef void SceneManager_GetSceneAt_Function(int32_t index, int32_t* ret);
typedef ScriptingObjectPtr SceneManager_LoadSceneAsyncNameIndexInternal_Function(ScriptingStringPtr sceneName,
                                                                                 int32_t sceneBuildIndex,
                                                                                 const LoadSceneParameters* parameters,
                                                                                 bool mustCompleteNextFrame);
typedef ScriptingObjectPtr SceneManager_UnloadSceneNameIndexInternal_Function(ScriptingStringPtr sceneName,
                                                                              int32_t sceneBuildIndex, bool immediately,
                                                                              int32_t options, bool* outSuccess);

SceneManager_GetInt_Function SceneManager_CUSTOM_get_sceneCount;
SceneManager_GetInt_Function SceneManager_CUSTOM_get_sceneCountInBuildSettings;
SceneManager_GetScene_Function SceneManager_CUSTOM_GetActiveScene_Injected;
SceneManager_SetActiveScene_Function SceneManager_CUSTOM_SetActiveScene_Injected;
SceneManager_GetSceneByName_Function SceneManager_CUSTOM_GetSceneByName_Injected;
SceneManager_GetSceneAt_Function SceneManager_CUSTOM_GetSceneAt_Injected;
SceneManager_LoadSceneAsyncNameIndexInternal_Function SceneManager_CUSTOM_LoadSceneAsyncNameIndexInternal_Injected;
SceneManager_UnloadSceneNameIndexInternal_Function SceneManager_CUSTOM_UnloadSceneNameIndexInternal;

// A script ZorvaEngine.AsyncOperation around the operation (made without a constructor). The caller's reference
// on the operation becomes the script object's; the operation keeps the script object alive until it completes.
ScriptingObjectPtr CreateScriptAsyncOperation(AsyncOperation* operation);

// Connects the engine's scene events and operation completions to the core module's script methods; called
// when scripting starts.
void InstallSceneAndOperationScriptEvents();

void Register_ZorvaEngine_SceneManagement_Scene_IsValidInternal();
void Register_ZorvaEngine_SceneManagement_Scene_GetNameInternal();
void Register_ZorvaEngine_SceneManagement_Scene_GetIsLoadedInternal();
void Register_ZorvaEngine_SceneManagement_Scene_GetBuildIndexInternal();
void Register_ZorvaEngine_SceneManagement_Scene_GetRootCountInternal();
void Register_ZorvaEngine_SceneManagement_Scene_GetRootGameObjectsInternal();
void Register_ZorvaEngine_SceneManagement_SceneManager_get_sceneCount();
void Register_ZorvaEngine_SceneManagement_SceneManager_get_sceneCountInBuildSettings();
void Register_ZorvaEngine_SceneManagement_SceneManager_GetActiveScene_Injected();
void Register_ZorvaEngine_SceneManagement_SceneManager_SetActiveScene_Injected();
void Register_ZorvaEngine_SceneManagement_SceneManager_GetSceneByName_Injected();
void Register_ZorvaEngine_SceneManagement_SceneManager_GetSceneAt_Injected();
void Register_ZorvaEngine_SceneManagement_SceneManager_LoadSceneAsyncNameIndexInternal_Injected();
void Register_ZorvaEngine_SceneManagement_SceneManager_UnloadSceneNameIndexInternal();
