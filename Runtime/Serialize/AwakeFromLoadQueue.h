#pragma once
// Objects waiting for AwakeFromLoad, sorted into 19 kinds by class so that what an object relies on is
// awake before it: managers, game objects, transforms, textures, shaders, materials ... and script hosts
// last. A queue belongs to one thread; it keeps instance IDs beside the pointers and awakes only the
// objects that still exist when the pass runs.

#include <cstdint>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Utilities/dynamic_array.h"

struct AwakeQueueItem
{
    Object* object;
    InstanceID instanceID;
    const RuntimeType* type;
};

class AwakeFromLoadQueue
{
public:
    enum : int32_t
    {
        kManagersQueue = 0,
        kGameObjectQueue = 1,
        kTransformQueue = 2,
        kScriptHostQueue = 18,
        kMaxQueues = 19,
    };

    explicit AwakeFromLoadQueue(MemLabelId label);
    AwakeFromLoadQueue(const AwakeFromLoadQueue&) = delete;
    AwakeFromLoadQueue& operator=(const AwakeFromLoadQueue&) = delete;

    void Add(Object& object);
    // Every list but the managers' reserves room for count items.
    void Reserve(size_t count);
    bool IsEmpty() const;
    size_t Size() const;
    const dynamic_array<AwakeQueueItem>& GetItems(int kind) const { return m_Items[kind]; }

    // Publishes every queued object under its instance ID (objects read by the persistent manager stay
    // invisible to lookups until then).
    void PublishInstanceIDs();
    // Load repair, between publishing and awakening: CheckConsistency on every queued object still alive,
    // kind by kind. Transforms mend their links first, since the other repairs walk the hierarchy.
    void CheckConsistencyAll();
    // After loading: each kind sorted by instance ID, game objects under the send-message restriction.
    void AwakeFromLoadAll(AwakeFromLoadMode mode);
    // After instantiation and activation: insertion order, script hosts by execution order.
    void AwakeInExecutionOrder(AwakeFromLoadMode mode);
    // One object read on its own and already published (a time-sliced integration, a load by instance ID):
    // the load repair and the awake a batch gives its objects, so that no load path skips the repair.
    static void RepairAndAwakeOne(Object& object, AwakeFromLoadMode mode);
    // The kind is the class's load category (ExecutionOrderManager), else decided by class.
    static void ResetClassAwakeSettings();
    static int32_t GetKind(const RuntimeType* type);
    static int32_t GetExecutionOrder(Object& object);

private:
    // The queued object still registered under the item's ID, or null.
    Object* FindAlive(const AwakeQueueItem& item) const;
    void AwakeItems(const dynamic_array<AwakeQueueItem>& items, AwakeFromLoadMode mode);
    static void SortByInstanceID(dynamic_array<AwakeQueueItem>& items);

    dynamic_array<AwakeQueueItem> m_Items[kMaxQueues];
    // The registry's removal count and the queue's size when the queue was published: while both stand,
    // every item's object is the one registered under its ID, and no lookup is needed.
    uint64_t m_PublishedRemovals = 0;
    size_t m_PublishedSize = SIZE_MAX;
    size_t m_Added = 0;
};
