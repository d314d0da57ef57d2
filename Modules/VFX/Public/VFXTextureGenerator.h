#pragma once
// Bakes the curves and gradients of one expression evaluation into the effect's baked texture, 128 half-float
// RGBA texels wide, so that shaders can sample them. Curve rows come first, four curves to a row (one per
// channel), then one row per gradient; the height is the next power of two of the rows. A generator lives for
// one evaluation: the bake operations queue samples, and Apply writes them and uploads the texture once.

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Gradient;
class Texture2D;

class VFXTextureGenerator
{
public:
    static constexpr int32_t kWidth = 128;
    // Four 16-bit float channels.
    static constexpr int32_t kTextureFormat = 17;
    // Wrap flags of GetCurveRange: set when the end does not clamp.
    static constexpr uint32_t kPreWrapFlag = 1u << 0;
    static constexpr uint32_t kPostWrapFlag = 1u << 8;

    struct CurveRange
    {
        float start;
        float duration;
        uint32_t wrapFlags;
    };

    VFXTextureGenerator(uint32_t curveCount, uint32_t gradientCount);

    static uint32_t GetCurveRows(uint32_t curveCount) { return (curveCount + 3) / 4; }
    static uint32_t GetHeight(uint32_t curveCount, uint32_t gradientCount);
    // Sized for the counts, readable, wrap mode 0 and every texel zero; nothing is uploaded. On failure the
    // error "Failed to initialize texture" and the texture unchanged.
    static void InitTexture(uint32_t curveCount, uint32_t gradientCount, Texture2D& texture);

    // Samples the curve for the slot and queues it. Gives the shader's parameters: u = t x + y, z the row's V,
    // and in w's bits the channel (bits 0-1) and whether the end (bit 2) and the start (bit 3) wrap.
    Vector4f AddCurve(int32_t slot, const AnimationCurve& curve);
    // Samples the gradient for the slot and queues it; gives the V of its row.
    float AddGradient(int32_t slot, const Gradient& gradient);
    // Writes the queued samples into their rows, keeping the other channels of a curve's row, and uploads the
    // texture; nothing at all when none is queued.
    void Apply(Texture2D& texture);
    bool HasPending() const { return !m_Curves.empty() || !m_Gradients.empty(); }

    static ColorRGBAf EvaluateGradient(const Gradient& gradient, float t);
    // Start and duration of the keys ((0, 1) without keys) and the wrap flags.
    static CurveRange GetCurveRange(const AnimationCurve& curve);

private:
    struct PendingCurve
    {
        int32_t slot;
        float samples[kWidth];
    };
    struct PendingGradient
    {
        int32_t slot;
        ColorRGBAf colors[kWidth];
    };

    uint32_t m_CurveCount;
    uint32_t m_GradientCount;
    dynamic_array<PendingCurve> m_Curves;
    dynamic_array<PendingGradient> m_Gradients;
};
