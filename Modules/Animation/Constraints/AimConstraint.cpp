/*
 * Ties the aim constraint's class to the setup and teardown of its animation binding, and gives it
 * its serialised form, defaults and rest capture. By default it aims +Z with +Y for both up
 * vectors, and construction and a later reset share the same code for that.
 */
#include "Modules/Animation/Constraints/AimConstraint.h"

#include "Modules/Animation/Constraints/AimConstraintAnimationBinding.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(AimConstraint, 895512359, kTypeNoFlags, &RegisterAimConstraintAnimationBinding,
                                      nullptr, &UnregisterAimConstraintAnimationBinding)

AimConstraint::AimConstraint(MemLabelId label, ObjectCreationMode mode) : IConstraint(label, mode)
{
    // Fields such as the up type have no initialiser and get their first value here.
    AimConstraint::Reset();
}

template <class TransferFunction> void AimConstraint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Weight goes before this class's own fields, the active switch and sources after them; the
    // order is part of the serialised layout.
    TransferWeight(transfer);
    transfer.Transfer(m_RotationAtRest, "m_RotationAtRest");
    transfer.Transfer(m_RotationOffset, "m_RotationOffset");
    transfer.Transfer(m_AimVector, "m_AimVector");
    transfer.Transfer(m_UpVector, "m_UpVector");
    transfer.Transfer(m_WorldUpVector, "m_WorldUpVector");
    transfer.Transfer(m_WorldUpObject, "m_WorldUpObject");
    transfer.Transfer(m_UpType, "m_UpType");
    m_Affect.Transfer(transfer, "m_AffectRotationX", "m_AffectRotationY", "m_AffectRotationZ");
    TransferActiveAndSources(transfer);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(AimConstraint)

void AimConstraint::Reset()
{
    ResetShared();
    m_RotationAtRest = Vector3f(0.0f, 0.0f, 0.0f);
    m_RotationOffset = Vector3f(0.0f, 0.0f, 0.0f);
    m_AimVector = Vector3f(0.0f, 0.0f, 1.0f);
    m_UpVector = Vector3f(0.0f, 1.0f, 0.0f);
    m_WorldUpVector = Vector3f(0.0f, 1.0f, 0.0f);
    m_WorldUpObject = PPtr<Transform>();
    m_UpType = 0;
    m_Affect = ConstraintAxes();
}

void AimConstraint::CaptureAtRest(Transform& target)
{
    // Written straight to the field, so unlike SetRotationAtRest this does not call
    // NoteValueChange.
    m_RotationAtRest = EulerDegrees(target.GetLocalRotation());
}
