#pragma once
// The base of the assets that playables and controllers play (clips): its users hear of its changes and its
// end through their links, and playables that hold it through their callback links.

#include "Modules/Animation/AnimationObserverList.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/UserList.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class AnimationClip;
class MessageIdentifier;

// Sent to a motion's users.
extern MessageIdentifier kDidModifyMotion;
extern MessageIdentifier kDidDeleteMotion;
// Its parameter is the clip whose events changed.
extern MessageIdentifier kDidChangeMotionEvents;

class Motion : public NamedObject
{
    ZORVA_DECLARE_OBJECT(Motion, NamedObject)
public:
    Motion(MemLabelId label, ObjectCreationMode mode);

    // Every user forgets this motion, then the callback links hear 1 and are detached.
    void PrepareDestroy() override;

    virtual float GetLength() = 0;
    virtual float GetAverageAngularSpeed() = 0;
    virtual Vector3f GetAverageSpeed() = 0;
    virtual float GetApparentSpeed() = 0;
    virtual bool IsHumanMotion() = 0;
    virtual bool IsLooping() = 0;
    virtual dynamic_array<PPtr<AnimationClip>> GetAnimationClips() = 0;
    virtual bool IsLegacy() = 0;

    // Links the other object's user list with this motion's: messages sent by either side reach the other.
    virtual void LinkUserList(UserList& users) { UserList::Link(users, m_Users); }

    void NotifyUsers(const MessageIdentifier& message) { m_Users.SendMessage(message); }
    void NotifyUsers(const MessageIdentifier& message, MessageData& data) { m_Users.SendMessage(message, data); }
    void AddUserLink(UserList& users) { UserList::Link(users, m_Users); }
    UserList& GetUserList() { return m_Users; }
    AnimationObserverList& GetCallbackLinks() { return m_CallbackLinks; }

private:
    AnimationObserverList m_CallbackLinks;
    UserList m_Users;
};
