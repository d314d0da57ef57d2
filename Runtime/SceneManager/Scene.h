#pragma once
// The record of one scene: where it comes from (scene file, shared-assets file, build index), its loading
// state and what it owns. Reference-counted: the scene list, the list of scenes being loaded and the
// scene's load operation each hold one reference.

#include <cstdint>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/SharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

class Scene : public ThreadSharedObject<Scene>
{
public:
    enum LoadingState : int32_t
    {
        kNotLoaded = 0,
        kLoading = 1,
        kLoaded = 2,
        kUnloading = 3,
    };

    Scene(MemLabelId label, int32_t handle, const core::string& path, const core::string& sharedAssetsPath,
          int32_t buildIndex);

    int32_t GetHandle() const { return m_Handle; }
    const core::string& GetPath() const { return m_Path; }
    // The file name without folder and extension.
    const core::string& GetName() const { return m_Name; }
    const core::string& GetSharedAssetsPath() const { return m_SharedAssetsPath; }
    int32_t GetBuildIndex() const { return m_BuildIndex; }
    LoadingState GetLoadingState() const { return m_LoadingState; }
    void SetLoadingState(LoadingState state) { m_LoadingState = state; }
    MemLabelId GetMemoryLabel() const { return m_Label; }

    // Objects of the scene file that are neither game objects, components nor level managers.
    dynamic_array<InstanceID>& GetOwnedObjects() { return m_OwnedObjects; }
    // The scene's root game objects, recorded when the scene is activated.
    dynamic_array<InstanceID>& GetRootGameObjects() { return m_RootGameObjects; }

private:
    MemLabelId m_Label;
    int32_t m_Handle;
    core::string m_Path;
    core::string m_Name;
    core::string m_SharedAssetsPath;
    int32_t m_BuildIndex;
    LoadingState m_LoadingState = kNotLoaded;
    dynamic_array<InstanceID> m_OwnedObjects;
    dynamic_array<InstanceID> m_RootGameObjects;
};
