/*
 * Keeps each link and its list pointing at each other: attaching and detaching update both sides,
 * and a dying list clears the back pointer of every link it still holds.
 */
#include "Modules/Animation/AnimationObserverList.h"

#include <algorithm>

void AnimationObserverLink::Attach(AnimationObserverList& list)
{
    // Attaching again to the same list keeps the link's place and adds no duplicate.
    if (m_List == &list)
        return;
    Detach();
    list.m_Links.push_back(this);
    m_List = &list;
}

void AnimationObserverLink::Detach()
{
    if (m_List == nullptr)
        return;
    dynamic_array<AnimationObserverLink*>& links = m_List->m_Links;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
    m_List = nullptr;
}

AnimationObserverList::~AnimationObserverList()
{
    for (AnimationObserverLink* link : m_Links)
        link->m_List = nullptr;
}

void AnimationObserverList::NotifyAndDetachAll(int32_t reason)
{
    struct Call
    {
        AnimationObserverLink::Callback callback;
        void* userData;
    };
    dynamic_array<Call> calls;
    calls.reserve(m_Links.size());
    for (AnimationObserverLink* link : m_Links)
    {
        calls.push_back(Call{link->m_Callback, link->m_UserData});
        // Cleared before the first callback runs, so a link destroyed by a callback finds no list
        // to leave.
        link->m_List = nullptr;
    }
    m_Links.clear();
    for (const Call& call : calls)
        if (call.callback != nullptr)
            call.callback(call.userData, reason);
}

void AnimationObserverList::NotifyAll(int32_t reason)
{
    // Links attached during the calls are not in this copy and wait for the next notification.
    dynamic_array<AnimationObserverLink*> links(m_Links);
    for (AnimationObserverLink* link : links)
        // Still ours: a callback may have detached (or freed) the links after it.
        if (std::find(m_Links.begin(), m_Links.end(), link) != m_Links.end() && link->m_Callback != nullptr)
            link->m_Callback(link->m_UserData, reason);
}
