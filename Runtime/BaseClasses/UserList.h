#pragma once
// Two-way links between objects that use one another (a clip and the controllers and Animators that play
// it): each side keeps an entry naming the peer list and where the peer keeps its entry back, so that either
// side can cut a link in constant time and tell its peers of a change.

#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class MessageIdentifier;
class Object;

class UserList
{
public:
    explicit UserList(Object* owner);
    // Cuts whatever links are left, so that no peer keeps one into freed memory.
    ~UserList();
    UserList(const UserList&) = delete;
    UserList& operator=(const UserList&) = delete;

    // Appends an entry to each list naming the other.
    static void Link(UserList& a, UserList& b);
    // Removes the single link of a list that holds at most one (a user's record of one asset).
    void UnlinkSingle();
    // Removes every link, and its back entry in each peer.
    void Clear();
    // Delivers the message to the owner of every linked peer list, from the last link to the first. Owners
    // may cut links (their own or others) meanwhile: each user still linked hears the message once.
    void SendMessage(const MessageIdentifier& message);
    void SendMessage(const MessageIdentifier& message, MessageData& data);

    void Reserve(size_t count) { m_Links.reserve(count); }
    Object* GetOwner() const { return m_Owner; }
    size_t GetLinkCount() const { return m_Links.size(); }
    // The owner of the peer list of link `index`.
    Object* GetPeerOwner(size_t index) const { return m_Links[index].peer->m_Owner; }

private:
    struct Entry
    {
        UserList* peer;
        uint32_t backIndex;
    };
    // The position of a delivery running over this list; removals ahead of it move it down.
    struct SendCursor
    {
        ptrdiff_t index;
        SendCursor* outer;
    };

    // Removes entry `index` of this list only, keeping the order; the peers' back indices follow.
    void RemoveEntry(uint32_t index);

    Object* m_Owner;
    dynamic_array<Entry> m_Links;
    SendCursor* m_Sending = nullptr;
};
