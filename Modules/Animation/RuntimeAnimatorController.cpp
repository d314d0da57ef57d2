/*
 * Ties a controller to its clips on one side and its users on the other. RefreshClipUsers rebuilds
 * the clip side from the current clip list, and CleanupUsers takes down both sides and the
 * observers.
 */
#include "Modules/Animation/RuntimeAnimatorController.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Motion.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Serialize/SerializeTransfer.h"

MessageIdentifier kDidModifyAnimatorController("OnDidModifyAnimatorController", MessageIdentifier::kNoOptions);
MessageIdentifier kDidModifyOverrideClip("OnDidModifyOverrideClip", MessageIdentifier::kNoOptions);

ZORVA_IMPLEMENT_OBJECT(RuntimeAnimatorController, 93, kTypeIsAbstract)

template <class TransferFunction> void RuntimeAnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ZORVA_INSTANTIATE_TRANSFER(RuntimeAnimatorController)

RuntimeAnimatorController::RuntimeAnimatorController(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_ControllerUsers(this), m_ClipUsers(this)
{
}

void RuntimeAnimatorController::CleanupUsers()
{
    // Sent first because after the Clear below the list has no users left to hear it.
    m_ControllerUsers.SendMessage(kDidModifyAnimatorController);
    m_ClipUsers.Clear();
    m_ControllerUsers.Clear();
    m_Observers.NotifyAndDetachAll(1);
}

void RuntimeAnimatorController::RefreshClipUsers()
{
    const AnimationClipVector clips = GetAnimationClips();
    m_ClipUsers.Clear();
    // An upper bound: with 5 references of which 2 are loaded, room for 5 is reserved and 2 links
    // are made. A clip loaded later stays unlinked until the next refresh.
    m_ClipUsers.Reserve(clips.size());
    // Only clips in memory: a reference that is not loaded is skipped, not loaded.
    for (const PPtr<AnimationClip>& reference : clips)
        if (Motion* clip = object_cast<Motion>(Object::IDToPointer(reference.GetInstanceID())))
            clip->LinkUserList(m_ClipUsers);
}
