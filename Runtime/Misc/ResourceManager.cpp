/*
 * Finds engine resources by name and class, and project resources by path along with what they
 * depend on. InitBuiltinResources fills the built-in store from a fixed table, sorted so that
 * lookups can search it by halves; objects themselves are loaded on first request. ResourceManager
 * keeps its paths in lower case and its dependency records sorted by instance ID, and
 * PreloadDependencies follows those records to load what an object needs. Both sides resolve an ID
 * to a live object first and turn to the persistent manager only when there is none.
 */
#include "Runtime/Misc/ResourceManager.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The collector of unused assets marks the manager but does not follow its references: an object listed
// only under a resource path may still be unloaded.
const TypeAttribute kResourceManagerAttributes[] = {{&kNoReferencesToFollowAttribute, nullptr}};
} // namespace

ZORVA_IMPLEMENT_OBJECT_FULL(ResourceManager, 147, kTypeNoFlags, nullptr, nullptr, nullptr, kResourceManagerAttributes, 1)

namespace
{
const char* const kResourceManagerSource = "./Runtime/Misc/ResourceManager";

// Each row gives the ID in the resource file, the name and the class name. A name alone is not
// unique: "Arial.ttf" stands here as Material, Font and Texture2D, so lookups need the class as
// well. The order of the rows is free, since Initialize sorts the entries.
const BuiltinResourceStore::Row kBuiltinRows[] = {
    {17, "Internal-ErrorShader.shader", "Shader"},
    {68, "Internal-Clear.shader", "Shader"},
    {69, "Internal-Colored.shader", "Shader"},
    {300, "Internal-Skinning.compute", "ComputeShader"},
    {301, "Internal-BlendShape.compute", "ComputeShader"},
    {10001, "Soft.psd", "Texture2D"},
    {10100, "Arial.ttf", "Material"},
    {10101, "Font.shader", "Shader"},
    {10102, "Arial.ttf", "Font"},
    {10103, "Arial.ttf", "Texture2D"},
    {10202, "Cube.fbx", "Mesh"},
    {10206, "New-Cylinder.fbx", "Mesh"},
    {10207, "New-Sphere.fbx", "Mesh"},
    {10208, "New-Capsule.fbx", "Mesh"},
    {10209, "New-Plane.fbx", "Mesh"},
    {10210, "Quad.fbx", "Mesh"},
    {10211, "icosphere.fbx", "Mesh"},
    {10212, "icosahedron.fbx", "Mesh"},
    {10213, "pyramid.fbx", "Mesh"},
    {10200, "Sphere.fbx", "Mesh"},
    {10203, "Cylinder.fbx", "Mesh"},
    {10204, "Plane.fbx", "Mesh"},
    {10205, "Capsule.fbx", "Mesh"},
    {10401, "EscToExit_back.png", "Texture2D"},
    {10402, "EscToExit_text.png", "Texture2D"},
    {10411, "WarningSign.psd", "Texture2D"},
    {10403, "ZorvaSplash-cube.png", "Texture2D"},
    {10404, "ZorvaSplash-cube.png", "Sprite"},
    {11000, "GameSkin/GameSkin.guiskin", "MonoBehaviour"},
    {11001, "GameSkin/box.png", "Texture2D"},
    {11002, "GameSkin/button active.png", "Texture2D"},
    {11003, "GameSkin/button hover.png", "Texture2D"},
    {11004, "GameSkin/button on hover.png", "Texture2D"},
    {11005, "GameSkin/button on.png", "Texture2D"},
    {11006, "GameSkin/button.png", "Texture2D"},
    {11007, "GameSkin/horizontal scrollbar thumb.png", "Texture2D"},
    {11008, "GameSkin/horizontal scrollbar.png", "Texture2D"},
    {11009, "GameSkin/horizontalslider.png", "Texture2D"},
    {11010, "GameSkin/slider thumb active.png", "Texture2D"},
    {11011, "GameSkin/slider thumb.png", "Texture2D"},
    {11012, "GameSkin/slidert humb hover.png", "Texture2D"},
    {11013, "GameSkin/toggle active.png", "Texture2D"},
    {11014, "GameSkin/toggle hover.png", "Texture2D"},
    {11015, "GameSkin/toggle on hover.png", "Texture2D"},
    {11016, "GameSkin/toggle on.png", "Texture2D"},
    {11017, "GameSkin/toggle on active.png", "Texture2D"},
    {11018, "GameSkin/toggle.png", "Texture2D"},
    {11019, "GameSkin/vertical scrollbar thumb.png", "Texture2D"},
    {11020, "GameSkin/vertical scrollbar.png", "Texture2D"},
    {11021, "GameSkin/verticalslider.png", "Texture2D"},
    {11022, "GameSkin/window on.png", "Texture2D"},
    {11023, "GameSkin/window.png", "Texture2D"},
    {11024, "GameSkin/textfield.png", "Texture2D"},
    {11025, "GameSkin/textfield on.png", "Texture2D"},
    {11026, "GameSkin/textfield hover.png", "Texture2D"},
    {11993, "TemplateAsset", "MonoScript"},
    {11995, "VisualTreeAsset", "MonoScript"},
    {11998, "StyleSheet", "MonoScript"},
    {12001, "GUISkin", "MonoScript"},
    {15000, "VR/ZorvaSplash-HolographicTrackingLoss.png", "Texture2D"},
    {13312, "Tile", "MonoScript"},
    {13313, "TileBase", "MonoScript"},
};

ProfilerMarker s_InitBuiltinResourcesMarker(kProfilerCategoryLoading, "Initialize All BuiltinResources");
RuntimeStatic<BuiltinResourceStore> s_BuiltinResourceStore(kMemResource);

// An entry without class sorts before every class of the same name.
int32_t SortClassID(const RuntimeType* type)
{
    return type != nullptr ? type->GetPersistentTypeID() : INT32_MIN;
}

// Orders by name and then by class ID. Initialize sorts with it and Find searches with it; if the
// two used different orders, the search would miss entries that exist.
bool EntryLess(const BuiltinResourceStore::Entry& entry, const char* name, int32_t classID)
{
    const int order = std::strcmp(entry.name, name);
    return order < 0 || (order == 0 && SortClassID(entry.type) < classID);
}

// The live object, loaded from its file when it is not in memory yet.
Object* ResolveOrLoad(InstanceID instanceID)
{
    if (instanceID == kInstanceIDNone)
        return nullptr;
    if (Object* object = Object::IDToPointer(instanceID))
        return object;
    PersistentManager* persistent = GetPersistentManagerPtr();
    return persistent != nullptr ? persistent->LoadByInstanceID(instanceID) : nullptr;
}

// Finds the class without loading the object: from the live object if there is one, otherwise from
// what the persistent manager has on record. Null when neither knows it.
const RuntimeType* ClassOf(InstanceID instanceID)
{
    if (Object* object = Object::IDToPointer(instanceID))
        return object->GetType();
    PersistentManager* persistent = GetPersistentManagerPtr();
    return persistent != nullptr ? persistent->GetStoredClass(instanceID) : nullptr;
}

// Applied both when a path is added and when it is looked up, which makes resource paths
// independent of case.
core::string LoweredPath(const core::string& path)
{
    core::string lowered(path);
    char* characters = lowered.data_mutable();
    for (size_t i = 0; i < lowered.size(); ++i)
        characters[i] = ToLower(characters[i]);
    return lowered;
}
} // namespace

// BuiltinResourceStore ------------------------------------------------------------------------------------

BuiltinResourceStore::BuiltinResourceStore(MemLabelId label) : m_Entries(label), m_FileName(label) {}

// Replaces the whole table. It works out instance IDs but loads no object, and it needs the type
// manager and the persistent manager to be ready; without the latter each entry gets
// kInstanceIDNone and can't be loaded.
void BuiltinResourceStore::Initialize(const Row* rows, size_t count)
{
    s_InitBuiltinResourcesMarker.Begin();
    // RegisterBuiltinResourcePaths redirects the lower-case form of this name to the file in the
    // application contents.
    m_FileName = "Library/zorva default resources";
    m_Initialized = true;
    m_Entries.clear();
    m_Entries.reserve(count);
    PersistentManager* persistent = GetPersistentManagerPtr();
    for (size_t i = 0; i < count; ++i)
    {
        Entry entry;
        // Keeps the row's pointer rather than a copy of the text, so the rows must live as long as
        // the store.
        entry.name = rows[i].name;
        // A class name that the type manager does not know gives a null type. Such an entry stays
        // in the table, but Find never returns it because it refuses a null type.
        entry.type = TypeManager::Get().FindTypeByName(rows[i].className);
        entry.fileID = rows[i].fileID;
        entry.instanceID =
            persistent != nullptr ? persistent->InstanceIDForPathAndLocalID(m_FileName, rows[i].fileID) : kInstanceIDNone;
        entry.flags = 0;
        m_Entries.push_back(entry);
    }
    std::stable_sort(m_Entries.begin(), m_Entries.end(),
                     [](const Entry& a, const Entry& b) { return EntryLess(a, b.name, SortClassID(b.type)); });
    s_InitBuiltinResourcesMarker.End();
}

// The class must be exactly that of the entry: asking with a base class finds nothing, even if the
// name is right.
const BuiltinResourceStore::Entry* BuiltinResourceStore::Find(const RuntimeType* type, const char* name) const
{
    if (type == nullptr || name == nullptr)
        return nullptr;
    const int32_t classID = type->GetPersistentTypeID();
    const Entry* found = std::lower_bound(m_Entries.begin(), m_Entries.end(), name,
                                          [classID](const Entry& entry, const char* key)
                                          { return EntryLess(entry, key, classID); });
    // The search yields the first entry not less than the key, which may be a different one or the
    // end, so name and class are checked again.
    if (found == m_Entries.end() || found->type != type || std::strcmp(found->name, name) != 0)
        return nullptr;
    return found;
}

InstanceID BuiltinResourceStore::GetResourceInstanceID(const RuntimeType* type, const char* name) const
{
    const Entry* entry = Find(type, name);
    return entry != nullptr ? entry->instanceID : kInstanceIDNone;
}

Object* BuiltinResourceStore::GetResource(const RuntimeType* type, const char* name)
{
    // Before the table is filled only these two are asked for; anything else is a quiet miss.
    if (!m_Initialized && (name == nullptr || (std::strcmp(name, "Soft.psd") != 0 &&
                                               std::strcmp(name, "Default-Material.mat") != 0)))
        return nullptr;
    // An unknown name or a null argument gives kInstanceIDNone here, which resolves to null and
    // ends in the error below. The type is therefore not null when IsDerivedFrom is reached.
    Object* object = ResolveOrLoad(GetResourceInstanceID(type, name));
    if (object != nullptr && object->IsDerivedFrom(type))
        return object;
    DebugStringToFilePrintf(kResourceManagerSource, __LINE__, kLogModeError,
                            "The resource %s could not be loaded from the resource file!",
                            name != nullptr ? name : "");
    return nullptr;
}

// Acts only on an object already in memory; it does not load one just to destroy it. The entry
// stays in the table, so a later GetResource can load the resource again.
void BuiltinResourceStore::DestroyResource(const RuntimeType* type, const char* name)
{
    if (Object* object = Object::IDToPointer(GetResourceInstanceID(type, name)))
        DestroyObjectHighLevel(object);
}

// Destroys the objects that are in memory and empties the table. Until Initialize runs again,
// GetResource is back to its state before the table was filled.
void BuiltinResourceStore::UnloadAll()
{
    for (const Entry& entry : m_Entries)
        if (Object* object = Object::IDToPointer(entry.instanceID))
            DestroyObjectHighLevel(object);
    m_Entries.clear();
    m_Initialized = false;
}

BuiltinResourceStore& GetBuiltinResourceStore()
{
    return *s_BuiltinResourceStore.Get();
}

const BuiltinResourceStore::Row* GetBuiltinResourceRows(size_t& count)
{
    // Taken from the array itself, so a new row needs no change elsewhere.
    count = sizeof(kBuiltinRows) / sizeof(kBuiltinRows[0]);
    return kBuiltinRows;
}

void InitBuiltinResources()
{
    size_t count = 0;
    const BuiltinResourceStore::Row* rows = GetBuiltinResourceRows(count);
    GetBuiltinResourceStore().Initialize(rows, count);
}

// ResourceManager -----------------------------------------------------------------------------------------

ResourceManager::ResourceManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

// A path that is not listed gives an empty range, whose two ends are equal.
ResourceManager::Range ResourceManager::GetPathRange(const core::string& path) const
{
    return m_Container.equal_range(LoweredPath(path));
}

void ResourceManager::AddResource(const core::string& path, PPtr<Object> object)
{
    m_Container.emplace(LoweredPath(path), object);
}

// The records may arrive in any order. They are sorted right away because FindDependency depends
// on it.
void ResourceManager::SetDependentAssets(const Dependencies& dependencies)
{
    m_DependentAssets = dependencies;
    SortDependentAssets();
}

// Must run after any change to m_DependentAssets. Records with the same ID keep their order, and
// FindDependency returns the first of them.
void ResourceManager::SortDependentAssets()
{
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(),
                     [](const ResourceManagerDependency& a, const ResourceManagerDependency& b)
                     { return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID(); });
}

// Null means that no record exists for this ID, which PreloadDependencies takes as an object
// without dependencies.
const ResourceManagerDependency* ResourceManager::FindDependency(InstanceID instanceID) const
{
    const ResourceManagerDependency* found =
        std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), instanceID,
                         [](const ResourceManagerDependency& record, InstanceID key)
                         { return record.m_Object.GetInstanceID() < key; });
    return found != m_DependentAssets.end() && found->m_Object.GetInstanceID() == instanceID ? found : nullptr;
}

// Loads what the object depends on, directly or through others, but does not itself load the
// object asked for. If A lists B and C, and B lists D, the second pass loads B, D and C in that
// order. The first pass takes the same walk but loads only scripts.
void ResourceManager::PreloadDependencies(InstanceID instanceID)
{
    // Scripts first, so that the objects of the second pass find their scripts loaded.
    const RuntimeType* scriptType = TypeManager::Get().FindTypeByName("MonoScript");
    for (int pass = 0; pass < 2; ++pass)
    {
        // Fresh for each pass, otherwise the second would find everything visited and load
        // nothing. An ID is entered before its dependencies are followed, so a cycle such as A to
        // B to A comes to an end.
        std::set<InstanceID> visited;
        // Depth first with an explicit stack: deep chains must not exhaust the thread's stack.
        dynamic_array<std::pair<const ResourceManagerDependency*, size_t>> stack(kMemTempAlloc);
        auto enter = [&](InstanceID id)
        {
            if (visited.count(id) != 0)
                return;
            // An ID without a record is neither pushed nor remembered. It may turn up several
            // times, but once it is loaded, resolving it again just finds the live object.
            const ResourceManagerDependency* record = FindDependency(id);
            if (record == nullptr)
                return;
            visited.insert(id);
            stack.push_back(std::make_pair(record, size_t(0)));
        };
        enter(instanceID);
        while (!stack.empty())
        {
            // The pair holds a record and the position of its next dependency. The reference is
            // valid only until enter pushes, which may move the stack's storage, so it is taken
            // anew in each round and not used after that call.
            std::pair<const ResourceManagerDependency*, size_t>& top = stack.back();
            if (top.second >= top.first->m_Dependencies.size())
            {
                stack.pop_back();
                continue;
            }
            // The position moves on before the dependency is entered, so the walk continues with
            // the next one when it returns to this record.
            const InstanceID dependency = top.first->m_Dependencies[top.second++].GetInstanceID();
            if (pass == 1)
                ResolveOrLoad(dependency);
            else if (scriptType != nullptr)
            {
                // Checked through ClassOf, so that finding out whether a dependency is a script
                // does not load it.
                const RuntimeType* type = ClassOf(dependency);
                if (type != nullptr && type->IsDerivedFrom(scriptType))
                    ResolveOrLoad(dependency);
            }
            enter(dependency);
        }
    }
}

ResourceManager* GetResourceManagerPtr()
{
    return static_cast<ResourceManager*>(GetManagerPtrFromContext(ManagerContext::kResourceManager));
}

// Dereferences without a check, so it may be called only while the manager exists;
// GetResourceManagerPtr is the one to use where it may be absent.
ResourceManager& GetResourceManager()
{
    return *GetResourceManagerPtr();
}

// Read from the global managers by the player; written by the data builders.
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(ResourceManager)
