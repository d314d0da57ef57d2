#pragma once
// The per-frame humanoid steps an Animator runs around its scripts' IK callback: root motion moves the avatar
// transform and keeps the feet pivot under the planted foot; the blended human pose is retargeted onto the
// human skeleton; the foot goals are prepared (weights, stabilisation against the previous frame's feet, feet
// spacing); after the callback the IK is solved and the feet kept for the next frame; the human skeleton pose
// is then written into the avatar pose. Only avatars whose human has a skeleton with nodes take part: for any
// other avatar every step but the avatar transform's advance returns at once.

#include "Modules/Animation/kestrane/avatar/AvatarEvaluation.h"

namespace kestrane
{
struct AvatarConstant;

// The pivot drift taken out of the root motion, the new pivot weight and pivot, and the current avatar
// transform in the work poses.
void UpdateFeetPivot(const AvatarConstant& avatar, const AvatarEvaluationInput& input, AvatarFrameState& state,
                     HumanWorkPoses& work, AvatarOutputPoses& output);
// The previous frame's avatar transform moved on by the frame's root motion.
void AdvanceAvatarTransform(const AvatarConstant& avatar, const AvatarEvaluationInput& input,
                            AvatarOutputPoses& output, AvatarFrameState& state);
// Retargeting into the work poses, the IK pose's weights cleared, and the foot goals when the input asks.
void PrepareHumanIK(const AvatarConstant& avatar, const AvatarEvaluationInput& input, AvatarOutputPoses& output,
                    AvatarFrameState& state, HumanWorkPoses& work, bool wholePose);
// One foot goal of the IK pose: side 1 the left foot, 0 the right.
void ComputeFootGoal(int32_t side, const AvatarConstant& avatar, const AvatarEvaluationInput& input,
                     AvatarFrameState& state, HumanWorkPoses& work, AvatarOutputPoses& output);
// The hints (with computeHints), the IK solve when something asks for it, the feet kept, the weights cleared.
void ApplyHumanIK(const AvatarConstant& avatar, const AvatarEvaluationInput& input, AvatarOutputPoses& output,
                  AvatarFrameState& state, HumanWorkPoses& work, bool computeHints);
// Twist spread over a copy of the human skeleton pose, which then goes into the avatar skeleton pose; false
// when there was nothing to write.
bool WriteHumanPoseToAvatarPose(const AvatarConstant& avatar, const AvatarEvaluationInput& input,
                                AvatarOutputPoses& output, AvatarFrameState& state, HumanWorkPoses& work);
} // namespace kestrane
