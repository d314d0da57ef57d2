/*
 * Stores, serializes and resets the settings of a constraint on a target's position, and registers
 * its animation binding along with the class. CaptureAtRest fills the at-rest value from the
 * target, while the offset is left as set. The weight, the active switch and the sources are
 * handled by the base class helpers.
 */
#include "Modules/Animation/Constraints/PositionConstraint.h"

#include "Modules/Animation/Constraints/ConstraintAnimationBinding.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(PositionConstraint, 1818360608, kTypeNoFlags,
                                      &RegisterPositionConstraintAnimationBinding, nullptr,
                                      &UnregisterPositionConstraintAnimationBinding)

PositionConstraint::PositionConstraint(MemLabelId label, ObjectCreationMode mode)
    : IConstraint(label, mode), m_TranslationAtRest(0.0f, 0.0f, 0.0f), m_TranslationOffset(0.0f, 0.0f, 0.0f)
{
}

template <class TransferFunction> void PositionConstraint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferWeight(transfer);
    // The order of these calls is the field order in streamed data, so moving one changes what
    // existing data reads into.
    transfer.Transfer(m_TranslationAtRest, "m_TranslationAtRest");
    transfer.Transfer(m_TranslationOffset, "m_TranslationOffset");
    m_Affect.Transfer(transfer, "m_AffectTranslationX", "m_AffectTranslationY", "m_AffectTranslationZ");
    TransferActiveAndSources(transfer);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(PositionConstraint)

void PositionConstraint::Reset()
{
    ResetShared();
    m_TranslationAtRest = Vector3f(0.0f, 0.0f, 0.0f);
    m_TranslationOffset = Vector3f(0.0f, 0.0f, 0.0f);
    // A default-constructed value replaces all three axis flags at once.
    m_Affect = ConstraintAxes();
}

void PositionConstraint::CaptureAtRest(Transform& target)
{
    // Taken in the parent's space, the same space in which the constraint drives the target.
    m_TranslationAtRest = target.GetLocalPosition();
}
