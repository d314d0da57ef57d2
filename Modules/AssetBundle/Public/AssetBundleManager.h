#pragma once
// The registry of loaded asset bundles: bundles by name, streamed-scene bundles by scene path and scene
// name, the turning of a bundle scene into paths inside its mounted archive, and the completion of an
// object list with the preload tables of the bundles that hold the objects. Registration happens on the
// main thread; lookups may run on the loading thread, under the reader side of one lock.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringHash.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <utility>
#include <vector>

class AssetBundle;
class IAssetBundle;

class AssetBundleManager
{
public:
    explicit AssetBundleManager(MemLabelId label);
    ~AssetBundleManager();
    AssetBundleManager(const AssetBundleManager&) = delete;
    AssetBundleManager& operator=(const AssetBundleManager&) = delete;

    void RegisterAssetBundle(AssetBundle* bundle);
    void UnregisterAssetBundle(AssetBundle* bundle);
    // The caller holds the lock (reading).
    AssetBundle* FindAssetBundleByName(const core::string& name) const;
    AssetBundle* FindAssetBundleForScene(const core::string& scene, core::string& registeredPath) const;

    bool ResolveScene(const core::string& scene, core::string& registeredPath, core::string& sceneFilePath,
                      core::string& sharedAssetsPath);
    // bundle may be null: the dependencies name the bundles to ask.
    void CollectPreloadData(AssetBundle* bundle, const std::vector<core::string>& dependencies,
                            dynamic_array<InstanceID>& list, bool monoScriptsOnly);

    ReadWriteLock& GetLock() { return m_Lock; }
    size_t GetBundleNameCount() const { return m_BundlesByName.size(); }

private:
    typedef std::pair<core::string, AssetBundle*> NamedBundle;

    std::vector<NamedBundle> m_BundlesByName;
    core::hash_map<core::string, AssetBundle*> m_ScenePathToBundle;
    core::hash_map<core::string, AssetBundle*> m_SceneNameToBundle;
    mutable ReadWriteLock m_Lock;
    MemLabelId m_Label;
};

AssetBundleManager& GetAssetBundleManager();

// Scripts first, then by file and local identifier; with monoScriptsOnly only the scripts remain.
void SortForLoading(dynamic_array<InstanceID>& list, bool monoScriptsOnly);

// The interface the module publishes while it is registered.
IAssetBundle& GetAssetBundleInterfaceImpl();
