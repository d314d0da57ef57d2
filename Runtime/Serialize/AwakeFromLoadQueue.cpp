/*
 * Splits objects into 19 lists by kind and runs the repair and awake passes over them from kind 0
 * up to 18. Add files an object under the kind GetKind gives; a batch is then published, repaired
 * and awoken, sorted by instance ID after a load or in insertion order after instantiation, where
 * script hosts follow their execution order. The passes reach objects through FindAlive, which
 * drops those destroyed since they were queued. Kinds decided by class sit in a static cache that
 * is refilled when the type manager changes.
 */
#include "Runtime/Serialize/AwakeFromLoadQueue.h"

#include <algorithm>
#include <atomic>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistryRemovals.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Mono/ExecutionOrderManager.h"
#include "Runtime/Scripting/ManagedReference/ManagedObjectHost.h"
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Classes of later modules are found by name, so the queue sorts them once they exist.
bool IsNamed(const RuntimeType* type, const char* name)
{
    const RuntimeType* named = TypeManager::Get().FindTypeByName(name);
    return named != nullptr && named == type;
}

bool DerivesFromNamed(const RuntimeType* type, const char* name)
{
    const RuntimeType* named = TypeManager::Get().FindTypeByName(name);
    return named != nullptr && type->IsDerivedFrom(named);
}

// The first matching test wins, so narrow classes stand before wide ones. CompositeCollider2D gets
// 12 only because it is tested ahead of Collider2D, which would give 13, and the Component test
// has to follow the component classes that have a kind of their own.
int32_t ComputeKind(const RuntimeType* type)
{
    if (type->IsDerivedFrom(TypeOf<Transform>()))
        return 2;
    if (HasManagedReferenceHost(type))
        return 18;
    if (type == TypeOf<GameObject>())
        return 1;
    if (IsNamed(type, "TerrainData"))
        return 6;
    if (IsNamed(type, "Animator"))
        return 15;
    if (IsNamed(type, "Rigidbody") || IsNamed(type, "Rigidbody2D"))
        return 11;
    if (IsNamed(type, "CompositeCollider2D"))
        return 12;
    if (DerivesFromNamed(type, "Collider2D"))
        return 13;
    if (IsNamed(type, "Canvas"))
        return 8;
    if (IsNamed(type, "SortingGroup"))
        return 16;
    if (IsNamed(type, "Grid"))
        return 9;
    if (IsNamed(type, "Tilemap"))
        return 10;
    if (type->IsDerivedFrom(TypeOf<Component>()))
        return 14;
    if (type->IsDerivedFrom(TypeOf<GameManager>()))
        return 0;
    if (IsNamed(type, "Material"))
        return 5;
    if (IsNamed(type, "Shader"))
        return 4;
    if (DerivesFromNamed(type, "Texture"))
        return 3;
    return 7;
}

// Kinds decided by class, cached per runtime type index (-1 = not computed). Computing is idempotent,
// so two threads that race on one entry store the same value.
std::atomic<int8_t> s_KindCache[kMaxRuntimeTypeCount];
// Static storage starts the cache at 0, which is a valid kind (managers) and not the -1 mark. The
// null owner makes the first GetKind call fill in -1 before an entry is read.
const TypeManager* s_KindCacheOwner = nullptr;

int32_t KindByClass(const RuntimeType* type)
{
    const RuntimeTypeIndex index = type->runtimeTypeIndex;
    if (index >= kMaxRuntimeTypeCount)
        return ComputeKind(type);
    int8_t kind = s_KindCache[index].load(std::memory_order_relaxed);
    if (kind < 0)
    {
        kind = static_cast<int8_t>(ComputeKind(type));
        s_KindCache[index].store(kind, std::memory_order_relaxed);
    }
    return kind;
}
} // namespace

void AwakeFromLoadQueue::ResetClassAwakeSettings()
{
    for (std::atomic<int8_t>& kind : s_KindCache)
        kind.store(-1, std::memory_order_relaxed);
    s_KindCacheOwner = &TypeManager::Get();
}

int32_t AwakeFromLoadQueue::GetKind(const RuntimeType* type)
{
    if (s_KindCacheOwner != &TypeManager::Get())
        ResetClassAwakeSettings();
    // A class that set no category gets the one its place in the class tree gives.
    const ExecutionOrderManager* orders = ExecutionOrderManager::Get();
    // Add indexes m_Items with the result, so a category has to lie in 0 to 18. It is asked for on
    // each call, not cached: a changed category counts from the next Add on, while objects already
    // queued keep their list.
    const int32_t category =
        orders != nullptr ? orders->GetLoadCategory(type) : ExecutionOrderManager::kNoLoadCategory;
    return category != ExecutionOrderManager::kNoLoadCategory ? category : KindByClass(type);
}

int32_t AwakeFromLoadQueue::GetExecutionOrder(Object& object)
{
    if (SerializableManagedRef* reference = GetManagedReference(object))
        return reference->GetExecutionOrder();
    const ExecutionOrderManager* orders = ExecutionOrderManager::Get();
    return orders != nullptr ? orders->GetDefaultExecutionOrder(object.GetType()) : 0;
}

AwakeFromLoadQueue::AwakeFromLoadQueue(MemLabelId label)
{
    for (dynamic_array<AwakeQueueItem>& items : m_Items)
        items.set_memory_label(label);
}

void AwakeFromLoadQueue::Add(Object& object)
{
    const RuntimeType* type = object.GetType();
    // The ID is stored now because the pointer may dangle by the time a pass runs. Duplicates are
    // not filtered: an object added twice is visited twice by each pass.
    m_Items[GetKind(type)].push_back({&object, object.GetInstanceID(), type});
    ++m_Added;
}

void AwakeFromLoadQueue::Reserve(size_t count)
{
    // The split over kinds is not known beforehand, so each of these 18 lists gets the full count:
    // Reserve(100) makes room for 1800 items.
    for (int kind = 1; kind < kMaxQueues; ++kind)
        m_Items[kind].reserve(count);
}

bool AwakeFromLoadQueue::IsEmpty() const
{
    return Size() == 0;
}

size_t AwakeFromLoadQueue::Size() const
{
    size_t count = 0;
    for (const dynamic_array<AwakeQueueItem>& items : m_Items)
        count += items.size();
    return count;
}

void AwakeFromLoadQueue::PublishInstanceIDs()
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    objects.reserve(Size());
    for (dynamic_array<AwakeQueueItem>& items : m_Items)
        for (AwakeQueueItem& item : items)
            objects.push_back(item.object);
    LockObjectRegistry();
    Object::RegisterInstanceIDsNoLock(objects.data(), objects.size());
    // Read under the lock that covers the registration, so the count belongs to the moment when
    // the queued objects were registered.
    m_PublishedRemovals = GetObjectRegistryRemovalCount();
    m_PublishedSize = m_Added;
    UnlockObjectRegistry();
}

Object* AwakeFromLoadQueue::FindAlive(const AwakeQueueItem& item) const
{
    // An Add after publishing (m_Added 6 against 5) or a removal from the registry ends this
    // shortcut; the stored pointer is then ignored and the ID alone decides. A queue that was
    // never published has m_PublishedSize at SIZE_MAX and so looks IDs up from the start.
    if (m_PublishedSize == m_Added && m_PublishedRemovals == GetObjectRegistryRemovalCount())
        return item.object;
    return Object::IDToPointer(item.instanceID);
}

void AwakeFromLoadQueue::CheckConsistencyAll()
{
    // A repair may destroy other objects of the batch (a merged transform): each one is looked up anew.
    for (const AwakeQueueItem& item : m_Items[kTransformQueue])
        if (Transform* transform = object_cast<Transform>(FindAlive(item)))
            transform->RepairHierarchyLinks();
    for (const dynamic_array<AwakeQueueItem>& items : m_Items)
        for (const AwakeQueueItem& item : items)
            if (Object* object = FindAlive(item))
                object->CheckConsistency();
}

void AwakeFromLoadQueue::AwakeItems(const dynamic_array<AwakeQueueItem>& items, AwakeFromLoadMode mode)
{
    // The lookup comes right before each call, so an object destroyed by the awake of an earlier
    // item is passed over.
    for (const AwakeQueueItem& item : items)
        if (Object* object = FindAlive(item))
            object->AwakeFromLoad(mode);
}

void AwakeFromLoadQueue::SortByInstanceID(dynamic_array<AwakeQueueItem>& items)
{
    // A load's queue mostly comes in ascending or strictly descending order (as its table gave it back):
    // both are settled in one pass, in the order the stable sort gives.
    const auto ascending = [](const AwakeQueueItem& a, const AwakeQueueItem& b) { return a.instanceID < b.instanceID; };
    if (std::is_sorted(items.begin(), items.end(), ascending))
        return;
    // Only a strictly descending list may be reversed: 9, 7, 4 becomes 4, 7, 9, but in 9, 7, 7 a
    // reversal would swap the two equal IDs, so that list goes to the stable sort.
    if (std::adjacent_find(items.begin(), items.end(), [](const AwakeQueueItem& a, const AwakeQueueItem& b)
                           { return a.instanceID <= b.instanceID; }) == items.end())
    {
        std::reverse(items.begin(), items.end());
        return;
    }
    std::stable_sort(items.begin(), items.end(), ascending);
}

void AwakeFromLoadQueue::AwakeFromLoadAll(AwakeFromLoadMode mode)
{
    for (int kind = 0; kind < kMaxQueues; ++kind)
    {
        dynamic_array<AwakeQueueItem>& items = m_Items[kind];
        SortByInstanceID(items);
        if (kind != kGameObjectQueue)
        {
            AwakeItems(items, mode);
            continue;
        }
        const uint32_t previous = SetScriptCallRestrictions(kForbidSendMessage);
        // A separate loop marks the whole list before the first awake, so an awake that reaches
        // another game object of the batch finds it marked already.
        if (mode == kDidLoadFromDisk)
            for (AwakeQueueItem& item : items)
                if (GameObject* gameObject = object_cast<GameObject>(FindAlive(item)))
                    gameObject->MarkActiveNotComputed();
        AwakeItems(items, mode);
        SetScriptCallRestrictions(previous);
    }
}

void AwakeFromLoadQueue::RepairAndAwakeOne(Object& object, AwakeFromLoadMode mode)
{
    // Not published through the queue: each pass looks the object up by its ID, so a repair that destroys
    // it leaves nothing to awake.
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(object);
    queue.CheckConsistencyAll();
    queue.AwakeFromLoadAll(mode);
}

void AwakeFromLoadQueue::AwakeInExecutionOrder(AwakeFromLoadMode mode)
{
    for (int kind = 0; kind < kMaxQueues; ++kind)
    {
        dynamic_array<AwakeQueueItem>& items = m_Items[kind];
        if (kind == kScriptHostQueue)
        {
            // Orders are taken once: they come through the script host, which is not free to ask.
            struct Keyed
            {
                int32_t order;
                AwakeQueueItem item;
            };
            dynamic_array<Keyed> keyed(items.get_memory_label());
            keyed.reserve(items.size());
            for (const AwakeQueueItem& item : items)
            {
                Object* object = FindAlive(item);
                // A destroyed object gets order 0 as a filler; its item stays in the list and
                // AwakeItems skips it.
                keyed.push_back({object != nullptr ? GetExecutionOrder(*object) : 0, item});
            }
            // Lower orders go first, and equal orders run from the highest instance ID down:
            // (order 0, ID 5), (0, 8) and (-100, 3) awake as IDs 3, 8, 5.
            std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b)
                             { return a.order != b.order ? a.order < b.order : a.item.instanceID > b.item.instanceID; });
            for (size_t i = 0; i < items.size(); ++i)
                items[i] = keyed[i].item;
        }
        AwakeItems(items, mode);
    }
}
