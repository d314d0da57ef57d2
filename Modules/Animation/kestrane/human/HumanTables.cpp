/*
 * Holds the fixed lookup tables of the human skeleton and the small functions that read them.
 * Bones, muscles, translation degrees of freedom and goals are plain indices into these tables, so
 * reordering an enum means reordering the matching rows in step. The functions keep no state and
 * return values, or references and pointers to static data; HumanSubtreeMass alone writes, into
 * the caller's array. Table lookups leave range checks to the caller, HumanTDoFBone excepted.
 */
#include "Modules/Animation/kestrane/human/HumanTables.h"

#include "Modules/Animation/kestrane/human/HumanPose.h"

namespace kestrane
{
namespace
{
// The bone names, then the body muscle names.
const char* const kHumanNames[kHumanBoneCount + kHumanDoFCount] = {
    "Hips", "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot", "RightFoot", "Spine",
    "Chest", "UpperChest", "Neck", "Head", "LeftShoulder", "RightShoulder", "LeftUpperArm", "RightUpperArm",
    "LeftLowerArm", "RightLowerArm", "LeftHand", "RightHand", "LeftToes", "RightToes", "LeftEye", "RightEye", "Jaw",
    // body
    "Spine Front-Back", "Spine Left-Right", "Spine Twist Left-Right", "Chest Front-Back", "Chest Left-Right",
    "Chest Twist Left-Right", "UpperChest Front-Back", "UpperChest Left-Right", "UpperChest Twist Left-Right",
    // head
    "Neck Nod Down-Up", "Neck Tilt Left-Right", "Neck Turn Left-Right", "Head Nod Down-Up", "Head Tilt Left-Right",
    "Head Turn Left-Right", "Left Eye Down-Up", "Left Eye In-Out", "Right Eye Down-Up", "Right Eye In-Out",
    "Jaw Close", "Jaw Left-Right",
    // left leg
    "Left Upper Leg Front-Back", "Left Upper Leg In-Out", "Left Upper Leg Twist In-Out", "Left Lower Leg Stretch",
    "Left Lower Leg Twist In-Out", "Left Foot Up-Down", "Left Foot Twist In-Out", "Left Toes Up-Down",
    // right leg
    "Right Upper Leg Front-Back", "Right Upper Leg In-Out", "Right Upper Leg Twist In-Out",
    "Right Lower Leg Stretch", "Right Lower Leg Twist In-Out", "Right Foot Up-Down", "Right Foot Twist In-Out",
    "Right Toes Up-Down",
    // left arm
    "Left Shoulder Down-Up", "Left Shoulder Front-Back", "Left Arm Down-Up", "Left Arm Front-Back",
    "Left Arm Twist In-Out", "Left Forearm Stretch", "Left Forearm Twist In-Out", "Left Hand Down-Up",
    "Left Hand In-Out",
    // right arm
    "Right Shoulder Down-Up", "Right Shoulder Front-Back", "Right Arm Down-Up", "Right Arm Front-Back",
    "Right Arm Twist In-Out", "Right Forearm Stretch", "Right Forearm Twist In-Out", "Right Hand Down-Up",
    "Right Hand In-Out"};

const char* const kFingerNames[kFingerCount] = {"Thumb", "Index", "Middle", "Ring", "Little"};
const char* const kPhalanxNames[kPhalanxCount] = {"Proximal", "Intermediate", "Distal"};
// Indexed by finger muscle; Spread sits second, between the first and second stretch.
const char* const kFingerMuscleNames[kFingerMuscleCount] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};

// Hips, eyes and jaw have no entry. The order differs from the bone enum and is shared with the
// pose's translation array and the mask: entry 5 is the left upper leg, at mask bit 62 + 5 = 67.
const int32_t kTDoFBones[kHumanTDoFCount] = {
    kSpine,        kChest,        kUpperChest,   kNeck,         kHead,          kLeftUpperLeg, kLeftLowerLeg,
    kLeftFoot,     kLeftToes,     kRightUpperLeg, kRightLowerLeg, kRightFoot,    kRightToes,    kLeftShoulder,
    kLeftUpperArm, kLeftLowerArm, kLeftHand,     kRightShoulder, kRightUpperArm, kRightLowerArm, kRightHand};

// This is the full hierarchy, whatever bones a rig has, so callers must still test that the parent
// is present. Each parent has a lower index than its child, and the table must stay the inverse of
// kHumanBoneChildren.
const int32_t kHumanBoneParents[kHumanBoneCount] = {
    -1,    kHips,          kHips,          kLeftUpperLeg,  kRightUpperLeg, kLeftLowerLeg, kRightLowerLeg,
    kHips, kSpine,         kChest,         kUpperChest,    kNeck,          kUpperChest,   kUpperChest,
    kLeftShoulder, kRightShoulder, kLeftUpperArm, kRightUpperArm, kLeftLowerArm, kRightLowerArm, kLeftFoot,
    kRightFoot, kHead, kHead, kHead};

const uint32_t kHumanGoalChains[kHumanGoalCount][3] = {{kLeftUpperLeg, kLeftLowerLeg, kLeftFoot},
                                                      {kRightUpperLeg, kRightLowerLeg, kRightFoot},
                                                      {kLeftUpperArm, kLeftLowerArm, kLeftHand},
                                                      {kRightUpperArm, kRightLowerArm, kRightHand}};

// Eyes and jaw weigh nothing by default, so they do not shift the mass centre.
const float kHumanBoneMasses[kHumanBoneCount] = {12.0f, 10.0f, 10.0f, 4.0f, 4.0f, 0.8f, 0.8f, 2.5f, 12.0f,
                                                 12.0f, 1.0f,  4.0f,  0.5f, 0.5f, 2.0f, 2.0f, 1.5f, 1.5f,
                                                 0.5f,  0.5f,  0.2f,  0.2f, 0.0f, 0.0f, 0.0f};

// The children of bones 0 to 17; the rest have none.
struct BoneChildren
{
    uint32_t count;
    // Unused places are zero, which is also the value of kHips, so only the first count entries
    // may be read.
    uint32_t child[3];
};
// Bones from 18 on are the hands, toes, eyes and jaw, the leaves of the hierarchy.
const uint32_t kBonesWithChildren = 18;
const BoneChildren kHumanBoneChildren[kBonesWithChildren] = {
    {3, {kLeftUpperLeg, kRightUpperLeg, kSpine}},
    {1, {kLeftLowerLeg}},
    {1, {kRightLowerLeg}},
    {1, {kLeftFoot}},
    {1, {kRightFoot}},
    {1, {kLeftToes}},
    {1, {kRightToes}},
    {1, {kChest}},
    {1, {kUpperChest}},
    {3, {kNeck, kLeftShoulder, kRightShoulder}},
    {1, {kHead}},
    {3, {kLeftEye, kRightEye, kJaw}},
    {1, {kLeftUpperArm}},
    {1, {kRightUpperArm}},
    {1, {kLeftLowerArm}},
    {1, {kRightLowerArm}},
    {1, {kLeftHand}},
    {1, {kRightHand}},
};

// The columns are the first, second and third muscle, which HumanBoneMuscleVector places in z, y
// and x. Each of the 55 muscles appears in one row only, so no two bones share a value. The hips
// row is empty because retargeting places the hips from the mass centre and body frame.
const int32_t kHumanBoneMuscles[kHumanBoneCount][3] = {
    {-1, -1, -1}, {21, 22, 23}, {29, 30, 31}, {24, -1, 25}, {32, -1, 33}, {26, 27, -1}, {34, 35, -1},
    {0, 1, 2},    {3, 4, 5},    {6, 7, 8},    {9, 10, 11},  {12, 13, 14}, {37, 38, -1}, {46, 47, -1},
    {39, 40, 41}, {48, 49, 50}, {42, -1, 43}, {51, -1, 52}, {44, 45, -1}, {53, 54, -1}, {28, -1, -1},
    {36, -1, -1}, {15, 16, -1}, {17, 18, -1}, {19, 20, -1}};

// Pre-rotation, reference direction, minimum and maximum (degrees), signs, type, axis selector.
const AxesDescription kHumanBoneAxes[kHumanBoneCount] = {
    {{0, 0, 0, 1}, {-1, 0, 0}, {-40, -40, -40}, {40, 40, 40}, {1, 1, 1}, 0, 0},
    {{-0.268f, 0, 0, 1}, {1, 0, 0}, {-60, -60, -90}, {60, 60, 50}, {1, 1, 1}, 0, 0},
    {{-0.268f, 0, 0, 1}, {1, 0, 0}, {-60, -60, -90}, {60, 60, 50}, {-1, -1, 1}, 0, 0},
    {{0.839f, 0, 0, 1}, {1, 0, 0}, {-90, 0, -80}, {90, 0, 80}, {1, 1, -1}, 0, 0},
    {{0.839f, 0, 0, 1}, {1, 0, 0}, {-90, 0, -80}, {90, 0, 80}, {-1, 1, -1}, 0, 0},
    {{0, 0, 0, 1}, {1, 0, 0}, {0, -30, -50}, {0, 30, 50}, {1, 1, 1}, 0, -2},
    {{0, 0, 0, 1}, {1, 0, 0}, {0, -30, -50}, {0, 30, 50}, {1, -1, 1}, 0, -2},
    {{0, 0, 0, 1}, {-1, 0, 0}, {-40, -40, -40}, {40, 40, 40}, {1, 1, 1}, 0, 0},
    {{0, 0, 0, 1}, {-1, 0, 0}, {-40, -40, -40}, {40, 40, 40}, {1, 1, 1}, 0, 0},
    {{0, 0, 0, 1}, {-1, 0, 0}, {-20, -20, -20}, {20, 20, 20}, {1, 1, 1}, 0, 0},
    {{0, 0, 0, 1}, {-1, 0, 0}, {-40, -40, -40}, {40, 40, 40}, {1, 1, 1}, 0, 0},
    {{0, 0, 0, 1}, {-1, 0, 0}, {-40, -40, -40}, {40, 40, 40}, {1, 1, 1}, 0, 0},
    {{0, 0, 0, 1}, {0, 0, 1}, {0, -15, -15}, {0, 15, 30}, {1, 1, -1}, 0, 0},
    {{0, 0, 0, 1}, {0, 0, 1}, {0, -15, -15}, {0, 15, 30}, {1, 1, 1}, 0, 0},
    {{0, 0.268f, 0.364f, 1}, {0, 0, 1}, {-90, -100, -60}, {90, 100, 100}, {1, 1, -1}, 0, 0},
    {{0, -0.268f, -0.364f, 1}, {0, 0, 1}, {-90, -100, -60}, {90, 100, 100}, {-1, 1, 1}, 0, 0},
    {{0, 0.839f, 0, 1}, {0, 1, 0}, {-90, 0, -80}, {90, 0, 80}, {1, 1, -1}, 0, 0},
    {{0, -0.839f, 0, 1}, {0, 1, 0}, {-90, 0, -80}, {90, 0, 80}, {-1, 1, 1}, 0, 0},
    {{0, 0, 0, 1}, {0, 0, 1}, {0, -40, -80}, {0, 40, 80}, {1, 1, -1}, 0, 0},
    {{0, 0, 0, 1}, {0, 0, 1}, {0, -40, -80}, {0, 40, 80}, {1, 1, 1}, 0, 0},
    {{0, 0, 0, 1}, {1, 0, 0}, {0, 0, -50}, {0, 0, 50}, {1, 1, 1}, 0, 0},
    {{0, 0, 0, 1}, {1, 0, 0}, {0, 0, -50}, {0, 0, 50}, {1, 1, 1}, 0, 0},
    {{0, 0, 0, 1}, {1, 0, 0}, {0, -20, -10}, {0, 20, 15}, {1, 1, -1}, 0, 0},
    {{0, 0, 0, 1}, {1, 0, 0}, {0, -20, -10}, {0, 20, 15}, {1, -1, -1}, 0, 0},
    {{0.09f, 0, 0, 1}, {1, 0, 0}, {0, -10, -10}, {0, 10, 10}, {1, 1, -1}, 0, 0},
};
} // namespace

const char* HumanBoneName(uint32_t bone)
{
    return kHumanNames[bone];
}

// Muscle names follow the bone names in the same array: muscle 0 is entry 25, Spine Front-Back.
const char* HumanMuscleName(uint32_t muscle)
{
    return kHumanNames[kHumanBoneCount + muscle];
}

const char* FingerName(uint32_t finger)
{
    return kFingerNames[finger];
}

const char* PhalanxName(uint32_t phalanx)
{
    return kPhalanxNames[phalanx];
}

const char* FingerMuscleName(uint32_t muscle)
{
    return kFingerMuscleNames[muscle];
}

int32_t HumanTDoFBone(int32_t tdof)
{
    return tdof >= 0 && tdof < (int32_t)kHumanTDoFCount ? kTDoFBones[tdof] : -1;
}

// Dropping a bone from this list would break unchecked reads, such as those of the upper arms and
// upper legs in HumanComputeBodyFrame. The ten others, namely chest, upper chest, neck, shoulders,
// toes, eyes and jaw, may be absent, and code that reads them has to test first.
bool HumanBoneIsRequired(uint32_t bone)
{
    switch (bone)
    {
    case kHips: case kLeftUpperLeg: case kRightUpperLeg: case kLeftLowerLeg: case kRightLowerLeg: case kLeftFoot:
    case kRightFoot: case kSpine: case kHead: case kLeftUpperArm: case kRightUpperArm: case kLeftLowerArm:
    case kRightLowerArm: case kLeftHand: case kRightHand: return true;
    default: return false;
    }
}

int32_t HumanBoneParent(uint32_t bone)
{
    return kHumanBoneParents[bone];
}

const uint32_t* HumanGoalChain(uint32_t goal)
{
    return kHumanGoalChains[goal];
}

// Pose parts fill bits 0 to 82, since 62 + 21 = 83 bits. Two words hold 64 of them, and the
// remaining 19 give 0x7FFFF. The spare high bits stay zero so that a mask with its parts set one
// by one compares equal.
HumanPoseMask HumanPoseMaskFull()
{
    HumanPoseMask mask;
    mask.m_Word[0] = 0xFFFFFFFFu;
    mask.m_Word[1] = 0xFFFFFFFFu;
    mask.m_Word[2] = 0x7FFFFu;
    return mask;
}

uint32_t HumanPoseMaskHasLeftFootGoal(const HumanPoseMask& mask)
{
    return mask.Bit(kMaskGoalBit + kLeftFootGoal) ? 1u : 0u;
}

uint32_t HumanPoseMaskHasRightFootGoal(const HumanPoseMask& mask)
{
    return mask.Bit(kMaskGoalBit + kRightFootGoal) ? 1u : 0u;
}

float4 HumanGoalAxisRotation(uint32_t goal)
{
    static const float4 kGoalAxes[kHumanGoalCount] = {
        float4(0.5f, -0.5f, 0.5f, 0.5f), float4(0.5f, -0.5f, 0.5f, 0.5f), float4(0.707107f, 0.0f, 0.707107f, 0.0f),
        float4(0.0f, 0.707107f, 0.0f, 0.707107f)};
    return kGoalAxes[goal];
}

float HumanBoneDefaultMass(uint32_t bone)
{
    return kHumanBoneMasses[bone];
}

// Adds children depth first, so each visited entry ends as the total of its bone and everything
// below it. For the left upper arm: hand 0.5, lower arm 1.5 + 0.5 = 2, upper arm 2 + 2 = 4.
// Entries outside the subtree keep their old contents; starting at the hips fills the whole array.
float HumanSubtreeMass(uint32_t bone, float* masses)
{
    masses[bone] = kHumanBoneMasses[bone];
    if (bone < kBonesWithChildren)
    {
        const BoneChildren& children = kHumanBoneChildren[bone];
        for (uint32_t i = 0; i < children.count; ++i)
            masses[bone] += HumanSubtreeMass(children.child[i], masses);
    }
    return masses[bone];
}

const int32_t* HumanBoneMuscleMap(uint32_t bone)
{
    return kHumanBoneMuscles[bone];
}

float4 HumanBoneMuscleVector(uint32_t bone, const float* dofArray)
{
    const int32_t* muscles = kHumanBoneMuscles[bone];
    const auto value = [dofArray](int32_t muscle) { return muscle >= 0 ? dofArray[muscle] : 0.0f; };
    // The order is reversed and gaps read as zero: the left foot, with muscles 26, 27 and none,
    // gives (0, dofArray[27], dofArray[26], 0).
    return float4(value(muscles[2]), value(muscles[1]), value(muscles[0]), 0.0f);
}

// Paired left and right bones share the same limits; where the two sides differ, it is in the
// signs and the pre-rotation.
const AxesDescription& HumanBoneAxesDefault(uint32_t bone)
{
    return kHumanBoneAxes[bone];
}
} // namespace kestrane
