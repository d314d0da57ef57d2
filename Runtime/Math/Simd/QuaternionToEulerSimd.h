#pragma once
// Quaternion to Euler angles on four-float registers, used by the transform's Euler getters and by
// animation bindings. At gimbal lock it puts the whole rotation about the two parallel axes on the
// first-applied axis (the scalar QuaternionToEuler zeroes that axis instead): both triples describe
// the same rotation.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Simd/SimdMath.h"
#include "Runtime/Math/Vector4.h"

// Angles about x, y and z in components 0..2; component 3 carries no meaning. q is not normalised.
// An order outside 0..5 gives all zeros.
Vector4f QuaternionToEulerSimd(const Quaternionf& q, int order);

namespace quaterniontoeulersimd
{
// atan(u) for u >= 0 from an odd polynomial on [0, 1]; larger u go through pi/2 - atan(1/u).
[[gnu::always_inline]] inline __m128 AtanPositive(__m128 u)
{
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 large = _mm_cmpgt_ps(u, one);
    const __m128 v = _mm_blendv_ps(u, RcpRefined(u), large);
    const __m128 v2 = _mm_mul_ps(v, v);
    __m128 p = _mm_set1_ps(0.007862508f);
    p = _mm_add_ps(_mm_mul_ps(p, v2), _mm_set1_ps(-0.037013143f));
    p = _mm_add_ps(_mm_mul_ps(p, v2), _mm_set1_ps(0.08387136f));
    p = _mm_add_ps(_mm_mul_ps(p, v2), _mm_set1_ps(-0.13487266f));
    p = _mm_add_ps(_mm_mul_ps(p, v2), _mm_set1_ps(0.19881524f));
    p = _mm_add_ps(_mm_mul_ps(p, v2), _mm_set1_ps(-0.3332646f));
    p = _mm_add_ps(_mm_mul_ps(p, v2), _mm_set1_ps(0.99999946f));
    p = _mm_mul_ps(p, v);
    return _mm_blendv_ps(p, _mm_sub_ps(_mm_set1_ps(kPI * 0.5f), p), large);
}

// atan2 per lane: copysign(A, y), A = atan(|y/x|) for x >= 0 and pi - atan(|y/x|) for x < 0.
[[gnu::always_inline]] inline __m128 Atan2(__m128 y, __m128 x)
{
    const __m128 signMask = _mm_set1_ps(-0.0f);
    __m128 ratio = _mm_andnot_ps(signMask, _mm_mul_ps(y, RcpRefined(x)));
    // 0/0 gives 0 rather than NaN.
    ratio = _mm_and_ps(ratio, _mm_cmpord_ps(ratio, ratio));
    __m128 a = AtanPositive(ratio);
    a = _mm_blendv_ps(a, _mm_sub_ps(_mm_set1_ps(kPI), a), _mm_cmplt_ps(x, _mm_setzero_ps()));
    return _mm_or_ps(a, _mm_and_ps(signMask, y));
}

// Axes applied first, second and last for each order.
constexpr int kAxes[kRotationOrderCount][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
} // namespace quaterniontoeulersimd

// The same conversion with the order fixed when compiling, for loops that always use one order: the
// order's axis picks and signs fold away and the call inlines. Gives the same bits as the run-time form.
template <int Order> [[gnu::always_inline]] inline Vector4f QuaternionToEulerSimd(const Quaternionf& q)
{
    static_assert(Order >= 0 && Order < kRotationOrderCount, "rotation order out of range");
    using namespace quaterniontoeulersimd;

    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float xx = x * x, yy = y * y, zz = z * z, ww = w * w;
    // Rotation matrix terms m[row][column] of the unnormalised quaternion.
    const float m[3][3] = {
        {ww + xx - yy - zz, 2.0f * (x * y - z * w), 2.0f * (z * x + y * w)},
        {2.0f * (x * y + z * w), ww - xx + yy - zz, 2.0f * (y * z - x * w)},
        {2.0f * (z * x - y * w), 2.0f * (y * z + x * w), ww - xx - yy + zz},
    };

    constexpr int a = kAxes[Order][0], b = kAxes[Order][1], c = kAxes[Order][2];
    constexpr float p = (Order & 1) ? -1.0f : 1.0f;
    const float s = -p * m[c][a];

    __m128 yArgs, xArgs;
    if (s * s < 0.99999595f)
    {
        // asin(s) as atan(s / sqrt(1 - s^2)).
        yArgs = _mm_setr_ps(p * m[c][b], s * RsqrtRefined(1.0f - s * s), p * m[b][a], 0.0f);
        xArgs = _mm_setr_ps(m[c][c], 1.0f, m[a][a], 1.0f);
    }
    else
    {
        // Gimbal lock: the last-applied axis is 0 and the first carries the combined rotation.
        const float clamped = Clamp(s, -1.0f, 1.0f);
        const float qa = q[a];
        yArgs = _mm_setr_ps(2.0f * w * qa, clamped * RsqrtRefined(1.0f - clamped * clamped), 0.0f, 0.0f);
        xArgs = _mm_setr_ps(ww - qa * qa, 1.0f, 1.0f, 1.0f);
    }

    alignas(16) float angles[4];
    _mm_store_ps(angles, Atan2(yArgs, xArgs));
    Vector4f result(0.0f, 0.0f, 0.0f, 0.0f);
    result[a] = angles[0];
    result[b] = angles[1];
    result[c] = angles[2];
    return result;
}

// Four quaternions at once, one a lane: x, y, z and w each hold that component of the four. The angles about x,
// y and z come out in angles[0..2], lane k for the quaternion of lane k, each with the bits the one-quaternion
// form above gives it: every lane takes the same operations in the same order, and the branch on gimbal lock
// becomes a choice per lane between the two argument sets. Where a NaN arises on the way (a NaN component, or
// infinities that cancel) an angle is NaN or a zero in both forms, its sign as the compiler ordered the operands
// of each form.
template <int Order>
[[gnu::always_inline]] inline void QuaternionToEulerSimd(__m128 x, __m128 y, __m128 z, __m128 w, __m128* angles)
{
    static_assert(Order >= 0 && Order < kRotationOrderCount, "rotation order out of range");
    using namespace quaterniontoeulersimd;

    const __m128 two = _mm_set1_ps(2.0f), one = _mm_set1_ps(1.0f);
    const __m128 xx = x * x, yy = y * y, zz = z * z, ww = w * w;
    // The expressions of the one-quaternion form, term for term.
    const __m128 m[3][3] = {
        {ww + xx - yy - zz, two * (x * y - z * w), two * (z * x + y * w)},
        {two * (x * y + z * w), ww - xx + yy - zz, two * (y * z - x * w)},
        {two * (z * x - y * w), two * (y * z + x * w), ww - xx - yy + zz},
    };
    const __m128 q[4] = {x, y, z, w};

    constexpr int a = kAxes[Order][0], b = kAxes[Order][1], c = kAxes[Order][2];
    constexpr float p = (Order & 1) ? -1.0f : 1.0f;
    const __m128 s = -p * m[c][a];
    const __m128 regular = _mm_cmplt_ps(s * s, _mm_set1_ps(0.99999595f));

    // Clamp(s, -1, 1) as the scalar one chooses (NaN stays); a regular lane's s lies inside, so one form
    // serves both sets.
    __m128 clamped = _mm_blendv_ps(s, one, _mm_cmpgt_ps(s, one));
    clamped = _mm_blendv_ps(clamped, -one, _mm_cmplt_ps(s, -one));
    const __m128 middle = clamped * RsqrtRefined(one - clamped * clamped);
    const __m128 qa = q[a];
    const __m128 firstY = _mm_blendv_ps(two * w * qa, p * m[c][b], regular);
    const __m128 firstX = _mm_blendv_ps(ww - qa * qa, m[c][c], regular);
    const __m128 lastY = _mm_and_ps(p * m[b][a], regular);
    const __m128 lastX = _mm_blendv_ps(one, m[a][a], regular);

    angles[a] = Atan2(firstY, firstX);
    angles[b] = Atan2(middle, one);
    angles[c] = Atan2(lastY, lastX);
}
