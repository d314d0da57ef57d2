/*
 * Keeps the active groups in a circular doubly linked list whose nodes sit inside the components,
 * so joining and leaving need no allocation and no search.
 */
#include "Runtime/Graphics/LightProbeGroup.h"

#include "Runtime/Serialize/SerializeTransfer.h"

ZORVA_IMPLEMENT_OBJECT(LightProbeGroup, 220, kTypeNoFlags)

namespace
{
namespace light_probe_group
{
// The head has no owner, so a walk ends on reaching the head's address, not on a null link.
LightProbeGroup::ListNode s_ActiveGroups{&s_ActiveGroups, &s_ActiveGroups, nullptr};
} // namespace light_probe_group
} // namespace

template <class TransferFunction> void LightProbeGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(LightProbeGroup)

LightProbeGroup::LightProbeGroup(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    m_Node.owner = this;
}

LightProbeGroup::~LightProbeGroup()
{
    Unlink();
}

const LightProbeGroup::ListNode& LightProbeGroup::GetActiveList()
{
    return light_probe_group::s_ActiveGroups;
}

void LightProbeGroup::Unlink()
{
    if (!m_Node.IsLinked())
        return;
    m_Node.previous->next = m_Node.next;
    m_Node.next->previous = m_Node.previous;
    m_Node.previous = m_Node.next = nullptr;
}

void LightProbeGroup::AddToManager()
{
    ListNode& head = light_probe_group::s_ActiveGroups;
    // Unlinking first makes a repeated add harmless: the group just moves to the front.
    Unlink();
    m_Node.previous = &head;
    m_Node.next = head.next;
    head.next->previous = &m_Node;
    head.next = &m_Node;
}

void LightProbeGroup::RemoveFromManager()
{
    Unlink();
}
