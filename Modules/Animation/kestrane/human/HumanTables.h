#pragma once
// The fixed vocabulary of a humanoid rig: 25 bones, 55 body muscles, 21 translation degrees of freedom, four
// IK goals, the fingers of a hand, and the mask over a pose's parts. Every humanoid array is indexed in these
// orders; the names here are the one set from which curve and script names are built. Constant data only.

#include "Modules/Animation/kestrane/human/BoneAxes.h"
#include "Modules/Animation/kestrane/human/Human.h"
#include "Modules/Animation/kestrane/math/float4.h"

#include <cstdint>

namespace kestrane
{
enum HumanBone : uint32_t
{
    kHips = 0, kLeftUpperLeg, kRightUpperLeg, kLeftLowerLeg, kRightLowerLeg, kLeftFoot, kRightFoot, kSpine, kChest,
    kUpperChest, kNeck, kHead, kLeftShoulder, kRightShoulder, kLeftUpperArm, kRightUpperArm, kLeftLowerArm,
    kRightLowerArm, kLeftHand, kRightHand, kLeftToes, kRightToes, kLeftEye, kRightEye, kJaw
};
static_assert(kJaw + 1 == kHumanBoneCount, "one entry per human bone");

enum HumanGoalIndex : uint32_t
{
    kLeftFootGoal = 0, kRightFootGoal, kLeftHandGoal, kRightHandGoal
};

constexpr uint32_t kFingerCount = 5;
constexpr uint32_t kPhalanxCount = 3;
constexpr uint32_t kFingerMuscleCount = 4;

// Bit n is bit n % 32 of word n / 32: 0 the root, 1 + m body muscle m, 56 + g goal g, 60 and 61 the left and
// right fingers, 62 + k translation k.
struct HumanPoseMask
{
    uint32_t m_Word[3] = {0, 0, 0};

    bool Bit(uint32_t n) const { return (m_Word[n / 32] >> (n % 32) & 1u) != 0; }
    void Set(uint32_t n, bool value)
    {
        const uint32_t bit = 1u << (n % 32);
        m_Word[n / 32] = value ? m_Word[n / 32] | bit : m_Word[n / 32] & ~bit;
    }
    bool operator==(const HumanPoseMask& other) const
    {
        return m_Word[0] == other.m_Word[0] && m_Word[1] == other.m_Word[1] && m_Word[2] == other.m_Word[2];
    }

    static const char* GetTypeString() { return "HumanPoseMask"; }
    static constexpr size_t kStoredSize = 12;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Word[0], "word0");
        transfer.Transfer(m_Word[1], "word1");
        transfer.Transfer(m_Word[2], "word2");
    }
};
constexpr uint32_t kMaskRootBit = 0;
constexpr uint32_t kMaskDoFBit = 1;
constexpr uint32_t kMaskGoalBit = 56;
constexpr uint32_t kMaskLeftHandBit = 60;
constexpr uint32_t kMaskRightHandBit = 61;
constexpr uint32_t kMaskTDoFBit = 62;

// No range checks: callers pass indices inside the tables.
const char* HumanBoneName(uint32_t bone);
const char* HumanMuscleName(uint32_t muscle);
const char* FingerName(uint32_t finger);
const char* PhalanxName(uint32_t phalanx);
const char* FingerMuscleName(uint32_t muscle);

// The bone a translation degree of freedom moves; -1 outside 0..20.
int32_t HumanTDoFBone(int32_t tdof);
// The bones every humanoid has: the human set-up and the retargeting read their positions without a check.
bool HumanBoneIsRequired(uint32_t bone);
// The bone's parent in the human hierarchy; -1 for the hips.
int32_t HumanBoneParent(uint32_t bone);
// The three bones (upper, lower, end) of the limb that reaches the goal.
const uint32_t* HumanGoalChain(uint32_t goal);
HumanPoseMask HumanPoseMaskFull();
uint32_t HumanPoseMaskHasLeftFootGoal(const HumanPoseMask& mask);
uint32_t HumanPoseMaskHasRightFootGoal(const HumanPoseMask& mask);
float4 HumanGoalAxisRotation(uint32_t goal);
// The bone's default raw mass (the masses add up to 82.5).
float HumanBoneDefaultMass(uint32_t bone);
// Writes the raw mass of the bone and of every bone below it into masses (25 entries) and returns the sum of
// the bone's subtree.
float HumanSubtreeMass(uint32_t bone, float* masses);
// The bone's first, second and third muscle (-1 where it has none).
const int32_t* HumanBoneMuscleMap(uint32_t bone);
// (muscle[third], muscle[second], muscle[first]) of the body muscles, 0 where the bone has no such muscle.
float4 HumanBoneMuscleVector(uint32_t bone, const float* dofArray);
const AxesDescription& HumanBoneAxesDefault(uint32_t bone);
} // namespace kestrane
