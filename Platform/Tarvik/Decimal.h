// System.Decimal: a 96-bit unsigned mantissa, a power-of-ten scale (0 to 28) and a sign, in the class
// library's field layout (flags with the scale in bits 16 to 23 and the sign in bit 31, then the high,
// low and middle 32 bits). Only the conversions script code here needs: from integers, from the parts of
// a literal, from a 32-bit float and to a double.
#pragma once

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Tarvik
{
class String;

struct Decimal
{
    TARVIK_STRUCT(Decimal)

    int32_t flags = 0;
    uint32_t hi = 0;
    uint32_t lo = 0;
    uint32_t mid = 0;

    Decimal() = default;
    explicit Decimal(int64_t value);
    // A literal's parts; ArgumentOutOfRangeException ("scale") above 28.
    Decimal(int32_t lo, int32_t mid, int32_t hi, bool isNegative, uint8_t scale);

    // Rounded to 7 significant digits, halves to even, trailing zeros dropped. OverflowException
    // ("Value was either too large or too small for a Decimal.") for NaN, the infinities and magnitudes
    // from 2^96 up; magnitudes below 1e-28 give zero.
    static Decimal FromSingle(float value);
    static double ToDouble(const Decimal& value);

    int32_t Scale() const { return (flags >> 16) & 0xFF; }
    bool IsNegative() const { return flags < 0; }
    // The mantissa as its low 96 bits.
    unsigned __int128 Mantissa() const
    {
        return (static_cast<unsigned __int128>(hi) << 64) | (static_cast<unsigned __int128>(mid) << 32) | lo;
    }
    // The invariant text: the digits with a full stop before the last Scale() of them.
    String* ToString() const;
};
} // namespace Tarvik
