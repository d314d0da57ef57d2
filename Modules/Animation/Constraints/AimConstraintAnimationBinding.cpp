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

class AimConstraintAnimationBinding final : public ConstraintAnimationBinding
{
public:
    AimConstraintAnimationBinding()
        : ConstraintAnimationBinding(kAimTable, kTableSize, kSourceTransform, kSourceWeight, false)
    {
    }

    float GetFloatValue(const BoundCurve& bound) const override
    {
        const AimConstraint* c = Target(bound);
        if (c == nullptr)
            return 0.0f;
        const uint32_t property = constraintbinding::Property(bound);
        if (property == kWeight)
            return c->GetWeight();
        if (property < kActive)
            return (c->GetRotationAxes() & (1 << (property - kAxisX))) != 0 ? 1.0f : 0.0f;
        if (property == kActive)
            return c->GetActive() ? 1.0f : 0.0f;
        if (property == kSourceWeight)
            return GetSourceWeight(*c, constraintbinding::SourceIndex(bound));
        return 0.0f;
    }

    void SetFloatValue(const BoundCurve& bound, float value) const override
    {
        AimConstraint* c = Target(bound);
        if (c == nullptr)
            return;
        const uint32_t property = constraintbinding::Property(bound);
        if (property == kWeight)
            c->SetWeight(value);
        else if (property < kActive)
        {
            const int32_t bit = 1 << (property - kAxisX);
            c->SetRotationAxes(IsSet(value) ? c->GetRotationAxes() | bit : c->GetRotationAxes() & ~bit);
        }
        else if (property == kActive)
            c->SetActive(IsSet(value));
        else if (property == kSourceWeight)
            SetSourceWeight(*c, constraintbinding::SourceIndex(bound), value);
    }

protected:
    bool GetWorldUpObject(const BoundCurve& bound, uint32_t property, InstanceID& value) const override
    {
        const AimConstraint* c = Target(bound);
        if (c == nullptr || property != kWorldUpObject)
            return false;
        value = c->GetWorldUpObject().GetInstanceID();
        return true;
    }
    bool SetWorldUpObject(const BoundCurve& bound, uint32_t property, InstanceID value) const override
    {
        AimConstraint* c = Target(bound);
        if (c == nullptr || property != kWorldUpObject)
            return false;
        PPtr<Transform> up;
        up.SetInstanceID(value);
        c->SetWorldUpObject(up);
        return true;
    }

private:
    static AimConstraint* Target(const BoundCurve& bound)
    {
        Object* target = bound.targetObject;
        return target != nullptr && target->Is<AimConstraint>() ? static_cast<AimConstraint*>(target) : nullptr;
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
