/*
 * Converts between three float channels and one 32-bit pixel whose mantissas share an exponent, a
 * channel being worth mantissa * 2^(exponent - 24). Packing clamps first, takes the exponent from
 * the largest channel, then rounds all three with that one scale, so a small channel beside a
 * large one loses precision.
 */
#include "Runtime/Graphics/BlitOperations/SharedExponent.h"

#include <cmath>

namespace
{
// At exponent 31 the scale is 1/128 and this limit packs to exactly 511, so the rounding step-up
// cannot push the exponent past its 5 bits.
constexpr float kMaxRGB9E5 = 65408.0f; // (511 / 512) * 2^16

float ClampChannel(float c)
{
    // NaN and negatives become 0.
    if (!(c > 0.0f))
        return 0.0f;
    return c < kMaxRGB9E5 ? c : kMaxRGB9E5;
}
} // namespace

uint32_t PackRGB9E5(float r, float g, float b)
{
    const float cr = ClampChannel(r), cg = ClampChannel(g), cb = ClampChannel(b);
    const float maxc = std::fmax(cr, std::fmax(cg, cb));
    int exponent = 0;
    if (maxc > 0.0f)
    {
        const int e = static_cast<int>(std::floor(std::log2(maxc)));
        exponent = (e < -16 ? -16 : e) + 16;
    }
    double scale = std::ldexp(1.0, 24 - exponent);
    // Rounding can carry the largest mantissa to 512, which the 9-bit mask would turn into 0.
    // 0.9995 starts at exponent 15 with scale 512, rounds to 512, and so becomes 256 at exponent
    // 16.
    if (std::floor(maxc * scale + 0.5) >= 512.0)
    {
        ++exponent;
        scale *= 0.5;
    }
    const auto mantissa = [scale](float c) { return static_cast<uint32_t>(std::floor(c * scale + 0.5)) & 0x1FFu; };
    return mantissa(cr) | (mantissa(cg) << 9) | (mantissa(cb) << 18) | (uint32_t(exponent) << 27);
}

void UnpackRGB9E5(uint32_t packed, float out[4])
{
    const float scale = std::ldexp(1.0f, int(packed >> 27) - 24);
    out[0] = float(packed & 0x1FFu) * scale;
    out[1] = float((packed >> 9) & 0x1FFu) * scale;
    out[2] = float((packed >> 18) & 0x1FFu) * scale;
    out[3] = 1.0f;
}
