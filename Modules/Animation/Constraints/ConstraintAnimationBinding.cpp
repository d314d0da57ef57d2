/*
 * Turns attribute texts of animation curves into numbered constraint properties, then reads or
 * writes those properties. GenerateBinding packs a property number and a source index into one
 * integer, BindValue stores it in the bound curve, and the value calls unpack it to reach the
 * constraint. Weight, active switch and sources are handled here; the rest goes to virtual hooks.
 * A template further down implements the float hooks for position, rotation and scale constraints,
 * whose tables share one numbering.
 */
#include "Modules/Animation/Constraints/ConstraintAnimationBinding.h"

#include "Modules/Animation/Constraints/IConstraint.h"
#include "Modules/Animation/Constraints/PositionConstraint.h"
#include "Modules/Animation/Constraints/RotationConstraint.h"
#include "Modules/Animation/Constraints/ScaleConstraint.h"
#include "Runtime/Interfaces/AnimationBindingSlot.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>

namespace constraintbindingtext
{
const char kSourcesPrefix[] = "m_Sources.Array.data[";

bool Contains(const core::string& text, const char* part)
{
    return std::strstr(text.c_str(), part) != nullptr;
}

bool BeginsWith(const core::string& text, const char* part)
{
    return std::strncmp(text.c_str(), part, std::strlen(part)) == 0;
}
} // namespace constraintbindingtext

// The number between the brackets, as in 2 for m_Sources.Array.data[2].weight; -1 tells that the
// attribute has no brackets.
int32_t constraintbinding::BracketIndex(const core::string& attribute)
{
    const char* text = attribute.c_str();
    const char* open = std::strchr(text, '[');
    if (open == nullptr || std::strchr(text, ']') == nullptr)
        return -1;
    const char* digits = open + 1;
    return StringToInt(digits, attribute.size() - size_t(digits - text));
}

// The table is kept by pointer, so it has to outlive the binding; the ones passed in below are
// constants at namespace scope.
ConstraintAnimationBinding::ConstraintAnimationBinding(const ConstraintPropertyText* table, uint32_t count,
                                                       const ConstraintSharedNumbers& numbers, bool axisSuffix)
    : m_Table(table), m_Count(count), m_Numbers(numbers), m_AxisSuffix(axisSuffix)
{
}

// A number outside the table counts as float, so BindValue has an answer for any four-bit value.
ConstraintValueKind ConstraintAnimationBinding::KindOf(uint32_t property) const
{
    return property < m_Count ? m_Table[property].kind : kConstraintValueFloat;
}

bool ConstraintAnimationBinding::GenerateBinding(const core::string& attribute, bool pptrCurve,
                                                 GenericBinding& outputBinding) const
{
    // The first table text found anywhere decides, in number order.
    int32_t property = -1;
    int32_t index = -1;
    // The comparison is case-sensitive, so m_Weight does not hit the entry named weight.
    for (uint32_t n = 0; n < m_Count; ++n)
    {
        const char* text = m_Table[n].text;
        if (text == nullptr || !constraintbindingtext::Contains(attribute, text))
            continue;
        property = int32_t(n);
        if (constraintbindingtext::BeginsWith(attribute, text))
            index = constraintbinding::BracketIndex(attribute);
        break;
    }
    // For m_Sources.Array.data[1].weight the loop has found weight, but not at the start, so the
    // index is still -1; here it becomes 1.
    if (constraintbindingtext::Contains(attribute, constraintbindingtext::kSourcesPrefix))
    {
        index = constraintbindingtext::BeginsWith(attribute, constraintbindingtext::kSourcesPrefix)
                    ? constraintbinding::BracketIndex(attribute)
                    : -1;
        if (constraintbindingtext::Contains(attribute, m_Table[m_Numbers.sourceTransform].text))
            property = int32_t(m_Numbers.sourceTransform);
        else if (constraintbindingtext::Contains(attribute, m_Table[m_Numbers.sourceWeight].text))
            property = int32_t(m_Numbers.sourceWeight);
    }
    if (property < 0)
        return false;
    if (m_AxisSuffix && !attribute.empty())
    {
        // Lower case only: the axis flags end in upper-case letters.
        const char last = attribute.c_str()[attribute.size() - 1];
        // A vector's entry stands for its x component, and y and z take the next two numbers; any
        // other last letter adds nothing.
        property += last == 'y' ? 1 : last == 'z' ? 2 : 0;
    }
    const bool reference = KindOf(uint32_t(property)) == kConstraintValueReference;
    // Object-reference curves may drive only reference properties, and number curves only the
    // others; outputBinding is left untouched on refusal.
    if (reference != pptrCurve)
        return false;
    // The low four bits hold the property and the rest the source index: index 2 and property 12
    // give 2 * 16 + 12 = 44, while index -1 gives 0xFFFFFFF0 plus the property. Property numbers
    // must therefore stay below 16.
    outputBinding.attribute = (uint32_t(index) << 4) | (uint32_t(property) & 15u);
    return true;
}

const RuntimeType* ConstraintAnimationBinding::BindValue(Object&, const GenericBinding& binding,
                                                         BoundCurve& bound) const
{
    // Kept in the curve because the value calls receive only the bound curve, not the generic
    // binding.
    SetBoundCurveIndex(bound, binding.attribute);
    switch (KindOf(binding.attribute & 15u))
    {
    case kConstraintValueBool:
        return TypeOf<bool>();
    case kConstraintValueReference:
        return TypeOf<Transform>();
    default:
        return TypeOf<float>();
    }
}

float ConstraintAnimationBinding::GetFloatValue(const BoundCurve& bound) const
{
    IConstraint* c = Target<IConstraint>(bound);
    if (c == nullptr)
        return 0.0f;
    const uint32_t property = constraintbinding::Property(bound);
    const int32_t index = constraintbinding::SourceIndex(bound);
    if (property == m_Numbers.weight)
        return c->GetWeight();
    // Flags pass through float curves as 1 or 0; SetFloatValue turns the number back into a flag
    // with IsSet.
    if (property == m_Numbers.active)
        return c->GetActive() ? 1.0f : 0.0f;
    if (property == m_Numbers.sourceWeight)
    {
        const dynamic_array<ConstraintSource>& sources = static_cast<const IConstraint*>(c)->GetSources();
        // An index of -1 or past the current list reads as 0.
        return index >= 0 && size_t(index) < sources.size() ? sources[size_t(index)].weight : 0.0f;
    }
    // A transform has no float value, and a number past the table must not reach the hook.
    if (property == m_Numbers.sourceTransform || property >= m_Count)
        return 0.0f;
    return GetOwnFloat(*c, property, index);
}

void ConstraintAnimationBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    IConstraint* c = Target<IConstraint>(bound);
    if (c == nullptr)
        return;
    const uint32_t property = constraintbinding::Property(bound);
    const int32_t index = constraintbinding::SourceIndex(bound);
    // The cases mirror GetFloatValue; a float meant for a source transform or for a number past
    // the table is dropped.
    if (property == m_Numbers.weight)
        c->SetWeight(value);
    else if (property == m_Numbers.active)
        c->SetActive(IsSet(value));
    else if (property == m_Numbers.sourceWeight)
        c->SetSourceWeight(index, value);
    else if (property != m_Numbers.sourceTransform && property < m_Count)
        SetOwnFloat(*c, property, index, value);
}

void ConstraintAnimationBinding::SetPPtrValue(const BoundCurve& bound, InstanceID value) const
{
    if (bound.targetObject == nullptr || !bound.targetObject->Is<IConstraint>())
        return;
    const uint32_t property = constraintbinding::Property(bound);
    // Other numbers go to the world-up hook along with the property, since this class holds no
    // number for that object.
    if (property != m_Numbers.sourceTransform)
    {
        SetWorldUpObject(bound, property, value);
        return;
    }
    dynamic_array<ConstraintSource>& sources = static_cast<IConstraint*>(bound.targetObject)->GetSources();
    const int32_t index = constraintbinding::SourceIndex(bound);
    // A curve cannot add a source: with an index outside the list the value is dropped.
    if (index >= 0 && size_t(index) < sources.size())
        sources[size_t(index)].sourceTransform.SetInstanceID(value);
}

InstanceID ConstraintAnimationBinding::GetPPtrValue(const BoundCurve& bound) const
{
    if (bound.targetObject == nullptr || !bound.targetObject->Is<IConstraint>())
        return kInstanceIDNone;
    const uint32_t property = constraintbinding::Property(bound);
    if (property != m_Numbers.sourceTransform)
    {
        InstanceID id = kInstanceIDNone;
        // The hook's result tells whether it filled the id; if not, the answer is no object.
        return GetWorldUpObject(bound, property, id) ? id : kInstanceIDNone;
    }
    const dynamic_array<ConstraintSource>& sources =
        static_cast<const IConstraint*>(bound.targetObject)->GetSources();
    const int32_t index = constraintbinding::SourceIndex(bound);
    return index >= 0 && size_t(index) < sources.size() ? sources[size_t(index)].sourceTransform.GetInstanceID()
                                                        : kInstanceIDNone;
}

namespace transformconstraintbinding
{
// Numbers of the position, rotation and scale kinds' table.
enum : uint32_t
{
    // Vectors and flags come in runs of three for x, y and z: 0 to 2 is the rest value, 4 to 6 the
    // offset, 7 to 9 the axis flags. The hooks subtract a run's first number to get the component.
    kAtRestX = 0,
    kWeight = 3,
    kOffsetX = 4,
    kAxisX = 7,
    kActive = 10,
    kSourceTransform = 11,
    kSourceWeight = 12,
    kTableSize = 13,
};

// Adjacent literals join, so the rotation table's first text becomes m_RestRotation.x. The 13
// entries must stay in the enum's order, because a property number is an index into the table. The
// last two need no path, since GenerateBinding searches for them anywhere in the attribute.
#define ZORVA_CONSTRAINT_TABLE(rest, offset, affect)                                                                   \
    {                                                                                                                  \
        {rest ".x", kConstraintValueFloat}, {rest ".y", kConstraintValueFloat}, {rest ".z", kConstraintValueFloat},    \
            {"m_Weight", kConstraintValueFloat}, {offset ".x", kConstraintValueFloat},                                 \
            {offset ".y", kConstraintValueFloat}, {offset ".z", kConstraintValueFloat},                                \
            {affect "X", kConstraintValueBool}, {affect "Y", kConstraintValueBool},                                    \
            {affect "Z", kConstraintValueBool}, {"m_Active", kConstraintValueBool},                                    \
            {"sourceTransform", kConstraintValueReference}, {"weight", kConstraintValueFloat},                         \
    }

const ConstraintPropertyText kPositionTable[kTableSize] =
    ZORVA_CONSTRAINT_TABLE("m_RestTranslation", "m_TranslationOffset", "m_AffectTranslation");
const ConstraintPropertyText kRotationTable[kTableSize] =
    ZORVA_CONSTRAINT_TABLE("m_RestRotation", "m_RotationOffset", "m_AffectRotation");
const ConstraintPropertyText kScaleTable[kTableSize] =
    ZORVA_CONSTRAINT_TABLE("m_ScaleAtRest", "m_ScalingOffset", "m_AffectScaling");
#undef ZORVA_CONSTRAINT_TABLE

// Gives the template one set of names for accessors that the constraint classes name differently;
// the two kinds below do the same.
struct PositionKind
{
    typedef PositionConstraint Type;
    static Vector3f Rest(const Type& c) { return c.GetTranslationAtRest(); }
    static void SetRest(Type& c, const Vector3f& v) { c.SetTranslationAtRest(v); }
    static Vector3f Offset(const Type& c) { return c.GetTranslationOffset(); }
    static void SetOffset(Type& c, const Vector3f& v) { c.SetTranslationOffset(v); }
    static int32_t Axes(const Type& c) { return c.GetTranslationAxes(); }
    static void SetAxes(Type& c, int32_t mask) { c.SetTranslationAxes(mask); }
};

struct RotationKind
{
    typedef RotationConstraint Type;
    static Vector3f Rest(const Type& c) { return c.GetRotationAtRest(); }
    static void SetRest(Type& c, const Vector3f& v) { c.SetRotationAtRest(v); }
    static Vector3f Offset(const Type& c) { return c.GetRotationOffset(); }
    static void SetOffset(Type& c, const Vector3f& v) { c.SetRotationOffset(v); }
    static int32_t Axes(const Type& c) { return c.GetRotationAxes(); }
    static void SetAxes(Type& c, int32_t mask) { c.SetRotationAxes(mask); }
};

struct ScaleKind
{
    typedef ScaleConstraint Type;
    static Vector3f Rest(const Type& c) { return c.GetScaleAtRest(); }
    static void SetRest(Type& c, const Vector3f& v) { c.SetScaleAtRest(v); }
    static Vector3f Offset(const Type& c) { return c.GetScaleOffset(); }
    static void SetOffset(Type& c, const Vector3f& v) { c.SetScaleOffset(v); }
    static int32_t Axes(const Type& c) { return c.GetScalingAxes(); }
    static void SetAxes(Type& c, int32_t mask) { c.SetScalingAxes(mask); }
};

// Float hooks shared by the three kinds; Kind supplies the constraint type and its accessors. The
// axis suffix is off because the tables spell out each component.
template <class Kind> class TransformConstraintAnimationBinding final : public ConstraintAnimationBinding
{
    typedef typename Kind::Type Constraint;

public:
    explicit TransformConstraintAnimationBinding(const ConstraintPropertyText* table)
        : ConstraintAnimationBinding(table, kTableSize, {kWeight, kActive, kSourceTransform, kSourceWeight}, false)
    {
    }

protected:
    float GetOwnFloat(IConstraint& constraint, uint32_t property, int32_t) const override
    {
        const Constraint* c = As<Constraint>(constraint);
        if (c == nullptr)
            return 0.0f;
        if (property < kWeight)
            return Kind::Rest(*c)[property - kAtRestX];
        // Weight, number 3, was answered by the base, so this range is 4 to 6: number 5 gives 5 -
        // 4 = 1, the y component.
        if (property < kAxisX)
            return Kind::Offset(*c)[property - kOffsetX];
        if (property < kActive)
            return AxisValue(Kind::Axes(*c), property - kAxisX);
        return 0.0f;
    }

    void SetOwnFloat(IConstraint& constraint, uint32_t property, int32_t, float value) const override
    {
        Constraint* c = As<Constraint>(constraint);
        if (c == nullptr)
            return;
        if (property < kWeight)
        {
            // The setter takes a whole vector, so the current one is read and a single component
            // changed; separate x, y and z curves thus do not overwrite one another.
            Vector3f v = Kind::Rest(*c);
            v[property - kAtRestX] = value;
            Kind::SetRest(*c, v);
        }
        else if (property < kAxisX)
        {
            Vector3f v = Kind::Offset(*c);
            v[property - kOffsetX] = value;
            Kind::SetOffset(*c, v);
        }
        else if (property < kActive)
            Kind::SetAxes(*c, WithAxis(Kind::Axes(*c), property - kAxisX, value));
    }
};

typedef TransformConstraintAnimationBinding<PositionKind> PositionConstraintAnimationBinding;
typedef TransformConstraintAnimationBinding<RotationKind> RotationConstraintAnimationBinding;
typedef TransformConstraintAnimationBinding<ScaleKind> ScaleConstraintAnimationBinding;

PositionConstraintAnimationBinding* s_PositionBinding = nullptr;
RotationConstraintAnimationBinding* s_RotationBinding = nullptr;
ScaleConstraintAnimationBinding* s_ScaleBinding = nullptr;
} // namespace transformconstraintbinding

void RegisterPositionConstraintAnimationBinding()
{
    // The plus sign turns the lambda, which captures nothing, into a plain function pointer. The
    // table it hands to the constructor decides which attribute texts this kind accepts.
    RegisterAnimationBindingSlot(
        TypeOf<PositionConstraint>(), kPositionConstraintBindingKind, transformconstraintbinding::s_PositionBinding,
        +[]
        {
            return ZORVA_NEW(transformconstraintbinding::PositionConstraintAnimationBinding,
                             kMemAnimation)(transformconstraintbinding::kPositionTable);
        });
}

void UnregisterPositionConstraintAnimationBinding()
{
    // Type, kind and pointer are the same three as in the registration and must stay so, or the
    // call would name a different slot.
    UnregisterAnimationBindingSlot(TypeOf<PositionConstraint>(), kPositionConstraintBindingKind,
                                   transformconstraintbinding::s_PositionBinding);
}

void RegisterRotationConstraintAnimationBinding()
{
    RegisterAnimationBindingSlot(
        TypeOf<RotationConstraint>(), kRotationConstraintBindingKind, transformconstraintbinding::s_RotationBinding,
        +[]
        {
            return ZORVA_NEW(transformconstraintbinding::RotationConstraintAnimationBinding,
                             kMemAnimation)(transformconstraintbinding::kRotationTable);
        });
}

void UnregisterRotationConstraintAnimationBinding()
{
    UnregisterAnimationBindingSlot(TypeOf<RotationConstraint>(), kRotationConstraintBindingKind,
                                   transformconstraintbinding::s_RotationBinding);
}

void RegisterScaleConstraintAnimationBinding()
{
    RegisterAnimationBindingSlot(
        TypeOf<ScaleConstraint>(), kScaleConstraintBindingKind, transformconstraintbinding::s_ScaleBinding,
        +[]
        {
            // Class and table must belong to the same kind: the constructor takes any table, and
            // nothing in it would reject another kind's.
            return ZORVA_NEW(transformconstraintbinding::ScaleConstraintAnimationBinding,
                             kMemAnimation)(transformconstraintbinding::kScaleTable);
        });
}

void UnregisterScaleConstraintAnimationBinding()
{
    UnregisterAnimationBindingSlot(TypeOf<ScaleConstraint>(), kScaleConstraintBindingKind,
                                   transformconstraintbinding::s_ScaleBinding);
}
