#pragma once
// Float and byte colours and the colour conversions several subsystems share: sRGB gamma encoding,
// colour temperature tints and HTML-style colour strings.

#include "Runtime/Math/FloatMath.h"

#include <cstdint>

class ColorRGBA32;

// Channels are nominally 0..1 but never clamped by the type (lights and HDR colours exceed 1).
class ColorRGBAf
{
public:
    float r, g, b, a;

    ColorRGBAf() = default;
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}

    float& operator[](int i) { return (&r)[i]; }
    const float& operator[](int i) const { return (&r)[i]; }
    float* GetPtr() { return &r; }
    const float* GetPtr() const { return &r; }

    ColorRGBAf operator+(const ColorRGBAf& o) const { return ColorRGBAf(r + o.r, g + o.g, b + o.b, a + o.a); }
    ColorRGBAf operator-(const ColorRGBAf& o) const { return ColorRGBAf(r - o.r, g - o.g, b - o.b, a - o.a); }
    ColorRGBAf operator*(float s) const { return ColorRGBAf(r * s, g * s, b * s, a * s); }
    ColorRGBAf operator*(const ColorRGBAf& o) const { return ColorRGBAf(r * o.r, g * o.g, b * o.b, a * o.a); }
    bool operator==(const ColorRGBAf& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const ColorRGBAf& o) const { return !(*this == o); }

    // Each channel clamped to [0, 1] (NaN gives 0), times 255, plus 0.5, truncated.
    ColorRGBA32 ToRGBA32() const;
};

// Bytes r, g, b, a in that memory order; serialized as one unsigned int whose lowest byte is r.
class ColorRGBA32
{
public:
    uint8_t r, g, b, a;

    ColorRGBA32() = default;
    constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}

    uint8_t& operator[](int i) { return (&r)[i]; }
    const uint8_t& operator[](int i) const { return (&r)[i]; }

    // The four bytes as one little-endian word: r in bits 0..7, a in bits 24..31.
    uint32_t AsUInt32() const { return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24); }

    bool operator==(const ColorRGBA32& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const ColorRGBA32& o) const { return !(*this == o); }
};

// sRGB decoding of one channel; values above 1 follow the plain power 2.2.
float GammaToLinearSpace(float value);

// sRGB encoding of one channel; values above 1 follow the plain power 1/2.2.
float LinearToGammaSpace(float value);

// The tint of a black body at the given temperature in kelvin (clamped to 1000..40000), alpha 1.
ColorRGBAf ColorTemperatureToRGB(float kelvin);
