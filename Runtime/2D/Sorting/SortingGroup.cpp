/*
 * Gives the renderers below a sorting group one shared group ID and consecutive orders, so that
 * they sort as a unit. A change to an active group or its hierarchy links the group into the
 * manager's dirty list, and the post-late-update callback sorts the outermost active group above
 * each linked one. A sort first gives renderers the ID of their nearest active group, then numbers
 * them depth-first while replacing that ID with the outermost one. IDs are indices into the
 * manager's array, so removing a group can renumber another. The manager then rebuilds one record
 * per group for others to copy.
 */
#include "Runtime/2D/Sorting/SortingGroup.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(SortingGroup, 210, kTypeNoFlags, &SortingGroup::InitializeClass, nullptr,
                                      &SortingGroup::CleanupClass)

namespace
{
namespace sorting_group
{
// Exists between InitializeClass and CleanupClass. Groups can be called outside that span, so
// users test it for null.
SortingGroupManager* s_Manager = nullptr;
// -1 means not registered. SetHierarchyInterest and CleanupClass skip negative handles, which
// covers a start without a dispatcher.
TransformHierarchyChangeSystemHandle s_ParentHierarchySystem = -1;
TransformHierarchyChangeSystemHandle s_ChildHierarchySystem = -1;

SortingGroup* GroupOf(const Transform* transform)
{
    GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    return go != nullptr ? go->QueryComponent<SortingGroup>() : nullptr;
}

Transform* TransformOf(const Component& component)
{
    GameObject* go = component.GetGameObjectPtr();
    return go != nullptr ? go->GetTransformPtr() : nullptr;
}

template <class Visit> void ForEachRenderer(GameObject& go, Visit visit)
{
    for (int c = 0; c < go.GetComponentCount(); ++c)
    {
        Component& component = go.GetComponentAtIndex(c);
        if (component.Is<Renderer>())
            visit(static_cast<Renderer&>(component));
    }
}

// Writes the same ID to every sorting entry of the renderer, which is why
// UpdateRendererSortingGroup can read entry 0 for all of them.
void SetRendererGroup(Renderer& renderer, uint32_t id)
{
    for (int32_t entry = 0; entry < renderer.GetSortingEntryCount(); ++entry)
        renderer.SetSortingGroupID(id, entry);
}

// Every group and renderer at and below the transform, in hierarchy pre-order, inactive ones included.
void CollectHierarchy(Transform& transform, dynamic_array<SortingGroup*>* groups, dynamic_array<Renderer*>* renderers)
{
    // Either list may be null to leave that kind out. An object adds itself before its children
    // are visited, and this order later decides ties between equal sorting keys.
    if (GameObject* go = transform.GetGameObjectPtr())
    {
        if (groups != nullptr)
            if (SortingGroup* group = go->QueryComponent<SortingGroup>())
                groups->push_back(group);
        if (renderers != nullptr)
            ForEachRenderer(*go, [&](Renderer& renderer) { renderers->push_back(&renderer); });
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CollectHierarchy(*transform.GetChild(i), groups, renderers);
}

// Interest is kept per transform, so it is switched on when the group joins the manager and off
// when it leaves. Without a transform or hierarchy there is nothing to switch.
void SetHierarchyInterest(SortingGroup& group, bool on)
{
    Transform* transform = TransformOf(group);
    if (transform == nullptr)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    for (TransformHierarchyChangeSystemHandle system : {s_ParentHierarchySystem, s_ChildHierarchySystem})
        if (system >= 0)
            TransformHierarchyChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, system, on);
}

void OnParentHierarchyChanged(const TransformAccess* accesses, uint32_t count)
{
    // A new parent can put the group under a different enclosing group, so its membership is
    // refreshed instead of just marking it. Transforms without a group are skipped.
    for (uint32_t i = 0; i < count; ++i)
        if (SortingGroup* group = GroupOf(accesses[i].hierarchy->mainThreadOnlyTransformPointers[accesses[i].index]))
            group->RefreshGroupMembership();
}

void OnChildHierarchyChanged(const TransformAccess* accesses, uint32_t count)
{
    // Children that came or went leave the group's own place unchanged, so a new sort of its
    // contents is enough.
    for (uint32_t i = 0; i < count; ++i)
        if (SortingGroup* group = GroupOf(accesses[i].hierarchy->mainThreadOnlyTransformPointers[accesses[i].index]))
            group->MarkDirty();
}

void UpdateSortingGroupsSystem()
{
    if (s_Manager != nullptr)
        s_Manager->Update();
}

// One thing to be ordered within a group: either a single entry of a renderer or a nested group.
// Exactly one of the two pointers is set, and `entry` has a meaning only with a renderer.
struct SortItem
{
    uint32_t key;
    Renderer* renderer;
    int32_t entry;
    SortingGroup* group;
};

// Compares the key alone, so ties stay equal and the stable sort can keep their collection order.
bool KeyLess(const SortItem& a, const SortItem& b)
{
    return a.key < b.key;
}
} // namespace sorting_group
} // namespace

using namespace sorting_group;

SortingGroupManager* GetSortingGroupManagerPtr()
{
    return s_Manager;
}

// ---- SortingGroup

SortingGroup::SortingGroup(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), m_DirtyNode(this) {}

SortingGroup::~SortingGroup() = default;

void SortingGroup::InitializeClass()
{
    s_Manager = ZORVA_NEW(SortingGroupManager, kMemManager)();
    GetPlayerLoopCallbacks().systems[kPlayerLoop_PostLateUpdate_SortingGroupsUpdate] = &UpdateSortingGroupsSystem;
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
    {
        s_ParentHierarchySystem = dispatch->RegisterSystem(
            "SortingGroup::kSystemParentHierarchy", TransformHierarchyChangeDispatch::kInterestedInParentHierarchy,
            &OnParentHierarchyChanged);
        s_ChildHierarchySystem = dispatch->RegisterSystem(
            "SortingGroup::kSystemChildHierarchy", TransformHierarchyChangeDispatch::kInterestedInChildHierarchy,
            &OnChildHierarchyChanged);
    }
}

void SortingGroup::CleanupClass()
{
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
    {
        if (s_ParentHierarchySystem >= 0)
            dispatch->UnregisterSystem(s_ParentHierarchySystem);
        if (s_ChildHierarchySystem >= 0)
            dispatch->UnregisterSystem(s_ChildHierarchySystem);
    }
    s_ParentHierarchySystem = s_ChildHierarchySystem = -1;
    GetPlayerLoopCallbacks().systems[kPlayerLoop_PostLateUpdate_SortingGroupsUpdate] = nullptr;
    ZORVA_DELETE(s_Manager, kMemManager);
    s_Manager = nullptr;
}

template <class TransferFunction> void SortingGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", MetaReferenceMember | MetaHideInEditor);
    transfer.Transfer(m_SortingLayer, "m_SortingLayer", MetaHideInEditor);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", MetaHideInEditor);
    transfer.Align();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(SortingGroup)

void SortingGroup::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (int(mode) == 0 || (int(mode) & 0x14) != 0)
        RefreshGroupMembership();
}

void SortingGroup::Reset()
{
    Super::Reset();
    m_SortingLayerID = 0;
    m_SortingLayer = 0;
    m_SortingOrder = 0;
    RefreshGroupMembership();
}

void SortingGroup::PrepareDestroy()
{
    Super::PrepareDestroy();
    // The index goes first: without it MarkDirty no longer links the group. The node is then
    // unlinked, since Update would otherwise reach a destroyed group through the list.
    if (s_Manager != nullptr && m_Index != kNone)
        s_Manager->RemoveSortingGroup(*this);
    m_DirtyNode.RemoveFromList();
}

void SortingGroup::WillDestroyGameObject()
{
    if (GetEnabled() && GetGameObjectPtr() != nullptr)
    {
        // Once disabled, the group fails IsActiveGroup, so the refresh takes its inactive path and
        // passes the renderers below on while the transform can still be reached.
        SetEnabled(false);
        RefreshGroupMembership();
    }
}

void SortingGroup::SetSortingLayerID(int32_t id)
{
    // An ID that does not resolve leaves the stored ID as it is and triggers no sort.
    if (!Renderer::SortingLayerValueFromID(id, GetInstanceID(), m_SortingLayer))
        return;
    m_SortingLayerID = id;
    RefreshGroupMembership();
}

void SortingGroup::SetSortingOrder(int16_t order)
{
    m_SortingOrder = order;
    RefreshGroupMembership();
}

// Packed the same way as a renderer's key, so AssignSortingOrders can compare groups and renderers
// directly.
uint32_t SortingGroup::GetSortingKey() const
{
    return Renderer::PackSortingKey(m_SortingLayer, m_SortingOrder);
}

// Needs an index as well as the enabled state: a group not yet added to the manager, or already
// removed, does not count as enclosing anything.
bool SortingGroup::IsActiveGroup() const
{
    return GetEnabled() && IsActiveAndEnabled() && m_Index != kNone;
}

void SortingGroup::MarkDirty()
{
    // The flag and the list link are separate. A sort of the outermost group clears the flags of
    // groups below it but leaves them linked, and UpdateFromManager then just unlinks those.
    m_Dirty = true;
    if (s_Manager != nullptr && m_Index != kNone)
        s_Manager->LinkDirty(*this);
}

void SortingGroup::AddToManager()
{
    if (s_Manager == nullptr)
        return;
    // Adding comes first because it assigns the index. Without one the refresh would treat the
    // group as inactive and clear its renderers.
    s_Manager->AddSortingGroup(*this);
    RefreshGroupMembership();
    SetHierarchyInterest(*this, true);
}

void SortingGroup::RemoveFromManager()
{
    if (s_Manager == nullptr)
        return;
    SetHierarchyInterest(*this, false);
    // The behaviour's added flag is already clear: the renderers below go to the enclosing group or none.
    RefreshGroupMembership();
    // Only after the refresh, which compares the parent IDs of nested groups with this group's
    // index. Removal resets that index.
    if (m_Index != kNone)
        s_Manager->RemoveSortingGroup(*this);
    m_DirtyNode.RemoveFromList();
}

SortingGroup* SortingGroup::FindEnclosingSortingGroup(const Component& component)
{
    // Starts at the component's own object, so an active group on the same object as a renderer
    // encloses it. Inactive groups are passed over and the search goes on upwards.
    for (Transform* at = TransformOf(component); at != nullptr; at = at->GetParent())
        if (SortingGroup* group = GroupOf(at))
            if (group->IsActiveGroup())
                return group;
    return nullptr;
}

void SortingGroup::RefreshGroupMembership()
{
    // An active nested group gets its parent ID back when the enclosing group's
    // AssignGroupToRenderers runs during the sort.
    m_ParentGroupID = kNone;
    if (IsActiveGroup())
    {
        MarkDirty();
        return;
    }
    if (SortingGroup* enclosing = FindEnclosingSortingGroup(*this))
        enclosing->MarkDirty();
    else if (Transform* transform = TransformOf(*this))
    {
        // Groups that sat directly in this one are outermost now.
        dynamic_array<SortingGroup*> groups(kMemTempAlloc);
        CollectHierarchy(*transform, &groups, nullptr);
        for (SortingGroup* group : groups)
            if (group != this && group->m_ParentGroupID == m_Index)
            {
                group->m_ParentGroupID = kNone;
                group->MarkDirty();
            }
    }
    // Reached only by an inactive group, so this clears the IDs of its renderers. If there is an
    // enclosing group, its sort, marked above, claims them again.
    AssignGroupToRenderers();
}

// Gives this group's ID to the renderers it holds directly, meaning those with no other active
// group in between, and records itself as parent of the nearest active groups below. An inactive
// group hands out kNone instead.
void SortingGroup::AssignGroupToRenderers()
{
    GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return;
    const uint32_t id = GetEnabled() && IsActiveAndEnabled() ? m_Index : kNone;
    ForEachRenderer(*go, [&](Renderer& renderer) { SetRendererGroup(renderer, id); });
    dynamic_array<Transform*> stack(kMemTempAlloc);
    // Pushed from last to first, so the stack yields children in hierarchy order.
    for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
        stack.push_back(transform->GetChild(i));
    while (!stack.empty())
    {
        Transform* child = stack.back();
        stack.pop_back();
        SortingGroup* nested = GroupOf(child);
        if (nested != nullptr && nested->IsActiveGroup())
        {
            // The walk stops here: everything below belongs to the nested group, which assigns its
            // own ID. An inactive nested group does not stop it, and its renderers are taken as
            // this group's own.
            nested->m_ParentGroupID = id;
            continue;
        }
        if (GameObject* childObject = child->GetGameObjectPtr())
            ForEachRenderer(*childObject, [&](Renderer& renderer) { SetRendererGroup(renderer, id); });
        for (int i = child->GetChildrenCount() - 1; i >= 0; --i)
            stack.push_back(child->GetChild(i));
    }
}

void SortingGroup::SortHierarchy()
{
    Transform* transform = TransformOf(*this);
    if (transform == nullptr)
        return;
    // The outermost active group holding this one is sorted instead.
    if (Transform* parent = transform->GetParent())
        if (SortingGroup* outer = FindEnclosingSortingGroup(*parent))
        {
            outer->SortHierarchy();
            return;
        }
    dynamic_array<SortingGroup*> groups(kMemTempAlloc);
    dynamic_array<Renderer*> renderers(kMemTempAlloc);
    CollectHierarchy(*transform, &groups, nullptr);
    // The last sort left the outermost ID on all renderers. This restores the nearest group's ID,
    // which AssignSortingOrders needs to tell the levels apart.
    for (SortingGroup* group : groups)
        if (group->IsActiveGroup())
        {
            group->AssignGroupToRenderers();
            group->m_Dirty = false;
        }
    CollectHierarchy(*transform, nullptr, &renderers);
    const size_t items = renderers.size() + groups.size();
    // Tested before any order is written, so a hierarchy over the limit does not end up half
    // numbered.
    if (items > size_t(kMaxSortedItems))
    {
        ErrorStringMsg("Number of renderers and sorting groups handled (%d) is greater than the limit (%d), Sorting "
                       "Group is disabled.",
                       int(items), kMaxSortedItems);
        return;
    }
    const uint32_t root = GetEnabled() && IsActiveAndEnabled() ? m_Index : kNone;
    AssignSortingOrders(1, root, m_Index, renderers, groups);
}

// Numbers one group's direct contents from `next` and returns the first unused number. A nested
// group takes a number itself, then its contents follow before the next sibling. With renderer A
// (key 10), group G (key 20) holding B and C, and renderer D (key 30), starting at 1: A gets 1, G
// 2, B 3, C 4, D 5, and 6 is returned.
uint32_t SortingGroup::AssignSortingOrders(uint32_t next, uint32_t rootID, uint32_t groupID,
                                           const dynamic_array<Renderer*>& renderers,
                                           const dynamic_array<SortingGroup*>& groups)
{
    dynamic_array<SortItem> items(kMemTempAlloc);
    // The items must be complete before the loop below writes anything, because it replaces the
    // IDs this test reads. With root 0 and nested group 2, the call for 2 picks its renderers by
    // ID 2 and then sets them to 0; the root's own list was gathered earlier and does not pick
    // them up twice.
    for (Renderer* renderer : renderers)
        for (int32_t entry = 0; entry < renderer->GetSortingEntryCount(); ++entry)
            if (renderer->GetSortingGroupID(entry) == groupID)
                items.push_back(SortItem{uint32_t(renderer->GetSortingData(entry)), renderer, entry, nullptr});
    for (SortingGroup* group : groups)
        if (group->m_ParentGroupID == groupID)
            items.push_back(SortItem{group->GetSortingKey(), nullptr, 0, group});
    // Equal keys keep the collection order: renderers first, each in hierarchy order.
    std::stable_sort(items.begin(), items.end(), &KeyLess);
    for (const SortItem& item : items)
    {
        if (item.group != nullptr)
        {
            SortingGroup& group = *item.group;
            // Orders are stored in 12 bits, so 4095 is the highest value that fits.
            group.m_OrderInParent = next & 0xFFFu;
            ++next;
            if (group.IsActiveGroup())
                next = AssignSortingOrders(next, rootID != kNone ? rootID : group.m_Index, group.m_Index, renderers,
                                           groups);
            group.m_Dirty = false;
        }
        else
        {
            item.renderer->SetSortingGroupID(rootID, item.entry);
            item.renderer->SetSortingGroupOrder(next & 0xFFFu, item.entry);
            ++next;
        }
    }
    return next;
}

void SortingGroup::UpdateRendererSortingGroup(Renderer& renderer)
{
    // Without any group no renderer can be in one: no hierarchy walk.
    if (s_Manager == nullptr || s_Manager->GetGroupCount() == 0)
    {
        ClearRendererSortingGroup(renderer);
        return;
    }
    // After a sort this is the outermost group's ID, so the group marked is the one that will be
    // sorted.
    const uint32_t id = renderer.GetSortingGroupID(0);
    if (id != kNone)
    {
        if (s_Manager != nullptr)
            s_Manager->MarkGroupDirty(id);
        return;
    }
    if (SortingGroup* enclosing = FindEnclosingSortingGroup(renderer))
        enclosing->MarkDirty();
    else
        ClearRendererSortingGroup(renderer);
}

void SortingGroup::ClearRendererSortingGroup(Renderer& renderer)
{
    SetRendererGroup(renderer, kNone);
}

void SortingGroup::UpdateFromManager()
{
    if (m_Dirty)
        SortHierarchy();
    m_DirtyNode.RemoveFromList();
}

// ---- SortingGroupManager

SortingGroupManager::SortingGroupManager() : m_Groups(kMemDynamicArray), m_Records(kMemDynamicArray) {}

SortingGroupManager::~SortingGroupManager()
{
    // Unlinks the nodes, which live inside the groups, and clears the indices, so groups that
    // outlive the manager keep no reference into it.
    while (!m_Dirty.empty())
        m_Dirty.front()->RemoveFromList();
    for (SortingGroup* group : m_Groups)
        group->m_Index = SortingGroup::kNone;
}

void SortingGroupManager::AddSortingGroup(SortingGroup& group)
{
    group.m_Index = uint32_t(m_Groups.size());
    m_Groups.push_back(&group);
}

void SortingGroupManager::RemoveSortingGroup(SortingGroup& group)
{
    const uint32_t index = group.m_Index;
    if (index != SortingGroup::kNone && index < m_Groups.size())
    {
        // The last group fills the gap, which keeps removal cheap and the indices dense. With A,
        // B, C at 0, 1, 2, removing A moves C to 0. Removing the last group moves nothing.
        SortingGroup* moved = m_Groups.back();
        m_Groups[index] = moved;
        m_Groups.pop_back();
        if (moved != &group)
        {
            moved->m_Index = index;
            if (moved->IsActiveGroup())
            {
                // Renderers and nested groups below still carry the old index, which is now past
                // the end or will go to the next group added. They are rewritten at once, and the
                // sort later restores the outermost ID.
                moved->AssignGroupToRenderers();
                moved->MarkDirty();
            }
        }
    }
    group.m_Index = SortingGroup::kNone;
}

void SortingGroupManager::MarkGroupDirty(uint32_t index)
{
    // Indices past the end are ignored.
    if (index < m_Groups.size())
        m_Groups[index]->MarkDirty();
}

void SortingGroupManager::LinkDirty(SortingGroup& group)
{
    if (!group.m_DirtyNode.IsInList())
        m_Dirty.push_back(group.m_DirtyNode);
}

void SortingGroupManager::Update()
{
    // Without groups there is nothing to sort, and no record of a group that went stays for the cameras.
    if (m_Groups.empty())
    {
        m_Records.clear();
        return;
    }
    for (IntrusiveListNode<SortingGroup>* node = m_Dirty.front(); node != nullptr && node != m_Dirty.end();)
    {
        // Fetched before the call, because UpdateFromManager takes the node out of the list.
        IntrusiveListNode<SortingGroup>* next = node->GetNext();
        node->GetData()->UpdateFromManager();
        node = next;
    }
    // Nested groups get an empty record: no renderer refers to them, since renderers carry the outermost ID.
    const SortingGroupRecord empty = {AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), 0};
    m_Records.resize_initialized(m_Groups.size(), empty);
    // Record i belongs to the group with index i, the ID its renderers carry. All records are
    // rebuilt on each update, not just those of sorted groups, since a group can move without
    // being marked dirty.
    for (size_t i = 0; i < m_Groups.size(); ++i)
    {
        SortingGroup& group = *m_Groups[i];
        if (group.m_ParentGroupID != SortingGroup::kNone)
        {
            m_Records[i] = empty;
            continue;
        }
        Transform* transform = TransformOf(group);
        const Vector3f centre = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
        m_Records[i] = SortingGroupRecord{AABB(centre, Vector3f(1, 1, 1)), group.GetSortingKey()};
    }
}

void SortingGroupManager::CopySortingGroupData(dynamic_array<SortingGroupRecord>& out) const
{
    out.assign(m_Records.begin(), m_Records.end());
}
