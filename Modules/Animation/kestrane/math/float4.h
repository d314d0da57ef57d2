#pragma once
// The four-float values of the animation runtime. A float4 is four floats on a 16-byte boundary; a float3
// takes the same slot, its fourth float carried along without meaning, and is stored as three floats.
// Quaternions are float4s (x, y, z, w). The operations come twice: on SSE registers, which the runtime uses,
// and on plain floats, the path that other processors take and that checks the SSE one.

#include "Runtime/Math/Simd/SimdMath.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"

#include <cmath>
#include <cstddef>

namespace kestrane
{
struct alignas(16) float4
{
    float x, y, z, w;

    float4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    float4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static const char* GetTypeString() { return "float4"; }
    static constexpr size_t kStoredSize = 16;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.AddMetaFlag(MetaInlineStyle);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

struct alignas(16) float3
{
    float x, y, z, w;

    float3() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    float3(float x_, float y_, float z_, float w_ = 0.0f) : x(x_), y(y_), z(z_), w(w_) {}

    static const char* GetTypeString() { return "float3"; }
    static constexpr size_t kStoredSize = 12;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.AddMetaFlag(MetaInlineStyle);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};

namespace math
{
// Below this squared length a quaternion has no direction: the guarded normalisation answers the identity.
constexpr float kQuaternionEpsilon = 1e-30f;
// Below this magnitude a scale component has no reciprocal: it answers 0.
constexpr float kScaleEpsilon = 1e-9f;

inline __m128 Load(const float4& v)
{
    return _mm_load_ps(&v.x);
}
inline __m128 Load(const float3& v)
{
    return _mm_load_ps(&v.x);
}
inline void Store(__m128 value, float4& v)
{
    _mm_store_ps(&v.x, value);
}
inline void Store(__m128 value, float3& v)
{
    _mm_store_ps(&v.x, value);
}

// The four-component dot product in every lane.
inline __m128 Dot4(__m128 a, __m128 b)
{
    __m128 m = _mm_mul_ps(a, b);
    m = _mm_add_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_add_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 3, 2)));
}

// conj(q) = (-x, -y, -z, w)
inline __m128 QuatConj(__m128 q)
{
    return _mm_xor_ps(q, _mm_set_ps(0.0f, -0.0f, -0.0f, -0.0f));
}

// The Hamilton product a * b: b's rotation first, then a's.
inline __m128 QuatMul(__m128 a, __m128 b)
{
    const __m128 aw = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 3, 3, 3));
    __m128 r = _mm_mul_ps(aw, b);
    // (x1, y1, z1, x1) * (w2, w2, w2, x2) with the w lane negated
    __m128 t = _mm_mul_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(0, 2, 1, 0)), _mm_shuffle_ps(b, b, _MM_SHUFFLE(0, 3, 3, 3)));
    r = _mm_add_ps(r, _mm_xor_ps(t, _mm_set_ps(-0.0f, 0.0f, 0.0f, 0.0f)));
    // (y1, z1, x1, y1) * (z2, x2, y2, y2) with the w lane negated
    t = _mm_mul_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(1, 0, 2, 1)), _mm_shuffle_ps(b, b, _MM_SHUFFLE(1, 1, 0, 2)));
    r = _mm_add_ps(r, _mm_xor_ps(t, _mm_set_ps(-0.0f, 0.0f, 0.0f, 0.0f)));
    // (z1, x1, y1, z1) * (y2, z2, x2, z2), all lanes subtracted
    t = _mm_mul_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 1, 0, 2)), _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 0, 2, 1)));
    return _mm_sub_ps(r, t);
}

// q times the reciprocal square root of its squared length (no guard: a zero quaternion gives no number).
inline __m128 QuatNormalize(__m128 q)
{
    return _mm_mul_ps(q, RsqrtRefined(Dot4(q, q)));
}

// The same, answering the identity for a quaternion of (almost) no length.
inline __m128 QuatNormalizeSafe(__m128 q)
{
    const __m128 lengthSquared = Dot4(q, q);
    const __m128 tiny = _mm_cmplt_ps(lengthSquared, _mm_set1_ps(kQuaternionEpsilon));
    return _mm_blendv_ps(_mm_mul_ps(q, RsqrtRefined(lengthSquared)), _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f), tiny);
}

// (w x, w y, w z, q.w): the rotation's vector part scaled, its w kept.
inline __m128 QuatScaleVectorPart(__m128 q, float w)
{
    return _mm_mul_ps(q, _mm_set_ps(1.0f, w, w, w));
}

inline __m128 Cross3(__m128 a, __m128 b)
{
    const __m128 aYZX = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 bYZX = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 c = _mm_sub_ps(_mm_mul_ps(a, bYZX), _mm_mul_ps(aYZX, b));
    return _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 0, 2, 1));
}

// v rotated by q: v + (R - I) v with R the quaternion's matrix, written as v + 2 w (u x v) + 2 u x (u x v)
// with u = (x, y, z), which is the same sum term for term. The fourth component stays v's.
inline __m128 QuatRotate(__m128 q, __m128 v)
{
    const __m128 u = _mm_and_ps(q, _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1)));
    const __m128 twoW = _mm_shuffle_ps(_mm_add_ps(q, q), _mm_add_ps(q, q), _MM_SHUFFLE(3, 3, 3, 3));
    const __m128 uv = Cross3(u, v);
    const __m128 uuv = Cross3(u, uv);
    return _mm_add_ps(v, _mm_add_ps(_mm_mul_ps(twoW, uv), _mm_add_ps(uuv, uuv)));
}

// 1/x per component from the refined estimate, 0 where |x| is below the scale epsilon.
inline __m128 RcpSafe(__m128 x)
{
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), x);
    const __m128 tiny = _mm_cmplt_ps(magnitude, _mm_set1_ps(kScaleEpsilon));
    return _mm_andnot_ps(tiny, RcpRefined(x));
}

// The same operations on plain floats.
namespace scalar
{
inline float4 Add(const float4& a, const float4& b)
{
    return float4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline float4 Sub(const float4& a, const float4& b)
{
    return float4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline float4 Scale(const float4& a, float s)
{
    return float4(a.x * s, a.y * s, a.z * s, a.w * s);
}
// Summed in the order of the SSE form, so that both paths decide a hemisphere alike.
inline float Dot4(const float4& a, const float4& b)
{
    return (a.x * b.x + a.y * b.y) + (a.z * b.z + a.w * b.w);
}
inline float4 QuatConj(const float4& q)
{
    return float4(-q.x, -q.y, -q.z, q.w);
}
inline float4 QuatMul(const float4& a, const float4& b)
{
    return float4(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                  a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}
inline float4 QuatNormalizeSafe(const float4& q)
{
    const float lengthSquared = Dot4(q, q);
    if (lengthSquared < kQuaternionEpsilon)
        return float4(0.0f, 0.0f, 0.0f, 1.0f);
    return Scale(q, 1.0f / std::sqrt(lengthSquared));
}
inline float4 QuatScaleVectorPart(const float4& q, float w)
{
    return float4(q.x * w, q.y * w, q.z * w, q.w);
}
} // namespace scalar
} // namespace math
} // namespace kestrane
