#include "Runtime/Interfaces/IIMGUI.h"

GUIReceiverListNode*& GUIReceiverWalkCursor()
{
    static GUIReceiverListNode* cursor = nullptr;
    return cursor;
}

void GUIReceiverListNode::Unlink()
{
    if (next == nullptr)
        return;
    GUIReceiverListNode*& cursor = GUIReceiverWalkCursor();
    if (cursor == this)
        cursor = next;
    prev->next = next;
    next->prev = prev;
    prev = next = nullptr;
}
