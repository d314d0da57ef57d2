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

// System.TimeSpan: a signed count of 100-nanosecond ticks.
struct TimeSpan
{
    TARVIK_STRUCT(TimeSpan)
    int64_t _ticks;

    double TotalMilliseconds() const { return static_cast<double>(_ticks) / 10000.0; }
    double TotalSeconds() const { return static_cast<double>(_ticks) / 10000000.0; }
};

// System.DateTime: 100-nanosecond ticks since 0001-01-01 with the kind in the top two bits.
struct DateTime
{
    TARVIK_STRUCT(DateTime)
    uint64_t m_dateData;

    enum Kind : uint64_t
    {
        kUnspecified = 0,
        kUtc = 1,
        kLocal = 2,
    };
    static constexpr int64_t kTicksPerSecond = 10000000;
    // Ticks at 1970-01-01 00:00:00.
    static constexpr int64_t kUnixEpochTicks = 621355968000000000;

    // Gregorian calendar date and time of day; the parts are not range-checked beyond the month.
    static DateTime FromParts(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                              int32_t second, Kind kind);
    static DateTime FromTicks(int64_t ticks, Kind kind)
    {
        return DateTime{static_cast<uint64_t>(ticks) | (static_cast<uint64_t>(kind) << 62)};
    }
    // The system clock, as UTC and in the local time zone.
    static DateTime UtcNow();
    static DateTime Now();

    int64_t Ticks() const { return static_cast<int64_t>(m_dateData & 0x3fffffffffffffffull); }
    Kind GetKind() const { return static_cast<Kind>(m_dateData >> 62); }

    // Calendar parts of the proleptic Gregorian calendar, as the class library names them.
    static constexpr int64_t kTicksPerHour = 3600 * kTicksPerSecond;
    static constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;
    int32_t Year() const;
    int32_t Month() const;
    int32_t Day() const;
    int32_t DayOfYear() const;
    // Sunday 0 to Saturday 6.
    int32_t DayOfWeek() const { return static_cast<int32_t>((Ticks() / kTicksPerDay + 1) % 7); }
    int32_t Hour() const { return static_cast<int32_t>(Ticks() % kTicksPerDay / kTicksPerHour); }
    int32_t Minute() const { return static_cast<int32_t>(Ticks() % kTicksPerHour / (60 * kTicksPerSecond)); }
    int32_t Second() const { return static_cast<int32_t>(Ticks() / kTicksPerSecond % 60); }
    int32_t Millisecond() const { return static_cast<int32_t>(Ticks() / 10000 % 1000); }
    // Midnight of the same day, same kind.
    DateTime Date() const { return FromTicks(Ticks() - Ticks() % kTicksPerDay, GetKind()); }
    DateTime AddTicks(int64_t ticks) const { return FromTicks(Ticks() + ticks, GetKind()); }
    DateTime Add(TimeSpan span) const { return AddTicks(span._ticks); }
    // The difference of the ticks, whatever the kinds (as the class library does).
    TimeSpan operator-(const DateTime& other) const { return TimeSpan{Ticks() - other.Ticks()}; }
};

} // namespace Tarvik
