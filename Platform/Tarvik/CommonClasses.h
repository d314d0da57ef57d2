// Core-library classes the engine looks up by name besides the ones the runtime itself uses: attribute
// classes it reads fields of, and the collection and time types it recognises in script fields.
#pragma once

#include "Tarvik/ClassOf.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Tarvik
{

// System.AttributeTargets bits.
namespace AttributeTargets
{
constexpr int32_t Class = 4;
constexpr int32_t Struct = 8;
constexpr int32_t Enum = 16;
constexpr int32_t Constructor = 32;
constexpr int32_t Method = 64;
constexpr int32_t Field = 256;
constexpr int32_t Interface = 1024;
constexpr int32_t All = 32767;
} // namespace AttributeTargets

// System.AttributeUsageAttribute: where an attribute class may be put, whether it is inherited and
// whether it may appear more than once (registered as "m_attributeTarget", "m_allowMultiple",
// "m_inherited").
class AttributeUsageAttribute final : public Attribute
{
    TARVIK_CLASS(AttributeUsageAttribute, Attribute)

public:
    AttributeUsageAttribute() = default;
    explicit AttributeUsageAttribute(int32_t validOn, bool allowMultiple = false, bool inherited = true)
        : m_attributeTarget(validOn), m_allowMultiple(allowMultiple), m_inherited(inherited)
    {
    }

    int32_t m_attributeTarget = AttributeTargets::All;
    bool m_allowMultiple = false;
    bool m_inherited = true;
};

// System.Runtime.CompilerServices.FixedBufferAttribute: marks a fixed-size buffer field.
class FixedBufferAttribute final : public Attribute
{
    TARVIK_CLASS(FixedBufferAttribute, Attribute)

public:
    FixedBufferAttribute() = default;
    SystemType* m_elementType = nullptr;
    int32_t m_length = 0;
};

// System.ObsoleteAttribute: marks a member or type as obsolete, with a message and an error flag.
class ObsoleteAttribute final : public Attribute
{
    TARVIK_CLASS(ObsoleteAttribute, Attribute)

public:
    ObsoleteAttribute() = default;
    explicit ObsoleteAttribute(String* message, bool error = false) : m_message(message), m_error(error) {}

    String* m_message = nullptr;
    bool m_error = false;
};

// System.Collections.IList and IDictionary: the non-generic collection interfaces.
class IList
{
    TARVIK_INTERFACE(IList)

protected:
    ~IList() = default;
};

class IDictionary
{
    TARVIK_INTERFACE(IDictionary)

protected:
    ~IDictionary() = default;
};

// System.Collections.ArrayList and Hashtable: recognised by class, not used by the engine's own code.
class ArrayList : public Object, public IList
{
    TARVIK_CLASS(ArrayList, Object)

public:
    ArrayList() = default;
};

class Hashtable : public Object, public IDictionary
{
    TARVIK_CLASS(Hashtable, Object)

public:
    Hashtable() = default;
};

// System.DateTime: 100-nanosecond ticks since 0001-01-01 with the kind in the top two bits.
struct DateTime
{
    TARVIK_STRUCT(DateTime)
    uint64_t m_dateData;
};

} // namespace Tarvik
