#pragma once
// The asset-bundle module's services to the rest of the engine, reached through GetIAssetBundle (null while
// the module is not registered): the archive mount prefix, scenes of loaded bundles, preload completion from
// bundle preload tables, and the class test that keeps bundles out of direct destruction and unloading.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <vector>

class IAssetBundle
{
public:
    IAssetBundle() = default;
    IAssetBundle(const IAssetBundle&) = delete;
    IAssetBundle& operator=(const IAssetBundle&) = delete;
    virtual ~IAssetBundle() = default;

    // "archive:/".
    virtual const char* GetArchivePrefix() = 0;
    // A scene name or path of a loaded streamed-scene bundle: its registered path and the paths of its
    // scene file and shared-assets file inside the mounted archive.
    virtual bool ResolveScene(const core::string& scene, core::string& registeredPath, core::string& sceneFilePath,
                              core::string& sharedAssetsPath) = 0;
    // Completes the list with the preload tables of the named bundles and sorts it into load order.
    virtual void CollectPreloadData(const std::vector<core::string>& dependencies, dynamic_array<InstanceID>& list,
                                    bool monoScriptsOnly) = 0;
    virtual void CollectKeptObjects(dynamic_array<InstanceID>& list) = 0;
    // True for the AssetBundle class itself, not for classes derived from it.
    virtual bool IsAssetBundleClass(const RuntimeType* type) = 0;
    // The preload slices of the bundle's container entries that the asset name finds.
    virtual bool GetPreloadDataForAsset(Object* object, const core::string& assetName,
                                        dynamic_array<InstanceID>& list) = 0;
};
