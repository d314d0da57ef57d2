/*
 * Defines both colour structs with their constructors, named colours and operators. Vector4 is the
 * common route for Color: its hash and its operator== convert to it first, with r, g, b, a as x,
 * y, z, w. Color32 converts implicitly to Color, whereas the way back is the named
 * ImplicitFromColor, since it loses precision.
 */
#pragma once
// ZorvaEngine.Color (four float channels, the engine's ColorRGBAf in place) and ZorvaEngine.Color32 (four
// bytes, the vertex colour of the UI and text packages). Named colours are computed on every call.

#include "ScriptAPI/Core/Vector4.h"

namespace ZorvaEngine
{
struct Color
{
    TARVIK_STRUCT(Color)

    float r, g, b, a;

    // Leaves the channels unset in a plain "Color c;", while "Color()" zeroes them, alpha
    // included.
    Color() = default;
    constexpr Color(float inR, float inG, float inB, float inA) : r(inR), g(inG), b(inB), a(inA) {}
    // Without an alpha the colour is opaque.
    constexpr Color(float inR, float inG, float inB) : r(inR), g(inG), b(inB), a(1.0f) {}

    Tarvik::String* ToString() const;
    int32_t GetHashCode() const { return ImplicitToVector4(*this).GetHashCode(); }
    bool Equals(Tarvik::Object* other) const;
    bool Equals(const Color& other) const;
    static Color Lerp(Color a, Color b, float t);

    static Color get_red() { return Color(1.0f, 0.0f, 0.0f, 1.0f); }
    static Color get_green() { return Color(0.0f, 1.0f, 0.0f, 1.0f); }
    static Color get_blue() { return Color(0.0f, 0.0f, 1.0f, 1.0f); }
    static Color get_white() { return Color(1.0f, 1.0f, 1.0f, 1.0f); }
    static Color get_black() { return Color(0.0f, 0.0f, 0.0f, 1.0f); }
    // Not pure yellow: green is 235/255 and blue 4/255.
    static Color get_yellow() { return Color(1.0f, 0.92156863f, 0.015686275f, 1.0f); }
    static Color get_cyan() { return Color(0.0f, 1.0f, 1.0f, 1.0f); }
    static Color get_magenta() { return Color(1.0f, 0.0f, 1.0f, 1.0f); }
    static Color get_gray() { return Color(0.5f, 0.5f, 0.5f, 1.0f); }
    // Differs from black only in its alpha of 0.
    static Color get_clear() { return Color(0.0f, 0.0f, 0.0f, 0.0f); }

    Color get_linear() const;
    Color get_gamma() const;
    // The weights add up to 1, so white gives 1 and get_gray gives 0.5. Alpha does not count.
    float get_grayscale() const { return ((0.299f * r) + (0.587f * g)) + (0.114f * b); }
    float get_maxColorComponent() const;

    static Vector4 ImplicitToVector4(Color c) { return Vector4(c.r, c.g, c.b, c.a); }
    static Color ImplicitFromVector4(Vector4 v) { return Color(v.x, v.y, v.z, v.w); }
    operator Vector4() const { return ImplicitToVector4(*this); }
};

// Neither clamped nor limited to r, g, b: adding two opaque colours gives an alpha of 2,
// subtracting them an alpha of 0.
inline Color operator+(Color a, Color b)
{
    return Color(a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a);
}
inline Color operator-(Color a, Color b)
{
    return Color(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a);
}
inline Color operator*(Color a, Color b)
{
    return Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}
// Alpha is scaled too, so opaque white times 0.5 is also half transparent.
inline Color operator*(Color a, float d)
{
    return Color(a.r * d, a.g * d, a.b * d, a.a * d);
}
// Approximate, as the vector equality.
inline bool operator==(Color a, Color b)
{
    return Color::ImplicitToVector4(a) == Color::ImplicitToVector4(b);
}

struct Color32
{
    TARVIK_STRUCT(Color32)

    uint8_t r, g, b, a;

    Color32() = default;
    constexpr Color32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}

    // Each channel clamped to [0, 1] (NaN to 0), times 255, truncated.
    static Color32 ImplicitFromColor(Color c);
    static Color ImplicitToColor(Color32 c);
    // Lets a Color32 be passed wherever a Color is expected.
    operator Color() const { return ImplicitToColor(*this); }
    // The factor is clamped to [0, 1] and the blended bytes are truncated: halfway from 0 to 255
    // is 127.
    static Color32 Lerp(Color32 a, Color32 b, float t);
    Tarvik::String* ToString() const;
};
} // namespace ZorvaEngine
