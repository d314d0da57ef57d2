#pragma once
// A hand of a humanoid rig: the node, in the human skeleton, of each of its 15 finger bones (-1 when the rig
// lacks one), finger f's phalanx p at 3 f + p. A hand pose holds four muscles per finger: 1 Stretched, Spread,
// 2 Stretched, 3 Stretched.

#include "Modules/Animation/kestrane/memory/RuntimeBaseAllocator.h"

#include <cstddef>
#include <cstdint>

namespace kestrane
{
constexpr uint32_t kHandBoneCount = 15;

struct Hand
{
    int32_t m_HandBoneIndex[kHandBoneCount];

    Hand()
    {
        for (int32_t& index : m_HandBoneIndex)
            index = -1;
    }

    static const char* GetTypeString() { return "Hand"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct HandPose;
struct Skeleton;
struct SkeletonPose;

Hand* CreateHand(RuntimeBaseAllocator& allocator);
void DestroyHand(Hand* hand, RuntimeBaseAllocator& allocator);

// Identity grab transform; every muscle and the four trailing values 0.
void HandPoseInit(HandPose& pose);
// The 20 finger muscles alone.
void HandPoseCopyMuscles(const HandPose& source, HandPose& destination);
// The joint axes of every finger bone present, from the left hand's finger table; left false mirrors it for the
// right hand.
void HandSetupAxes(const Hand* hand, Skeleton* skeleton, const SkeletonPose* globalPose, bool left);
// The local rotation of every finger bone present from the pose's finger muscles; missing bones are untouched.
void HandPoseToSkeleton(const Hand* hand, const Skeleton* skeleton, const HandPose& handPose, SkeletonPose* pose);
} // namespace kestrane
