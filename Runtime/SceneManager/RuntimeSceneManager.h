#pragma once
// The list of scenes and their life: scene loads and unloads are queued with the preload manager as
// operations; this keeps the records, the active scene and the stack of scenes being integrated.
// A single-mode load replaces every loaded scene and is followed by an unload of unused assets.

#include <cstdint>

#include "Runtime/SceneManager/Scene.h"
#include "Runtime/Utilities/dynamic_array.h"

class LoadSceneOperation;
class UnloadSceneOperation;

class RuntimeSceneManager
{
public:
    enum LoadMode : int32_t
    {
        kLoadSingle = 0,
        kLoadAdditive = 1,
        kLoadFirstScene = 2,
    };

    RuntimeSceneManager() = default;
    ~RuntimeSceneManager();
    RuntimeSceneManager(const RuntimeSceneManager&) = delete;
    RuntimeSceneManager& operator=(const RuntimeSceneManager&) = delete;

    // Queues the load; the caller owns one reference on the answer. Single mode also queues an unload of
    // unused assets.
    LoadSceneOperation* LoadSceneAsync(const core::string& path, const core::string& sharedAssetsPath,
                                       int32_t buildIndex, int32_t mode, bool mustCompleteNextFrame);
    // A scene of the build: "level<index>" with "sharedassets<index>.assets"; null for an unknown index.
    LoadSceneOperation* LoadBuildSceneAsync(int32_t buildIndex, int32_t mode, bool mustCompleteNextFrame);
    // Null when the scene is not loaded.
    UnloadSceneOperation* UnloadSceneAsync(Scene& scene, int32_t options);

    Scene* FindSceneByHandle(int32_t handle) const;
    size_t GetSceneCount() const { return m_Scenes.size(); }
    Scene* GetSceneAt(size_t index) const { return m_Scenes[index]; }
    Scene* GetActiveScene() const { return m_ActiveScene; }
    Scene* GetIntegratingScene() const { return m_Integrating.empty() ? nullptr : m_Integrating.back(); }

    // Steps of the scene operations (main thread).
    void PushIntegratingScene(Scene& scene);
    // The scene is loaded: leaves the integration stack and the loading list, becomes active when none is.
    void SceneLoaded(Scene& scene);
    // Destroys the objects of every loaded scene but `keep` and removes those scenes.
    void UnloadScenesForSingleLoad(Scene& keep);
    // Destroys the scene's root game objects and owned objects; another scene becomes active.
    void UnloadScene(Scene& scene, int32_t options);
    // Drops the scene list's reference.
    void RemoveScene(Scene& scene);

private:
    int32_t m_NextHandle = 1;
    dynamic_array<Scene*> m_Scenes{kMemDynamicArray};
    dynamic_array<Scene*> m_Loading{kMemDynamicArray};
    dynamic_array<Scene*> m_Integrating{kMemDynamicArray};
    Scene* m_ActiveScene = nullptr;
};

RuntimeSceneManager& GetSceneManager();
void DestroySceneManager();

// The player's unload of unused assets (its two flags), installed by the player; without one nothing is
// unloaded.
typedef void (*UnloadUnusedAssetsFunction)(bool, bool);
void SetUnloadUnusedAssetsFunction(UnloadUnusedAssetsFunction function);
void UnloadUnusedAssets(bool first, bool second);
