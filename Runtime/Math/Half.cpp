#include "Runtime/Math/Half.h"

#include "Runtime/Math/FloatMath.h"

#include <array>

namespace
{
// Indexed by the 8-bit float exponent: bits 0..15 hold the half result for that exponent shifted
// left by one (one extra bit kept for rounding), bits 16..23 the right shift of the 23-bit mantissa.
// Built at compile time, so it is ready before any conversion runs.
constexpr std::array<uint32_t, 256> BuildFloatToHalfTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t e = 0; e < 256; ++e)
    {
        uint32_t base, shift;
        if (e <= 101) // too small: zero
        {
            base = 0;
            shift = 24;
        }
        else if (e <= 112) // half denormal
        {
            base = 0x400u >> (112 - e);
            shift = 125 - e;
        }
        else if (e <= 142) // half normal
        {
            base = (e - 112) << 11;
            shift = 12;
        }
        else if (e <= 254) // too large: infinity
        {
            base = 0xF800;
            shift = 24;
        }
        else // infinity or NaN, mantissa kept
        {
            base = 0xF800;
            shift = 12;
        }
        table[e] = base | (shift << 16);
    }
    return table;
}

constexpr std::array<uint32_t, 256> kFloatToHalfTable = BuildFloatToHalfTable();
} // namespace

uint16_t FloatToHalf(uint32_t f)
{
    const uint32_t t = kFloatToHalfTable[(f >> 23) & 255];
    const uint32_t v = (t & 0xFFFF) | ((f & 0x7FFFFF) >> ((t >> 16) & 31));
    const uint32_t sign = (f >> 16) & 0x8000;
    const bool isNaN = (f & 0x7F800000) == 0x7F800000 && (f & 0x7FFFFF) != 0;
    if (isNaN)
        return static_cast<uint16_t>(sign | ((v >> 1) & 0x7FFF) | 0x100);
    return static_cast<uint16_t>(sign | (((v & 0xFFFF) + 1) >> 1));
}

uint16_t FloatToHalf(float value)
{
    return FloatToHalf(FloatAsBits(value));
}

float HalfToFloat(uint16_t h)
{
    const uint32_t sign = (uint32_t(h) & 0x8000u) << 16;
    const uint32_t exponent = (h >> 10) & 31;
    uint32_t mantissa = h & 0x3FFu;
    uint32_t bits;
    if (exponent == 31)
        bits = sign | 0x7F800000u | (mantissa << 13);
    else if (exponent != 0)
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    else if (mantissa == 0)
        bits = sign;
    else
    {
        // Denormal: shift the mantissa up until its leading bit becomes the implicit one.
        uint32_t e = 113;
        while ((mantissa & 0x400u) == 0)
        {
            mantissa <<= 1;
            --e;
        }
        bits = sign | (e << 23) | ((mantissa & 0x3FFu) << 13);
    }
    return BitsAsFloat(bits);
}
