/*
 * Connects animation curves to a parent constraint's weight, axis flags, active switch, offsets
 * and sources. A property number selects the setting, and for offsets and sources an index selects
 * the entry. The base class is told the rows it shares with other kinds; the overrides here sort
 * the remaining numbers by range into translation axes, rotation axes and offsets. Offset then
 * finds the list entry and OffsetAxis the component within it.
 */
#include "Modules/Animation/Constraints/ParentConstraintAnimationBinding.h"

#include "Modules/Animation/Constraints/ConstraintAnimationBinding.h"
#include "Modules/Animation/Constraints/ParentConstraint.h"
#include "Runtime/Interfaces/AnimationBindingSlot.h"

namespace parentconstraintbinding
{
// Names ending in X start a run of three numbers for x, y and z, so kRotationAxisX covers 4 to 6
// and kRotationOffsetX covers 11 to 13. The numbers are also rows of kParentTable and fill the low
// four bits of an attribute; 16 entries use that range up completely.
enum : uint32_t
{
    kWeight = 0,
    kTranslationAxisX = 1,
    kRotationAxisX = 4,
    kActive = 7,
    kTranslationOffsetX = 8,
    kRotationOffsetX = 11,
    kSourceTransform = 14,
    kSourceWeight = 15,
    kTableSize = 16,
};

// The y and z entries of the offsets are reached through the attribute's last letter.
const ConstraintPropertyText kParentTable[kTableSize] = {
    {"m_Weight", kConstraintValueFloat},
    {"m_AffectTranslationX", kConstraintValueBool},
    {"m_AffectTranslationY", kConstraintValueBool},
    {"m_AffectTranslationZ", kConstraintValueBool},
    {"m_AffectRotationX", kConstraintValueBool},
    {"m_AffectRotationY", kConstraintValueBool},
    {"m_AffectRotationZ", kConstraintValueBool},
    {"m_Active", kConstraintValueBool},
    {"m_TranslationOffsets.Array.data[", kConstraintValueFloat},
    {nullptr, kConstraintValueFloat},
    {nullptr, kConstraintValueFloat},
    {"m_RotationOffsets.Array.data[", kConstraintValueFloat},
    {nullptr, kConstraintValueFloat},
    {nullptr, kConstraintValueFloat},
    {"sourceTransform", kConstraintValueReference},
    {"weight", kConstraintValueFloat},
};

class ParentConstraintAnimationBinding final : public ConstraintAnimationBinding
{
public:
    ParentConstraintAnimationBinding()
        : ConstraintAnimationBinding(kParentTable, kTableSize, {kWeight, kActive, kSourceTransform, kSourceWeight},
                                     true)
    {
    }

protected:
    float GetOwnFloat(IConstraint& constraint, uint32_t property, int32_t index) const override
    {
        ParentConstraint* c = As<ParentConstraint>(constraint);
        if (c == nullptr)
            return 0.0f;
        // The tests go upward through the ranges, so their order matters: property 5 fails the
        // first, passes the second and reads axis 5 - 4 = 1, which is y. The subtraction is
        // unsigned, so the weight row, 0, must not arrive here.
        if (property < kRotationAxisX)
            return AxisValue(c->GetTranslationAxes(), property - kTranslationAxisX);
        if (property < kActive)
            return AxisValue(c->GetRotationAxes(), property - kRotationAxisX);
        const Vector3f* offset = Offset(*c, property, index);
        return offset != nullptr ? (*offset)[OffsetAxis(property)] : 0.0f;
    }

    void SetOwnFloat(IConstraint& constraint, uint32_t property, int32_t index, float value) const override
    {
        ParentConstraint* c = As<ParentConstraint>(constraint);
        if (c == nullptr)
            return;
        // An axis write replaces one flag and hands the whole mask back to the setter. An offset
        // is written in place, since the accessor used by Offset has already called
        // NoteValueChange.
        if (property < kRotationAxisX)
            c->SetTranslationAxes(WithAxis(c->GetTranslationAxes(), property - kTranslationAxisX, value));
        else if (property < kActive)
            c->SetRotationAxes(WithAxis(c->GetRotationAxes(), property - kRotationAxisX, value));
        else if (Vector3f* offset = Offset(*c, property, index))
            (*offset)[OffsetAxis(property)] = value;
    }

private:
    static int OffsetAxis(uint32_t property)
    {
        // Property 10 gives 10 - 8 = 2, the z component, and 12 gives 12 - 11 = 1, the y
        // component. Only offset properties, 8 to 13, give a valid component.
        return int(property < kRotationOffsetX ? property - kTranslationOffsetX : property - kRotationOffsetX);
    }
    // Entry i of the property's offset list, only while i names a source; a stored list may be shorter than
    // the sources, and its missing entries read as 0 and take no writes.
    static Vector3f* Offset(ParentConstraint& c, uint32_t property, int32_t index)
    {
        dynamic_array<Vector3f>& offsets =
            property < kRotationOffsetX ? c.GetTranslationOffsets() : c.GetRotationOffsets();
        // The sign is tested before the casts, because a negative index such as the -1 of an
        // attribute without an entry would turn into a huge size_t.
        if (index < 0 || size_t(index) >= c.GetSources().size() || size_t(index) >= offsets.size())
            return nullptr;
        // The pointer is good only until the list is resized, so callers use it at once.
        return &offsets[size_t(index)];
    }
};

// Register and unregister must both be given this same pointer.
ParentConstraintAnimationBinding* s_Binding = nullptr;
} // namespace parentconstraintbinding

void RegisterParentConstraintAnimationBinding()
{
    RegisterAnimationBindingSlot(
        TypeOf<ParentConstraint>(), kParentConstraintBindingKind, parentconstraintbinding::s_Binding,
        +[] { return ZORVA_NEW(parentconstraintbinding::ParentConstraintAnimationBinding, kMemAnimation)(); });
}

void UnregisterParentConstraintAnimationBinding()
{
    UnregisterAnimationBindingSlot(TypeOf<ParentConstraint>(), kParentConstraintBindingKind,
                                   parentconstraintbinding::s_Binding);
}
