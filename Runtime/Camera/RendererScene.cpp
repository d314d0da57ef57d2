/*
 * Keeps nodes, bounds and visibility states in three parallel arrays, so appending, moving and
 * swapping touch the same index in all three. Unlocked additions and removals take effect at once;
 * locked ones wait in two lists until EndFrame or ApplyPendingChanges replays them. The
 * afterCulling callback marks the nodes that were seen, and EndFrame compares those marks with the
 * previous frame's. Binding occlusion data reorders the arrays so that the static range fills the
 * front, and unbinding makes the whole array dynamic again.
 */
#include "Runtime/Camera/RendererScene.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/OcclusionCullingData.h"
#include "Runtime/Camera/OcclusionCullingSettings.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>
#include <utility>

MessageIdentifier kOnWillRenderObject("OnWillRenderObject", MessageIdentifier::kSendToScripts |
                                                                MessageIdentifier::kDontSendToDisabled |
                                                                MessageIdentifier::kUseNotificationMask);

namespace
{
RuntimeStatic<RendererScene> s_RendererScene(kMemRenderer, 16, "Rendering", "RendererScene");

// Nodes of the main arrays always belong to renderer components.
Renderer* AsRenderer(BaseRenderer* renderer)
{
    return static_cast<Renderer*>(renderer);
}
} // namespace

RendererScene& GetRendererScene()
{
    return *s_RendererScene.Get();
}

RendererScene::RendererScene(MemLabelId label)
    : m_Intermediate(label), m_PendingAdditions(label), m_PendingRemovals(label), m_Nodes(label), m_Bounds(label),
      m_States(label)
{
    // The callback gets this pointer back as its first argument; the destructor unregisters with
    // the same pair.
    GetModuleCallbackRecord().afterCulling.Register(&NotifyVisibleCallback, this);
}

RendererScene::~RendererScene()
{
    // Unbinding may move nodes and write new handles into their renderers, so renderers still
    // registered here must be alive at this point.
    ClearIntermediateRenderers();
    UnbindOcclusionData();
    GetModuleCallbackRecord().afterCulling.Unregister(&NotifyVisibleCallback, this);
}

void RendererScene::NotifyVisibleCallback(const void* scene, const CullingOutput& output, const SceneRange*)
{
    static_cast<RendererScene*>(const_cast<void*>(scene))->NotifyVisible(output);
}

// Does not look at the lock and does not tell the renderer its handle; the caller has to store the
// returned one. A null renderer makes a placeholder.
SceneHandle RendererScene::AddNode(BaseRenderer* renderer, uint32_t layer)
{
    const SceneHandle handle = SceneHandle(m_Nodes.size());
    SceneNode node;
    node.renderer = renderer;
    node.layer = layer;
    // The mask keeps the shift below kRendererTypeCount, which works only while that count is a
    // power of two. Bits are added but not cleared when nodes go.
    if (renderer != nullptr)
        m_RendererTypesAdded |= 1u << (renderer->GetRendererType() & (kRendererTypeCount - 1));
    m_Nodes.push_back(node);
    m_Bounds.push_back(AABB::zero);
    m_States.push_back(0);
    return handle;
}

SceneHandle RendererScene::AddRenderer(Renderer& renderer)
{
    if (!IsLocked())
        return AddNode(&renderer, uint32_t(renderer.GetLayer()));

    // A renderer has at most one waiting entry, so a repeated request reuses the one found here.
    PendingAddition* entry = nullptr;
    for (PendingAddition& pending : m_PendingAdditions)
    {
        if (pending.renderer == &renderer)
            entry = &pending;
    }
    if (entry == nullptr)
    {
        m_PendingAdditions.push_back(PendingAddition{&renderer, 1});
        entry = &m_PendingAdditions[m_PendingAdditions.size() - 1];
    }
    entry->renderer = &renderer;
    entry->normal = 1;
    // A renderer removed and added again under one lock still owns its old node. Its entry gets 0,
    // so that ApplyPendingAddRemove takes the old node out before the renderer is asked for its
    // state again.
    for (SceneHandle removed : m_PendingRemovals)
    {
        if (m_Nodes[size_t(removed)].renderer == &renderer)
            entry->normal = 0;
    }
    return kInvalidSceneHandle;
}

BaseRenderer* RendererScene::RemoveRenderer(SceneHandle handle)
{
    if (handle < 0 || size_t(handle) >= m_Nodes.size())
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    if (!IsLocked())
        return RemoveNodeNow(handle);

    // A waiting addition of a renderer that still stores this handle is cancelled, since the
    // removal is the later request.
    for (PendingAddition& pending : m_PendingAdditions)
    {
        if (pending.renderer != nullptr && pending.renderer->GetSceneHandle() == handle)
        {
            pending.renderer = nullptr;
            break;
        }
    }
    SceneNode& node = m_Nodes[size_t(handle)];
    node.flags |= kSceneNodePendingRemoval;
    // A handle may be listed only once: removing it a second time would take out whichever node
    // had moved into its place.
    if (std::find(m_PendingRemovals.begin(), m_PendingRemovals.end(), handle) == m_PendingRemovals.end())
        m_PendingRemovals.push_back(handle);
    return node.renderer;
}

// Overwrites the target slot and leaves the source slot as it was; RemoveNodeNow cuts that one off
// afterwards.
void RendererScene::MoveNode(size_t from, size_t to)
{
    m_Nodes[to] = m_Nodes[from];
    m_Bounds[to] = m_Bounds[from];
    m_States[to] = m_States[from];
    if (m_Nodes[to].renderer != nullptr)
        AsRenderer(m_Nodes[to].renderer)->SetSceneHandle(SceneHandle(to));
}

// Expects a valid handle and does not reset the one stored in the removed renderer. With 10 nodes
// of which 4 are static, removing 6 moves node 9 to 6 and leaves 9 nodes, while removing 2 only
// empties slot 2 and leaves 10.
BaseRenderer* RendererScene::RemoveNodeNow(SceneHandle handle)
{
    const size_t index = size_t(handle);
    BaseRenderer* removed = m_Nodes[index].renderer;
    if (index < m_StaticNodeCount)
    {
        // Static nodes keep their indices for the occlusion data.
        m_States[index] = 0;
        m_Nodes[index].renderer = nullptr;
        return removed;
    }
    // The former last node takes the place, so the removed one never stays behind whatever the last holds.
    const size_t last = m_Nodes.size() - 1;
    if (index != last)
        MoveNode(last, index);
    m_Nodes.resize_uninitialized(last);
    m_Bounds.resize_uninitialized(last);
    m_States.resize_uninitialized(last);
    // The mark flag covers the whole scene, so it can be dropped only when no node is left that
    // might carry the mark.
    if (last == 0)
        m_WillRenderObjectMarked = false;
    return removed;
}

// The entry is emptied rather than erased, so the index loops in ApplyPendingAddRemove stay valid
// if this is called while they run.
void RendererScene::RemovePendingAddition(Renderer& renderer)
{
    for (PendingAddition& pending : m_PendingAdditions)
    {
        if (pending.renderer == &renderer)
        {
            pending.renderer = nullptr;
            return;
        }
    }
}

// Locks nest by counting, so each true needs a matching false. NotifyVisible inside an outer lock
// takes the count from 1 to 2 and back to 1, and the scene stays locked.
void RendererScene::SetLocked(bool locked)
{
    const int32_t delta = locked ? 1 : -1;
    m_LockCount += delta;
    m_Intermediate.AddLock(delta);
}

void RendererScene::ApplyPendingChanges()
{
    // Waiting removals name nodes by handle, so they have to be done before binding reorders the
    // nodes.
    ApplyPendingAddRemove();
    if (m_OcclusionRebindRequested)
    {
        m_OcclusionRebindRequested = false;
        BindOcclusionData();
    }
}

// Call this unlocked: under a lock AddRenderer would only queue again, and the final clear would
// drop that entry. Additions whose old node is not waiting for removal go first, then the
// removals, then the additions that depended on them.
void RendererScene::ApplyPendingAddRemove()
{
    // Entries are read by index: a renderer asked to re-evaluate may change others' entries.
    for (size_t i = 0; i < m_PendingAdditions.size(); ++i)
    {
        if (m_PendingAdditions[i].normal == 1 && m_PendingAdditions[i].renderer != nullptr)
            m_PendingAdditions[i].renderer->ApplySceneState();
    }
    // From the largest handle down: swapping with the last node never moves a node still to be removed.
    std::sort(m_PendingRemovals.begin(), m_PendingRemovals.end());
    // With 10 nodes and removals 2 and 9, node 9 is cut off first and then node 8 moves to 2. In
    // the other order node 9 would move to 2, and handle 9 would lie past the end.
    for (size_t i = m_PendingRemovals.size(); i-- > 0;)
        RemoveNodeNow(m_PendingRemovals[i]);
    m_PendingRemovals.clear();
    for (size_t i = 0; i < m_PendingAdditions.size(); ++i)
    {
        if (m_PendingAdditions[i].normal == 0 && m_PendingAdditions[i].renderer != nullptr)
            m_PendingAdditions[i].renderer->ApplySceneState();
    }
    m_PendingAdditions.clear();
}

void RendererScene::NotifyVisible(const CullingOutput& output)
{
    // Only the visible nodes are visited, in node order (the lists are ascending, the static range first): each
    // is marked, and told it became visible the first time it is seen in a frame it follows unseen.
    const size_t count = m_Nodes.size();
    // Keeps the array pointers taken below valid while BecameVisible runs, because AddRenderer and
    // RemoveRenderer then only queue.
    SetLocked(true);
    const auto mark = [&](int32_t list, size_t offset)
    {
        if (list >= output.totalVisibleListsCount)
            return;
        // Read once: the byte stores below may alias anything, and a handler may not add or remove nodes
        // while the scene is locked.
        const int32_t* indices = output.visible[list].indices;
        const int32_t size = output.visible[list].size;
        uint8_t* states = m_States.data();
        const SceneNode* nodes = m_Nodes.data();
        for (int32_t i = 0; i < size; ++i)
        {
            // Dynamic lists count from the start of their range: with 100 static nodes, dynamic
            // index 5 is node 105.
            const size_t index = size_t(indices[i]) + offset;
            if (index >= count)
                continue;
            // Only a node unseen last frame and not yet notified gives exactly 1 here. A node seen
            // last frame gives 3, and one already notified through another camera gives 5; both
            // are just stored.
            const uint8_t state = uint8_t(states[index] | kVisibleThisFrame);
            if (state != kVisibleThisFrame || nodes[index].renderer == nullptr)
            {
                states[index] = state;
                continue;
            }
            // The sent bit is stored before the call, so a nested notification would not tell the
            // renderer twice.
            states[index] = uint8_t(state | kBecameVisibleSent);
            AsRenderer(nodes[index].renderer)->BecameVisible();
        }
    };
    mark(kSceneRangeStatic, 0);
    mark(kSceneRangeDynamic, m_StaticNodeCount);
    SetLocked(false);
}

void RendererScene::EndFrame()
{
    SetLocked(true);
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        // Exactly 2 means seen last frame and not in this one; a node seen in both holds 3 and
        // stays visible.
        if (m_States[i] == kVisibleLastFrame && m_Nodes[i].renderer != nullptr)
            AsRenderer(m_Nodes[i].renderer)->BecameInvisible();
    }
    // Ageing turns 5 and 3 into 2 and a bare 2 into 0, which also drops the sent bit for the next
    // frame.
    for (uint8_t& state : m_States)
        state = (state & kVisibleThisFrame) != 0 ? kVisibleLastFrame : 0;
    SetLocked(false);
    ApplyPendingAddRemove();
}

// Visibility state and rebindTarget travel with the node, so reordering neither repeats a
// notification nor loses a target.
void RendererScene::SwapNodes(size_t a, size_t b)
{
    std::swap(m_Nodes[a], m_Nodes[b]);
    std::swap(m_Bounds[a], m_Bounds[b]);
    std::swap(m_States[a], m_States[b]);
    for (size_t index : {a, b})
    {
        if (m_Nodes[index].renderer != nullptr)
            AsRenderer(m_Nodes[index].renderer)->SetSceneHandle(SceneHandle(index));
    }
}

void RendererScene::BindStaticRenderers(const void* occlusionData, Renderer* const* renderersByObject, size_t count)
{
    // Has to come before any handle is read, since dropping old placeholders moves nodes, and
    // before the pointer is set, since it clears that pointer.
    UnbindOcclusionData();
    m_OcclusionData = occlusionData;
    for (size_t i = 0; i < count; ++i)
    {
        Renderer* renderer = renderersByObject[i];
        SceneHandle handle = renderer != nullptr ? renderer->GetSceneHandle() : kInvalidSceneHandle;
        // A renderer that is not in the scene, or listed twice, gets a placeholder.
        if (handle < 0 || size_t(handle) >= m_Nodes.size() || m_Nodes[size_t(handle)].renderer != renderer ||
            m_Nodes[size_t(handle)].rebindTarget != -1)
            handle = AddNode(nullptr, 0);
        m_Nodes[size_t(handle)].rebindTarget = int32_t(i);
    }
    // Every node with a target ends at it; targets are distinct and below count.
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        // Each swap puts one node in its final place, so the loop ends. Targets 2, 0, 1 become 1,
        // 0, 2 and then 0, 1, 2.
        while (m_Nodes[i].rebindTarget != -1 && size_t(m_Nodes[i].rebindTarget) != i)
            SwapNodes(i, size_t(m_Nodes[i].rebindTarget));
    }
    m_StaticNodeCount = count;
}

void RendererScene::BindOcclusionData()
{
    UnbindOcclusionData();
    IUmbra* umbra = GetIUmbra();
    OcclusionCullingSettings* current = GetOcclusionCullingSettingsPtr();
    OcclusionCullingData* data = current != nullptr ? current->GetOcclusionCullingData() : nullptr;
    const umbra::Tome* tome = data != nullptr ? data->GetTome() : nullptr;
    if (umbra == nullptr || tome == nullptr)
        return;

    // Each sharing scene's static renderers stand at its offset in the data's numbering; a later scene's entry
    // replaces an earlier one's. Looked up per object, so that offsets from the file never size a table.
    dynamic_array<OcclusionCullingSettings*> sharing(kMemTempAlloc);
    GetOcclusionCullingSettingsOf(*data, sharing);
    dynamic_array<const OcclusionScene*> scenes(kMemTempAlloc);
    // Runs parallel to sharing; an entry may be null, which the loop below checks.
    for (OcclusionCullingSettings* settings : sharing)
        scenes.push_back(data->FindScene(settings->GetSceneGUID()));
    const int64_t staticCount = data->GetStaticRendererCount();
    const int32_t objectCount = umbra->GetStaticObjectCount(tome);
    // An object whose renderer is missing (not loaded, not in the scene, outside every scene) gets a placeholder.
    dynamic_array<Renderer*> byObject(kMemTempAlloc);
    byObject.resize_initialized(size_t(objectCount), nullptr);
    for (int32_t i = 0; i < objectCount; ++i)
    {
        const int64_t j = umbra->GetObjectUserIndex(tome, i);
        if (j < 0 || j >= staticCount)
            continue;
        InstanceID id = kInstanceIDNone;
        for (size_t s = 0; s < sharing.size(); ++s)
        {
            const dynamic_array<PPtr<Renderer>>& renderers = sharing[s]->GetStaticRenderers();
            // With indexRenderers 100 and 30 renderers, user index 112 selects entry 12, while 130
            // belongs to no renderer of this scene.
            if (scenes[s] != nullptr && j >= scenes[s]->indexRenderers &&
                j - scenes[s]->indexRenderers < int64_t(renderers.size()))
                id = renderers[size_t(j - scenes[s]->indexRenderers)].GetInstanceID();
        }
        byObject[size_t(i)] = object_cast<Renderer>(Object::IDToPointer(id));
    }
    BindStaticRenderers(tome, byObject.data(), byObject.size());
    // Created only after BindStaticRenderers, whose own unbinding would free the buffer again.
    m_GateStates = umbra->CreateGateStates(tome);
}

void RendererScene::UnbindOcclusionData()
{
    m_OcclusionData = nullptr;
    if (m_GateStates != nullptr)
        ZORVA_FREE(kMemCulling, m_GateStates);
    m_GateStates = nullptr;
    OcclusionPortal::ResetPortalIndices();
    // Must be zero before the loop below: RemoveNodeNow would otherwise treat a placeholder as
    // static, leave it in place, and the loop would never advance.
    m_StaticNodeCount = 0;
    for (SceneNode& node : m_Nodes)
        node.rebindTarget = -1;
    // Placeholders go; the node that takes an index is examined again.
    for (size_t i = 0; i < m_Nodes.size();)
    {
        if (m_Nodes[i].renderer == nullptr)
            RemoveNodeNow(SceneHandle(i));
        else
            ++i;
    }
}

// The old data pointer is dropped at once rather than at the rebind. Several requests before the
// next ApplyPendingChanges lead to a single bind.
void RendererScene::RequestOcclusionRebind()
{
    UnbindOcclusionData();
    m_OcclusionRebindRequested = true;
}

// The ranges point straight into the arrays, so they hold only until nodes are added, removed or
// reordered. With nothing bound the static range is empty and the dynamic one covers all nodes.
void RendererScene::GetSceneRanges(SceneRange ranges[3]) const
{
    ranges[kSceneRangeStatic] = SceneRange{m_Bounds.data(), m_Nodes.data(), m_StaticNodeCount};
    ranges[kSceneRangeDynamic] = SceneRange{GetDynamicBounds(), GetDynamicNodes(), GetDynamicNodeCount()};
    ranges[kSceneRangeIntermediate] =
        SceneRange{m_Intermediate.GetBounds(), m_Intermediate.GetNodes(), m_Intermediate.GetCount()};
}
