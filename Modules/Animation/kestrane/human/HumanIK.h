#pragma once
// The IK pass over a human skeleton after retargeting: the body, neck, head and eyes turn toward the pose's
// look-at target with its four weights (clamp, body, head, eyes), each goal with a position weight pulls its
// hand or foot with stretch and a knee or elbow hint, and each goal with a rotation weight turns its hand or
// foot and hands the twist to the forearm or lower leg. The global pose must be current on entry; only the
// chains touched are recomputed, and nothing is allocated.

#include "Modules/Animation/kestrane/human/HumanPose.h"
#include "Modules/Animation/kestrane/math/VectorPath.h"

#include <cstdint>

namespace kestrane
{
struct Human;
struct SkeletonPose;

template <class Path = math::SimdPath>
void HumanIKSolve(const Human* human, const HumanPose& pose, SkeletonPose* local, SkeletonPose* global,
                  SkeletonPose* scratch);
// The part (first component of weight) of the turn that makes the eye at eye, looking along -axis in the frame
// eyeRotation, look at target, as a rotation about the aimed bone's position.
template <class Path = math::SimdPath>
float4 HumanLookAtRotation(const xform& aimed, const float4& eye, const float4& eyeRotation, const float4& axis,
                           const float4& target, const float4& weight);
// The goal's end bone given its wanted rotation without axes; its twist goes on to the lower bone.
template <class Path = math::SimdPath>
void HumanSetGoalEndRotation(const Human* human, const float4& rotation, uint32_t goal, SkeletonPose* local,
                             SkeletonPose* global, SkeletonPose* scratch);
// Elbows hint at themselves; knees at a quarter of the human scale ahead of the knee, against the foot's y axis.
template <class Path = math::SimdPath>
float4 HumanGoalHintPosition(const Human* human, const SkeletonPose* global, uint32_t goal);
} // namespace kestrane
