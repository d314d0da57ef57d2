/*
 * Lets receiver nodes unlink during nested walks: live walks chain from the innermost outwards,
 * and Unlink moves each cursor resting on the leaving node.
 */
#include "Runtime/Interfaces/IIMGUI.h"

namespace
{
GUIReceiverWalk* s_InnermostWalk = nullptr;
} // namespace

GUIReceiverWalk::GUIReceiverWalk(GUIReceiverListNode* first) : m_Cursor(first), m_Outer(s_InnermostWalk)
{
    s_InnermostWalk = this;
}

GUIReceiverWalk::~GUIReceiverWalk()
{
    // Walks must therefore end in reverse order of their start.
    s_InnermostWalk = m_Outer;
}

GUIReceiverListNode* GUIReceiverWalk::Next(const GUIReceiverListNode* end)
{
    if (m_Cursor == nullptr || m_Cursor == end)
        return nullptr;
    GUIReceiverListNode* node = m_Cursor;
    // Advances before returning, so the caller may unlink the returned node.
    m_Cursor = node->next;
    return node;
}

void GUIReceiverWalk::StepOver(const GUIReceiverListNode* leaving)
{
    for (GUIReceiverWalk* walk = s_InnermostWalk; walk != nullptr; walk = walk->m_Outer)
        if (walk->m_Cursor == leaving)
            walk->m_Cursor = leaving->next;
}

void GUIReceiverListNode::Unlink()
{
    if (next == nullptr)
        return;
    // Comes before the links are cleared, since StepOver reads this node's next.
    GUIReceiverWalk::StepOver(this);
    prev->next = next;
    next->prev = prev;
    prev = next = nullptr;
}
