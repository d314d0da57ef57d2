#pragma once
// A transform of the animation runtime: translation t, rotation q, scale s. Composing a parent P with a child
// C applies the parent's scale to the child's translation before the parent's rotation:
//   t = P.t + rotate(P.q, P.s * C.t), q = P.q * C.q, s = P.s * C.s
// The inverse expresses a global C relative to a global P, with 0 for the reciprocal of a vanishing scale.

#include "Modules/Animation/kestrane/math/float4.h"

namespace kestrane
{
struct alignas(16) xform
{
    float3 t;
    float4 q;
    float3 s;

    xform() : t(0.0f, 0.0f, 0.0f, 0.0f), q(0.0f, 0.0f, 0.0f, 1.0f), s(1.0f, 1.0f, 1.0f, 1.0f) {}

    static const char* GetTypeString() { return "xform"; }
    static constexpr size_t kStoredSize = 40;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(t, "t");
        transfer.Transfer(q, "q");
        transfer.Transfer(s, "s");
    }
};

namespace math
{
// parent * child
inline void XformMul(const xform& parent, const xform& child, xform& result)
{
    const __m128 pq = Load(parent.q), ps = Load(parent.s);
    const __m128 t = _mm_add_ps(Load(parent.t), QuatRotate(pq, _mm_mul_ps(ps, Load(child.t))));
    const __m128 q = QuatMul(pq, Load(child.q));
    const __m128 s = _mm_mul_ps(ps, Load(child.s));
    Store(t, result.t);
    Store(q, result.q);
    Store(s, result.s);
}

// child relative to parent, both global.
inline void XformInvMul(const xform& parent, const xform& child, xform& result)
{
    const __m128 conjugate = QuatConj(Load(parent.q));
    const __m128 inverseScale = RcpSafe(Load(parent.s));
    const __m128 t = _mm_mul_ps(QuatRotate(conjugate, _mm_sub_ps(Load(child.t), Load(parent.t))), inverseScale);
    const __m128 q = QuatMul(conjugate, Load(child.q));
    const __m128 s = _mm_mul_ps(inverseScale, Load(child.s));
    Store(t, result.t);
    Store(q, result.q);
    Store(s, result.s);
}
} // namespace math
} // namespace kestrane
