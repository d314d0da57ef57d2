// Reparenting and sibling order: both change the object links and the block storage together, then mark
// changes, report hierarchy changes and send the parent-change messages, in that order.

#include <algorithm>

#include "Runtime/BaseClasses/DeliveryCursor.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// A null transform, or one without a game object, gives an empty text, so SetParent can format its
// error messages without testing its arguments first.
const char* GameObjectName(const Transform* t)
{
    return t != nullptr && t->GetGameObjectPtr() != nullptr ? t->GetGameObjectPtr()->GetName() : "";
}

// Null counts as not being destroyed, which lets SetParent run the same check on its new parent
// when that is null for a detach.
bool IsBeingDestroyed(const Transform* t)
{
    return t != nullptr && t->GetGameObjectPtr() != nullptr && t->GetGameObjectPtr()->IsDestroying();
}

// True while at least one of the four bits is set, that is while the game object is partway
// through switching its children or components on or off. SetParent refuses such a parent, because
// the move would change its child list in the middle of that pass.
bool IsChangingActivation(const Transform* t)
{
    const int32_t busy = GameObject::kActivatingChildren | GameObject::kActivatingComponents |
                         GameObject::kDeactivatingChildren | GameObject::kDeactivatingComponents;
    return t != nullptr && t->GetGameObjectPtr() != nullptr &&
           (t->GetGameObjectPtr()->GetActivationState() & busy) != 0;
}

// Reaches one game object with empty data, without going down to the children as
// SendMessageToSelfAndChildren does.
void SendParentingMessage(Transform* t, const MessageIdentifier& message)
{
    if (t == nullptr || t->GetGameObjectPtr() == nullptr)
        return;
    MessageData data;
    t->GetGameObjectPtr()->SendMessage(message, data);
}

// The element after which a new last child of `parent` goes: its last depth-first descendant.
Transform* LastDescendant(Transform* parent)
{
    // Takes the last child at each level: if the parent has children A and B, and B has B1 and B2,
    // the walk goes parent, B, B2. A childless parent is its own result, so a first child is
    // linked straight behind it. The walk reads the object links, not the block.
    Transform* c = parent;
    while (c->GetChildrenCount() > 0)
        c = c->GetChild(c->GetChildrenCount() - 1);
    return c;
}

void DispatchParents(Transform* t, uint32_t kinds)
{
    // Doing nothing for a null transform lets SetParent call this for the old and the new parent
    // alike, although one of them may not exist.
    TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get();
    if (t == nullptr || dispatch == nullptr)
        return;
    const TransformAccess a = t->GetTransformAccess();
    dispatch->DispatchSelfAndParents(*a.hierarchy, a.index, kinds);
}
} // namespace

// Delivery is depth first: the own game object, then child after child with its whole subtree. The
// same data object is handed on throughout.
void Transform::SendMessageToSelfAndChildren(const MessageIdentifier& message, MessageData& data)
{
    // A handler may destroy this transform's game object or any child's: the delivery stops when this
    // transform is gone, and otherwise follows the live list of children.
    const InstanceID selfID = GetInstanceID();
    if (GameObject* go = GetGameObjectPtr())
    {
        go->SendMessage(message, data);
        if (!IsStillAlive(this, selfID))
            return;
    }
    size_t i = 0;
    while (i < m_Children.size())
    {
        // The ID is taken before the delivery, since the child may be gone afterwards and must not
        // be read then.
        Transform* child = m_Children[i];
        const InstanceID childID = child->GetInstanceID();
        child->SendMessageToSelfAndChildren(message, data);
        if (!IsStillAlive(this, selfID))
            return;
        // Handlers may remove or reorder children, so the next index is worked out from the ID of
        // the child just served instead of adding one, which could skip or repeat a sibling.
        i = IndexAfterReceiver(m_Children, i, childID, [](const Transform* t) { return t->GetInstanceID(); });
    }
}

bool Transform::SetParent(Transform* newParent, SetParentOption option)
{
    using namespace transformhierarchy;

    // The fences of both blocks are completed before the first test, so this happens even when the
    // parent turns out to be unchanged and the call returns true at once.
    if (m_Hierarchy != nullptr)
        CompleteFenceAndClear(*m_Hierarchy);
    if (newParent != nullptr && newParent->m_Hierarchy != nullptr)
        CompleteFenceAndClear(*newParent->m_Hierarchy);
    if (newParent == m_Father)
        return true;
    NoteStructureChange();

    // The refusals from here to the loop test return false before a link, a block or a scene list
    // has been touched.
    if (IsBeingDestroyed(this))
    {
        ErrorStringMsg("Cannot set the parent of the GameObject '%s' while it is being destroyed.",
                       GameObjectName(this));
        return false;
    }
    if (IsBeingDestroyed(newParent))
    {
        ErrorStringMsg("Cannot set the parent of the GameObject '%s' while its new parent '%s' is being destroyed",
                       GameObjectName(this), GameObjectName(newParent));
        return false;
    }
    if (IsChangingActivation(m_Father) || IsChangingActivation(newParent))
    {
        ErrorStringMsg("Cannot set the parent of the GameObject '%s' while activating or deactivating the parent "
                       "GameObject '%s'.",
                       GameObjectName(this), GameObjectName(m_Father != nullptr ? m_Father : newParent));
        return false;
    }
    // IsChildOf starts at the transform itself, so this turns down a descendant as well as this
    // very transform; either would close a loop in the father chain. Nothing is logged for it.
    if (newParent != nullptr && newParent->IsChildOf(*this))
        return false;
    // A transform moved before its first AwakeFromLoad gets its tree's block now.
    if (m_Hierarchy == nullptr)
        RebuildTransformHierarchy();
    if (newParent != nullptr && newParent->m_Hierarchy == nullptr)
        newParent->RebuildTransformHierarchy();

    // Handlers of the messages below may destroy this transform or either parent; nothing of an object is
    // read once its ID no longer resolves to it.
    const InstanceID selfID = GetInstanceID();
    const InstanceID newParentID = newParent != nullptr ? newParent->GetInstanceID() : kInstanceIDNone;
    MessageData noData;
    // Sent while the old links still hold, so handlers see the old parent. If one of them destroys
    // this transform or the new parent, the result is false and the move does not start.
    SendMessageToSelfAndChildren(kBeforeTransformParentChanged, noData);
    if (!IsStillAlive(this, selfID) || (newParent != nullptr && !IsStillAlive(newParent, newParentID)))
        return false;

    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix3x3f worldScale;
    UI::RectTransform* rect = Is<UI::RectTransform>() ? static_cast<UI::RectTransform*>(this) : nullptr;
    UI::RectTransform::WorldRect worldRect{};
    if (option == kWorldPositionStays)
    {
        // The world pose has to be read before the links change, as it depends on the old parents.
        GetPositionAndRotation(worldPosition, worldRotation);
        worldScale = GetWorldScaleMatrix();
        if (rect != nullptr)
            worldRect = rect->CaptureWorldRect();
    }

    Transform* oldParent = m_Father;
    const InstanceID oldParentID = oldParent != nullptr ? oldParent->GetInstanceID() : kInstanceIDNone;
    const bool wasRoot = oldParent == nullptr;
    // Read from the old root, which can no longer be reached from here once the father changes.
    // The scene lists at the end depend on it.
    ZorvaScene* rememberedScene = GetRoot()->GetRootScene();
    // Must come before LastDescendant below: a transform moving up to its grandparent can itself
    // be the last descendant there, and its run would then be linked behind itself.
    if (oldParent != nullptr)
        RemoveFromParentChildren();

    Transform* insertAfter = nullptr;
    if (newParent != nullptr)
    {
        // Room is needed only for elements arriving from another block. It is made before
        // references and indices of the target are taken, so that these describe the block after
        // growing.
        if (oldParent == nullptr || oldParent->m_Hierarchy != newParent->m_Hierarchy)
            newParent->EnsureHierarchyCapacity(m_Hierarchy->deepChildCount[m_Index]);
        // Found before this transform joins the list, otherwise the walk would end inside the
        // subtree being moved.
        insertAfter = LastDescendant(newParent);
        newParent->m_Children.push_back(this);
    }
    m_Father = newParent;

    TransformHierarchy* oldBlock = m_Hierarchy;
    const int32_t first = static_cast<int32_t>(m_Index);
    // The count includes the transform itself: with two leaf children n is 3. The old ancestors
    // lose this number and the new ones gain it.
    const uint32_t n = oldBlock->deepChildCount[first];
    // 4 | 1 = 5: the elements move to another block, so both their parents and their accesses
    // change. The branch for a move within one block narrows this to 4.
    uint32_t event = TransformHierarchyChangeDispatch::kInterestedInParentHierarchy |
                     TransformHierarchyChangeDispatch::kInterestedInTransformAccess;
    if (wasRoot)
    {
        // The whole tree joins the new parent's block.
        TransformHierarchy& target = *newParent->m_Hierarchy;
        int32_t copyFirst, copyLast;
        CopySubtree(*oldBlock, 0, target, copyFirst, copyLast);
        LinkRunAfter(target, copyFirst, copyLast, static_cast<int32_t>(insertAfter->m_Index));
        AddDeepChildCount(target, static_cast<int32_t>(newParent->m_Index), static_cast<int32_t>(n));
        Repoint(target, copyFirst);
        // Only after Repoint, because until then the transforms of the tree still refer to this
        // block.
        TransformHierarchy::Destroy(oldBlock);
    }
    else if (newParent != nullptr && newParent->m_Hierarchy == oldBlock)
    {
        TransformHierarchy& h = *oldBlock;
        const int32_t last = GetLastDescendant(h, first);
        UnlinkRun(h, first, last);
        AddDeepChildCount(h, static_cast<int32_t>(oldParent->m_Index), -static_cast<int32_t>(n));
        LinkRunAfter(h, first, last, static_cast<int32_t>(insertAfter->m_Index));
        AddDeepChildCount(h, static_cast<int32_t>(newParent->m_Index), static_cast<int32_t>(n));
        Repoint(h, first);
        // The elements keep their block and indices and only the links between them change, so
        // accesses held by other systems stay valid.
        event = TransformHierarchyChangeDispatch::kInterestedInParentHierarchy;
    }
    else if (newParent != nullptr)
    {
        TransformHierarchy& target = *newParent->m_Hierarchy;
        int32_t copyFirst, copyLast;
        // Copied before the run is unlinked and released, while the source elements still exist.
        CopySubtree(*oldBlock, first, target, copyFirst, copyLast);
        const int32_t last = GetLastDescendant(*oldBlock, first);
        UnlinkRun(*oldBlock, first, last);
        AddDeepChildCount(*oldBlock, static_cast<int32_t>(oldParent->m_Index), -static_cast<int32_t>(n));
        ReleaseRun(*oldBlock, first, last);
        LinkRunAfter(target, copyFirst, copyLast, static_cast<int32_t>(insertAfter->m_Index));
        AddDeepChildCount(target, static_cast<int32_t>(newParent->m_Index), static_cast<int32_t>(n));
        Repoint(target, copyFirst);
    }
    else
    {
        // Detached: the subtree gets a block of exactly its size.
        TransformHierarchy* block = CopySubtreeToNewBlock(*oldBlock, first, n, GetMemoryLabel());
        const int32_t last = GetLastDescendant(*oldBlock, first);
        UnlinkRun(*oldBlock, first, last);
        AddDeepChildCount(*oldBlock, static_cast<int32_t>(oldParent->m_Index), -static_cast<int32_t>(n));
        ReleaseRun(*oldBlock, first, last);
        Repoint(*block, 0);
    }

    // Repoint may have changed both m_Hierarchy and m_Index, and the old block may be destroyed,
    // so neither oldBlock nor first may be used from here on.
    TransformHierarchy& h = *m_Hierarchy;
    TransformChangeDispatch* changes = TransformChangeDispatch::Get();
    if (changes != nullptr)
    {
        // Marked even if the local values stay as they were, since the world values now derive
        // from another parent.
        const uint64_t moved =
            changes->GetChangeKindMask(TransformChangeDispatch::KindBit(TransformChangeDispatch::kTranslation) |
                                       TransformChangeDispatch::KindBit(TransformChangeDispatch::kRotation) |
                                       TransformChangeDispatch::KindBit(TransformChangeDispatch::kScale) |
                                       TransformChangeDispatch::KindBit(TransformChangeDispatch::kParent));
        MarkSelfAndDescendants(h, m_Index, moved, moved);
        changes->QueueHierarchy(h);
    }
    if (option == kWorldPositionStays)
    {
        // Runs after relinking, so the pose is converted to local values under the new parent.
        SetWorldPose(worldPosition, worldRotation, worldScale);
        if (rect != nullptr)
            rect->RestoreWorldRect(worldRect);
        if (changes != nullptr)
            changes->QueueHierarchy(h);
    }

    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
        dispatch->DispatchSelfAndAllChildren(h, m_Index, event);
    DispatchParents(oldParent, TransformHierarchyChangeDispatch::kInterestedInChildHierarchy);
    DispatchParents(newParent, TransformHierarchyChangeDispatch::kInterestedInChildHierarchy);

    if (GameObject* go = GetGameObjectPtr())
        go->ReevaluateActivation();

    // Reactivation and the messages can run handlers that destroy objects, hence a new test before
    // each delivery.
    if (IsStillAlive(this, selfID))
        SendMessageToSelfAndChildren(kTransformParentChanged, noData);
    if (oldParent != nullptr && IsStillAlive(oldParent, oldParentID))
        SendParentingMessage(oldParent, kTransformChildrenChanged);
    if (newParent != nullptr && IsStillAlive(newParent, newParentID))
        SendParentingMessage(newParent, kTransformChildrenChanged);
    // Destroyed by a handler after the move: its destruction has taken it out of the scene lists.
    if (!IsStillAlive(this, selfID))
        return true;

    // Scene root lists: a transform that becomes a root stays in the scene its tree was in; a former root
    // leaves its list. A tree that lands in another scene moves its game object there.
    if (oldParent != nullptr && newParent == nullptr && rememberedScene != nullptr && !IsPersistent())
        rememberedScene->AddRootToScene(*this);
    // A former root has a new parent here, since null for null returned early; adding and removing
    // therefore exclude each other.
    if (wasRoot)
        ZorvaScene::RemoveRootFromScene(*this);
    ZorvaScene* newScene = GetRoot()->GetRootScene();
    if (rememberedScene != nullptr && newScene != rememberedScene)
        if (GameObject* go = GetGameObjectPtr())
            NotifyGameObjectChangedScene(*go, rememberedScene, newScene);
    return true;
}

int Transform::GetSiblingIndex() const
{
    // A root reports 0. A transform absent from its father's list would report the size of that
    // list.
    if (m_Father == nullptr)
        return 0;
    const dynamic_array<Transform*>& siblings = m_Father->m_Children;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index, bool notify)
{
    if (m_Hierarchy != nullptr)
        CompleteFenceAndClear(*m_Hierarchy);
    if (m_Father == nullptr || m_Hierarchy == nullptr)
        return;

    dynamic_array<Transform*>& siblings = m_Father->m_Children;
    const int count = static_cast<int>(siblings.size());
    if (index >= 0 && index < count && siblings[index] == this)
        return;
    // Out of range means last: among four siblings both -1 and 9 give 3.
    const int target = index < 0 || index >= count ? count - 1 : index;
    NoteStructureChange();
    RemoveFromParentChildren();
    // The target counts in the list without this transform. Moving B to 2 in A, B, C, D first
    // leaves A, C, D and then gives A, C, B, D.
    siblings.insert(siblings.begin() + target, this);

    TransformHierarchy& h = *m_Hierarchy;
    // The run goes behind the whole subtree of the preceding sibling, or right behind the father
    // when it becomes the first child. The father stays the same, so no deep child counts change.
    const Transform* after = target == 0 ? m_Father : LastDescendant(siblings[target - 1]);
    const int32_t first = static_cast<int32_t>(m_Index);
    const int32_t last = transformhierarchy::GetLastDescendant(h, first);
    transformhierarchy::UnlinkRun(h, first, last);
    transformhierarchy::LinkRunAfter(h, first, last, static_cast<int32_t>(after->m_Index));

    // Without notification the new order is still complete in both the object links and the block.
    if (!notify)
        return;
    DispatchParents(m_Father, TransformHierarchyChangeDispatch::kInterestedInChildHierarchy);
    if (TransformChangeDispatch* changes = TransformChangeDispatch::Get())
    {
        const uint64_t mask =
            changes->GetChangeKindMask(TransformChangeDispatch::KindBit(TransformChangeDispatch::kSiblingOrder));
        MarkSelfAndDescendants(h, m_Index, mask, mask);
        changes->QueueHierarchy(h);
    }
    // Sent last, as a handler may destroy this transform and nothing of it is read afterwards.
    SendParentingMessage(m_Father, kTransformChildrenChanged);
}
