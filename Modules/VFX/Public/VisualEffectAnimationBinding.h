#pragma once
// How animation clips drive a visual effect's exposed properties and its enabled flag. An attribute name is a
// property's name behind a type prefix ("float.", "Vector2.", "Vector3.", "Vector4.", "int.", "uint.", "Object.",
// "bool."), optionally followed by a component suffix (".x" to ".w"); the prefix only says whether the curve is
// an object curve, the property's own type decides how its value is read and written. Serialized paths are
// those of the component's property sheet.
//
// The 32-bit binding word: all bits set for the enabled flag; otherwise bits 1 to 26 the low bits of the
// property's name id, bits 27 to 29 the kind (0 float, 1 unsigned, 2 signed, 3 bool, 4 texture, 5 mesh), bits 30
// and 31 the component.

#include "Runtime/Interfaces/IAnimationBinding.h"

#include <cstdint>

constexpr int32_t kVisualEffectBindingKind = 38;

class VisualEffectAnimationBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetPPtrValue(const BoundCurve& bound, InstanceID value) const override;
    InstanceID GetPPtrValue(const BoundCurve& bound) const override;
    bool GenerateBinding(const core::string& attribute, bool pptrCurve, GenericBinding& outputBinding) const override;
    const RuntimeType* BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override;
    core::string SerializedPropertyPathToCurveAttribute(Object& target, const char* propertyPath) const override;
    core::string CurveAttributeToSerializedPropertyPath(const BoundCurve& bound) const override;
};

// Made (under "Animation") and registered for VisualEffect only while the animation module answers.
void InitializeVisualEffectAnimationBinding();
// Freed at the module's shutdown.
void CleanupVisualEffectAnimationBinding();
// The binding in force, or null.
VisualEffectAnimationBinding* GetVisualEffectAnimationBinding();
