#pragma once
// Colour over normalised time: up to eight colour keys and eight alpha keys with 16-bit fixed-point
// times (0..65535 for 0..1), blended linearly or held as steps. Particle modules, line and trail
// renderers and scripts evaluate it; particles flatten it into a SampledGradient first.

#include "Runtime/Math/Color.h"

#include <cstdint>

struct GradientColorKey
{
    ColorRGBAf color; // r, g and b are used
    float time;
};

struct GradientAlphaKey
{
    float alpha;
    float time;
};

// A flat table of packed colours at the gradient's key times, with reciprocal segment widths.
struct SampledGradient
{
    ColorRGBA32 colors[16];
    float times[16];
    float reciprocalWidths[16];
    int32_t count;
};

class Gradient
{
public:
    enum Mode
    {
        kModeBlend = 0,
        kModeFixed = 1,
    };
    static constexpr int kMaxKeys = 8;

    // Opaque white everywhere: two colour and two alpha keys of (1, 1, 1, 1) at times 0 and 1.
    Gradient();

    // Keeps at most eight keys, clamps and quantises their times, sorts them stably by time and
    // validates the count. With no keys, slot 0 keeps its colour.
    void SetColorKeys(const GradientColorKey* keys, unsigned count);
    void SetAlphaKeys(const GradientAlphaKey* keys, unsigned count);
    // A count below 2 becomes 2, slot 1 copies slot 0 of that kind and the times become 0 and 65535; a
    // count above 8 becomes 8. Run after every load as well.
    void ValidateColorKeys();
    void ValidateAlphaKeys();

    ColorRGBAf Evaluate(float t) const;
    // Four times at once.
    void Evaluate4(const float t[4], ColorRGBAf out[4]) const;
    // The same, each channel as clamp(0, 1) * 255 + 0.5 truncated.
    void EvaluatePacked4(const float t[4], ColorRGBA32 out[4]) const;

    bool operator==(const Gradient& other) const;
    bool operator!=(const Gradient& other) const { return !(*this == other); }

    // Serialized fields, in order: "key0".."key7", "ctime0".."ctime7", "atime0".."atime7", "m_Mode",
    // "m_NumColorKeys", "m_NumAlphaKeys".
    ColorRGBAf m_Keys[kMaxKeys]; // colour key i in r, g, b; alpha key i in a
    uint16_t m_ColorTimes[kMaxKeys];
    uint16_t m_AlphaTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
    int32_t m_Mode;
};

void BuildSampledGradient(const Gradient& gradient, SampledGradient& out);
