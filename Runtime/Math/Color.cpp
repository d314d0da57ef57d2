#include "Runtime/Math/Color.h"

#include "Runtime/Math/HtmlColor.h"

#include <algorithm>

namespace
{
struct NamedColor
{
    const char* name;
    ColorRGBA32 color;
};

// Searched in this order; "darkblue" is (0, 0, 160) and "grey" has no "gray" spelling.
constexpr NamedColor kHtmlColorNames[] = {
    {"red", {255, 0, 0, 255}},       {"cyan", {0, 255, 255, 255}},        {"blue", {0, 0, 255, 255}},
    {"darkblue", {0, 0, 160, 255}},  {"lightblue", {173, 216, 230, 255}}, {"purple", {128, 0, 128, 255}},
    {"yellow", {255, 255, 0, 255}},  {"lime", {0, 255, 0, 255}},          {"fuchsia", {255, 0, 255, 255}},
    {"white", {255, 255, 255, 255}}, {"silver", {192, 192, 192, 255}},    {"grey", {128, 128, 128, 255}},
    {"black", {0, 0, 0, 255}},       {"orange", {255, 165, 0, 255}},      {"brown", {165, 42, 42, 255}},
    {"maroon", {128, 0, 0, 255}},    {"green", {0, 128, 0, 255}},         {"olive", {128, 128, 0, 255}},
    {"navy", {0, 0, 128, 255}},      {"teal", {0, 128, 128, 255}},        {"aqua", {0, 255, 255, 255}},
    {"magenta", {255, 0, 255, 255}}, {"transparent", {0, 0, 0, 0}},
};

char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool EqualsIgnoringAsciiCase(const core::string& text, const char* name)
{
    size_t i = 0;
    for (; i < text.size() && name[i] != 0; ++i)
    {
        if (FoldAscii(text[i]) != name[i])
            return false;
    }
    return i == text.size() && name[i] == 0;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

uint8_t ChannelToByte(float v)
{
    // The comparison form sends NaN to 0.
    const float clamped = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}
} // namespace

ColorRGBA32 ColorRGBAf::ToRGBA32() const
{
    return ColorRGBA32(ChannelToByte(r), ChannelToByte(g), ChannelToByte(b), ChannelToByte(a));
}

bool ParseHtmlColor(const core::string& text, ColorRGBA32& color)
{
    color = ColorRGBA32(255, 255, 255, 255);
    if (text.empty() || text[0] != '#')
    {
        for (const NamedColor& named : kHtmlColorNames)
        {
            if (EqualsIgnoringAsciiCase(text, named.name))
            {
                color = named.color;
                return true;
            }
        }
        return false;
    }

    const size_t n = text.size();
    if (n > 9)
        return false;
    for (size_t i = 1; i < n; ++i)
    {
        if (HexDigit(text[i]) < 0)
            return false;
    }

    core::string digits;
    if (n == 4 || n == 5)
    {
        // The short form doubles every digit: #1a2 is #11aa22.
        digits.push_back('#');
        for (size_t i = 1; i < n; ++i)
        {
            digits.push_back(text[i]);
            digits.push_back(text[i]);
        }
    }
    else if (n == 7 || n == 9)
        digits = text;
    else
        return false;

    const size_t bytes = (digits.size() - 1) / 2;
    for (size_t i = 0; i < bytes; ++i)
        color[int(i)] = uint8_t(HexDigit(digits[1 + 2 * i]) * 16 + HexDigit(digits[2 + 2 * i]));
    return true;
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

    auto limit = [](float v) { return v < 0.0f ? 0.0f : std::min(v, 1.0f); };
    return ColorRGBAf(limit(red), limit(green), limit(blue), 1.0f);
}
