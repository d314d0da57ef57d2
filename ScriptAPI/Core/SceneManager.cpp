/*
 * Forwards script scene requests to the engine through internal calls bound by signature text, and
 * relays the engine's scene notifications to script delegates. Loads funnel into
 * LoadSceneAsyncNameIndexInternal, given either a name with index -1 or a null name with a build
 * index; blocking and asynchronous forms differ in the mustCompleteNextFrame flag and in what they
 * return. A Scene crosses the boundary as the address of its handle. The three static delegate
 * fields are the shared state: the add and remove methods edit them and the Internal_ methods
 * invoke them. The registrations at the end publish all this under its script names.
 */
#include "ScriptAPI/Core/SceneManager.h"

#include "Runtime/Export/SceneManager/SceneManagerBindings.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "ScriptAPI/Core/AsyncOperation.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine::SceneManagement
{
// Null means that nobody has subscribed, which the Internal_ methods test for before invoking. The
// three fields are also registered below as static fields of the script class.
SceneManager::SceneLoadedHandler* SceneManager::sceneLoaded = nullptr;
SceneManager::SceneUnloadedHandler* SceneManager::sceneUnloaded = nullptr;
SceneManager::ActiveSceneChangedHandler* SceneManager::activeSceneChanged = nullptr;

namespace
{
using Tarvik::InternalCall;

// The load call reinterprets a pointer to the script struct as a pointer to the engine struct, so
// a size difference would make one side misread the other. Only the size is compared: the order of
// the two four-byte members has to be kept in step by hand.
static_assert(sizeof(LoadSceneParameters) == sizeof(::LoadSceneParameters), "script and engine parameters share a layout");

// Pastes _Function onto Type to get the function type, and joins the class prefix to name as
// adjacent string literals, so name must itself be a literal. The first use below yields
// "ZorvaEngine.SceneManagement.SceneManager::get_sceneCount()".
#define ZORVA_SCENE_MANAGER_CALL(Type, slot, name)                                                                     \
    InternalCall<Type##_Function> slot("ZorvaEngine.SceneManagement.SceneManager::" name)
ZORVA_SCENE_MANAGER_CALL(SceneManager_GetInt, s_GetSceneCount, "get_sceneCount()");
ZORVA_SCENE_MANAGER_CALL(SceneManager_GetInt, s_GetSceneCountInBuildSettings, "get_sceneCountInBuildSettings()");
// The _Injected calls take structs by reference: the engine gets the address of the handle instead
// of a Scene passed or returned by value.
ZORVA_SCENE_MANAGER_CALL(SceneManager_GetScene, s_GetActiveScene,
                         "GetActiveScene_Injected(ZorvaEngine.SceneManagement.Scene&)");
ZORVA_SCENE_MANAGER_CALL(SceneManager_SetActiveScene, s_SetActiveScene,
                         "SetActiveScene_Injected(ZorvaEngine.SceneManagement.Scene&)");
ZORVA_SCENE_MANAGER_CALL(SceneManager_GetSceneByName, s_GetSceneByName,
                         "GetSceneByName_Injected(System.String,ZorvaEngine.SceneManagement.Scene&)");
ZORVA_SCENE_MANAGER_CALL(SceneManager_GetSceneAt, s_GetSceneAt,
                         "GetSceneAt_Injected(System.Int32,ZorvaEngine.SceneManagement.Scene&)");
// The pieces of the signature join with nothing between them, so a stray space at a break would
// change the text that names the call.
ZORVA_SCENE_MANAGER_CALL(SceneManager_LoadSceneAsyncNameIndexInternal, s_LoadSceneAsyncNameIndexInternal,
                         "LoadSceneAsyncNameIndexInternal_Injected(System.String,System.Int32,"
                         "ZorvaEngine.SceneManagement.LoadSceneParameters&,System.Boolean)");
ZORVA_SCENE_MANAGER_CALL(SceneManager_UnloadSceneNameIndexInternal, s_UnloadSceneNameIndexInternal,
                         "UnloadSceneNameIndexInternal(System.String,System.Int32,System.Boolean,"
                         "ZorvaEngine.SceneManagement.UnloadSceneOptions,System.Boolean&)");
#undef ZORVA_SCENE_MANAGER_CALL
} // namespace

int32_t SceneManager::get_sceneCount()
{
    return s_GetSceneCount();
}

int32_t SceneManager::get_sceneCountInBuildSettings()
{
    return s_GetSceneCountInBuildSettings();
}

Scene SceneManager::GetActiveScene()
{
    // Starting from 0 means the result names no scene if the engine leaves the handle unwritten.
    // GetSceneByName and GetSceneAt rely on the same start value.
    Scene scene{0};
    s_GetActiveScene(&scene.m_SceneHandle);
    return scene;
}

bool SceneManager::SetActiveScene(Scene scene)
{
    // The address is that of the by-value parameter, so it lives for the whole call and the
    // caller's own Scene is out of the engine's reach.
    return s_SetActiveScene(&scene.m_SceneHandle);
}

Scene SceneManager::GetSceneByName(Tarvik::String* name)
{
    Scene scene{0};
    s_GetSceneByName(ToScriptingObject(name), &scene.m_SceneHandle);
    return scene;
}

Scene SceneManager::GetSceneAt(int32_t index)
{
    // The index goes to the engine without a range check here.
    Scene scene{0};
    s_GetSceneAt(index, &scene.m_SceneHandle);
    return scene;
}

// Common end point of the load overloads. Their convention is that one selector is real and the
// other is a placeholder: a name with -1, or a null name with the index.
AsyncOperation* SceneManager::LoadSceneAsyncNameIndexInternal(Tarvik::String* sceneName, int32_t sceneBuildIndex,
                                                              LoadSceneParameters parameters,
                                                              bool mustCompleteNextFrame)
{
    return FromScriptingObject<AsyncOperation>(
        s_LoadSceneAsyncNameIndexInternal(ToScriptingObject(sceneName), sceneBuildIndex,
                                          reinterpret_cast<const ::LoadSceneParameters*>(&parameters),
                                          mustCompleteNextFrame));
}

// Reports through two channels: the returned operation, and outSuccess, which the engine writes
// through its address. The caller's bool must therefore be alive during the call.
AsyncOperation* SceneManager::UnloadSceneNameIndexInternal(Tarvik::String* sceneName, int32_t sceneBuildIndex,
                                                           bool immediately, UnloadSceneOptions options,
                                                           bool& outSuccess)
{
    return FromScriptingObject<AsyncOperation>(s_UnloadSceneNameIndexInternal(
        ToScriptingObject(sceneName), sceneBuildIndex, immediately, static_cast<int32_t>(options), &outSuccess));
}

// Drops the operation that the request returns and finds the scene by its position in the list
// instead, so the answer rests on the new scene being the last one.
Scene SceneManager::LoadScene(Tarvik::String* sceneName, LoadSceneParameters parameters)
{
    LoadSceneAsyncNameIndexInternal(sceneName, -1, parameters, true);
    // The count has to be read after the request, so that a scene the request adds is included. If
    // the count is then 3, the scene at index 2 is returned.
    return GetSceneAt(get_sceneCount() - 1);
}

Scene SceneManager::LoadScene(int32_t sceneBuildIndex, LoadSceneParameters parameters)
{
    // The null name leaves the build index as the selector.
    LoadSceneAsyncNameIndexInternal(nullptr, sceneBuildIndex, parameters, true);
    return GetSceneAt(get_sceneCount() - 1);
}

void SceneManager::LoadScene(Tarvik::String* sceneName, LoadSceneMode mode)
{
    // FromMode sets the physics mode to 0. The Scene returned by the other overload is dropped,
    // since this form returns nothing.
    LoadScene(sceneName, LoadSceneParameters::FromMode(mode));
}

void SceneManager::LoadScene(int32_t sceneBuildIndex, LoadSceneMode mode)
{
    LoadScene(sceneBuildIndex, LoadSceneParameters::FromMode(mode));
}

AsyncOperation* SceneManager::LoadSceneAsync(Tarvik::String* sceneName, LoadSceneMode mode)
{
    // Passing false for mustCompleteNextFrame is what sets this apart from LoadScene; the caller
    // follows the load through the returned operation.
    return LoadSceneAsyncNameIndexInternal(sceneName, -1, LoadSceneParameters::FromMode(mode), false);
}

AsyncOperation* SceneManager::LoadSceneAsync(Tarvik::String* sceneName, LoadSceneParameters parameters)
{
    // The caller's parameters go through whole, so a physics mode other than 0 can be asked for
    // here but not through the LoadSceneMode overload.
    return LoadSceneAsyncNameIndexInternal(sceneName, -1, parameters, false);
}

AsyncOperation* SceneManager::LoadSceneAsync(int32_t sceneBuildIndex, LoadSceneMode mode)
{
    return LoadSceneAsyncNameIndexInternal(nullptr, sceneBuildIndex, LoadSceneParameters::FromMode(mode), false);
}

AsyncOperation* SceneManager::LoadSceneAsync(int32_t sceneBuildIndex, LoadSceneParameters parameters)
{
    return LoadSceneAsyncNameIndexInternal(nullptr, sceneBuildIndex, parameters, false);
}

AsyncOperation* SceneManager::UnloadSceneAsync(Tarvik::String* sceneName)
{
    // Needed because the out parameter is a reference. The flag stays local, and callers get just
    // the operation.
    bool succeeded = false;
    return UnloadSceneNameIndexInternal(sceneName, -1, false, UnloadSceneOptions::None, succeeded);
}

void SceneManager::add_sceneLoaded(SceneLoadedHandler* handler)
{
    // Nothing is assigned back here, so the field itself is handed over for the helper to update
    // in place. The other add and remove methods work the same way.
    Tarvik::AddHandler(sceneLoaded, handler);
}

void SceneManager::remove_sceneLoaded(SceneLoadedHandler* handler)
{
    Tarvik::RemoveHandler(sceneLoaded, handler);
}

void SceneManager::add_sceneUnloaded(SceneUnloadedHandler* handler)
{
    Tarvik::AddHandler(sceneUnloaded, handler);
}

void SceneManager::remove_sceneUnloaded(SceneUnloadedHandler* handler)
{
    Tarvik::RemoveHandler(sceneUnloaded, handler);
}

void SceneManager::add_activeSceneChanged(ActiveSceneChangedHandler* handler)
{
    Tarvik::AddHandler(activeSceneChanged, handler);
}

void SceneManager::remove_activeSceneChanged(ActiveSceneChangedHandler* handler)
{
    Tarvik::RemoveHandler(activeSceneChanged, handler);
}

void SceneManager::Internal_SceneLoaded(Scene scene, LoadSceneMode mode)
{
    // The local copy fixes the delegate for this notification: a handler that subscribes or
    // unsubscribes while running changes the field, not the pointer being invoked. The two methods
    // below follow the same pattern.
    if (SceneLoadedHandler* handlers = sceneLoaded)
        handlers->Invoke(scene, mode);
}

void SceneManager::Internal_SceneUnloaded(Scene scene)
{
    if (SceneUnloadedHandler* handlers = sceneUnloaded)
        handlers->Invoke(scene);
}

void SceneManager::Internal_ActiveSceneChanged(Scene previousActiveScene, Scene newActiveScene)
{
    // Both delegate arguments are of type Scene, so the compiler would not notice a swap; the
    // previous scene comes first.
    if (ActiveSceneChangedHandler* handlers = activeSceneChanged)
        handlers->Invoke(previousActiveScene, newActiveScene);
}
} // namespace ZorvaEngine::SceneManagement

TARVIK_REGISTER_ENUM(ZorvaEngine::SceneManagement::LoadSceneMode, ZorvaEngine::kCoreModuleImage,
                     "ZorvaEngine.SceneManagement", "LoadSceneMode");
TARVIK_REGISTER_ENUM(ZorvaEngine::SceneManagement::UnloadSceneOptions, ZorvaEngine::kCoreModuleImage,
                     "ZorvaEngine.SceneManagement", "UnloadSceneOptions");

TARVIK_REGISTER(ZorvaEngine::SceneManagement::LoadSceneParameters, ZorvaEngine::kCoreModuleImage,
                "ZorvaEngine.SceneManagement", "LoadSceneParameters")
{
    using ZorvaEngine::SceneManagement::LoadSceneParameters;
    // The script-side field names differ from the C++ member names, so renaming a member must
    // leave these strings alone.
    r.Field("m_LoadSceneMode", &LoadSceneParameters::mode);
    r.Field("m_LocalPhysicsMode", &LoadSceneParameters::physicsMode);
}

TARVIK_REGISTER(ZorvaEngine::SceneManagement::SceneManager, ZorvaEngine::kCoreModuleImage,
                "ZorvaEngine.SceneManagement", "SceneManager")
{
    using ZorvaEngine::AsyncOperation;
    using ZorvaEngine::SceneManagement::LoadSceneMode;
    using ZorvaEngine::SceneManagement::Scene;
    using ZorvaEngine::SceneManagement::SceneManager;
    using Parameters = ZorvaEngine::SceneManagement::LoadSceneParameters;
    // The flags describe the field as script metadata sees it, private and static, although the
    // C++ member is public.
    r.StaticField("sceneLoaded", &SceneManager::sceneLoaded).Flags(Tarvik::FieldAttributes::Private |
                                                                    Tarvik::FieldAttributes::Static);
    r.StaticField("sceneUnloaded", &SceneManager::sceneUnloaded)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.StaticField("activeSceneChanged", &SceneManager::activeSceneChanged)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.Method("get_sceneCount", &SceneManager::get_sceneCount);
    r.Method("get_sceneCountInBuildSettings", &SceneManager::get_sceneCountInBuildSettings);
    r.Method("GetActiveScene", &SceneManager::GetActiveScene);
    r.Method("SetActiveScene", &SceneManager::SetActiveScene);
    r.Method("GetSceneByName", &SceneManager::GetSceneByName);
    r.Method("GetSceneAt", &SceneManager::GetSceneAt);
    // LoadScene is overloaded, so its address needs a cast to pick one version. Default arguments
    // are not part of a function pointer type, which is why the LoadSceneMode versions are
    // registered with both parameters.
    r.Method("LoadScene", static_cast<Scene (*)(Tarvik::String*, Parameters)>(&SceneManager::LoadScene));
    r.Method("LoadScene", static_cast<Scene (*)(int32_t, Parameters)>(&SceneManager::LoadScene));
    r.Method("LoadScene", static_cast<void (*)(Tarvik::String*, LoadSceneMode)>(&SceneManager::LoadScene));
    r.Method("LoadScene", static_cast<void (*)(int32_t, LoadSceneMode)>(&SceneManager::LoadScene));
    r.Method("LoadSceneAsync",
             static_cast<AsyncOperation* (*)(Tarvik::String*, LoadSceneMode)>(&SceneManager::LoadSceneAsync));
    r.Method("LoadSceneAsync",
             static_cast<AsyncOperation* (*)(Tarvik::String*, Parameters)>(&SceneManager::LoadSceneAsync));
    r.Method("LoadSceneAsync", static_cast<AsyncOperation* (*)(int32_t, LoadSceneMode)>(&SceneManager::LoadSceneAsync));
    r.Method("LoadSceneAsync",
             static_cast<AsyncOperation* (*)(int32_t, Parameters)>(&SceneManager::LoadSceneAsync));
    r.Method("UnloadSceneAsync", &SceneManager::UnloadSceneAsync);
    r.Method("LoadSceneAsyncNameIndexInternal", &SceneManager::LoadSceneAsyncNameIndexInternal);
    r.Method("UnloadSceneNameIndexInternal", &SceneManager::UnloadSceneNameIndexInternal);
    r.Method("add_sceneLoaded", &SceneManager::add_sceneLoaded);
    r.Method("remove_sceneLoaded", &SceneManager::remove_sceneLoaded);
    r.Method("add_sceneUnloaded", &SceneManager::add_sceneUnloaded);
    r.Method("remove_sceneUnloaded", &SceneManager::remove_sceneUnloaded);
    r.Method("add_activeSceneChanged", &SceneManager::add_activeSceneChanged);
    r.Method("remove_activeSceneChanged", &SceneManager::remove_activeSceneChanged);
    // Nothing in this code calls these three directly; they are entry points for the engine,
    // published here by name.
    r.Method("Internal_SceneLoaded", &SceneManager::Internal_SceneLoaded);
    r.Method("Internal_SceneUnloaded", &SceneManager::Internal_SceneUnloaded);
    r.Method("Internal_ActiveSceneChanged", &SceneManager::Internal_ActiveSceneChanged);
}
