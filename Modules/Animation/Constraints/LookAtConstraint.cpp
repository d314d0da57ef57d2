/*
 * Holds and serializes the settings of a constraint that turns a target toward its sources, and
 * keeps a derived up axis in step with the roll. Only the roll is stored; UpdateRolledUpVector
 * computes the axis from it, and both SetRoll and CheckConsistency go through that method. After a
 * load the axis is therefore current only once CheckConsistency has run.
 */
#include "Modules/Animation/Constraints/LookAtConstraint.h"

#include "Modules/Animation/Constraints/LookAtConstraintAnimationBinding.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(LookAtConstraint, 1183024399, kTypeNoFlags,
                                      &RegisterLookAtConstraintAnimationBinding, nullptr,
                                      &UnregisterLookAtConstraintAnimationBinding)

LookAtConstraint::LookAtConstraint(MemLabelId label, ObjectCreationMode mode) : IConstraint(label, mode)
{
    // The constructor has no initializers for this class's fields, so Reset gives them their first
    // values.
    LookAtConstraint::Reset();
}

// The rolled up axis is not read back: it follows the roll at the next CheckConsistency or SetRoll.
template <class TransferFunction> void LookAtConstraint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferWeight(transfer);
    transfer.Transfer(m_RotationAtRest, "m_RotationAtRest");
    transfer.Transfer(m_RotationOffset, "m_RotationOffset");
    transfer.Transfer(m_Roll, "m_Roll");
    transfer.Transfer(m_WorldUpObject, "m_WorldUpObject");
    transfer.Transfer(m_UseUpObject, "m_UseUpObject");
    // Pads after the one-byte flag, so that the active switch and the sources start at an aligned
    // offset.
    transfer.Align();
    TransferActiveAndSources(transfer);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(LookAtConstraint)

void LookAtConstraint::CheckConsistency()
{
    Super::CheckConsistency();
    UpdateRolledUpVector();
}

void LookAtConstraint::Reset()
{
    ResetShared();
    m_RotationAtRest = Vector3f(0.0f, 0.0f, 0.0f);
    m_RotationOffset = Vector3f(0.0f, 0.0f, 0.0f);
    // The unrotated axis is what a roll of 0 yields, so the pair agrees here without a call to
    // UpdateRolledUpVector.
    m_RolledUpVector = Vector3f(0.0f, 1.0f, 0.0f);
    m_Roll = 0.0f;
    m_WorldUpObject = PPtr<Transform>();
    m_UseUpObject = false;
}

void LookAtConstraint::SetRoll(float degrees)
{
    NoteValueChange();
    m_Roll = degrees;
    UpdateRolledUpVector();
}

void LookAtConstraint::UpdateRolledUpVector()
{
    // EulerToQuaternion is given radians: a roll of 90 becomes 90 / 360 * 2 * pi, about 1.5708,
    // and the axis below becomes (-1, 0, 0).
    const float radians = m_Roll / 360.0f * 2.0f * 3.1415927f;
    const Quaternionf roll = EulerToQuaternion(Vector3f(0.0f, 0.0f, radians), kOrderZXY);
    m_RolledUpVector = RotateVectorByQuat(roll, Vector3f(0.0f, 1.0f, 0.0f));
}
