/*
 * Keeps a colour that is constant, lies between two colours, or comes from one or two gradients,
 * and evaluates it to a packed 32-bit value. The mode decides which colours or gradients are read.
 * Gradients are owned heap objects created on first need, so either pointer may be null, and
 * evaluation then reads white. Bake turns the gradients a mode uses into sampled form.
 */
#include "Modules/ParticleSystem/ParticleSystemGradients.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <cmath>

// Red goes in the lowest byte and alpha in the highest: bytes 255, 0, 0, 255 give 0xFF0000FF.
uint32_t PackColor(const ColorRGBAf& color)
{
    const ColorRGBA32 c = color.ToRGBA32();
    return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24;
}

namespace
{
uint32_t GradientPacked(const Gradient* gradient, float t)
{
    if (gradient == nullptr)
        return 0xFFFFFFFFu;
    // The evaluator takes four times at once, so t fills all four lanes and only the first result
    // is used.
    const float times[4] = {t, t, t, t};
    ColorRGBA32 out[4];
    gradient->EvaluatePacked4(times, out);
    return uint32_t(out[0].r) | uint32_t(out[0].g) << 8 | uint32_t(out[0].b) << 16 | uint32_t(out[0].a) << 24;
}
} // namespace

MinMaxGradient::MinMaxGradient(MemLabelId label)
    : m_Label(label), m_MinGradient(nullptr), m_MaxGradient(nullptr), minColor(1, 1, 1, 1), maxColor(1, 1, 1, 1),
      minMaxState(MinMaxGradientMode::SingleColor)
{
    Reset(MinMaxGradientMode::SingleColor);
}

MinMaxGradient::MinMaxGradient(const MinMaxGradient& other)
    : m_Label(other.m_Label), m_MinGradient(nullptr), m_MaxGradient(nullptr)
{
    CopyFrom(other);
}

MinMaxGradient& MinMaxGradient::operator=(const MinMaxGradient& other)
{
    if (this != &other)
    {
        // The old gradients must go before the label changes, since they are freed under the label
        // they were allocated with. Without the self-assignment test this would also destroy the
        // source.
        FreeSlots();
        m_Label = other.m_Label;
        CopyFrom(other);
    }
    return *this;
}

MinMaxGradient::~MinMaxGradient()
{
    FreeSlots();
}

// Expects both gradient pointers to be null and m_Label to be set: it overwrites the pointers
// without freeing anything, and a gradient the source lacks stays null here.
void MinMaxGradient::CopyFrom(const MinMaxGradient& other)
{
    minColor = other.minColor;
    maxColor = other.maxColor;
    minMaxState = other.minMaxState;
    if (other.m_MinGradient != nullptr)
        m_MinGradient = ZORVA_NEW_ALIGNED(Gradient, m_Label, 4)(*other.m_MinGradient);
    if (other.m_MaxGradient != nullptr)
        m_MaxGradient = ZORVA_NEW_ALIGNED(Gradient, m_Label, 4)(*other.m_MaxGradient);
}

void MinMaxGradient::FreeSlots()
{
    if (m_MinGradient != nullptr)
        ZORVA_DELETE(m_MinGradient, m_Label);
    if (m_MaxGradient != nullptr)
        ZORVA_DELETE(m_MaxGradient, m_Label);
    m_MinGradient = m_MaxGradient = nullptr;
}

void MinMaxGradient::Reset(uint16_t mode)
{
    minColor = maxColor = ColorRGBAf(1, 1, 1, 1);
    // Existing gradients are overwritten in place, so references from the getters stay valid.
    if (m_MinGradient != nullptr)
        *m_MinGradient = Gradient();
    if (m_MaxGradient != nullptr)
        *m_MaxGradient = Gradient();
    SetMode(mode);
}

// Adds the gradients the mode reads but frees none, so edits survive a switch to another mode and
// back.
void MinMaxGradient::SetMode(uint16_t mode)
{
    minMaxState = mode;
    if (mode == MinMaxGradientMode::SingleGradient || mode == MinMaxGradientMode::GradientPair ||
        mode == MinMaxGradientMode::RandomFromGradient)
        GetMaxGradient();
    if (mode == MinMaxGradientMode::GradientPair)
        GetMinGradient();
}

Gradient& MinMaxGradient::GetMaxGradient()
{
    if (m_MaxGradient == nullptr)
        m_MaxGradient = ZORVA_NEW_ALIGNED(Gradient, m_Label, 4)();
    return *m_MaxGradient;
}

Gradient& MinMaxGradient::GetMinGradient()
{
    if (m_MinGradient == nullptr)
        m_MinGradient = ZORVA_NEW_ALIGNED(Gradient, m_Label, 4)();
    return *m_MinGradient;
}

uint32_t MinMaxGradient::EvaluatePacked(float t, float r) const
{
    switch (minMaxState)
    {
    case MinMaxGradientMode::SingleColor:
        return PackColor(maxColor);
    case MinMaxGradientMode::ColorPair:
        return PackColor(
            ColorRGBAf(minColor.r + r * (maxColor.r - minColor.r), minColor.g + r * (maxColor.g - minColor.g),
                       minColor.b + r * (maxColor.b - minColor.b), minColor.a + r * (maxColor.a - minColor.a)));
    case MinMaxGradientMode::SingleGradient:
        return GradientPacked(m_MaxGradient, t);
    case MinMaxGradientMode::GradientPair:
    {
        const uint32_t a = GradientPacked(m_MinGradient, t), b = GradientPacked(m_MaxGradient, t);
        // The comparisons clamp r to a weight of 0 to 255, and a NaN ends as 0.
        const float weight = r * 255.0f;
        const int w = weight > 0.0f ? (weight < 255.0f ? static_cast<int>(weight) : 255) : 0;
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8)
        {
            const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
            // Fixed-point blend per channel: from 0 to 200 at r = 0.5, w is 127 and (25400 + 128)
            // >> 8 gives 99.
            const int blended = ca + (((cb - ca) * w + 128) >> 8);
            out |= static_cast<uint32_t>(blended & 0xFF) << shift;
        }
        return out;
    }
    default:
        // Here the random number r is the position in the gradient and t is ignored.
        return GradientPacked(m_MaxGradient, r);
    }
}

// The maximum gradient goes to out[0] and the minimum to out[1]. Colour modes and null gradients
// leave their entries untouched.
void MinMaxGradient::Bake(SampledGradient out[2]) const
{
    switch (minMaxState)
    {
    case MinMaxGradientMode::SingleColor:
    case MinMaxGradientMode::ColorPair:
        return;
    case MinMaxGradientMode::GradientPair:
        if (m_MinGradient != nullptr)
            BuildSampledGradient(*m_MinGradient, out[1]);
        [[fallthrough]];
    default:
        if (m_MaxGradient != nullptr)
            BuildSampledGradient(*m_MaxGradient, out[0]);
    }
}
