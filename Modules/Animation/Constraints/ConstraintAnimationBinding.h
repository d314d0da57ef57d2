#pragma once
// Curves that drive constraint settings: the weight, the active switch, axis flags, at-rest values and
// offsets, each source's weight and transform, the world-up object and the look-at roll. Each constraint
// kind has a binding that names its properties by attribute text in a fixed table and keeps, per bound
// curve, one identifier: the property's number in bits 0 to 3 and the source (or offset) index above,
// all ones for properties of the whole constraint. The bindings hold no state; every value lives in the
// component.

#include "Modules/Animation/Constraints/IConstraint.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Interfaces/IAnimationBinding.h"

#include <cstdint>

class Transform;

enum ConstraintValueKind : uint8_t
{
    kConstraintValueFloat,
    kConstraintValueBool,
    kConstraintValueReference,
};

struct ConstraintPropertyText
{
    // Null for numbers found only by the parent constraint's axis suffix.
    const char* text;
    ConstraintValueKind kind;
};

// Custom binding indexes of the six kinds.
enum : int32_t
{
    kPositionConstraintBindingKind = 31,
    kRotationConstraintBindingKind = 32,
    kScaleConstraintBindingKind = 33,
    kAimConstraintBindingKind = 34,
    kParentConstraintBindingKind = 35,
    kLookAtConstraintBindingKind = 36,
};

namespace constraintbinding
{
inline uint32_t Property(const BoundCurve& bound)
{
    return GetBoundCurveIndex(bound) & 15u;
}
inline int32_t SourceIndex(const BoundCurve& bound)
{
    return int32_t(GetBoundCurveIndex(bound)) >> 4;
}
// The decimal number right after the first '[' when the text also holds a ']'; -1 otherwise.
int32_t BracketIndex(const core::string& attribute);
} // namespace constraintbinding

// Where a kind's table holds the properties every kind has.
struct ConstraintSharedNumbers
{
    uint32_t weight;
    uint32_t active;
    uint32_t sourceTransform;
    uint32_t sourceWeight;
};

// What the six kinds share: attribute texts to identifiers through the kind's table, the value kinds, the
// weight, the active switch, the per-source entries and the empty path conversions.
class ConstraintAnimationBinding : public IAnimationBinding
{
public:
    ConstraintAnimationBinding(const ConstraintPropertyText* table, uint32_t count,
                               const ConstraintSharedNumbers& numbers, bool axisSuffix);

    // The shared properties here, the kind's own through GetOwnFloat and SetOwnFloat.
    float GetFloatValue(const BoundCurve& bound) const final;
    void SetFloatValue(const BoundCurve& bound, float value) const final;

    bool GenerateBinding(const core::string& attribute, bool pptrCurve, GenericBinding& outputBinding) const override;
    // Accepts every identifier; the target is not consulted.
    const RuntimeType* BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override;
    core::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const override { return core::string(); }
    core::string CurveAttributeToSerializedPropertyPath(const BoundCurve&) const override { return core::string(); }

    // "sourceTransform" of source i; other properties are the kind's.
    void SetPPtrValue(const BoundCurve& bound, InstanceID value) const override;
    InstanceID GetPPtrValue(const BoundCurve& bound) const override;

protected:
    ConstraintValueKind KindOf(uint32_t property) const;
    // A property of the kind's own on the curve's component; index is the identifier's source index.
    virtual float GetOwnFloat(IConstraint& constraint, uint32_t property, int32_t index) const = 0;
    virtual void SetOwnFloat(IConstraint& constraint, uint32_t property, int32_t index, float value) const = 0;
    static bool IsSet(float value) { return value < -0.001f || value > 0.001f; }
    // Bit `axis` (0 x, 1 y, 2 z) of an axis mask as a curve value, and the mask with that bit set by one.
    static float AxisValue(int32_t mask, uint32_t axis) { return (mask & (1 << axis)) != 0 ? 1.0f : 0.0f; }
    static int32_t WithAxis(int32_t mask, uint32_t axis, float value)
    {
        return IsSet(value) ? mask | (1 << axis) : mask & ~(1 << axis);
    }
    // The curve's component when it is one of T (or derived from it).
    template <class T> static T* Target(const BoundCurve& bound)
    {
        Object* target = bound.targetObject;
        return target != nullptr && target->Is<T>() ? static_cast<T*>(target) : nullptr;
    }
    template <class T> static T* As(IConstraint& constraint)
    {
        return constraint.Is<T>() ? static_cast<T*>(&constraint) : nullptr;
    }
    // The world-up object of the kinds that have one.
    virtual bool GetWorldUpObject(const BoundCurve&, uint32_t, InstanceID&) const { return false; }
    virtual bool SetWorldUpObject(const BoundCurve&, uint32_t, InstanceID) const { return false; }

private:
    const ConstraintPropertyText* m_Table;
    uint32_t m_Count;
    ConstraintSharedNumbers m_Numbers;
    bool m_AxisSuffix;
};

// The kinds with a world-up object (aim, look-at) at property number WorldUp.
template <class T, uint32_t WorldUp> class WorldUpConstraintAnimationBinding : public ConstraintAnimationBinding
{
public:
    using ConstraintAnimationBinding::ConstraintAnimationBinding;

protected:
    bool GetWorldUpObject(const BoundCurve& bound, uint32_t property, InstanceID& value) const override
    {
        const T* c = Target<T>(bound);
        if (c == nullptr || property != WorldUp)
            return false;
        value = c->GetWorldUpObject().GetInstanceID();
        return true;
    }
    bool SetWorldUpObject(const BoundCurve& bound, uint32_t property, InstanceID value) const override
    {
        T* c = Target<T>(bound);
        if (c == nullptr || property != WorldUp)
            return false;
        c->SetWorldUpObject(PPtr<Transform>::FromInstanceID(value));
        return true;
    }
};

// Class initialisation and clean-up of the position, rotation and scale kinds.
void RegisterPositionConstraintAnimationBinding();
void UnregisterPositionConstraintAnimationBinding();
void RegisterRotationConstraintAnimationBinding();
void UnregisterRotationConstraintAnimationBinding();
void RegisterScaleConstraintAnimationBinding();
void UnregisterScaleConstraintAnimationBinding();
