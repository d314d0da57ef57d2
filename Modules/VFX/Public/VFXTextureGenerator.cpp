/*
 * Turns curves and gradients into rows of samples and writes them into a texture laid out by curve
 * and gradient counts. InitTexture sizes and clears the texture, AddCurve and AddGradient queue
 * samples and return the coordinates for reading them, and Apply writes the queue. The counts
 * given to the constructor must match those given to InitTexture, because both the returned V
 * coordinates and the rows Apply writes are derived from them.
 */
#include "Modules/VFX/Public/VFXTextureGenerator.h"

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
namespace vfxbake
{
const char* const kGeneratorSource = "./Modules/VFX/Public/VFXTextureGenerator.cpp";
constexpr int32_t kLinearColorSpace = 1;
} // namespace vfxbake
} // namespace

VFXTextureGenerator::VFXTextureGenerator(uint32_t curveCount, uint32_t gradientCount)
    : m_CurveCount(curveCount), m_GradientCount(gradientCount), m_Curves(kMemTempAlloc), m_Gradients(kMemTempAlloc)
{
}

uint32_t VFXTextureGenerator::GetHeight(uint32_t curveCount, uint32_t gradientCount)
{
    // Subtracting one first keeps exact powers of two unchanged. Five curves and three gradients
    // need 2 + 3 = 5 rows: n is 4, the shifts fill it to 7, and the result is 8. With no rows at
    // all, n wraps to all ones and the result is 0.
    uint32_t n = gradientCount + GetCurveRows(curveCount) - 1;
    n |= n >> 16;
    n |= n >> 8;
    n |= n >> 4;
    n |= n >> 2;
    n |= n >> 1;
    return n + 1;
}

void VFXTextureGenerator::InitTexture(uint32_t curveCount, uint32_t gradientCount, Texture2D& texture)
{
    const uint32_t height = GetHeight(curveCount, gradientCount);
    // The height is 0 when both counts are 0, and may exceed the signed range the texture takes;
    // both cases end in the same error.
    if (height == 0 || height > uint32_t(INT32_MAX) ||
        !texture.InitTexture(kWidth, int32_t(height), kTextureFormat, 0, 1, -1, nullptr))
    {
        DebugStringToFilePrintf(vfxbake::kGeneratorSource, __LINE__, kLogModeError, "Failed to initialize texture");
        return;
    }
    texture.SetIsReadable(true);
    texture.SetWrapMode(0);
    dynamic_array<ColorRGBAf> zeros(kMemTempAlloc);
    zeros.resize_initialized(size_t(kWidth) * height, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
    texture.SetPixels(0, 0, kWidth, int32_t(height), int64_t(zeros.size()), zeros.data());
}

VFXTextureGenerator::CurveRange VFXTextureGenerator::GetCurveRange(const AnimationCurve& curve)
{
    CurveRange range = {0.0f, 1.0f, 0u};
    if (curve.GetKeyCount() > 0)
    {
        range.start = curve.GetKey(0).time;
        // The duration is the last key's time minus the first's, which relies on keys being
        // ordered by time; a single key gives 0.
        range.duration = curve.GetKey(curve.GetKeyCount() - 1).time - range.start;
    }
    if (curve.GetPreInfinity() != kCurveClamp)
        range.wrapFlags |= kPreWrapFlag;
    if (curve.GetPostInfinity() != kCurveClamp)
        range.wrapFlags |= kPostWrapFlag;
    return range;
}

Vector4f VFXTextureGenerator::AddCurve(int32_t slot, const AnimationCurve& curve)
{
    const CurveRange range = GetCurveRange(curve);
    PendingCurve& pending = m_Curves.emplace_back();
    pending.slot = slot;
    // One wrapping end is enough to switch the whole curve to sampling from end to end.
    const bool clampBoth = (range.wrapFlags & (kPreWrapFlag | kPostWrapFlag)) == 0;
    for (int32_t i = 0; i < kWidth; ++i)
    {
        // Clamped ends sample texel centres; wrapped ones include both ends.
        const float t = clampBoth ? (float(i) + 0.5f) * range.duration / float(kWidth) + range.start
                                  : float(i) * range.duration / float(kWidth - 1) + range.start;
        pending.samples[i] = curve.Evaluate(t);
    }
    const uint32_t height = GetHeight(m_CurveCount, m_GradientCount);
    // The flags move to other bits here: the post flag, bit 8 in the range, becomes bit 2, and the
    // pre flag, bit 0, becomes bit 3. The low two bits hold the channel.
    uint32_t bits = uint32_t(slot) & 3u;
    if (range.wrapFlags & kPostWrapFlag)
        bits |= 1u << 2;
    if (range.wrapFlags & kPreWrapFlag)
        bits |= 1u << 3;
    // The integer's bits are reinterpreted, not converted, so the reader must take them back as
    // bits.
    const float w = BitsAsFloat(bits);
    // Keys that all share one time would divide by zero: the shader then reads the first sample.
    const bool instant = range.duration == 0.0f;
    // Keys from time 1 to 3 give x = 0.5 and y = -0.5, so t = 2 maps to u = 0.5. Slot 5 at height
    // 8 lies in row 1, and z is 1.5 / 8 = 0.1875, the row's centre.
    return Vector4f(instant ? 0.0f : 1.0f / range.duration, instant ? 0.0f : -range.start / range.duration,
                    (float(slot / 4) + 0.5f) / float(height), w);
}

ColorRGBAf VFXTextureGenerator::EvaluateGradient(const Gradient& gradient, float t)
{
    return gradient.Evaluate(t);
}

float VFXTextureGenerator::AddGradient(int32_t slot, const Gradient& gradient)
{
    PendingGradient& pending = m_Gradients.emplace_back();
    pending.slot = slot;
    const bool linear = GetActiveColorSpace() == vfxbake::kLinearColorSpace;
    for (int32_t i = 0; i < kWidth; ++i)
    {
        ColorRGBAf color = EvaluateGradient(gradient, float(i) / float(kWidth - 1));
        // Only the colour channels are converted; alpha is kept as evaluated.
        if (linear)
        {
            color.r = GammaToLinearSpace(color.r);
            color.g = GammaToLinearSpace(color.g);
            color.b = GammaToLinearSpace(color.b);
        }
        pending.colors[i] = color;
    }
    // Gradient rows start after the curve rows. With five curves and three gradients, slot 1 is
    // row 3 and V is 3.5 / 8 = 0.4375, matching the row Apply writes.
    return (float(slot) + float(GetCurveRows(m_CurveCount)) + 0.5f) / float(GetHeight(m_CurveCount, m_GradientCount));
}

void VFXTextureGenerator::Apply(Texture2D& texture)
{
    if (!HasPending())
        return;
    ColorRGBAf row[kWidth];
    for (const PendingCurve& pending : m_Curves)
    {
        const int32_t y = pending.slot / 4;
        const int32_t channel = pending.slot % 4;
        // The row is read back because up to four curves share it and only one channel may change.
        // If the read fails, this curve is dropped rather than overwriting its neighbours.
        if (!texture.GetPixels(0, y, kWidth, 1, 0, row))
            continue;
        float ColorRGBAf::*const kChannels[4] = {&ColorRGBAf::r, &ColorRGBAf::g, &ColorRGBAf::b, &ColorRGBAf::a};
        for (int32_t i = 0; i < kWidth; ++i)
            row[i].*kChannels[channel] = pending.samples[i];
        texture.SetPixels(0, y, kWidth, 1, kWidth, row);
    }
    m_Curves.clear();
    const int32_t rows = int32_t(GetCurveRows(m_CurveCount));
    for (const PendingGradient& pending : m_Gradients)
        texture.SetPixels(0, rows + pending.slot, kWidth, 1, kWidth, pending.colors);
    m_Gradients.clear();
    texture.Apply(false, false);
}
