/*
 * Reads and writes the bundle object, answers lookups by asset name, path or instance ID, and
 * tears a bundle down with its archive. Each transfer ends by rebuilding the lookup maps from
 * m_Container, and the query methods read only what that rebuild left, so a change to the
 * container needs another rebuild. Unloading works from the archive's node list: loaded objects go
 * first if asked, then the bundle object, then the open streams, and last the archive and the data
 * folder. That order matters, because each step still uses what a later one removes.
 */
#include "Modules/AssetBundle/Public/AssetBundle.h"

#include <cstring>
#include <set>

#include "Modules/AssetBundle/Public/AssetBundleManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Misc/CachingManager/CachingManager.h"
#include "Runtime/Misc/PlayerUtilities.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

ZORVA_IMPLEMENT_OBJECT(AssetBundle, 142, kTypeNoFlags)

namespace
{
// Every new bundle object: not editable, not saved, kept by unused-asset unloading.
const uint32_t kAssetBundleHideFlags = 61;
const char* const kBundleFilePrefixes[] = {"BuildPlayer-", "CustomAssetBundle", "CAB"};
} // namespace

AssetBundle::AssetBundle(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode),
      m_SceneHashes(label),
      m_AssetInfoByInstanceID(label),
      m_AssetTypeByInstanceID(label)
{
    SetHideFlags(kAssetBundleHideFlags);
}

AssetBundle::~AssetBundle() = default;

// Transfer -----------------------------------------------------------------------------------------------------

template <class TransferFunction> void AssetBundle::Transfer(TransferFunction& transfer)
{
    // The order of the fields and the Align calls make up the binary layout; moving either shifts
    // whatever follows in the stream. The field names are repeated in TransferSafeBinaryRead,
    // which has to be kept in step.
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    if (transfer.IsReading())
    {
        // The same starting values as in TransferSafeBinaryRead, so neither read carries over the
        // marks of an earlier one.
        m_RuntimeCompatibility = 0;
        m_PathFlags = 7;
    }
    transfer.Transfer(m_PreloadTable, "m_PreloadTable");
    transfer.Align();
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_MainAsset, "m_MainAsset");
    transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
    transfer.Transfer(m_AssetBundleName, "m_AssetBundleName");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    transfer.Align();
    transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle");
    transfer.Align();
    // The flag is stored as a 32-bit integer. It is copied back on every pass: writing leaves it
    // unchanged, and reading takes any non-zero value as true.
    int32_t explicitLayout = m_ExplicitDataLayout ? 1 : 0;
    transfer.Transfer(explicitLayout, "m_ExplicitDataLayout");
    m_ExplicitDataLayout = explicitLayout != 0;
    transfer.Transfer(m_PathFlags, "m_PathFlags");
    transfer.Transfer(m_SceneHashes, "m_SceneHashes");
    FixPathFlags();
    // Needed after remapping as well as reading, because two of the maps are keyed by instance ID
    // and would keep the old IDs once the references change.
    RebuildLookups();
}

// The next four passes share the Transfer template, so a field added there reaches them all, but
// not the tolerant read.
void AssetBundle::TransferFastBinaryWrite(FastBinaryWrite& transfer)
{
    Transfer(transfer);
}
void AssetBundle::TransferFastBinaryRead(FastBinaryRead& transfer)
{
    Transfer(transfer);
}
void AssetBundle::TransferRemapPPtr(ReferenceRemapTransfer& transfer)
{
    Transfer(transfer);
}
void AssetBundle::TransferTypeTree(TypeTreeBuilder& transfer)
{
    Transfer(transfer);
}

// The tolerant read also understands the two older layouts: version 1 (names to objects only) and
// version 2 (no runtime-compatibility mark, so such bundles are refused later).
void AssetBundle::TransferSafeBinaryRead(SafeBinaryRead& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    m_RuntimeCompatibility = 0;
    m_PathFlags = 7;
    // Version 1 held bare object references. Each is wrapped in an AssetInfo with only its asset
    // set, and the multimap keeps several objects under one name apart. The remaining fields are
    // not read at all.
    if (transfer.IsVersion(1))
    {
        std::multimap<core::string, PPtr<Object>> container;
        PPtr<Object> mainAsset;
        transfer.Transfer(container, "m_Container");
        transfer.Transfer(mainAsset, "m_MainAsset");
        m_Container.clear();
        for (const auto& entry : container)
        {
            AssetInfo info;
            info.asset = entry.second;
            m_Container.emplace(entry.first, info);
        }
        m_MainAsset = AssetInfo();
        m_MainAsset.asset = mainAsset;
    }
    else
    {
        transfer.Transfer(m_PreloadTable, "m_PreloadTable");
        transfer.Transfer(m_Container, "m_Container");
        transfer.Transfer(m_MainAsset, "m_MainAsset");
        // Version 2 has no such field, so the value stays at the 0 set above.
        if (!transfer.IsVersion(2))
            transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
        transfer.Transfer(m_AssetBundleName, "m_AssetBundleName");
        transfer.Transfer(m_Dependencies, "m_Dependencies");
        transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle");
        int32_t explicitLayout = m_ExplicitDataLayout ? 1 : 0;
        transfer.Transfer(explicitLayout, "m_ExplicitDataLayout");
        m_ExplicitDataLayout = explicitLayout != 0;
        transfer.Transfer(m_PathFlags, "m_PathFlags");
        transfer.Transfer(m_SceneHashes, "m_SceneHashes");
    }
    FixPathFlags();
    RebuildLookups();
}

// Lower-case matching is forced if either short-name index is on, or if the data layout is not
// explicit. Only an explicit-layout bundle with both indexes off keeps the bit as it was stored.
void AssetBundle::FixPathFlags()
{
    if ((m_PathFlags & (kPathFlagNameIndex | kPathFlagFileNameIndex)) != 0 || !m_ExplicitDataLayout)
        m_PathFlags |= kPathFlagLowerCase;
}

// Lookups ------------------------------------------------------------------------------------------------------

void AssetBundle::RebuildLookups()
{
    // Emptied first, so that a second transfer on the same object does not mix old entries with
    // new ones.
    m_NameIndex.clear();
    m_FileNameIndex.clear();
    m_AssetInfoByInstanceID.clear_dealloc();
    m_AssetTypeByInstanceID.clear_dealloc();

    dynamic_array<InstanceID> assets(kMemTempAlloc);
    for (const auto& entry : m_Container)
    {
        assets.push_back(entry.second.asset.GetInstanceID());
        // An entry "assets/ui/icon.png" is filed under "icon" here and under "icon.png" in the
        // file-name index, each only if its flag is set.
        if (m_PathFlags & kPathFlagNameIndex)
            m_NameIndex.emplace(DeletePathNameExtension(GetLastPathNameComponent(entry.first)), entry.second);
        if (m_PathFlags & kPathFlagFileNameIndex)
            m_FileNameIndex.emplace(GetLastPathNameComponent(entry.first), entry.second);
        m_AssetInfoByInstanceID.insert(entry.second.asset.GetInstanceID(), entry.second);
    }

    PersistentManager* manager = GetPersistentManagerPtr();
    // Without a persistent manager the type map stays empty, and GetAssetType returns null for
    // each asset.
    if (manager == nullptr)
        return;
    // One hold of the manager's lock for the whole list.
    manager->Lock(kMutexLock);
    for (InstanceID asset : assets)
        m_AssetTypeByInstanceID.insert(asset, manager->GetStoredClass(asset));
    manager->Unlock(kMutexLock);
}

// Tries the full container name, then the name without extension, then the file name, and stops at
// the first that matches. With the lower-case flag, "Assets\UI\Icon.png" is looked up as
// "assets/ui/icon.png". The range may come from any of the three maps, so test it by comparing its
// two ends, not against the end of m_Container. Its iterators last only until the next rebuild.
AssetBundle::Range AssetBundle::GetPathRange(const core::string& name) const
{
    core::string key(name);
    ConvertSeparatorsToForwardSlashes(key.data_mutable());
    // Only the query is lowered. The keys are used as stored, so with this flag only names stored
    // in lower case can match.
    if (m_PathFlags & kPathFlagLowerCase)
        ToLowerASCII(key);
    Range range = m_Container.equal_range(key);
    // Full paths are only matched against the container.
    if (range.first != range.second || strchr(key.c_str(), '/') != nullptr)
        return range;
    range = m_NameIndex.equal_range(key);
    if (range.first != range.second)
        return range;
    return m_FileNameIndex.equal_range(key);
}

// Appends to list without clearing it. On false the list is unchanged; an asset with an empty
// slice returns true and adds nothing.
bool AssetBundle::GetPreloadData(InstanceID asset, dynamic_array<InstanceID>& list) const
{
    auto found = m_AssetInfoByInstanceID.find(asset);
    if (found == m_AssetInfoByInstanceID.end())
        return false;
    const AssetInfo& info = found->second;
    // A damaged file may name a slice outside the table: nothing of it is trusted.
    const int64_t first = info.preloadIndex;
    const int64_t count = info.preloadSize;
    // With a table of 10 entries, index 8 and size 2 pass, while size 3 gives 11 and is refused.
    // The sum is taken in 64 bits, where two values of 32-bit size cannot wrap round to a small
    // one.
    if (first < 0 || count < 0 || first + count > static_cast<int64_t>(m_PreloadTable.size()))
    {
        ErrorStringMsg("The preload data of an asset lies outside the preload table of the AssetBundle '%s'.",
                       m_AssetBundleName.c_str());
        return false;
    }
    for (int64_t i = first; i < first + count; ++i)
        list.push_back(m_PreloadTable[static_cast<size_t>(i)].GetInstanceID());
    return true;
}

const RuntimeType* AssetBundle::GetAssetType(InstanceID asset) const
{
    auto found = m_AssetTypeByInstanceID.find(asset);
    return found != m_AssetTypeByInstanceID.end() ? found->second : nullptr;
}

// name is written only when the scene is found.
bool AssetBundle::GetSceneHash(const core::string& scenePath, core::string& name) const
{
    auto found = m_SceneHashes.find(scenePath);
    if (found == m_SceneHashes.end())
        return false;
    name = found->second;
    return true;
}

void AssetBundle::CollectScenePaths(std::vector<core::string>& paths) const
{
    // Only in a streamed scene bundle are the container's keys scene paths; for other bundles
    // paths is left untouched. Results are appended.
    if (!m_IsStreamedSceneAssetBundle)
        return;
    for (const auto& entry : m_Container)
        paths.push_back(entry.first);
}

Object* AssetBundle::LoadAssetForScript(const core::string& name, const RuntimeType* type,
                                        AssetBundleScriptException* exception)
{
    if (m_IsStreamedSceneAssetBundle)
    {
        // The exception is described, not thrown: the caller has to look at the fields. A caller
        // passing null cannot tell this refusal from an asset that was not found.
        if (exception != nullptr)
        {
            exception->classNamespace = "System";
            exception->className = "InvalidOperationException";
            exception->message = "This method cannot be used on a streamed scene AssetBundle.";
        }
        return nullptr;
    }
    return LoadAsset(name, type);
}

// Mount points ---------------------------------------------------------------------------------------------------

bool HasAssetBundleFileNamePrefix(const char* name)
{
    // The comparison is case-sensitive and looks only at the start: "CAB-12.resS" matches,
    // "cab-12" does not.
    for (const char* prefix : kBundleFilePrefixes)
        if (strncmp(name, prefix, strlen(prefix)) == 0)
            return true;
    return false;
}

// Drops folders and extension, so "CAB-12" and "CAB-12.resS" both give "CAB-12/" and share one
// directory. A name without a known prefix gives an empty string, which makes the mount point the
// bare archive prefix.
core::string GetAssetBundleMountDirectory(const core::string& path)
{
    const core::string name = GetLastPathNameComponent(path);
    if (!HasAssetBundleFileNamePrefix(name.c_str()))
        return core::string();
    core::string directory = DeletePathNameExtension(name);
    directory.append("/");
    return directory;
}

core::string GetAssetBundleMountPoint(const core::string& path)
{
    core::string mountPoint(kAssetBundleArchivePrefix);
    mountPoint.append(GetAssetBundleMountDirectory(path));
    return mountPoint;
}

// Unloading -------------------------------------------------------------------------------------------------------

namespace
{
// The loaded objects go one by one in ID order, not a game object's components before it: each one's links are
// cut before it goes, so that nothing that outlives it (a component of a game object gone first, a game object
// listing a component gone first) names it afterwards.
void UnlinkBeforeDelete(Object& object)
{
    if (GameObject* gameObject = object_cast<GameObject>(&object))
    {
        // Only components that still point back to this game object are cut loose; one that
        // belongs elsewhere keeps its link.
        for (const ComponentPair& pair : gameObject->GetComponentContainer())
            if (pair.component != nullptr && pair.component->GetGameObjectPtr() == gameObject)
                pair.component->SetGameObjectInternal(nullptr);
        return;
    }
    Component* component = object_cast<Component>(&object);
    GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr)
        return;
    const int index = gameObject->GetComponentIndex(component);
    if (index < 0)
        return;
    // Quietly: the game object's other components may be going too.
    GameObject::Container& list = gameObject->GetComponentContainerInternal();
    list.erase(list.begin() + index);
    // The list was edited directly, so the game object has to be told of the change.
    gameObject->ComponentListChanged();
}

// Components added at run time to the bundle's game objects go first, last component first.
void DestroyLoadedObjects(const std::set<InstanceID>& loaded)
{
    LockObjectRegistry();
    // Components added at run time are not persistent and so are not in loaded; the second pass
    // would miss them.
    for (InstanceID id : loaded)
    {
        GameObject* gameObject = object_cast<GameObject>(Object::IDToPointer(id));
        if (gameObject == nullptr)
            continue;
        // Counting down keeps the indices valid: removing index 2 of 4 moves index 3 to 2, and
        // that one has been visited already.
        for (int index = gameObject->GetComponentCount() - 1; index >= 0; --index)
        {
            Component& component = gameObject->GetComponentAtIndex(index);
            if (component.IsPersistent())
                continue;
            // Taken off the list before deletion, so the game object never lists a deleted
            // component.
            gameObject->RemoveComponentAtIndex(index);
            DeleteObjectAndUnregister(&component);
        }
    }
    UnlockObjectRegistry();
    // The persistent manager forgets the loaded objects before the registry lock is taken again: its lock
    // comes first everywhere (a load holds it while it publishes objects), so deleting them under the
    // registry lock must not reach for it.
    PersistentManager& persistent = GetPersistentManager();
    for (InstanceID id : loaded)
        persistent.DetachObject(id, 0);
    LockObjectRegistry();
    // Each ID is resolved again, since the registry lock was released in between and an object may
    // be gone by now.
    for (InstanceID id : loaded)
        if (Object* object = Object::IDToPointer(id))
        {
            UnlinkBeforeDelete(*object);
            DeleteObjectAndUnregister(object);
        }
    UnlockObjectRegistry();
}
} // namespace

void UnloadAssetBundle(AssetBundle* bundle, bool unloadAllLoadedObjects)
{
    if (bundle == nullptr)
        return;
    // Comes before the storage check, so a bundle without an archive is unregistered too, though
    // its object is not deleted here.
    GetAssetBundleManager().UnregisterAssetBundle(bundle);
    ArchiveStorageReader* reader = bundle->GetArchiveStorage();
    if (reader == nullptr)
    {
        ErrorString("Resource file has already been unloaded.");
        return;
    }
    // Copied now because the bundle is deleted before these values are used. The node list, by
    // contrast, belongs to the reader and is finished with before the reader is released.
    const core::string dataFolder = bundle->GetDataFolder();
    const bool dataFolderInCache = bundle->IsDataFolderInCache();
    const dynamic_array<ArchiveNode>& nodes = reader->GetNodes();
    // The first node's name decides the mount point for the whole archive.
    const core::string mountPoint =
        nodes.empty() ? core::string(kAssetBundleArchivePrefix) : GetAssetBundleMountPoint(nodes[0].path);

    PersistentManager& manager = GetPersistentManager();
    std::vector<core::string> serializedFiles;
    for (const ArchiveNode& node : nodes)
    {
        const core::string path = AppendPathName(mountPoint, node.path);
        if (node.flags & kArchiveNodeSerializedFile)
        {
            if (unloadAllLoadedObjects)
            {
                std::set<InstanceID> loaded;
                manager.CollectLoadedIDsAtPath(path, loaded);
                // The bundle object may be among the loaded objects of its own file. Left in the
                // set, it would be destroyed here and then used further down.
                loaded.erase(bundle->GetInstanceID());
                DestroyLoadedObjects(loaded);
            }
            // Done in both modes. Without unloadAllLoadedObjects, the objects already loaded stay
            // in memory while their file's IDs are forgotten.
            manager.ForgetFileInstanceIDs(path);
            serializedFiles.push_back(path);
        }
        // Applies to each node, serialized or not, so that no cached read handle is left open on a
        // file of the archive about to be removed.
        if (AsyncReadManagerThreaded* reads = GetAsyncReadManager())
            reads->CloseCachedFile(path);
    }

    // The local pointer keeps the reader in use after the bundle is gone, up to the Release below.
    bundle->SetArchiveStorage(nullptr);
    manager.DetachObject(bundle->GetInstanceID(), 0);
    DeleteObjectAndUnregister(bundle);

    // The streams read from files inside the archive, so they are closed before the archive is
    // removed from its file system.
    for (const core::string& path : serializedFiles)
        manager.CloseStreamAtPath(path, true);
    // Removed from the file system before the reference is released, so the file system does not
    // list a reader that may be gone.
    GetAssetBundleFileSystem()->RemoveArchive(reader);
    reader->Release();

    if (dataFolder.empty())
        return;
    // A folder in the cache is only unlocked and stays on disk; any other data folder is deleted
    // along with the bundle.
    if (dataFolderInCache)
        GetCachingManager().UnlockEntryInAnyCache(dataFolder);
    else
    {
        DeleteFileOrDirectory(dataFolder);
        if (VirtualFileSystem* vfs = GetVirtualFileSystem())
            vfs->ReleaseMemoryFileSystem();
    }
}

void UnloadAllAssetBundlesAtShutdown()
{
    // IDs first: each unload deletes its bundle object.
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    FindObjectIDsOfType(TypeOf<AssetBundle>(), ids, true);
    for (InstanceID id : ids)
    {
        AssetBundle* bundle = object_cast<AssetBundle>(Object::IDToPointer(id));
        // Bundles without storage are skipped, as UnloadAssetBundle would only log an error for
        // them. Passing false leaves the objects loaded from each bundle alone.
        if (bundle != nullptr && bundle->GetArchiveStorage() != nullptr)
            UnloadAssetBundle(bundle, false);
    }
}
