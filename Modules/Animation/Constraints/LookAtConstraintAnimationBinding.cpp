/*
 * Lets animation curves read and write a look-at constraint's settings under small property
 * numbers. The constructor tells the base class which rows are the weight, the active switch and
 * the source entries, and the template argument names the world-up row, which leaves the roll for
 * the two overrides here. The register and unregister functions work on one shared binding
 * pointer.
 */
#include "Modules/Animation/Constraints/LookAtConstraintAnimationBinding.h"

#include "Modules/Animation/Constraints/ConstraintAnimationBinding.h"
#include "Modules/Animation/Constraints/LookAtConstraint.h"
#include "Runtime/Interfaces/AnimationBindingSlot.h"
#include "Runtime/Transform/Transform.h"

namespace lookatconstraintbinding
{
// Each value is a row of kLookAtTable and also the low four bits of a curve's attribute, so both
// lists must keep the same order and stay within 16 entries.
enum : uint32_t
{
    kWeight = 0,
    kActive = 1,
    kWorldUpObject = 2,
    kSourceTransform = 3,
    kSourceWeight = 4,
    kRoll = 5,
    kTableSize = 6,
};

// The active switch is a float property of this kind.
const ConstraintPropertyText kLookAtTable[kTableSize] = {
    {"m_Weight", kConstraintValueFloat},
    {"m_Active", kConstraintValueFloat},
    {"m_WorldUpObject", kConstraintValueReference},
    {"sourceTransform", kConstraintValueReference},
    {"weight", kConstraintValueFloat},
    {"m_Roll", kConstraintValueFloat},
};

class LookAtConstraintAnimationBinding final
    : public WorldUpConstraintAnimationBinding<LookAtConstraint, kWorldUpObject>
{
public:
    // The last argument is false where the active row is a float, as here, and true for the parent
    // constraint, whose active row is a bool.
    LookAtConstraintAnimationBinding()
        : WorldUpConstraintAnimationBinding(kLookAtTable, kTableSize,
                                            {kWeight, kActive, kSourceTransform, kSourceWeight}, false)
    {
    }

protected:
    // The roll is the kind's one property of its own.
    float GetOwnFloat(IConstraint& constraint, uint32_t property, int32_t) const override
    {
        const LookAtConstraint* c = As<LookAtConstraint>(constraint);
        // A constraint of another class, or a property other than the roll, reads as 0.
        return c != nullptr && property == kRoll ? c->GetRoll() : 0.0f;
    }

    void SetOwnFloat(IConstraint& constraint, uint32_t property, int32_t, float value) const override
    {
        LookAtConstraint* c = As<LookAtConstraint>(constraint);
        // Writing through SetRoll rather than to a field makes the rolled up axis follow the
        // curve.
        if (c != nullptr && property == kRoll)
            c->SetRoll(value);
    }
};

LookAtConstraintAnimationBinding* s_Binding = nullptr;
} // namespace lookatconstraintbinding

void RegisterLookAtConstraintAnimationBinding()
{
    // The unary plus turns the captureless lambda into a plain function pointer, which serves as
    // the slot's factory.
    RegisterAnimationBindingSlot(
        TypeOf<LookAtConstraint>(), kLookAtConstraintBindingKind, lookatconstraintbinding::s_Binding,
        +[] { return ZORVA_NEW(lookatconstraintbinding::LookAtConstraintAnimationBinding, kMemAnimation)(); });
}

void UnregisterLookAtConstraintAnimationBinding()
{
    UnregisterAnimationBindingSlot(TypeOf<LookAtConstraint>(), kLookAtConstraintBindingKind,
                                   lookatconstraintbinding::s_Binding);
}
