/*
 * Defines the abstract motion type and the messages its users receive. On teardown, both sets of
 * links are cut before the base class's own teardown runs.
 */
#include "Modules/Animation/Motion.h"

#include "Modules/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Serialize/SerializeTransfer.h"

MessageIdentifier kDidModifyMotion("OnDidModifyMotion", MessageIdentifier::kNoOptions);
MessageIdentifier kDidDeleteMotion("OnDidDeleteMotion", MessageIdentifier::kNoOptions);
MessageIdentifier kDidChangeMotionEvents("OnDidChangeMotionEvents", MessageIdentifier::kNoOptions,
                                         TypeOf<AnimationClip>());

ZORVA_IMPLEMENT_OBJECT(Motion, 207, kTypeIsAbstract)

template <class TransferFunction> void Motion::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ZORVA_INSTANTIATE_TRANSFER(Motion)

Motion::Motion(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), m_Users(this) {}

void Motion::PrepareDestroy()
{
    // Must precede Super::PrepareDestroy: the users and the callback links are released while the
    // NamedObject part has not yet been torn down.
    m_Users.Clear();
    m_CallbackLinks.NotifyAndDetachAll(1);
    Super::PrepareDestroy();
}
