/*
 * Fills the custom-data streams of a particle buffer from curves or from a colour gradient. Update
 * looks at each stream in turn: in vector mode it picks a WriteComponent variant for each curve,
 * and in colour mode it evaluates four colours at a time and spreads their channels over the
 * stream's four component arrays. Both routes take time from the particle's age and randomness
 * from its seed, so the module keeps no state between updates.
 */
#include "Modules/ParticleSystem/Modules/CustomDataModule.h"

#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"

namespace
{
template <CurveVariant V>
void WriteComponent(const MinMaxCurve& curve, uint32_t salt, const ParticleBuffer& buffer, ParticleFloats& out,
                    size_t first, size_t end)
{
    // Groups start at first and are written whole: a range from 4 to 10 writes slots 4 to 11, so
    // the output needs room past end.
    for (size_t i = first; i < end; i += 4)
    {
        // Zeroed because the steps below may be skipped for a variant, yet both arrays are passed
        // on.
        float t[4] = {}, r[4] = {};
        // A constant needs neither input, a pair of constants only the draw, and a single
        // polynomial curve only the time. The variant is a template argument, so unneeded work is
        // left out of the loop.
        if constexpr (V != CurveVariant::Scalar && V != CurveVariant::ScalarPair)
            CurveTimes(buffer.agePercent.data() + i, t);
        if constexpr (V != CurveVariant::Scalar && V != CurveVariant::Poly)
            PropertyRandom(buffer.randomSeed.data() + i, salt, 1, r);
        EvaluateCurveInVariant<V>(curve, t, r, out.data() + i);
    }
}

ColorRGBAf Mix(const ColorRGBAf& a, const ColorRGBAf& b, float r)
{
    // A weight of 0 gives a and 1 gives b; channels 0.2 and 0.6 at weight 0.25 give 0.3.
    return ColorRGBAf(a.r + r * (b.r - a.r), a.g + r * (b.g - a.g), a.b + r * (b.b - a.b), a.a + r * (b.a - a.a));
}

// The colour of four particles in floating point; each gradient is read in its own blend mode.
void EvaluateColor4(const MinMaxGradient& gradient, const float t[4], const float r[4], ColorRGBAf out[4])
{
    const Gradient* max = gradient.FindMaxGradient();
    const Gradient* min = gradient.FindMinGradient();
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    switch (gradient.minMaxState)
    {
    case MinMaxGradientMode::SingleColor:
        for (int k = 0; k < 4; ++k)
            out[k] = gradient.maxColor;
        return;
    case MinMaxGradientMode::ColorPair:
        for (int k = 0; k < 4; ++k)
            out[k] = Mix(gradient.minColor, gradient.maxColor, r[k]);
        return;
    case MinMaxGradientMode::GradientPair:
    {
        ColorRGBAf lo[4], hi[4];
        // White stands in for a gradient that is absent, so the mix below has defined input on
        // both sides.
        for (int k = 0; k < 4; ++k)
            lo[k] = hi[k] = white;
        if (min != nullptr)
            min->Evaluate4(t, lo);
        if (max != nullptr)
            max->Evaluate4(t, hi);
        for (int k = 0; k < 4; ++k)
            out[k] = Mix(lo[k], hi[k], r[k]);
        return;
    }
    case MinMaxGradientMode::RandomFromGradient:
        for (int k = 0; k < 4; ++k)
            out[k] = white;
        // The draw takes the place of the time, so age has no influence on the colour in this
        // mode.
        if (max != nullptr)
            max->Evaluate4(r, out);
        return;
    // Takes the single gradient and also a mode value not listed above.
    default:
        for (int k = 0; k < 4; ++k)
            out[k] = white;
        if (max != nullptr)
            max->Evaluate4(t, out);
    }
}
} // namespace

CustomDataModule::CustomDataModule(MemLabelId label)
    : mode{kModeDisabled, kModeDisabled}, vectorComponentCount{4, 4}, vectors{{MinMaxCurve(label), MinMaxCurve(label),
                                                                               MinMaxCurve(label), MinMaxCurve(label)},
                                                                              {MinMaxCurve(label), MinMaxCurve(label),
                                                                               MinMaxCurve(label), MinMaxCurve(label)}},
      colors{MinMaxGradient(label), MinMaxGradient(label)}
{
    Reset();
}

void CustomDataModule::Reset()
{
    enabled = false;
    for (int s = 0; s < 2; ++s)
    {
        mode[s] = kModeDisabled;
        vectorComponentCount[s] = 4;
        colors[s].Reset(MinMaxGradientMode::SingleColor);
        for (MinMaxCurve& curve : vectors[s])
            curve.Reset(MinMaxCurveMode::Scalar, 0.0f);
    }
}

void CustomDataModule::Update(ParticleBuffer& buffer, size_t first, size_t end) const
{
    for (int s = 0; s < 2; ++s)
    {
        // The buffer must already have the stream switched on; this call does not create it. The
        // module's enabled flag is not tested here either.
        if (mode[s] == kModeDisabled || !buffer.hasCustomData[s])
            continue;
        if (mode[s] == kModeVector)
        {
            // A count of 0 is treated as 1 and 9 as 4. Components beyond the count keep what the
            // buffer already holds.
            for (int c = 0; c < std::clamp(vectorComponentCount[s], 1, 4); ++c)
            {
                const MinMaxCurve& curve = vectors[s][c];
                // Each of the eight curves gets its own salt, so components draw independently:
                // stream 1, component 2 adds 6.
                const uint32_t salt = kVectorSalt + uint32_t(4 * s + c);
                DispatchCurveVariant(
                    ClassifyCurve(curve), [&](auto v)
                    { WriteComponent<decltype(v)::value>(curve, salt, buffer, buffer.customData[s][c], first, end); });
            }
            continue;
        }
        // Colours go to every particle, whatever range the update was given.
        const uint32_t salt = kColorSalt - uint32_t(s);
        const size_t count = buffer.GetCount();
        for (size_t i = 0; i < count; i += 4)
        {
            float t[4], r[4];
            ColorRGBAf color[4];
            CurveTimes(buffer.agePercent.data() + i, t);
            // Colour salts count down from kColorSalt and vector salts count up from the value
            // just above it, so no two of them coincide.
            PropertyRandom(buffer.randomSeed.data() + i, salt, 1, r);
            EvaluateColor4(colors[s], t, r, color);
            for (int k = 0; k < 4; ++k)
            {
                // A colour fills all four components, whatever vectorComponentCount says.
                buffer.customData[s][0].data()[i + k] = color[k].r;
                buffer.customData[s][1].data()[i + k] = color[k].g;
                buffer.customData[s][2].data()[i + k] = color[k].b;
                buffer.customData[s][3].data()[i + k] = color[k].a;
            }
        }
    }
}
