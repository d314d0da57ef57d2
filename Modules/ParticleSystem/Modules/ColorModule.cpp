/*
 * Multiplies packed particle colours in place by a gradient's colour, for a whole buffer or for
 * one particle. The two batch entry points differ in the callable they hand to TintByGradient,
 * which fills in the gradient times of four particles from their age or speed. TintByGradient
 * bakes the gradient once, picks a kernel by mode, and the kernel walks the buffer in groups of
 * four. The single-particle calls skip the baking and ask the gradient directly, under the same
 * salts as the batch calls.
 */
#include "Modules/ParticleSystem/Modules/ColorModule.h"

#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystem.h"

namespace
{
// One baked gradient read at the particles' times.
template <GradientRead Max, class Times>
void TintSingleGradient(const SampledGradient& max, const ParticleBuffer& buffer, uint32_t* colors, Times&& times)
{
    // Whole groups are processed, so with 5 particles end is 8 and slots 5 to 7 are read and
    // written as well. The colour array has to reach that far.
    const size_t end = RoundUpToGroup(buffer.GetCount());
    for (size_t i = 0; i < end; i += 4)
    {
        float t[4];
        uint32_t g[4];
        times(i, t);
        EvaluateSampled4<Max>(max, t, g);
        for (int k = 0; k < 4; ++k)
            colors[i + k] = MultiplyPackedRounded(colors[i + k], g[k]);
    }
}

// Two baked gradients, each read in its own way, mixed by the particle's random weight on 8-bit channels.
template <GradientRead Min, GradientRead Max, class Times>
void TintGradientPair(const SampledGradient baked[2], uint32_t salt, const ParticleBuffer& buffer, uint32_t* colors,
                      Times&& times)
{
    const size_t end = RoundUpToGroup(buffer.GetCount());
    for (size_t i = 0; i < end; i += 4)
    {
        float t[4], r[4];
        uint32_t lo[4], hi[4];
        times(i, t);
        // The draw comes from the particle's stored seed and the module's salt, not from a running
        // generator, so it does not depend on the order in which particles are visited.
        PropertyRandom(buffer.randomSeed.data() + i, salt, 1, r);
        // The baked order is maximum first: slot 0 holds the upper gradient and slot 1 the lower.
        EvaluateSampled4<Min>(baked[1], t, lo);
        EvaluateSampled4<Max>(baked[0], t, hi);
        // The weight is cut to a whole number from 0 to 255, so a draw of 0.5 becomes 127. The mix
        // comes first and the particle's own colour is multiplied by its result.
        for (int k = 0; k < 4; ++k)
            colors[i + k] = MultiplyPackedRounded(colors[i + k], BlendPacked(lo[k], hi[k], int(r[k] * 255.0f)));
    }
}

// The constant, colour pair and random-from-gradient modes, evaluated per particle.
template <class Times>
void TintGeneric(const MinMaxGradient& gradient, uint32_t salt, const ParticleBuffer& buffer, uint32_t* colors,
                 Times&& times)
{
    const size_t end = RoundUpToGroup(buffer.GetCount());
    for (size_t i = 0; i < end; i += 4)
    {
        float t[4], r[4];
        uint32_t g[4];
        times(i, t);
        PropertyRandom(buffer.randomSeed.data() + i, salt, 1, r);
        // Times and draws are both prepared for each group because the mode is decided inside this
        // call, not by the kernel.
        EvaluateMinMaxGradient4(gradient, t, r, g);
        for (int k = 0; k < 4; ++k)
            colors[i + k] = MultiplyPackedRounded(colors[i + k], g[k]);
    }
}

// Both modules' kernel choice, made once per call: the gradient is baked, the kernel picked by mode and the
// blend modes of its gradients.
template <class Times>
void TintByGradient(const MinMaxGradient& gradient, uint32_t salt, const ParticleBuffer& buffer, uint32_t* colors,
                    Times&& times)
{
    // An empty buffer leaves before the cost of baking.
    if (buffer.GetCount() == 0)
        return;
    SampledGradient baked[2] = {};
    gradient.Bake(baked);
    const GradientRead maxRead = ReadOf(gradient.FindMaxGradient());
    const GradientRead minRead = ReadOf(gradient.FindMinGradient());
    switch (gradient.minMaxState)
    {
    case MinMaxGradientMode::SingleGradient:
        // The blend mode is known only at run time; the dispatcher passes a tag whose type carries
        // it, so it becomes a template argument and the loop over particles needs no branch on it.
        DispatchGradientRead(maxRead, [&](auto hi)
                             { TintSingleGradient<decltype(hi)::value>(baked[0], buffer, colors, times); });
        return;
    case MinMaxGradientMode::GradientPair:
        // The two gradients may differ in blend mode, so one dispatch is nested in the other and
        // each combination gets its own kernel.
        DispatchGradientRead(minRead,
                             [&](auto lo)
                             {
                                 DispatchGradientRead(maxRead,
                                                      [&](auto hi) {
                                                          TintGradientPair<decltype(lo)::value, decltype(hi)::value>(
                                                              baked, salt, buffer, colors, times);
                                                      });
                             });
        return;
    // The remaining modes work from the gradient itself and not from its baked form.
    default:
        TintGeneric(gradient, salt, buffer, colors, times);
    }
}
} // namespace

ColorModule::ColorModule(MemLabelId label) : gradient(label)
{
    Reset();
}

void ColorModule::Reset()
{
    enabled = false;
    gradient.Reset(MinMaxGradientMode::SingleGradient);
}

void ColorModule::ApplyOverLifetime(const ParticleBuffer& buffer, uint32_t* colors) const
{
    // The callable receives the index of a group's first particle and fills four times from there.
    TintByGradient(gradient, kRandomSalt, buffer, colors,
                   [&](size_t i, float t[4]) { CurveTimes(buffer.agePercent.data() + i, t); });
}

void ColorModule::ApplyToParticle(const ParticleSystemParticle& particle, uint32_t& color) const
{
    const uint32_t c = gradient.EvaluatePacked(NormalizedParticleAge(particle),
                                               ParticleRandomFactor(particle.randomSeed, kRandomSalt));
    // This path multiplies with truncation while the batch kernels round, so a colour computed
    // here need not match the rendered one bit for bit.
    color = MultiplyPackedTruncated(color, c);
}

ColorBySpeedModule::ColorBySpeedModule(MemLabelId label) : gradient(label), range(0.0f, 1.0f)
{
    Reset();
}

void ColorBySpeedModule::Reset()
{
    enabled = false;
    range = Vector2f(0.0f, 1.0f);
    gradient.Reset(MinMaxGradientMode::SingleGradient);
}

void ColorBySpeedModule::Update(const ParticleBuffer& buffer, uint32_t* colors) const
{
    // The pair holds the scale first and the offset second. It depends on the range alone, so one
    // computation serves the whole buffer.
    const std::pair<float, float> remap = GetCurveRangeScaleOffset(range.x, range.y);
    TintByGradient(gradient, kRandomSalt, buffer, colors,
                   [&](size_t i, float t[4]) { SpeedCurveTimes(buffer, i, remap.first, remap.second, t); });
}

uint32_t ColorBySpeedModule::ApplyToParticle(const ParticleSystemParticle& particle, uint32_t& color) const
{
    const std::pair<float, float> remap = GetCurveRangeScaleOffset(range.x, range.y);
    // With a scale of 0.25 and an offset of -0.5, speed 4 reads the gradient at 0.5, while speed
    // 10 gives 2.0 and is held at 1.
    const float t = std::min(std::max(remap.second + ParticleRecordSpeed(particle) * remap.first, 0.0f), 1.0f);
    const uint32_t g = gradient.EvaluatePacked(t, ParticleRandomFactor(particle.randomSeed, kRandomSalt));
    color = MultiplyPackedTruncated(color, g);
    return g;
}
