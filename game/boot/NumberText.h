#pragma once
// The two number formats of the screens: grouped digits with the game's own separator, and a compact form
// that writes thousands with a suffix once a number passes five digits.

#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
struct NumberText
{
    static constexpr const char* kGroupSeparator = ",";
    static constexpr const char* kThousandsSuffix = "K";

    // 1234567 is "1,234,567"; negative numbers keep their sign.
    static Tarvik::String* Grouped(int32_t value);
    static Tarvik::String* GroupedLong(int64_t value);
    // Up to 99,999 grouped; above, the whole thousands grouped with the suffix: 1,999,999 is "1,999K".
    static Tarvik::String* Compact(int32_t value);
};
} // namespace Game
