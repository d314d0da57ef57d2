#pragma once
// The base of the controller assets an Animator plays: through it the Animator and the playables reach a
// controller's data, its clips and its bindings, and it keeps the links that carry change messages between
// clips, the controller and its users.

#include "Modules/Animation/AnimationObserverList.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/UserList.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AnimationClip;
class MessageIdentifier;
class MonoBehaviour;
struct AnimationSetBindings;
struct StateMachineBehaviourVectorDescription;
namespace kestrane
{
struct ControllerConstant;
}

// One replacement of an override controller: the clip played instead of the original.
struct AnimationClipOverride
{
    PPtr<AnimationClip> m_OriginalClip;
    PPtr<AnimationClip> m_OverrideClip;

    static const char* GetTypeString() { return "AnimationClipOverride"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_OriginalClip, "m_OriginalClip");
        transfer.Transfer(m_OverrideClip, "m_OverrideClip");
    }
};

// Sent to a controller's users.
extern MessageIdentifier kDidModifyAnimatorController;
extern MessageIdentifier kDidModifyOverrideClip;

class RuntimeAnimatorController : public NamedObject
{
    ZORVA_DECLARE_OBJECT(RuntimeAnimatorController, NamedObject)
public:
    typedef dynamic_array<PPtr<AnimationClip>> AnimationClipVector;
    // An override controller's table, in authoring order.
    typedef dynamic_array<AnimationClipOverride> AnimationClipOverrideVector;

    RuntimeAnimatorController(MemLabelId label, ObjectCreationMode mode);

    // The users hear "OnDidModifyAnimatorController" before any link is cut; then the clip links and the
    // user links go, and the observers hear 1 and are detached.
    void PrepareDestroy() override { CleanupUsers(); }
    void CleanupUsers();

    virtual kestrane::ControllerConstant* GetControllerConstant() = 0;
    virtual AnimationSetBindings* GetAnimationSetBindings() = 0;
    virtual AnimationClipVector& GetAnimationClipReferences() = 0;
    // The text whose hash is `id`; empty when the controller's table has none.
    virtual core::string StringFromID(uint32_t id) const = 0;
    virtual const dynamic_array<PPtr<MonoBehaviour>>& GetStateMachineBehaviours() const = 0;
    virtual const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourVectorDescription() const = 0;
    virtual bool GetMultiThreadedStateMachine() const = 0;
    virtual const AnimationClipOverrideVector* GetAnimationClipOverrides() const { return nullptr; }
    // Links the user list of every loaded clip of the controller's list (a clip listed twice twice) with the
    // controller's clip links, after cutting the old ones.
    virtual void RefreshClipUsers();
    virtual AnimationClipVector GetAnimationClips() = 0;

    void NotifyControllerUsers(const MessageIdentifier& message) { m_ControllerUsers.SendMessage(message); }
    UserList& GetControllerUsers() { return m_ControllerUsers; }
    UserList& GetClipUsers() { return m_ClipUsers; }
    AnimationObserverList& GetObservers() { return m_Observers; }

private:
    UserList m_ControllerUsers;
    UserList m_ClipUsers;
    AnimationObserverList m_Observers;
};
