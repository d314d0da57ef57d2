#include "Modules/Animation/Constraints/AimConstraintAnimationBinding.h"

#include "Modules/Animation/Constraints/AimConstraint.h"
#include "Modules/Animation/Constraints/ConstraintAnimationBinding.h"
#include "Runtime/Interfaces/AnimationBindingSlot.h"
#include "Runtime/Transform/Transform.h"

namespace aimconstraintbinding
{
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
        : WorldUpConstraintAnimationBinding(kAimTable, kTableSize, kSourceTransform, kSourceWeight, false)
    {
    }

    float GetFloatValue(const BoundCurve& bound) const override
    {
        const AimConstraint* c = Target<AimConstraint>(bound);
        if (c == nullptr)
            return 0.0f;
        const uint32_t property = constraintbinding::Property(bound);
        if (property == kWeight)
            return c->GetWeight();
        if (property < kActive)
            return AxisValue(c->GetRotationAxes(), property - kAxisX);
        if (property == kActive)
            return c->GetActive() ? 1.0f : 0.0f;
        if (property == kSourceWeight)
            return GetSourceWeight(*c, constraintbinding::SourceIndex(bound));
        return 0.0f;
    }

    void SetFloatValue(const BoundCurve& bound, float value) const override
    {
        AimConstraint* c = Target<AimConstraint>(bound);
        if (c == nullptr)
            return;
        const uint32_t property = constraintbinding::Property(bound);
        if (property == kWeight)
            c->SetWeight(value);
        else if (property < kActive)
            c->SetRotationAxes(WithAxis(c->GetRotationAxes(), property - kAxisX, value));
        else if (property == kActive)
            c->SetActive(IsSet(value));
        else if (property == kSourceWeight)
            SetSourceWeight(*c, constraintbinding::SourceIndex(bound), value);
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
