/*
 * Moves twist between a limb bone and the bone below it by changing both local rotations so that
 * the rotation they make together is kept. HumanTwistSolve passes eight bone pairs to
 * HumanTwistBone, which shrinks the parent's twist muscle and rebuilds the child's local rotation
 * from a saved one, working in the frame of the parent bone's own parent so that no global pose is
 * needed. HumanTransferEndTwist goes the other way, from end bone to lower bone, directly on the
 * quaternions.
 */
#include "Modules/Animation/kestrane/human/HumanTwist.h"

#include "Modules/Animation/kestrane/human/BoneAxes.h"
#include "Modules/Animation/kestrane/human/Human.h"
#include "Modules/Animation/kestrane/human/HumanRetarget.h"
#include "Modules/Animation/kestrane/human/HumanTables.h"
#include "Modules/Animation/kestrane/skeleton/Skeleton.h"

#include <cmath>

namespace kestrane
{
namespace
{
// The rotations of a and everything down to b, relative to a's parent.
void RotationsBelowParent(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* scratch, int32_t b,
                          int32_t a)
{
    const int32_t above = skeleton->m_Node[(uint32_t)a].m_ParentId;
    // An identity here makes the chain come out relative to a's parent, whatever scratch held
    // before; a bone without a parent has no slot to seed.
    if (above >= 0)
        scratch->m_X[(uint32_t)above].q = float4(0.0f, 0.0f, 0.0f, 1.0f);
    LocalToGlobalRotationChain(skeleton, local, scratch, b, a);
}

// |2 atan(p / w)| in degrees, w held away from 0.
float TwistDegrees(float p, float w)
{
    // With p 0.5 and w 0.866 the arc tangent is 30 degrees and the result 60.
    const float divisor = std::fabs(w) < 1e-6f ? 1e-6f : w;
    return std::fabs(2.0f * atanf(p / divisor) * 57.29578f);
}
} // namespace

void HumanTwistBone(const Human* human, SkeletonPose* local, SkeletonPose* scratch, uint32_t parentBone,
                    uint32_t childBone, const float4* kept)
{
    const int32_t a = human->m_HumanBoneIndex[parentBone], b = human->m_HumanBoneIndex[childBone];
    if (a < 0 || b < 0)
        return;
    const Skeleton* skeleton = human->m_Skeleton.Get();
    RotationsBelowParent(skeleton, local, scratch, b, a);
    const float4 before = local->m_X[(uint32_t)a].q;
    const float4 childBelowParent = scratch->m_X[(uint32_t)b].q;

    float4 muscles = RotationToMuscles(skeleton, local, a);
    muscles.x *= kept->x;
    MusclesToRotation(skeleton, local, &muscles, a);
    AlignBoneAxis(skeleton, before, local->m_X[(uint32_t)a].q, a);

    // The child keeps its rotation relative to a's parent: the twist taken from a reappears in b.
    RotationsBelowParent(skeleton, local, scratch, b, a);
    // The second pass refreshed the rotations above b with the reduced twist, so converting the
    // saved rotation of b alone yields a local rotation that makes up the difference.
    scratch->m_X[(uint32_t)b].q = childBelowParent;
    GlobalToLocalRotationChain(skeleton, scratch, local, b, b);
}

void HumanTwistSolve(const Human* human, SkeletonPose* local, SkeletonPose* scratch)
{
    struct Pair
    {
        uint32_t parent, child;
        float Human::*kept;
    };
    // In each limb the lower pair comes first: the hand absorbs the forearm's own twist before the
    // forearm takes up the upper arm's. In the other order, part of the upper arm's twist would be
    // passed on to the hand.
    static const Pair kPairs[8] = {
        {kLeftLowerArm, kLeftHand, &Human::m_ForeArmTwist},      {kLeftUpperArm, kLeftLowerArm, &Human::m_ArmTwist},
        {kRightLowerArm, kRightHand, &Human::m_ForeArmTwist},    {kRightUpperArm, kRightLowerArm, &Human::m_ArmTwist},
        {kLeftLowerLeg, kLeftFoot, &Human::m_LegTwist},          {kLeftUpperLeg, kLeftLowerLeg, &Human::m_UpperLegTwist},
        {kRightLowerLeg, kRightFoot, &Human::m_LegTwist},        {kRightUpperLeg, kRightLowerLeg, &Human::m_UpperLegTwist},
    };
    for (const Pair& pair : kPairs)
    {
        const float value = human->*pair.kept;
        const float4 kept(value, value, value, value);
        HumanTwistBone(human, local, scratch, pair.parent, pair.child, &kept);
    }
}

template <class Path>
void HumanTransferEndTwist(const Human* human, SkeletonPose* local, SkeletonPose* scratch, uint32_t lowerBone,
                           uint32_t endBone, int32_t iterations, float toleranceDegrees)
{
    typedef typename Path::V V;
    const int32_t a = human->m_HumanBoneIndex[lowerBone], b = human->m_HumanBoneIndex[endBone];
    const Axes* axesA = HumanNodeAxes(human, a);
    const Axes* axesB = HumanNodeAxes(human, b);
    // Euler-angle joints have no twist axis to measure about.
    if (iterations < 1 || axesA == nullptr || axesB == nullptr || axesA->m_Type == 3 || axesB->m_Type == 3)
        return;
    const Skeleton* skeleton = human->m_Skeleton.Get();
    const V axis = Path::Rotate(Path::Load(axesA->m_PostQ), Path::Set(1.0f, 0.0f, 0.0f, 0.0f));
    const V toRest = Path::QuatMul(Path::Load(axesB->m_PostQ), Path::QuatConj(Path::Load(axesB->m_PreQ)));
    for (int32_t i = 0; i < iterations; ++i)
    {
        float4& qA = local->m_X[(uint32_t)a].q;
        float4& qB = local->m_X[(uint32_t)b].q;
        const V m = Path::QuatMul(Path::Load(qB), toRest);
        const float p = Path::Dot3(axis, m);
        const float degrees = TwistDegrees(p, Path::W(m));
        if (degrees < toleranceDegrees || (i >= 2 && degrees > 360.0f))
            return;
        const V twist = Path::NormalizeSafe(Path::WithW(Path::Scale(axis, p), Path::W(m)));
        // The twist goes on the right of a and its inverse on the left of b, so qA * qB is
        // unchanged when b is a's direct child. Along a unit axis b is left with (w p - p w) / n =
        // 0, so a following step measures almost nothing.
        Path::Store(Path::QuatMul(Path::Load(qA), twist), qA);
        Path::Store(Path::QuatMul(Path::QuatConj(twist), Path::Load(qB)), qB);
        RotationsBelowParent(skeleton, local, scratch, b, a);
    }
}

template void HumanTransferEndTwist<math::SimdPath>(const Human*, SkeletonPose*, SkeletonPose*, uint32_t, uint32_t,
                                                   int32_t, float);
template void HumanTransferEndTwist<math::ScalarPath>(const Human*, SkeletonPose*, SkeletonPose*, uint32_t, uint32_t,
                                                     int32_t, float);
} // namespace kestrane
