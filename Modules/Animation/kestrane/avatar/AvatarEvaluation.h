#pragma once
// The small per-evaluation records kept beside the read-only avatar block: the pose output that playables pass
// from input to output, the controller's pose output, the avatar's state from the previous frame, the human
// skeleton's work poses, the avatar skeleton's output poses and the evaluation input.

#include "Modules/Animation/kestrane/human/HumanTables.h"
#include "Modules/Animation/kestrane/math/xform.h"
#include "Modules/Animation/kestrane/memory/RuntimeBaseAllocator.h"

#include <cstdint>

namespace kestrane
{
struct AvatarConstant;
struct HumanPose;
struct RootMotionOutput;
struct SkeletonMatrixPose;
struct SkeletonPose;
struct ValueArray;
struct ValueArrayConstant;
struct ValueArrayMask;

struct AnimationPoseOutput
{
    ValueArray* m_Values = nullptr;
    ValueArrayMask* m_ValueMask = nullptr;
    RootMotionOutput* m_Motion = nullptr;
    bool m_HasMotion = false;
    HumanPose* m_HumanPose = nullptr;
    HumanPose* m_HumanPose2 = nullptr;
    uint32_t m_HumanPoseSet = 0;
};

// The controller's values, mask and motion; its owner holds the record.
struct ControllerPoseOutput
{
    ValueArray* m_Values = nullptr;
    ValueArrayMask* m_ValueMask = nullptr;
    RootMotionOutput* m_Motion = nullptr;
};

struct alignas(16) AvatarFrameState
{
    // The avatar's transform at the previous evaluation.
    xform m_AvatarX;
    // The foot goals kept for foot stabilisation.
    xform m_LeftFootX;
    xform m_RightFootX;
    float3 m_Pivot;
    float m_PivotWeight = 0.5f;
    // Set until an evaluation with a non-zero delta time has passed.
    bool m_FirstEvaluation = true;
    // The Animator's IK pass: start the solve afresh, solve and retarget, write the pose out.
    bool ikReset = false;
    bool ikApply = false;
    bool writeRequested = false;

    static const char* GetTypeString() { return "AvatarFrameState"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_AvatarX, "m_AvatarX");
        transfer.Transfer(m_LeftFootX, "m_LeftFootX");
        transfer.Transfer(m_RightFootX, "m_RightFootX");
        transfer.Transfer(m_Pivot, "m_Pivot");
        transfer.Transfer(m_PivotWeight, "m_PivotWeight");
        transfer.Transfer(m_FirstEvaluation, "m_FirstEvaluation");
        transfer.Transfer(ikReset, "ikReset");
        transfer.Transfer(ikApply, "ikApply");
        transfer.Transfer(writeRequested, "writeRequested");
    }
};

struct alignas(16) HumanWorkPoses
{
    SkeletonPose* m_LocalPose = nullptr;
    SkeletonPose* m_GlobalPose = nullptr;
    // Used by IK and twist distribution.
    SkeletonPose* m_WorkPose = nullptr;
    // The avatar's transform in the current evaluation.
    xform m_AvatarX;
    // Set when this frame's write produced the global pose.
    bool writtenThisFrame = false;
    // Set at creation so that a new Animator is evaluated once even when culled.
    bool pendingEvaluation = true;
};

struct AvatarOutputPoses
{
    // Assigned by the Animator.
    ValueArray* m_Values = nullptr;
    ValueArrayMask* m_ValueMask = nullptr;
    SkeletonPose* m_SkeletonPose = nullptr;
    SkeletonMatrixPose* m_MatrixPose = nullptr;
    // The Animator's root motion of this evaluation; assigned by the Animator.
    RootMotionOutput* m_Motion = nullptr;
    HumanPose* m_HumanPose[3] = {nullptr, nullptr, nullptr};
};

struct AvatarEvaluationInput
{
    float m_DeltaTime = 0.0f;
    int32_t m_Index = -1;
    float m_Factor = 1.0f;
    float m_FeetPivotFactor = 1.0f;
    bool m_StabilizeFeet = false;
    bool m_WholePose = false;
    bool m_LinearVelocityBlending = false;
    bool m_ComputeFootGoals = false;
    // The evaluated playables ask for one IK pass of their own (a graph without controller layers).
    bool m_IKRequested = false;
    uint8_t m_Reserved[3] = {0, 0, 0};
};

// Bit 0 of the creation flags: no second human pose.
constexpr uint32_t kPoseOutputSingleHumanPose = 1u;

AnimationPoseOutput* CreateAnimationPoseOutput(const ValueArrayConstant* values, bool human, uint32_t creationFlags,
                                               RuntimeBaseAllocator& allocator);
void DestroyAnimationPoseOutput(AnimationPoseOutput* output, RuntimeBaseAllocator& allocator);
void ResetAnimationPoseMotion(AnimationPoseOutput& output);
void ResetAnimationPoseHuman(AnimationPoseOutput& output);
void CopyAnimationPoseOutput(const AnimationPoseOutput& source, AnimationPoseOutput& destination, bool human,
                             const HumanPoseMask& mask);
void CopyAnimationPoseHuman(const AnimationPoseOutput& source, AnimationPoseOutput& destination,
                            const HumanPoseMask& mask);
void CopyAnimationPoseMotion(const AnimationPoseOutput& source, AnimationPoseOutput& destination, bool human,
                             const HumanPoseMask& mask);

void CreateControllerPoseOutput(ControllerPoseOutput& holder, const ValueArrayConstant* values,
                                RuntimeBaseAllocator& allocator);
void DestroyControllerPoseOutput(ControllerPoseOutput& holder, RuntimeBaseAllocator& allocator);

AvatarFrameState* CreateAvatarFrameState(RuntimeBaseAllocator& allocator);
void DestroyAvatarFrameState(AvatarFrameState* state, RuntimeBaseAllocator& allocator);
// One block from the size and write passes, released with one Deallocate.
AvatarFrameState* CloneAvatarFrameState(const AvatarFrameState& state, RuntimeBaseAllocator& allocator);
void UpdateFirstEvaluationFlag(AvatarFrameState& state, float deltaTime);

HumanWorkPoses* CreateHumanWorkPoses(const AvatarConstant& avatar, RuntimeBaseAllocator& allocator);
void DestroyHumanWorkPoses(HumanWorkPoses* poses, RuntimeBaseAllocator& allocator);

// singleSkeletonPose: only the skeleton pose, and only for an avatar with a human.
AvatarOutputPoses* CreateAvatarOutputPoses(const AvatarConstant& avatar, bool singleSkeletonPose,
                                           RuntimeBaseAllocator& allocator);
void DestroyAvatarOutputPoses(AvatarOutputPoses* poses, RuntimeBaseAllocator& allocator);

AvatarEvaluationInput* CreateAvatarEvaluationInput(RuntimeBaseAllocator& allocator);
void DestroyAvatarEvaluationInput(AvatarEvaluationInput* input, RuntimeBaseAllocator& allocator);
} // namespace kestrane
