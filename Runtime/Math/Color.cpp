/*
 * Turns float colours into bytes, moves single channels between sRGB and linear values, and fits a
 * tint to a temperature. Byte conversion and the temperature fit limit their channels to 0..1,
 * while the gamma functions let values above 1 through. No function keeps state.
 */
#include "Runtime/Math/Color.h"

#include <algorithm>

namespace
{
uint8_t ChannelToByte(float v)
{
    // The comparison form sends NaN to 0.
    const float clamped = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
    // Adding 0.5 before the cut rounds to nearest: 0.5 becomes 127.5 + 0.5 and so 128, while 1
    // gives 255.5 and stays 255.
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}
} // namespace

ColorRGBA32 ColorRGBAf::ToRGBA32() const
{
    return ColorRGBA32(ChannelToByte(r), ChannelToByte(g), ChannelToByte(b), ChannelToByte(a));
}

float GammaToLinearSpace(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 2.2f);
}

float LinearToGammaSpace(float value)
{
    // Negative input ends at 0 here, while GammaToLinearSpace keeps its sign through the linear
    // branch.
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return value * 12.92f;
    if (value < 1.0f)
        return 1.055f * std::pow(value, 0.41666667f) - 0.055f;
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 0.45454547f);
}

ColorRGBAf ColorTemperatureToRGB(float kelvin)
{
    const float x = kelvin < 1000.0f ? 1.0f : std::min(kelvin, 40000.0f) / 1000.0f;
    const float x2 = x * x;

    float red, green, blue;
    if (x < 6.57f)
    {
        red = 1.0f;
        green = (414.271f * x - 399.809f + 111.543f * x2) / (164.143f * x + 2779.24f + 84.7356f * x2);
    }
    else
    {
        red = (0.216422f * x + 1.35651f + 0.000633715f * x2) / (0.918711f * x - 3.24223f);
        green = (734.616f * x + 1370.38f + 0.689955f * x2) / (1699.87f * x - 4625.69f);
    }
    if (x > 6.57f)
        blue = 1.0f;
    else
        blue = (348.963f - 523.53f * x + 183.62f * x2) / (2848.82f - 214.52f * x + 78.8614f * x2);

    // The fitted curves leave the range: near 1400 K the blue numerator is about -24, which
    // becomes 0.
    auto limit = [](float v) { return v < 0.0f ? 0.0f : std::min(v, 1.0f); };
    return ColorRGBAf(limit(red), limit(green), limit(blue), 1.0f);
}
