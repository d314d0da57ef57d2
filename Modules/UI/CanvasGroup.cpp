/*
 * Holds a subtree's fade and input flags and turns edits, loads and hierarchy changes into one
 * message sent down that subtree. These routes all end in NotifyChanged, which hands the group's
 * transform to SendMessageToHierarchy. Alpha is read in the opposite direction:
 * GetCanvasGroupAlpha climbs from a transform through its ancestors and multiplies what the groups
 * hold at that moment, so no combined value is cached here that could go stale.
 */
#include "Modules/UI/CanvasGroup.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

namespace UI
{
MessageIdentifier kCanvasGroupChanged("OnCanvasGroupChanged", MessageIdentifier::kSendToScripts);
MessageIdentifier kCanvasHierarchyChanged("OnCanvasHierarchyChanged", MessageIdentifier::kSendToScripts);

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(CanvasGroup, 225, kTypeNoFlags, &CanvasGroup::InitializeClass, nullptr,
                                      &CanvasGroup::CleanupClass)

namespace
{
// Stays -1 while no system is registered; InitializeClass fills it only when the dispatch exists.
TransformHierarchyChangeSystemHandle gCanvasGroupHierarchyChangeSystem = -1;

void OnHierarchyChanged(const TransformAccess* accesses, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* t = accesses[i].hierarchy->mainThreadOnlyTransformPointers[accesses[i].index];
        GameObject* go = t != nullptr ? t->GetGameObjectPtr() : nullptr;
        CanvasGroup* group = go != nullptr ? go->QueryComponent<CanvasGroup>() : nullptr;
        // Disabled groups have no effect on the inherited alpha, so moving them needs no message.
        if (group != nullptr && group->GetEnabled())
            group->NotifyChanged();
    }
}

float Clamp01(float value)
{
    // The negated test also catches NaN, which fails every comparison: it becomes 0 here, whereas
    // a plain "value <= 0" would let it through.
    if (!(value > 0.0f))
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}
} // namespace

template <class TransferFunction> void CanvasGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The strings and the order of these calls define the stored layout, so renaming or reordering
    // them affects data already saved. Values arrive here unclamped.
    transfer.Transfer(m_Alpha, "m_Alpha");
    transfer.Transfer(m_Interactable, "m_Interactable");
    transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts");
    transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups");
    transfer.Align();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(CanvasGroup)

void CanvasGroup::InitializeClass()
{
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
        gCanvasGroupHierarchyChangeSystem = dispatch->RegisterSystemForType(
            "gCanvasGroupHierarchyChangeSystem", TypeOf<CanvasGroup>(),
            TransformHierarchyChangeDispatch::kInterestedInChildHierarchy |
                TransformHierarchyChangeDispatch::kInterestedInParentHierarchy,
            &OnHierarchyChanged);
}

void CanvasGroup::CleanupClass()
{
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
        dispatch->UnregisterSystem(gCanvasGroupHierarchyChangeSystem);
    gCanvasGroupHierarchyChangeSystem = -1;
}

CanvasGroup::CanvasGroup(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Alpha(1), m_Interactable(true), m_BlocksRaycasts(true), m_IgnoreParentGroups(false)
{
}

void CanvasGroup::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Silent only when both bits are set: mode 5 sends nothing, while modes 0, 1 and 4 notify.
    if ((mode & 1) == 0 || (mode & 4) == 0)
        NotifyChanged();
}

void CanvasGroup::CheckConsistency()
{
    Super::CheckConsistency();
    // Brings a loaded alpha into 0 to 1, since Transfer bypasses SetAlpha.
    m_Alpha = Clamp01(m_Alpha);
}

void CanvasGroup::SetAlpha(float alpha)
{
    if (alpha == m_Alpha)
        return;
    m_Alpha = Clamp01(alpha);
    // A disabled group just stores the value, because GetCanvasGroupAlpha skips it; AddToManager
    // sends the message when the group is added.
    if (GetEnabled())
        NotifyChanged();
}

void CanvasGroup::SetBlocksRaycasts(bool blocks)
{
    if (blocks == m_BlocksRaycasts)
        return;
    m_BlocksRaycasts = blocks;
    if (GetEnabled())
        NotifyChanged();
}

void CanvasGroup::NotifyChanged()
{
    if (m_GameObject == nullptr || !m_GameObject->IsActive())
        return;
    if (Transform* t = m_GameObject->GetTransformPtr())
        SendMessageToHierarchy(*t, kCanvasGroupChanged);
}

// With groups of 0.5 and 0.4 on the path and a factor of 0.5 the result is 0.1. If the lower one,
// 0.5, ignores its parents, the result is 0.5. A null stop climbs to the root.
float GetCanvasGroupAlpha(Transform* start, Transform* stop, float factor)
{
    if (start == nullptr)
        return factor;
    float product = 1.0f;
    for (Transform* t = start; t != nullptr; t = t->GetParent())
    {
        GameObject* go = t->GetGameObjectPtr();
        CanvasGroup* group = go != nullptr ? go->QueryComponent<CanvasGroup>() : nullptr;
        if (group != nullptr && group->GetEnabled())
        {
            product *= group->GetAlpha();
            if (group->GetIgnoreParentGroups())
                return product;
        }
        // Tested after the group was read, so the alpha on the stop transform itself still counts.
        if (t == stop)
            break;
    }
    return product * factor;
}

void SendMessageToHierarchy(Transform& transform, const MessageIdentifier& message)
{
    if (GameObject* go = transform.GetGameObjectPtr())
    {
        MessageData data;
        go->SendMessage(message, data);
    }
    // Children by index: a handler may change the list.
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            SendMessageToHierarchy(*child, message);
}
} // namespace UI
