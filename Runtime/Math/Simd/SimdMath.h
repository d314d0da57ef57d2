#pragma once
// Four-float helpers on SSE for the vector routines of the math library.

#include <smmintrin.h>

// Reciprocal and reciprocal square root from the hardware estimate refined by two Newton-Raphson
// steps. Where the refinement would form 0 * infinity (an input of 0 or infinity) the raw estimate is
// kept, so 1/0 stays infinity and 1/infinity stays 0.
inline __m128 RcpRefined(__m128 x)
{
    const __m128 two = _mm_set1_ps(2.0f);
    __m128 e = _mm_rcp_ps(x);
    __m128 r = _mm_mul_ps(e, _mm_sub_ps(two, _mm_mul_ps(x, e)));
    r = _mm_mul_ps(r, _mm_sub_ps(two, _mm_mul_ps(x, r)));
    __m128 keep = _mm_or_ps(_mm_cmpeq_ps(x, _mm_setzero_ps()),
                            _mm_cmpeq_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), x), _mm_set1_ps(__builtin_inff())));
    return _mm_blendv_ps(r, e, keep);
}

inline __m128 RsqrtRefined(__m128 x)
{
    const __m128 half = _mm_set1_ps(0.5f), threeHalves = _mm_set1_ps(1.5f);
    __m128 e = _mm_rsqrt_ps(x);
    __m128 halfX = _mm_mul_ps(half, x);
    __m128 r = _mm_mul_ps(e, _mm_sub_ps(threeHalves, _mm_mul_ps(halfX, _mm_mul_ps(e, e))));
    r = _mm_mul_ps(r, _mm_sub_ps(threeHalves, _mm_mul_ps(halfX, _mm_mul_ps(r, r))));
    __m128 keep = _mm_or_ps(_mm_cmpeq_ps(x, _mm_setzero_ps()), _mm_cmpeq_ps(x, _mm_set1_ps(__builtin_inff())));
    return _mm_blendv_ps(r, e, keep);
}

inline float RcpRefined(float x)
{
    return _mm_cvtss_f32(RcpRefined(_mm_set_ss(x)));
}

inline float RsqrtRefined(float x)
{
    return _mm_cvtss_f32(RsqrtRefined(_mm_set_ss(x)));
}
