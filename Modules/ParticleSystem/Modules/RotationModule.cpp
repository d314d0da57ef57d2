/*
 * Turns rotation curves into spin, four particles at a time. Both Update methods hand their curves
 * to AddSpinAllAxes, which picks the axes and runs an AddSpin loop compiled for the curve's kind;
 * the result is added to buffer.angularVelocity. They differ in the callback that supplies the
 * curve's times: age in one, speed in the other. UpdateProcedural instead adds an integral of the
 * curve straight to buffer.rotation, so it needs no earlier steps. DirectionSigns draws from the
 * particle's seed and one shared salt in both paths, so a particle turns the same way in either.
 */
#include "Modules/ParticleSystem/Modules/RotationModule.h"

#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystem.h"

namespace
{
// +1, or -1 for the share of particles that spins the other way (the test is strictly greater).
void DirectionSigns(const ParticleBuffer& buffer, size_t i, float reverseFraction, float sign[4])
{
    // sign first holds the random draws and is then overwritten. With reverseFraction 0.25, a draw
    // of 0.1 becomes -1 and one of 0.6 becomes +1.
    PropertyRandom(buffer.randomSeed.data() + i, kRotationDirectionSalt, 1, sign);
    for (int k = 0; k < 4; ++k)
        sign[k] = sign[k] > reverseFraction ? 1.0f : -1.0f;
}

// Works in whole groups of four: with first 0 and end 6 it writes lanes 0 to 7, so the arrays need
// room for the full last group.
template <CurveVariant V, class Times>
void AddSpin(const MinMaxCurve& curve, uint32_t salt, ParticleBuffer& buffer, ParticleFloats& spin, float reverse,
             size_t first, size_t end, Times&& times)
{
    for (size_t i = first; i < end; i += 4)
    {
        // Zeroed because the variants that skip the fills below still pass t and r to
        // EvaluateCurveInVariant.
        float t[4] = {}, r[4] = {}, v[4], sign[4];
        if constexpr (V != CurveVariant::Scalar && V != CurveVariant::ScalarPair)
            times(i, t);
        if constexpr (V != CurveVariant::Scalar && V != CurveVariant::Poly)
            PropertyRandom(buffer.randomSeed.data() + i, salt, 1, r);
        EvaluateCurveInVariant<V>(curve, t, r, v);
        DirectionSigns(buffer, i, reverse, sign);
        float* out = spin.data() + i;
        for (int k = 0; k < 4; ++k)
            out[k] += v[k] * sign[k];
    }
}

// The curves of the axes they drive: x, y and z with separate axes (and 3D rotation in the buffer), z alone
// otherwise.
template <class Times>
void AddSpinAllAxes(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, bool separate, uint32_t salt,
                    ParticleBuffer& buffer, float reverse, size_t first, size_t end, Times&& times)
{
    if (!buffer.hasAngularVelocity || first >= end)
        return;
    const MinMaxCurve* const curves[3] = {&x, &y, &z};
    // Axes 0 and 1 need both the setting and the buffer's 3D rotation; otherwise the loop runs
    // once, for z.
    for (int a = separate && buffer.has3DRotation ? 0 : 2; a < 3; ++a)
    {
        const MinMaxCurve& c = *curves[a];
        // The classification happens once per axis, so the inner loop carries no run-time test of
        // the curve's kind.
        DispatchCurveVariant(
            ClassifyCurve(c), [&](auto v)
            { AddSpin<decltype(v)::value>(c, salt, buffer, buffer.angularVelocity[a], reverse, first, end, times); });
    }
}

void ResetRotationCurves(MinMaxCurve& x, MinMaxCurve& y, MinMaxCurve& curve)
{
    x.Reset(MinMaxCurveMode::Scalar, 0.0f);
    y.Reset(MinMaxCurveMode::Scalar, 0.0f);
    // A quarter turn per second.
    curve.Reset(MinMaxCurveMode::Scalar, 0.7853982f);
}
} // namespace

RotationModule::RotationModule(MemLabelId label) : x(label), y(label), curve(label), separateAxes(false)
{
    Reset();
}

void RotationModule::Reset()
{
    enabled = false;
    ResetRotationCurves(x, y, curve);
    separateAxes = false;
}

void RotationModule::Update(ParticleBuffer& buffer, float reverseFraction, size_t first, size_t end) const
{
    AddSpinAllAxes(x, y, curve, separateAxes, kRandomSalt, buffer, reverseFraction, first, end,
                   [&](size_t i, float t[4]) { CurveTimes(buffer.agePercent.data() + i, t); });
}

void RotationModule::UpdateProcedural(ParticleBuffer& buffer, float reverseFraction) const
{
    const MinMaxCurve* const curves[3] = {&x, &y, &curve};
    const size_t count = buffer.GetCount();
    for (int a = separateAxes && buffer.has3DRotation ? 0 : 2; a < 3; ++a)
    {
        IntegratedCurve integral;
        integral.Build(*curves[a], ClassifyCurve(*curves[a]), false);
        float* rotation = buffer.rotation[a].data();
        for (size_t i = 0; i < count; i += 4)
        {
            float t[4], r[4], sign[4];
            CurveTimes(buffer.agePercent.data() + i, t);
            PropertyRandom(buffer.randomSeed.data() + i, kRandomSalt, 1, r);
            DirectionSigns(buffer, i, reverseFraction, sign);
            for (int k = 0; k < 4; ++k)
            {
                // The integral is over normalised age, so the lifetime turns it into seconds: a
                // constant spin of 0.8 at half of a 5 second life gives 0.4 × 5 = 2 radians.
                const float lifetime = FastReciprocal(buffer.invStartLifetime.data()[i + k]);
                rotation[i + k] += lifetime * integral.First(t[k], r[k]) * sign[k];
            }
        }
    }
}

RotationBySpeedModule::RotationBySpeedModule(MemLabelId label)
    : x(label), y(label), curve(label), separateAxes(false), range(0.0f, 1.0f)
{
    Reset();
}

void RotationBySpeedModule::Reset()
{
    enabled = false;
    ResetRotationCurves(x, y, curve);
    separateAxes = false;
    range = Vector2f(0.0f, 1.0f);
}

void RotationBySpeedModule::Update(ParticleBuffer& buffer, float reverseFraction, size_t first, size_t end) const
{
    const std::pair<float, float> remap = GetCurveRangeScaleOffset(range.x, range.y);
    AddSpinAllAxes(x, y, curve, separateAxes, kRandomSalt, buffer, reverseFraction, first, end,
                   [&](size_t i, float t[4]) { SpeedCurveTimes(buffer, i, remap.first, remap.second, t); });
}
