/*
 * Adds a share of the emitter's velocity to particles, by one of two routes. ApplyAtBirth either
 * puts a constant share straight into velocity or stores the whole vector in initialVelocity, from
 * which Update works out a curve share at each step. It has to follow InitialModule's start
 * values, which overwrite both arrays. The share loops run in groups of four, so the arrays need
 * room for a full last group.
 */
#include "Modules/ParticleSystem/Modules/InheritVelocityModule.h"

#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"

namespace
{
// A scalar pair counts as constant too: its random share depends on the particle's seed and not on
// its age, so it can be settled at birth.
bool IsConstantMode(const MinMaxCurve& curve)
{
    return curve.minMaxState == MinMaxCurveMode::Scalar || curve.minMaxState == MinMaxCurveMode::ScalarPair;
}

// animatedVelocity += source * share; the source is one vector for all, or each particle's kept vector.
template <CurveVariant V>
void ApplyInheritVelocity(const MinMaxCurve& curve, ParticleBuffer& buffer, size_t first, size_t end,
                          const Vector3f* source)
{
    for (size_t i = first; i < end; i += 4)
    {
        float t[4] = {}, r[4] = {}, s[4];
        CurveTimes(buffer.agePercent.data() + i, t);
        PropertyRandom(buffer.randomSeed.data() + i, InheritVelocityModule::kRandomSalt, 1, r);
        EvaluateCurveInVariant<V>(curve, t, r, s);
        for (int a = 0; a < 3; ++a)
        {
            float* animated = buffer.animatedVelocity[a].data() + i;
            // A null source selects the vector that each particle kept at its own index.
            const float* kept = source == nullptr ? buffer.initialVelocity[a].data() + i : nullptr;
            for (int k = 0; k < 4; ++k)
                animated[k] += (kept != nullptr ? kept[k] : (*source)[a]) * s[k];
        }
    }
}
} // namespace

InheritVelocityModule::InheritVelocityModule(MemLabelId label) : mode(kInitial), curve(label)
{
    Reset();
}

void InheritVelocityModule::Reset()
{
    enabled = false;
    mode = kInitial;
    curve.Reset(MinMaxCurveMode::Scalar, 0.0f);
}

void InheritVelocityModule::ApplyAtBirth(ParticleBuffer& buffer, size_t first, size_t end,
                                         const Vector3f& emitterVelocity) const
{
    if (!enabled || mode != kInitial)
        return;
    if (!IsConstantMode(curve))
    {
        // Without the array there is nowhere to keep the vector, and Update then leaves early as
        // well.
        if (!buffer.hasInitialVelocity)
            return;
        for (int a = 0; a < 3; ++a)
            for (size_t i = first; i < end; ++i)
                buffer.initialVelocity[a].data()[i] = emitterVelocity[a];
        return;
    }
    for (size_t i = first; i < end; i += 4)
    {
        float r[4], s[4];
        PropertyRandom(buffer.randomSeed.data() + i, kRandomSalt, 1, r);
        const float t[4] = {};
        EvaluateMinMaxCurve4(curve, t, r, s);
        for (int a = 0; a < 3; ++a)
            for (int k = 0; k < 4; ++k)
                buffer.velocity[a].data()[i + k] += emitterVelocity[a] * s[k];
    }
}

void InheritVelocityModule::Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                                   ParticleBuffer& buffer, size_t first, size_t end) const
{
    if (settings.moveWithTransform != 1)
        return;
    // This share is already in velocity since birth, so adding it here would count it twice.
    if (mode == kInitial && IsConstantMode(curve))
        return;
    if (mode == kInitial && !buffer.hasInitialVelocity)
        return;
    // In the current mode an emitter velocity of 10 and a share of 0.3 add 3.
    const Vector3f* source = mode == kCurrent ? &state.emitterVelocity : nullptr;
    DispatchCurveVariant(ClassifyCurve(curve),
                         [&](auto v) { ApplyInheritVelocity<decltype(v)::value>(curve, buffer, first, end, source); });
}
