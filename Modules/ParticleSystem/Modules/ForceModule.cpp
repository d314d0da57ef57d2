/*
 * Accelerates particles by a force given as three curves over their age. Update adds one step of
 * force to the velocity, while UpdateProcedural adds the integrated effect to velocity and
 * position at once, without stepping. Both choose the same space for the force through
 * GetModuleSpaceMatrix. GetDisplacementBounds gives the box of offsets the force can cause over a
 * lifetime. SeedRandom sets the generators that only the per-step random mode of Update uses.
 */
#include "Modules/ParticleSystem/Modules/ForceModule.h"

#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// One of the ten loops: the variant of the group, and whether the random values come from the per-step
// generators instead of each particle's seed.
template <CurveVariant V, bool PerStep>
void AddForce(const MinMaxCurve* const members[3], const Matrix3x3f& m, RandomGenerator4& random,
              ParticleBuffer& buffer, size_t first, size_t end, const float dt[4])
{
    // Only these variants need random numbers; for the others r stays zero and no generator is
    // advanced.
    constexpr bool kRandom = V == CurveVariant::ScalarPair || V == CurveVariant::PolyPair || V == CurveVariant::Generic;
    for (size_t i = first; i < end; i += 4)
    {
        float t[4] = {}, r[3][4] = {}, f[3][4];
        if constexpr (V != CurveVariant::Scalar && V != CurveVariant::ScalarPair)
            CurveTimes(buffer.agePercent.data() + i, t);
        // Each group of four takes three draws, one per axis, and moves the shared generators on.
        // The values therefore depend on how many groups ran before, unlike the seeded branch,
        // where a particle keeps its values from step to step.
        if constexpr (kRandom && PerStep)
            for (int a = 0; a < 3; ++a)
                random.GetFloat(r[a]);
        else if constexpr (kRandom)
            for (int a = 0; a < 3; ++a)
                PropertyRandom(buffer.randomSeed.data() + i, ForceModule::kRandomSalt, a + 1, r[a]);
        for (int a = 0; a < 3; ++a)
        {
            EvaluateCurveInVariant<V>(*members[a], t, r[a], f[a]);
            // The force acts as an acceleration, with no mass involved: a force of 2 over a step
            // of 0.02 adds 0.04 to the velocity.
            for (int k = 0; k < 4; ++k)
                f[a][k] *= dt[k];
        }
        AddTransformed4(buffer.velocity, i, m, f);
    }
}

} // namespace

ForceModule::ForceModule(MemLabelId label) : x(label), y(label), z(label), inWorldSpace(false), randomizePerFrame(false)
{
    // Every generator as seeded with 0 until the system seeds its modules.
    random.InitStateAll(0);
    Reset();
}

void ForceModule::Reset()
{
    enabled = false;
    x.Reset(MinMaxCurveMode::Scalar, 0.0f);
    y.Reset(MinMaxCurveMode::Scalar, 0.0f);
    z.Reset(MinMaxCurveMode::Scalar, 0.0f);
    inWorldSpace = false;
    randomizePerFrame = false;
}

void ForceModule::SeedRandom(const ParticleSystemReadOnlyState& settings)
{
    // Restarts the per-step sequence, so the same seed followed by the same updates draws the same
    // numbers.
    random.InitState(int32_t(settings.randomSeed));
}

void ForceModule::Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                         ParticleBuffer& buffer, size_t first, size_t end, const float dt[4])
{
    if (first >= end)
        return;
    const Matrix3x3f m = GetModuleSpaceMatrix(settings.moveWithTransform == 1, inWorldSpace, state.simulationMatrix,
                                              state.inverseSimulationMatrix, state.emitterScale);
    const MinMaxCurve* const members[3] = {&x, &y, &z};
    // The curve kinds are examined once per call and the matching loop is chosen, which keeps that
    // decision out of the particle loop.
    DispatchCurveVariant(ClassifyCurveGroup(members, 3),
                         [&](auto v)
                         {
                             if (randomizePerFrame)
                                 AddForce<decltype(v)::value, true>(members, m, random, buffer, first, end, dt);
                             else
                                 AddForce<decltype(v)::value, false>(members, m, random, buffer, first, end, dt);
                         });
}

void ForceModule::UpdateProcedural(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                                   ParticleBuffer& buffer) const
{
    const size_t count = buffer.GetCount();
    if (count == 0)
        return;
    const Matrix3x3f m = GetModuleSpaceMatrix(settings.moveWithTransform == 1, inWorldSpace, state.simulationMatrix,
                                              state.inverseSimulationMatrix, state.emitterScale);
    const MinMaxCurve* const members[3] = {&x, &y, &z};
    // Uses the same salt as the seeded branch of Update, so both draw on the same random source
    // for a particle. The randomizePerFrame setting isn't consulted, as values that change at each
    // step have no closed form.
    ForEachClosedFormGroup(
        buffer, members, kRandomSalt, true,
        [&](size_t i, const float*, const float(*)[4], const float first[3][4], const float second[3][4])
        {
            // The first integral of the force is a change of velocity, the second a change of
            // position. Both use the same matrix so they stay consistent.
            AddTransformed4(buffer.velocity, i, m, first);
            AddTransformed4(buffer.position, i, m, second);
        });
}

void ForceModule::GetDisplacementBounds(float box[6], const Matrix4x4f& worldToLocal, float lifetime) const
{
    const MinMaxCurve* const members[3] = {&x, &y, &z};
    // The ranges are for a lifetime of one, and a double integral over time grows with its square.
    // A constant force of 2 reaches 1 at unit lifetime, so over a lifetime of 3 it reaches 9.
    const float l2 = lifetime * lifetime;
    for (int a = 0; a < 3; ++a)
    {
        const std::pair<float, float> range = members[a]->SecondIntegralRange();
        // The box holds the three minimums first, then the three maximums.
        box[a] = l2 * range.first;
        box[a + 3] = l2 * range.second;
    }
    // A force in local space already gives a local box; one in world space has to be converted.
    if (inWorldSpace)
        TransformDisplacementBox(box, worldToLocal);
}
