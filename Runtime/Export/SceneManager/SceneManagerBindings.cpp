/*
 * Connects scripts and the scene system in both directions. Calls from scripts turn a handle,
 * name, path or index into a native scene, then query it, activate it, or start a load or unload
 * whose operation is wrapped as a script object. In the other direction, installed callbacks
 * forward scene events and operation completions to script methods. Native objects are looked up
 * anew on each call and no scene pointer is kept between calls, so a handle whose scene is gone
 * simply finds nothing.
 */
#include "Runtime/Export/SceneManager/SceneManagerBindings.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/UnloadSceneOperation.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"
#include "artifacts/iOS/codegenerator/CoreManagedCallbackInvokers.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include <cstring>

namespace
{
ZorvaScene* SceneFromHandle(int32_t handle)
{
    // Zero stands for "no scene" and is answered without asking the manager. Callers get null
    // alike for zero, an unknown handle and a manager that does not exist, so one null check
    // covers all three.
    if (handle == 0)
        return nullptr;
    RuntimeSceneManager* scenes = GetSceneManagerPtr();
    return scenes != nullptr ? scenes->GetSceneByHandle(handle) : nullptr;
}

// A script System.Collections.Generic.List as the engine writes it in place: items array, count, version.
constexpr size_t kListItemsOffset = 16;
// The offsets assume 8-byte pointers: the items reference at 16 fills 8 bytes, which puts the
// count at 24, and its 4 bytes put the version at 28. Another object layout would make the writes
// below land in the wrong fields.
constexpr size_t kListCountOffset = 24;
constexpr size_t kListVersionOffset = 28;

// Gives direct access to memory inside the script object with no type or bounds check. T must
// match the field at that offset, and list must not be null.
template <class T> T& ListField(ScriptingObjectPtr list, size_t offset)
{
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(list) + offset);
}

// The scene's file path as the build keeps it: "Assets/" in front and ".zorva" at the end when missing.
core::string FullScenePath(const core::string& name)
{
    // "Levels/Intro" becomes "Assets/Levels/Intro.zorva", while a path that already has both parts
    // comes back unchanged. The two are tested separately, so either one may be missing.
    core::string path(kMemTempAlloc);
    if (!BeginsWith(name.c_str(), "Assets/"))
        path = "Assets/";
    path += name;
    static const char kExtension[] = ".zorva";
    // sizeof counts the closing zero of the literal, hence the minus one: 7 - 1 = 6 characters to
    // compare.
    if (!EndsWith(path.c_str(), path.size(), kExtension, sizeof(kExtension) - 1))
        path += kExtension;
    return path;
}

// Scene event seams: the engine calls these, they call the core module's script methods.
bool ScriptingRuns()
{
    // Both parts are needed, since the script methods cannot be called before the core classes are
    // built. The forwarders below ask this on each event; one that arrives while it is false is
    // dropped, not stored for later.
    return GetMonoManager() != nullptr && CoreScriptingClasses::IsBuilt();
}

void SceneLoadedToScripts(int32_t handle, int32_t mode)
{
    if (ScriptingRuns())
        Invoke_SceneManager_Internal_SceneLoaded(handle, mode);
}

void SceneUnloadedToScripts(int32_t handle)
{
    if (ScriptingRuns())
        Invoke_SceneManager_Internal_SceneUnloaded(handle);
}

void ActiveSceneChangedToScripts(int32_t previousHandle, int32_t newHandle)
{
    if (ScriptingRuns())
        Invoke_SceneManager_Internal_ActiveSceneChanged(previousHandle, newHandle);
}

void OperationCompletedToScripts(ScriptingObjectPtr scriptObject)
{
    if (ScriptingRuns())
        Invoke_AsyncOperation_InvokeCompletionEvent(scriptObject);
}
} // namespace

// Ties a native operation and a script object together by pointing each at the other. Takes over
// the caller's reference in every case, so callers neither release the operation nor handle a null
// one themselves: null in gives null out, without an exception.
ScriptingObjectPtr CreateScriptAsyncOperation(AsyncOperation* operation)
{
    if (operation == nullptr)
        return nullptr;
    ScriptingObjectPtr scriptObject = ScriptingObjectNew(CoreScriptingClasses::Get().asyncOperation);
    if (scriptObject == nullptr)
    {
        // No script object exists to own the reference, so it is given up here; otherwise the
        // operation would leak.
        operation->Release();
        return nullptr;
    }
    // The native pointer is stored before the operation learns of its wrapper, so the operation
    // never refers to a script object that lacks it.
    ScriptingObjectSetCachedPtr(scriptObject, operation);
    operation->SetScriptWrapper(scriptObject);
    return scriptObject;
}

// Only hands over function pointers and calls no script. Each forwarder checks for itself whether
// scripting runs, so an event between this call and the building of the classes does no harm.
void InstallSceneAndOperationScriptEvents()
{
    SceneScriptCallbacks callbacks;
    callbacks.sceneLoaded = &SceneLoadedToScripts;
    callbacks.sceneUnloaded = &SceneUnloadedToScripts;
    callbacks.activeSceneChanged = &ActiveSceneChangedToScripts;
    SetSceneScriptCallbacks(callbacks);
    SetAsyncOperationScriptEvent(&OperationCompletedToScripts);
}

// ---- Scene ----

bool Scene_CUSTOM_IsValidInternal(int32_t handle)
{
    return SceneFromHandle(handle) != nullptr;
}

ScriptingStringPtr Scene_CUSTOM_GetNameInternal(int32_t handle)
{
    ZorvaScene* scene = SceneFromHandle(handle);
    return scene != nullptr ? ScriptingStringResult(scene->GetName()) : nullptr;
}

bool Scene_CUSTOM_GetIsLoadedInternal(int32_t handle)
{
    ZorvaScene* scene = SceneFromHandle(handle);
    // Stricter than the validity call: a scene that is known but still loading is valid, yet reads
    // as not loaded.
    return scene != nullptr && scene->GetLoadingState() == ZorvaScene::kLoaded;
}

int32_t Scene_CUSTOM_GetBuildIndexInternal(int32_t handle)
{
    ZorvaScene* scene = SceneFromHandle(handle);
    // Zero is a usable build index, so a missing scene has to be told apart by -1.
    return scene != nullptr ? scene->GetBuildIndex() : -1;
}

int32_t Scene_CUSTOM_GetRootCountInternal(int32_t handle)
{
    ZorvaScene* scene = SceneFromHandle(handle);
    return scene != nullptr ? static_cast<int32_t>(scene->GetRootCount()) : 0;
}

void Scene_CUSTOM_GetRootGameObjectsInternal(int32_t handle, ScriptingObjectPtr rootList_)
{
    RunInternalCall(
        [&](ScriptingExceptionPtr& exception)
        {
            ScriptingReferenceSlot rootList(rootList_);
            ZorvaScene* scene = SceneFromHandle(handle);
            // The list is checked before the scene, so a null list raises even when the handle is
            // unknown. With a good list and an unknown handle, the list is left untouched.
            if (rootList.IsNull())
            {
                exception = CreateNullReferenceException();
                return;
            }
            if (scene == nullptr)
                return;
            ScriptingObjectPtr list = rootList.Get();
            // The items array is only read from the list and never replaced, so this function
            // cannot grow it.
            ScriptingArrayPtr items = ListField<ScriptingArrayPtr>(list, kListItemsOffset);
            // The caller sized the items array; a list that shrank meanwhile is filled only as far as it reaches.
            const int32_t capacity = items != nullptr ? ScriptingArrayLength(items) : 0;
            int32_t count = 0;
            // The walk stops at the list's end node, which carries no transform, or when the array
            // is full. A null array gives capacity 0, so the body never runs and nothing is stored
            // through null.
            for (IntrusiveListNode<Transform>* node = scene->GetRoots().front();
                 node != nullptr && node != scene->GetRoots().end() && count < capacity; node = node->GetNext())
            {
                GameObject* gameObject = node->GetData()->GetGameObjectPtr();
                // A root without a game object is skipped without using up a slot, so the final
                // count can be lower than the root count, but the filled slots have no gaps.
                if (gameObject == nullptr)
                    continue;
                ScriptingArraySetRef(items, count++, ScriptingWrapperFor(gameObject));
            }
            // The count is written after the slots are filled. Raising the version lets a script
            // enumerator that is already running over the list notice the change.
            ListField<int32_t>(list, kListCountOffset) = count;
            ++ListField<int32_t>(list, kListVersionOffset);
        });
}

// ---- SceneManager ----

int32_t SceneManager_CUSTOM_get_sceneCount()
{
    RuntimeSceneManager* scenes = GetSceneManagerPtr();
    return scenes != nullptr ? static_cast<int32_t>(scenes->GetSceneCount()) : 0;
}

int32_t SceneManager_CUSTOM_get_sceneCountInBuildSettings()
{
    BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr ? settings->GetSceneCount() : 0;
}

// Writes handle 0 if there is no manager or no active scene, so the caller always receives a
// defined value.
void SceneManager_CUSTOM_GetActiveScene_Injected(int32_t* ret)
{
    RuntimeSceneManager* scenes = GetSceneManagerPtr();
    ZorvaScene* active = scenes != nullptr ? scenes->GetActiveScene() : nullptr;
    *ret = active != nullptr ? active->GetHandle() : 0;
}

bool SceneManager_CUSTOM_SetActiveScene_Injected(const int32_t* sceneHandle)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> bool
        {
            ZorvaScene* scene = SceneFromHandle(*sceneHandle);
            if (scene == nullptr)
            {
                exception = CreateArgumentException("SceneManager.SetActiveScene failed; invalid scene");
                return false;
            }
            // The reference form is fine here: a scene was found, and SceneFromHandle finds one
            // only through an existing manager.
            RuntimeSceneManager& scenes = GetSceneManager();
            // Recognised by address, not by name, so an ordinary scene that happens to share its
            // name is not refused.
            if (scene == &scenes.GetDontDestroyOnLoadScene())
            {
                exception = CreateArgumentException(
                    "SceneManager.SetActiveScene failed; the internal DontDestroyOnLoad scene cannot be set active.");
                return false;
            }
            // Comes last because its message needs the name of a scene that is known to exist. A
            // scene that is still loading ends up here.
            if (scene->GetLoadingState() != ZorvaScene::kLoaded)
            {
                exception = CreateArgumentException(
                    "SceneManager.SetActiveScene failed; scene '%s' is not loaded and therefore cannot be set active",
                    scene->GetName().c_str());
                return false;
            }
            return scenes.SetActiveScene(*scene);
        });
}

void SceneManager_CUSTOM_GetSceneByName_Injected(ScriptingStringPtr name_, int32_t* ret)
{
    *ret = RunInternalCall(
        [&](ScriptingExceptionPtr&) -> int32_t
        {
            ScriptingStringArgument name(name_);
            RuntimeSceneManager* scenes = GetSceneManagerPtr();
            // A name that matches nothing is an ordinary result: the caller gets handle 0 and no
            // exception, unlike the index lookup below.
            ZorvaScene* scene = scenes != nullptr ? scenes->GetSceneByName(name.ToUtf8().c_str()) : nullptr;
            return scene != nullptr ? scene->GetHandle() : 0;
        });
}

// The result is set to 0 before the checks run, so it already means "no scene" should the call end
// in an exception.
void SceneManager_CUSTOM_GetSceneAt_Injected(int32_t index, int32_t* ret)
{
    *ret = 0;
    *ret = RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> int32_t
        {
            RuntimeSceneManager* scenes = GetSceneManagerPtr();
            const int32_t count = scenes != nullptr ? static_cast<int32_t>(scenes->GetSceneCount()) : 0;
            // Without a manager the count is 0, so every index is refused and the null pointer is
            // never followed. With two scenes, 0 and 1 pass, while -1 and 2 raise.
            if (index < 0 || index >= count)
            {
                exception = CreateIndexOutOfRangeException("Scene index \"%d\" is out of range.", index);
                return 0;
            }
            return scenes->GetSceneAt(static_cast<size_t>(index))->GetHandle();
        });
}

ScriptingObjectPtr SceneManager_CUSTOM_LoadSceneAsyncNameIndexInternal_Injected(ScriptingStringPtr sceneName_,
                                                                                int32_t sceneBuildIndex,
                                                                                const LoadSceneParameters* parameters,
                                                                                bool mustCompleteNextFrame)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr&) -> ScriptingObjectPtr
        {
            ScriptingStringArgument sceneName(sceneName_);
            RuntimeSceneManager* scenes = GetSceneManagerPtr();
            if (scenes == nullptr)
                return nullptr;
            // A fresh engine-side value gets the two script settings one by one; anything else in
            // it keeps its initial value.
            LoadSceneParameters engineParameters;
            engineParameters.loadSceneMode = parameters->loadSceneMode;
            engineParameters.localPhysicsMode = parameters->localPhysicsMode;
            LoadSceneOperation* operation =
                scenes->LoadSceneAsync(sceneName.ToUtf8(), sceneBuildIndex, engineParameters, mustCompleteNextFrame);
            // If the manager started no load, operation is null and the script receives null,
            // without an exception from here.
            return CreateScriptAsyncOperation(operation);
        });
}

// Unloads a scene given by build index, name or path, at once or over time. The success flag
// starts as false, so all the early exits and exceptions report failure without setting it. An
// immediate unload answers through the flag alone and returns null; an asynchronous one returns
// the operation to wait on.
ScriptingObjectPtr SceneManager_CUSTOM_UnloadSceneNameIndexInternal(ScriptingStringPtr sceneName_,
                                                                    int32_t sceneBuildIndex, bool immediately,
                                                                    int32_t options, bool* outSuccess)
{
    *outSuccess = false;
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> ScriptingObjectPtr
        {
            ScriptingStringArgument sceneName(sceneName_);
            // Physics callbacks forbid immediate destruction, which a synchronous unload is.
            if (immediately && (GetScriptCallRestrictions() & kForbidImmediateDestroy) != 0)
            {
                exception = CreateInvalidOperationException(
                    "Scene cannot be unloaded synchronous during physics callbacks, use UnloadSceneAsync(...)");
                return nullptr;
            }
            RuntimeSceneManager* scenes = GetSceneManagerPtr();
            ZorvaScene* scene = nullptr;
            if (scenes != nullptr)
            {
                const core::string& name = sceneName.ToUtf8();
                // A build index other than -1 wins and the name is ignored. Otherwise a slash
                // decides: "Intro" is looked up as a scene name, "Levels/Intro" as the path
                // "Assets/Levels/Intro.zorva".
                if (sceneBuildIndex != -1)
                    scene = scenes->GetSceneByBuildIndex(sceneBuildIndex);
                else if (name.find('/') == core::string::npos)
                    scene = scenes->GetSceneByName(name.c_str());
                else
                    scene = scenes->GetSceneByPath(FullScenePath(name).c_str());
            }
            // Also reached when there is no scene manager, which raises the same error as a scene
            // that was not found.
            if (scene == nullptr)
            {
                exception = CreateArgumentException("Scene to unload is invalid");
                return nullptr;
            }
            if (immediately)
            {
                *outSuccess = scenes->UnloadSceneSync(*scene, options);
                return nullptr;
            }
            // From here on the success flag means that the unload has started, not that it has
            // finished; completion is seen through the returned operation.
            UnloadSceneOperation* operation = scenes->UnloadSceneAsync(*scene, options);
            if (operation == nullptr)
                return nullptr;
            *outSuccess = true;
            return CreateScriptAsyncOperation(operation);
        });
}

// Builds four names from two words. (Scene, GetNameInternal) gives the function
// Register_ZorvaEngine_SceneManagement_Scene_GetNameInternal, the type
// Scene_GetNameInternal_Function, the call name
// "ZorvaEngine.SceneManagement.Scene::GetNameInternal" and the target
// Scene_CUSTOM_GetNameInternal. Renaming any one of them breaks the match.
#define DEFINE_SCENE_REGISTRATION(Class, Member)                                                                       \
    DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_SceneManagement_##Class##_##Member,                         \
                                      Class##_##Member##_Function,                                                     \
                                      "ZorvaEngine.SceneManagement." #Class "::" #Member, Class##_CUSTOM_##Member)
// For members whose function type does not follow that naming, because several share one signature
// or the type name leaves out "_Injected".
#define DEFINE_SCENE_REGISTRATION_AS(Class, Member, FunctionType)                                                      \
    DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_SceneManagement_##Class##_##Member, FunctionType,           \
                                      "ZorvaEngine.SceneManagement." #Class "::" #Member, Class##_CUSTOM_##Member)

// The registration functions defined here are the ones the header declares, so a new call needs an
// entry in both places. The member word becomes part of the call name, so "_Injected" must stay in
// it.
DEFINE_SCENE_REGISTRATION_AS(Scene, IsValidInternal, Scene_HandleBool_Function)
DEFINE_SCENE_REGISTRATION(Scene, GetNameInternal)
DEFINE_SCENE_REGISTRATION_AS(Scene, GetIsLoadedInternal, Scene_HandleBool_Function)
DEFINE_SCENE_REGISTRATION_AS(Scene, GetBuildIndexInternal, Scene_HandleInt_Function)
DEFINE_SCENE_REGISTRATION_AS(Scene, GetRootCountInternal, Scene_HandleInt_Function)
DEFINE_SCENE_REGISTRATION(Scene, GetRootGameObjectsInternal)
DEFINE_SCENE_REGISTRATION_AS(SceneManager, get_sceneCount, SceneManager_GetInt_Function)
DEFINE_SCENE_REGISTRATION_AS(SceneManager, get_sceneCountInBuildSettings, SceneManager_GetInt_Function)
DEFINE_SCENE_REGISTRATION_AS(SceneManager, GetActiveScene_Injected, SceneManager_GetScene_Function)
DEFINE_SCENE_REGISTRATION_AS(SceneManager, SetActiveScene_Injected, SceneManager_SetActiveScene_Function)
DEFINE_SCENE_REGISTRATION_AS(SceneManager, GetSceneByName_Injected, SceneManager_GetSceneByName_Function)
DEFINE_SCENE_REGISTRATION_AS(SceneManager, GetSceneAt_Injected, SceneManager_GetSceneAt_Function)
DEFINE_SCENE_REGISTRATION_AS(SceneManager, LoadSceneAsyncNameIndexInternal_Injected,
                             SceneManager_LoadSceneAsyncNameIndexInternal_Function)
DEFINE_SCENE_REGISTRATION(SceneManager, UnloadSceneNameIndexInternal)
