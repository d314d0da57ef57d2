#pragma once
// What module kernels share for groups of four particles: per-particle random values recomputed from each
// particle's seed and a property's constant (never stored, so a property sees one value over a particle's
// life), the evaluation of curve and colour settings for four particles at once, and a four-wide sine and
// cosine that is exact at zero.

#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystemCurves.h"
#include "Modules/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/Math/Simd/SimdMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Output n (1 to 3) of a generator seeded with seed + property, mapped to [0, 1], for four particles.
inline void PropertyRandom(const uint32_t seeds[4], uint32_t property, int output, float out[4])
{
    for (int k = 0; k < 4; ++k)
    {
        const uint32_t s = seeds[k] + property;
        const uint32_t y = s * 1812433253u + 1u;
        const uint32_t z = y * 1812433253u + 1u;
        const uint32_t t1 = s ^ (s << 11);
        const uint32_t w = s * 1790253981u + 1900727103u;
        uint32_t o = w ^ (w >> 19) ^ t1 ^ (t1 >> 8);
        if (output >= 2)
        {
            const uint32_t t2 = y ^ (y << 11);
            o = o ^ (o >> 19) ^ t2 ^ (t2 >> 8);
        }
        if (output >= 3)
        {
            const uint32_t t3 = z ^ (z << 11);
            o = o ^ (o >> 19) ^ t3 ^ (t3 >> 8);
        }
        out[k] = RandomBitsToFloat01(o);
    }
}

// The setting at four times with four random factors.
inline void EvaluateMinMaxCurve4(const MinMaxCurve& curve, const float t[4], const float r[4], float out[4])
{
    const uint16_t mode = curve.minMaxState;
    if (mode == MinMaxCurveMode::Scalar)
    {
        for (int k = 0; k < 4; ++k)
            out[k] = curve.scalar;
        return;
    }
    if (mode == MinMaxCurveMode::ScalarPair)
    {
        for (int k = 0; k < 4; ++k)
            out[k] = curve.minScalar + r[k] * (curve.scalar - curve.minScalar);
        return;
    }
    const CurveSlot* maxSlot = curve.FindMaxSlot();
    const CurveSlot* minSlot = curve.FindMinSlot();
    const bool pair = mode == MinMaxCurveMode::CurvePair;
    if (curve.IsPolynomialReady())
    {
        for (int k = 0; k < 4; ++k)
        {
            const float b = maxSlot->poly.Evaluate(t[k]);
            if (pair)
            {
                const float a = minSlot->poly.Evaluate(t[k]);
                out[k] = a + r[k] * (b - a);
            }
            else
                out[k] = b;
        }
        return;
    }
    for (int k = 0; k < 4; ++k)
        out[k] = curve.Evaluate(t[k], r[k]);
}

// The colour setting at four times with four random factors, packed with red in the lowest byte.
inline void EvaluateMinMaxGradient4(const MinMaxGradient& gradient, const float t[4], const float r[4], uint32_t out[4])
{
    for (int k = 0; k < 4; ++k)
        out[k] = gradient.EvaluatePacked(t[k], r[k]);
}

// Sine and cosine of four angles in radians; about 7e-6 off for angles up to 50, exact at 0. One polynomial per
// value of the fraction of a turn.
inline void FastSinCos(__m128 angles, __m128& sines, __m128& cosines)
{
    auto bits = [](uint32_t b)
    {
        float f;
        std::memcpy(&f, &b, sizeof f);
        return _mm_set1_ps(f);
    };
    const __m128 c1 = bits(0x40C90FDAu), c3 = bits(0xC2255DDCu), c5 = bits(0x42A33422u), c7 = bits(0xC2992322u),
                 c9 = bits(0x421EA0CDu), turn = bits(0x3E22F983u);
    const __m128 sign = _mm_set1_ps(-0.0f), big = _mm_set1_ps(8388608.0f), quarter = _mm_set1_ps(0.25f);
    // Adding and removing 2^23 with the value's sign rounds it to the nearest whole turn.
    auto nearest = [&](__m128 v)
    {
        const __m128 s = _mm_or_ps(_mm_and_ps(v, sign), big);
        return _mm_sub_ps(_mm_add_ps(v, s), s);
    };
    auto poly = [&](__m128 x)
    {
        const __m128 u = _mm_mul_ps(x, x), q = _mm_mul_ps(u, u);
        const __m128 low = _mm_add_ps(c1, _mm_mul_ps(c3, u));
        const __m128 mid = _mm_mul_ps(q, _mm_add_ps(c5, _mm_mul_ps(c7, u)));
        return _mm_mul_ps(x, _mm_add_ps(_mm_add_ps(low, mid), _mm_mul_ps(_mm_mul_ps(q, q), c9)));
    };
    const __m128 x = _mm_mul_ps(angles, turn);
    const __m128 y = _mm_sub_ps(x, quarter);
    cosines = poly(_mm_sub_ps(quarter, _mm_andnot_ps(sign, _mm_sub_ps(x, nearest(x)))));
    sines = poly(_mm_sub_ps(quarter, _mm_andnot_ps(sign, _mm_sub_ps(y, nearest(y)))));
}

inline void FastSinCos(const float angles[4], float sines[4], float cosines[4])
{
    __m128 s, c;
    FastSinCos(_mm_loadu_ps(angles), s, c);
    _mm_storeu_ps(sines, s);
    _mm_storeu_ps(cosines, c);
}

// How a step evaluates a group of curve settings (the three axes of a vector, or one setting alone), chosen
// once per call so that the particle loop tests no mode.
enum class CurveVariant
{
    ScalarPair,
    Scalar,
    PolyPair,
    Poly,
    Generic,
};

// By the first member's mode, then by whether every member has its polynomial form.
inline CurveVariant ClassifyCurveGroup(const MinMaxCurve* const* members, int count)
{
    const uint16_t mode = members[0]->minMaxState;
    if (mode == MinMaxCurveMode::ScalarPair)
        return CurveVariant::ScalarPair;
    if (mode == MinMaxCurveMode::Scalar)
        return CurveVariant::Scalar;
    bool allReady = true;
    for (int i = 0; i < count; ++i)
        allReady = allReady && members[i]->IsPolynomialReady();
    if (!allReady)
        return CurveVariant::Generic;
    return mode == MinMaxCurveMode::CurvePair ? CurveVariant::PolyPair : CurveVariant::Poly;
}

inline CurveVariant ClassifyCurve(const MinMaxCurve& curve)
{
    const MinMaxCurve* members[1] = {&curve};
    return ClassifyCurveGroup(members, 1);
}

// One member of a group in the group's variant. The constant variants read the member's own scalars, so a
// curve beside a constant first member acts as its multiplier. A member that lacks the data the variant needs
// is read in its own mode: a single curve serves as both ends of a pair, and the generic variant gives a
// constant member its constants.
template <CurveVariant V>
inline void EvaluateCurveInVariant(const MinMaxCurve& curve, const float t[4], const float r[4], float out[4])
{
    if constexpr (V == CurveVariant::Scalar)
    {
        for (int k = 0; k < 4; ++k)
            out[k] = curve.scalar;
    }
    else if constexpr (V == CurveVariant::ScalarPair)
    {
        for (int k = 0; k < 4; ++k)
            out[k] = curve.minScalar + r[k] * (curve.scalar - curve.minScalar);
    }
    else if constexpr (V == CurveVariant::Poly || V == CurveVariant::PolyPair)
    {
        const CurveSlot* maxSlot = curve.FindMaxSlot();
        const CurveSlot* minSlot = curve.minMaxState == MinMaxCurveMode::CurvePair ? curve.FindMinSlot() : maxSlot;
        if (maxSlot == nullptr || minSlot == nullptr)
        {
            for (int k = 0; k < 4; ++k)
                out[k] = curve.Evaluate(t[k], r[k]);
            return;
        }
        for (int k = 0; k < 4; ++k)
        {
            const float b = maxSlot->poly.Evaluate(t[k]);
            if constexpr (V == CurveVariant::PolyPair)
            {
                const float a = minSlot->poly.Evaluate(t[k]);
                out[k] = a + r[k] * (b - a);
            }
            else
                out[k] = b;
        }
    }
    else
    {
        const uint16_t mode = curve.minMaxState;
        const CurveSlot* maxSlot = curve.FindMaxSlot();
        if (mode == MinMaxCurveMode::Scalar || mode == MinMaxCurveMode::ScalarPair || maxSlot == nullptr)
        {
            for (int k = 0; k < 4; ++k)
                out[k] = curve.Evaluate(t[k], r[k]);
            return;
        }
        const CurveSlot* minSlot = mode == MinMaxCurveMode::CurvePair ? curve.FindMinSlot() : nullptr;
        // Caches of this call: the curves' own would be shared by the geometry jobs of several cameras, which
        // read one system at once.
        AnimationCurve::Cache maxCache, minCache;
        for (int k = 0; k < 4; ++k)
        {
            const float b = maxSlot->curve.Evaluate(t[k], &maxCache) * curve.scalar;
            if (minSlot != nullptr)
            {
                const float a = minSlot->curve.Evaluate(t[k], &minCache) * curve.scalar;
                out[k] = a + r[k] * (b - a);
            }
            else
                out[k] = b;
        }
    }
}

// Calls f with the variant as a compile-time constant.
template <class F> inline void DispatchCurveVariant(CurveVariant v, F&& f)
{
    switch (v)
    {
    case CurveVariant::ScalarPair:
        f(std::integral_constant<CurveVariant, CurveVariant::ScalarPair>());
        break;
    case CurveVariant::Scalar:
        f(std::integral_constant<CurveVariant, CurveVariant::Scalar>());
        break;
    case CurveVariant::PolyPair:
        f(std::integral_constant<CurveVariant, CurveVariant::PolyPair>());
        break;
    case CurveVariant::Poly:
        f(std::integral_constant<CurveVariant, CurveVariant::Poly>());
        break;
    case CurveVariant::Generic:
        f(std::integral_constant<CurveVariant, CurveVariant::Generic>());
        break;
    }
}

// The first (and, when asked for, the second) integral over normalised time of one member of a group, built once
// per call in the group's variant: a constant's, or the member's polynomial form integrated (the two-segment form
// in the polynomial variants, the segmented one of its keys times "scalar" in the generic variant). A member in a
// constant mode integrates as its own constant; a single curve serves as both ends of a pair.
struct IntegratedCurve
{
    CurveVariant kind;
    float lo, hi;
    TwoSegmentPolyPair first, second;
    MultiSegmentPolyPair segmentedFirst, segmentedSecond;

    void Build(const MinMaxCurve& curve, CurveVariant group, bool withSecond)
    {
        lo = curve.minScalar;
        hi = curve.scalar;
        kind = group;
        if (group != CurveVariant::Scalar && group != CurveVariant::ScalarPair &&
            (curve.minMaxState == MinMaxCurveMode::Scalar || curve.minMaxState == MinMaxCurveMode::ScalarPair))
            kind = curve.minMaxState == MinMaxCurveMode::Scalar ? CurveVariant::Scalar : CurveVariant::ScalarPair;
        if (kind == CurveVariant::Poly || kind == CurveVariant::PolyPair)
        {
            first.CopyFrom(curve);
            first.ToFirstIntegral();
            if (withSecond)
            {
                second.CopyFrom(curve);
                second.ToSecondIntegral();
            }
        }
        else if (kind == CurveVariant::Generic)
        {
            segmentedFirst.BuildFrom(curve);
            segmentedFirst.ToFirstIntegral();
            if (withSecond)
            {
                segmentedSecond.BuildFrom(curve);
                segmentedSecond.ToSecondIntegral();
            }
        }
    }

    float First(float t, float r) const
    {
        switch (kind)
        {
        case CurveVariant::Scalar:
            return hi * t;
        case CurveVariant::ScalarPair:
            return (lo + r * (hi - lo)) * t;
        case CurveVariant::Poly:
        case CurveVariant::PolyPair:
            return Mix(first.min.EvaluateIntegrated(t), first.max.EvaluateIntegrated(t), r);
        case CurveVariant::Generic:
            return Mix(segmentedFirst.min.EvaluateIntegrated(t), segmentedFirst.max.EvaluateIntegrated(t), r);
        }
        return 0.0f;
    }

    float Second(float t, float r) const
    {
        switch (kind)
        {
        case CurveVariant::Scalar:
            return hi * t * t * 0.5f;
        case CurveVariant::ScalarPair:
            return (lo + r * (hi - lo)) * t * t * 0.5f;
        case CurveVariant::Poly:
        case CurveVariant::PolyPair:
            return Mix(second.min.EvaluateDoubleIntegrated(t), second.max.EvaluateDoubleIntegrated(t), r);
        case CurveVariant::Generic:
            return Mix(segmentedSecond.min.EvaluateDoubleIntegrated(t), segmentedSecond.max.EvaluateDoubleIntegrated(t),
                       r);
        }
        return 0.0f;
    }

private:
    static float Mix(float a, float b, float r) { return a + r * (b - a); }
};

// Speeds of the four particles at i: the length of velocity + animatedVelocity as q * rsqrt(q), the estimate
// refined by two Newton-Raphson steps; exactly 0 at rest.
inline void ParticleSpeeds4(const ParticleBuffer& buffer, size_t i, float speed[4])
{
    __m128 v[3];
    for (int a = 0; a < 3; ++a)
        v[a] = _mm_add_ps(_mm_loadu_ps(buffer.velocity[a].data() + i),
                          _mm_loadu_ps(buffer.animatedVelocity[a].data() + i));
    const __m128 q = _mm_add_ps(_mm_mul_ps(v[0], v[0]), _mm_add_ps(_mm_mul_ps(v[1], v[1]), _mm_mul_ps(v[2], v[2])));
    const __m128 half = _mm_set1_ps(0.5f), threeHalves = _mm_set1_ps(1.5f);
    __m128 e = _mm_rsqrt_ps(q);
    for (int step = 0; step < 2; ++step)
        e = _mm_mul_ps(e, _mm_sub_ps(threeHalves, _mm_mul_ps(_mm_mul_ps(half, q), _mm_mul_ps(e, e))));
    const __m128 moving = _mm_cmpgt_ps(q, _mm_setzero_ps());
    _mm_storeu_ps(speed, _mm_and_ps(moving, _mm_mul_ps(q, e)));
}

// The reciprocal estimate of x refined by two Newton-Raphson steps.
inline float FastReciprocal(float x)
{
    __m128 v = _mm_set_ss(x);
    __m128 e = _mm_rcp_ss(v);
    const __m128 two = _mm_set_ss(2.0f);
    for (int step = 0; step < 2; ++step)
        e = _mm_mul_ss(e, _mm_sub_ss(two, _mm_mul_ss(v, e)));
    return _mm_cvtss_f32(e);
}

// Curve times clamp(speed * scale + offset, 0, 1) of the four particles at i.
inline void SpeedCurveTimes(const ParticleBuffer& buffer, size_t i, float scale, float offset, float t[4])
{
    float speed[4];
    ParticleSpeeds4(buffer, i, speed);
    for (int k = 0; k < 4; ++k)
        t[k] = std::min(std::max(speed[k] * scale + offset, 0.0f), 1.0f);
}

// Packed colour times packed colour per byte channel, c * g / 255 rounded to nearest.
inline uint32_t MultiplyPackedRounded(uint32_t c, uint32_t g)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const uint32_t x = ((c >> shift) & 0xFFu) * ((g >> shift) & 0xFFu) + 128u;
        out |= (((x + (x >> 8)) >> 8) & 0xFFu) << shift;
    }
    return out;
}

// The single-particle form of the tint: (c * (g + 1)) >> 8 per byte channel.
inline uint32_t MultiplyPackedTruncated(uint32_t c, uint32_t g)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((((c >> shift) & 0xFFu) * (((g >> shift) & 0xFFu) + 1u)) >> 8) << shift;
    return out;
}

// a + floor(((b - a) * w + 128) / 256) per byte channel, w in 0..255.
inline uint32_t BlendPacked(uint32_t a, uint32_t b, int w)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int ca = int((a >> shift) & 0xFFu), cb = int((b >> shift) & 0xFFu);
        out |= uint32_t((ca + (((cb - ca) * w + 128) >> 8)) & 0xFF) << shift;
    }
    return out;
}

inline uint32_t PackedOf(const ColorRGBA32& c)
{
    return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24;
}

// Blend evaluation of a sampled gradient at four times. The search starts at the first key some particle has not
// passed and settles each particle at the first key whose time is not below its t; fewer than two keys, or four
// times all beyond the last key, give white.
inline void EvaluateSampledBlend4(const SampledGradient& g, const float t[4], uint32_t out[4])
{
    for (int k = 0; k < 4; ++k)
        out[k] = 0xFFFFFFFFu;
    if (g.count < 2)
        return;
    int j = 1;
    while (j < g.count && !(g.times[j] >= t[0] || g.times[j] >= t[1] || g.times[j] >= t[2] || g.times[j] >= t[3]))
        ++j;
    bool open[4] = {true, true, true, true};
    for (; j < g.count && (open[0] || open[1] || open[2] || open[3]); ++j)
    {
        const uint32_t c0 = PackedOf(g.colors[j - 1]), c1 = PackedOf(g.colors[j]);
        for (int k = 0; k < 4; ++k)
        {
            if (!open[k])
                continue;
            const float d = std::min(std::max(t[k] - g.times[j - 1], 0.0f), 1.0f);
            out[k] = BlendPacked(c0, c1, int(d * g.reciprocalWidths[j] * 255.0f));
            if (t[k] < g.times[j])
                open[k] = false;
        }
    }
}

// Fixed evaluation: the colour of the first key whose time is above t; beyond the last key that key's colour, or
// white when all four times lie beyond it; no keys give white.
inline void EvaluateSampledFixed4(const SampledGradient& g, const float t[4], uint32_t out[4])
{
    for (int k = 0; k < 4; ++k)
        out[k] = 0xFFFFFFFFu;
    if (g.count < 1)
        return;
    const float last = g.times[g.count - 1];
    if (t[0] > last && t[1] > last && t[2] > last && t[3] > last)
        return;
    for (int k = 0; k < 4; ++k)
    {
        int j = 0;
        while (j < g.count && !(g.times[j] > t[k]))
            ++j;
        out[k] = PackedOf(g.colors[std::min(j, g.count - 1)]);
    }
}

// How a colour kernel reads one baked gradient.
enum class GradientRead
{
    Blend,
    Fixed,
};

template <GradientRead R> inline void EvaluateSampled4(const SampledGradient& g, const float t[4], uint32_t out[4])
{
    if constexpr (R == GradientRead::Blend)
        EvaluateSampledBlend4(g, t, out);
    else
        EvaluateSampledFixed4(g, t, out);
}

inline GradientRead ReadOf(const Gradient* gradient)
{
    return gradient != nullptr && gradient->m_Mode == Gradient::kModeFixed ? GradientRead::Fixed : GradientRead::Blend;
}

// Calls f with the read as a compile-time constant.
template <class F> inline void DispatchGradientRead(GradientRead read, F&& f)
{
    if (read == GradientRead::Fixed)
        f(std::integral_constant<GradientRead, GradientRead::Fixed>());
    else
        f(std::integral_constant<GradientRead, GradientRead::Blend>());
}

// One particle's random value for a salt, as PropertyRandom's first output.
inline float ParticleRandomFactor(uint32_t seed, uint32_t salt)
{
    const uint32_t seeds[4] = {seed, seed, seed, seed};
    float r[4];
    PropertyRandom(seeds, salt, 1, r);
    return r[0];
}

// A script particle's share of its life, 0 for a start lifetime of 0.
inline float NormalizedParticleAge(const ParticleSystemParticle& particle)
{
    if (particle.startLifetime == 0.0f)
        return 0.0f;
    const float t = (particle.startLifetime - particle.remainingLifetime) / particle.startLifetime;
    // An infinite lifetime gives infinity over infinity: such a particle has lived no share of its life.
    return t == t ? t : 0.0f;
}

// A script particle's speed, an exact square root.
inline float ParticleRecordSpeed(const ParticleSystemParticle& particle)
{
    const Vector3f v = particle.velocity + particle.animatedVelocity;
    return std::sqrt((v.x * v.x + v.y * v.y) + v.z * v.z);
}

// Curve time of four particles from their ages in percent.
inline void CurveTimes(const float* agePercent, float t[4])
{
    for (int k = 0; k < 4; ++k)
        t[k] = agePercent[k] * 0.01f;
}

// arrays[row] += (M v)[row] for the four particles of the group at i: the columns of M weighted by v.
inline void AddTransformed4(ParticleFloats* arrays, size_t i, const Matrix3x3f& m, const float v[3][4])
{
    for (int row = 0; row < 3; ++row)
    {
        float* out = arrays[row].data() + i;
        for (int k = 0; k < 4; ++k)
            out[k] += v[0][k] * m.Get(row, 0) + v[1][k] * m.Get(row, 1) + v[2][k] * m.Get(row, 2);
    }
}

// The closed forms of a vector setting: for each group of the buffer's particles, their curve times, the members'
// random values (outputs 1 to 3 of the salt), and the first (and, when asked for, second) integral of each member
// over the age reached, in seconds (times the lifetime, and its square). f(i, t, r, first, second).
template <class F>
void ForEachClosedFormGroup(const ParticleBuffer& buffer, const MinMaxCurve* const members[3], uint32_t salt,
                            bool withSecond, F&& f)
{
    const CurveVariant group = ClassifyCurveGroup(members, 3);
    IntegratedCurve integrals[3];
    for (int a = 0; a < 3; ++a)
        integrals[a].Build(*members[a], group, withSecond);
    const size_t count = buffer.GetCount();
    for (size_t i = 0; i < count; i += 4)
    {
        float t[4], r[3][4], first[3][4], second[3][4] = {};
        CurveTimes(buffer.agePercent.data() + i, t);
        for (int a = 0; a < 3; ++a)
        {
            PropertyRandom(buffer.randomSeed.data() + i, salt, a + 1, r[a]);
            for (int k = 0; k < 4; ++k)
            {
                const float lifetime = 1.0f / buffer.invStartLifetime.data()[i + k];
                first[a][k] = lifetime * integrals[a].First(t[k], r[a][k]);
                if (withSecond)
                    second[a][k] = lifetime * lifetime * integrals[a].Second(t[k], r[a][k]);
            }
        }
        f(i, t, r, first, second);
    }
}

// A displacement box (min x, y, z then max x, y, z) replaced by the box of its corners through the matrix.
inline void TransformDisplacementBox(float box[6], const Matrix4x4f& matrix)
{
    const MinMaxAABB moved =
        TransformAABBSlow(MinMaxAABB(Vector3f(box[0], box[1], box[2]), Vector3f(box[3], box[4], box[5])), matrix);
    for (int a = 0; a < 3; ++a)
    {
        box[a] = moved.m_Min[a];
        box[a + 3] = moved.m_Max[a];
    }
}
