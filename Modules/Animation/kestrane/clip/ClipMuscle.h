#pragma once
// A clip read in muscle terms: the clip time of a playable's normalised time with loops, cycle offset and
// reverse play; transforms and whole human poses assembled from sampled floats, from the clip's start and
// stop values or from its reference pose through the clip's table of muscle curve indices; and whether the
// clip animates the motion transform, the root or the human.

#include "Modules/Animation/kestrane/clip/ClipMuscleConstant.h"
#include "Modules/Animation/kestrane/memory/RuntimeBaseAllocator.h"

#include <cstdint>

namespace kestrane
{
// The timing a clip playable passes for one evaluation. Times are normalised (1 = one clip length); of the
// speed only sign and magnitude count; a sample rate of 0 or below does not snap.
struct ClipTimeInput
{
    float time = 0.0f;
    float previousTime = 0.0f;
    float speed = 1.0f;
    bool mirror = false;
    float cycleOffset = 0.0f;
    bool accumulateCycles = false;
    bool relativeToStart = false;
    float sampleRate = 0.0f;
};

// First muscle curve indices of the transforms.
constexpr int32_t kMotionCurveIndex = 0;
constexpr int32_t kRootCurveIndex = 7;
constexpr int32_t kGoalCurveIndex = 14;
constexpr int32_t kCurvesPerTransform = 7;

// A constant for a built clip, with its settings at their neutral values and one zeroed delta per curve.
ClipMuscleConstant* CreateClipMuscleConstant(Clip* clip, RuntimeBaseAllocator& allocator);

// The clip time in seconds; normalizedTime and cycles (the whole part, with its sign) come back beside it.
float ComputeClipTime(bool loop, float& normalizedTime, float& cycles, bool negativeTime, float time, float startTime,
                      float stopTime, float cycleOffset, float speed, float sampleRate);

// A missing position or rotation component is 0, a missing w 1; the rotation is normalised, to the identity
// when all four values are 0. Scales are 1.
xform GetMotionXFromValues(const ClipMuscleConstant& constant, const float* values, int32_t firstIndex);
xform GetStartX(const ClipMuscleConstant& constant, int32_t firstIndex);
xform GetStopX(const ClipMuscleConstant& constant, int32_t firstIndex);

// Root, goal transforms (not their scales), muscles, fingers and translations; everything else is left as
// the caller initialised it.
void HumanPoseFromValues(const ClipMuscleConstant& constant, const float* values, HumanPose& pose);
void HumanPoseFromStartValues(const ClipMuscleConstant& constant, const ValueDelta* deltas, HumanPose& pose);
void HumanPoseFromReferencePose(const ClipMuscleConstant& constant, const float* referencePose, HumanPose& pose);

bool HasMotionCurves(const ClipMuscleConstant& constant);
bool HasRootCurves(const ClipMuscleConstant& constant);
bool HasHumanCurves(const ClipMuscleConstant& constant);
uint32_t GetClipCurveCount(const ClipMuscleConstant& constant);
} // namespace kestrane
