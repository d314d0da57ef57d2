#pragma once
// What animation curves drive on particle settings: every module's switches, curve constants, colour
// channels and plain values through one binding of particle systems, and the force field's 26 values through a
// property binding. Both register with the animation module when their class initialises and that module is
// present.

#include "Runtime/Camera/GenericPropertyBinding.h"

#include <cstdint>
#include <mutex>
#include <vector>

class ParticleSystem;

typedef GenericPropertyBindingT<32> ForceFieldPropertyBinding;

// The custom binding indices of particle systems and of force fields.
constexpr int32_t kParticleSystemBindingKind = 27;
constexpr int32_t kForceFieldBindingKind = 39;

// A binding with the 26 properties in their order, made under the animation label that frees it.
ForceFieldPropertyBinding* CreateForceFieldAnimationBinding();
void RegisterForceFieldAnimationBinding();
void UnregisterForceFieldAnimationBinding();

class IParticleSystemModulePropertyBindings;

struct PropertyBindingEntry
{
    uint32_t key;
    const IParticleSystemModulePropertyBindings* bindings;
    const RuntimeType* valueType;
    int32_t index;
};

// One module's published properties. Every value goes as a float: switches read 1 or 0, integers their value.
class IParticleSystemModulePropertyBindings
{
public:
    virtual void RegisterProperties(std::vector<PropertyBindingEntry>& entries) const = 0;
    // 0 for an index the module does not have.
    virtual float GetFloatValue(ParticleSystem& system, int32_t index) const = 0;
    // Waits for the system's job first; an index the module does not have is ignored.
    virtual void SetFloatValue(ParticleSystem& system, int32_t index, float value) const = 0;

protected:
    ~IParticleSystemModulePropertyBindings() = default;
};

// The module tables of every module, merged into one list sorted by key (keys compared as signed), and
// looked up by the attribute's CRC-32. A bound curve keeps the key.
class ParticleSystemPropertyBinding final : public IAnimationBinding
{
public:
    ParticleSystemPropertyBinding();

    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetPPtrValue(const BoundCurve&, InstanceID) const override {}
    InstanceID GetPPtrValue(const BoundCurve&) const override { return kInstanceIDNone; }
    bool GenerateBinding(const core::string& attribute, bool pptrCurve, GenericBinding& output) const override;
    const RuntimeType* BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override;
    core::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const override { return core::string(); }
    core::string CurveAttributeToSerializedPropertyPath(const BoundCurve&) const override { return core::string(); }

    const PropertyBindingEntry* FindPropertyEntry(uint32_t key) const;
    const std::vector<PropertyBindingEntry>& GetEntries() const;

private:
    // The merged list is made on the first look-up, from whichever thread binds first: the binding is
    // registered at class initialisation, and most runs never animate a particle system.
    mutable std::once_flag m_EntriesMade;
    mutable std::vector<PropertyBindingEntry> m_Entries;
};

ParticleSystemPropertyBinding* CreateParticleSystemAnimationBinding();
void RegisterParticleSystemAnimationBinding();
void UnregisterParticleSystemAnimationBinding();
