#pragma once
// ZorvaEngine.SceneManagement.SceneManager: scene loads and unloads by name or build index, the scene list,
// the active scene and the three scene events the engine raises (loaded, unloaded, active scene changed).

#include "ScriptAPI/Core/Scene.h"

#include "Tarvik/Delegate.h"

#include <cstdint>

namespace ZorvaEngine
{
class AsyncOperation;
}

namespace ZorvaEngine::SceneManagement
{
enum class LoadSceneMode : int32_t
{
    Single = 0,
    Additive = 1,
};

enum class UnloadSceneOptions : int32_t
{
    None = 0,
    UnloadAllEmbeddedSceneObjects = 1,
};

// How to load: the mode and the local physics mode (passed on unchanged).
struct LoadSceneParameters
{
    TARVIK_STRUCT(LoadSceneParameters)
    LoadSceneMode mode;
    int32_t physicsMode;

    static LoadSceneParameters FromMode(LoadSceneMode mode) { return LoadSceneParameters{mode, 0}; }
};
} // namespace ZorvaEngine::SceneManagement

TARVIK_DECLARE_ENUM(ZorvaEngine::SceneManagement::LoadSceneMode)
TARVIK_DECLARE_ENUM(ZorvaEngine::SceneManagement::UnloadSceneOptions)

namespace ZorvaEngine::SceneManagement
{
class SceneManager final : public Tarvik::Object
{
    TARVIK_CLASS(SceneManager, Tarvik::Object)

public:
    using SceneLoadedHandler = Tarvik::Action<Scene, LoadSceneMode>;
    using SceneUnloadedHandler = Tarvik::Action<Scene>;
    using ActiveSceneChangedHandler = Tarvik::Action<Scene, Scene>;

    static int32_t get_sceneCount();
    static int32_t get_sceneCountInBuildSettings();
    static Scene GetActiveScene();
    static bool SetActiveScene(Scene scene);
    static Scene GetSceneByName(Tarvik::String* name);
    static Scene GetSceneAt(int32_t index);

    // Synchronous loads finish by the next frame; they answer the last scene of the list.
    static Scene LoadScene(Tarvik::String* sceneName, LoadSceneParameters parameters);
    static Scene LoadScene(int32_t sceneBuildIndex, LoadSceneParameters parameters);
    static void LoadScene(Tarvik::String* sceneName, LoadSceneMode mode = LoadSceneMode::Single);
    static void LoadScene(int32_t sceneBuildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    // Null when the scene cannot be resolved (the engine logs why).
    static AsyncOperation* LoadSceneAsync(Tarvik::String* sceneName, LoadSceneMode mode = LoadSceneMode::Single);
    static AsyncOperation* LoadSceneAsync(Tarvik::String* sceneName, LoadSceneParameters parameters);
    static AsyncOperation* LoadSceneAsync(int32_t sceneBuildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    static AsyncOperation* LoadSceneAsync(int32_t sceneBuildIndex, LoadSceneParameters parameters);
    static AsyncOperation* UnloadSceneAsync(Tarvik::String* sceneName);

    static AsyncOperation* LoadSceneAsyncNameIndexInternal(Tarvik::String* sceneName, int32_t sceneBuildIndex,
                                                           LoadSceneParameters parameters, bool mustCompleteNextFrame);
    static AsyncOperation* UnloadSceneNameIndexInternal(Tarvik::String* sceneName, int32_t sceneBuildIndex,
                                                        bool immediately, UnloadSceneOptions options,
                                                        bool& outSuccess);

    static void add_sceneLoaded(SceneLoadedHandler* handler);
    static void remove_sceneLoaded(SceneLoadedHandler* handler);
    static void add_sceneUnloaded(SceneUnloadedHandler* handler);
    static void remove_sceneUnloaded(SceneUnloadedHandler* handler);
    static void add_activeSceneChanged(ActiveSceneChangedHandler* handler);
    static void remove_activeSceneChanged(ActiveSceneChangedHandler* handler);

    // Called by the engine on the main thread.
    static void Internal_SceneLoaded(Scene scene, LoadSceneMode mode);
    static void Internal_SceneUnloaded(Scene scene);
    static void Internal_ActiveSceneChanged(Scene previousActiveScene, Scene newActiveScene);

    static SceneLoadedHandler* sceneLoaded;
    static SceneUnloadedHandler* sceneUnloaded;
    static ActiveSceneChangedHandler* activeSceneChanged;
};
} // namespace ZorvaEngine::SceneManagement
