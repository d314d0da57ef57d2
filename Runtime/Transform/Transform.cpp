/*
 * Maintains the parent and child links of transforms together with the block that stores the live
 * values of a whole tree. Each transform points into its block with m_Hierarchy and m_Index; the
 * root is element 0 and the used list runs in pre-order. The serialized position, rotation and
 * scale are a second copy, moved in and out by ApplySerializedTRS and SyncSerializedTRS. Code that
 * touches a block first completes its fence, and operations that replace a block repoint the
 * transforms before destroying the old one, so a block pointer must not be kept across them.
 */
#include "Runtime/Transform/Transform.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/LogAssert.h"

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(Transform, 4, kTypeNoFlags, &Transform::InitializeClass, nullptr,
                                      &Transform::CleanupClass)

MessageIdentifier kBeforeTransformParentChanged("OnBeforeTransformParentChanged", MessageIdentifier::kSendToScripts);
MessageIdentifier kTransformParentChanged("OnTransformParentChanged", MessageIdentifier::kSendToScripts);
MessageIdentifier kTransformChildrenChanged("OnTransformChildrenChanged", MessageIdentifier::kSendToScripts);

namespace
{
// Bit position of the has-changed flag in the per-element system masks, or -1 while no system is
// registered. It is used as a shift count, so it has to be tested for being negative first.
TransformChangeSystemHandle s_HasChangedSystem = -1;

const uint32_t kTRSKinds = TransformChangeDispatch::KindBit(TransformChangeDispatch::kTranslation) |
                           TransformChangeDispatch::KindBit(TransformChangeDispatch::kRotation) |
                           TransformChangeDispatch::KindBit(TransformChangeDispatch::kScale);

// The flag picks the direction of the report: down through the subtree for a change that affects
// everything below, or up through the parents when something beneath them changed. Nothing happens
// while no dispatcher exists.
void ReportHierarchyChange(TransformHierarchy& h, uint32_t index, uint32_t kinds, bool withChildren)
{
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
    {
        if (withChildren)
            dispatch->DispatchSelfAndAllChildren(h, index, kinds);
        else
            dispatch->DispatchSelfAndParents(h, index, kinds);
    }
}

// A rebuilt or resized block is a new object, so the code that replaces one queues the replacement
// through here.
void QueueBlock(TransformHierarchy& h)
{
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
        dispatch->QueueHierarchy(h);
}

// A transform can exist without a game object, in which case there is nobody to notify.
void SendToGameObject(Transform* transform, const MessageIdentifier& message)
{
    if (transform == nullptr || transform->GetGameObjectPtr() == nullptr)
        return;
    MessageData data;
    transform->GetGameObjectPtr()->SendMessage(message, data);
}
} // namespace

// Block building, kept in one place so that rebuilding and its recursion share the running state.
struct TransformBuild
{
    TransformHierarchy* block;
    // Next element to hand out, and so also the number filled so far.
    uint32_t next;

    // Includes t itself, so a lone transform gives 1. The child lists must not contain null
    // entries.
    static uint32_t CountTree(const Transform& t)
    {
        uint32_t n = 1;
        for (Transform* child : t.m_Children)
            n += CountTree(*child);
        return n;
    }

    // Numbers the tree in pre-order, parent before children. For a root with children A and B,
    // where A has a child A1, the indices are root 0, A 1, A1 2 and B 3. The parent's index is
    // therefore known when its children are filled.
    void Fill(Transform& t, int32_t parentIndex)
    {
        const uint32_t index = next++;
        TransformHierarchy& h = *block;
        h.parentIndices[index] = parentIndex;
        h.mainThreadOnlyTransformPointers[index] = &t;
        if (t.m_Hierarchy != nullptr)
        {
            // The live values are in the old block and the serialized fields may be out of date,
            // so an element that already has a block is copied from there. The old location has to
            // be read before m_Hierarchy and m_Index are switched below.
            const TransformHierarchy& old = *t.m_Hierarchy;
            const uint32_t o = t.m_Index;
            h.localTRS[index] = old.localTRS[o];
            h.transformType[index] = old.transformType[o];
            h.systemChanged[index] = old.systemChanged[o];
            h.systemInterested[index] = old.systemInterested[o];
            h.hierarchySystemInterested[index] = old.hierarchySystemInterested[o];
            t.m_Hierarchy = block;
            t.m_Index = index;
        }
        else
        {
            // Both must be set before ApplySerializedTRS, which writes through them and does
            // nothing without a block.
            t.m_Hierarchy = block;
            t.m_Index = index;
            t.ApplySerializedTRS();
            // A transform entering a block for the first time starts out flagged as changed. The
            // test avoids a shift by -1.
            const uint64_t hasChanged = s_HasChangedSystem >= 0 ? uint64_t(1) << s_HasChangedSystem : 0;
            h.systemChanged[index] = hasChanged;
            h.systemInterested[index] = hasChanged;
            h.hierarchySystemInterested[index] = 0;
            if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
                dispatch->RefreshInterestForType(h, index);
            if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
                dispatch->RefreshInterestForType(h, index);
        }
        // The block-wide masks gather the bits of its elements, so a bit set on an element must
        // also be set here.
        h.combinedSystemChanged |= h.systemChanged[index];
        h.combinedSystemInterest |= h.systemInterested[index];
        for (Transform* child : t.m_Children)
            Fill(*child, static_cast<int32_t>(index));
        // Can be computed only after the children have advanced the counter. In the example above,
        // A has index 1 and the counter stands at 3 after A1, which gives 2: A and A1.
        h.deepChildCount[index] = next - index;
    }
};

// Class set-up ---------------------------------------------------------------------------------------------

void Transform::InitializeClass()
{
    // These two messages keep the interest masks in step with the components on the game object.
    RegisterMessageCallback<&Transform::OnDidAddComponent>(kDidAddComponent);
    RegisterMessageCallback<&Transform::OnDidRemoveComponent>(kDidRemoveComponent);
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
    {
        s_HasChangedSystem =
            dispatch->RegisterSystemForType("gHasChangedDeprecatedSystem", TypeOf<Transform>(), kTRSKinds);
        dispatch->SetSystemNotQueued(s_HasChangedSystem);
    }
}

void Transform::CleanupClass()
{
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
        dispatch->UnregisterSystem(s_HasChangedSystem);
    // From here on GetHasChanged answers false and SetHasChanged does nothing.
    s_HasChangedSystem = -1;
}

int32_t Transform::GetHasChangedSystem()
{
    return s_HasChangedSystem;
}

// Life cycle -------------------------------------------------------------------------------------------------

Transform::Transform(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), m_Hierarchy(nullptr), m_Index(0), m_LocalRotation(Quaternionf::identity()),
      m_LocalPosition(Vector3f::zero), m_LocalScale(Vector3f::one), m_Children(label), m_Father(nullptr),
      m_SceneRootNode(this), m_RootScene(nullptr)
{
}

// Cuts only the links to father and children; the block is dealt with earlier, in PrepareDestroy.
// A child's father link is cleared only if it still names this transform, so a child that has
// moved elsewhere keeps its new father.
Transform::~Transform()
{
    NoteStructureChange();
    // Links that survive destruction (a transform destroyed without its children) are cut here.
    if (m_Father != nullptr)
        RemoveFromParentChildren();
    // A list read from a file may hold references that resolved to nothing.
    for (Transform* child : m_Children)
        if (child != nullptr && child->m_Father == this)
            child->m_Father = nullptr;
}

// Changes just the serialized copy. The block keeps its live values until ApplySerializedTRS runs,
// for example in AwakeFromLoad.
void Transform::Reset()
{
    Super::Reset();
    m_LocalRotation = Quaternionf::identity();
    m_LocalPosition = Vector3f::zero;
    m_LocalScale = Vector3f::one;
}

// Makes sure the transform has a block, lists a root in a scene and, in the default mode only,
// copies the serialized values over the live ones. Other modes leave the values of an existing
// block as they are.
void Transform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_Hierarchy == nullptr)
        RebuildTransformHierarchy();
    // A new or loaded root joins the scene being loaded, or else the active scene.
    if (m_Father == nullptr && !m_SceneRootNode.IsInList() && !IsPersistent())
        if (RuntimeSceneManager* scenes = GetSceneManagerPtr())
        {
            ZorvaScene* scene = scenes->GetIntegratingScene();
            if (scene == nullptr)
                scene = scenes->GetActiveScene();
            if (scene != nullptr)
                scene->AddRootToScene(*this);
        }
    // Taken only now because RebuildTransformHierarchy above may just have assigned the block.
    TransformHierarchy& h = *m_Hierarchy;
    CompleteFenceAndClear(h);
    if (mode == kDefaultAwakeFromLoad)
    {
        ApplySerializedTRS();
        // Descendants are marked as well, since their world values depend on this transform. The
        // two masks differ only in systemOwnChangeMask, which is part of the first.
        const uint64_t trs = h.systemTranslationMask | h.systemRotationMask | h.systemScaleMask;
        MarkSelfAndDescendants(h, m_Index, trs | h.systemOwnChangeMask, trs);
        QueueBlock(h);
    }
}

// A child first leaves its tree through DetachForDestroy, which clears its block pointer, so it
// returns halfway. Only a root that still has a block goes on to take the block down.
void Transform::PrepareDestroy()
{
    Super::PrepareDestroy();
    // The destruction path detaches a child before its destruction; one that was not detached leaves its
    // tree here, so that the tree's block never keeps a destroyed transform.
    if (m_Hierarchy != nullptr && m_Father != nullptr)
        DetachForDestroy();
    // A root that gained a parent is still listed by its scene until its reparenting ends; a handler of
    // the reparenting messages may destroy it before then.
    if (m_Father == nullptr || m_SceneRootNode.IsInList())
        ZorvaScene::RemoveRootFromScene(*this);
    if (m_Hierarchy == nullptr)
        return;
    TransformHierarchy* h = m_Hierarchy;
    CompleteFenceAndClear(*h);
    // Reported while the elements still point to their transforms; DetachRun clears those
    // pointers.
    ReportHierarchyChange(*h, 0, TransformHierarchyChangeDispatch::kInterestedInDestroy, true);
    // Descendants lose their block pointer too, so none is left pointing at the destroyed block.
    DetachRun(*h, 0, h->deepChildCount[0]);
    TransformHierarchy::Destroy(h);
}

// Follows the used list for n elements and clears the pointers in both directions. The list links
// themselves stay intact because the caller still needs them to unlink and release the run.
void Transform::DetachRun(TransformHierarchy& h, int32_t first, uint32_t n)
{
    NoteStructureChange();
    int32_t i = first;
    for (uint32_t k = 0; k < n; ++k, i = h.nextIndices[i])
    {
        if (Transform* t = h.mainThreadOnlyTransformPointers[i])
        {
            t->m_Hierarchy = nullptr;
            t->m_Index = 0;
        }
        h.mainThreadOnlyTransformPointers[i] = nullptr;
    }
}

// Takes this transform and its subtree out of the block. A child's elements go back to the shared
// block for reuse, whereas a root takes the whole block with it. The subtree's live values are not
// saved, unlike in ReleaseTreeBlock.
void Transform::DetachForDestroy()
{
    if (m_Hierarchy == nullptr)
        return;
    TransformHierarchy& h = *m_Hierarchy;
    CompleteFenceAndClear(h);
    const uint32_t n = h.deepChildCount[m_Index];
    ReportHierarchyChange(h, m_Index, TransformHierarchyChangeDispatch::kInterestedInDestroy, true);

    if (m_Father != nullptr)
    {
        // Kept because m_Father is cleared before the father's index is needed for the count and
        // the reports.
        Transform* father = m_Father;
        RemoveFromParentChildren();
        m_Father = nullptr;
        // Saved before DetachRun, which resets m_Index to 0.
        const int32_t first = static_cast<int32_t>(m_Index);
        const int32_t last = transformhierarchy::GetLastDescendant(h, first);
        DetachRun(h, first, n);
        // A subtree is one unbroken stretch of the pre-order list, so it can be cut out by its two
        // ends. It must leave the used list before its elements are released.
        transformhierarchy::UnlinkRun(h, first, last);
        transformhierarchy::ReleaseRun(h, first, last);
        // The counts above the removed run still include it: a father with a count of 5 that loses
        // a run of 2 must end at 3.
        transformhierarchy::AddDeepChildCount(h, static_cast<int32_t>(father->m_Index), -static_cast<int32_t>(n));
        ReportHierarchyChange(h, father->m_Index, TransformHierarchyChangeDispatch::kInterestedInChildHierarchy, false);
        // Sent last, when links, lists and counts agree again, because a handler may run code that
        // looks at the tree or changes it.
        SendToGameObject(father, kTransformChildrenChanged);
    }
    else
    {
        // The pointer is copied because DetachRun sets m_Hierarchy to null before the block is
        // destroyed.
        TransformHierarchy* block = m_Hierarchy;
        DetachRun(*block, 0, block->deepChildCount[0]);
        TransformHierarchy::Destroy(block);
    }
}

// Gives up the block of the whole tree, whichever member it is called on. The live values are
// saved into the serialized fields first, so a later RebuildTransformHierarchy starts from the
// same values.
void Transform::ReleaseTreeBlock()
{
    if (m_Hierarchy == nullptr)
        return;
    TransformHierarchy* h = m_Hierarchy;
    CompleteFenceAndClear(*h);
    NoteStructureChange();
    int32_t i = 0;
    for (uint32_t k = 0, n = h->deepChildCount[0]; k < n; ++k, i = h->nextIndices[i])
        if (Transform* t = h->mainThreadOnlyTransformPointers[i])
        {
            t->SyncSerializedTRS();
            t->m_Hierarchy = nullptr;
            t->m_Index = 0;
        }
    TransformHierarchy::Destroy(h);
}

// Links and blocks -----------------------------------------------------------------------------------------

Transform* Transform::GetChild(int index) const
{
    // Null can also mean that the entry itself is null, as in a list with an unresolved reference.
    return index >= 0 && index < GetChildrenCount() ? m_Children[index] : nullptr;
}

Transform* Transform::GetRoot()
{
    if (m_Hierarchy != nullptr)
    {
        CompleteFenceAndClear(*m_Hierarchy);
        return m_Hierarchy->mainThreadOnlyTransformPointers[0];
    }
    Transform* root = this;
    // The step limit ends the climb even if the father links form a loop.
    for (int step = 0; root->m_Father != nullptr && step < kMaxAncestorWalk; ++step)
        root = root->m_Father;
    return root;
}

ZorvaScene* Transform::GetRootScene()
{
    // During a reparenting a transform can have a father and still be listed by its scene, so its
    // own scene is used before the root's.
    if (m_SceneRootNode.IsInList())
        return m_RootScene;
    return GetRoot()->m_RootScene;
}

// Completes the fence, so the caller can read or write the element at once. The block pointer is
// null if the transform has none.
TransformAccess Transform::GetTransformAccess()
{
    if (m_Hierarchy != nullptr)
        CompleteFenceAndClear(*m_Hierarchy);
    return TransformAccess{m_Hierarchy, m_Index};
}

// Requires a father. Only the father's list changes: m_Father and the block are left for the
// caller to update.
void Transform::RemoveFromParentChildren()
{
    NoteStructureChange();
    dynamic_array<Transform*>& siblings = m_Father->m_Children;
    Transform** found = std::find(siblings.begin(), siblings.end(), this);
    if (found != siblings.end())
        siblings.erase(found);
}

// Builds a new block for the whole tree, whichever member it is called on. Elements that already
// have a block keep their values and masks, and the others start from their serialized fields.
void Transform::RebuildTransformHierarchy()
{
    Transform* root = this;
    for (int step = 0; root->m_Father != nullptr && step < kMaxAncestorWalk; ++step)
        root = root->m_Father;
    TransformHierarchy* previous = root->m_Hierarchy;
    if (previous != nullptr)
        CompleteFenceAndClear(*previous);

    NoteStructureChange();
    // The block is created with exactly this capacity and Fill hands out one element per
    // transform, so both must walk the same child lists.
    const uint32_t count = TransformBuild::CountTree(*root);
    TransformBuild build{TransformHierarchy::Create(count, root->GetMemoryLabel()), 0};
    // The fresh block's free list runs 0..count-1 in order: taking them all leaves it empty and the used
    // list already chained in the order Fill numbers the elements.
    build.block->firstFree = -1;
    build.Fill(*root, -1);

    QueueBlock(*build.block);
    // Must come after Fill, which reads the old elements through the transforms' pointers.
    TransformHierarchy::Destroy(previous);
    ReportHierarchyChange(*build.block, 0, TransformHierarchyChangeDispatch::kInterestedInTransformAccess, true);
}

// May replace the block, so callers have to fetch it again afterwards. Growth doubles the need:
// with 3 elements in use, 2 more wanted and a capacity of 4, the need is 5 and the new capacity
// 10.
void Transform::EnsureHierarchyCapacity(uint32_t extra)
{
    TransformHierarchy& h = *m_Hierarchy;
    CompleteFenceAndClear(h);
    const uint32_t needed = extra + h.deepChildCount[0];
    if (h.capacity < needed)
        SetHierarchyCapacity(needed * 2);
}

void Transform::SetHierarchyCapacity(uint32_t capacity)
{
    TransformHierarchy* old = m_Hierarchy;
    CompleteFenceAndClear(*old);
    if (old->capacity == capacity)
        return;
    Transform* root = old->mainThreadOnlyTransformPointers[0];
    TransformHierarchy* block = transformhierarchy::CopySubtreeToNewBlock(*old, 0, capacity, root->GetMemoryLabel());
    // The copied transforms still point at the old block until this runs, so it has to happen
    // before the old one is destroyed.
    transformhierarchy::Repoint(*block, 0);
    TransformHierarchy::Destroy(old);
    QueueBlock(*block);
    ReportHierarchyChange(*block, 0, TransformHierarchyChangeDispatch::kInterestedInTransformAccess, true);
}

// Walks the subtree in pre-order, so a father's new index is already in place when its children
// read it for their parent index. If the run does not start at 0, the father of its first element
// must already have its index in this block.
void transformhierarchy::Repoint(TransformHierarchy& h, int32_t index)
{
    Transform::NoteStructureChange();
    int32_t i = index;
    for (uint32_t k = 0, n = h.deepChildCount[index]; k < n; ++k, i = h.nextIndices[i])
    {
        Transform* t = h.mainThreadOnlyTransformPointers[i];
        t->m_Hierarchy = &h;
        t->m_Index = static_cast<uint32_t>(i);
        h.parentIndices[i] = i == 0 || t->m_Father == nullptr ? -1 : static_cast<int32_t>(t->m_Father->m_Index);
    }
}

// Copies live values to the serialized fields. The fence is not completed here, so the caller has
// to do that first.
void Transform::SyncSerializedTRS()
{
    if (m_Hierarchy == nullptr)
        return;
    const TransformTRS& trs = m_Hierarchy->localTRS[m_Index];
    m_LocalPosition = trs.t;
    m_LocalRotation = trs.q;
    m_LocalScale = trs.s;
}

// The transform type is derived from the scale and has to be updated together with it. No change
// is marked here; AwakeFromLoad does that itself after the call.
void Transform::ApplySerializedTRS()
{
    if (m_Hierarchy == nullptr)
        return;
    TransformTRS& trs = m_Hierarchy->localTRS[m_Index];
    trs.t = m_LocalPosition;
    trs.q = m_LocalRotation;
    trs.s = m_LocalScale;
    trs.pad0 = trs.pad1 = 0.0f;
    m_Hierarchy->transformType[m_Index] = TransformHierarchy::ComputeTransformType(m_LocalScale);
}

// Component messages ---------------------------------------------------------------------------------------

void Transform::OnDidAddComponent(Component* component)
{
    NoteStructureChange();
    if (m_Hierarchy == nullptr || component == nullptr)
        return;
    // Adding a component can only add interest, so the bits of its type are merged into the
    // element.
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
        dispatch->AddInterestForType(*m_Hierarchy, m_Index, component->GetType());
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
        dispatch->AddInterestForType(*m_Hierarchy, m_Index, component->GetType());
}

void Transform::OnDidRemoveComponent(Component* component)
{
    NoteStructureChange();
    if (m_Hierarchy == nullptr || component == nullptr)
        return;
    // Removal cannot simply clear the type's bits, because another component on the same object
    // may need them too. The interest is worked out again, and only if the removed type had some.
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (dispatch != nullptr && dispatch->GetInterestForType(component->GetType()) != 0)
        dispatch->RefreshInterestForType(*m_Hierarchy, m_Index);
    TransformHierarchyChangeDispatch* hierarchyDispatch = TransformHierarchyChangeDispatch::Get();
    if (hierarchyDispatch != nullptr && hierarchyDispatch->GetInterestForType(component->GetType()) != 0)
        hierarchyDispatch->RefreshInterestForType(*m_Hierarchy, m_Index);
}

// Has-changed bit ------------------------------------------------------------------------------------------

bool Transform::GetHasChanged()
{
    const TransformAccess a = GetTransformAccess();
    // Needs a block once the system is registered. With the flag at position 3 and a mask of
    // binary 1000, the shift leaves 1.
    return s_HasChangedSystem >= 0 && (a.hierarchy->systemChanged[a.index] >> s_HasChangedSystem) & 1u;
}

void Transform::SetHasChanged(bool changed)
{
    const TransformAccess a = GetTransformAccess();
    if (s_HasChangedSystem < 0)
        return;
    const uint64_t bit = uint64_t(1) << s_HasChangedSystem;
    // Setting the flag also sets it in the block-wide mask. Clearing leaves that mask alone, since
    // other elements may still have the bit, so the combined mask can show more than the elements
    // do.
    if (changed)
    {
        a.hierarchy->systemChanged[a.index] |= bit;
        a.hierarchy->combinedSystemChanged |= bit;
    }
    else
        a.hierarchy->systemChanged[a.index] &= ~bit;
}
