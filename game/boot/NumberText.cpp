/*
 * Formats integers for display, grouped in threes; the public methods share GroupedDigits, which
 * works on 64 bits so that one routine serves both widths.
 */
#include "game/boot/NumberText.h"

#include <string>

namespace Game
{
namespace
{
std::string GroupedDigits(int64_t value)
{
    const bool negative = value < 0;
    // Through the unsigned magnitude, so the smallest number has one too.
    uint64_t magnitude = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i)
    {
        // Tests the digits still to come: in 1234567 six remain at i = 1 and three at i = 4, which
        // gives 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += NumberText::kGroupSeparator;
        out += digits[i];
    }
    return negative ? "-" + out : out;
}
} // namespace

Tarvik::String* NumberText::Grouped(int32_t value)
{
    return Tarvik::String::New(GroupedDigits(value));
}

Tarvik::String* NumberText::GroupedLong(int64_t value)
{
    return Tarvik::String::New(GroupedDigits(value));
}

Tarvik::String* NumberText::Compact(int32_t value)
{
    // Negative numbers of any size end here, so the unsigned division below sees only positive
    // values: 100000 gives 100K.
    if (value <= 99999)
        return Grouped(value);
    return Tarvik::String::New(GroupedDigits(int64_t(uint32_t(value) / 1000u)) + kThousandsSuffix);
}
} // namespace Game
