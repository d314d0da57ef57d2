#pragma once
// A behaviour that makes every renderer in its transform hierarchy sort as one unit against the rest of the
// scene. Renderers under an outermost active group carry that group's index and a running order inside it;
// a nested group takes one place in its parent's order and its own renderers follow that place. The manager
// keeps the registered groups (a group's index is its place in the list), re-sorts the groups marked dirty
// once a frame and publishes one record per outermost group, which the cameras copy for their render loops.

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Renderer;
class Transform;

class SortingGroup : public Behaviour
{
    ZORVA_DECLARE_OBJECT(SortingGroup, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    static constexpr uint32_t kNone = 0xFFFFF;
    // Renderers and groups one outermost group can order (12-bit orders, 0 unused).
    static constexpr int32_t kMaxSortedItems = 4095;

    SortingGroup(MemLabelId label, ObjectCreationMode mode);
    ~SortingGroup() override;

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void PrepareDestroy() override;
    void WillDestroyGameObject() override;

    int32_t GetSortingLayerID() const { return m_SortingLayerID; }
    // The layer's value follows from the tag manager's sorting layers; an unknown ID is refused.
    void SetSortingLayerID(int32_t id);
    int16_t GetSortingLayer() const { return m_SortingLayer; }
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int16_t order);
    // The layer value, then the order, as one unsigned key.
    uint32_t GetSortingKey() const;

    uint32_t GetIndex() const { return m_Index; }
    uint32_t GetParentGroupID() const { return m_ParentGroupID; }
    uint32_t GetOrderInParent() const { return m_OrderInParent; }
    bool IsDirty() const { return m_Dirty; }
    // Enabled, registered with the manager and given an index.
    bool IsActiveGroup() const;

    // Where the group stands after it was enabled, disabled or moved.
    void RefreshGroupMembership();
    // The nearest active group on the component's game object or above it.
    static SortingGroup* FindEnclosingSortingGroup(const Component& component);
    // Re-sorts the outermost active group that holds this one.
    void SortHierarchy();
    // Stamps this group's index (none when inactive) on the renderers below it, down to nested active groups.
    void AssignGroupToRenderers();
    // A renderer's sorting key changed: its group is re-sorted.
    static void UpdateRendererSortingGroup(Renderer& renderer);
    static void ClearRendererSortingGroup(Renderer& renderer);
    // Dirty and, when registered, on the manager's dirty list.
    void MarkDirty();
    // The manager's step for a group on the dirty list.
    void UpdateFromManager();

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    friend class SortingGroupManager;
    static uint32_t AssignSortingOrders(uint32_t next, uint32_t rootID, uint32_t groupID,
                                        const dynamic_array<Renderer*>& renderers,
                                        const dynamic_array<SortingGroup*>& groups);

    int32_t m_SortingLayerID = 0;
    int16_t m_SortingLayer = 0;
    int16_t m_SortingOrder = 0;

    bool m_Dirty = false;
    uint32_t m_ParentGroupID = kNone;
    uint32_t m_OrderInParent = 0;
    uint32_t m_Index = kNone;
    IntrusiveListNode<SortingGroup> m_DirtyNode;
};

class SortingGroupManager
{
public:
    SortingGroupManager();
    ~SortingGroupManager();
    SortingGroupManager(const SortingGroupManager&) = delete;
    SortingGroupManager& operator=(const SortingGroupManager&) = delete;

    void AddSortingGroup(SortingGroup& group);
    // The last group takes the removed one's index.
    void RemoveSortingGroup(SortingGroup& group);
    void MarkGroupDirty(uint32_t index);
    void LinkDirty(SortingGroup& group);
    // Once a frame: re-sorts the dirty groups and writes the records of the outermost ones.
    void Update();
    void CopySortingGroupData(dynamic_array<SortingGroupRecord>& out) const;

    size_t GetGroupCount() const { return m_Groups.size(); }
    SortingGroup* GetGroup(uint32_t index) const { return index < m_Groups.size() ? m_Groups[index] : nullptr; }

private:
    dynamic_array<SortingGroup*> m_Groups;
    dynamic_array<SortingGroupRecord> m_Records;
    IntrusiveList<SortingGroup> m_Dirty;
};

// Null before the class is initialised and after it is cleaned up.
SortingGroupManager* GetSortingGroupManagerPtr();
