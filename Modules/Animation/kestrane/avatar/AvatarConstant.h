#pragma once
// The read-in-place description of a rig: every transform of the model (the avatar skeleton with its pose and
// default pose), the humanoid description when the rig has one, and the small skeleton through which generic
// root motion is extracted. An Avatar asset owns one block and only reads it after loading.
//
// A block read from a file is checked with ValidateAvatarConstant before anything walks it: the skeleton and
// pose operations trust the node, axes, bone and index numbers they are given.

#include "Modules/Animation/kestrane/OffsetPtr.h"
#include "Modules/Animation/kestrane/human/Human.h"
#include "Modules/Animation/kestrane/math/xform.h"
#include "Modules/Animation/kestrane/memory/RuntimeBaseAllocator.h"
#include "Modules/Animation/kestrane/skeleton/Skeleton.h"

#include <cstdint>

namespace kestrane
{
struct alignas(16) AvatarConstant
{
    OffsetPtr<Skeleton> m_AvatarSkeleton;
    OffsetPtr<SkeletonPose> m_AvatarSkeletonPose;
    OffsetPtr<SkeletonPose> m_DefaultPose;
    uint32_t m_SkeletonNameIDCount = 0;
    OffsetPtr<uint32_t> m_SkeletonNameIDArray;
    OffsetPtr<Human> m_Human;
    // For each human-skeleton node, the avatar-skeleton node that carries it (-1 none).
    uint32_t m_HumanSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_HumanSkeletonIndexArray;
    // For each avatar-skeleton node, the human-skeleton node it carries (-1 none).
    uint32_t m_HumanSkeletonReverseIndexCount = 0;
    OffsetPtr<int32_t> m_HumanSkeletonReverseIndexArray;
    int32_t m_RootMotionBoneIndex = -1;
    xform m_RootMotionBoneX;
    OffsetPtr<Skeleton> m_RootMotionSkeleton;
    OffsetPtr<SkeletonPose> m_RootMotionSkeletonPose;
    // For each root-motion-skeleton node, the avatar-skeleton node it copies.
    uint32_t m_RootMotionSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_RootMotionSkeletonIndexArray;

    static const char* GetTypeString() { return "AvatarConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A block over the given records (any may be null). With a human the human's index and reverse index arrays
// are matched by node identifier; without one, a root-motion bone index other than -1 matches the root-motion
// skeleton's nodes.
AvatarConstant* CreateAvatarConstant(Skeleton* avatarSkeleton, SkeletonPose* avatarSkeletonPose,
                                     SkeletonPose* defaultPose, Human* human, Skeleton* rootMotionSkeleton,
                                     int32_t rootMotionBoneIndex, const xform& rootMotionBoneX,
                                     RuntimeBaseAllocator& allocator);
void DestroyAvatarConstant(AvatarConstant* constant, RuntimeBaseAllocator& allocator);

// Whether every node, axes, bone and index number of the block lies inside what it refers to and every pose
// has its skeleton's node count; a block that fails counts as none.
bool ValidateAvatarConstant(const AvatarConstant* constant);

// The older field names of the block, for the tolerant reader; once at start-up.
void RegisterAvatarConstantNameConversions();
} // namespace kestrane
