#pragma once
// The root transform of a clip at its sampled times and at its start and stop (from the clip's deltas), and
// the re-expression of a generic rig's root-motion bone under a new root once root motion is taken out.

#include "Modules/Animation/kestrane/clip/ClipValues.h"
#include "Modules/Animation/kestrane/math/xform.h"

#include <cstdint>

namespace kestrane
{
struct AvatarConstant;

struct ClipRootXforms
{
    xform previous;
    xform current;
    xform stop;
    xform start;
    bool hasPosition = false;
    bool hasRotation = false;
};

// previous from the first buffer, current from the second, start and stop from the deltas. Without a position
// curve the translations are zero; without rotation curves the rotations are the identity; scales are 1.
void GetClipRootXforms(int32_t positionIndex, int32_t rotationIndex, const ClipMuscleConstant& constant,
                       const ClipOutputBuffer& first, const ClipOutputBuffer& second, const ClipValueIndexMap& map,
                       ClipRootXforms& output);

// The root's start, stop and reference transforms from the deltas; the reference is the start where the clip
// has no reference pose. A kind without an index, a set source-mask entry or a curve is the identity's.
void GetClipRootDeltaXforms(int32_t positionIndex, int32_t rotationIndex, int32_t scaleIndex,
                            const ClipMuscleConstant& constant, const ClipValueIndexMap& map,
                            const ValueArrayMask* sourceMask, xform& start, xform& stop, xform& reference);

// The root-motion bone's chain of the value array re-expressed under root X: the bone's ancestors take their
// default-pose values, the bone the local transform that keeps its animated placement relative to X. local
// and global are work poses of the root-motion skeleton's size, local holding the identity at node 0.
void RebaseRootMotionBone(const AvatarConstant& avatar, const SkeletonNodeBinding* bindings, const xform& X,
                          ValueArray& values, SkeletonPose& local, SkeletonPose& global);

// Each bound component of the pose's nodes into the value array.
void StorePoseToValues(const Skeleton& skeleton, const SkeletonPose& pose, const SkeletonNodeBinding* bindings,
                       ValueArray& values);
} // namespace kestrane
