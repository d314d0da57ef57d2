/*
 * Limits and slows the total velocity of particles, which is their own velocity plus the animated
 * part, and stores the result back into their own velocity only. Update first applies the limit,
 * per axis or to the speed, and then drag, which therefore works on the limited velocity. Each
 * pass picks its curve variant once for the range and evaluates it by age and per-particle random
 * value. The loops load and store whole groups of four even when the range ends inside one, so the
 * buffer needs room up to the end of the last group.
 */
#include "Modules/ParticleSystem/Modules/ClampVelocityModule.h"

#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Math/Matrix3x3.h"

#include <cmath>

namespace
{
// Moves a value above the limit part of the way back: 10 with limit 4 and fraction 0.5 gives 10 +
// 0.5 * (4 - 10) = 7. Fraction 1 lands on the limit, 0 changes nothing, and values at or below the
// limit pass through.
float ReducedExcess(float value, float limit, float fraction)
{
    return value > limit ? value + fraction * (limit - value) : value;
}

// Hands the animated part back separately, because StoreTotal has to subtract exactly what was
// added here.
void LoadTotal(const ParticleBuffer& buffer, size_t i, float v[3][4], float animated[3][4])
{
    for (int a = 0; a < 3; ++a)
        for (int k = 0; k < 4; ++k)
        {
            animated[a][k] = buffer.animatedVelocity[a].data()[i + k];
            v[a][k] = buffer.velocity[a].data()[i + k] + animated[a][k];
        }
}

// With an own velocity of 3 and an animated one of 2, a total of 5 limited to 4 leaves 2 as the
// new own velocity. The animated part itself is never modified.
void StoreTotal(ParticleBuffer& buffer, size_t i, const float v[3][4], const float animated[3][4])
{
    for (int a = 0; a < 3; ++a)
        for (int k = 0; k < 4; ++k)
            buffer.velocity[a].data()[i + k] = v[a][k] - animated[a][k];
}

// The limits of three axes, each read in the variant of "x". The total velocity is limited in the space the
// limits are given in (toLimits) and brought back (fromLimits).
template <CurveVariant V>
void LimitAxes(const MinMaxCurve* const limits[3], const Matrix3x3f* toLimits, const Matrix3x3f* fromLimits,
               ParticleBuffer& buffer, size_t first, size_t end, const float fraction[4])
{
    for (size_t i = first; i < end; i += 4)
    {
        float t[4] = {}, r[4] = {}, limit[3][4], v[3][4], animated[3][4];
        CurveTimes(buffer.agePercent.data() + i, t);
        for (int a = 0; a < 3; ++a)
        {
            PropertyRandom(buffer.randomSeed.data() + i, ClampVelocityModule::kLimitSalt, a + 1, r);
            EvaluateCurveInVariant<V>(*limits[a], t, r, limit[a]);
        }
        LoadTotal(buffer, i, v, animated);
        for (int k = 0; k < 4; ++k)
        {
            Vector3f total(v[0][k], v[1][k], v[2][k]);
            if (toLimits != nullptr)
                total = toLimits->MultiplyVector3(total);
            for (int a = 0; a < 3; ++a)
            {
                // The limit applies to the magnitude and the sign is put back afterwards, so both
                // directions are treated alike: -10 with limit 4 and fraction 0.5 becomes -7.
                const float size = std::fabs(total[a]);
                const float sign = total[a] > 0.0f ? 1.0f : (total[a] < 0.0f ? -1.0f : 0.0f);
                total[a] = ReducedExcess(size, limit[a][k], fraction[k]) * sign;
            }
            if (fromLimits != nullptr)
                total = fromLimits->MultiplyVector3(total);
            for (int a = 0; a < 3; ++a)
                v[a][k] = total[a];
        }
        StoreTotal(buffer, i, v, animated);
    }
}

template <CurveVariant V>
void LimitSpeed(const MinMaxCurve& limit, ParticleBuffer& buffer, size_t first, size_t end, const float fraction[4])
{
    for (size_t i = first; i < end; i += 4)
    {
        float t[4] = {}, r[4] = {}, l[4], v[3][4], animated[3][4];
        CurveTimes(buffer.agePercent.data() + i, t);
        PropertyRandom(buffer.randomSeed.data() + i, ClampVelocityModule::kLimitSalt, 1, r);
        EvaluateCurveInVariant<V>(limit, t, r, l);
        LoadTotal(buffer, i, v, animated);
        for (int k = 0; k < 4; ++k)
        {
            const float length2 = v[0][k] * v[0][k] + v[1][k] * v[1][k] + v[2][k] * v[2][k];
            const float speed = std::sqrt(length2);
            // One factor for all three axes keeps the direction. The test avoids dividing by a
            // speed of almost zero; such a total is set to zero.
            const float scale = length2 > 1e-30f ? ReducedExcess(speed, l[k], fraction[k]) / speed : 0.0f;
            for (int a = 0; a < 3; ++a)
                v[a][k] *= scale;
        }
        StoreTotal(buffer, i, v, animated);
    }
}

template <CurveVariant V>
void Drag(const ClampVelocityModule& module, ParticleBuffer& buffer, size_t first, size_t end, const float dt[4])
{
    // Drag by size follows the current sizes when the buffer has them and falls back to the start
    // sizes. Without 3D sizes only the first array is read.
    const ParticleFloats* sizes = buffer.hasCurrentSize ? buffer.currentSize : buffer.startSize;
    const int axes = buffer.has3DSize ? 3 : 1;
    for (size_t i = first; i < end; i += 4)
    {
        float t[4] = {}, r[4] = {}, d[4], v[3][4], animated[3][4];
        CurveTimes(buffer.agePercent.data() + i, t);
        PropertyRandom(buffer.randomSeed.data() + i, ClampVelocityModule::kDragSalt, 1, r);
        EvaluateCurveInVariant<V>(module.drag, t, r, d);
        LoadTotal(buffer, i, v, animated);
        for (int k = 0; k < 4; ++k)
        {
            const float length2 = v[0][k] * v[0][k] + v[1][k] * v[1][k] + v[2][k] * v[2][k];
            float amount = d[k];
            if (module.multiplyDragByParticleSize)
            {
                // Takes the largest axis as a diameter, and the amount grows with the area of that
                // disc: size 2 has radius 1 and multiplies the drag by about 3.14.
                float size = sizes[0].data()[i + k];
                for (int a = 1; a < axes; ++a)
                    size = std::max(size, sizes[a].data()[i + k]);
                amount *= 3.14159265f * (size * 0.5f) * (size * 0.5f);
            }
            // Uses the squared speed, so doubling the speed makes this drag four times as strong.
            if (module.multiplyDragByParticleVelocity)
                amount *= length2;
            const float speed = std::sqrt(length2);
            // Stops at zero so that strong drag or a long step can't reverse the motion. Speed 5
            // with dt 0.1 and amount 20 drops to 3, a scale of 0.6.
            const float slowed = std::max(speed - dt[k] * amount, 0.0f);
            const float scale = speed > 1e-15f ? slowed / speed : 0.0f;
            for (int a = 0; a < 3; ++a)
                v[a][k] *= scale;
        }
        StoreTotal(buffer, i, v, animated);
    }
}
} // namespace

ClampVelocityModule::ClampVelocityModule(MemLabelId label)
    : x(label), y(label), z(label), magnitude(label), drag(label), inWorldSpace(false), separateAxis(false),
      multiplyDragByParticleSize(true), multiplyDragByParticleVelocity(true), dampen(0.0f)
{
    Reset();
}

// Leaves the limit curves x, y, z and magnitude as they are; only the switches, dampen and the
// drag curve are set.
void ClampVelocityModule::Reset()
{
    enabled = false;
    drag.Reset(MinMaxCurveMode::Scalar, 0.0f);
    multiplyDragByParticleSize = true;
    multiplyDragByParticleVelocity = true;
    inWorldSpace = false;
    separateAxis = false;
    dampen = 0.0f;
}

void ClampVelocityModule::Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                                 ParticleBuffer& buffer, size_t first, size_t end, const float dt[4]) const
{
    if (first >= end)
        return;
    // With dampen at 0 the fraction below would be 0 and no velocity would change, so the whole
    // limit step is skipped.
    if (dampen > 0.0f)
    {
        float fraction[4];
        // Makes the damping independent of the step length, with dampen as the share removed in
        // 1/30 second. For dampen 0.1, a step of 1/30 gives 0.1 and one of 1/15 gives 1 - 0.9 *
        // 0.9 = 0.19, the same as two short steps.
        for (int k = 0; k < 4; ++k)
            fraction[k] = 1.0f - std::pow(1.0f - dampen, 30.0f * dt[k]);
        if (separateAxis)
        {
            // Limits in the other space than the simulation's are applied along that space's axes.
            Matrix3x3f fromLimits, toLimits;
            // When no conversion is needed, LimitAxes gets null pointers and skips both
            // multiplications.
            const bool convert =
                GetModuleSpaceRotations(settings.moveWithTransform == 1, inWorldSpace, state.simulationMatrix,
                                        state.inverseSimulationMatrix, fromLimits, toLimits);
            const MinMaxCurve* const limits[3] = {&x, &y, &z};
            // The three curves are classified as a group, because LimitAxes evaluates all of them
            // in a single variant.
            DispatchCurveVariant(ClassifyCurveGroup(limits, 3),
                                 [&](auto v)
                                 {
                                     LimitAxes<decltype(v)::value>(limits, convert ? &toLimits : nullptr,
                                                                   convert ? &fromLimits : nullptr, buffer, first, end,
                                                                   fraction);
                                 });
        }
        else
            DispatchCurveVariant(ClassifyCurve(magnitude), [&](auto v)
                                 { LimitSpeed<decltype(v)::value>(magnitude, buffer, first, end, fraction); });
    }
    // A scalar of zero skips drag whatever the curve's mode. Otherwise drag runs independently of
    // dampen, so it also works when no limit is applied.
    if (drag.scalar != 0.0f)
        DispatchCurveVariant(ClassifyCurve(drag),
                             [&](auto v) { Drag<decltype(v)::value>(*this, buffer, first, end, dt); });
}
