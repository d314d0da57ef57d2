#pragma once
// One loaded asset bundle: the first object of a bundle's serialized file, carrying its table of contents
// (asset names to objects, each asset's preload slice, the main asset, scene paths of a scene bundle, its
// own name and the names of the bundles it depends on). At run time it owns the bundle's open archive
// and, for converted bundles, the folder of the converted data. Name lookups go through tables rebuilt
// after every transfer pass.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringHash.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <map>
#include <utility>
#include <vector>

class ArchiveStorageReader;

struct AssetInfo
{
    int32_t preloadIndex = 0;
    int32_t preloadSize = 0;
    PPtr<Object> asset;

    static const char* GetTypeString() { return "AssetInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(preloadIndex, "preloadIndex");
        transfer.Transfer(preloadSize, "preloadSize");
        transfer.Transfer(asset, "asset");
    }
};

// Written in bucket order.
template <class Key, class Value> struct SerializeTraits<core::hash_map<Key, Value>>
{
    static const char* GetTypeString() { return "map"; }
    template <class TransferFunction> static void Transfer(core::hash_map<Key, Value>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(data);
    }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
};

// What a script-facing operation raises instead of answering.
struct AssetBundleScriptException
{
    const char* classNamespace = nullptr;
    const char* className = nullptr;
    core::string message;
};

class AssetBundle : public NamedObject
{
    ZORVA_DECLARE_OBJECT(AssetBundle, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    typedef std::multimap<core::string, AssetInfo> AssetMap;
    typedef std::pair<AssetMap::const_iterator, AssetMap::const_iterator> Range;
    enum PathFlags
    {
        kPathFlagNameIndex = 1,
        kPathFlagFileNameIndex = 2,
        kPathFlagLowerCase = 4,
    };

    AssetBundle(MemLabelId label, ObjectCreationMode mode);
    ~AssetBundle() override;

    void RebuildLookups();
    Range GetPathRange(const core::string& name) const;
    bool GetPreloadData(InstanceID asset, dynamic_array<InstanceID>& list) const;
    const RuntimeType* GetAssetType(InstanceID asset) const;
    bool GetSceneHash(const core::string& scenePath, core::string& name) const;
    void CollectScenePaths(std::vector<core::string>& paths) const;
    // The first loaded asset of that name whose class derives from the type (any class for null).
    Object* LoadAsset(const core::string& name, const RuntimeType* type);
    Object* LoadAssetForScript(const core::string& name, const RuntimeType* type, AssetBundleScriptException* exception);

    bool IsStreamedSceneAssetBundle() const { return m_IsStreamedSceneAssetBundle; }
    bool IsExplicitDataLayout() const { return m_ExplicitDataLayout; }
    const dynamic_array<PPtr<Object>>& GetPreloadTable() const { return m_PreloadTable; }
    const AssetMap& GetContainer() const { return m_Container; }
    const AssetInfo& GetMainAsset() const { return m_MainAsset; }
    const core::string& GetAssetBundleName() const { return m_AssetBundleName; }
    const std::vector<core::string>& GetDependencies() const { return m_Dependencies; }
    uint32_t GetRuntimeCompatibility() const { return m_RuntimeCompatibility; }
    void SetRuntimeCompatibility(uint32_t value) { m_RuntimeCompatibility = value; }
    int32_t GetPathFlags() const { return m_PathFlags; }

    // Set by the bundle manager while the bundle is registered with it.
    bool IsRegistered() const { return m_Registered; }
    void SetRegistered(bool registered) { m_Registered = registered; }

    ArchiveStorageReader* GetArchiveStorage() const { return m_ArchiveStorage; }
    void SetArchiveStorage(ArchiveStorageReader* reader) { m_ArchiveStorage = reader; }
    const core::string& GetDataFolder() const { return m_DataFolder; }
    bool IsDataFolderInCache() const { return m_DataFolderInCache; }
    void SetDataFolder(const core::string& folder, bool inCache)
    {
        m_DataFolder = folder;
        m_DataFolderInCache = inCache;
    }

    // Filled by data builders and tests; a transfer pass rebuilds the lookups afterwards.
    dynamic_array<PPtr<Object>> m_PreloadTable{kMemDynamicArray};
    AssetMap m_Container;
    AssetInfo m_MainAsset;
    uint32_t m_RuntimeCompatibility = 1;
    core::string m_AssetBundleName;
    std::vector<core::string> m_Dependencies;
    bool m_IsStreamedSceneAssetBundle = false;
    bool m_ExplicitDataLayout = false;
    int32_t m_PathFlags = 7;
    core::hash_map<core::string, core::string> m_SceneHashes;

private:
    void FixPathFlags();

    AssetMap m_NameIndex;
    AssetMap m_FileNameIndex;
    core::hash_map<InstanceID, AssetInfo> m_AssetInfoByInstanceID;
    core::hash_map<InstanceID, const RuntimeType*> m_AssetTypeByInstanceID;

    bool m_Registered = false;
    ArchiveStorageReader* m_ArchiveStorage = nullptr;
    core::string m_DataFolder;
    bool m_DataFolderInCache = false;
};

// "BuildPlayer-", "CustomAssetBundle" or "CAB" at the start of the path's last component.
bool HasAssetBundleFileNamePrefix(const char* name);
// The last component without extension and with a '/' when it has a bundle prefix; else empty.
core::string GetAssetBundleMountDirectory(const core::string& path);
// "archive:/" followed by the mount directory.
core::string GetAssetBundleMountPoint(const core::string& path);
// Unregisters the bundle, unmaps (and with unloadAllLoadedObjects destroys) its objects, unmounts its
// archive and releases its data folder. Afterwards the bundle no longer exists, unless it had no archive.
void UnloadAssetBundle(AssetBundle* bundle, bool unloadAllLoadedObjects);
// Unloads every bundle still loaded, whoever loaded it; their loaded objects stay for the engine's shutdown
// to delete. Run when the engine shuts down.
void UnloadAllAssetBundlesAtShutdown();
