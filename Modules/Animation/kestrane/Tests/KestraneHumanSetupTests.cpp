/*
 * Checks how a human is created and prepared before any pose is applied to it: its defaults, the
 * folding of missing bones' masses, the mass centres, the body frame and the joint axes. The order
 * matters: masses are folded first, then HumanSetup computes root, scale, local bind pose and axes
 * from the global bind pose. Tests of a single step call it directly on a rig that hasn't been set
 * up, and the last one runs the whole sequence.
 */
#include "Modules/Animation/kestrane/Tests/KestraneHumanRig.h"
#include "Modules/Animation/kestrane/Tests/KestraneTestSupport.h"
#include "Modules/Animation/kestrane/human/Human.h"
#include "Modules/Animation/kestrane/human/HumanTables.h"
#include "Modules/Animation/kestrane/memory/ChainedAllocator.h"
#include "Modules/Animation/kestrane/memory/HeapAllocator.h"
#include "Modules/Animation/kestrane/skeleton/Skeleton.h"
#include "Tools/DataWriters/HumanoidRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace
{
namespace humansetuptest
{
using namespace kestrane;
using kestranetest::ExpectFloat4Near;

using BodyRig = kestranetest::HumanRig;

TEST(KestraneHumanSetup, CreateHumanHasTheDefaultsAndDestroyOfNullDoesNothing)
{
    memory::HeapAllocator heap(kMemAnimation);
    // Skeleton and pose may both be null; the human then holds null pointers, as checked further
    // down.
    Human* human = CreateHuman(nullptr, nullptr, heap);
    ASSERT_NE(nullptr, human);
    // Aligned to 16 bytes, as aligned SSE loads and stores require.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(human) % 16);
    // Pins the size of the struct, so adding or reordering fields in a way that changes it fails
    // here.
    EXPECT_EQ(320u, sizeof(Human));
    float sum = 0.0f;
    for (uint32_t b = 0; b < kHumanBoneCount; ++b)
    {
        EXPECT_EQ(-1, human->m_HumanBoneIndex[b]);
        // The default masses are fractions of the whole body and add up to 1.
        sum += human->m_HumanBoneMass[b];
    }
    EXPECT_NEAR(1.0f, sum, 1e-5f);
    EXPECT_TRUE(human->m_Skeleton.IsNull() && human->m_SkeletonPose.IsNull());
    EXPECT_EQ(1.0f, human->m_Scale);
    EXPECT_FALSE(human->m_HasLeftHand || human->m_HasRightHand || human->m_HasTDoF);
    human->m_Scale = 3.0f;
    human->m_HumanBoneIndex[4] = 2;
    // Run on a human that was already changed, to show that the defaults overwrite old values and
    // don't just fill fresh memory.
    HumanInitDefaults(human);
    EXPECT_EQ(1.0f, human->m_Scale);
    EXPECT_EQ(-1, human->m_HumanBoneIndex[4]);
    DestroyHuman(human, heap);
    DestroyHuman(nullptr, heap);
}

TEST(KestraneHumanSetup, WithoutChestsTheSpineCarriesTheirMassAndCentre)
{
    BodyRig rig({kChest, kUpperChest, kNeck, kLeftShoulder});
    // A human that isn't folded keeps the default masses and serves as the baseline.
    const Human defaults;
    HumanFoldMissingBoneMasses(rig.human);
    const float* mass = rig.human->m_HumanBoneMass;
    const float* base = defaults.m_HumanBoneMass;
    EXPECT_NEAR(base[kSpine] + base[kChest] + base[kUpperChest] + base[kNeck] + base[kLeftShoulder], mass[kSpine],
                1e-6f);
    // A bone that gave its mass away must hold exactly 0, otherwise the body would weigh more than
    // 1 in total.
    for (uint32_t bone : {kChest, kUpperChest, kNeck, kLeftShoulder})
        EXPECT_EQ(0.0f, mass[bone]) << HumanBoneName(bone);
    EXPECT_EQ(base[kRightShoulder], mass[kRightShoulder]);
    EXPECT_EQ(base[kLeftToes], mass[kLeftToes]);

    // Without chests the spine's centre is a weighted mean: 0.1 of the spine and 0.45 of each
    // upper arm, which add up to 1. With the spine at height 1.0 and the arms at 1.4, the centre
    // would lie at 0.1 + 0.9 * 1.4 = 1.36.
    const float4 expected = math::scalar::Add(math::scalar::Scale(rig.T(kSpine), 0.1f),
                                              math::scalar::Scale(math::scalar::Add(rig.T(kLeftUpperArm),
                                                                                    rig.T(kRightUpperArm)),
                                                                  0.45f));
    ExpectFloat4Near(expected, HumanBoneMassCenter(rig.human, rig.global, kSpine), 1e-6f);
    // With the chest present the spine's centre lies halfway to it.
    BodyRig full;
    ExpectFloat4Near(math::scalar::Scale(math::scalar::Add(full.T(kSpine), full.T(kChest)), 0.5f),
                     HumanBoneMassCenter(full.human, full.global, kSpine), 1e-6f);
    // The lower arm's centre reaches from the upper arm on the left, from the lower arm on the right.
    ExpectFloat4Near(math::scalar::Scale(math::scalar::Add(full.T(kLeftUpperArm), full.T(kLeftHand)), 0.5f),
                     HumanBoneMassCenter(full.human, full.global, kLeftLowerArm), 1e-6f);
    ExpectFloat4Near(math::scalar::Scale(math::scalar::Add(full.T(kRightLowerArm), full.T(kRightHand)), 0.5f),
                     HumanBoneMassCenter(full.human, full.global, kRightLowerArm), 1e-6f);
}

TEST(KestraneHumanSetup, BodyFrameFollowsHipsAndShoulders)
{
    BodyRig upright;
    ExpectFloat4Near(float4(0, 0, 0, 1), HumanComputeBodyFrame(upright.human, upright.global), 1e-5f);
    // The rig takes radians, unlike AxisAngle, which takes degrees. This is a quarter turn, whose
    // quaternion holds sin and cos of 45 degrees, 0.7071.
    BodyRig turned({}, 1.5707964f);
    const float4 frame = HumanComputeBodyFrame(turned.human, turned.global);
    // q and -q are the same rotation, so the sign is brought to a positive w before comparing
    // components.
    const float sign = frame.w < 0.0f ? -1.0f : 1.0f;
    ExpectFloat4Near(float4(0, 0.70710677f, 0, 0.70710677f), math::scalar::Scale(frame, sign), 1e-5f);
    // Relative to the root's rotation.
    turned.human->m_RootX.q = float4(0, 0.70710677f, 0, 0.70710677f);
    // Body and root now have the same quarter turn, so the frame seen from the root is the
    // identity.
    const float4 relative = HumanComputeBodyFrame(turned.human, turned.global);
    ExpectFloat4Near(float4(0, 0, 0, 1), math::scalar::Scale(relative, relative.w < 0.0f ? -1.0f : 1.0f), 1e-5f);
}

TEST(KestraneHumanSetup, SetupPlacesTheRootAtTheMassCentreAndSetsUpTheJoints)
{
    BodyRig rig;
    HumanFoldMissingBoneMasses(rig.human);
    // Taken after the fold and before the setup, as an independent value for the height the setup
    // should find.
    const float4 centre = HumanComputeMassCenter(rig.human, rig.global);
    // A half turn left over from before. The body frame is measured relative to the root's
    // rotation, so the setup must not let this old value leak into its result.
    rig.human->m_RootX.q = float4(0, 1, 0, 0);
    HumanSetup(rig.human, rig.global);
    // The scale is the height of the mass centre, the very number stored in the root's y.
    EXPECT_EQ(rig.human->m_RootX.t.y, rig.human->m_Scale);
    EXPECT_NEAR(centre.y, rig.human->m_Scale, 1e-6f);
    EXPECT_GT(rig.human->m_Scale, 0.9f);
    EXPECT_LT(rig.human->m_Scale, 1.3f);
    ExpectFloat4Near(float4(0, 0, 0, 1), rig.human->m_RootX.q, 1e-5f);
    // The local bind pose: the left lower leg sits 0.4 below its upper leg.
    const int32_t lowerLeg = rig.human->m_HumanBoneIndex[kLeftLowerLeg];
    EXPECT_NEAR(-0.4f, rig.human->m_SkeletonPose->m_X[lowerLeg].t.y, 1e-5f);
    // Joint lengths: the upper leg aims at the lower leg (0.4 away), a foot's factor is minus its height.
    const Axes* axes = rig.skeleton->m_AxesArray.Get();
    // The length is the distance to the child bone, here from upper to lower leg.
    EXPECT_NEAR(0.4f, axes[rig.human->m_HumanBoneIndex[kLeftUpperLeg]].m_Length, 1e-5f);
    // The foot sits 0.1 above the ground, and its factor of minus that height still yields a
    // positive length.
    EXPECT_NEAR(0.1f, axes[rig.human->m_HumanBoneIndex[kLeftFoot]].m_Length, 1e-5f);
    EXPECT_NEAR(0.1f, axes[rig.human->m_HumanBoneIndex[kJaw]].m_Length, 1e-5f);
    // Node 0 is no bone: its axes keep the defaults.
    EXPECT_EQ(1.0f, axes[0].m_Length);
}
} // namespace humansetuptest
} // namespace
