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

    RuntimeSceneManager();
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
    // A listed scene by exact path; by name (with a '/': the whole name, else the last path component;
    // letter case ignored); by build index. Null when none matches.
    Scene* GetSceneByPath(const char* path) const;
    Scene* GetSceneByName(const char* name) const;
    Scene* GetSceneByBuildIndex(int32_t buildIndex) const;
    size_t GetSceneCount() const { return m_Scenes.size(); }
    Scene* GetSceneAt(size_t index) const { return m_Scenes[index]; }
    // While no scene is active, the scene being integrated (innermost) stands in.
    Scene* GetActiveScene() const { return m_ActiveScene != nullptr ? m_ActiveScene : GetIntegratingScene(); }
    // False unless the scene is loaded and not already active.
    bool SetActiveScene(Scene& scene);
    // The scene of objects kept across scene loads; never listed.
    Scene& GetDontDestroyOnLoadScene() { return *m_DontDestroyOnLoad; }
    // Moves the root game object of a game object or component into the kept scene; a child object is
    // refused with a warning.
    bool DontDestroyOnLoad(Object& object);

    // An unlisted or loading scene cannot be unloaded, nor the last loaded one (a warning).
    bool CanUnloadScene(Scene& scene) const;
    bool UnloadSceneSync(Scene& scene, int32_t options);
    // The source's roots join the destination, then the source is unloaded.
    void MergeScenes(Scene& source, Scene& destination);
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
    Scene* m_DontDestroyOnLoad = nullptr;
};

RuntimeSceneManager& GetSceneManager();
void DestroySceneManager();

// The player's unload of unused assets (its two flags), installed by the player; without one nothing is
// unloaded.
typedef void (*UnloadUnusedAssetsFunction)(bool, bool);
void SetUnloadUnusedAssetsFunction(UnloadUnusedAssetsFunction function);
void UnloadUnusedAssets(bool first, bool second);
