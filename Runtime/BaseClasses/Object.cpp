#include "Runtime/BaseClasses/Object.h"

#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

#include <algorithm>
#include <atomic>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistryRemovals.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Core/Containers/hash_set.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/dynamic_array.h"

RuntimeType Object::s_RuntimeType = ZORVA_UNREGISTERED_RUNTIME_TYPE;

struct ObjectEventNode
{
    void* userData;
    ObjectEventNode* next;
    ObjectEventCallback callback;
    int32_t referenceCount;
};

namespace
{
struct ObjectRegistry
{
    ObjectRegistry() : idMap(kMemBaseObject)
    {
        for (core::hash_set<Object*>& set : typeSets)
            set = core::hash_set<Object*>(kMemBaseObject);
    }

    core::hash_map<InstanceID, Object*> idMap;
    // One set per runtime type index; an object is only in the set of its own class.
    core::hash_set<Object*> typeSets[kMaxRuntimeTypeCount];
};

ObjectRegistry* s_Registry = nullptr;
Mutex s_RegistryMutex;
// Guards the ID map's storage against lock-free main-thread lookups while another thread inserts
// (an insert may rehash). Writers take it inside the registry mutex.
ReadWriteSpinLock s_IDMapLock;
std::atomic<int64_t> s_InstanceIDCounter{-10};
std::atomic<uint64_t> s_RegistryRemovals{0};
std::atomic<uint32_t> s_ScriptCallRestrictions{0};

MemoryPool* s_EventPool = nullptr;

void InitializeObjectRegistry(void*)
{
    TypeManager::CreateInstance();
    s_Registry = ZORVA_NEW(ObjectRegistry, kMemBaseObject)();
    // The "EventManager" pool: 32-byte nodes in 4 KB bubbles.
    s_EventPool = ZORVA_NEW(MemoryPool, kMemManager)(kMemManager, 32, 4096);

    TypeRegistrationDesc desc = {};
    desc.init = ZORVA_UNREGISTERED_RUNTIME_TYPE;
    desc.init.className = "Object";
    desc.init.module = "Core";
    desc.init.persistentTypeID = 0;
    desc.init.size = static_cast<int32_t>(sizeof(Object));
    desc.init.isAbstract = true;
    desc.init.factory = &objectdefines::ProduceAbstract;
    desc.type = &Object::s_RuntimeType;
    TypeManager::Get().AddRuntimeType(desc);
}

void CleanupObjectRegistry(void*)
{
    if (s_EventPool != nullptr)
    {
        ZORVA_DELETE(s_EventPool, kMemManager);
        s_EventPool = nullptr;
    }
    if (s_Registry != nullptr)
    {
        ZORVA_DELETE(s_Registry, kMemBaseObject);
        s_Registry = nullptr;
    }
    TypeManager::DestroyInstance();
}

RuntimeInitCallbackRegistration s_RegistryCallbacks(&InitializeObjectRegistry, &CleanupObjectRegistry, 0);

void InsertIntoRegistry(Object* object)
{
    {
        ReadWriteSpinLock::AutoWriteLock lock(s_IDMapLock);
        Object*& slot = s_Registry->idMap[object->GetInstanceID()];
        if (slot != nullptr && slot != object)
            s_RegistryRemovals.fetch_add(1, std::memory_order_release);
        slot = object;
    }
    const RuntimeTypeIndex index = object->GetRuntimeTypeIndex();
    if (index < kMaxRuntimeTypeCount)
        s_Registry->typeSets[index].insert(object);
}

void ReleaseEventNode(ObjectEventNode* node)
{
    if (--node->referenceCount == 0)
        s_EventPool->Deallocate(node);
}
} // namespace

struct ObjectRegistryAccess
{
    static void SetInstanceID(Object* object, InstanceID id) { object->m_InstanceID = id; }
    static void SetTypeIndex(Object* object, RuntimeTypeIndex index)
    {
        object->m_Bits = (object->m_Bits & ~(Object::kTypeIndexUnknown << Object::kTypeIndexShift)) |
                         ((index & Object::kTypeIndexUnknown) << Object::kTypeIndexShift);
    }
};

void* AllocateObjectMemory(size_t size, size_t alignment, MemLabelId label)
{
    return NewWithLabel(size, label, alignment, __FILE__, __LINE__);
}

Object::Object(MemLabelId label, ObjectCreationMode mode)
    : m_InstanceID(kInstanceIDNone),
      m_Bits((static_cast<uint32_t>(label.identifier) & kLabelMask) | (kTypeIndexUnknown << kTypeIndexShift)),
      m_EventList(nullptr)
{
    (void)mode;
}

Object::~Object()
{
    ReleaseEventList();
}

MemLabelId Object::GetMemoryLabel() const
{
    return MemLabelId(static_cast<MemLabelIdentifier>(m_Bits & kLabelMask));
}

void Object::SetIsPersistent(bool persistent)
{
    m_Bits = persistent ? (m_Bits | kPersistentBit) : (m_Bits & ~kPersistentBit);
}

void Object::SetTemporaryFlag(bool value)
{
    m_Bits = value ? (m_Bits | kTemporaryBit) : (m_Bits & ~kTemporaryBit);
}

void Object::SetHideFlags(uint32_t flags)
{
    m_Bits = (m_Bits & ~(kHideFlagsMask << kHideFlagsShift)) | ((flags & kHideFlagsMask) << kHideFlagsShift);
}

void Object::SetCachedScriptingObject(ScriptingObjectPtr object)
{
    if (object != nullptr)
    {
        m_ScriptingHandle.AcquireStrong(object);
        return;
    }
    if (m_ScriptingHandle.IsEmpty())
        return;
    // Scripts then see the object as destroyed.
    ScriptingObjectPtr wrapper = m_ScriptingHandle.Resolve();
    if (wrapper != nullptr)
        ScriptingObjectSetCachedPtr(wrapper, nullptr);
    m_ScriptingHandle.Release();
}

Object* Object::Produce(const RuntimeType* targetType, const RuntimeType* produceType, InstanceID instanceID,
                        MemLabelId label, ObjectCreationMode mode)
{
    if (produceType == nullptr || produceType->factory == nullptr)
        return nullptr;
    Object* object = produceType->factory(label, mode);
    if (object == nullptr)
        return nullptr;

    if (instanceID != kInstanceIDNone)
    {
        object->m_InstanceID = instanceID;
        SetTypeIndexFromType(object);
        if (mode == kCreateObjectDefaultNoLock)
            InsertIntoRegistry(object);
        else if (mode == kCreateObjectDefault)
            RegisterInstanceID(object);
    }
    else if (mode == kCreateObjectDefaultNoLock)
        AssignNewInstanceIDNoLock(object);
    else
        AssignNewInstanceID(object);

    if (targetType != nullptr && !object->IsDerivedFrom(targetType))
    {
        object->Reset();
        DeleteObjectAndUnregister(object);
        return nullptr;
    }
    return object;
}

void Object::AssignNewInstanceID(Object* object)
{
    Mutex::AutoLock lock(s_RegistryMutex);
    AssignNewInstanceIDNoLock(object);
}

InstanceID Object::AllocateRuntimeInstanceID()
{
    return static_cast<InstanceID>(s_InstanceIDCounter.fetch_add(-2) - 2);
}

void Object::AssignNewInstanceIDNoLock(Object* object)
{
    object->m_InstanceID = AllocateRuntimeInstanceID();
    SetTypeIndexFromType(object);
    InsertIntoRegistry(object);
}

void Object::RegisterInstanceID(Object* object)
{
    Mutex::AutoLock lock(s_RegistryMutex);
    InsertIntoRegistry(object);
}

void Object::RegisterInstanceIDNoLock(Object* object)
{
    SetTypeIndexFromType(object);
    InsertIntoRegistry(object);
}

namespace
{
// Batches at least this large are inserted in the order of where they land in each table.
constexpr size_t kRegionSortedBatch = 1024;
constexpr unsigned kRegionBits = 12;

// What the inserts need of an object, read once in batch order: the sorted inserts touch no object.
struct RegistryBatchEntry
{
    Object* object;
    InstanceID instanceID;
    RuntimeTypeIndex typeIndex;
};

// Where a key's probe sequence starts in a table, as a fraction of its bucket array in kRegionBits bits: a
// batch far larger than the cache, inserted in ascending region order, sweeps each array once instead of
// missing the cache on every key.
template <class Table, class Key> uint32_t HomeRegion(const Table& table, const Key& key)
{
    const uint64_t home =
        ((core::hash<Key>()(key) & core::hash_detail::kHashMask) / Table::kBucketUnit) & (table.bucket_count() - 1);
    return (uint32_t)((home << kRegionBits) >> __builtin_ctzll(table.bucket_count()));
}

// The entries in ascending order of regionOf (a value below 2^kRegionBits); a stable counting sort, so
// that entries of one region keep the batch's order and the last of two with one ID still wins.
template <class RegionOf>
void SortByRegion(const dynamic_array<RegistryBatchEntry>& entries, dynamic_array<RegistryBatchEntry>& sorted,
                  RegionOf regionOf)
{
    const size_t count = entries.size();
    dynamic_array<uint32_t> regions(kMemTempAlloc);
    regions.resize_uninitialized(count);
    dynamic_array<uint32_t> starts(kMemTempAlloc);
    starts.resize_initialized((1u << kRegionBits) + 1, 0);
    for (size_t i = 0; i < count; ++i)
    {
        regions[i] = regionOf(entries[i]);
        starts[regions[i] + 1]++;
    }
    for (size_t r = 1; r < starts.size(); ++r)
        starts[r] += starts[r - 1];
    sorted.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
        sorted[starts[regions[i]]++] = entries[i];
}
} // namespace

void Object::RegisterInstanceIDsNoLock(Object* const* objects, size_t count)
{
    // Entries land at random places of tables far larger than the cache: a large batch goes in table
    // order, and the buckets of the entries a few places ahead are fetched while one is inserted.
    constexpr size_t kPrefetchDistance = 8;
    if (count == 0)
        return;
    dynamic_array<uint32_t> perType(kMemTempAlloc);
    perType.resize_initialized(kMaxRuntimeTypeCount, 0);
    dynamic_array<RegistryBatchEntry> entries(kMemTempAlloc);
    entries.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
    {
        // Objects of a large batch are spread far beyond the cache: their headers are fetched ahead.
        if (i + kPrefetchDistance < count)
            __builtin_prefetch(objects[i + kPrefetchDistance], 1);
        SetTypeIndexFromType(objects[i]);
        const RuntimeTypeIndex index = objects[i]->GetRuntimeTypeIndex();
        if (index < kMaxRuntimeTypeCount)
            perType[index]++;
        entries[i] = {objects[i], objects[i]->GetInstanceID(), index};
    }
    const bool regionSorted = count >= kRegionSortedBatch;
    dynamic_array<RegistryBatchEntry> sorted(kMemTempAlloc);
    {
        ReadWriteSpinLock::AutoWriteLock lock(s_IDMapLock);
        core::hash_map<InstanceID, Object*>& idMap = s_Registry->idMap;
        idMap.reserve(idMap.size() + count);
        const RegistryBatchEntry* order = entries.data();
        if (regionSorted)
        {
            SortByRegion(entries, sorted,
                         [&](const RegistryBatchEntry& entry) { return HomeRegion(idMap, entry.instanceID); });
            order = sorted.data();
        }
        for (size_t i = 0; i < count; ++i)
        {
            if (i + kPrefetchDistance < count)
                idMap.prefetch(order[i + kPrefetchDistance].instanceID);
            Object*& slot = idMap[order[i].instanceID];
            if (slot != nullptr && slot != order[i].object)
                s_RegistryRemovals.fetch_add(1, std::memory_order_release);
            slot = order[i].object;
        }
    }
    core::hash_set<Object*>* typeSets = s_Registry->typeSets;
    for (size_t index = 0; index < perType.size(); ++index)
        if (perType[index] != 0)
            typeSets[index].reserve(typeSets[index].size() + perType[index]);
    const RegistryBatchEntry* order = entries.data();
    if (regionSorted)
    {
        SortByRegion(entries, sorted,
                     [&](const RegistryBatchEntry& entry) {
                         return entry.typeIndex < kMaxRuntimeTypeCount
                                    ? HomeRegion(typeSets[entry.typeIndex], entry.object)
                                    : 0u;
                     });
        order = sorted.data();
    }
    for (size_t i = 0; i < count; ++i)
    {
        if (i + kPrefetchDistance < count && order[i + kPrefetchDistance].typeIndex < kMaxRuntimeTypeCount)
            typeSets[order[i + kPrefetchDistance].typeIndex].prefetch(order[i + kPrefetchDistance].object);
        if (order[i].typeIndex < kMaxRuntimeTypeCount)
            typeSets[order[i].typeIndex].insert(order[i].object);
    }
}

void Object::SetTypeIndexFromType(Object* object)
{
    // An object a loading thread produced has its index already and that thread may still be reading it:
    // publishing it must not write the bits again.
    const RuntimeTypeIndex index = object->GetType()->runtimeTypeIndex & kTypeIndexUnknown;
    if (object->GetRuntimeTypeIndex() != index)
        ObjectRegistryAccess::SetTypeIndex(object, index);
}

Object* Object::IDToPointer(InstanceID instanceID)
{
    ReadWriteSpinLock::AutoReadLock lock(s_IDMapLock);
    auto found = s_Registry->idMap.find(instanceID);
    return found != s_Registry->idMap.end() ? found->second : nullptr;
}

Object* Object::IDToPointerLocked(InstanceID instanceID)
{
    {
        Mutex::AutoLock lock(s_RegistryMutex);
        auto found = s_Registry->idMap.find(instanceID);
        if (found != s_Registry->idMap.end())
            return found->second;
    }
    // Not published yet: the object may be under construction by a load in progress. The registry mutex
    // is released first, since the persistent manager's locks come before it.
    PersistentManager* persistent = GetPersistentManagerPtr();
    return persistent != nullptr && instanceID != kInstanceIDNone
               ? persistent->FindEntryObject(instanceID, kLockFlagNone)
               : nullptr;
}

bool Object::IsInstanceIDAvailable(InstanceID instanceID)
{
    if (IDToPointer(instanceID) != nullptr)
        return true;
    PersistentManager* persistent = GetPersistentManagerPtr();
    return persistent != nullptr && persistent->CanLoadObject(instanceID);
}

Object* LoadObjectByInstanceID(InstanceID instanceID)
{
    if (instanceID <= kInstanceIDNone)
        return nullptr;
    PersistentManager* persistent = GetPersistentManagerPtr();
    return persistent != nullptr ? persistent->LoadByInstanceID(instanceID) : Object::IDToPointer(instanceID);
}

uint64_t GetObjectRegistryRemovalCount()
{
    return s_RegistryRemovals.load(std::memory_order_acquire);
}

void Object::ClearLoadedInstanceIDs(InstanceID* instanceIDs, size_t count)
{
    Mutex::AutoLock lock(s_RegistryMutex);
    for (size_t i = 0; i < count; ++i)
    {
        auto found = s_Registry->idMap.find(instanceIDs[i]);
        if (found != s_Registry->idMap.end() && found->second != nullptr)
            instanceIDs[i] = kInstanceIDNone;
    }
}

size_t Object::GetLoadedObjectCount()
{
    Mutex::AutoLock lock(s_RegistryMutex);
    return s_Registry->idMap.size();
}

void Object::Unregister(Object* object)
{
    if (object->m_EventList != nullptr)
    {
        InvokeEvent(object, kObjectWillDestroyEvent);
        object->ReleaseEventList();
    }

    {
        ReadWriteSpinLock::AutoWriteLock lock(s_IDMapLock);
        auto found = s_Registry->idMap.find(object->m_InstanceID);
        if (found != s_Registry->idMap.end() && found->second == object)
        {
            s_Registry->idMap.erase(found);
            s_RegistryRemovals.fetch_add(1, std::memory_order_release);
        }
    }
    const RuntimeTypeIndex index = object->GetRuntimeTypeIndex();
    if (index < kMaxRuntimeTypeCount)
        s_Registry->typeSets[index].erase(object);

    object->PrepareDestroy();
    object->m_InstanceID = kInstanceIDNone;

    if (GetScriptingManagerStub() != nullptr && !object->m_ScriptingHandle.IsEmpty())
        object->SetCachedScriptingObject(nullptr);
}

void Object::DestroyUnregistered(Object* object)
{
    const MemLabelId label = object->GetMemoryLabel();
    object->~Object();
    DeleteWithLabel(object, label);
}

namespace
{
// The file keeps the object: only the mapping of the ID to it is dropped.
void ForgetPersistentObject(InstanceID instanceID)
{
    if (PersistentManager* persistent = GetPersistentManagerPtr())
        persistent->DetachObject(instanceID, 0);
}
} // namespace

void DeleteObjectAndUnregister(Object* object)
{
    if (object == nullptr)
        return;
    // A persistent object is first forgotten by the persistent manager, before the registry mutex: the
    // manager's locks come first.
    if (object->IsPersistent())
        ForgetPersistentObject(object->GetInstanceID());
    Mutex::AutoLock lock(s_RegistryMutex);
    Object::Unregister(object);
    Object::DestroyUnregistered(object);
}

void DestroyObjectByInstanceID(InstanceID instanceID, bool forgetFile)
{
    if (forgetFile)
        ForgetPersistentObject(instanceID);
    Mutex::AutoLock lock(s_RegistryMutex);
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr)
        return;
    Object::Unregister(object);
    Object::DestroyUnregistered(object);
}

void LockObjectRegistry()
{
    s_RegistryMutex.Lock();
}

void UnlockObjectRegistry()
{
    s_RegistryMutex.Unlock();
}

namespace
{
// Calls visit(object) for every registered object of the type or a derived class, under the mutex.
template <class Visit> void VisitObjectsOfType(const RuntimeType* type, Visit visit)
{
    dynamic_array<const RuntimeType*> types(kMemTempAlloc);
    TypeManager::Get().FindAllDerivedTypes(type, types, false);
    Mutex::AutoLock lock(s_RegistryMutex);
    for (const RuntimeType* derived : types)
        for (Object* object : s_Registry->typeSets[derived->runtimeTypeIndex])
            visit(object);
}
} // namespace

void FindObjectsOfType(const RuntimeType* type, dynamic_array<Object*>& result, bool sorted)
{
    const size_t first = result.size();
    VisitObjectsOfType(type, [&result](Object* object) { result.push_back(object); });
    if (sorted)
        std::sort(result.begin() + first, result.end(),
                  [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
}

void FindObjectIDsOfType(const RuntimeType* type, dynamic_array<InstanceID>& result, bool sorted)
{
    const size_t first = result.size();
    VisitObjectsOfType(type, [&result](Object* object) { result.push_back(object->GetInstanceID()); });
    if (sorted)
        std::sort(result.begin() + first, result.end());
}

// Event callbacks -------------------------------------------------------------------------------------------

void Object::AddEvent(Object* object, ObjectEventCallback callback, void* userData)
{
    ObjectEventNode* node = static_cast<ObjectEventNode*>(s_EventPool->Allocate());
    node->userData = userData;
    node->next = object->m_EventList;
    node->callback = callback;
    node->referenceCount = 1;
    object->m_EventList = node;
}

void Object::RemoveEvent(Object* object, ObjectEventCallback callback, void* userData)
{
    for (ObjectEventNode** link = &object->m_EventList; *link != nullptr; link = &(*link)->next)
    {
        ObjectEventNode* node = *link;
        if (node->callback == callback && node->userData == userData)
        {
            *link = node->next;
            ReleaseEventNode(node);
            return;
        }
    }
}

bool Object::HasEvent(const Object* object, ObjectEventCallback callback, const void* userData)
{
    for (const ObjectEventNode* node = object->m_EventList; node != nullptr; node = node->next)
        if (node->callback == callback && node->userData == userData)
            return true;
    return false;
}

void Object::InvokeEvent(Object* object, int eventKind)
{
    // The nodes are taken first, each with an extra reference: a callback may unlink any node, which then
    // drops to one reference and is skipped, and every taken node is released once after the walk.
    dynamic_array<ObjectEventNode*> nodes(kMemTempAlloc);
    for (ObjectEventNode* node = object->m_EventList; node != nullptr; node = node->next)
    {
        ++node->referenceCount;
        nodes.push_back(node);
    }
    for (ObjectEventNode* node : nodes)
    {
        if (node->referenceCount > 1)
            node->callback(node->userData, object, eventKind);
        ReleaseEventNode(node);
    }
}

void Object::ReleaseEventList()
{
    ObjectEventNode* node = m_EventList;
    m_EventList = nullptr;
    while (node != nullptr)
    {
        ObjectEventNode* next = node->next;
        ReleaseEventNode(node);
        node = next;
    }
}

// Global flags ----------------------------------------------------------------------------------------------

uint32_t GetScriptCallRestrictions()
{
    return s_ScriptCallRestrictions.load(std::memory_order_relaxed);
}

uint32_t SetScriptCallRestrictions(uint32_t restrictions)
{
    return s_ScriptCallRestrictions.exchange(restrictions, std::memory_order_relaxed);
}

namespace
{
std::atomic<bool> s_WorldPlaying{true};
} // namespace

bool IsWorldPlaying()
{
    return s_WorldPlaying.load(std::memory_order_relaxed);
}

void SetIsWorldPlaying(bool playing)
{
    s_WorldPlaying.store(playing, std::memory_order_relaxed);
}

// The root class has no serialized fields; derived classes run this first.
template <class TransferFunction> void Object::Transfer(TransferFunction& transfer)
{
    (void)transfer;
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Object)
