#pragma once
// How the animation system reads and writes one kind of animated property: each engine class whose
// properties clips can animate registers one binding with the animation module under a binding kind.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class IAnimationBinding;
struct RuntimeType;

// A curve resolved to the value it drives. Plain fields keep their address in targetPtr; a custom binding
// keeps whatever names the property for it (an index or a hash in the low 32 bits).
struct BoundCurve
{
    void* targetPtr = nullptr;
    // How the value is stored: 0 unbound, 5 float, 6 one-byte bool, 7 active state, 9 script object
    // reference, 10 int, 11 script enumeration, 20 and up the custom binding's index.
    uint32_t bindType = 0;
    IAnimationBinding* customBinding = nullptr;
    Object* targetObject = nullptr;
};

// The 32 bits a custom binding keeps in targetPtr.
inline uint32_t GetBoundCurveIndex(const BoundCurve& bound)
{
    return uint32_t(reinterpret_cast<uintptr_t>(bound.targetPtr));
}
inline void SetBoundCurveIndex(BoundCurve& bound, uint32_t index)
{
    bound.targetPtr = reinterpret_cast<void*>(uintptr_t(index));
}

// A curve's description before it is resolved: path and attribute hashes, the script, the animated class,
// its flags. Clips store this record.
struct GenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    // Instance ID of the script for script fields, 0 otherwise.
    int32_t script = 0;
    int32_t typeID = -1;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;
    // Run-time only: the curve drives an integer-valued target, so it steps instead of blending.
    uint8_t isIntCurve = 0;
    uint8_t padding = 0;
};
static_assert(sizeof(GenericBinding) == 20, "clips store bindings as 20-byte records");

class IAnimationBinding
{
public:
    // Modules own and free their bindings (through this base); the cache only borrows them.
    virtual ~IAnimationBinding() = default;
    virtual float GetFloatValue(const BoundCurve& bound) const = 0;
    virtual void SetFloatValue(const BoundCurve& bound, float value) const = 0;
    virtual void SetPPtrValue(const BoundCurve& bound, InstanceID value) const = 0;
    virtual InstanceID GetPPtrValue(const BoundCurve& bound) const = 0;
    // Whether the attribute names a property of this binding; fills the binding when it does.
    virtual bool GenerateBinding(const core::string& attribute, bool pptrCurve,
                                 GenericBinding& outputBinding) const = 0;
    // Resolves the binding on a target: fills targetPtr with what names the property and answers its value
    // type (TypeOf float, bool or int, or the referenced class for object references), null when it does not
    // bind.
    virtual const RuntimeType* BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const = 0;
    virtual core::string SerializedPropertyPathToCurveAttribute(Object& target, const char* propertyPath) const = 0;
    virtual core::string CurveAttributeToSerializedPropertyPath(const BoundCurve& bound) const = 0;
};
