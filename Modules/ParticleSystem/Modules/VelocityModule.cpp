/*
 * Evaluates the velocity curves for groups of four particles and adds the results to the buffer's
 * animatedVelocity. Update picks a curve variant once per setting and runs a loop compiled for it,
 * writing the speed multipliers first because the orbital step reads them back. Linear velocity
 * passes through a matrix, while the orbital family turns and pushes a copy of each position about
 * a centre and turns the displacement into velocity. UpdateClosedForm does move positions, using
 * integrals of the linear curves, and GetDisplacementBounds encloses that same linear travel.
 */
#include "Modules/ParticleSystem/Modules/VelocityModule.h"

#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <limits>

namespace
{
const char* const kVelocitySourceFile = "Modules/ParticleSystem/Modules/VelocityModule";
// Each setting draws its random values under its own salt, so one seed gives them separate
// streams. Changing a salt changes the values existing seeds produce.
const uint32_t kLinearSalt = 0xE0FBD834u;
const uint32_t kSpeedModifierSalt = 0xBA821F34u;
const uint32_t kOrbitalSalt = 0xD1293BACu;
const uint32_t kOffsetSalt = 0x348BBBC3u;
const uint32_t kRadialSalt = 0xCAB3921Du;

// In these modes a zero scalar does not rule out motion, so Update runs the term for them whatever
// the scalar holds.
bool InRandomOrPairMode(const MinMaxCurve& curve)
{
    return curve.minMaxState == MinMaxCurveMode::CurvePair || curve.minMaxState == MinMaxCurveMode::ScalarPair;
}

// The three members of a vector setting for four particles, by outputs 1 to 3 of one property's random value.
template <CurveVariant V>
void EvaluateVector(const MinMaxCurve* const members[3], const ParticleBuffer& buffer, size_t i, uint32_t salt,
                    float out[3][4])
{
    // Times and random values stay zero in the variants that have no use for them, which saves the
    // lookups.
    float t[4] = {}, r[4] = {};
    if constexpr (V != CurveVariant::Scalar && V != CurveVariant::ScalarPair)
        CurveTimes(buffer.agePercent.data() + i, t);
    for (int a = 0; a < 3; ++a)
    {
        // Output a + 1 gives x, y and z different random values under one salt. r is refilled for
        // each axis, so it must be drawn before that axis is evaluated.
        if constexpr (V != CurveVariant::Scalar && V != CurveVariant::Poly)
            PropertyRandom(buffer.randomSeed.data() + i, salt, a + 1, r);
        EvaluateCurveInVariant<V>(*members[a], t, r, out[a]);
    }
}

// The one-curve counterpart of EvaluateVector, using output 1 of the property's random value.
template <CurveVariant V>
void EvaluateSingle(const MinMaxCurve& curve, const ParticleBuffer& buffer, size_t i, uint32_t salt, float out[4])
{
    float t[4] = {}, r[4] = {};
    if constexpr (V != CurveVariant::Scalar && V != CurveVariant::ScalarPair)
        CurveTimes(buffer.agePercent.data() + i, t);
    if constexpr (V != CurveVariant::Scalar && V != CurveVariant::Poly)
        PropertyRandom(buffer.randomSeed.data() + i, salt, 1, r);
    EvaluateCurveInVariant<V>(curve, t, r, out);
}

// Overwrites the multipliers instead of adding to them, so running it again over a range does no
// harm.
template <CurveVariant V>
void WriteSpeedModifier(const MinMaxCurve& curve, ParticleBuffer& buffer, size_t first, size_t end)
{
    // Whole groups are written even when end falls inside one: first 0 and end 6 also touch
    // entries 6 and 7, so the arrays need room for them.
    for (size_t i = first; i < end; i += 4)
        EvaluateSingle<V>(curve, buffer, i, kSpeedModifierSalt, buffer.speedModifier.data() + i);
}

// The three members are evaluated in the single variant V, so it has to be chosen for them as a
// group.
template <CurveVariant V>
void AddLinearVelocity(const MinMaxCurve* const members[3], const Matrix3x3f& m, ParticleBuffer& buffer, size_t first,
                       size_t end)
{
    for (size_t i = first; i < end; i += 4)
    {
        float v[3][4];
        EvaluateVector<V>(members, buffer, i, kLinearSalt, v);
        AddTransformed4(buffer.animatedVelocity, i, m, v);
    }
}

// The seven settings and the call's inputs, passed unchanged through the three selection levels.
struct OrbitalArguments
{
    // The struct owns nothing: these pointers lead to the module's curves and to locals of Update,
    // and hold only during that call.
    const MinMaxCurve* orbital[3];
    const MinMaxCurve* offset[3];
    const MinMaxCurve* radial;
    ParticleBuffer* buffer;
    size_t first;
    size_t end;
    const Matrix4x4f* fromOrbit;
    const Matrix4x4f* toOrbit;
    // Four step lengths, one a lane, applied alike to every group in the range.
    const float* dt;
};

template <CurveVariant O, CurveVariant F, CurveVariant R> void OrbitalKernel(const OrbitalArguments& a)
{
    float invDt[4];
    const __m128 dt = _mm_loadu_ps(a.dt);
    // Lanes with a step of at most 0.000001 get 0 in place of a huge or infinite reciprocal, so
    // they receive no orbital velocity.
    _mm_storeu_ps(invDt, _mm_and_ps(_mm_cmpgt_ps(dt, _mm_set1_ps(0.000001f)), RcpRefined(dt)));
    ParticleBuffer& buffer = *a.buffer;
    for (size_t i = a.first; i < a.end; i += 4)
    {
        float orbital[3][4], offset[3][4], radial[4];
        EvaluateVector<O>(a.orbital, buffer, i, kOrbitalSalt, orbital);
        EvaluateVector<F>(a.offset, buffer, i, kOffsetSalt, offset);
        EvaluateSingle<R>(*a.radial, buffer, i, kRadialSalt, radial);
        AddOrbitalVelocity(buffer, i, *a.fromOrbit, *a.toOrbit, a.dt, invDt, orbital, offset, radial);
    }
}

// Innermost selection level: O and F are already fixed, and the type of r carries the radial
// variant as a compile-time constant.
template <CurveVariant O, CurveVariant F> void SelectRadialVariant(const OrbitalArguments& a)
{
    DispatchCurveVariant(ClassifyCurve(*a.radial), [&](auto r) { OrbitalKernel<O, F, decltype(r)::value>(a); });
}

// Middle level, reached from Update once the orbital variant is known. The three settings are
// classified separately, so a constant offset can go with a curved orbit.
template <CurveVariant O> void SelectOffsetVariant(const OrbitalArguments& a)
{
    DispatchCurveVariant(ClassifyCurveGroup(a.offset, 3),
                         [&](auto f) { SelectRadialVariant<O, decltype(f)::value>(a); });
}

} // namespace

VelocityModule::VelocityModule(MemLabelId label)
    : x(label), y(label), z(label), orbitalX(label), orbitalY(label), orbitalZ(label), orbitalOffsetX(label),
      orbitalOffsetY(label), orbitalOffsetZ(label), radial(label), speedModifier(label), inWorldSpace(false)
{
    Reset();
}

void VelocityModule::Reset()
{
    enabled = false;
    MinMaxCurve* const zeros[10] = {
        &x, &y, &z, &orbitalX, &orbitalY, &orbitalZ, &orbitalOffsetX, &orbitalOffsetY, &orbitalOffsetZ, &radial};
    for (MinMaxCurve* curve : zeros)
        curve->Reset(MinMaxCurveMode::Scalar, 0.0f);
    // The multiplier's neutral value is 1, not 0; with it NeedsSpeedModifier answers false.
    speedModifier.Reset(MinMaxCurveMode::Scalar, 1.0f);
    inWorldSpace = false;
}

void VelocityModule::Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                            ParticleBuffer& buffer, size_t first, size_t end, const float dt[4]) const
{
    // The linear test further down reads the mode of x alone, which stands for y and z only once
    // this check has passed. It precedes the empty-range return, so a mismatch is logged even with
    // nothing to update.
    if (y.minMaxState != x.minMaxState || z.minMaxState != x.minMaxState)
    {
        DebugStringToFile("Particle Velocity curves must all be in the same mode", kVelocitySourceFile, 0,
                          kLogModeError);
        return;
    }
    if (first >= end)
        return;
    // This must come before the orbital terms, which scale their step by the stored multipliers.
    if (buffer.hasSpeedModifier)
        DispatchCurveVariant(ClassifyCurve(speedModifier), [&](auto v)
                             { WriteSpeedModifier<decltype(v)::value>(speedModifier, buffer, first, end); });
    const bool world = settings.moveWithTransform == 1;
    if (x.scalar != 0.0f || y.scalar != 0.0f || z.scalar != 0.0f || InRandomOrPairMode(x))
    {
        const Matrix3x3f m = GetModuleSpaceMatrix(world, inWorldSpace, state.simulationMatrix,
                                                  state.inverseSimulationMatrix, state.emitterScale);
        const MinMaxCurve* const members[3] = {&x, &y, &z};
        DispatchCurveVariant(ClassifyCurveGroup(members, 3),
                             [&](auto v) { AddLinearVelocity<decltype(v)::value>(members, m, buffer, first, end); });
    }
    // The offsets are not tested because they only move the centre: without a turn or a push the
    // displacement from it is zero.
    if (orbitalX.scalar != 0.0f || orbitalY.scalar != 0.0f || orbitalZ.scalar != 0.0f || radial.scalar != 0.0f ||
        InRandomOrPairMode(orbitalX) || InRandomOrPairMode(radial))
    {
        Matrix4x4f fromOrbit, toOrbit;
        // The false stands where the linear term passes inWorldSpace, so that setting has no
        // effect on the orbit.
        GetModuleSpaceTransforms(world, false, state.simulationMatrix, state.inverseSimulationMatrix, fromOrbit,
                                 toOrbit);
        OrbitalArguments a = {{&orbitalX, &orbitalY, &orbitalZ},
                              {&orbitalOffsetX, &orbitalOffsetY, &orbitalOffsetZ},
                              &radial,
                              &buffer,
                              first,
                              end,
                              &fromOrbit,
                              &toOrbit,
                              dt};
        DispatchCurveVariant(ClassifyCurveGroup(a.orbital, 3),
                             [&](auto o) { SelectOffsetVariant<decltype(o)::value>(a); });
    }
}

void VelocityModule::UpdateClosedForm(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                                      ParticleBuffer& buffer) const
{
    const size_t count = buffer.GetCount();
    if (count == 0)
        return;
    const Matrix3x3f m = GetModuleSpaceMatrix(settings.moveWithTransform == 1, inWorldSpace, state.simulationMatrix,
                                              state.inverseSimulationMatrix, state.emitterScale);
    const MinMaxCurve* const members[3] = {&x, &y, &z};
    // The callback's first holds the integrated velocity and goes to the position. The velocity at
    // the present age goes to animatedVelocity through the same matrix. Orbital, radial and speed
    // modifier terms take no part.
    ForEachClosedFormGroup(
        buffer, members, kLinearSalt, false,
        [&](size_t i, const float t[4], const float r[3][4], const float first[3][4], const float(*)[4])
        {
            float current[3][4];
            for (int a = 0; a < 3; ++a)
                EvaluateMinMaxCurve4(*members[a], t, r[a], current[a]);
            AddTransformed4(buffer.position, i, m, first);
            AddTransformed4(buffer.animatedVelocity, i, m, current);
        });
}

void VelocityModule::GetDisplacementBounds(float box[6], const Matrix4x4f& worldToLocal, float lifetime) const
{
    const MinMaxCurve* const members[3] = {&x, &y, &z};
    for (int a = 0; a < 3; ++a)
    {
        // A velocity between -1 and 2 over a lifetime of 5 gives -5 to 10 on that axis. The
        // lifetime must not be negative, or minimum and maximum would swap.
        const std::pair<float, float> range = members[a]->ValueRange();
        box[a] = lifetime * range.first;
        box[a + 3] = lifetime * range.second;
    }
    if (!inWorldSpace)
        return;
    Matrix4x4f rotation = worldToLocal;
    // A displacement has a direction but no place, so the translation is dropped from the copy
    // before the box is transformed.
    rotation.Get(0, 3) = rotation.Get(1, 3) = rotation.Get(2, 3) = 0.0f;
    TransformDisplacementBox(box, rotation);
}

void AddOrbitalVelocity(ParticleBuffer& buffer, size_t i, const Matrix4x4f& fromOrbit, const Matrix4x4f& toOrbit,
                        const float dt[4], const float invDt[4], const float orbital[3][4], const float offset[3][4],
                        const float radial[4])
{
    const float* modifier = buffer.hasSpeedModifier ? buffer.speedModifier.data() + i : nullptr;
    const __m128 m = modifier != nullptr ? _mm_loadu_ps(modifier) : _mm_set1_ps(1.0f);
    // The multiplier stretches the step itself, so it speeds up the turn and the push together. An
    // orbital value of 2 with dt 0.02 and multiplier 2 turns by 0.08 radians.
    const __m128 h = modifier != nullptr ? _mm_mul_ps(_mm_loadu_ps(dt), m) : _mm_loadu_ps(dt);
    __m128 sx, cx, sy, cy, sz, cz;
    FastSinCos(_mm_mul_ps(h, _mm_loadu_ps(orbital[0])), sx, cx);
    FastSinCos(_mm_mul_ps(h, _mm_loadu_ps(orbital[1])), sy, cy);
    FastSinCos(_mm_mul_ps(h, _mm_loadu_ps(orbital[2])), sz, cz);
    auto mul = [](__m128 a, __m128 b) { return _mm_mul_ps(a, b); };
    auto add = [](__m128 a, __m128 b) { return _mm_add_ps(a, b); };
    auto sub = [](__m128 a, __m128 b) { return _mm_sub_ps(a, b); };
    // R = Ry Rx Rz: about z first, then x, then y.
    const __m128 r00 = add(mul(cy, cz), mul(mul(sx, sy), sz)), r01 = sub(mul(mul(sx, sy), cz), mul(cy, sz)),
                 r02 = mul(cx, sy);
    const __m128 r10 = mul(cx, sz), r11 = mul(cx, cz), r12 = _mm_xor_ps(sx, _mm_set1_ps(-0.0f));
    const __m128 r20 = sub(mul(mul(cy, sx), sz), mul(sy, cz)), r21 = add(mul(mul(cy, sx), cz), mul(sy, sz)),
                 r22 = mul(cx, cy);
    const __m128 p[3] = {_mm_loadu_ps(buffer.position[0].data() + i), _mm_loadu_ps(buffer.position[1].data() + i),
                         _mm_loadu_ps(buffer.position[2].data() + i)};
    __m128 v[3];
    for (int row = 0; row < 3; ++row)
    {
        const __m128 moved =
            add(add(mul(_mm_set1_ps(toOrbit.Get(row, 0)), p[0]), mul(_mm_set1_ps(toOrbit.Get(row, 1)), p[1])),
                add(mul(_mm_set1_ps(toOrbit.Get(row, 2)), p[2]), _mm_set1_ps(toOrbit.Get(row, 3))));
        // From here v is the particle's position relative to the orbit centre, in orbit space.
        v[row] = sub(moved, _mm_loadu_ps(offset[row]));
    }
    __m128 n[3] = {add(add(mul(r00, v[0]), mul(r01, v[1])), mul(r02, v[2])),
                   add(add(mul(r10, v[0]), mul(r11, v[1])), mul(r12, v[2])),
                   add(add(mul(r20, v[0]), mul(r21, v[1])), mul(r22, v[2]))};
    const __m128 length2 = add(add(mul(n[0], n[0]), mul(n[1], n[1])), mul(n[2], n[2]));
    // No push for a particle on the centre.
    const __m128 away = _mm_cmpgt_ps(length2, _mm_set1_ps(1e-30f));
    // Dividing by the length makes the push a distance: at (3, 4, 0) with h times radial 0.5, push
    // is 0.1 and the point moves to (3.3, 4.4, 0), from length 5 to 5.5. The mask also discards
    // the unusable reciprocal root of zero.
    const __m128 push = _mm_and_ps(away, mul(mul(h, _mm_loadu_ps(radial)), RsqrtRefined(length2)));
    for (__m128& c : n)
        c = add(c, mul(push, c));
    // Taking the difference of end and start, not a tangent, keeps a pure turn at its radius once
    // the velocity is applied over dt.
    const __m128 d[3] = {sub(n[0], v[0]), sub(n[1], v[1]), sub(n[2], v[2])};
    __m128 scale = _mm_loadu_ps(invDt);
    if (modifier != nullptr)
    {
        // The whole velocity is multiplied by the modifier later, so it is divided out here: with
        // dt 0.02 and modifier 2 the scale is 50 / 2 = 25, and 25 x 2 x 0.02 restores the
        // displacement. Clearing the sign bit lets negative modifiers through, while those near
        // zero give no velocity instead of a division by zero.
        const __m128 moving = _mm_cmpgt_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), m), _mm_set1_ps(1e-9f));
        scale = _mm_and_ps(moving, _mm_div_ps(scale, m));
    }
    for (int row = 0; row < 3; ++row)
    {
        float* animated = buffer.animatedVelocity[row].data() + i;
        // Only the 3x3 part of fromOrbit applies, since d is a difference of two points. The sum
        // keeps the velocity other terms have already added.
        const __m128 w =
            add(add(mul(_mm_set1_ps(fromOrbit.Get(row, 0)), d[0]), mul(_mm_set1_ps(fromOrbit.Get(row, 1)), d[1])),
                mul(_mm_set1_ps(fromOrbit.Get(row, 2)), d[2]));
        _mm_storeu_ps(animated, add(_mm_loadu_ps(animated), mul(w, scale)));
    }
}
