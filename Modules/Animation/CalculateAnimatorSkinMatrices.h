#pragma once
// Skin matrices of a renderer whose bones are nodes of an Animator's skeleton rather than transforms: the
// job reads the skeleton's global pose (this frame's written pose, or the avatar's default pose placed at
// the Animator) and writes one matrix per skin bone, in world space or relative to the root bone with the
// mesh's bind poses. It runs on a worker after the Animator's own jobs.

#include "Runtime/Math/Quaternion.h"

#include <cstdint>

struct AnimatorSkinningJobData;
namespace kestrane
{
struct float4x4;
struct SkeletonMatrixPose;
} // namespace kestrane

// The global matrices skinning reads, one per skeleton node, and the root bone's global rotation.
struct AnimatorSkinningPose
{
    const kestrane::float4x4* global = nullptr;
    uint32_t count = 0;
    Quaternionf rootRotation = Quaternionf::identity();
    // Made in job memory when the Animator did not write its pose this frame.
    kestrane::SkeletonMatrixPose* temporary = nullptr;
};

// The published job: fills data->output, then frees the record when freeWhenDone is set.
void CalculateAnimatorSkinMatrices(AnimatorSkinningJobData* data);
