#pragma once
// The humanoid description of a rig: its own skeleton and reference pose, the node of each of the 25 human
// bones in that skeleton, the two hands, the bones' relative masses and the twist and stretch settings.

#include "Modules/Animation/kestrane/OffsetPtr.h"
#include "Modules/Animation/kestrane/human/Hand.h"
#include "Modules/Animation/kestrane/math/xform.h"
#include "Modules/Animation/kestrane/memory/RuntimeBaseAllocator.h"
#include "Modules/Animation/kestrane/skeleton/Skeleton.h"

#include <cstdint>

namespace kestrane
{
constexpr uint32_t kHumanBoneCount = 25;

struct alignas(16) Human
{
    xform m_RootX;
    OffsetPtr<Skeleton> m_Skeleton;
    OffsetPtr<SkeletonPose> m_SkeletonPose;
    OffsetPtr<Hand> m_LeftHand;
    OffsetPtr<Hand> m_RightHand;
    int32_t m_HumanBoneIndex[kHumanBoneCount];
    float m_HumanBoneMass[kHumanBoneCount];
    float m_Scale = 1.0f;
    float m_ArmTwist = 0.5f;
    float m_ForeArmTwist = 0.5f;
    float m_UpperLegTwist = 0.5f;
    float m_LegTwist = 0.5f;
    float m_ArmStretch = 0.05f;
    float m_LegStretch = 0.05f;
    float m_FeetSpacing = 0.0f;
    bool m_HasLeftHand = false;
    bool m_HasRightHand = false;
    bool m_HasTDoF = false;

    // Every bone missing; the default masses, which add up to 1.
    Human();

    static const char* GetTypeString() { return "Human"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The defaults of a new Human: identity root, every bone missing, the default masses, neutral tuning.
void HumanInitDefaults(Human* human);
// A Human with the defaults over the given skeleton and pose (either may be null).
Human* CreateHuman(Skeleton* skeleton, SkeletonPose* pose, RuntimeBaseAllocator& allocator);
// The human with its skeleton, pose and hands.
void DestroyHuman(Human* human, RuntimeBaseAllocator& allocator);

// The masses of absent optional bones (neck, shoulders, chests, toes) moved onto their parents.
void HumanFoldMissingBoneMasses(Human* human);
// The geometry below reads the global-pose translations of the bones every humanoid has (hips, legs, feet,
// spine, head, arms, hands) without a check: the avatar builder refuses a rig that lacks one.
float4 HumanBoneMassCenter(const Human* human, const SkeletonPose* globalPose, uint32_t bone);
// The mass-weighted centre of the bones present.
float4 HumanComputeMassCenter(const Human* human, const SkeletonPose* globalPose);
// The body's rotation from its hips and shoulders, relative to m_RootX.q.
float4 HumanComputeBodyFrame(const Human* human, const SkeletonPose* globalPose);
// From the global bind pose: m_RootX at the mass centre turned to the body frame, m_Scale its height, the
// local bind pose and the joint axes of every bone present.
void HumanSetup(Human* human, const SkeletonPose* globalPose);
} // namespace kestrane
