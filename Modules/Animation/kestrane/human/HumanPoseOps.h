#pragma once
// Whole human poses: initialising, copying (plain and through a mask), masking, the weighted sum of mixers and
// blend trees, the layers' override and additive blends, composition, difference and scaling for additive
// reference poses, and left-right mirroring. The transforms of a pose are its root and the four goals' m_X;
// its value arrays the 55 body muscles, both hands' 20 finger muscles and the 21 translations (all four
// components). Mask-driven operations never touch look-at, goal weights and hints, or the hands' grab
// transforms and trailing values. In place, in four-float vector arithmetic, without allocation.

#include "Modules/Animation/kestrane/human/HumanPose.h"
#include "Modules/Animation/kestrane/human/HumanTables.h"

namespace kestrane
{
void HumanPoseInit(HumanPose& pose);
// Transforms to identity, look-at and every value array to 0; goal weights, hints and the hands' grab parts
// keep theirs.
void HumanPoseReset(HumanPose& pose);
// skipRootAndGoals (bit 0) leaves the root, look-at and goals alone.
void HumanPoseCopy(HumanPose& destination, const HumanPose& source, uint32_t skipRootAndGoals = 0);
void HumanPoseCopyMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask);
void HumanPoseApplyMask(HumanPose& pose, const HumanPoseMask& mask);

void HumanPoseClearForAccumulation(HumanPose& pose);
void HumanPoseAccumulate(HumanPose& accumulator, const HumanPose& source, float weight);
// The identity rotation fills the weight (1 - total) that the summed poses left.
void HumanPoseFinishAccumulation(HumanPose& accumulator, const float* totalWeight);

// Nothing unless weight > 0; at 1 or more the masked parts are copied.
void HumanPoseBlend(HumanPose& pose, const HumanPose& other, const HumanPoseMask& mask, float weight);
void HumanPoseAddAdditive(HumanPose& pose, const HumanPose& other, const HumanPoseMask& mask, float weight);
// a, then b relative to it.
void HumanPoseAdd(HumanPose& destination, const HumanPose& a, const HumanPose& b);
// a relative to b.
void HumanPoseSub(HumanPose& destination, const HumanPose& a, const HumanPose& b);
void HumanPoseScale(HumanPose& destination, const HumanPose& source, float weight);
void HumanPoseMirror(HumanPose& pose);
} // namespace kestrane
