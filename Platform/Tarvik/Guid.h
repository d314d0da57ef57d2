// System.Guid: a 128-bit identifier with the class library's field layout (a 32-bit, two 16-bit and eight
// 8-bit parts). Text forms: "D" (default, 8-4-4-4-12 lower-case hex digits with hyphens) and "N" (32 digits).
#pragma once

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Tarvik
{
class String;

struct Guid
{
    TARVIK_STRUCT(Guid)

    int32_t _a;
    int16_t _b;
    int16_t _c;
    uint8_t _d, _e, _f, _g, _h, _i, _j, _k;

    // The all-zero identifier.
    static Guid Empty() { return Guid{}; }
    static Guid NewGuid();
    // Accepts the "D" form (optionally in braces or parentheses) and the "N" form, either case.
    // ArgumentNullException ("input") for null, FormatException for anything else.
    static Guid Parse(String* input);
    static bool TryParse(String* input, Guid& result);

    // format: null, "" or "D" gives the "D" form, "N" the digits alone; FormatException otherwise.
    String* ToString(String* format) const;
    String* ToString() const { return ToString(nullptr); }
    bool IsEmpty() const { return *this == Guid{}; }
    int32_t GetHashCode() const;

    bool operator==(const Guid& other) const;
    bool operator!=(const Guid& other) const { return !(*this == other); }
};
} // namespace Tarvik
