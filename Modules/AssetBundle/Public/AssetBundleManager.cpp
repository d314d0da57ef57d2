#include "Modules/AssetBundle/Public/AssetBundleManager.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Interfaces/IAssetBundle.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"

namespace
{
RuntimeStatic<AssetBundleManager> s_AssetBundleManager(kMemManager, alignof(AssetBundleManager), "Managers",
                                                        "AssetBundleManager");

bool NameLess(const std::pair<core::string, AssetBundle*>& entry, const core::string& name)
{
    return entry.first < name;
}

core::string SceneNameOfPath(const core::string& path)
{
    return DeletePathNameExtension(GetLastPathNameComponent(path));
}

const RuntimeType* MonoScriptType()
{
    return TypeManager::Get().FindTypeByName("MonoScript");
}

Object* LoadedOrLoad(InstanceID id)
{
    if (Object* object = Object::IDToPointer(id))
        return object;
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr ? manager->LoadByInstanceID(id) : nullptr;
}
} // namespace

AssetBundleManager::AssetBundleManager(MemLabelId label)
    : m_ScenePathToBundle(label), m_SceneNameToBundle(label), m_Label(label)
{
}

AssetBundleManager::~AssetBundleManager() = default;

AssetBundleManager& GetAssetBundleManager()
{
    return *s_AssetBundleManager.Get();
}

void AssetBundleManager::RegisterAssetBundle(AssetBundle* bundle)
{
    if (bundle == nullptr)
        return;
    std::vector<core::string> scenePaths;
    bundle->CollectScenePaths(scenePaths);
    m_Lock.WriteLock();
    bundle->SetRegistered(true);
    if (!bundle->IsStreamedSceneAssetBundle())
    {
        const core::string& name = bundle->GetAssetBundleName();
        auto at = std::lower_bound(m_BundlesByName.begin(), m_BundlesByName.end(), name, NameLess);
        if (at != m_BundlesByName.end() && at->first == name)
            at->second = bundle;
        else
            m_BundlesByName.insert(at, NamedBundle(name, bundle));
    }
    for (const core::string& path : scenePaths)
    {
        auto inserted = m_ScenePathToBundle.insert(path, bundle);
        if (inserted.second)
            m_SceneNameToBundle.insert(SceneNameOfPath(path), bundle);
        else
            WarningStringMsg("Scene '%s' from AssetBundle '%s' is already registered with another AssetBundle '%s'.",
                             path.c_str(), bundle->GetAssetBundleName().c_str(),
                             inserted.first->second->GetAssetBundleName().c_str());
    }
    m_Lock.WriteUnlock();
}

void AssetBundleManager::UnregisterAssetBundle(AssetBundle* bundle)
{
    // A bundle refused while loading was never registered: its name may belong to a loaded bundle.
    if (bundle == nullptr || !bundle->IsRegistered())
        return;
    std::vector<core::string> scenePaths;
    bundle->CollectScenePaths(scenePaths);
    m_Lock.WriteLock();
    bundle->SetRegistered(false);
    if (!bundle->IsStreamedSceneAssetBundle())
    {
        const core::string& name = bundle->GetAssetBundleName();
        auto at = std::lower_bound(m_BundlesByName.begin(), m_BundlesByName.end(), name, NameLess);
        if (at != m_BundlesByName.end() && at->first == name)
            m_BundlesByName.erase(at);
    }
    for (const core::string& path : scenePaths)
    {
        auto byPath = m_ScenePathToBundle.find(path);
        if (byPath != m_ScenePathToBundle.end() && byPath->second == bundle)
            m_ScenePathToBundle.erase(byPath);
        auto byName = m_SceneNameToBundle.find(SceneNameOfPath(path));
        if (byName != m_SceneNameToBundle.end() && byName->second == bundle)
            m_SceneNameToBundle.erase(byName);
    }
    m_Lock.WriteUnlock();
}

AssetBundle* AssetBundleManager::FindAssetBundleByName(const core::string& name) const
{
    auto at = std::lower_bound(m_BundlesByName.begin(), m_BundlesByName.end(), name, NameLess);
    return at != m_BundlesByName.end() && at->first == name ? at->second : nullptr;
}

AssetBundle* AssetBundleManager::FindAssetBundleForScene(const core::string& scene, core::string& registeredPath) const
{
    registeredPath.clear();
    if (strchr(scene.c_str(), '/') == nullptr)
    {
        auto found = m_SceneNameToBundle.find(scene);
        if (found == m_SceneNameToBundle.end())
            return nullptr;
        for (const auto& entry : found->second->GetContainer())
        {
            const core::string name = SceneNameOfPath(entry.first);
            if (name.size() == scene.size() && StrICmp(name.c_str(), scene.c_str()) == 0)
            {
                registeredPath = entry.first;
                break;
            }
        }
        return found->second;
    }
    // Completed as the build settings complete scene paths; a complete path is looked up as given.
    const core::string key = SceneNameToAssetPath(scene.c_str());
    auto found = m_ScenePathToBundle.find(key);
    if (found == m_ScenePathToBundle.end())
        return nullptr;
    registeredPath = found->first;
    return found->second;
}

bool AssetBundleManager::ResolveScene(const core::string& scene, core::string& registeredPath,
                                      core::string& sceneFilePath, core::string& sharedAssetsPath)
{
    m_Lock.ReadLock();
    AssetBundle* bundle = FindAssetBundleForScene(scene, registeredPath);
    ArchiveStorageReader* reader = bundle != nullptr ? bundle->GetArchiveStorage() : nullptr;
    if (reader == nullptr || !reader->IsDirectoryReady() || reader->GetNodes().empty())
    {
        m_Lock.ReadUnlock();
        return false;
    }
    const core::string base = AppendPathName(kAssetBundleArchivePrefix, reader->GetMountPrefix());
    core::string fileName;
    if (!bundle->GetSceneHash(registeredPath, fileName))
    {
        const core::string last = GetLastPathNameComponent(scene);
        fileName = "BuildPlayer-";
        fileName.append(StrICmp(GetPathNameExtension(last).c_str(), "zorva") == 0 ? DeletePathNameExtension(last)
                                                                                   : last);
    }
    sceneFilePath = AppendPathName(base, fileName);
    sharedAssetsPath = AppendPathNameExtension(sceneFilePath, "sharedAssets");
    m_Lock.ReadUnlock();
    return true;
}

void AssetBundleManager::CollectPreloadData(AssetBundle* bundle, const std::vector<core::string>& dependencies,
                                            dynamic_array<InstanceID>& list, bool monoScriptsOnly)
{
    if (list.empty() || (bundle != nullptr && bundle->IsExplicitDataLayout()))
        return;
    struct Work
    {
        InstanceID id;
        AssetBundle* bundle;
        const std::vector<core::string>* dependencies;
    };
    std::set<InstanceID> visited;
    std::vector<Work> stack;
    auto visit = [&](InstanceID id, AssetBundle* owner, const std::vector<core::string>* names)
    {
        if (!visited.insert(id).second)
            return;
        if (Object::IDToPointerLocked(id) == nullptr)
            stack.push_back(Work{id, owner, names});
    };
    for (InstanceID id : list)
        visit(id, bundle, &dependencies);

    dynamic_array<InstanceID> scratch(kMemTempAlloc);
    while (!stack.empty())
    {
        const Work work = stack.back();
        stack.pop_back();
        AssetBundle* found = nullptr;
        m_Lock.ReadLock();
        if (work.bundle != nullptr)
            found = work.bundle->GetPreloadData(work.id, scratch) ? work.bundle : nullptr;
        else
            for (const core::string& name : *work.dependencies)
            {
                AssetBundle* named = FindAssetBundleByName(name);
                if (named != nullptr && named->GetPreloadData(work.id, scratch))
                {
                    found = named;
                    break;
                }
            }
        m_Lock.ReadUnlock();
        if (found == nullptr)
            continue;
        for (InstanceID id : scratch)
            visit(id, found, &found->GetDependencies());
        scratch.clear();
    }
    list.clear();
    for (InstanceID id : visited)
        list.push_back(id);
    SortForLoading(list, monoScriptsOnly);
}

void SortForLoading(dynamic_array<InstanceID>& list, bool monoScriptsOnly)
{
    struct Item
    {
        InstanceID id;
        int32_t fileIndex;
        int64_t localIdentifier;
        int32_t scriptFirst;
    };
    PersistentManager* manager = GetPersistentManagerPtr();
    const RuntimeType* monoScript = MonoScriptType();
    std::vector<Item> items;
    items.reserve(list.size());
    for (InstanceID id : list)
    {
        Item item{id, -1, 0, 0};
        const RuntimeType* type = nullptr;
        SerializedObjectIdentifier identifier;
        if (manager != nullptr && manager->InstanceIDToSerializedObjectIdentifier(id, identifier))
        {
            item.fileIndex = identifier.serializedFileIndex;
            item.localIdentifier = identifier.localIdentifierInFile;
            type = manager->GetStoredClass(id);
        }
        item.scriptFirst = type != nullptr && type == monoScript ? -1 : 0;
        if (monoScriptsOnly && item.scriptFirst == 0)
            continue;
        items.push_back(item);
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b)
                     {
                         if (a.scriptFirst != b.scriptFirst)
                             return a.scriptFirst < b.scriptFirst;
                         if (a.fileIndex != b.fileIndex)
                             return a.fileIndex < b.fileIndex;
                         return a.localIdentifier < b.localIdentifier;
                     });
    list.clear();
    for (const Item& item : items)
        list.push_back(item.id);
}

// Loading an asset by name ----------------------------------------------------------------------------------

Object* AssetBundle::LoadAsset(const core::string& name, const RuntimeType* type)
{
    const Range range = GetPathRange(name);
    dynamic_array<InstanceID> preload(kMemTempAlloc);
    InstanceID taken = kInstanceIDNone;
    for (auto it = range.first; it != range.second; ++it)
    {
        const InstanceID asset = it->second.asset.GetInstanceID();
        const RuntimeType* assetType = GetAssetType(asset);
        if (assetType == nullptr || assetType->factory == nullptr || assetType->isAbstract)
            continue;
        if (type != nullptr && !assetType->IsDerivedFrom(type))
            continue;
        taken = asset;
        GetPreloadData(asset, preload);
        break;
    }
    if (taken == kInstanceIDNone)
        return nullptr;

    PersistentManager& manager = GetPersistentManager();
    dynamic_array<InstanceID> pending(kMemTempAlloc);
    for (InstanceID id : preload)
        if (Object::IDToPointer(id) == nullptr)
            pending.push_back(id);
    AssetBundleManager& bundles = GetAssetBundleManager();
    if (!m_ExplicitDataLayout)
    {
        std::sort(pending.begin(), pending.end());
        InstanceID* unique = std::unique(pending.begin(), pending.end());
        if (unique != pending.end())
            pending.erase(unique, pending.end());
        dynamic_array<InstanceID> scripts(pending);
        bundles.CollectPreloadData(this, m_Dependencies, scripts, true);
        manager.LoadObjectList(scripts.data(), scripts.size());
        LoadedOrLoad(taken);
    }
    bundles.CollectPreloadData(this, m_Dependencies, pending, false);
    manager.LoadObjectList(pending.data(), pending.size());

    Object* result = LoadedOrLoad(taken);
    return result != nullptr && (type == nullptr || result->IsDerivedFrom(type)) ? result : nullptr;
}

// The module's interface ------------------------------------------------------------------------------------

namespace
{
class AssetBundleInterfaceImpl : public IAssetBundle
{
public:
    const char* GetArchivePrefix() override { return kAssetBundleArchivePrefix; }
    bool ResolveScene(const core::string& scene, core::string& registeredPath, core::string& sceneFilePath,
                      core::string& sharedAssetsPath) override
    {
        return GetAssetBundleManager().ResolveScene(scene, registeredPath, sceneFilePath, sharedAssetsPath);
    }
    void CollectPreloadData(const std::vector<core::string>& dependencies, dynamic_array<InstanceID>& list,
                            bool monoScriptsOnly) override
    {
        GetAssetBundleManager().CollectPreloadData(nullptr, dependencies, list, monoScriptsOnly);
    }
    // Bundles keep nothing alive on their own.
    void CollectKeptObjects(dynamic_array<InstanceID>&) override {}
    bool IsAssetBundleClass(const RuntimeType* type) override { return type == TypeOf<AssetBundle>(); }
    bool GetPreloadDataForAsset(Object* object, const core::string& assetName,
                                dynamic_array<InstanceID>& list) override
    {
        AssetBundle* bundle = object_cast<AssetBundle>(object);
        if (bundle == nullptr)
            return false;
        bool found = false;
        const AssetBundle::Range range = bundle->GetPathRange(assetName);
        for (auto it = range.first; it != range.second; ++it)
        {
            found = true;
            bundle->GetPreloadData(it->second.asset.GetInstanceID(), list);
        }
        return found;
    }
};
} // namespace

IAssetBundle& GetAssetBundleInterfaceImpl()
{
    static AssetBundleInterfaceImpl s_Interface;
    return s_Interface;
}
