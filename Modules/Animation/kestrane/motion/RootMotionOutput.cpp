/*
 * Mixes root motion, either as a weighted sum of many outputs or as a blend of two, and derives
 * velocities from the result. A sum runs in a fixed order: clear, one accumulate per source, then
 * one finish with the total weight, because the rotations are zero or unnormalised until the
 * finish. Copy, accumulate, finish and blend turn the human flag and mask into a set of parts in
 * the same way, so a sum needs the same flag and mask throughout. None of these steps writes
 * deltaTime, so the velocities divide by whatever the output already holds.
 */
#include "Modules/Animation/kestrane/motion/RootMotionOutput.h"

#include <cmath>

namespace kestrane
{
namespace
{
const float4 kIdentityRotation(0.0f, 0.0f, 0.0f, 1.0f);
const float4 kZero4(0.0f, 0.0f, 0.0f, 0.0f);
const float3 kUnitScale(1.0f, 1.0f, 1.0f, 1.0f);

void SetOutputIdentity(xform& x)
{
    x.t = float3(0.0f, 0.0f, 0.0f, 0.0f);
    x.q = kIdentityRotation;
    x.s = kUnitScale;
}

// The start of a sum: nothing of a translation or rotation yet, a unit scale.
void SetSumStart(xform& x)
{
    x.t = float3(0.0f, 0.0f, 0.0f, 0.0f);
    // Zero rather than the identity, which would count in the sum like an extra source of weight
    // 1. FillRotation later makes this a unit quaternion.
    x.q = kZero4;
    x.s = kUnitScale;
}

// The groups of fields an operation may touch; a group left false keeps the destination's previous
// values.
struct Parts
{
    bool root;
    bool left;
    bool right;
    bool horizontal;
};

Parts SelectParts(bool human, const HumanPoseMask& mask)
{
    if (!human)
        return {true, false, false, false};
    // The horizontal weight has no mask bit, so a human output mixes it even when the mask
    // excludes the root and both feet.
    return {mask.Bit(kMaskRootBit), mask.Bit(kMaskGoalBit + kLeftFootGoal), mask.Bit(kMaskGoalBit + kRightFootGoal),
            true};
}

// a += w b, with b taken in a's hemisphere.
void AccumulateRotation(float4& a, const float4& b, float w)
{
    const __m128 qa = math::Load(a), qb = math::Load(b);
    // Keeps only the sign bit of the dot product; the xor below then negates b when it is set.
    // With a = (0, 0, 0, 1), b = (0, 0, 0, -1) and w = 0.5 the dot is -1, so b is added as (0, 0,
    // 0, 1) and w sums to 1.5 instead of 0.5.
    const __m128 sign = _mm_and_ps(math::Dot4(qa, qb), _mm_set1_ps(-0.0f));
    math::Store(_mm_add_ps(qa, _mm_mul_ps(_mm_xor_ps(qb, sign), _mm_set1_ps(w))), a);
}

template <class Vector> void AccumulateTranslation(Vector& a, const Vector& b, float w)
{
    math::Store(_mm_add_ps(math::Load(a), _mm_mul_ps(math::Load(b), _mm_set1_ps(w))), a);
}

// Adds r times the identity, then normalises. A quarter turn about z summed at weight 0.5 is (0,
// 0, 0.354, 0.354); with r = 0.5 it becomes (0, 0, 0.354, 0.854) and normalises to (0, 0, 0.383,
// 0.924), an eighth turn. An untouched zero sum with r = 1 gives the identity.
void FillRotation(float4& q, float r)
{
    math::Store(math::QuatNormalize(_mm_add_ps(math::Load(q), _mm_set_ps(r, 0.0f, 0.0f, 0.0f))), q);
}

template <class Vector> void LerpInPlace(Vector& a, const Vector& b, float w)
{
    const __m128 va = math::Load(a);
    math::Store(_mm_add_ps(va, _mm_mul_ps(_mm_sub_ps(math::Load(b), va), _mm_set1_ps(w))), a);
}

void NlerpInPlace(float4& a, const float4& b, float w)
{
    const __m128 qa = math::Load(a);
    // q and -q are the same rotation, so b is negated when it lies in the other hemisphere.
    // Without this, (0, 0, 0, 1) and (0, 0, 0, -1) at w = 0.5 would cancel to zero, which the
    // unguarded normalisation cannot handle.
    const __m128 sign = _mm_and_ps(math::Dot4(qa, math::Load(b)), _mm_set1_ps(-0.0f));
    const __m128 qb = _mm_xor_ps(math::Load(b), sign);
    math::Store(math::QuatNormalize(_mm_add_ps(qa, _mm_mul_ps(_mm_sub_ps(qb, qa), _mm_set1_ps(w)))), a);
}

void BlendXform(xform& a, const xform& b, float w)
{
    LerpInPlace(a.t, b.t, w);
    NlerpInPlace(a.q, b.q, w);
    LerpInPlace(a.s, b.s, w);
}

void CopyRoot(RootMotionOutput& d, const RootMotionOutput& s)
{
    d.deltaPosition = s.deltaPosition;
    d.deltaRotation = s.deltaRotation;
    d.gravityWeight = s.gravityWeight;
    d.auxX = s.auxX;
}

void CopyLeft(RootMotionOutput& d, const RootMotionOutput& s)
{
    d.leftFootX = s.leftFootX;
    d.leftFootDeltaX = s.leftFootDeltaX;
    d.leftFootSpeed = s.leftFootSpeed;
    d.leftFootAngularSpeed = s.leftFootAngularSpeed;
}

void CopyRight(RootMotionOutput& d, const RootMotionOutput& s)
{
    d.rightFootX = s.rightFootX;
    d.rightFootDeltaX = s.rightFootDeltaX;
    d.rightFootSpeed = s.rightFootSpeed;
    d.rightFootAngularSpeed = s.rightFootAngularSpeed;
}

void AccumulateFoot(xform& x, xform& delta, float& speed, float& angularSpeed, const xform& sx, const xform& sdelta,
                    float sspeed, float sangular, float w)
{
    // Scales are not summed: they stay at the 1 that the clear gave them.
    AccumulateTranslation(x.t, sx.t, w);
    AccumulateRotation(x.q, sx.q, w);
    AccumulateTranslation(delta.t, sdelta.t, w);
    AccumulateRotation(delta.q, sdelta.q, w);
    speed = std::fmax(speed, sspeed);
    angularSpeed = std::fmax(angularSpeed, sangular);
}

void BlendFoot(xform& x, xform& delta, float& speed, float& angularSpeed, const xform& ox, const xform& odelta,
               float ospeed, float oangular, float w)
{
    BlendXform(x, ox, w);
    BlendXform(delta, odelta, w);
    // The weight plays no part here, so a faster other foot counts even at w = 0. From w = 1 on,
    // the blend copies instead and takes the other's speeds, even if they are lower.
    speed = std::fmax(speed, ospeed);
    angularSpeed = std::fmax(angularSpeed, oangular);
}
} // namespace

void RootMotionOutputInit(RootMotionOutput& output)
{
    output.deltaTime = 0.0f;
    output.gravityWeight = 0.0f;
    output.horizontalMotionWeight = 0.0f;
    RootMotionOutputReset(output);
}

void RootMotionOutputReset(RootMotionOutput& output)
{
    output.deltaTime = 0.0f;
    output.deltaPosition = kZero4;
    // A unit rotation, unlike the zero of a cleared output, so a reset output can be blended or
    // read without a finish.
    output.deltaRotation = kIdentityRotation;
    SetOutputIdentity(output.leftFootX);
    SetOutputIdentity(output.rightFootX);
    SetOutputIdentity(output.leftFootDeltaX);
    SetOutputIdentity(output.rightFootDeltaX);
    SetOutputIdentity(output.auxX);
    output.leftFootSpeed = output.leftFootAngularSpeed = 0.0f;
    output.rightFootSpeed = output.rightFootAngularSpeed = 0.0f;
}

void RootMotionOutputClear(RootMotionOutput& output, bool human)
{
    output.deltaPosition = kZero4;
    output.deltaRotation = kZero4;
    output.gravityWeight = 0.0f;
    SetSumStart(output.auxX);
    // The feet and the horizontal weight keep their old values here, so a sum cleared without the
    // flag must not be accumulated with it.
    if (!human)
        return;
    SetSumStart(output.leftFootX);
    SetSumStart(output.rightFootX);
    SetSumStart(output.leftFootDeltaX);
    SetSumStart(output.rightFootDeltaX);
    output.horizontalMotionWeight = 0.0f;
    output.leftFootSpeed = output.leftFootAngularSpeed = 0.0f;
    output.rightFootSpeed = output.rightFootAngularSpeed = 0.0f;
}

void RootMotionOutputCopy(RootMotionOutput& destination, const RootMotionOutput& source, bool human,
                          const HumanPoseMask& mask)
{
    const Parts parts = SelectParts(human, mask);
    if (parts.root)
        CopyRoot(destination, source);
    if (parts.left)
        CopyLeft(destination, source);
    if (parts.right)
        CopyRight(destination, source);
    if (parts.horizontal)
        destination.horizontalMotionWeight = source.horizontalMotionWeight;
}

void RootMotionOutputAccumulate(RootMotionOutput& a, const RootMotionOutput& b, bool human, const HumanPoseMask& mask,
                                float w)
{
    const Parts parts = SelectParts(human, mask);
    if (parts.root)
    {
        AccumulateTranslation(a.deltaPosition, b.deltaPosition, w);
        AccumulateRotation(a.deltaRotation, b.deltaRotation, w);
        a.gravityWeight += w * b.gravityWeight;
        AccumulateTranslation(a.auxX.t, b.auxX.t, w);
        AccumulateRotation(a.auxX.q, b.auxX.q, w);
    }
    if (parts.left)
        AccumulateFoot(a.leftFootX, a.leftFootDeltaX, a.leftFootSpeed, a.leftFootAngularSpeed, b.leftFootX,
                       b.leftFootDeltaX, b.leftFootSpeed, b.leftFootAngularSpeed, w);
    if (parts.right)
        AccumulateFoot(a.rightFootX, a.rightFootDeltaX, a.rightFootSpeed, a.rightFootAngularSpeed, b.rightFootX,
                       b.rightFootDeltaX, b.rightFootSpeed, b.rightFootAngularSpeed, w);
    if (parts.horizontal)
        a.horizontalMotionWeight += w * b.horizontalMotionWeight;
}

void RootMotionOutputFinishAccumulation(RootMotionOutput& a, bool human, const HumanPoseMask& mask,
                                        const float* totalWeight)
{
    const Parts parts = SelectParts(human, mask);
    const float total = *totalWeight;
    // The rotation weight the sources left open, held to [0, 1]: a total of 0.75 gives 0.25, and a
    // total above 1 gives 0, which leaves only the normalisation.
    const float r = std::fmin(std::fmax(1.0f - total, 0.0f), 1.0f);
    if (parts.root)
    {
        FillRotation(a.deltaRotation, r);
        // Turns the weighted sum into an average: values 1 and 0, each at weight 0.25, sum to 0.25
        // and give 0.5. A total of 0 skips the division and leaves the value as it is.
        if (total > 0.0f)
            a.gravityWeight /= total;
        FillRotation(a.auxX.q, r);
    }
    if (parts.left)
    {
        FillRotation(a.leftFootX.q, r);
        FillRotation(a.leftFootDeltaX.q, r);
    }
    if (parts.right)
    {
        FillRotation(a.rightFootX.q, r);
        FillRotation(a.rightFootDeltaX.q, r);
    }
    if (parts.horizontal && total > 0.0f)
        a.horizontalMotionWeight /= total;
}

void RootMotionOutputBlend(RootMotionOutput& a, const RootMotionOutput& b, bool human, const HumanPoseMask& mask,
                           float w)
{
    // There is no lower bound: a negative w goes on to the interpolation and extrapolates away
    // from b.
    if (!(w < 1.0f))
    {
        RootMotionOutputCopy(a, b, human, mask);
        return;
    }
    const Parts parts = SelectParts(human, mask);
    if (parts.root)
    {
        LerpInPlace(a.deltaPosition, b.deltaPosition, w);
        NlerpInPlace(a.deltaRotation, b.deltaRotation, w);
        a.gravityWeight += (b.gravityWeight - a.gravityWeight) * w;
        BlendXform(a.auxX, b.auxX, w);
    }
    if (parts.left)
        BlendFoot(a.leftFootX, a.leftFootDeltaX, a.leftFootSpeed, a.leftFootAngularSpeed, b.leftFootX, b.leftFootDeltaX,
                  b.leftFootSpeed, b.leftFootAngularSpeed, w);
    if (parts.right)
        BlendFoot(a.rightFootX, a.rightFootDeltaX, a.rightFootSpeed, a.rightFootAngularSpeed, b.rightFootX,
                  b.rightFootDeltaX, b.rightFootSpeed, b.rightFootAngularSpeed, w);
    if (parts.horizontal)
        a.horizontalMotionWeight += (b.horizontalMotionWeight - a.horizontalMotionWeight) * w;
}

xform GetDeltaX(const RootMotionOutput& output)
{
    // The default constructor supplies the unit scale, as the output stores none for its delta.
    xform x;
    x.t = float3(output.deltaPosition.x, output.deltaPosition.y, output.deltaPosition.z, output.deltaPosition.w);
    x.q = output.deltaRotation;
    return x;
}

void SetDeltaX(RootMotionOutput& output, const xform& x)
{
    // The scale of x is dropped; the fourth float is carried so that GetDeltaX returns it again.
    output.deltaPosition = float4(x.t.x, x.t.y, x.t.z, x.t.w);
    output.deltaRotation = x.q;
}

float4 GetVelocity(const RootMotionOutput& output)
{
    if (output.deltaTime == 0.0f)
        return kZero4;
    return math::scalar::Scale(output.deltaPosition, 1.0f / output.deltaTime);
}

float3 GetAngularVelocity(const RootMotionOutput& output)
{
    if (output.deltaTime == 0.0f)
        return float3(0.0f, 0.0f, 0.0f);
    float4 q;
    // Needs a finished rotation: the zero one of a cleared output has no length to divide by.
    math::Store(math::QuatNormalize(math::Load(output.deltaRotation)), q);
    const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    // Without a vector part there is no axis, and the division by l below would be 0 / 0.
    if (l == 0.0f)
        return float3(0.0f, 0.0f, 0.0f);
    // asin(l) through the arc tangent, which the polynomial covers.
    const float halfAngle = math::PolynomialAtan(l / std::sqrt(std::fmax(1.0f - l * l, 0.0f)));
    // Dividing by l makes the vector part a unit axis. For a quarter turn about y in 0.5 s, l =
    // 0.7071, the tangent is 1 and the half angle 0.7854, so f = 4.443 and y comes out as 3.1416
    // radians per second.
    const float f = 2.0f * halfAngle / l / output.deltaTime;
    return float3(q.x * f, q.y * f, q.z * f);
}

namespace math
{
float PolynomialAtan(float x)
{
    const float a = std::fabs(x);
    const bool folded = a > 1.0f;
    // Uses atan(a) = pi/2 - atan(1/a) to keep u in [0, 1]. For x = 2, u = 0.5 gives 0.4636 and the
    // result is 1.1071. An infinite x, which a half turn in GetAngularVelocity can produce, gives
    // u = 0 and so pi/2.
    const float u = folded ? 1.0f / a : a;
    const float u2 = u * u;
    float p = 0.007862508f;
    p = p * u2 - 0.037013143f;
    p = p * u2 + 0.08387136f;
    p = p * u2 - 0.13487266f;
    p = p * u2 + 0.19881524f;
    p = p * u2 - 0.3332646f;
    p = p * u2 + 0.99999946f;
    float r = p * u;
    if (folded)
        r = 1.5707963267948966f - r;
    // The work above used the magnitude only; the arc tangent is odd, so the sign of x is put back
    // here.
    return std::copysign(r, x);
}
} // namespace math
} // namespace kestrane
