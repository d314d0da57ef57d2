/*
 * Makes an aim constraint's properties animatable by number. The shared base matches attribute
 * texts against the table and handles weight, active switch and sources itself; this class adds
 * the three axis flags, which it reads from and writes to the constraint's single axis mask. The
 * binding is created through the registration call and given up through the unregistration call.
 */
#include "Modules/Animation/Constraints/AimConstraintAnimationBinding.h"

#include "Modules/Animation/Constraints/AimConstraint.h"
#include "Modules/Animation/Constraints/ConstraintAnimationBinding.h"
#include "Runtime/Interfaces/AnimationBindingSlot.h"
#include "Runtime/Transform/Transform.h"

namespace aimconstraintbinding
{
// Each number is an index into kAimTable, so the two must change together; 2 and 3 are the Y and Z
// flags.
enum : uint32_t
{
    kWeight = 0,
    kAxisX = 1,
    kActive = 4,
    kWorldUpObject = 5,
    kSourceTransform = 6,
    kSourceWeight = 7,
    kTableSize = 8,
};

const ConstraintPropertyText kAimTable[kTableSize] = {
    {"m_Weight", kConstraintValueFloat},
    {"m_AffectRotationX", kConstraintValueBool},
    {"m_AffectRotationY", kConstraintValueBool},
    {"m_AffectRotationZ", kConstraintValueBool},
    {"m_Active", kConstraintValueBool},
    {"m_WorldUpObject", kConstraintValueReference},
    {"sourceTransform", kConstraintValueReference},
    {"weight", kConstraintValueFloat},
};

class AimConstraintAnimationBinding final : public WorldUpConstraintAnimationBinding<AimConstraint, kWorldUpObject>
{
public:
    AimConstraintAnimationBinding()
        : WorldUpConstraintAnimationBinding(kAimTable, kTableSize, {kWeight, kActive, kSourceTransform, kSourceWeight},
                                            false)
    {
    }

protected:
    float GetOwnFloat(IConstraint& constraint, uint32_t property, int32_t) const override
    {
        const AimConstraint* c = As<AimConstraint>(constraint);
        // The base answers weight before calling this, so numbers below kActive are 1 to 3:
        // m_AffectRotationZ gives 3 - 1 = 2, the third axis. The world-up object has no float
        // value and yields 0.
        return c != nullptr && property < kActive ? AxisValue(c->GetRotationAxes(), property - kAxisX) : 0.0f;
    }

    void SetOwnFloat(IConstraint& constraint, uint32_t property, int32_t, float value) const override
    {
        AimConstraint* c = As<AimConstraint>(constraint);
        if (c != nullptr && property < kActive)
            c->SetRotationAxes(WithAxis(c->GetRotationAxes(), property - kAxisX, value));
    }
};

AimConstraintAnimationBinding* s_Binding = nullptr;
} // namespace aimconstraintbinding

void RegisterAimConstraintAnimationBinding()
{
    RegisterAnimationBindingSlot(
        TypeOf<AimConstraint>(), kAimConstraintBindingKind, aimconstraintbinding::s_Binding,
        +[] { return ZORVA_NEW(aimconstraintbinding::AimConstraintAnimationBinding, kMemAnimation)(); });
}

void UnregisterAimConstraintAnimationBinding()
{
    UnregisterAnimationBindingSlot(TypeOf<AimConstraint>(), kAimConstraintBindingKind, aimconstraintbinding::s_Binding);
}
