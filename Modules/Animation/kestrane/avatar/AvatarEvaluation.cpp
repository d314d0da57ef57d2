/*
 * Creates, resets, copies and destroys the records that carry an avatar through one evaluation,
 * with memory from the allocator the caller passes in. A create function leaves null the parts the
 * avatar has no use for, and the copy and reset functions here skip human poses and motion that
 * are null. A destroy function releases the parts before the record that points to them and must
 * be given the allocator the record was created with. ControllerPoseOutput differs in that the
 * caller owns the record itself, so only its contents are created and released here.
 */
#include "Modules/Animation/kestrane/avatar/AvatarEvaluation.h"

#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/OffsetPtrTransfer.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Modules/Animation/kestrane/human/Human.h"
#include "Modules/Animation/kestrane/human/HumanPoseOps.h"
#include "Modules/Animation/kestrane/motion/RootMotionOutput.h"
#include "Modules/Animation/kestrane/skeleton/Skeleton.h"

namespace kestrane
{
namespace
{
RootMotionOutput* CreateMotion(RuntimeBaseAllocator& allocator)
{
    RootMotionOutput* motion = CreateRecord<RootMotionOutput>(allocator, 16);
    // A failed allocation is passed on as null, and the users of the motion test for it.
    if (motion != nullptr)
        RootMotionOutputInit(*motion);
    return motion;
}

HumanPose* CreatePose(RuntimeBaseAllocator& allocator)
{
    HumanPose* pose = CreateRecord<HumanPose>(allocator, 16);
    if (pose != nullptr)
        HumanPoseInit(*pose);
    return pose;
}

// Gives null for no human, no skeleton and a skeleton of zero nodes alike, so the caller needs a
// single test before it sizes poses by it.
const Skeleton* HumanSkeleton(const AvatarConstant& avatar)
{
    const Human* human = avatar.m_Human.Get();
    const Skeleton* skeleton = human != nullptr ? human->m_Skeleton.Get() : nullptr;
    return skeleton != nullptr && skeleton->m_Count > 0 ? skeleton : nullptr;
}
} // namespace

// Returns null only when the record itself cannot be allocated; a part that could not be created
// stays null inside a valid record. Without human both human poses are null. With human and
// creationFlags 0 there are two, and with bit 0 set m_HumanPose2 stays null, which
// CopyAnimationPoseHuman and ResetAnimationPoseHuman allow for.
AnimationPoseOutput* CreateAnimationPoseOutput(const ValueArrayConstant* values, bool human, uint32_t creationFlags,
                                               RuntimeBaseAllocator& allocator)
{
    AnimationPoseOutput* output = CreateRecord<AnimationPoseOutput>(allocator);
    if (output == nullptr)
        return nullptr;
    output->m_Values = CreateValueArray(values, allocator);
    output->m_ValueMask = CreateValueArrayMask(values, allocator);
    output->m_Motion = CreateMotion(allocator);
    if (human)
    {
        output->m_HumanPose = CreatePose(allocator);
        if ((creationFlags & kPoseOutputSingleHumanPose) == 0)
            output->m_HumanPose2 = CreatePose(allocator);
    }
    return output;
}

void DestroyAnimationPoseOutput(AnimationPoseOutput* output, RuntimeBaseAllocator& allocator)
{
    if (output == nullptr)
        return;
    // The parts go first because their pointers are read from the record, which is released last.
    DestroyValueArray(output->m_Values, allocator);
    DestroyValueArrayMask(output->m_ValueMask, allocator);
    Release(allocator, output->m_Motion);
    Release(allocator, output->m_HumanPose);
    Release(allocator, output->m_HumanPose2);
    Release(allocator, output);
}

// Puts the motion back to its initial values and drops the flag with it, so that old motion is not
// taken for this evaluation's.
void ResetAnimationPoseMotion(AnimationPoseOutput& output)
{
    if (output.m_Motion != nullptr)
        RootMotionOutputInit(*output.m_Motion);
    output.m_HasMotion = false;
}

void ResetAnimationPoseHuman(AnimationPoseOutput& output)
{
    if (output.m_HumanPose != nullptr)
        HumanPoseReset(*output.m_HumanPose);
    if (output.m_HumanPose2 != nullptr)
        HumanPoseReset(*output.m_HumanPose2);
    output.m_HumanPoseSet = 0;
}

// The values, their mask and the motion are copied for any rig, the human poses only when human is
// set. m_HasMotion and m_HumanPoseSet are not copied: the destination keeps its own, and a caller
// that needs them must set them.
void CopyAnimationPoseOutput(const AnimationPoseOutput& source, AnimationPoseOutput& destination, bool human,
                             const HumanPoseMask& mask)
{
    ValueArrayCopy(source.m_Values, destination.m_Values);
    ValueArrayMaskCopy(source.m_ValueMask, destination.m_ValueMask);
    CopyAnimationPoseMotion(source, destination, human, mask);
    if (human)
        CopyAnimationPoseHuman(source, destination, mask);
}

void CopyAnimationPoseHuman(const AnimationPoseOutput& source, AnimationPoseOutput& destination,
                            const HumanPoseMask& mask)
{
    // Each pose is copied only if both sides have it, so an output made with
    // kPoseOutputSingleHumanPose can be paired with one that has two poses.
    if (source.m_HumanPose != nullptr && destination.m_HumanPose != nullptr)
        HumanPoseCopyMasked(*destination.m_HumanPose, *source.m_HumanPose, mask);
    if (source.m_HumanPose2 != nullptr && destination.m_HumanPose2 != nullptr)
        HumanPoseCopyMasked(*destination.m_HumanPose2, *source.m_HumanPose2, mask);
}

void CopyAnimationPoseMotion(const AnimationPoseOutput& source, AnimationPoseOutput& destination, bool human,
                             const HumanPoseMask& mask)
{
    if (source.m_Motion != nullptr && destination.m_Motion != nullptr)
        RootMotionOutputCopy(*destination.m_Motion, *source.m_Motion, human, mask);
}

// Overwrites the three pointers without releasing what they held, so the holder must be new or
// have gone through DestroyControllerPoseOutput.
void CreateControllerPoseOutput(ControllerPoseOutput& holder, const ValueArrayConstant* values,
                                RuntimeBaseAllocator& allocator)
{
    holder.m_Motion = CreateMotion(allocator);
    holder.m_Values = CreateValueArray(values, allocator);
    holder.m_ValueMask = CreateValueArrayMask(values, allocator);
}

void DestroyControllerPoseOutput(ControllerPoseOutput& holder, RuntimeBaseAllocator& allocator)
{
    DestroyValueArray(holder.m_Values, allocator);
    DestroyValueArrayMask(holder.m_ValueMask, allocator);
    Release(allocator, holder.m_Motion);
    // The holder outlives its contents, so its pointers go back to null instead of pointing at
    // released memory.
    holder = ControllerPoseOutput();
}

AvatarFrameState* CreateAvatarFrameState(RuntimeBaseAllocator& allocator)
{
    return CreateRecord<AvatarFrameState>(allocator, 16);
}

void DestroyAvatarFrameState(AvatarFrameState* state, RuntimeBaseAllocator& allocator)
{
    Release(allocator, state);
}

// Copies by way of the state's Transfer function: the state is written to a temporary image and a
// new block is built from that. A field added to AvatarFrameState therefore has to be listed in
// its Transfer as well to reach the clone.
AvatarFrameState* CloneAvatarFrameState(const AvatarFrameState& state, RuntimeBaseAllocator& allocator)
{
    dynamic_array<uint8_t> image(kMemTempAlloc);
    WriteBlobImage(const_cast<AvatarFrameState&>(state), image);
    return CopyBlobImage<AvatarFrameState>(image, allocator);
}

// The flag can only be cleared here, never set again. Delta times of 0, 0, 0.02 and 0 leave it
// true, true, false and false.
void UpdateFirstEvaluationFlag(AvatarFrameState& state, float deltaTime)
{
    state.m_FirstEvaluation = state.m_FirstEvaluation && deltaTime == 0.0f;
}

// For an avatar without a usable human skeleton the record is still returned, with its three poses
// null. All three are sized by the human skeleton, not the avatar's.
HumanWorkPoses* CreateHumanWorkPoses(const AvatarConstant& avatar, RuntimeBaseAllocator& allocator)
{
    HumanWorkPoses* poses = CreateRecord<HumanWorkPoses>(allocator, 16);
    if (poses == nullptr)
        return nullptr;
    const Skeleton* skeleton = HumanSkeleton(avatar);
    if (avatar.m_AvatarSkeleton.Get() != nullptr && skeleton != nullptr)
    {
        poses->m_LocalPose = CreateSkeletonPose(skeleton, allocator);
        poses->m_GlobalPose = CreateSkeletonPose(skeleton, allocator);
        poses->m_WorkPose = CreateSkeletonPose(skeleton, allocator);
    }
    return poses;
}

void DestroyHumanWorkPoses(HumanWorkPoses* poses, RuntimeBaseAllocator& allocator)
{
    if (poses == nullptr)
        return;
    DestroySkeletonPose(poses->m_LocalPose, allocator);
    DestroySkeletonPose(poses->m_GlobalPose, allocator);
    DestroySkeletonPose(poses->m_WorkPose, allocator);
    Release(allocator, poses);
}

// With singleSkeletonPose false, any skeleton with nodes gets both the skeleton pose and the
// matrix pose. With it true there is no matrix pose, and the skeleton pose exists only beside a
// human. The three human poses depend on the human alone, whatever the flag says.
AvatarOutputPoses* CreateAvatarOutputPoses(const AvatarConstant& avatar, bool singleSkeletonPose,
                                           RuntimeBaseAllocator& allocator)
{
    AvatarOutputPoses* poses = CreateRecord<AvatarOutputPoses>(allocator);
    if (poses == nullptr)
        return nullptr;
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    const bool hasNodes = skeleton != nullptr && skeleton->m_Count > 0;
    const bool hasHuman = avatar.m_Human.Get() != nullptr;
    if (hasNodes && (!singleSkeletonPose || hasHuman))
        poses->m_SkeletonPose = CreateSkeletonPose(skeleton, allocator);
    if (hasNodes && !singleSkeletonPose)
        poses->m_MatrixPose = CreateSkeletonMatrixPose(skeleton, allocator);
    if (hasHuman)
        for (HumanPose*& pose : poses->m_HumanPose)
            pose = CreatePose(allocator);
    return poses;
}

void DestroyAvatarOutputPoses(AvatarOutputPoses* poses, RuntimeBaseAllocator& allocator)
{
    if (poses == nullptr)
        return;
    // The values and mask are released here although CreateAvatarOutputPoses leaves them null:
    // whoever assigns them hands them over. m_Motion is not released, so it stays with its
    // assigner.
    DestroyValueArray(poses->m_Values, allocator);
    DestroyValueArrayMask(poses->m_ValueMask, allocator);
    DestroySkeletonPose(poses->m_SkeletonPose, allocator);
    DestroySkeletonMatrixPose(poses->m_MatrixPose, allocator);
    for (HumanPose* pose : poses->m_HumanPose)
        Release(allocator, pose);
    Release(allocator, poses);
}

AvatarEvaluationInput* CreateAvatarEvaluationInput(RuntimeBaseAllocator& allocator)
{
    return CreateRecord<AvatarEvaluationInput>(allocator);
}

void DestroyAvatarEvaluationInput(AvatarEvaluationInput* input, RuntimeBaseAllocator& allocator)
{
    Release(allocator, input);
}
} // namespace kestrane
