/*
 * Stores, serializes and resets the settings of a constraint on a target's rotation, and registers
 * its animation binding along with the class. Rotations are held as Euler degrees, so
 * CaptureAtRest has to convert the target's quaternion, while the weight, active switch and
 * sources go through base class helpers.
 */
#include "Modules/Animation/Constraints/RotationConstraint.h"

#include "Modules/Animation/Constraints/ConstraintAnimationBinding.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(RotationConstraint, 1818360609, kTypeNoFlags,
                                      &RegisterRotationConstraintAnimationBinding, nullptr,
                                      &UnregisterRotationConstraintAnimationBinding)

RotationConstraint::RotationConstraint(MemLabelId label, ObjectCreationMode mode)
    : IConstraint(label, mode), m_RotationAtRest(0.0f, 0.0f, 0.0f), m_RotationOffset(0.0f, 0.0f, 0.0f)
{
}

template <class TransferFunction> void RotationConstraint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferWeight(transfer);
    // The streamed layout follows this call order, with the weight ahead of the kind's own fields
    // and the active switch and sources behind them.
    transfer.Transfer(m_RotationAtRest, "m_RotationAtRest");
    transfer.Transfer(m_RotationOffset, "m_RotationOffset");
    m_Affect.Transfer(transfer, "m_AffectRotationX", "m_AffectRotationY", "m_AffectRotationZ");
    TransferActiveAndSources(transfer);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(RotationConstraint)

void RotationConstraint::Reset()
{
    // Resets the base class's part; the lines below cover the fields this class adds.
    ResetShared();
    m_RotationAtRest = Vector3f(0.0f, 0.0f, 0.0f);
    m_RotationOffset = Vector3f(0.0f, 0.0f, 0.0f);
    m_Affect = ConstraintAxes();
}

void RotationConstraint::CaptureAtRest(Transform& target)
{
    // The local rotation is read, so the parent's own turn is not part of the at-rest value.
    m_RotationAtRest = EulerDegrees(target.GetLocalRotation());
}
