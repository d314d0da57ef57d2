/*
 * Turns the human poses and root motion of an evaluation into a pose of the avatar's own skeleton,
 * with foot stabilisation and IK on the way. UpdateFeetPivot corrects the root motion and leaves
 * the avatar's current transform in the work poses, where the foot goals read it. PrepareHumanIK
 * then builds the local human pose and clears the IK weights, ApplyHumanIK solves for the weights
 * set since then, and WriteHumanPoseToAvatarPose carries the result over. AvatarFrameState links
 * one evaluation to the next through the avatar transform, the feet and the pivot. Missing poses,
 * or a human that lacks a required part, make a step do nothing.
 */
#include "Modules/Animation/kestrane/avatar/AvatarIK.h"

#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Modules/Animation/kestrane/human/Human.h"
#include "Modules/Animation/kestrane/human/HumanIK.h"
#include "Modules/Animation/kestrane/human/HumanPoseOps.h"
#include "Modules/Animation/kestrane/human/HumanRetarget.h"
#include "Modules/Animation/kestrane/human/HumanTwist.h"
#include "Modules/Animation/kestrane/motion/RootMotionOutput.h"
#include "Modules/Animation/kestrane/skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>

namespace kestrane
{
namespace
{
typedef math::SimdPath P;
typedef P::V V;

const float kPi = 3.14159265f;

// A human with a skeleton of nodes, its bind pose and every bone a humanoid has; a loaded block may lack any.
const Human* HumanWithSkeleton(const AvatarConstant& avatar)
{
    const Human* human = avatar.m_Human.Get();
    if (human == nullptr || human->m_Skeleton.IsNull() || human->m_Skeleton->m_Count == 0 ||
        human->m_SkeletonPose.IsNull())
        return nullptr;
    // A negative index marks a bone the rig does not have. Rejecting the human here spares the
    // retarget, twist and IK calls below from testing each required bone.
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
        if (HumanBoneIsRequired(bone) && human->m_HumanBoneIndex[bone] < 0)
            return nullptr;
    return human;
}

// CreateHumanWorkPoses returns a record with null poses for an avatar without a human skeleton, so
// having the record is not enough.
bool HasWorkPoses(const HumanWorkPoses& work)
{
    return work.m_LocalPose != nullptr && work.m_GlobalPose != nullptr && work.m_WorkPose != nullptr;
}

// In this code pose 0 is the body that gets converted, pose 1 the source of the muscles or of the
// whole pose, and pose 2 holds the IK goals and weights.
bool HasHumanPoses(const AvatarOutputPoses& output)
{
    return output.m_HumanPose[0] != nullptr && output.m_HumanPose[1] != nullptr && output.m_HumanPose[2] != nullptr;
}

// The transform moved by the delta with its translation in units of scale.
void MoveBy(const xform& from, const xform& delta, float scale, xform& result)
{
    xform scaled = delta;
    P::Store(P::Scale(P::Load(delta.t), scale), scaled.t);
    math::XformMulOn<P>(from, scaled, result);
}

// Where the foot was at the start of the interval, in the previous motion space; no part along an axis whose
// scale vanishes.
V FootStart(const xform& delta, const xform& foot, const xform& footDelta)
{
    xform moved;
    math::XformMulOn<P>(delta, foot, moved);
    // This is the translation of the inverse of footDelta. With no rotation, a foot now at z 1.0
    // that moved by 0.1 gives -0.1 here and a start of 0.9.
    const V back = P::Rotate(P::QuatConj(P::Load(footDelta.q)), P::Neg(P::Xyz(P::Load(footDelta.t))));
    V added = P::Rotate(P::QuatMul(P::Load(delta.q), P::Load(foot.q)), back);
    // Clearing the sign bit gives the absolute scale, so a mirrored axis counts as well. The
    // comparison below yields a mask of all ones or all zeros for each axis.
    const V scale = _mm_andnot_ps(_mm_set1_ps(-0.0f), P::Mul(P::Load(foot.s), P::Load(delta.s)));
    added = _mm_and_ps(added, _mm_cmpge_ps(scale, _mm_set1_ps(1e-9f)));
    return P::Add(P::Xyz(P::Load(moved.t)), P::Xyz(added));
}

float Length3(const float3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// 2 (atan(x / w), atan(y / w), atan(z / w)), w held away from 0.
float4 AngleVector(const float4& r)
{
    // A quarter turn about x has x and w both near 0.7071, which gives 2 atan(1), about 1.5708.
    const float w = std::fabs(r.w) < 1e-6f ? 1e-6f : r.w;
    return float4(2.0f * atanf(r.x / w), 2.0f * atanf(r.y / w), 2.0f * atanf(r.z / w), 0.0f);
}

// The allowed speed: none up to low, doubled above high.
float AllowedSpeed(float speed, float low, float high)
{
    // With low 0.1 and high 1.0, a speed of 0.05 gives 0, 0.5 gives 0.5 and 1.5 gives 3.0. The
    // zero band is what holds a nearly still foot in place.
    if (speed <= low)
        return 0.0f;
    return speed > high ? 2.0f * speed : speed;
}

// v scaled so that it moves at most allowed per second.
V LimitBySpeed(V v, float length, float allowed, float deltaTime)
{
    // Both length and deltaTime must be above 0, which ComputeFootGoal checks before it calls. A
    // length of 0.02 in 0.01 s is a speed of 2; with 0.5 allowed the vector is scaled by 0.25 to
    // 0.005.
    const float speed = length / deltaTime;
    return P::Scale(v, std::min(allowed, speed) / speed);
}

float WrapAngle(float e)
{
    // Brings an angle into the range from -pi to pi, working on the absolute value and mirroring
    // the result for negative input. For 4, a is 7.1416; taking off one full turn and pi leaves
    // -2.2832, the same direction as 4. For -4 the result is 2.2832.
    const float a = std::fabs(e) + kPi;
    const float wrapped = a - 2.0f * kPi * std::trunc(a / (2.0f * kPi)) - kPi;
    return e < 0.0f ? -wrapped : wrapped;
}

// The inverse of AngleVector: the tangents of the half angles with w 1, normalised, give the
// rotation back. The limit lies just under pi / 2, so the tangent stays finite for a half turn.
V AngleVectorToRotation(const float4& angles)
{
    const float limit = 1.5707954f;
    const auto half = [limit](float e) { return std::min(std::max(0.5f * WrapAngle(e), -limit), limit); };
    const float4 tangents = P::Stored(P::Tan(P::Set(half(angles.x), half(angles.y), half(angles.z), 0.0f)));
    return P::NormalizeSafe(P::Set(tangents.x, tangents.y, tangents.z, 1.0f));
}

// Only the weights go to 0; goal transforms and hint positions keep their values.
void ClearIKWeights(HumanPose& pose)
{
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_WeightT = 0.0f;
        goal.m_WeightR = 0.0f;
        goal.m_HintWeightT = 0.0f;
    }
    pose.m_LookAtWeight = float4(0.0f, 0.0f, 0.0f, 0.0f);
}

bool AsksForIK(const HumanPose& pose)
{
    const float4& look = pose.m_LookAtWeight;
    if (look.x > 0.0f || look.y > 0.0f || look.z > 0.0f || look.w > 0.0f)
        return true;
    for (const HumanGoal& goal : pose.m_GoalArray)
        if (goal.m_WeightT > 0.0f || goal.m_WeightR > 0.0f || goal.m_HintWeightT > 0.0f)
            return true;
    return false;
}
} // namespace

// Shifts the root motion so that a point between the feet, the pivot, stays where the last
// evaluation left it. The result goes to work.m_AvatarX while state.m_AvatarX keeps the previous
// transform, since ComputeFootGoal needs both to measure the avatar's speed.
void UpdateFeetPivot(const AvatarConstant& avatar, const AvatarEvaluationInput& input, AvatarFrameState& state,
                     HumanWorkPoses& work, AvatarOutputPoses& output)
{
    const Human* human = HumanWithSkeleton(avatar);
    if (human == nullptr || output.m_Motion == nullptr)
        return;
    RootMotionOutput& motion = *output.m_Motion;
    xform delta = GetDeltaX(motion);
    // On the first evaluation state.m_Pivot holds nothing to compare with, so the motion is taken
    // as it is.
    if (!state.m_FirstEvaluation)
    {
        const V left = FootStart(delta, motion.leftFootX, motion.leftFootDeltaX);
        const V right = FootStart(delta, motion.rightFootX, motion.rightFootDeltaX);
        // m_PivotWeight is still the weight that state.m_Pivot was computed with. Updating it
        // before this point would show up as a drift that never took place.
        const V pivot = P::Add(left, P::Scale(P::Sub(right, left), state.m_PivotWeight));
        const float4 drift = P::Stored(P::Sub(P::Xyz(P::Load(state.m_Pivot)), pivot));
        const float k = input.m_FeetPivotFactor * motion.horizontalMotionWeight;
        // Only x and z are corrected, so the pivot never changes the avatar's height.
        const V correction = P::Rotate(P::Load(delta.q), P::Mul(P::Load(delta.s), P::Set(drift.x * k, 0.0f, drift.z * k, 0.0f)));
        P::Store(P::Add(P::Load(delta.t), correction), delta.t);
        // Writing the position back lets AdvanceAvatarTransform, which reads the delta from the
        // motion again, apply the same correction.
        SetDeltaPosition(motion, float4(delta.t.x, delta.t.y, delta.t.z, delta.t.w));
    }
    if (motion.deltaTime != 0.0f)
    {
        const float a = Length3(motion.leftFootDeltaX.t), b = Length3(motion.rightFootDeltaX.t);
        // The pivot leans towards the foot that moved less. If the left foot moved 0.3 and the
        // right 0.1, a / (a + b) is 0.75 and lean 0.25, so at full horizontal motion weight the
        // pivot lies three quarters of the way to the right foot. Two still feet give the middle.
        const float lean = a + b > 0.0f ? std::min(std::max(a / (a + b), 0.0f), 1.0f) - 0.5f : 0.0f;
        state.m_PivotWeight = 0.5f + motion.horizontalMotionWeight * lean;
    }
    const V leftT = P::Load(motion.leftFootX.t);
    // Taken from the feet as they are now, with the new weight, for the next evaluation to compare
    // against.
    P::Store(P::Add(leftT, P::Scale(P::Sub(P::Load(motion.rightFootX.t), leftT), state.m_PivotWeight)), state.m_Pivot);
    MoveBy(state.m_AvatarX, delta, human->m_Scale, work.m_AvatarX);
}

void AdvanceAvatarTransform(const AvatarConstant& avatar, const AvatarEvaluationInput&, AvatarOutputPoses& output,
                            AvatarFrameState& state)
{
    if (output.m_Motion == nullptr)
        return;
    const Human* human = HumanWithSkeleton(avatar);
    // MoveBy takes its input and result by reference; the copy keeps it from reading the transform
    // it is writing.
    const xform from = state.m_AvatarX;
    // A rig without a usable human has no scale of its own, so its motion is applied unscaled.
    MoveBy(from, GetDeltaX(*output.m_Motion), human != nullptr ? human->m_Scale : 1.0f, state.m_AvatarX);
}

void PrepareHumanIK(const AvatarConstant& avatar, const AvatarEvaluationInput& input, AvatarOutputPoses& output,
                    AvatarFrameState& state, HumanWorkPoses& work, bool wholePose)
{
    const Human* human = HumanWithSkeleton(avatar);
    if (human == nullptr || !HasWorkPoses(work) || !HasHumanPoses(output))
        return;
    HumanPose& body = *output.m_HumanPose[0];
    HumanPose& ik = *output.m_HumanPose[2];
    // With wholePose, pose 1 replaces the body in pose 0 and is converted alone. Otherwise the
    // body stays and a local copy of pose 1 supplies the muscles, which leaves pose 1 as it was.
    if (wholePose)
    {
        HumanPoseCopy(body, *output.m_HumanPose[1]);
        HumanPoseToSkeletonPose(human, body, nullptr, state.m_AvatarX, ik, work.m_LocalPose, work.m_GlobalPose);
    }
    else
    {
        HumanPose muscles;
        HumanPoseCopy(muscles, *output.m_HumanPose[1]);
        HumanPoseToSkeletonPose(human, body, &muscles, state.m_AvatarX, ik, work.m_LocalPose, work.m_GlobalPose);
    }
    // This has to come before the foot goals, which set their weights to 1. Any other weight must
    // likewise be set after this call and before ApplyHumanIK.
    ClearIKWeights(ik);
    if (input.m_ComputeFootGoals)
    {
        ComputeFootGoal(1, avatar, input, state, work, output);
        ComputeFootGoal(0, avatar, input, state, work, output);
    }
}

// Side 1 is the left foot and any other value the right. The goal gets full weight even without
// stabilisation; with it, the goal may leave the foot's stored transform only as fast as the
// avatar and the foot are moving.
void ComputeFootGoal(int32_t side, const AvatarConstant& avatar, const AvatarEvaluationInput& input,
                     AvatarFrameState& state, HumanWorkPoses& work, AvatarOutputPoses& output)
{
    const Human* human = HumanWithSkeleton(avatar);
    if (human == nullptr || output.m_HumanPose[2] == nullptr || output.m_Motion == nullptr)
        return;
    const bool left = side == 1;
    HumanGoal& goal = output.m_HumanPose[2]->m_GoalArray[left ? kLeftFootGoal : kRightFootGoal];
    xform& stored = left ? state.m_LeftFootX : state.m_RightFootX;
    const RootMotionOutput& motion = *output.m_Motion;
    const float footSpeed = left ? motion.leftFootSpeed : motion.rightFootSpeed;
    const float footTurnSpeed = left ? motion.leftFootAngularSpeed : motion.rightFootAngularSpeed;
    const xform& previous = state.m_AvatarX;
    const xform& current = work.m_AvatarX;
    const float dt = input.m_DeltaTime;
    goal.m_WeightT = 1.0f;
    goal.m_WeightR = 1.0f;

    // A frame of no time gives no speed to measure the feet against: the goal stays where the pose puts it.
    if (input.m_StabilizeFeet && !state.m_FirstEvaluation && dt > 0.0f)
    {
        const V storedQ = P::Load(stored.q), inverse = P::QuatConj(storedQ);
        // The offset and turn from the stored foot to the wanted goal, both in the stored foot's
        // own frame.
        V offset = P::Rotate(inverse, P::Xyz(P::Sub(P::Load(goal.m_X.t), P::Load(stored.t))));
        const float4 turn = P::Stored(P::QuatMul(inverse, P::Load(goal.m_X.q)));
        const V avatarInverse = P::QuatConj(P::Load(previous.q));

        const float offsetLength = P::Length3(offset);
        if (offsetLength > 0.0f)
        {
            const float avatarSpeed =
                P::Length3(P::Rotate(avatarInverse, P::Xyz(P::Sub(P::Load(current.t), P::Load(previous.t))))) / dt;
            // If avatar and foot speed add up to 0.05, nothing is allowed and the foot stays
            // planted. At 0.5 with a delta time of 0.02 it may move up to 0.01.
            offset = LimitBySpeed(offset, offsetLength, AllowedSpeed(avatarSpeed + footSpeed, 0.1f, 1.0f), dt);
        }
        V settled = P::Load(turn);
        const float4 angles = AngleVector(turn);
        const float angleLength = Length3(float3(angles.x, angles.y, angles.z));
        if (angleLength > 0.0f)
        {
            const float4 avatarAngles = AngleVector(P::Stored(P::QuatMul(avatarInverse, P::Load(current.q))));
            const float avatarTurnSpeed = Length3(float3(avatarAngles.x, avatarAngles.y, avatarAngles.z)) / dt;
            // The turning limits are 10 and 100 degrees per second, given in radians.
            const float allowed = AllowedSpeed(avatarTurnSpeed + footTurnSpeed, 0.17453292f, 1.7453293f);
            settled = AngleVectorToRotation(P::Stored(LimitBySpeed(P::Load(angles), angleLength, allowed, dt)));
        }
        P::Store(P::Add(P::Load(stored.t), P::Rotate(storedQ, P::Mul(P::Load(stored.s), offset))), stored.t);
        P::Store(P::QuatMul(storedQ, settled), stored.q);
        // The goal takes over the limited transform, so the next frame continues from where the
        // foot really was and not from where the animation wanted it.
        goal.m_X = stored;
    }

    // Feet spacing moves the goal sideways in its own frame, on the ground plane only.
    const float k = (left ? -1.0f : 1.0f) * human->m_Scale * human->m_FeetSpacing;
    // With scale and spacing giving 0.1, the left goal moves by -0.1 along its own z axis and the
    // right by 0.1. Clearing y after the rotation keeps a tilted foot from being raised or
    // lowered.
    float4 sideways = P::Stored(P::Rotate(P::Load(goal.m_X.q), P::Set(0.0f, 0.0f, k, 0.0f)));
    sideways.y = 0.0f;
    P::Store(P::Add(P::Load(goal.m_X.t), P::Mul(P::Load(previous.s), P::Load(sideways))), goal.m_X.t);
}

void ApplyHumanIK(const AvatarConstant& avatar, const AvatarEvaluationInput&, AvatarOutputPoses& output,
                  AvatarFrameState& state, HumanWorkPoses& work, bool computeHints)
{
    const Human* human = HumanWithSkeleton(avatar);
    if (human == nullptr || !HasWorkPoses(work) || output.m_HumanPose[2] == nullptr)
        return;
    HumanPose& ik = *output.m_HumanPose[2];
    const bool active = AsksForIK(ik);
    // The solve and the later write to the avatar both start from the local pose, so the root has
    // to be in place even when no IK is asked for.
    work.m_LocalPose->m_X[0] = ik.m_RootX;
    if (active || computeHints)
    {
        LocalToGlobalPose(human->m_Skeleton.Get(), work.m_LocalPose, work.m_GlobalPose);
        if (computeHints)
            for (uint32_t g = 0; g < kHumanGoalCount; ++g)
            {
                // Hints come from the pose before the solve, so limbs bend the way the animation
                // has them. They replace any hint positions set earlier.
                const float4 hint = HumanGoalHintPosition(human, work.m_GlobalPose, g);
                ik.m_GoalArray[g].m_HintT = float3(hint.x, hint.y, hint.z, hint.w);
            }
        if (active)
            HumanIKSolve(human, ik, work.m_LocalPose, work.m_GlobalPose, work.m_WorkPose);
    }
    // The goals are kept even if nothing was solved, because the next ComputeFootGoal measures its
    // offset from them.
    state.m_LeftFootX = ik.m_GoalArray[kLeftFootGoal].m_X;
    state.m_RightFootX = ik.m_GoalArray[kRightFootGoal].m_X;
    // With the weights cleared, a request lasts for one call and a repeated call does not solve
    // again.
    ClearIKWeights(ik);
}

// Returns false, with the output pose untouched, when the rig or the poses lack something needed;
// true means the avatar pose has been written.
bool WriteHumanPoseToAvatarPose(const AvatarConstant& avatar, const AvatarEvaluationInput&, AvatarOutputPoses& output,
                                AvatarFrameState& state, HumanWorkPoses& work)
{
    const Human* human = HumanWithSkeleton(avatar);
    SkeletonPose* avatarPose = output.m_SkeletonPose;
    const Skeleton* avatarSkeleton = avatar.m_AvatarSkeleton.Get();
    if (human == nullptr || !HasWorkPoses(work) || avatarPose == nullptr || avatarSkeleton == nullptr ||
        avatar.m_AvatarSkeletonPose.IsNull() || avatarPose->m_Count == 0)
        return false;
    const Skeleton* humanSkeleton = human->m_Skeleton.Get();
    SkeletonPose* humanPose = work.m_GlobalPose;
    // m_GlobalPose serves as scratch space and holds local transforms from here on. The twist
    // solve works on this copy, so m_LocalPose remains as the IK left it.
    CopyPose(work.m_LocalPose, humanPose);
    HumanTwistSolve(human, humanPose, work.m_WorkPose);

    // Starting from the avatar's own pose gives every node without a human counterpart a defined
    // transform.
    CopyPose(avatar.m_AvatarSkeletonPose.Get(), avatarPose);
    avatarPose->m_X[0] = state.m_AvatarX;
    const int32_t* map = avatar.m_HumanSkeletonIndexArray.Get();
    // The smaller count keeps the map from reaching past the nodes of the human pose.
    const uint32_t mapCount = std::min(avatar.m_HumanSkeletonIndexCount, humanSkeleton->m_Count);
    const int32_t carrier = mapCount > 0 ? map[0] : -1;
    // The hips go from below the body transform to below the avatar node that carries the human root.
    if (carrier >= 0 && (uint32_t)carrier < avatarPose->m_Count && humanSkeleton->m_Count > 1)
    {
        LocalToGlobalChain(humanSkeleton, humanPose, humanPose, 1, 1);
        LocalToGlobalChain(avatarSkeleton, avatarPose, avatarPose, carrier, 0);
        // The human root takes the carrier's global transform while both chains are global, so
        // converting back makes the hips local to the carrier. The avatar chain is restored first
        // because the copy below expects local transforms.
        humanPose->m_X[0] = avatarPose->m_X[(uint32_t)carrier];
        GlobalToLocalChain(avatarSkeleton, avatarPose, avatarPose, carrier, 0);
        GlobalToLocalChain(humanSkeleton, humanPose, humanPose, 1, 1);
        // Node 0 maps to the carrier, so giving it the carrier's local transform makes the copy
        // below leave the carrier unchanged.
        humanPose->m_X[0] = avatarPose->m_X[(uint32_t)carrier];
    }
    CopyPoseByIndexMap(humanPose, avatarPose, mapCount, map);
    return true;
}
} // namespace kestrane
