/*
 * Gives solver templates one set of vector and quaternion operations, chosen at compile time
 * through the Path parameter. Each path defines its own value type V and static functions with
 * matching names, so a function added to one has to be added to the other before shared code can
 * call it. The function templates at the end, XformMulOn, ShortestArc and Nlerp, are written only
 * in terms of a Path. Quaternions keep their real part in w, and products put the parent on the
 * left.
 */
#pragma once
// The vector arithmetic of the humanoid solvers, twice: SimdPath on SSE registers, which the runtime uses, and
// ScalarPath on plain floats, which other processors take and which checks the SSE one. Code written against a
// Path runs unchanged on either; the two agree within float rounding.

#include "Modules/Animation/kestrane/math/FastTrig.h"
#include "Modules/Animation/kestrane/math/xform.h"

#include <cmath>

namespace kestrane
{
namespace math
{
struct SimdPath
{
    typedef __m128 V;
    // The math:: qualifier is needed: inside the struct, a plain Load would find these members
    // instead of the free function.
    static V Load(const float4& v) { return math::Load(v); }
    static V Load(const float3& v) { return math::Load(v); }
    static void Store(V value, float4& v) { math::Store(value, v); }
    static void Store(V value, float3& v) { math::Store(value, v); }
    static float4 Stored(V value)
    {
        float4 r;
        math::Store(value, r);
        return r;
    }
    static V Set(float x, float y, float z, float w) { return _mm_setr_ps(x, y, z, w); }
    static V Splat(float s) { return _mm_set1_ps(s); }
    static V Identity() { return _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f); }
    static float X(V v) { return _mm_cvtss_f32(v); }
    static float Y(V v) { return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1))); }
    static float Z(V v) { return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2))); }
    static float W(V v) { return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3))); }
    static V Add(V a, V b) { return _mm_add_ps(a, b); }
    static V Sub(V a, V b) { return _mm_sub_ps(a, b); }
    static V Mul(V a, V b) { return _mm_mul_ps(a, b); }
    static V Scale(V a, float s) { return _mm_mul_ps(a, _mm_set1_ps(s)); }
    // Flips the sign of all four lanes, w included; for a quaternion that is the same rotation.
    static V Neg(V a) { return _mm_xor_ps(a, _mm_set1_ps(-0.0f)); }
    // x, y, z with w cleared.
    static V Xyz(V v) { return _mm_and_ps(v, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0))); }
    // Mask 8 is binary 1000, which takes only the fourth lane from the second operand.
    static V WithW(V v, float w) { return _mm_blend_ps(v, _mm_set1_ps(w), 8); }
    // Clearing w first lets callers pass whole quaternions or translations without the fourth lane
    // entering the sum.
    static float Dot3(V a, V b) { return _mm_cvtss_f32(math::Dot4(Xyz(a), Xyz(b))); }
    static float Dot4(V a, V b) { return _mm_cvtss_f32(math::Dot4(a, b)); }
    static float Length3(V v) { return std::sqrt(Dot3(v, v)); }
    static V Cross(V a, V b) { return math::Cross3(a, b); }
    static V QuatMul(V a, V b) { return math::QuatMul(a, b); }
    static V QuatConj(V q) { return math::QuatConj(q); }
    static V Rotate(V q, V v) { return math::QuatRotate(q, v); }
    static V Normalize(V q) { return math::QuatNormalize(q); }
    static V NormalizeSafe(V q) { return math::QuatNormalizeSafe(q); }
    static V ScaleVectorPart(V q, float w) { return math::QuatScaleVectorPart(q, w); }
    // The angle sits in lane 0 with the other lanes zero, and only lane 0 is read back.
    static float Sin(float radians) { return _mm_cvtss_f32(math::FastSin(_mm_set_ss(radians))); }
    static float Cos(float radians) { return _mm_cvtss_f32(math::FastCos(_mm_set_ss(radians))); }
    static V Tan(V radians) { return math::FastTan(radians); }
};

struct ScalarPath
{
    typedef float4 V;
    static V Load(const float4& v) { return v; }
    // The fourth component travels along, so a load followed by a store keeps it.
    static V Load(const float3& v) { return float4(v.x, v.y, v.z, v.w); }
    static void Store(V value, float4& v) { v = value; }
    static void Store(V value, float3& v) { v = float3(value.x, value.y, value.z, value.w); }
    static float4 Stored(V value) { return value; }
    static V Set(float x, float y, float z, float w) { return float4(x, y, z, w); }
    static V Splat(float s) { return float4(s, s, s, s); }
    static V Identity() { return float4(0.0f, 0.0f, 0.0f, 1.0f); }
    static float X(V v) { return v.x; }
    static float Y(V v) { return v.y; }
    static float Z(V v) { return v.z; }
    static float W(V v) { return v.w; }
    static V Add(V a, V b) { return scalar::Add(a, b); }
    static V Sub(V a, V b) { return scalar::Sub(a, b); }
    static V Mul(V a, V b) { return float4(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w); }
    static V Scale(V a, float s) { return scalar::Scale(a, s); }
    static V Neg(V a) { return float4(-a.x, -a.y, -a.z, -a.w); }
    static V Xyz(V v) { return float4(v.x, v.y, v.z, 0.0f); }
    static V WithW(V v, float w) { return float4(v.x, v.y, v.z, w); }
    static float Dot3(V a, V b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }
    static float Dot4(V a, V b) { return scalar::Dot4(a, b); }
    static float Length3(V v) { return std::sqrt(Dot3(v, v)); }
    static V Cross(V a, V b) { return float4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f); }
    static V QuatMul(V a, V b) { return scalar::QuatMul(a, b); }
    static V QuatConj(V q) { return scalar::QuatConj(q); }
    // v + 2 w (u x v) + 2 u x (u x v), as the SSE form; v's fourth component stays.
    static V Rotate(V q, V v)
    {
        // Holds for a unit q. With q (0, 0, 0.7071, 0.7071) and v (1, 0, 0), uv is (0, 0.7071, 0)
        // and uuv is (-0.5, 0, 0), so the result is (0, 1, 0).
        const V u = Xyz(q);
        const V uv = Cross(u, v);
        const V uuv = Cross(u, uv);
        const float twoW = 2.0f * q.w;
        return float4(v.x + twoW * uv.x + 2.0f * uuv.x, v.y + twoW * uv.y + 2.0f * uuv.y,
                      v.z + twoW * uv.z + 2.0f * uuv.z, v.w);
    }
    // Needs a q of nonzero length, since it divides by that length.
    static V Normalize(V q) { return Scale(q, 1.0f / std::sqrt(Dot4(q, q))); }
    static V NormalizeSafe(V q) { return scalar::QuatNormalizeSafe(q); }
    static V ScaleVectorPart(V q, float w) { return scalar::QuatScaleVectorPart(q, w); }
    // Uses the same polynomial as SimdPath rather than the standard library, so that the
    // approximation itself cannot make the two paths differ.
    static float Sin(float radians) { return _mm_cvtss_f32(math::FastSin(_mm_set_ss(radians))); }
    static float Cos(float radians) { return _mm_cvtss_f32(math::FastCos(_mm_set_ss(radians))); }
    static V Tan(V radians)
    {
        float4 r;
        math::Store(math::FastTan(math::Load(radians)), r);
        return r;
    }
};

// parent * child on either path.
template <class Path> inline void XformMulOn(const xform& parent, const xform& child, xform& result)
{
    typedef typename Path::V V;
    const V pq = Path::Load(parent.q), ps = Path::Load(parent.s);
    // The child's offset is scaled, then rotated, then moved by the parent; scaling after the
    // rotation would stretch it along the wrong axes.
    const V t = Path::Add(Path::Load(parent.t), Path::Rotate(pq, Path::Mul(ps, Path::Load(child.t))));
    const V q = Path::QuatMul(pq, Path::Load(child.q));
    const V s = Path::Mul(ps, Path::Load(child.s));
    // Everything is computed before the first store, so result may be the same object as parent or
    // child.
    Path::Store(t, result.t);
    Path::Store(q, result.q);
    Path::Store(s, result.s);
}

// The shortest arc taking direction a onto b: normalise(a x b, a.b + |a| |b|); the identity for opposite or
// vanishing directions.
template <class Path> inline typename Path::V ShortestArc(typename Path::V a, typename Path::V b)
{
    // Adding |a| |b| gives the half-angle quaternion without trigonometry, and the inputs need not
    // be unit length. For a (1, 0, 0) and b (0, 2, 0) the cross product is (0, 0, 2) and w is 2,
    // which normalises to 90 degrees about z.
    const float w = Path::Dot3(a, b) + Path::Length3(a) * Path::Length3(b);
    return Path::NormalizeSafe(Path::WithW(Path::Cross(a, b), w));
}

// b in a's hemisphere, then normalise(a + (b - a) w).
template <class Path> inline typename Path::V Nlerp(typename Path::V a, typename Path::V b, float w)
{
    // q and -q are the same rotation, so the flip makes the blend take the shorter way round.
    // Halfway from the identity to 90 degrees about z, the sum (0, 0, 0.354, 0.854) normalises to
    // 45 degrees; at other fractions the angle is only roughly proportional to w.
    const typename Path::V near = Path::Dot4(a, b) < 0.0f ? Path::Neg(b) : b;
    return Path::NormalizeSafe(Path::Add(a, Path::Scale(Path::Sub(near, a), w)));
}
} // namespace math
} // namespace kestrane
