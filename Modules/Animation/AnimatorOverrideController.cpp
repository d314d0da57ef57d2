/*
 * Stands in for another animator controller with some of its clips replaced: the controller
 * constant, names and behaviours are read from the underlying controller, while clip lists and
 * bindings are worked out here from m_Clips. Those results are cached until OnInvalidate drops
 * them, which happens when another controller is set or a registered message arrives; it then
 * passes the change on to this controller's own users. The underlying controller may itself be an
 * override controller, so forwarded calls hold a ForwardGuard on m_Forwarding, the flag they share
 * with OnInvalidate.
 */
#include "Modules/Animation/AnimatorOverrideController.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/Motion.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ModuleScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "artifacts/iOS/codegenerator/AnimationScriptingClasses.h"

#include <algorithm>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(AnimatorOverrideController, 221, kTypeNoFlags,
                                      &AnimatorOverrideController::InitializeClass, nullptr,
                                      &AnimatorOverrideController::CleanupClass)

namespace
{
// A chain of override controllers that comes back to one of them would forward for ever: a controller
// already forwarding answers as one without an underlying controller.
class ForwardGuard
{
public:
    // m_Entered takes the flag's old state before the body raises it. With A over B over A, A and
    // B enter, the second visit to A does not, and its null or empty answer travels back out
    // through B.
    explicit ForwardGuard(bool& forwarding) : m_Forwarding(forwarding), m_Entered(!forwarding) { forwarding = true; }
    ~ForwardGuard()
    {
        // Only the guard that raised the flag lowers it. If a refused inner guard did so, the
        // outer call would go on unprotected.
        if (m_Entered)
            m_Forwarding = false;
    }
    bool Entered() const { return m_Entered; }

private:
    bool& m_Forwarding;
    bool m_Entered;
};

const dynamic_array<PPtr<MonoBehaviour>>& NoBehaviours()
{
    // Static, so that the returned reference outlives the call.
    static const dynamic_array<PPtr<MonoBehaviour>> none(kMemAnimation);
    return none;
}
} // namespace

AnimatorOverrideController::AnimatorOverrideController(MemLabelId label, ObjectCreationMode mode)
    : RuntimeAnimatorController(label, mode), m_Clips(kMemAnimation), m_UnderlyingClipIDs(label),
      m_EffectiveClipIDs(label), m_Allocator(label), m_ControllerLink(this)
{
}

AnimatorOverrideController::~AnimatorOverrideController()
{
    // The bindings belong to m_Allocator, so they must go back to it while that member still
    // exists.
    DestroyAnimationSetBindings(m_SetBindings, m_Allocator);
    m_SetBindings = nullptr;
    m_UnderlyingClipIDs.clear_dealloc();
    m_EffectiveClipIDs.clear_dealloc();
    m_Clips.clear_dealloc();
}

void AnimatorOverrideController::InitializeClass()
{
    // An underlying override controller sends this first message from its own OnInvalidate, so a
    // change deep in a chain climbs it one controller at a time.
    RegisterMessageCallback<&AnimatorOverrideController::OnInvalidate>(kDidModifyAnimatorController);
    RegisterMessageCallback<&AnimatorOverrideController::OnInvalidate>(kDidModifyMotion);
    RegisterMessageCallback<&AnimatorOverrideController::OnInvalidate>(kDidDeleteMotion);
}

template <class TransferFunction> void AnimatorOverrideController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    // Just the underlying controller and the override pairs are stored; clip lists and bindings
    // are derived from them again.
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_Clips, "m_Clips");
    transfer.Align();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(AnimatorOverrideController)

void AnimatorOverrideController::OnInvalidate()
{
    // The message came back round a chain of override controllers.
    ForwardGuard guard(m_Forwarding);
    if (!guard.Entered())
        return;
    // The caches go before the users are told, so a user that reacts by asking for clips cannot be
    // handed the old ones.
    ClearCaches();
    NotifyControllerUsers(kDidModifyAnimatorController);
    // Scripts keep their own view of the overrides; they hear of the change through the class's entry point. A
    // controller no script holds has no handler to tell, so no wrapper is made for it.
    if (GetScriptingDomain() == nullptr)
        return;
    ScriptingMethodPtr entry = AnimationScriptingClasses::Get().animatorOverrideController_OnInvalidateOverrideController;
    if (entry == nullptr)
        return;
    if (ScriptingObjectPtr wrapper = GetExistingScriptingWrapper(this))
    {
        ScriptingInvocation invocation(entry);
        invocation.AddObject(wrapper);
        invocation.objectInstanceIDContextForException = GetInstanceID();
        RunManagedCallback(invocation, nullptr);
    }
}

void AnimatorOverrideController::SetController(RuntimeAnimatorController* controller)
{
    // The link node still sits in the old controller's user list and must leave it before joining
    // another. With a null controller it stays unlinked, and forwarded calls give their empty
    // answers.
    m_ControllerLink.UnlinkSingle();
    m_Controller = controller;
    if (controller != nullptr)
        UserList::Link(m_ControllerLink, controller->GetControllerUsers());
    OnInvalidate();
}

void AnimatorOverrideController::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (RuntimeAnimatorController* controller = GetController())
    {
        // Unlinking first keeps a repeated load from linking a node that is already in a list.
        m_ControllerLink.UnlinkSingle();
        UserList::Link(m_ControllerLink, controller->GetControllerUsers());
    }
    NotifyControllerUsers(kDidModifyAnimatorController);
    // A user told just above may already have asked for the bindings, which builds them.
    if (m_SetBindings == nullptr)
        BuildSetBindings();
}

void AnimatorOverrideController::PrepareDestroy()
{
    m_ControllerLink.UnlinkSingle();
    Super::PrepareDestroy();
}

// The caches fall together because they depend on each other: the bindings are built from the
// effective clips, and those from the underlying ones. An empty list or a null pointer then means
// "not built yet".
void AnimatorOverrideController::ClearCaches()
{
    m_UnderlyingClipIDs.clear_dealloc();
    m_EffectiveClipIDs.clear_dealloc();
    DestroyAnimationSetBindings(m_SetBindings, m_Allocator);
    m_SetBindings = nullptr;
}

void AnimatorOverrideController::BuildSetBindings()
{
    // The effective clips are read again below, so a list left from earlier overrides would end up
    // in the new bindings. Without a controller constant, m_SetBindings stays null and the
    // override pairs are emptied as well.
    ClearCaches();
    if (GetControllerConstant() != nullptr)
    {
        RefreshClipUsers();
        m_SetBindings = CreateAnimationSetBindings(GetAnimationClipReferences(), m_Allocator);
    }
    else
        m_Clips.clear_dealloc();
}

const RuntimeAnimatorController::AnimationClipVector* AnimatorOverrideController::UnderlyingClips() const
{
    // The guard ends with this call, so callers walk the list with the flag down again. The
    // pointer leads into the underlying controller's own vector and is not for keeping.
    ForwardGuard guard(m_Forwarding);
    RuntimeAnimatorController* controller = GetController();
    return controller != nullptr && guard.Entered() ? &controller->GetAnimationClipReferences() : nullptr;
}

const AnimationClipOverride* AnimatorOverrideController::FindOverride(InstanceID clip) const
{
    // A pair whose original clip no longer exists is passed over even if its ID matches. If
    // several pairs name the same clip, the first wins.
    for (const AnimationClipOverride& pair : m_Clips)
        if (pair.m_OriginalClip.Dereference() != nullptr && pair.m_OriginalClip.GetInstanceID() == clip)
            return &pair;
    return nullptr;
}

const dynamic_array<InstanceID>& AnimatorOverrideController::GetUnderlyingClipIDs()
{
    if (m_UnderlyingClipIDs.empty())
        if (const AnimationClipVector* clips = UnderlyingClips())
        {
            for (const PPtr<AnimationClip>& clip : *clips)
                m_UnderlyingClipIDs.push_back(clip.GetInstanceID());
            // Sorting brings equal IDs together, as std::unique drops only neighbours: 30, 10, 30
            // becomes 10, 30.
            std::sort(m_UnderlyingClipIDs.begin(), m_UnderlyingClipIDs.end());
            m_UnderlyingClipIDs.resize_uninitialized(
                std::unique(m_UnderlyingClipIDs.begin(), m_UnderlyingClipIDs.end()) - m_UnderlyingClipIDs.begin());
        }
    return m_UnderlyingClipIDs;
}

RuntimeAnimatorController::AnimationClipVector& AnimatorOverrideController::GetAnimationClipReferences()
{
    // Unlike the ID list, this one keeps the underlying order and its duplicates, so each position
    // still matches the underlying controller's clip. With A replaced by X, the list A, B, A
    // becomes X, B, X. A pair whose override clip is unset or gone falls back to the original.
    if (m_EffectiveClipIDs.empty())
        if (const AnimationClipVector* clips = UnderlyingClips())
            for (const PPtr<AnimationClip>& clip : *clips)
            {
                const AnimationClipOverride* pair = FindOverride(clip.GetInstanceID());
                if (pair == nullptr)
                    m_EffectiveClipIDs.push_back(clip);
                else
                    m_EffectiveClipIDs.push_back(pair->m_OverrideClip.Dereference() != nullptr ? pair->m_OverrideClip
                                                                                              : pair->m_OriginalClip);
            }
    return m_EffectiveClipIDs;
}

RuntimeAnimatorController::AnimationClipVector AnimatorOverrideController::GetAnimationClips()
{
    AnimationClipVector clips(kMemAnimation);
    // One entry per distinct underlying clip, in ID order, with none where no pair exists: for IDs
    // 10 and 30 with only 30 replaced by 7, the result is none, 7. There is no fallback to the
    // original here.
    for (InstanceID id : GetUnderlyingClipIDs())
    {
        const AnimationClipOverride* pair = FindOverride(id);
        clips.push_back(PPtr<AnimationClip>::FromInstanceID(pair != nullptr ? pair->m_OverrideClip.GetInstanceID()
                                                                            : kInstanceIDNone));
    }
    return clips;
}

// Overrides leave the constant untouched. Null means no underlying controller, or a chain that led
// back here.
kestrane::ControllerConstant* AnimatorOverrideController::GetControllerConstant()
{
    ForwardGuard guard(m_Forwarding);
    RuntimeAnimatorController* controller = GetController();
    return controller != nullptr && guard.Entered() ? controller->GetControllerConstant() : nullptr;
}

AnimationSetBindings* AnimatorOverrideController::GetAnimationSetBindings()
{
    // A failed build is not remembered: while there is no controller constant, each call tries
    // again and returns null.
    if (m_SetBindings == nullptr)
        BuildSetBindings();
    return m_SetBindings;
}

core::string AnimatorOverrideController::StringFromID(uint32_t id) const
{
    ForwardGuard guard(m_Forwarding);
    RuntimeAnimatorController* controller = GetController();
    return controller != nullptr && guard.Entered() ? controller->StringFromID(id) : core::string();
}

const dynamic_array<PPtr<MonoBehaviour>>& AnimatorOverrideController::GetStateMachineBehaviours() const
{
    ForwardGuard guard(m_Forwarding);
    RuntimeAnimatorController* controller = GetController();
    return controller != nullptr && guard.Entered() ? controller->GetStateMachineBehaviours() : NoBehaviours();
}

const StateMachineBehaviourVectorDescription* AnimatorOverrideController::GetStateMachineBehaviourVectorDescription() const
{
    ForwardGuard guard(m_Forwarding);
    RuntimeAnimatorController* controller = GetController();
    return controller != nullptr && guard.Entered() ? controller->GetStateMachineBehaviourVectorDescription()
                                                       : nullptr;
}

// False when there is no controller to ask.
bool AnimatorOverrideController::GetMultiThreadedStateMachine() const
{
    ForwardGuard guard(m_Forwarding);
    RuntimeAnimatorController* controller = GetController();
    return controller != nullptr && guard.Entered() && controller->GetMultiThreadedStateMachine();
}
