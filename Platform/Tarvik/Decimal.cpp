/*
 * Builds decimals from integers, literal parts and floats, and turns them into doubles or text.
 * Computed values pass through a 128-bit integer mantissa that FromParts cuts into the three
 * stored words, while a literal's parts are stored as given. The way back reads the mantissa,
 * scale and sign through the accessors of the type, and a scale never exceeds 28.
 */
#include "Tarvik/Decimal.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <cmath>
#include <string>

namespace Tarvik
{
namespace
{
constexpr int32_t kMaxScale = 28;
constexpr int32_t kSignBit = static_cast<int32_t>(0x80000000u);

// Bits of the mantissa from 96 up are lost here, so callers must keep it below 2^96. A zero
// mantissa drops the sign, so no negative zero comes from this path.
Decimal FromParts(unsigned __int128 mantissa, int32_t scale, bool negative)
{
    Decimal d;
    d.lo = static_cast<uint32_t>(mantissa);
    d.mid = static_cast<uint32_t>(mantissa >> 32);
    d.hi = static_cast<uint32_t>(mantissa >> 64);
    d.flags = (scale << 16) | (negative && mantissa != 0 ? kSignBit : 0);
    return d;
}

[[noreturn]] void ThrowDecimalOverflow()
{
    Throw<OverflowException>("Value was either too large or too small for a Decimal.");
}

// Rounds to the nearest integer, a tie to the even one.
uint64_t RoundHalfEven(long double value)
{
    // Expects a value that is not negative and fits 64 bits. 2.5 gives 2 and 3.5 gives 4: only an
    // odd whole part moves up on a tie.
    const long double whole = std::floor(value);
    const long double fraction = value - whole;
    uint64_t result = static_cast<uint64_t>(whole);
    if (fraction > 0.5L || (fraction == 0.5L && (result & 1) != 0))
        ++result;
    return result;
}
} // namespace

Decimal::Decimal(int64_t value)
{
    const bool negative = value < 0;
    // Negating as unsigned also covers the smallest int64_t, whose magnitude 2^63 has no signed
    // counterpart.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    *this = FromParts(magnitude, 0, negative);
}

Decimal::Decimal(int32_t lo_, int32_t mid_, int32_t hi_, bool isNegative, uint8_t scale)
{
    if (scale > kMaxScale)
        Throw<ArgumentOutOfRangeException>("scale", "Decimal's scale value must be between 0 and 28, inclusive.");
    lo = static_cast<uint32_t>(lo_);
    mid = static_cast<uint32_t>(mid_);
    hi = static_cast<uint32_t>(hi_);
    // Unlike FromParts, this keeps the sign on a zero mantissa, so a literal zero can be negative
    // and prints with a minus sign.
    flags = (static_cast<int32_t>(scale) << 16) | (isNegative ? kSignBit : 0);
}

Decimal Decimal::FromSingle(float value)
{
    if (std::isnan(value) || std::isinf(value) || std::fabs(value) >= 0x1p96f)
        ThrowDecimalOverflow();
    const bool negative = std::signbit(value);
    const long double magnitude = std::fabs(static_cast<long double>(value));
    if (magnitude < 1e-28L)
        return Decimal();

    // Seven significant digits: the mantissa lies in [10^6, 10^7) after scaling by 10^power.
    int32_t power = 6 - static_cast<int32_t>(std::floor(std::log10(magnitude)));
    // Powers of ten up to 10^27 are exact in the extended type, so one rounding step at most; a negative
    // power divides, which keeps integer ties such as 12345675 exact.
    long double scaled = power >= 0 ? magnitude * std::pow(10.0L, static_cast<long double>(power))
                                    : magnitude / std::pow(10.0L, static_cast<long double>(-power));
    // The logarithm is rounded and can miss by one next to a power of ten; one step either way
    // brings the value back into the seven-digit range.
    if (scaled >= 1e7L)
    {
        --power;
        scaled /= 10.0L;
    }
    else if (scaled < 1e6L)
    {
        ++power;
        scaled *= 10.0L;
    }
    uint64_t mantissa = RoundHalfEven(scaled);
    // Rounding can carry into an eighth digit: 9999999.6 becomes 10000000, stored as 1000000 with
    // the power one lower.
    if (mantissa >= 10000000u)
    {
        mantissa /= 10;
        --power;
    }
    // Below 1e-21 the scale cannot hold all seven digits: round again at the last place it can hold.
    if (power > kMaxScale)
    {
        // For 1.234567e-25 the power is 31, three above the limit: 1234567 / 1000 = 1234.567
        // rounds to 1235 at scale 28.
        const long double shifted = static_cast<long double>(mantissa) / std::pow(10.0L, power - kMaxScale);
        mantissa = RoundHalfEven(shifted);
        power = kMaxScale;
    }
    // Only zeros after the decimal point go. 0.5 arrives as 5000000 with power 7 and leaves as 5
    // with power 1.
    while (power > 0 && mantissa != 0 && mantissa % 10 == 0)
    {
        mantissa /= 10;
        --power;
    }
    if (mantissa == 0)
        return Decimal();

    unsigned __int128 wide = mantissa;
    // A scale cannot be negative, so large values are multiplied out: 1.5e10 arrives as 1500000
    // with power -4 and becomes 15000000000 at scale 0.
    for (; power < 0; ++power)
        wide *= 10;
    if ((wide >> 96) != 0)
        ThrowDecimalOverflow();
    return FromParts(wide, power, negative);
}

double Decimal::ToDouble(const Decimal& value)
{
    // Both parts are exact below 2^53, so the one division rounds correctly there (0.1 stays 0.1).
    double result = static_cast<double>(value.Mantissa());
    const int32_t scale = value.Scale();
    if (scale != 0)
        result /= std::pow(10.0, scale);
    return value.IsNegative() ? -result : result;
}

String* Decimal::ToString() const
{
    unsigned __int128 m = Mantissa();
    std::string digits;
    // The body runs once even for a zero mantissa, which gives the digit 0 rather than an empty
    // text.
    do
    {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
        m /= 10;
    } while (m != 0);
    const size_t scale = static_cast<size_t>(Scale());
    if (scale > 0)
    {
        // Pads so that one digit stays before the point: mantissa 5 at scale 3 becomes 0005, then
        // 0.005.
        if (digits.size() <= scale)
            digits.insert(0, scale + 1 - digits.size(), '0');
        digits.insert(digits.size() - scale, 1, '.');
    }
    if (IsNegative())
        digits.insert(digits.begin(), '-');
    return String::New(digits.c_str());
}
} // namespace Tarvik

TARVIK_REGISTER(Tarvik::Decimal, "mscorlib.dll", "System", "Decimal")
{
    using Tarvik::Decimal;
    r.Field("flags", &Decimal::flags).Flags(Tarvik::FieldAttributes::Private);
    r.Field("hi", &Decimal::hi).Flags(Tarvik::FieldAttributes::Private);
    r.Field("lo", &Decimal::lo).Flags(Tarvik::FieldAttributes::Private);
    r.Field("mid", &Decimal::mid).Flags(Tarvik::FieldAttributes::Private);
}
