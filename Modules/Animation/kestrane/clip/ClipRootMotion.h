#pragma once
// A clip's motion between two sampled times, from its motion curves, else its root curves (with the import
// settings' heading, offsets and baking), else the root transforms of a generic rig's root-motion bone; loops
// add whole cycles, humanoid clips can be mirrored and report their feet. Then the clip's human pose at the
// current time in the space that remains once the motion has been taken out.

#include "Modules/Animation/kestrane/clip/ClipMuscle.h"
#include "Modules/Animation/kestrane/clip/ClipRootValues.h"
#include "Modules/Animation/kestrane/motion/RootMotionOutput.h"

#include <cstdint>

namespace kestrane
{
// The reference transforms with which a clip playable rewrites the root values of its pose.
struct ClipMotionFrames
{
    // The current motion transform, relative to the start one when the input asks for it.
    xform relativeX;
    // The root relative to the current motion transform: what stays in the pose.
    xform bodyX;
    xform currentX;
    xform stopX;
    xform startX;
    bool hasPosition = false;
    bool hasRotation = false;
};

// Option bit 0: consult only the root transforms, not the curves. Bits 8 to 15: the loop flag.
constexpr uint32_t kClipMotionRootXformsOnly = 1u;
constexpr uint32_t kClipMotionLoopShift = 8;

// A rotation's twist about the vertical axis; the identity when it has none.
float4 HeadingRotation(const float4& q);
// The rotation of the given degrees about the vertical axis.
float4 VerticalRotation(float degrees);

void ClipRootXformsInit(ClipRootXforms& xforms);
// The identity composed n times with x on the right; the identity for n <= 0.
xform XformPower(const xform& x, int32_t n);
// X after n whole cycles of the motion from start to stop, walked backwards when n and the speed disagree.
xform AddLoopCycles(const xform& x, const xform& start, const xform& stop, int32_t n, float speed);
void ApplyMotionOffsetAndBake(xform& x, const float3& translationOffset, const float4& rotationOffset,
                              const xform& reference, bool bakeOrientation, bool bakeY, bool bakeXZ);

// previousValues and currentValues are the clip's sampled buffers at the input's two times (the same buffer
// twice when only one was sampled); rootXforms may be null.
void EvaluateClipRootMotion(const ClipMuscleConstant& constant, const ClipTimeInput& input, const float* previousValues,
                            const float* currentValues, const ClipRootXforms* rootXforms, RootMotionOutput& output,
                            ClipMotionFrames& frames, bool human, uint32_t options);

void EvaluateClipHumanPose(const ClipMuscleConstant& constant, const ClipTimeInput& input, const float* values,
                           const ClipMotionFrames& frames, HumanPose& pose, bool loop);
} // namespace kestrane
