#pragma once
// Per-frame lists of behaviours, ordered by execution order (ascending), each order keeping its
// behaviours in registration order. A walk calls every behaviour integrated before it at most once;
// behaviours removed during the walk are not called, behaviours registered during the walk wait in the
// pending list for the next walk. The lists are intrusive: registration and the walk allocate nothing
// except the first registration at a new execution order.

#include <cstdint>

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Utilities/dynamic_array.h"

class Behaviour;

typedef IntrusiveListNode<Behaviour> BehaviourListNode;

class BaseBehaviourManager
{
public:
    typedef IntrusiveList<Behaviour> BehaviourList;

    BaseBehaviourManager();
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    // Walks the lists once, calling this manager's behaviour slot.
    virtual void Update() = 0;

    // Appends the node to the pending list of its execution order, unlinking it first.
    void LinkIntoOrderList(BehaviourListNode& node, int executionOrder);
    void UnlinkFromList(BehaviourListNode& node) { node.RemoveFromList(); }
    // Moves every pending list onto the end of its active list.
    void IntegrateLists();

protected:
    template <class Call> void WalkBehaviours(Call call);

    struct Bucket
    {
        int executionOrder;
        BehaviourList* active;
        BehaviourList* pending;
    };

    // Position of the first bucket whose order is not below the given one.
    size_t LowerBound(int executionOrder) const;

    dynamic_array<Bucket> m_Buckets;
};

template <class Call> void BaseBehaviourManager::WalkBehaviours(Call call)
{
    IntegrateLists();

    // Buckets may be added during the walk (a behaviour registers at a new order), so the next bucket is
    // found by order each time rather than by position.
    for (size_t position = 0; position < m_Buckets.size();)
    {
        const Bucket bucket = m_Buckets[position];
        BehaviourList walkList;
        walkList.splice_back(*bucket.active);
        while (BehaviourListNode* node = walkList.front())
        {
            bucket.active->push_back(*node);
            call(*node->GetData());
        }
        position = LowerBound(bucket.executionOrder) + 1;
    }
}

// The Update, FixedUpdate and LateUpdate lists.
class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

BaseBehaviourManager& GetBehaviourManager();
BaseBehaviourManager& GetFixedBehaviourManager();
BaseBehaviourManager& GetLateBehaviourManager();

void CreateBehaviourManagers();
void DestroyBehaviourManagers();
