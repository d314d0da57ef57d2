#pragma once
// Two lookups of assets by name. The built-in resource store knows the engine's own assets (shaders,
// default meshes, the font, GUI skin and splash images) in the built-in resource file, by class and file
// name. The resource manager (manager slot 12, read from the global managers) maps the lower-case paths of
// the game's resource folders to objects and records what each such object depends on.

#include <cstdint>
#include <map>
#include <utility>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/dynamic_array.h"

class BuiltinResourceStore
{
public:
    struct Entry
    {
        const char* name;
        // Null while the class is not part of the program.
        const RuntimeType* type;
        int64_t fileID;
        InstanceID instanceID;
        uint32_t flags;
    };
    // One row of the registration table: file ID, file name and class name.
    struct Row
    {
        int64_t fileID;
        const char* name;
        const char* className;
    };

    explicit BuiltinResourceStore(MemLabelId label);

    // Fills the table from the rows in order, asking the persistent manager for each instance ID, and sorts.
    void Initialize(const Row* rows, size_t count);
    bool IsInitialized() const { return m_Initialized; }
    const core::string& GetFileName() const { return m_FileName; }
    const dynamic_array<Entry>& GetEntries() const { return m_Entries; }

    // The loaded object of exactly this class and name; null with an error entry when there is none.
    Object* GetResource(const RuntimeType* type, const char* name);
    template <class T> T* GetResource(const char* name) { return static_cast<T*>(GetResource(TypeOf<T>(), name)); }
    // 0 when the table has no entry of exactly this class and name.
    InstanceID GetResourceInstanceID(const RuntimeType* type, const char* name) const;
    // Destroys the object at once when it is loaded.
    void DestroyResource(const RuntimeType* type, const char* name);
    // Destroys every loaded built-in object and empties the table.
    void UnloadAll();

private:
    const Entry* Find(const RuntimeType* type, const char* name) const;

    dynamic_array<Entry> m_Entries;
    core::string m_FileName;
    bool m_Initialized = false;
};

BuiltinResourceStore& GetBuiltinResourceStore();
// The engine's table, registered in this order; called by the graphics start-up.
void InitBuiltinResources();
const BuiltinResourceStore::Row* GetBuiltinResourceRows(size_t& count);

// One object of the resource folders and the objects it needs loaded first.
struct ResourceManagerDependency
{
    PPtr<Object> m_Object;
    dynamic_array<PPtr<Object>> m_Dependencies{kMemResource};

    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Object, "m_Object");
        transfer.Transfer(m_Dependencies, "m_Dependencies");
    }
};

class ResourceManager : public GlobalGameManager
{
    ZORVA_DECLARE_OBJECT(ResourceManager, GlobalGameManager)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    // Several objects may share one path; paths are stored lower-case and compared byte-wise.
    typedef std::multimap<core::string, PPtr<Object>> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;
    typedef dynamic_array<ResourceManagerDependency> Dependencies;

    ResourceManager(MemLabelId label, ObjectCreationMode mode);

    // The entries whose path equals the given one with ASCII capitals lowered.
    Range GetPathRange(const core::string& path) const;
    Range GetAll() const { return Range(m_Container.begin(), m_Container.end()); }
    // Loads what the object depends on: every script first, then the rest.
    void PreloadDependencies(InstanceID instanceID);

    // The path is lowered before it is stored.
    void AddResource(const core::string& path, PPtr<Object> object);
    // Replaces the dependency records and keeps them sorted by object.
    void SetDependentAssets(const Dependencies& dependencies);
    const Container& GetContainer() const { return m_Container; }
    const Dependencies& GetDependentAssets() const { return m_DependentAssets; }

private:
    void SortDependentAssets();
    const ResourceManagerDependency* FindDependency(InstanceID instanceID) const;

    Container m_Container;
    Dependencies m_DependentAssets{kMemResource};
};

ResourceManager& GetResourceManager();
ResourceManager* GetResourceManagerPtr();

template <class TransferFunction> void ResourceManager::Transfer(TransferFunction& transfer)
{
    // The base managers store no fields of their own.
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    if (transfer.IsReading())
        SortDependentAssets();
}
