/*
 * Scales particle sizes by curves, either for a buffer in groups of four or for one particle
 * record. Both buffer updates share one path: each axis picks its curve, the curve is classified
 * once, and a loop instantiated for that variant multiplies the source size by the factor into the
 * current size. The two modules differ in the curve time they supply, age or speed, and in their
 * random salt. The age update overwrites the current size from the start size, so it has to run
 * before a speed update that multiplies in place.
 */
#include "Modules/ParticleSystem/Modules/SizeModule.h"

#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystem.h"

#include <cmath>

namespace
{
const MinMaxCurve& AxisCurve(const MinMaxCurve& curve, const MinMaxCurve& y, const MinMaxCurve& z, bool separate,
                             int axis)
{
    // Axis 0 takes the main curve in both modes; y and z count only with separate axes.
    if (!separate || axis == 0)
        return curve;
    return axis == 1 ? y : z;
}

// out[a] = source[a] * max(curve value, 0) for the groups of [first, end); times(i, t) gives the curve times.
template <CurveVariant V, class Times>
void ScaleSizes(const MinMaxCurve& curve, uint32_t salt, ParticleBuffer& buffer, const ParticleFloats& source,
                ParticleFloats& out, size_t first, size_t end, Times&& times)
{
    // Whole groups are written: a range from 0 to 6 touches elements 0 to 7, so the arrays need
    // room up to the next multiple of four.
    for (size_t i = first; i < end; i += 4)
    {
        float t[4] = {}, r[4] = {}, v[4];
        // The two scalar variants get no curve time: t stays 0 and the call is left out at compile
        // time.
        if constexpr (V != CurveVariant::Scalar && V != CurveVariant::ScalarPair)
            times(i, t);
        if constexpr (V != CurveVariant::Scalar && V != CurveVariant::Poly)
            PropertyRandom(buffer.randomSeed.data() + i, salt, 1, r);
        EvaluateCurveInVariant<V>(curve, t, r, v);
        const float* in = source.data() + i;
        float* to = out.data() + i;
        for (int k = 0; k < 4; ++k)
            to[k] = in[k] * std::max(v[k], 0.0f);
    }
}

template <class Times>
void ScaleAllAxes(const MinMaxCurve& curve, const MinMaxCurve& y, const MinMaxCurve& z, bool separate, uint32_t salt,
                  ParticleBuffer& buffer, bool fromCurrent, size_t first, size_t end, Times&& times)
{
    if (!buffer.hasCurrentSize || first >= end)
        return;
    // With a single size only axis 0 is scaled, by the main curve even when the axes are separate.
    const int axes = buffer.has3DSize ? 3 : 1;
    for (int a = 0; a < axes; ++a)
    {
        const MinMaxCurve& c = AxisCurve(curve, y, z, separate, a);
        const ParticleFloats& source = fromCurrent ? buffer.currentSize[a] : buffer.startSize[a];
        DispatchCurveVariant(
            ClassifyCurve(c), [&](auto v)
            { ScaleSizes<decltype(v)::value>(c, salt, buffer, source, buffer.currentSize[a], first, end, times); });
    }
}

float LargestCurveFactor(const MinMaxCurve& curve)
{
    // Clamped like the factor applied to particles, so a curve whose range is wholly negative
    // reports 0.
    return std::max(curve.ValueRange().second, 0.0f);
}

} // namespace

SizeModule::SizeModule(MemLabelId label) : curve(label), y(label), z(label), separateAxes(false)
{
    Reset();
}

void SizeModule::Reset()
{
    enabled = false;
    for (MinMaxCurve* c : {&curve, &y, &z})
        c->Reset(MinMaxCurveMode::Curve, 1.0f);
    separateAxes = false;
}

void SizeModule::Update(ParticleBuffer& buffer, size_t first, size_t end) const
{
    ScaleAllAxes(curve, y, z, separateAxes, kRandomSalt, buffer, false, first, end,
                 [&](size_t i, float t[4]) { CurveTimes(buffer.agePercent.data() + i, t); });
}

void SizeModule::UpdateParticle(const ParticleSystemParticle& particle, Vector3f& size) const
{
    // Multiplies the size passed in, so the caller supplies the base value; all three axes are
    // scaled, whatever the buffer stores.
    const float t = NormalizedParticleAge(particle);
    const float r = ParticleRandomFactor(particle.randomSeed, kRandomSalt);
    for (int a = 0; a < 3; ++a)
        size[a] *= std::max(AxisCurve(curve, y, z, separateAxes, a).Evaluate(t, r), 0.0f);
}

float SizeModule::GetLargestFactor(int axis) const
{
    return LargestCurveFactor(AxisCurve(curve, y, z, separateAxes, axis));
}

SizeBySpeedModule::SizeBySpeedModule(MemLabelId label)
    : curve(label), y(label), z(label), range(0.0f, 1.0f), separateAxes(false)
{
    Reset();
}

void SizeBySpeedModule::Reset()
{
    enabled = false;
    for (MinMaxCurve* c : {&curve, &y, &z})
        c->Reset(MinMaxCurveMode::Curve, 1.0f);
    range = Vector2f(0.0f, 1.0f);
    separateAxes = false;
}

void SizeBySpeedModule::Update(ParticleBuffer& buffer, size_t first, size_t end, bool sizeApplied) const
{
    const std::pair<float, float> remap = GetCurveRangeScaleOffset(range.x, range.y);
    ScaleAllAxes(curve, y, z, separateAxes, kRandomSalt, buffer, sizeApplied, first, end,
                 [&](size_t i, float t[4]) { SpeedCurveTimes(buffer, i, remap.first, remap.second, t); });
}

void SizeBySpeedModule::UpdateParticle(const ParticleSystemParticle& particle, Vector3f& size) const
{
    const std::pair<float, float> remap = GetCurveRangeScaleOffset(range.x, range.y);
    // With a scale of 0.5 and an offset of -1, speed 3 gives time 0.5, while speed 5 gives 1.5 and
    // is cut to 1.
    const float t = std::min(std::max(ParticleRecordSpeed(particle) * remap.first + remap.second, 0.0f), 1.0f);
    const float r = ParticleRandomFactor(particle.randomSeed, kRandomSalt);
    for (int a = 0; a < 3; ++a)
        size[a] *= std::max(AxisCurve(curve, y, z, separateAxes, a).Evaluate(t, r), 0.0f);
}

float SizeBySpeedModule::GetLargestFactor(int axis) const
{
    return LargestCurveFactor(AxisCurve(curve, y, z, separateAxes, axis));
}
