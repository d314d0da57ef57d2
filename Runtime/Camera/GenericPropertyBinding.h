/*
 * Lets animation curves read and write a class's properties through function pointers held in
 * parallel tables. GenerateBinding turns an attribute name into its hash, BindValue turns that
 * hash into a table index kept in the curve, and the float getter and setter then use the index
 * directly. A property therefore has to be registered before it can be bound, and a bound index
 * stays good because entries are only appended. Curves of object references are refused.
 */
#pragma once
// The animation binding of a class whose animated properties go through accessors: up to N named
// properties, each with a value type (float, bool or int), a getter and a setter on the target. Names are
// matched by their CRC-32, in registration order; a bound curve keeps the property's index.

#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Utilities/CRC32.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

template <size_t N> class GenericPropertyBindingT final : public IAnimationBinding
{
public:
    typedef float (*Getter)(Object& target);
    typedef void (*Setter)(Object& target, float value);

    // The tables hold N properties; no class registers more.
    void AddProperty(const char* name, const RuntimeType* type, Getter getter, Setter setter, bool discrete = false)
    {
        // A registration past N is dropped without notice, which keeps the writes below inside the
        // tables.
        if (m_Count >= N)
            return;
        m_Hashes[m_Count] = HashOf(name);
        m_Getters[m_Count] = getter;
        m_Setters[m_Count] = setter;
        m_Types[m_Count] = type;
        m_Discrete[m_Count] = discrete ? 1 : 0;
        ++m_Count;
    }
    uint32_t GetPropertyCount() const { return m_Count; }
    // The name must be a valid zero-terminated string; the terminator is not part of the hash.
    static uint32_t HashOf(const char* name) { return Crc32Compute(name, std::strlen(name)); }

    float GetFloatValue(const BoundCurve& bound) const override
    {
        const uint32_t index = GetBoundCurveIndex(bound);
        // The limit is m_Count and not N, since the slots above it hold null function pointers.
        if (bound.targetObject == nullptr || index >= m_Count)
            return 0.0f;
        return m_Getters[index](*bound.targetObject);
    }
    void SetFloatValue(const BoundCurve& bound, float value) const override
    {
        const uint32_t index = GetBoundCurveIndex(bound);
        if (bound.targetObject == nullptr || index >= m_Count)
            return;
        m_Setters[index](*bound.targetObject, value);
    }
    void SetPPtrValue(const BoundCurve&, InstanceID) const override {}
    InstanceID GetPPtrValue(const BoundCurve&) const override { return kInstanceIDNone; }
    bool GenerateBinding(const core::string& attribute, bool pptrCurve, GenericBinding& output) const override
    {
        const int32_t index = Find(HashOf(attribute.c_str()));
        if (index < 0 || pptrCurve)
            return false;
        // Passing on the hash lets BindValue find the same entry again without the name.
        output.attribute = m_Hashes[index];
        output.isIntCurve = m_Discrete[index];
        return true;
    }
    const RuntimeType* BindValue(Object&, const GenericBinding& binding, BoundCurve& bound) const override
    {
        const int32_t index = Find(binding.attribute);
        // Null tells the caller that nothing was bound; the curve is then left as it was.
        if (index < 0 || binding.isPPtrCurve != 0)
            return nullptr;
        SetBoundCurveIndex(bound, uint32_t(index));
        return m_Types[index];
    }
    core::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const override { return core::string(); }
    core::string CurveAttributeToSerializedPropertyPath(const BoundCurve&) const override { return core::string(); }

private:
    int32_t Find(uint32_t hash) const
    {
        // The first match wins, so a second property registered under the same name is not
        // reached.
        for (uint32_t i = 0; i < m_Count; ++i)
            if (m_Hashes[i] == hash)
                return int32_t(i);
        return -1;
    }

    uint32_t m_Hashes[N] = {};
    Getter m_Getters[N] = {};
    Setter m_Setters[N] = {};
    const RuntimeType* m_Types[N] = {};
    uint8_t m_Discrete[N] = {};
    uint32_t m_Count = 0;
};

typedef GenericPropertyBindingT<16> GenericPropertyBinding;
