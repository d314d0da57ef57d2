#pragma once
// The list of scenes and their life: scene loads and unloads are queued with the preload manager as
// operations; this keeps the records, the active scene, the stack of scenes being integrated and the scene
// of objects kept across loads. A single-mode load replaces every loaded scene and is followed by an unload
// of unused assets. Main thread only.

#include <cstdint>
#include <unordered_set>

#include "Runtime/SceneManager/ZorvaScene.h"
#include "Runtime/Utilities/dynamic_array.h"

class GameObject;
class GenericSlowGarbageCollector;
class LoadSceneOperation;
class UnloadSceneOperation;

struct LoadSceneParameters
{
    int32_t loadSceneMode = 0; // 0 single, 1 additive
    // Bit 0: the scene gets its own 2D physics scene; bit 1: its own 3D physics scene.
    int32_t localPhysicsMode = 0;
};

// Where a scene to load comes from, once its name or build index is resolved.
struct SceneLoadSource
{
    core::string scenePath;
    core::string levelFileName;
    core::string sharedAssetsFileName;
    GUID guid;
    int32_t buildIndex = -1;
};

class RuntimeSceneManager
{
public:
    enum LoadMode : int32_t
    {
        kLoadSingle = 0,
        kLoadAdditive = 1,
        kLoadFirstScene = 2,
        // A scene loaded without joining the scene list.
        kLoadUnlisted = 6,
    };

    RuntimeSceneManager();
    virtual ~RuntimeSceneManager();
    RuntimeSceneManager(const RuntimeSceneManager&) = delete;
    RuntimeSceneManager& operator=(const RuntimeSceneManager&) = delete;

    // A listed scene, or the kept scene for its handle; null for any other handle.
    virtual ZorvaScene* GetSceneByHandle(int32_t handle) const;
    // The source's roots join the destination, then the source is unloaded.
    virtual void MergeScenes(ZorvaScene& source, ZorvaScene& destination);

    // Resolves by name (build index -1) or build index; false when the scene is not in the build.
    bool ResolveSceneToLoad(const core::string& name, int32_t buildIndex, SceneLoadSource& out) const;
    // Resolves and queues the load; null (and an error) when the scene cannot be resolved. The caller owns
    // one reference on the answer.
    LoadSceneOperation* LoadSceneAsync(const core::string& name, int32_t buildIndex,
                                       const LoadSceneParameters& parameters, bool mustCompleteNextFrame);
    // The same, then waits until the preload manager has nothing queued; the loaded scene or null.
    ZorvaScene* LoadSceneSync(const core::string& name, int32_t buildIndex, const LoadSceneParameters& parameters);
    // The load after resolution: a new scene record, listed unless the mode is kLoadUnlisted. Single and
    // first-scene loads also queue an unload of unused assets.
    LoadSceneOperation* StartSceneLoad(const SceneLoadSource& source, int32_t internalMode, int32_t physicsMode,
                                       bool mustCompleteNextFrame);

    // A new empty scene, listed and loaded, with default per-scene managers.
    ZorvaScene* CreateScene(int32_t physicsFlags);
    // Used at start-up, before the first scene is loaded.
    ZorvaScene* CreateAndActivateEmptyScene();

    ZorvaScene* GetSceneByPath(const char* path) const;
    // With a '/' the whole name must match, else the last path component; letter case is ignored.
    ZorvaScene* GetSceneByName(const char* name) const;
    ZorvaScene* GetSceneByBuildIndex(int32_t buildIndex) const;
    size_t GetSceneCount() const { return m_Scenes.size(); }
    ZorvaScene* GetSceneAt(size_t index) const { return m_Scenes[index]; }
    // Every listed scene that is not in state "not loaded".
    void GetLoadedScenes(dynamic_array<ZorvaScene*>& out) const;
    size_t GetLoadingSceneCount() const { return m_Loading.size(); }
    // While no scene is active, the scene being integrated (innermost) stands in.
    ZorvaScene* GetActiveScene() const;
    // False unless the scene is loaded and not already active.
    bool SetActiveScene(ZorvaScene& scene);
    // Puts the scene's per-scene managers into manager slots 20 to 23 (only slots whose manager exists).
    void ActivateLevelManagers(ZorvaScene& scene);
    Object* GetLevelManager(ZorvaScene& scene, int slot) const;
    size_t GetRootCount(const ZorvaScene& scene) const { return scene.GetRootCount(); }

    // The scene of objects kept across scene loads; never listed.
    ZorvaScene& GetDontDestroyOnLoadScene() { return *m_DontDestroyOnLoad; }
    // Moves the root game object of a game object or component into the kept scene; a child object is
    // refused with a warning.
    bool DontDestroyOnLoad(Object& object);

    // An unlisted or loading scene cannot be unloaded, nor the last loaded one (a warning).
    bool CanUnloadScene(ZorvaScene& scene) const;
    UnloadSceneOperation* UnloadSceneAsync(ZorvaScene& scene, int32_t options);
    bool UnloadSceneSync(ZorvaScene& scene, int32_t options);
    // Unloads every loaded or unloading scene; scenes still loading stay listed. The active scene is cleared.
    // Their game objects are gone already; their owned components without a game object go here.
    void UnloadAllScenes();
    // At quit: unloads and forgets the scenes whose load never completed.
    void ReleaseLoadingScenes();

    // Steps of the scene operations (main thread).
    void PushLoadingScene(ZorvaScene& scene);
    ZorvaScene* GetIntegratingScene() const { return m_Integrating.empty() ? nullptr : m_Integrating.back(); }
    // Every object reachable from the kept scene's root game objects.
    void CollectDontDestroyOnLoadObjects(std::unordered_set<InstanceID>& objects) const;
    void AssignLevelManagers(ZorvaScene& scene, const dynamic_array<Object*>& loadedObjects);
    // The scene is loaded: leaves the integration stack and the loading list, becomes active when none is.
    void CompleteSceneLoad(ZorvaScene& scene, int32_t mode);
    // Hands the active scene over, destroys the scene's roots (and with option bit 0 its owned objects),
    // tells the listeners and destroys its per-scene managers.
    void UnloadSceneInternal(ZorvaScene& scene, int32_t options);
    // Drops the scene list's reference.
    void RemoveScene(ZorvaScene& scene);

private:
    static void CreateLocalPhysicsScenes(ZorvaScene& scene, int32_t physicsMode);
    enum OwnedObjectsToDestroy
    {
        kNoOwnedObjects,
        kAllOwnedObjects,
        // What no root's destruction reaches and the unused-asset unload keeps as a root (a scene object).
        kOwnedComponentsWithoutGameObject
    };
    // Destroys the scene's owned objects that `which` names and forgets the list.
    void DestroyOwnedObjects(ZorvaScene& scene, OwnedObjectsToDestroy which);

    static void MarkLevelManagerRoots(GenericSlowGarbageCollector* collector);
    static void OnSceneUnloaded(ZorvaScene* scene);
    static void OnActiveSceneChanged(ZorvaScene* previous, ZorvaScene* next);

    dynamic_array<ZorvaScene*> m_Scenes{kMemDynamicArray};
    dynamic_array<ZorvaScene*> m_Loading{kMemDynamicArray};
    dynamic_array<ZorvaScene*> m_Integrating{kMemDynamicArray};
    ZorvaScene* m_ActiveScene = nullptr;
    ZorvaScene* m_DontDestroyOnLoad = nullptr;
};

// The manager exists between the engine's start-up and shutdown callbacks.
RuntimeSceneManager& GetSceneManager();
RuntimeSceneManager* GetSceneManagerPtr();
void CreateSceneManager();
void DestroySceneManager();

// A root game object moved from one scene to another (either may be null): listeners hear of it, and its
// physics objects follow when the two scenes use different physics scenes.
void NotifyGameObjectChangedScene(GameObject& gameObject, ZorvaScene* oldScene, ZorvaScene* newScene);

// The script side of scene events. The scripting bridge installs these; until it does, scripts hear
// nothing.
struct SceneScriptCallbacks
{
    void (*sceneLoaded)(int32_t handle, int32_t mode) = nullptr;
    void (*sceneUnloaded)(int32_t handle) = nullptr;
    void (*activeSceneChanged)(int32_t previousHandle, int32_t newHandle) = nullptr;
};
void SetSceneScriptCallbacks(const SceneScriptCallbacks& callbacks);

// The player's unload of unused assets (its two flags), installed by the player; without one nothing is
// unloaded.
typedef void (*UnloadUnusedAssetsFunction)(bool, bool);
void SetUnloadUnusedAssetsFunction(UnloadUnusedAssetsFunction function);
void UnloadUnusedAssets(bool first, bool second);
