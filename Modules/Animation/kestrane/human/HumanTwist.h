#pragma once
// Twist along the limbs of a human skeleton's local pose (rotations only): each of the eight limb pairs keeps
// a fraction of the parent's own twist and the child absorbs the rest, so that the child's orientation stays;
// and after a hand or foot was turned to its goal, its twist is handed to the forearm or lower leg. The
// scratch pose is a pose of the same size whose rotations are overwritten.

#include "Modules/Animation/kestrane/math/VectorPath.h"

#include <cstdint>

namespace kestrane
{
struct Human;
struct SkeletonPose;

// The forearms, arms, legs and upper legs, each keeping the human's twist setting of its parent.
void HumanTwistSolve(const Human* human, SkeletonPose* local, SkeletonPose* scratch);
// The parent bone keeps the first component of kept of its twist muscle.
void HumanTwistBone(const Human* human, SkeletonPose* local, SkeletonPose* scratch, uint32_t parentBone,
                    uint32_t childBone, const float4* kept);
// The end bone's twist about the lower bone's axis moved into the lower bone, in up to iterations steps,
// stopping below tolerance degrees. Bones whose axes are Euler angles move nothing.
template <class Path = math::SimdPath>
void HumanTransferEndTwist(const Human* human, SkeletonPose* local, SkeletonPose* scratch, uint32_t lowerBone,
                           uint32_t endBone, int32_t iterations, float toleranceDegrees);
} // namespace kestrane
