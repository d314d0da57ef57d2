/*
 * Pushes particles through a smooth gradient-noise field and can also turn and resize them with
 * it. Update advances the scroll offset, picks a kernel by dimension, octaves and separate axes,
 * and ScheduleNoiseKernel splits the range into jobs and waits for them. Each kernel works on four
 * particles at a time: it takes noise derivatives at three shuffled positions, combines them into
 * a curl, applies remap and strength, and adds the result to the particle arrays. ApplySizeAmount
 * reads the noise sample the kernel stored, so it has to run after Update.
 */
#include "Modules/ParticleSystem/Modules/NoiseModule.h"

#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Math/Simd/SimdMath.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>

// The second half repeats the first. A lookup adds a table value of up to 255 to a cell index of
// up to 255, plus 1 for the next corner, so the largest index is 511 and no wrap is needed.
const int32_t kNoisePermutation[512] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142, 8,
    99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203, 117, 35,
    11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165, 71,  134, 139,
    48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,
    244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196, 135,
    130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124, 123, 5,   202, 38,  147,
    118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213, 119,
    248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253, 19,  98,  108, 110,
    79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193, 238, 210, 144, 12,  191, 179, 162,
    241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,  181, 199, 106, 157, 184, 84,  204, 176, 115, 121,
    50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215,
    61,  156, 180, 151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,
    69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219,
    203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,  55,
    46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169,
    200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124, 123, 5,
    202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183,
    170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253, 19,
    98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193, 238, 210, 144, 12,
    191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,  181, 199, 106, 157, 184, 84,  204,
    176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114, 67,  29,  24,  72,  243, 141, 128, 195,
    78,  66,  215, 61,  156, 180,
};

// Picked by the lowest bit of the hash.
const float kNoiseGradients1D[2] = {1.0f, -1.0f};

// Eight unit directions, 45 degrees apart, picked by the low three bits of the hash.
const float kNoiseGradients2D[8][2] = {
    {1.0f, 0.0f},
    {-1.0f, 0.0f},
    {0.0f, 1.0f},
    {0.0f, -1.0f},
    {0.70710677f, 0.70710677f},
    {-0.70710677f, 0.70710677f},
    {0.70710677f, -0.70710677f},
    {-0.70710677f, -0.70710677f},
};

// Twelve directions towards the edges of a cube. Four of them appear twice to fill sixteen
// entries, so the hash can be masked with 15 instead of divided.
const float kNoiseGradients3D[16][3] = {
    {1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
    {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}, {1, 1, 0}, {-1, 1, 0}, {0, -1, 1}, {0, -1, -1},
};

namespace
{
const char* const kNoiseSourceFile = "Modules/ParticleSystem/Modules/NoiseModule";
const size_t kParticlesPerJob = 500;
// Scratch that fits on the stack: up to 31 jobs, or 15500 particles, need no allocation at all,
// and up to 124 jobs still keep their entries there.
const size_t kStackJobEntries = 124;
const size_t kStackJobRecords = 31;

// The cells of four scaled coordinates: their lattice indices (wrapping every 256 cells) and the fractions in
// them. Coordinates beyond the integer range (or not numbers) land in cell 0 instead of converting out of range.
inline void Lattice(__m128 c, __m128 f, int32_t index[4], __m128& fraction)
{
    const __m128 u = _mm_mul_ps(c, f);
    // Rounds down rather than towards zero, so the fraction stays between 0 and 1 for negative
    // coordinates too. For -0.25 the floor is -1, the fraction 0.75 and the masked index 255,
    // which continues the pattern across zero.
    const __m128 floor = _mm_floor_ps(u);
    fraction = _mm_sub_ps(u, floor);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(index), _mm_and_si128(_mm_cvttps_epi32(floor), _mm_set1_epi32(255)));
}

// The quintic 6d^5 - 15d^4 + 10d^3, which blends from one cell corner to the next: 0 at 0, 0.5 at
// 0.5 and 1 at 1.
inline __m128 Fade(__m128 d)
{
    const __m128 inner =
        _mm_add_ps(_mm_mul_ps(d, _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(6.0f), d), _mm_set1_ps(15.0f))), _mm_set1_ps(10.0f));
    return _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(d, d), d), inner);
}

// The derivative of Fade, 30d^2(d - 1)^2. It is 0 at both ends of a cell, so the noise derivatives
// join without a jump from cell to cell.
inline __m128 FadeSlope(__m128 d)
{
    const __m128 inner = _mm_add_ps(_mm_mul_ps(d, _mm_sub_ps(d, _mm_set1_ps(2.0f))), _mm_set1_ps(1.0f));
    return _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(30.0f), _mm_mul_ps(d, d)), inner);
}

// A curve at four times, with evaluation caches of its own so that jobs never share a curve's cache.
struct LocalCurveCache
{
    AnimationCurve::Cache max;
    AnimationCurve::Cache min;
};

void EvaluateCurveLocal(const MinMaxCurve& curve, const float t[4], const float r[4], float out[4],
                        LocalCurveCache& cache)
{
    const uint16_t mode = curve.minMaxState;
    const CurveSlot* maxSlot = curve.FindMaxSlot();
    // These cases go to the shared evaluator. Only curves that must be evaluated from their keys
    // need the caller's caches.
    if (mode == MinMaxCurveMode::Scalar || mode == MinMaxCurveMode::ScalarPair || curve.IsPolynomialReady() ||
        maxSlot == nullptr)
    {
        EvaluateMinMaxCurve4(curve, t, r, out);
        return;
    }
    // The lower curve is used only in CurvePair mode; without one the upper curve alone gives the
    // result.
    const CurveSlot* minSlot = mode == MinMaxCurveMode::CurvePair ? curve.FindMinSlot() : nullptr;
    for (int k = 0; k < 4; ++k)
    {
        const float b = maxSlot->curve.Evaluate(t[k], &cache.max) * curve.scalar;
        if (minSlot != nullptr)
        {
            const float a = minSlot->curve.Evaluate(t[k], &cache.min) * curve.scalar;
            // Blends by the particle's random factor: with a = 1, b = 3 and r = 0.25 the result is
            // 1.5.
            out[k] = a + r[k] * (b - a);
        }
        else
            out[k] = b;
    }
}

// Picks the noise function at compile time, so the kernel's inner loop has no branch on the
// dimension.
template <int Dimensions>
inline void Derivatives(const float c0[4], const float c1[4], const float c2[4], const float f[4], float d0[4],
                        float d1[4])
{
    if constexpr (Dimensions == 1)
        NoiseDerivatives1D(c0, c1, c2, f, d0, d1);
    else if constexpr (Dimensions == 2)
        NoiseDerivatives2D(c0, c1, c2, f, d0, d1);
    else
        NoiseDerivatives3D(c0, c1, c2, f, d0, d1);
}

template <int Dimensions, bool Fractal>
inline void Sample(const NoiseModule& module, const float c0[4], const float c1[4], const float c2[4], float f,
                   float d0[4], float d1[4])
{
    if constexpr (Fractal)
        FractalNoiseDerivatives(Dimensions, c0, c1, c2, f, module.octaves, module.octaveScale, module.octaveMultiplier,
                                d0, d1);
    else
    {
        const float frequency[4] = {f, f, f, f};
        Derivatives<Dimensions>(c0, c1, c2, frequency, d0, d1);
    }
}

// The twelve kernels: the dimension, whether octaves are summed and whether the axes have curves of their own.
template <int Dimensions, bool Fractal, bool Separate> void NoiseKernel(void* data)
{
    const NoiseJobData& job = *static_cast<const NoiseJobData*>(data);
    const NoiseModule& module = *job.module;
    ParticleBuffer& buffer = *job.buffer;
    // Keeps the reciprocal below finite when the frequency is zero.
    const float f = std::max(module.frequency, 0.000001f);
    const float invF = RcpRefined(f);
    // The derivatives grow in proportion to the frequency. Damping divides that out again, so a
    // finer field changes direction more often without also pushing harder.
    const float dampFactor = module.damping ? invF : 1.0f;
    const float scroll = module.scrollOffset;
    // One shift for the whole system, taken from its seed, so that systems with different seeds
    // sample different parts of the field.
    const float offset[3] = {100.0f * job.systemRandom[0], 100.0f * job.systemRandom[1], 100.0f * job.systemRandom[2]};
    const float remapScale = 0.5f * invF;
    const MinMaxCurve* const strengths[3] = {&module.strength, Separate ? &module.strengthY : &module.strength,
                                             Separate ? &module.strengthZ : &module.strength};
    const MinMaxCurve* const remaps[3] = {&module.remap, Separate ? &module.remapY : &module.remap,
                                          Separate ? &module.remapZ : &module.remap};
    // The scalar multiplies the whole curve, so at zero the rotation step can be skipped.
    const bool rotate = module.rotationAmount.scalar != 0.0f;
    const bool rotation3D = buffer.has3DRotation;
    // Local to this job. Each curve keeps its own cache, since lookups in one curve tell nothing
    // about another.
    LocalCurveCache strengthCache[3], remapCache[3], positionCache, rotationCache;
    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Works in whole groups of four, so the last group may run past the end. The particle arrays
    // must have room up to the end of that group.
    for (size_t i = job.begin; i < job.end; i += 4)
    {
        float t[4], r[4], s[3][4];
        CurveTimes(buffer.agePercent.data() + i, t);
        const uint32_t* seeds = buffer.randomSeed.data() + i;
        // With shared axes one evaluation serves all three, and the loop below copies it to the
        // others.
        for (int a = 0; a < (Separate ? 3 : 1); ++a)
        {
            // The axis number selects a different random output, so separate axes with random
            // strengths do not move in step.
            PropertyRandom(seeds, NoiseModule::kStrengthSalt, a + 1, r);
            EvaluateCurveLocal(*strengths[a], t, r, s[a], strengthCache[a]);
            for (int k = 0; k < 4; ++k)
                s[a][k] *= dampFactor;
        }
        if constexpr (!Separate)
            for (int k = 0; k < 4; ++k)
                s[1][k] = s[2][k] = s[0][k];
        float x[4], y[4], z[4];
        for (int k = 0; k < 4; ++k)
        {
            x[k] = buffer.position[0].data()[i + k] + offset[0];
            y[k] = buffer.position[1].data()[i + k] + offset[1];
            z[k] = buffer.position[2].data()[i + k] + offset[2];
        }
        // Indexed by sample, coordinate and particle. The three samples stand for the three
        // components of a potential field whose curl is taken below.
        float c[3][3][4];
        for (int k = 0; k < 4; ++k)
        {
            // The coordinates are ordered so that the two derivatives the curl needs from each
            // sample come first. The shift by 100 keeps the samples from reading the same place in
            // the field.
            const float p1[3] = {z[k], y[k], x[k]}, p2[3] = {x[k] + 100.0f, z[k], y[k]},
                        p3[3] = {y[k], x[k] + 100.0f, z[k]};
            for (int axis = 0; axis < 3; ++axis)
            {
                c[0][axis][k] = p1[axis];
                c[1][axis][k] = p2[axis];
                c[2][axis][k] = p3[axis];
            }
            for (int sample = 0; sample < 3; ++sample)
                c[sample][Dimensions - 1][k] += scroll;
        }
        float d[3][2][4];
        for (int sample = 0; sample < 3; ++sample)
            Sample<Dimensions, Fractal>(module, c[sample][0], c[sample][1], c[sample][2], f, d[sample][0],
                                        d[sample][1]);
        float n[3][4];
        for (int k = 0; k < 4; ++k)
        {
            // The curl of the three samples; the x component, for example, is the third sample's y
            // derivative minus the second one's z derivative. A curl has no sources or sinks, so
            // before remap and separate strengths the field swirls particles around instead of
            // gathering them at points.
            n[0][k] = d[2][0][k] - d[1][1][k];
            n[1][k] = d[0][0][k] - d[2][1][k];
            n[2][k] = d[1][0][k] - d[0][1][k];
        }
        if (module.remapEnabled)
            for (int a = 0; a < 3; ++a)
            {
                float ta[4], mapped[4];
                // Maps noise from -2f to 2f onto curve times 0 to 1. With f = 0.5 and noise 0.5
                // the time is 0.75. Values outside that range use the ends of the curve.
                for (int k = 0; k < 4; ++k)
                    ta[k] = std::clamp(n[a][k] * remapScale * 0.5f + 0.5f, 0.0f, 1.0f);
                EvaluateCurveLocal(*remaps[a], ta, ones, mapped, remapCache[a]);
                for (int k = 0; k < 4; ++k)
                    n[a][k] = mapped[k] * 2.0f * f;
            }
        float noise[3][4];
        for (int a = 0; a < 3; ++a)
            for (int k = 0; k < 4; ++k)
                noise[a][k] = s[a][k] * n[a][k];
        float amount[4];
        PropertyRandom(seeds, NoiseModule::kPositionSalt, 1, r);
        EvaluateCurveLocal(module.positionAmount, t, r, amount, positionCache);
        // Goes into the animated velocity and not the particle's own velocity, so it is not scaled
        // by the time step here.
        for (int a = 0; a < 3; ++a)
            for (int k = 0; k < 4; ++k)
                buffer.animatedVelocity[a].data()[i + k] += amount[k] * noise[a][k];
        if (rotate)
        {
            PropertyRandom(seeds, NoiseModule::kRotationSalt, 1, r);
            EvaluateCurveLocal(module.rotationAmount, t, r, amount, rotationCache);
            // Without 3D rotation only the z angle is turned.
            for (int a = rotation3D ? 0 : 2; a < 3; ++a)
                for (int k = 0; k < 4; ++k)
                    buffer.rotation[a].data()[i + k] += job.deltaTimes[k] * 0.008726646f * amount[k] * noise[a][k];
        }
        // Sums the noise over time, before the position amount is applied.
        if (buffer.hasNoiseAccumulated)
            for (int a = 0; a < 3; ++a)
                for (int k = 0; k < 4; ++k)
                    buffer.noiseAccumulated[a].data()[i + k] += job.deltaTimes[k] * noise[a][k];
        // Overwritten each time rather than summed; this is the value ApplySizeAmount uses.
        if (buffer.hasNoiseSample)
            for (int a = 0; a < 3; ++a)
                for (int k = 0; k < 4; ++k)
                    buffer.noiseSample[a].data()[i + k] = noise[a][k];
    }
}

template <int Dimensions> NoiseKernelFunc SelectNoiseKernel(const NoiseModule& module)
{
    // A single octave takes the plain kernel, which skips the summing and the division by the
    // weights.
    if (module.octaves >= 2)
        return module.separateAxes ? &NoiseKernel<Dimensions, true, true> : &NoiseKernel<Dimensions, true, false>;
    return module.separateAxes ? &NoiseKernel<Dimensions, false, true> : &NoiseKernel<Dimensions, false, false>;
}
} // namespace

void NoiseDerivatives1D(const float c0[4], const float*, const float*, const float f[4], float d0[4], float d1[4])
{
    const __m128 fv = _mm_loadu_ps(f);
    int32_t I[4];
    __m128 d;
    Lattice(_mm_loadu_ps(c0), fv, I, d);
    float g0s[4], g1s[4];
    for (int k = 0; k < 4; ++k)
    {
        // For cell 255 the next index is 256, which holds the same value as index 0, so the field
        // repeats without a seam.
        g0s[k] = kNoiseGradients1D[kNoisePermutation[I[k]] & 1];
        g1s[k] = kNoiseGradients1D[kNoisePermutation[I[k] + 1] & 1];
    }
    const __m128 g0 = _mm_loadu_ps(g0s), g1 = _mm_loadu_ps(g1s);
    // Each corner's gradient times the distance from that corner; the right corner lies at 1,
    // hence d - 1.
    const __m128 e0 = _mm_mul_ps(g0, d), e1 = _mm_mul_ps(g1, _mm_sub_ps(d, _mm_set1_ps(1.0f)));
    // The product rule on the faded blend of e0 and e1: the blended gradients plus the fade's
    // slope times the difference. In the middle of a cell with gradients 1 and -1, both corners
    // give 0.5 and the derivative is 1 - 1 + 0 = 0, the top of a bump.
    const __m128 D = _mm_add_ps(_mm_add_ps(g0, _mm_mul_ps(Fade(d), _mm_sub_ps(g1, g0))),
                                _mm_mul_ps(FadeSlope(d), _mm_sub_ps(e1, e0)));
    // The factor f comes from the chain rule, since the coordinates were multiplied by it; the 2
    // is a fixed gain for the 1D field.
    _mm_storeu_ps(d0, _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(2.0f), fv), D));
    // One-dimensional noise does not vary along a second coordinate, so the curl loses one of its
    // two terms.
    _mm_storeu_ps(d1, _mm_setzero_ps());
}

void NoiseDerivatives2D(const float c0[4], const float c1[4], const float*, const float f[4], float d0[4], float d1[4])
{
    const __m128 fv = _mm_loadu_ps(f);
    int32_t I[4], J[4];
    __m128 du, dv;
    Lattice(_mm_loadu_ps(c0), fv, I, du);
    Lattice(_mm_loadu_ps(c1), fv, J, dv);
    // Corner gradients, corner (a, b) at a + 2b.
    float gx[4][4], gy[4][4];
    for (int k = 0; k < 4; ++k)
    {
        // Hashing goes one coordinate at a time: first the column, then the row added to its
        // value. Neighbouring cells share corner hashes, which makes the field continuous.
        const int A = kNoisePermutation[I[k]], B = kNoisePermutation[I[k] + 1];
        const int hashes[4] = {kNoisePermutation[A + J[k]], kNoisePermutation[B + J[k]],
                               kNoisePermutation[A + J[k] + 1], kNoisePermutation[B + J[k] + 1]};
        for (int corner = 0; corner < 4; ++corner)
        {
            gx[corner][k] = kNoiseGradients2D[hashes[corner] & 7][0];
            gy[corner][k] = kNoiseGradients2D[hashes[corner] & 7][1];
        }
    }
    const __m128 one = _mm_set1_ps(1.0f);
    __m128 x[4], y[4], w[4];
    for (int corner = 0; corner < 4; ++corner)
    {
        x[corner] = _mm_loadu_ps(gx[corner]);
        y[corner] = _mm_loadu_ps(gy[corner]);
        // Bit 0 of the corner number means one step along the first coordinate and bit 1 one step
        // along the second.
        const __m128 u = (corner & 1) != 0 ? _mm_sub_ps(du, one) : du;
        const __m128 v = (corner & 2) != 0 ? _mm_sub_ps(dv, one) : dv;
        w[corner] = _mm_add_ps(_mm_mul_ps(x[corner], u), _mm_mul_ps(y[corner], v));
    }
    const __m128 fu = Fade(du), fv2 = Fade(dv), fu1 = FadeSlope(du), fv1 = FadeSlope(dv);
    // The part of the corner values that depends on both coordinates at once; it is the same for
    // both derivatives.
    const __m128 k = _mm_add_ps(_mm_sub_ps(_mm_sub_ps(w[0], w[1]), w[2]), w[3]);
    // Derivative along one coordinate: the corner gradients blended across the cell, plus the
    // slope of the fade along that coordinate times the change in corner values. The caller passes
    // the corner one step along and the fade of the other coordinate.
    auto partial = [&](const __m128* g, __m128 slope, __m128 along, __m128 across, __m128 other)
    {
        const __m128 cross = _mm_add_ps(_mm_sub_ps(_mm_sub_ps(g[0], g[1]), g[2]), g[3]);
        const __m128 base = _mm_add_ps(g[0], _mm_mul_ps(fu, _mm_sub_ps(g[1], g[0])));
        const __m128 lerp = _mm_mul_ps(fv2, _mm_add_ps(_mm_sub_ps(g[2], g[0]), _mm_mul_ps(fu, cross)));
        return _mm_add_ps(_mm_add_ps(base, lerp),
                          _mm_mul_ps(slope, _mm_add_ps(_mm_sub_ps(along, w[0]), _mm_mul_ps(other, across))));
    };
    const __m128 D0 = partial(x, fu1, w[1], k, fv2);
    const __m128 D1 = partial(y, fv1, w[2], k, fu);
    // The chain rule's factor f together with the fixed gain of the 2D field.
    const __m128 scale = _mm_mul_ps(_mm_set1_ps(1.4142135f), fv);
    _mm_storeu_ps(d0, _mm_mul_ps(scale, D0));
    _mm_storeu_ps(d1, _mm_mul_ps(scale, D1));
}

void NoiseDerivatives3D(const float c0[4], const float c1[4], const float c2[4], const float f[4], float d0[4],
                        float d1[4])
{
    const __m128 fv = _mm_loadu_ps(f);
    int32_t I[4], J[4], K[4];
    __m128 du, dv, dw;
    Lattice(_mm_loadu_ps(c0), fv, I, du);
    Lattice(_mm_loadu_ps(c1), fv, J, dv);
    Lattice(_mm_loadu_ps(c2), fv, K, dw);
    // Corner gradients, corner (a, b, c) at a + 2b + 4c.
    float g[3][8][4];
    for (int k = 0; k < 4; ++k)
    {
        const int A = kNoisePermutation[I[k]], B = kNoisePermutation[I[k] + 1];
        // Hashes of the four columns of the cell; the third coordinate is added below, so each
        // serves two corners.
        const int rows[4] = {kNoisePermutation[A + J[k]], kNoisePermutation[B + J[k]], kNoisePermutation[A + J[k] + 1],
                             kNoisePermutation[B + J[k] + 1]};
        for (int corner = 0; corner < 8; ++corner)
        {
            // The low two bits of the corner choose the column and the third bit the step along
            // the last coordinate.
            const float* gradient = kNoiseGradients3D[kNoisePermutation[rows[corner & 3] + K[k] + (corner >> 2)] & 15];
            for (int a = 0; a < 3; ++a)
                g[a][corner][k] = gradient[a];
        }
    }
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 fu = Fade(du), fv2 = Fade(dv), fw = Fade(dw), fu1 = FadeSlope(du), fv1 = FadeSlope(dv);
    // Weights of the near and far corner along each coordinate; each pair adds up to 1.
    const __m128 weightU[2] = {_mm_sub_ps(one, fu), fu}, weightV[2] = {_mm_sub_ps(one, fv2), fv2},
                 weightW[2] = {_mm_sub_ps(one, fw), fw};
    // Derivatives of those weights. The near weight falls as the far one rises, so its slope is
    // the same with the sign flipped, done here by toggling the sign bit.
    const __m128 slopeU[2] = {_mm_xor_ps(fu1, _mm_set1_ps(-0.0f)), fu1},
                 slopeV[2] = {_mm_xor_ps(fv1, _mm_set1_ps(-0.0f)), fv1};
    const __m128 offU[2] = {du, _mm_sub_ps(du, one)}, offV[2] = {dv, _mm_sub_ps(dv, one)},
                 offW[2] = {dw, _mm_sub_ps(dw, one)};
    // Sums over the eight corners. Only the first two derivatives are built, since the curl in
    // NoiseKernel never uses the third.
    __m128 D0 = _mm_setzero_ps(), D1 = _mm_setzero_ps();
    for (int corner = 0; corner < 8; ++corner)
    {
        const int a = corner & 1, b = (corner >> 1) & 1, c = corner >> 2;
        const __m128 gx = _mm_loadu_ps(g[0][corner]), gy = _mm_loadu_ps(g[1][corner]), gz = _mm_loadu_ps(g[2][corner]);
        const __m128 w =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(gx, offU[a]), _mm_mul_ps(gy, offV[b])), _mm_mul_ps(gz, offW[c]));
        const __m128 vw = _mm_mul_ps(weightV[b], weightW[c]), uw = _mm_mul_ps(weightU[a], weightW[c]);
        const __m128 uvw = _mm_mul_ps(weightU[a], vw);
        // The product rule for each corner: its weight times its gradient, plus the change of its
        // weight times its value.
        D0 = _mm_add_ps(D0, _mm_add_ps(_mm_mul_ps(uvw, gx), _mm_mul_ps(_mm_mul_ps(slopeU[a], vw), w)));
        D1 = _mm_add_ps(D1, _mm_add_ps(_mm_mul_ps(uvw, gy), _mm_mul_ps(_mm_mul_ps(slopeV[b], uw), w)));
    }
    _mm_storeu_ps(d0, _mm_mul_ps(fv, D0));
    _mm_storeu_ps(d1, _mm_mul_ps(fv, D1));
}

// Sums octaves of rising frequency and divides by the total weight, so adding octaves does not by
// itself make the field stronger. With three octaves and a multiplier of 0.5 the weights are 1,
// 0.5 and 0.25, and the sum is divided by 1.75.
void FractalNoiseDerivatives(int dimensions, const float c0[4], const float c1[4], const float c2[4], float f,
                             int octaves, float octaveScale, float octaveMultiplier, float d0[4], float d1[4])
{
    auto noise = [&](float frequency, float out0[4], float out1[4])
    {
        const float fs[4] = {frequency, frequency, frequency, frequency};
        if (dimensions == 1)
            NoiseDerivatives1D(c0, c1, c2, fs, out0, out1);
        else if (dimensions == 2)
            NoiseDerivatives2D(c0, c1, c2, fs, out0, out1);
        else
            NoiseDerivatives3D(c0, c1, c2, fs, out0, out1);
    };
    // The first octave always runs at full weight, even if the count is below 1.
    noise(f, d0, d1);
    float weightSum = 1.0f, weight = 1.0f, frequency = f;
    for (int octave = 1; octave < octaves; ++octave)
    {
        frequency *= octaveScale;
        weight *= octaveMultiplier;
        float e0[4], e1[4];
        noise(frequency, e0, e1);
        for (int k = 0; k < 4; ++k)
        {
            // Each octave's derivative already carries its own frequency, so a scale of 2 with a
            // multiplier of 0.5 gives all octaves about equal influence.
            d0[k] += weight * e0[k];
            d1[k] += weight * e1[k];
        }
        weightSum += weight;
    }
    for (int k = 0; k < 4; ++k)
    {
        d0[k] /= weightSum;
        d1[k] /= weightSum;
    }
}

void GetNoiseJobSplit(size_t count, size_t& jobs, size_t& perJob)
{
    // Rounds up, so a job gets 500 particles at most. For 1001 particles this gives 3 jobs of 334,
    // rounded up to 336 with groups of four.
    jobs = (count + kParticlesPerJob - 1) / kParticlesPerJob;
    // An empty range gives no jobs and must not reach the division.
    perJob = jobs == 0 ? 0 : RoundUpToGroup((count + jobs - 1) / jobs);
}

void ScheduleNoiseKernel(NoiseKernelFunc kernel, const NoiseModule& module, const ParticleSystemReadOnlyState& settings,
                         ParticleBuffer& buffer, size_t begin, size_t end, const float deltaTimes[4])
{
    if (begin >= end)
        return;
    size_t jobs, perJob;
    GetNoiseJobSplit(end - begin, jobs, perJob);
    const uint32_t seed = uint32_t(settings.randomSeed);
    // One seed fills all four places, so each result holds the same number four times and only the
    // first is used.
    const uint32_t seeds[4] = {seed, seed, seed, seed};
    float r[3][4];
    for (int output = 0; output < 3; ++output)
        PropertyRandom(seeds, 0u, output + 1, r[output]);

    JobFunctionAndData stackEntries[kStackJobEntries];
    NoiseJobData stackRecords[kStackJobRecords];
    // Beyond the stack limits the scratch comes from the temporary allocator (undesirable).
    JobFunctionAndData* entries = jobs <= kStackJobEntries ? stackEntries
                                                           : static_cast<JobFunctionAndData*>(ZORVA_MALLOC_ALIGNED(
                                                                 kMemTempAlloc, jobs * sizeof(JobFunctionAndData), 8));
    NoiseJobData* records =
        jobs <= kStackJobRecords
            ? stackRecords
            : static_cast<NoiseJobData*>(ZORVA_MALLOC_ALIGNED(kMemTempAlloc, jobs * sizeof(NoiseJobData), 16));
    for (size_t k = 0; k < jobs; ++k)
    {
        NoiseJobData& job = records[k];
        job.module = &module;
        job.buffer = &buffer;
        job.begin = std::min(end, begin + k * perJob);
        // The last job takes what is left: 1001 particles split into 336, 336 and 329. Starts lie
        // whole groups apart, so no two jobs write to the same group.
        job.end = std::min(end, begin + (k + 1) * perJob);
        for (int a = 0; a < 3; ++a)
            job.systemRandom[a] = r[a][0];
        for (int e = 0; e < 4; ++e)
            job.deltaTimes[e] = deltaTimes[e];
        entries[k].function = kernel;
        entries[k].userData = &job;
    }
    // A single job gains nothing from the queue, and without a queue the jobs simply run here in
    // order.
    if (jobs == 1 || !JobQueueExists())
        for (size_t k = 0; k < jobs; ++k)
            kernel(&records[k]);
    else
    {
        JobFence fence;
        ScheduleDifferentJobsConcurrent(fence, entries, unsigned(jobs), JobFence(), 0);
        // The jobs point to the records and entries above and write to the particle buffer, so
        // waiting is required before the scratch goes away and before the caller reads the
        // particles.
        CompleteFence(fence);
    }
    // The two limits differ, so each array is checked on its own: with 32 jobs the records are
    // allocated but the entries are still on the stack.
    if (entries != stackEntries)
        ZORVA_FREE(kMemTempAlloc, entries);
    if (records != stackRecords)
        ZORVA_FREE(kMemTempAlloc, records);
}

NoiseModule::NoiseModule(MemLabelId label)
    : strength(label), strengthY(label), strengthZ(label), separateAxes(false), frequency(0.5f), damping(true),
      octaves(1), octaveMultiplier(0.5f), octaveScale(2.0f), quality(2), scrollSpeed(label), remap(label),
      remapY(label), remapZ(label), remapEnabled(false), positionAmount(label), rotationAmount(label),
      sizeAmount(label), scrollOffset(0.0f)
{
    Reset();
}

void NoiseModule::Reset()
{
    enabled = false;
    separateAxes = false;
    frequency = 0.5f;
    damping = true;
    octaves = 1;
    octaveMultiplier = 0.5f;
    octaveScale = 2.0f;
    quality = 2;
    scrollOffset = 0.0f;
    scrollSpeed.Reset(MinMaxCurveMode::Scalar, 0.0f);
    remapEnabled = false;
    positionAmount.Reset(MinMaxCurveMode::Scalar, 1.0f);
    rotationAmount.Reset(MinMaxCurveMode::Scalar, 0.0f);
    sizeAmount.Reset(MinMaxCurveMode::Scalar, 0.0f);
    MinMaxCurve* const strengths[3] = {&strength, &strengthY, &strengthZ};
    MinMaxCurve* const remaps[3] = {&remap, &remapY, &remapZ};
    for (int a = 0; a < 3; ++a)
    {
        strengths[a]->Reset(MinMaxCurveMode::Scalar, 1.0f);
        remaps[a]->Reset(MinMaxCurveMode::Curve, 1.0f);
        // The straight line from -1 to 1 passes noise within the field's range unchanged.
        AnimationCurve::Keyframe keys[2] = {AnimationCurve::Keyframe(0.0f, -1.0f),
                                            AnimationCurve::Keyframe(1.0f, 1.0f)};
        // A slope of 2 is the rise from -1 to 1 over a length of 1, which makes the curve between
        // the keys a straight line.
        keys[0].outSlope = 2.0f;
        keys[1].inSlope = 2.0f;
        remaps[a]->GetMaxCurve().Assign(keys, keys + 2);
        // Has to follow the change of keys, so that the polynomial form matches them.
        remaps[a]->UpdatePolyCurves();
    }
}

void NoiseModule::Update(const ParticleSystemReadOnlyState& settings, ParticleBuffer& buffer, size_t begin, size_t end,
                         const float deltaTimes[4], bool mainUpdate, float playbackTime)
{
    // The offset belongs to the module and not to a range of particles, so only the main update
    // moves it; other calls reuse the current one.
    if (mainUpdate)
    {
        const float t = playbackTime / settings.lengthInSec;
        // The random factor is fixed at 1, so a scroll speed given as a range does not jitter from
        // one update to the next.
        const float times[4] = {t, t, t, t}, ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        float speed[4];
        EvaluateMinMaxCurve4(scrollSpeed, times, ones, speed);
        // Summed step by step, so a change of speed alters the drift from here on without making
        // the field jump.
        scrollOffset += deltaTimes[0] * speed[0];
    }
    NoiseKernelFunc kernel = nullptr;
    // Quality 0, 1 and 2 select one-, two- and three-dimensional noise. Other values log an error
    // and leave the particles as they are, though the scroll has already advanced.
    switch (quality)
    {
    case 0:
        kernel = SelectNoiseKernel<1>(*this);
        break;
    case 1:
        kernel = SelectNoiseKernel<2>(*this);
        break;
    case 2:
        kernel = SelectNoiseKernel<3>(*this);
        break;
    default:
        DebugStringToFile("Unexpected number of dimensions passed to particle noise", kNoiseSourceFile, 0,
                          kLogModeError);
        return;
    }
    ScheduleNoiseKernel(kernel, *this, settings, buffer, begin, end, deltaTimes);
}

void NoiseModule::ApplySizeAmount(ParticleBuffer& buffer, bool sizeAlreadyModified, size_t begin, size_t end) const
{
    // Needs the sample stored by the kernel and a separate current size to write to; a zero scalar
    // would leave sizes without any noise.
    if (sizeAmount.scalar == 0.0f || !buffer.hasNoiseSample || !buffer.hasCurrentSize)
        return;
    const int axes = buffer.has3DSize ? 3 : 1;
    const bool constant = sizeAmount.minMaxState == MinMaxCurveMode::Scalar;
    for (size_t i = begin; i < end; i += 4)
    {
        float t[4], r[4] = {}, amount[4];
        CurveTimes(buffer.agePercent.data() + i, t);
        // A constant amount has no random part, so the draw is skipped and the factor stays 0.
        if (!constant)
            PropertyRandom(buffer.randomSeed.data() + i, kSizeSalt, 1, r);
        EvaluateMinMaxCurve4(sizeAmount, t, r, amount);
        for (int a = 0; a < axes; ++a)
            for (int k = 0; k < 4; ++k)
            {
                // Builds on the current size only if it has already been set in this update.
                // Otherwise it starts from the start size, so the noise does not pile up from one
                // update to the next.
                const float base =
                    sizeAlreadyModified ? buffer.currentSize[a].data()[i + k] : buffer.startSize[a].data()[i + k];
                buffer.currentSize[a].data()[i + k] =
                    base * std::max(0.5f * amount[k] * buffer.noiseSample[a].data()[i + k] + 1.0f, 0.0f);
            }
    }
}
