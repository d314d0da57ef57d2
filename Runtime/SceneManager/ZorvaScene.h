#pragma once
// The record of one scene: where it comes from (scene file, shared-assets file, build index), its loading
// state and what it owns: its root transforms, its per-scene managers and the objects deleted with it.
// Reference-counted: the scene list, the list of scenes being loaded and the scene's load operation each
// hold one reference. The handle is unique in the run, so scripts may keep it after the scene is gone.

#include <cstdint>

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/SharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

class Transform;

class ZorvaScene : public ThreadSharedObject<ZorvaScene>
{
public:
    enum LoadingState : int32_t
    {
        kNotLoaded = 0,
        kLoading = 1,
        kLoaded = 2,
        kUnloading = 3,
    };
    // Manager slots 20 to 23 of the manager context.
    static constexpr int kFirstLevelManagerSlot = 20;
    static constexpr int kLevelManagerCount = 4;
    static constexpr uint64_t kInitialRootsChangeStamp = 0x8000000000000000ull;
    static constexpr int32_t kNoPhysicsScene = -1;

    // The handle comes from a process-wide counter, so a handle is never reused in the run.
    ZorvaScene(MemLabelId label, const core::string& path, const core::string& sharedAssetsPath, const GUID& guid,
               int32_t buildIndex);
    ~ZorvaScene();

    int32_t GetHandle() const { return m_Handle; }
    const core::string& GetPath() const { return m_Path; }
    // The path's last component without extension.
    const core::string& GetName() const { return m_Name; }
    const core::string& GetSharedAssetsPath() const { return m_SharedAssetsPath; }
    const GUID& GetGUID() const { return m_GUID; }
    int32_t GetBuildIndex() const { return m_BuildIndex; }
    LoadingState GetLoadingState() const { return m_LoadingState; }
    void SetLoadingState(LoadingState state) { m_LoadingState = state; }
    MemLabelId GetMemoryLabel() const { return m_Label; }

    int32_t GetPhysicsSceneHandle() const { return m_PhysicsSceneHandle; }
    int32_t GetPhysicsScene2DHandle() const { return m_PhysicsScene2DHandle; }
    void SetPhysicsSceneHandles(int32_t handle3D, int32_t handle2D)
    {
        m_PhysicsSceneHandle = handle3D;
        m_PhysicsScene2DHandle = handle2D;
    }

    // Objects of the scene file that are neither game objects, components nor level managers; deleted with
    // the scene when its unload asks for it.
    dynamic_array<InstanceID>& GetOwnedObjects() { return m_OwnedObjects; }

    // Root transforms. Linking a transform that is already linked (here or elsewhere) does nothing; every
    // change moves the change stamp.
    void AddRootToScene(Transform& transform);
    static void RemoveRootFromScene(Transform& transform);
    size_t GetRootCount() const { return m_RootCount; }
    uint64_t GetRootsChangeStamp() const { return m_RootsChangeStamp; }
    IntrusiveList<Transform>& GetRoots() { return m_Roots; }
    // Appends every root of `source` to this scene's list and records this scene on them.
    void TakeRootsFrom(ZorvaScene& source);
    // Unlinks every root and clears the scene recorded on it.
    void DetachAllRoots();

    // Per-scene managers by slot index 0 to 3 (manager slot minus 20); 0 when none.
    InstanceID GetLevelManagerID(int index) const { return m_LevelManagers[index]; }
    // Keeps the first loaded object of exactly each slot's class ("Multiple managers are loaded of type"
    // for another), then creates a default manager for each slot still empty.
    void AssignLevelManagers(const dynamic_array<Object*>& loadedObjects);
    // Destroys the per-scene managers (leaving the manager context when they are current).
    void DestroyLevelManagers();

private:
    MemLabelId m_Label;
    int32_t m_Handle;
    core::string m_Path;
    core::string m_Name;
    core::string m_SharedAssetsPath;
    GUID m_GUID;
    int32_t m_BuildIndex;
    LoadingState m_LoadingState = kNotLoaded;
    InstanceID m_LevelManagers[kLevelManagerCount] = {};
    IntrusiveList<Transform> m_Roots;
    size_t m_RootCount = 0;
    uint64_t m_RootsChangeStamp = kInitialRootsChangeStamp;
    int32_t m_PhysicsSceneHandle = kNoPhysicsScene;
    int32_t m_PhysicsScene2DHandle = kNoPhysicsScene;
    dynamic_array<InstanceID> m_OwnedObjects;
};
