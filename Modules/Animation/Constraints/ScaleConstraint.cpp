/*
 * Stores, serializes and resets the settings of a constraint on a target's scale, and registers
 * its animation binding along with the class. Unlike the position and rotation kinds, its neutral
 * value is one rather than zero, which the constructor and Reset both use.
 */
#include "Modules/Animation/Constraints/ScaleConstraint.h"

#include "Modules/Animation/Constraints/ConstraintAnimationBinding.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(ScaleConstraint, 1818360610, kTypeNoFlags,
                                      &RegisterScaleConstraintAnimationBinding, nullptr,
                                      &UnregisterScaleConstraintAnimationBinding)

ScaleConstraint::ScaleConstraint(MemLabelId label, ObjectCreationMode mode)
    : IConstraint(label, mode), m_ScaleAtRest(1.0f, 1.0f, 1.0f), m_ScaleOffset(1.0f, 1.0f, 1.0f)
{
}

template <class TransferFunction> void ScaleConstraint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferWeight(transfer);
    transfer.Transfer(m_ScaleAtRest, "m_ScaleAtRest");
    transfer.Transfer(m_ScaleOffset, "m_ScaleOffset");
    // The flag names say Scaling while the fields above say Scale; names are what text data is
    // matched by, so they must stay as spelled.
    m_Affect.Transfer(transfer, "m_AffectScalingX", "m_AffectScalingY", "m_AffectScalingZ");
    TransferActiveAndSources(transfer);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(ScaleConstraint)

void ScaleConstraint::Reset()
{
    ResetShared();
    m_ScaleAtRest = Vector3f(1.0f, 1.0f, 1.0f);
    // The offset is a factor, so ones leave the result unchanged, where zeros would flatten the
    // target.
    m_ScaleOffset = Vector3f(1.0f, 1.0f, 1.0f);
    m_Affect = ConstraintAxes();
}

void ScaleConstraint::CaptureAtRest(Transform& target)
{
    m_ScaleAtRest = target.GetLocalScale();
}
