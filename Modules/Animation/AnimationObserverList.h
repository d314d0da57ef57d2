#pragma once
// Callbacks that objects hold on an animation asset (a playable on its clip, an Animator on its controller):
// the holder owns its link, which knows the list it sits in, so either side can end the attachment.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AnimationObserverList;

class AnimationObserverLink
{
public:
    // `reason` 1: the asset is going away; 0: its data was cleared.
    typedef void (*Callback)(void* userData, int32_t reason);

    AnimationObserverLink(Callback callback, void* userData) : m_Callback(callback), m_UserData(userData) {}
    ~AnimationObserverLink() { Detach(); }
    AnimationObserverLink(const AnimationObserverLink&) = delete;
    AnimationObserverLink& operator=(const AnimationObserverLink&) = delete;

    void Attach(AnimationObserverList& list);
    void Detach();
    bool IsAttached() const { return m_List != nullptr; }

private:
    friend class AnimationObserverList;
    Callback m_Callback;
    void* m_UserData;
    AnimationObserverList* m_List = nullptr;
};

class AnimationObserverList
{
public:
    AnimationObserverList() = default;
    // Detaches whatever links are left, without calling them.
    ~AnimationObserverList();
    AnimationObserverList(const AnimationObserverList&) = delete;
    AnimationObserverList& operator=(const AnimationObserverList&) = delete;

    // Detaches every link, then calls each with the reason. The callbacks run from a copy, so one may free
    // its own or any other link.
    void NotifyAndDetachAll(int32_t reason);
    // Calls every link with the reason and keeps them; a link detached by an earlier call is not called.
    void NotifyAll(int32_t reason);
    size_t GetLinkCount() const { return m_Links.size(); }

private:
    friend class AnimationObserverLink;
    dynamic_array<AnimationObserverLink*> m_Links;
};
