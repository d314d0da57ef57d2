/*
 * Owns the three behaviour managers and keeps each one's behaviours in buckets sorted by execution
 * order. A registration goes into a bucket's pending list, and IntegrateLists moves it to the
 * active list when a walk begins. The three Update methods differ only in the behaviour method
 * they call.
 */
#include "Runtime/GameCode/BehaviourManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GameCode/Behaviour.h"

namespace
{
BehaviourManager* s_UpdateManager = nullptr;
FixedBehaviourManager* s_FixedManager = nullptr;
LateBehaviourManager* s_LateManager = nullptr;

template <class T> T* NewManagerObject()
{
    return ZORVA_NEW(T, kMemManager)();
}

template <class T> void DeleteManagerObject(T*& object)
{
    if (object == nullptr)
        return;
    ZORVA_DELETE(object, kMemManager);
    // Cleared so that CreateBehaviourManagers can build the manager again.
    object = nullptr;
}
} // namespace

BaseBehaviourManager::BaseBehaviourManager() : m_Buckets(kMemManager) {}

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (Bucket& bucket : m_Buckets)
    {
        DeleteManagerObject(bucket.active);
        DeleteManagerObject(bucket.pending);
    }
}

// Binary search. With orders -5, 0 and 10, looking for 0 gives position 1, 3 gives 2, and 20 gives
// 3, the size.
size_t BaseBehaviourManager::LowerBound(int executionOrder) const
{
    size_t low = 0;
    size_t high = m_Buckets.size();
    while (low < high)
    {
        const size_t middle = (low + high) / 2;
        if (m_Buckets[middle].executionOrder < executionOrder)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void BaseBehaviourManager::LinkIntoOrderList(BehaviourListNode& node, int executionOrder)
{
    size_t position = LowerBound(executionOrder);
    if (position == m_Buckets.size() || m_Buckets[position].executionOrder != executionOrder)
    {
        // The lists are allocated separately and the bucket holds pointers, so inserting a bucket
        // shifts the others without moving a list that nodes are linked into.
        Bucket bucket = {executionOrder, NewManagerObject<BehaviourList>(), NewManagerObject<BehaviourList>()};
        m_Buckets.insert(m_Buckets.begin() + position, bucket);
    }
    // A node sits in one list at a time, so registering again moves it to the end of the pending
    // list.
    node.RemoveFromList();
    m_Buckets[position].pending->push_back(node);
}

void BaseBehaviourManager::IntegrateLists()
{
    for (Bucket& bucket : m_Buckets)
        bucket.active->splice_back(*bucket.pending);
}

void BehaviourManager::Update()
{
    WalkBehaviours([](Behaviour& behaviour) { behaviour.Update(); });
}

void FixedBehaviourManager::Update()
{
    WalkBehaviours([](Behaviour& behaviour) { behaviour.FixedUpdate(); });
}

void LateBehaviourManager::Update()
{
    WalkBehaviours([](Behaviour& behaviour) { behaviour.LateUpdate(); });
}

BaseBehaviourManager& GetBehaviourManager()
{
    // Valid only between CreateBehaviourManagers and DestroyBehaviourManagers.
    return *s_UpdateManager;
}

BaseBehaviourManager& GetFixedBehaviourManager()
{
    return *s_FixedManager;
}

BaseBehaviourManager& GetLateBehaviourManager()
{
    return *s_LateManager;
}

void CreateBehaviourManagers()
{
    // An existing manager is kept, along with the behaviours registered in it.
    if (s_UpdateManager == nullptr)
        s_UpdateManager = NewManagerObject<BehaviourManager>();
    if (s_FixedManager == nullptr)
        s_FixedManager = NewManagerObject<FixedBehaviourManager>();
    if (s_LateManager == nullptr)
        s_LateManager = NewManagerObject<LateBehaviourManager>();
}

void DestroyBehaviourManagers()
{
    DeleteManagerObject(s_UpdateManager);
    DeleteManagerObject(s_FixedManager);
    DeleteManagerObject(s_LateManager);
}
