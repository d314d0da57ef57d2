#pragma once
// Sine, cosine and tangent of four angles (radians) from one polynomial over a quarter turn. Accurate to about
// 1e-6 over any angle, branch-free; the animation runtime's joint and Euler conversions use it.

#include "Modules/Animation/kestrane/math/float4.h"

namespace kestrane
{
namespace math
{
// The nearest integer of each lane, by adding and subtracting 2^23 with the lane's sign.
inline __m128 NearestInteger(__m128 v)
{
    const __m128 magic = _mm_or_ps(_mm_set1_ps(8388608.0f), _mm_and_ps(v, _mm_set1_ps(-0.0f)));
    return _mm_sub_ps(_mm_add_ps(v, magic), magic);
}

// f (6.283185 + f^2 (-41.34166 + f^2 (81.60182 + f^2 (-76.56862 + f^2 39.657032)))): sin(2 pi f) for f within a
// quarter turn of 0.
inline __m128 SineOfQuarterTurn(__m128 f)
{
    const __m128 f2 = _mm_mul_ps(f, f);
    __m128 p = _mm_add_ps(_mm_mul_ps(f2, _mm_set1_ps(39.657032f)), _mm_set1_ps(-76.56862f));
    p = _mm_add_ps(_mm_mul_ps(f2, p), _mm_set1_ps(81.60182f));
    p = _mm_add_ps(_mm_mul_ps(f2, p), _mm_set1_ps(-41.34166f));
    p = _mm_add_ps(_mm_mul_ps(f2, p), _mm_set1_ps(6.283185f));
    return _mm_mul_ps(f, p);
}

// 0.25 - |u - nearest integer of u|: the cosine of u turns, as a distance from the quarter turn.
inline __m128 QuarterTurnDistance(__m128 u)
{
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), _mm_sub_ps(u, NearestInteger(u)));
    return _mm_sub_ps(_mm_set1_ps(0.25f), magnitude);
}

inline __m128 FastCos(__m128 radians)
{
    return SineOfQuarterTurn(QuarterTurnDistance(_mm_mul_ps(radians, _mm_set1_ps(0.15915494f))));
}

inline __m128 FastSin(__m128 radians)
{
    const __m128 u = _mm_mul_ps(radians, _mm_set1_ps(0.15915494f));
    return SineOfQuarterTurn(QuarterTurnDistance(_mm_sub_ps(u, _mm_set1_ps(0.25f))));
}

inline __m128 FastTan(__m128 radians)
{
    return _mm_div_ps(FastSin(radians), FastCos(radians));
}
} // namespace math
} // namespace kestrane
