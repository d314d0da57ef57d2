#pragma once
// How the animation system reads and writes one kind of animated property: each engine class whose
// properties clips can animate registers one binding with the animation module under a binding kind.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

// A curve resolved to the object it drives.
struct BoundCurve
{
    Object* targetObject = nullptr;
    void* targetPtr = nullptr;
    uint32_t customBindingKind = 0;
    // What the binding resolved inside the target (a blend-shape channel, say); -1 for nothing.
    int32_t boundIndex = -1;
};

// A curve's description before it is resolved: path and attribute hashes, the animated class, its flags.
struct GenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    int32_t typeID = 0;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;
    // Stepped, not interpolated (integer properties).
    uint8_t isDiscreteCurve = 0;
};

enum AnimationBindingValueType : int32_t
{
    // The curve binds to nothing of the target.
    kAnimationValueNone = -1,
    kAnimationValueFloat = 0,
    kAnimationValueBool = 1,
    kAnimationValueInt = 2,
    kAnimationValuePPtr = 3,
};

class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() = default;
    virtual float GetFloatValue(const BoundCurve& bound) const = 0;
    virtual void SetFloatValue(const BoundCurve& bound, float value) const = 0;
    virtual void SetPPtrValue(const BoundCurve& bound, InstanceID value) const = 0;
    virtual InstanceID GetPPtrValue(const BoundCurve& bound) const = 0;
    // Whether the attribute names a property of this binding; fills the binding when it does.
    virtual bool GenerateBinding(const core::string& attribute, bool pptrCurve,
                                 GenericBinding& outputBinding) const = 0;
    // Resolves the binding on a target: its value type (none when it does not bind) and what it bound to.
    virtual AnimationBindingValueType BindValue(Object& target, const GenericBinding& binding,
                                                int32_t& outBoundIndex) const = 0;
    virtual core::string SerializedPropertyPathToCurveAttribute(Object& target, const char* propertyPath) const = 0;
    virtual core::string CurveAttributeToSerializedPropertyPath(const BoundCurve& bound) const = 0;
};
