/*
 * Outside the plain copy and the mirror, a pose is worked on as two groups: five transforms
 * reached by index through TransformOf, and four float arrays that ForEachValue walks with a small
 * operation. Masked calls take both the transform bits and the lane selection from the same mask.
 * A weighted sum needs its calls in order: HumanPoseClearForAccumulation, HumanPoseAccumulate for
 * each source, then HumanPoseFinishAccumulation to normalise the rotations. HumanPoseSub yields
 * deltas in the form that HumanPoseAddAdditive applies. No state is kept between calls except in
 * the poses themselves.
 */
#include "Modules/Animation/kestrane/human/HumanPoseOps.h"

#include "Modules/Animation/kestrane/human/Hand.h"
#include "Modules/Animation/kestrane/math/xform.h"

#include <algorithm>
#include <cstddef>

namespace kestrane
{
namespace
{
// The root, then the four goals: transform i of a pose and its mask bit.
const uint32_t kTransformCount = 1 + kHumanGoalCount;

// Index 0 is the root and 1 to 4 are goals 0 to 3, so i must stay below kTransformCount.
xform& TransformOf(HumanPose& pose, uint32_t i)
{
    return i == 0 ? pose.m_RootX : pose.m_GoalArray[i - 1].m_X;
}

const xform& TransformOf(const HumanPose& pose, uint32_t i)
{
    return i == 0 ? pose.m_RootX : pose.m_GoalArray[i - 1].m_X;
}

// Has to number the transforms as TransformOf does, or a mask would pick the wrong goal: i = 3 is
// m_GoalArray[2] and bit kMaskGoalBit + 2.
uint32_t TransformBit(uint32_t i)
{
    return i == 0 ? kMaskRootBit : kMaskGoalBit + i - 1;
}


// A value array of a pose: float i answers to mask bit firstBit + (i >> shift).
struct ValueSpan
{
    // In bytes from the start of the pose, which is why SpanOf steps through a char pointer.
    size_t offset;
    // In floats, not entries: a translation counts as four.
    uint32_t count;
    uint32_t firstBit;
    uint32_t shift;
};
// Shift 0 gives each muscle its own bit. Shift 5 sends a whole hand to one bit, since 19 >> 5 is
// still 0. Shift 2 keeps the four floats of a translation together: float 9 lies in entry 2 and
// answers to kMaskTDoFBit + 2. ForEachValue reaches only the arrays listed here, so a new one in
// HumanPose needs its own row.
const ValueSpan kValueSpans[] = {
    {offsetof(HumanPose, m_DoFArray), kHumanDoFCount, kMaskDoFBit, 0},
    {offsetof(HumanPose, m_LeftHandPose) + offsetof(HandPose, m_DoFArray), kHandDoFCount, kMaskLeftHandBit, 5},
    {offsetof(HumanPose, m_RightHandPose) + offsetof(HandPose, m_DoFArray), kHandDoFCount, kMaskRightHandBit, 5},
    {offsetof(HumanPose, m_TDoFArray), 4 * kHumanTDoFCount, kMaskTDoFBit, 2},
};

float* SpanOf(HumanPose& pose, const ValueSpan& span)
{
    return reinterpret_cast<float*>(reinterpret_cast<char*>(&pose) + span.offset);
}

const float* SpanOf(const HumanPose& pose, const ValueSpan& span)
{
    return reinterpret_cast<const float*>(reinterpret_cast<const char*>(&pose) + span.offset);
}

// All lanes set where the float answers to a set bit (every lane without a mask).
__m128 LaneSelection(const HumanPoseMask* mask, const ValueSpan& span, uint32_t first)
{
    if (mask == nullptr)
        return _mm_castsi128_ps(_mm_set1_epi32(-1));
    int32_t lanes[4];
    // -1 sets all 32 bits of a lane, which serves both as an AND mask and for the sign test in
    // Select.
    for (uint32_t j = 0; j < 4; ++j)
        lanes[j] = mask->Bit(span.firstBit + ((first + j) >> span.shift)) ? -1 : 0;
    return _mm_castsi128_ps(_mm_setr_epi32(lanes[0], lanes[1], lanes[2], lanes[3]));
}

// destination = op(destination, a, b, selection) over every value array, four floats at a time; a or b may be
// null where the operation reads neither. The short end of an array goes through a zero-padded copy.
template <class Op>
void ForEachValue(HumanPose& destination, const HumanPose* a, const HumanPose* b, const HumanPoseMask* mask, Op op)
{
    // A null input is replaced by the destination, because the loops load from all three poses
    // whether or not the operation uses them.
    const HumanPose& aPose = a != nullptr ? *a : destination;
    const HumanPose& bPose = b != nullptr ? *b : destination;
    for (const ValueSpan& span : kValueSpans)
    {
        float* d = SpanOf(destination, span);
        const float* x = SpanOf(aPose, span);
        const float* y = SpanOf(bPose, span);
        uint32_t i = 0;
        // Each block is loaded before it is stored at the same index, so a or b may be the
        // destination itself.
        for (; i + 4 <= span.count; i += 4)
            _mm_storeu_ps(d + i, op(_mm_loadu_ps(d + i), _mm_loadu_ps(x + i), _mm_loadu_ps(y + i),
                                    LaneSelection(mask, span, i)));
        if (i < span.count)
        {
            // Only the 55 body muscles get here: 13 blocks cover 52 floats and leave 3, while the
            // hands' 20 and the translations' 84 divide evenly.
            alignas(16) float dt[4] = {}, xt[4] = {}, yt[4] = {};
            const uint32_t rest = span.count - i;
            std::copy(d + i, d + i + rest, dt);
            std::copy(x + i, x + i + rest, xt);
            std::copy(y + i, y + i + rest, yt);
            // Lanes past the end would test bits that are not this array's: at i = 52 the fourth
            // lane asks for muscle 55, one beyond the last. They are switched off, and only rest
            // floats are copied back.
            const __m128 selection =
                _mm_and_ps(LaneSelection(mask, span, i),
                           _mm_castsi128_ps(_mm_setr_epi32(-1, rest > 1 ? -1 : 0, rest > 2 ? -1 : 0, 0)));
            _mm_store_ps(dt, op(_mm_load_ps(dt), _mm_load_ps(xt), _mm_load_ps(yt), selection));
            std::copy(dt, dt + rest, d + i);
        }
    }
}

__m128 Select(__m128 selection, __m128 chosen, __m128 otherwise)
{
    // The blend looks only at the top bit of each selection lane and takes chosen where it is set.
    return _mm_blendv_ps(otherwise, chosen, selection);
}

void SetIdentity(xform& x)
{
    x = xform();
}

void CopyTransform(const xform& source, xform& destination)
{
    math::Store(math::Load(source.t), destination.t);
    math::Store(math::Load(source.q), destination.q);
    math::Store(math::Load(source.s), destination.s);
}

// b' = b in a's hemisphere (sign bit of the dot product); normalise(a + (b' - a) w).
__m128 Nlerp(__m128 a, __m128 b, __m128 w)
{
    // A quaternion and its negative are the same rotation. Without the flip, a = (0, 0, 0, 1) and
    // b = (0, 0, 0, -1) at w = 0.5 would cancel to zero instead of staying at the identity.
    const __m128 sameSide = _mm_xor_ps(b, _mm_and_ps(math::Dot4(a, b), _mm_set1_ps(-0.0f)));
    return math::QuatNormalizeSafe(_mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(sameSide, a), w)));
}

__m128 Lerp(__m128 a, __m128 b, __m128 w)
{
    return _mm_add_ps(a, _mm_mul_ps(w, _mm_sub_ps(b, a)));
}

// (-x, y, z, 0)
__m128 MirrorTranslation(__m128 t)
{
    return _mm_and_ps(_mm_xor_ps(t, _mm_setr_ps(-0.0f, 0.0f, 0.0f, 0.0f)),
                      _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)));
}

// (x, -y, -z, w)
__m128 MirrorRotation(__m128 q)
{
    // A reflection along x reverses turns about y and z but keeps turns about x, so just those two
    // components change sign.
    return _mm_xor_ps(q, _mm_setr_ps(0.0f, -0.0f, -0.0f, 0.0f));
}

void SwapFloats(float* a, float* b, uint32_t count)
{
    std::swap_ranges(a, a + count, b);
}
} // namespace

// Goes further than HumanPoseReset: goal weights and hints return to their defaults, and both
// hands pass through HandPoseInit.
void HumanPoseInit(HumanPose& pose)
{
    SetIdentity(pose.m_RootX);
    pose.m_LookAtPosition = float3();
    pose.m_LookAtWeight = float4();
    for (HumanGoal& goal : pose.m_GoalArray)
        goal = HumanGoal();
    HandPoseInit(pose.m_LeftHandPose);
    HandPoseInit(pose.m_RightHandPose);
    ForEachValue(pose, nullptr, nullptr, nullptr, [](__m128, __m128, __m128, __m128) { return _mm_setzero_ps(); });
}

void HumanPoseReset(HumanPose& pose)
{
    for (uint32_t i = 0; i < kTransformCount; ++i)
        SetIdentity(TransformOf(pose, i));
    pose.m_LookAtPosition = float3();
    pose.m_LookAtWeight = float4();
    ForEachValue(pose, nullptr, nullptr, nullptr, [](__m128, __m128, __m128, __m128) { return _mm_setzero_ps(); });
}

// Muscles and translations are copied whatever the flag says. Only bit 0 is tested, so a value of
// 2 behaves like 0.
void HumanPoseCopy(HumanPose& destination, const HumanPose& source, uint32_t skipRootAndGoals)
{
    if ((skipRootAndGoals & 1u) == 0)
    {
        CopyTransform(source.m_RootX, destination.m_RootX);
        destination.m_LookAtPosition = source.m_LookAtPosition;
        destination.m_LookAtWeight = source.m_LookAtWeight;
        for (uint32_t g = 0; g < kHumanGoalCount; ++g)
        {
            const HumanGoal& from = source.m_GoalArray[g];
            HumanGoal& to = destination.m_GoalArray[g];
            CopyTransform(from.m_X, to.m_X);
            to.m_WeightT = from.m_WeightT;
            to.m_WeightR = from.m_WeightR;
            to.m_HintT = from.m_HintT;
            to.m_HintWeightT = from.m_HintWeightT;
        }
    }
    for (uint32_t i = 0; i < kHumanDoFCount; ++i)
        destination.m_DoFArray[i] = source.m_DoFArray[i];
    HandPoseCopyMuscles(source.m_LeftHandPose, destination.m_LeftHandPose);
    HandPoseCopyMuscles(source.m_RightHandPose, destination.m_RightHandPose);
    for (uint32_t k = 0; k < kHumanTDoFCount; ++k)
        math::Store(math::Load(source.m_TDoFArray[k]), destination.m_TDoFArray[k]);
}

void HumanPoseCopyMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
{
    // The shortcut copies more than the path below: with a full mask, look-at and the goals'
    // weights and hints come over too, while any other mask leaves the destination's own in place.
    if (mask == HumanPoseMaskFull())
    {
        HumanPoseCopy(destination, source, 0);
        return;
    }
    // Unselected lanes become zero, so the destination's old values there are lost. HumanPoseBlend
    // is the call that keeps them.
    ForEachValue(destination, &source, nullptr, &mask,
                 [](__m128, __m128 s, __m128, __m128 selection) { return _mm_and_ps(selection, s); });
    for (uint32_t i = 0; i < kTransformCount; ++i)
    {
        if (mask.Bit(TransformBit(i)))
            CopyTransform(TransformOf(source, i), TransformOf(destination, i));
        else
            SetIdentity(TransformOf(destination, i));
    }
}

// Selected parts stay as they are; the others fall to zero or identity, the same result
// HumanPoseCopyMasked gives for parts its mask leaves out.
void HumanPoseApplyMask(HumanPose& pose, const HumanPoseMask& mask)
{
    ForEachValue(pose, nullptr, nullptr, &mask,
                 [](__m128 d, __m128, __m128, __m128 selection) { return _mm_and_ps(selection, d); });
    for (uint32_t i = 0; i < kTransformCount; ++i)
        if (!mask.Bit(TransformBit(i)))
            SetIdentity(TransformOf(pose, i));
}

// Rotations start at the zero quaternion, not the identity, which would otherwise count as an
// extra source in the sum. They are not usable rotations until HumanPoseFinishAccumulation has
// run. Scale starts at 1 and is never summed, so the result has unit scale.
void HumanPoseClearForAccumulation(HumanPose& pose)
{
    for (uint32_t i = 0; i < kTransformCount; ++i)
    {
        xform& x = TransformOf(pose, i);
        math::Store(_mm_setzero_ps(), x.t);
        math::Store(_mm_setzero_ps(), x.q);
        math::Store(_mm_set1_ps(1.0f), x.s);
    }
    ForEachValue(pose, nullptr, nullptr, nullptr, [](__m128, __m128, __m128, __m128) { return _mm_setzero_ps(); });
}

// The weight is neither clamped nor recorded: the caller keeps the total and hands it to
// HumanPoseFinishAccumulation.
void HumanPoseAccumulate(HumanPose& accumulator, const HumanPose& source, float weight)
{
    const __m128 w = _mm_set1_ps(weight);
    ForEachValue(accumulator, &source, nullptr, nullptr,
                 [w](__m128 d, __m128 s, __m128, __m128) { return _mm_add_ps(d, _mm_mul_ps(w, s)); });
    for (uint32_t i = 0; i < kTransformCount; ++i)
    {
        xform& acc = TransformOf(accumulator, i);
        const xform& src = TransformOf(source, i);
        math::Store(_mm_add_ps(math::Load(acc.t), _mm_mul_ps(w, math::Load(src.t))), acc.t);
        const __m128 accQ = math::Load(acc.q);
        const __m128 srcQ = math::Load(src.q);
        // The source is flipped into the hemisphere of the sum so far. With a sum of (0, 0, 0,
        // 0.5) and a source of (0, 0, 0, -1) at weight 0.5, the flip gives (0, 0, 0, 1) where a
        // plain sum would give zero.
        const __m128 sameSide = _mm_xor_ps(srcQ, _mm_and_ps(math::Dot4(accQ, srcQ), _mm_set1_ps(-0.0f)));
        math::Store(_mm_add_ps(accQ, _mm_mul_ps(w, sameSide)), acc.q);
    }
}

// Only rotations are completed here. Translations and muscles keep their plain weighted sums, so a
// total of 0.6 acts as if the other 0.4 came from a zero pose, and a total above 1 is not divided
// out.
void HumanPoseFinishAccumulation(HumanPose& accumulator, const float* totalWeight)
{
    // A total of 0.75 adds 0.25 to w, the identity's share; a total of 1.2 clamps to 0 and adds
    // nothing.
    const float rest = std::min(std::max(1.0f - *totalWeight, 0.0f), 1.0f);
    const __m128 fill = _mm_setr_ps(0.0f, 0.0f, 0.0f, rest);
    for (uint32_t i = 0; i < kTransformCount; ++i)
    {
        xform& acc = TransformOf(accumulator, i);
        math::Store(math::QuatNormalizeSafe(_mm_add_ps(math::Load(acc.q), fill)), acc.q);
    }
}

void HumanPoseBlend(HumanPose& pose, const HumanPose& other, const HumanPoseMask& mask, float weight)
{
    // Written as a negated comparison so that a NaN weight also leaves the pose unchanged.
    if (!(weight > 0.0f))
        return;
    // Copying takes the other pose over without rounding and keeps weights above 1 from
    // overshooting it.
    if (weight >= 1.0f)
    {
        ForEachValue(pose, &other, nullptr, &mask,
                     [](__m128 d, __m128 o, __m128, __m128 selection) { return Select(selection, o, d); });
        for (uint32_t i = 0; i < kTransformCount; ++i)
            if (mask.Bit(TransformBit(i)))
                CopyTransform(TransformOf(other, i), TransformOf(pose, i));
        return;
    }
    const __m128 w = _mm_set1_ps(weight);
    const __m128 a = _mm_set1_ps(1.0f - weight);
    // At weight 0.25 a selected value of 2 blended with 6 becomes 0.75 * 2 + 0.25 * 6 = 3; an
    // unselected one stays 2.
    ForEachValue(pose, &other, nullptr, &mask, [w, a](__m128 d, __m128 o, __m128, __m128 selection) {
        return Select(selection, _mm_add_ps(_mm_mul_ps(a, d), _mm_mul_ps(o, w)), d);
    });
    for (uint32_t i = 0; i < kTransformCount; ++i)
    {
        if (!mask.Bit(TransformBit(i)))
            continue;
        xform& x = TransformOf(pose, i);
        const xform& o = TransformOf(other, i);
        math::Store(Lerp(math::Load(x.t), math::Load(o.t), w), x.t);
        math::Store(Nlerp(math::Load(x.q), math::Load(o.q), w), x.q);
        math::Store(Lerp(math::Load(x.s), math::Load(o.s), w), x.s);
    }
}

// The delta is applied in each transform's own frame, and the pose's scale is left alone. Unlike
// HumanPoseBlend, a weight above 1 is not capped and exaggerates the delta.
void HumanPoseAddAdditive(HumanPose& pose, const HumanPose& other, const HumanPoseMask& mask, float weight)
{
    if (!(weight > 0.0f))
        return;
    const __m128 w = _mm_set1_ps(weight);
    ForEachValue(pose, &other, nullptr, &mask, [w](__m128 d, __m128 o, __m128, __m128 selection) {
        return Select(selection, _mm_add_ps(d, _mm_mul_ps(o, w)), d);
    });
    for (uint32_t i = 0; i < kTransformCount; ++i)
    {
        if (!mask.Bit(TransformBit(i)))
            continue;
        xform& x = TransformOf(pose, i);
        const xform& o = TransformOf(other, i);
        const __m128 q = math::Load(x.q);
        // A pose scale of 2, a weight of 0.5 and a delta of (1, 0, 0) give an offset of (1, 0, 0),
        // which is then turned by the rotation the pose had before this call changes it.
        const __m128 offset = _mm_mul_ps(math::Load(x.s), _mm_mul_ps(w, math::Load(o.t)));
        math::Store(_mm_add_ps(math::Load(x.t), math::QuatRotate(q, offset)), x.t);
        const __m128 added = math::QuatNormalizeSafe(math::QuatScaleVectorPart(math::Load(o.q), weight));
        math::Store(math::QuatMul(q, added), x.q);
    }
}

// The transforms compose, so exchanging a and b changes the result, while the value arrays simply
// add.
void HumanPoseAdd(HumanPose& destination, const HumanPose& a, const HumanPose& b)
{
    for (uint32_t i = 0; i < kTransformCount; ++i)
        math::XformMul(TransformOf(a, i), TransformOf(b, i), TransformOf(destination, i));
    ForEachValue(destination, &a, &b, nullptr, [](__m128, __m128 x, __m128 y, __m128) { return _mm_add_ps(x, y); });
}

// With unit rotations and a scale of 1 in b, applying the difference to b through
// HumanPoseAddAdditive at weight 1 gives a's translations and rotations back. The scales of a and
// b are ignored.
void HumanPoseSub(HumanPose& destination, const HumanPose& a, const HumanPose& b)
{
    for (uint32_t i = 0; i < kTransformCount; ++i)
    {
        const xform& x = TransformOf(a, i);
        const xform& y = TransformOf(b, i);
        xform& d = TransformOf(destination, i);
        // The conjugate is the inverse only for a unit quaternion, so b's rotations must be
        // normalised.
        const __m128 inverse = math::QuatConj(math::Load(y.q));
        const __m128 t = math::QuatRotate(inverse, _mm_sub_ps(math::Load(x.t), math::Load(y.t)));
        const __m128 q = math::QuatMul(inverse, math::Load(x.q));
        // Both results are computed before the first store, so the destination may be a or b.
        math::Store(t, d.t);
        math::Store(q, d.q);
        math::Store(_mm_set1_ps(1.0f), d.s);
    }
    ForEachValue(destination, &a, &b, nullptr, [](__m128, __m128 x, __m128 y, __m128) { return _mm_sub_ps(x, y); });
}

void HumanPoseScale(HumanPose& destination, const HumanPose& source, float weight)
{
    const __m128 w = _mm_set1_ps(weight);
    for (uint32_t i = 0; i < kTransformCount; ++i)
    {
        const xform& x = TransformOf(source, i);
        xform& d = TransformOf(destination, i);
        math::Store(_mm_mul_ps(w, math::Load(x.t)), d.t);
        // Scaling the vector part and normalising only approximates a fraction of the angle: (0,
        // 0.6, 0, 0.8), about 74 degrees, at weight 0.5 becomes (0, 0.3, 0, 0.8) before
        // normalising, about 41 degrees rather than 37.
        math::Store(math::QuatNormalizeSafe(math::QuatScaleVectorPart(math::Load(x.q), weight)), d.q);
        math::Store(_mm_set1_ps(1.0f), d.s);
    }
    ForEachValue(destination, &source, nullptr, nullptr, [w](__m128, __m128 s, __m128, __m128) { return _mm_mul_ps(w, s); });
}

// Works in place. Look-at, goal weights and hints, and the hands' grab parts are not mirrored, so
// a goal's weight stays with its slot while the transform changes sides.
void HumanPoseMirror(HumanPose& pose)
{
    // Spine, chest and upper chest keep front-back and turn left-right and twist; neck, head, eyes and jaw turn
    // every second value. Legs and arms exchange sides unchanged.
    alignas(16) static const float kCentreSigns[24] = {1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, -1,
                                                      1, -1, -1, 1, -1, 1, -1, 1, -1, 1, 1, 1};
    float* dof = pose.m_DoFArray;
    // Five blocks cover muscles 0 to 19. Number 20 is done alone, because a sixth block would also
    // write 21 to 23, which belong to the first limb range.
    for (uint32_t i = 0; i < 20; i += 4)
        _mm_storeu_ps(dof + i, _mm_mul_ps(_mm_loadu_ps(dof + i), _mm_load_ps(kCentreSigns + i)));
    dof[20] *= kCentreSigns[20];
    // Muscles 21 to 28 trade places with 29 to 36, then 37 to 45 with 46 to 54, which ends exactly
    // at the last of the 55.
    SwapFloats(dof + 21, dof + 29, 8);
    SwapFloats(dof + 37, dof + 46, 9);

    std::swap(pose.m_GoalArray[kLeftFootGoal].m_X, pose.m_GoalArray[kRightFootGoal].m_X);
    std::swap(pose.m_GoalArray[kLeftHandGoal].m_X, pose.m_GoalArray[kRightHandGoal].m_X);
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
    {
        xform& x = pose.m_GoalArray[g].m_X;
        // The goal axis turns with the mirror: a half turn about y for the feet, about z for the hands.
        const __m128 halfTurn = g < kLeftHandGoal ? _mm_setr_ps(0.0f, 1.0f, 0.0f, 0.0f) : _mm_setr_ps(0.0f, 0.0f, 1.0f, 0.0f);
        math::Store(MirrorTranslation(math::Load(x.t)), x.t);
        // The half turn is applied on the right, in the goal's own frame. Mirroring twice restores
        // the rotation up to rounding, because the reflection turns the first half turn into its
        // inverse and the second cancels it.
        math::Store(math::QuatNormalizeSafe(math::QuatMul(MirrorRotation(math::Load(x.q)), halfTurn)), x.q);
    }
    // The root has no partner and takes no half turn, only the reflection.
    math::Store(MirrorTranslation(math::Load(pose.m_RootX.t)), pose.m_RootX.t);
    math::Store(MirrorRotation(math::Load(pose.m_RootX.q)), pose.m_RootX.q);

    SwapFloats(pose.m_LeftHandPose.m_DoFArray, pose.m_RightHandPose.m_DoFArray, kHandDoFCount);

    // All entries are reflected, including 0 to 4, which have no partner; after that 5 to 8 trade
    // with 9 to 12, and 13 to 16 with 17 to 20.
    for (float3& t : pose.m_TDoFArray)
        math::Store(MirrorTranslation(math::Load(t)), t);
    std::swap_ranges(pose.m_TDoFArray + 5, pose.m_TDoFArray + 9, pose.m_TDoFArray + 9);
    std::swap_ranges(pose.m_TDoFArray + 13, pose.m_TDoFArray + 17, pose.m_TDoFArray + 17);
}
} // namespace kestrane
