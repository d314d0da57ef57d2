/*
 * Creates the finger-bone record, prepares the joint axes of its bones and turns finger muscles
 * into local rotations. HandSetupAxes feeds the rows of one static table to SetupNodeAxes;
 * HandPoseToSkeleton later spreads each finger's muscles over its three phalanges and leaves the
 * conversion to MusclesToRotation. Axes have to be set up before muscles are applied, because the
 * limits and signs come from there.
 */
#include "Modules/Animation/kestrane/human/Hand.h"

#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/human/BoneAxes.h"
#include "Modules/Animation/kestrane/human/HumanPose.h"
#include "Modules/Animation/kestrane/human/HumanTables.h"

namespace kestrane
{
namespace
{
// The left hand's finger joints, in bone order; every intermediate and distal phalanx but the thumb's shares
// one row. Type 1 (twist, then swing), direction from the child.
const AxesDescription kOuterPhalanxAxes = {{0, 0, 0.33f, 1}, {0, 0, 1}, {0, 0, -45}, {0, 0, 45}, {-1, 1, -1}, 1, 0};
// Rows follow the bone numbering, finger by finger. The x limits are 0 in every row, so no finger
// bone twists, and where the y limits are 0 too, only the z muscle has an effect. The
// pre-rotation's 0.33 is a half-angle tangent, a turn of about 36.5 degrees.
const AxesDescription kFingerAxes[kHandBoneCount] = {
    {{0, 0.125f, 0.125f, 1}, {0, 1, 0}, {0, -25, -20}, {0, 25, 20}, {-1, -1, 1}, 1, 0},
    {{0, -0.2f, 0, 1}, {0, 1, 0}, {0, 0, -40}, {0, 0, 35}, {-1, 1, 1}, 1, 0},
    {{0, -0.2f, 0, 1}, {0, 1, 0}, {0, 0, -40}, {0, 0, 35}, {-1, 1, 1}, 1, 0},
    {{0, 0.08f, 0.3f, 1}, {0, 0, 1}, {0, -20, -50}, {0, 20, 50}, {-1, -1, -1}, 1, 0},
    kOuterPhalanxAxes,
    kOuterPhalanxAxes,
    {{0, 0.04f, 0.3f, 1}, {0, 0, 1}, {0, -7.5f, -50}, {0, 7.5f, 50}, {-1, -1, -1}, 1, 0},
    kOuterPhalanxAxes,
    kOuterPhalanxAxes,
    {{0, -0.04f, 0.3f, 1}, {0, 0, 1}, {0, -7.5f, -50}, {0, 7.5f, 50}, {-1, 1, -1}, 1, 0},
    kOuterPhalanxAxes,
    kOuterPhalanxAxes,
    {{0, -0.08f, 0.3f, 1}, {0, 0, 1}, {0, -20, -50}, {0, 20, 50}, {-1, 1, -1}, 1, 0},
    kOuterPhalanxAxes,
    kOuterPhalanxAxes,
};

const float kChildFactor = 1.0f;
// Negative because the previous phalanx lies behind the bone: an offset of -0.04 becomes a
// direction of +0.03.
const float kParentFactor = -0.75f;
} // namespace

Hand* CreateHand(RuntimeBaseAllocator& allocator)
{
    return CreateRecord<Hand>(allocator, 4);
}

void DestroyHand(Hand* hand, RuntimeBaseAllocator& allocator)
{
    Release(allocator, hand);
}

void HandPoseInit(HandPose& pose)
{
    pose.m_GrabX = xform();
    for (float& muscle : pose.m_DoFArray)
        muscle = 0.0f;
    pose.m_Override = 0.0f;
    pose.m_CloseOpen = 0.0f;
    pose.m_InOut = 0.0f;
    pose.m_Grab = 0.0f;
}

void HandPoseCopyMuscles(const HandPose& source, HandPose& destination)
{
    // Four floats go at a time, so kHandDoFCount has to stay a multiple of 4 or the last step
    // would run past the array; 20 takes five steps. The unaligned load and store ask no alignment
    // of the array.
    for (uint32_t i = 0; i < kHandDoFCount; i += 4)
        _mm_storeu_ps(destination.m_DoFArray + i, _mm_loadu_ps(source.m_DoFArray + i));
}

void HandSetupAxes(const Hand* hand, Skeleton* skeleton, const SkeletonPose* globalPose, bool left)
{
    for (uint32_t f = 0; f < kFingerCount; ++f)
        for (uint32_t p = 0; p < kPhalanxCount; ++p)
        {
            const uint32_t bone = kPhalanxCount * f + p;
            const int32_t node = hand->m_HandBoneIndex[bone];
            if (node < 0)
                continue;
            // The next phalanx gives the bone's direction; a last one points away from the previous.
            int32_t child = -1;
            // With neither neighbour present, child stays -1 and the axes get the unit frame,
            // since every table row has axis selector 0.
            float factor = kChildFactor;
            if (p + 1 < kPhalanxCount && hand->m_HandBoneIndex[bone + 1] >= 0)
                child = hand->m_HandBoneIndex[bone + 1];
            else if (p > 0 && hand->m_HandBoneIndex[bone - 1] >= 0)
            {
                child = hand->m_HandBoneIndex[bone - 1];
                factor = kParentFactor;
            }
            SetupNodeAxes(skeleton, globalPose, kFingerAxes[bone], node, child, left,
                          float4(factor, factor, factor, factor));
        }
}

void HandPoseToSkeleton(const Hand* hand, const Skeleton* skeleton, const HandPose& handPose, SkeletonPose* pose)
{
    for (uint32_t f = 0; f < kFingerCount; ++f)
    {
        const float* muscles = handPose.m_DoFArray + kFingerMuscleCount * f;
        // The stored order puts the first stretch before the spread, while the axes take spread on
        // y and stretch on z, hence the swapped indices. Finger 2 reads muscles 8 to 11 and drives
        // bones 6 to 8.
        const float4 triples[kPhalanxCount] = {float4(0.0f, muscles[1], muscles[0], 0.0f),
                                               float4(0.0f, 0.0f, muscles[2], 0.0f),
                                               float4(0.0f, 0.0f, muscles[3], 0.0f)};
        for (uint32_t p = 0; p < kPhalanxCount; ++p)
        {
            const int32_t node = hand->m_HandBoneIndex[kPhalanxCount * f + p];
            if (node >= 0)
                MusclesToRotation(skeleton, pose, &triples[p], node);
        }
    }
}
} // namespace kestrane
