#include "Modules/Animation/Constraints/LookAtConstraintAnimationBinding.h"

#include "Modules/Animation/Constraints/ConstraintAnimationBinding.h"
#include "Modules/Animation/Constraints/LookAtConstraint.h"
#include "Runtime/Interfaces/AnimationBindingSlot.h"
#include "Runtime/Transform/Transform.h"

namespace lookatconstraintbinding
{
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
    LookAtConstraintAnimationBinding()
        : WorldUpConstraintAnimationBinding(kLookAtTable, kTableSize, kSourceTransform, kSourceWeight, false)
    {
    }

    float GetFloatValue(const BoundCurve& bound) const override
    {
        const LookAtConstraint* c = Target<LookAtConstraint>(bound);
        if (c == nullptr)
            return 0.0f;
        switch (constraintbinding::Property(bound))
        {
        case kWeight:
            return c->GetWeight();
        case kActive:
            return c->GetActive() ? 1.0f : 0.0f;
        case kSourceWeight:
            return GetSourceWeight(*c, constraintbinding::SourceIndex(bound));
        case kRoll:
            return c->GetRoll();
        default:
            return 0.0f;
        }
    }

    void SetFloatValue(const BoundCurve& bound, float value) const override
    {
        LookAtConstraint* c = Target<LookAtConstraint>(bound);
        if (c == nullptr)
            return;
        switch (constraintbinding::Property(bound))
        {
        case kWeight:
            c->SetWeight(value);
            break;
        case kActive:
            c->SetActive(IsSet(value));
            break;
        case kSourceWeight:
            SetSourceWeight(*c, constraintbinding::SourceIndex(bound), value);
            break;
        case kRoll:
            c->SetRoll(value);
            break;
        default:
            break;
        }
    }
};

LookAtConstraintAnimationBinding* s_Binding = nullptr;
} // namespace lookatconstraintbinding

void RegisterLookAtConstraintAnimationBinding()
{
    RegisterAnimationBindingSlot(
        TypeOf<LookAtConstraint>(), kLookAtConstraintBindingKind, lookatconstraintbinding::s_Binding,
        +[] { return ZORVA_NEW(lookatconstraintbinding::LookAtConstraintAnimationBinding, kMemAnimation)(); });
}

void UnregisterLookAtConstraintAnimationBinding()
{
    UnregisterAnimationBindingSlot(TypeOf<LookAtConstraint>(), kLookAtConstraintBindingKind,
                                   lookatconstraintbinding::s_Binding);
}
