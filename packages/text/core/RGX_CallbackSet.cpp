/*
 * Keeps the callbacks in a doubly linked list for their order and in a dictionary from callback to
 * node, which answers the duplicate test and finds a node for removal without a walk. Add and
 * Remove must change both together, or a callback could run without being removable.
 */
#include "packages/text/core/RGX_CallbackSet.h"

#include "Tarvik/Registration.h"

namespace Zorva::Text
{
RGX_CallbackSet::RGX_CallbackSet()
    : m_nodes(Tarvik::New<Tarvik::Dictionary<Tarvik::DelegateBase*, RGX_CallbackNode*>>())
{
}

void RGX_CallbackSet::Add(Tarvik::DelegateBase* callback)
{
    if (callback == nullptr || m_nodes->ContainsKey(callback))
        return;
    auto* node = Tarvik::New<RGX_CallbackNode>();
    node->callback = callback;
    node->previous = m_last;
    if (m_last != nullptr)
        m_last->next = node;
    else
        m_first = node;
    m_last = node;
    m_nodes->Add(callback, node);
}

void RGX_CallbackSet::Remove(Tarvik::DelegateBase* callback)
{
    RGX_CallbackNode* node = nullptr;
    if (callback == nullptr || !m_nodes->TryGetValue(callback, node))
        return;
    // With A, B and C entered, removing B links A to C in both directions. At either end m_first
    // or m_last takes the neighbour instead, so removing the only node leaves both null.
    m_nodes->Remove(callback);
    (node->previous != nullptr ? node->previous->next : m_first) = node->next;
    (node->next != nullptr ? node->next->previous : m_last) = node->previous;
    node->previous = nullptr;
    node->next = nullptr;
}
} // namespace Zorva::Text

using namespace Zorva::Text;

TARVIK_REGISTER(RGX_CallbackNode, kTextImage, "Zorva.Text", "RGX_CallbackNode")
{
    r.Field("callback", &RGX_CallbackNode::callback);
    r.Field("previous", &RGX_CallbackNode::previous);
    r.Field("next", &RGX_CallbackNode::next);
}

TARVIK_REGISTER(RGX_CallbackSet, kTextImage, "Zorva.Text", "RGX_CallbackSet")
{
    r.Field("m_first", &RGX_CallbackSet::m_first);
    r.Field("m_last", &RGX_CallbackSet::m_last);
    r.Field("m_nodes", &RGX_CallbackSet::m_nodes);
    r.Method("Add", &RGX_CallbackSet::Add);
    r.Method("Remove", &RGX_CallbackSet::Remove);
}
