/*
 * Keeps the paired entries of two lists consistent while links are added, cut and used for
 * messages. Each entry stores its twin's position, so a removal that shifts entries also rewrites
 * the positions held by the peers. A running delivery registers a cursor on the stack, which
 * removals adjust.
 */
#include "Runtime/BaseClasses/UserList.h"

#include "Runtime/BaseClasses/Object.h"

UserList::UserList(Object* owner) : m_Owner(owner) {}

UserList::~UserList()
{
    Clear();
}

void UserList::Link(UserList& a, UserList& b)
{
    const uint32_t indexInA = static_cast<uint32_t>(a.m_Links.size());
    // A list linked to itself receives both entries: with 4 links present they land at 4 and 5,
    // hence the extra 1.
    const uint32_t indexInB = static_cast<uint32_t>(b.m_Links.size()) + (&a == &b ? 1u : 0u);
    a.m_Links.push_back(Entry{&b, indexInB});
    b.m_Links.push_back(Entry{&a, indexInA});
}

void UserList::RemoveEntry(uint32_t index)
{
    // Must precede the erase, while back indices into this same list still match its unshifted
    // entries.
    for (uint32_t i = index + 1; i < m_Links.size(); ++i)
    {
        const Entry& moved = m_Links[i];
        moved.peer->m_Links[moved.backIndex].backIndex = i - 1;
    }
    m_Links.erase(m_Links.begin() + index);
    for (SendCursor* cursor = m_Sending; cursor != nullptr; cursor = cursor->outer)
        if (static_cast<ptrdiff_t>(index) < cursor->index)
            --cursor->index;
}

void UserList::UnlinkSingle()
{
    if (m_Links.empty())
        return;
    const uint32_t last = static_cast<uint32_t>(m_Links.size()) - 1;
    const Entry entry = m_Links[last];
    RemoveEntry(last);
    if (entry.peer != this)
        entry.peer->RemoveEntry(entry.backIndex);
    else if (entry.backIndex < m_Links.size())
        RemoveEntry(entry.backIndex);
}

void UserList::Clear()
{
    while (!m_Links.empty())
        UnlinkSingle();
}

void UserList::SendMessage(const MessageIdentifier& message)
{
    MessageData data;
    SendMessage(message, data);
}

void UserList::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    SendCursor cursor{static_cast<ptrdiff_t>(m_Links.size()) - 1, m_Sending};
    m_Sending = &cursor;
    for (; cursor.index >= 0; --cursor.index)
    {
        if (cursor.index >= static_cast<ptrdiff_t>(m_Links.size()))
            continue;
        if (Object* owner = m_Links[cursor.index].peer->m_Owner)
        {
            // Each receiver gets a fresh copy, so its changes reach neither the next receiver nor
            // the caller.
            MessageData copy = data;
            Object::SendMessageToSelf(owner, message, copy);
        }
    }
    m_Sending = cursor.outer;
}
