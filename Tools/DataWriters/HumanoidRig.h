#pragma once
// Rigs of our own, for the sample data and the tests: an upright humanoid of the 25 human bones with both hands of 15 finger bones, standing
// at the origin facing +z with its right side along +x, given as a table of bind positions in the rig's space;
// and a small generic chain. Each entry names its transform (the human bone names themselves) and its parent.

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace humanoidrig
{
struct RigBone
{
    const char* name;
    int32_t parent;
    float x, y, z;
};

// Index 0 is the rig's root transform, 1 the hips; every parent comes before its children.
constexpr RigBone kHumanoid[] = {
    {"Humanoid", -1, 0.0f, 0.0f, 0.0f},
    {"Hips", 0, 0.0f, 1.0f, 0.0f},
    {"LeftUpperLeg", 1, -0.1f, 0.9f, 0.0f},
    {"LeftLowerLeg", 2, -0.1f, 0.5f, 0.0f},
    {"LeftFoot", 3, -0.1f, 0.1f, 0.0f},
    {"LeftToes", 4, -0.1f, 0.0f, 0.1f},
    {"RightUpperLeg", 1, 0.1f, 0.9f, 0.0f},
    {"RightLowerLeg", 6, 0.1f, 0.5f, 0.0f},
    {"RightFoot", 7, 0.1f, 0.1f, 0.0f},
    {"RightToes", 8, 0.1f, 0.0f, 0.1f},
    {"Spine", 1, 0.0f, 1.1f, 0.0f},
    {"Chest", 10, 0.0f, 1.25f, 0.0f},
    {"UpperChest", 11, 0.0f, 1.35f, 0.0f},
    {"Neck", 12, 0.0f, 1.55f, 0.0f},
    {"Head", 13, 0.0f, 1.65f, 0.0f},
    {"LeftEye", 14, -0.03f, 1.72f, 0.08f},
    {"RightEye", 14, 0.03f, 1.72f, 0.08f},
    {"Jaw", 14, 0.0f, 1.6f, 0.05f},
    {"LeftShoulder", 12, -0.05f, 1.48f, 0.0f},
    {"LeftUpperArm", 18, -0.2f, 1.5f, 0.0f},
    {"LeftLowerArm", 19, -0.45f, 1.5f, 0.0f},
    {"LeftHand", 20, -0.7f, 1.5f, 0.0f},
    {"RightShoulder", 12, 0.05f, 1.48f, 0.0f},
    {"RightUpperArm", 22, 0.2f, 1.5f, 0.0f},
    {"RightLowerArm", 23, 0.45f, 1.5f, 0.0f},
    {"RightHand", 24, 0.7f, 1.5f, 0.0f},
};
constexpr uint32_t kHumanoidBodyCount = sizeof(kHumanoid) / sizeof(kHumanoid[0]);
constexpr int32_t kLeftHandEntry = 21;
constexpr int32_t kRightHandEntry = 25;

constexpr const char* kFingers[5] = {"Thumb", "Index", "Middle", "Ring", "Little"};
constexpr const char* kPhalanges[3] = {"Proximal", "Intermediate", "Distal"};

// Finger bone k of a hand (finger k / 3, phalanx k % 3), its transform named as the human bone.
inline void FingerBone(bool left, uint32_t k, char* name, size_t size, float& x, float& y, float& z)
{
    std::snprintf(name, size, "%s %s %s", left ? "Left" : "Right", kFingers[k / 3], kPhalanges[k % 3]);
    const float side = left ? -1.0f : 1.0f;
    x = side * (0.75f + 0.03f * (float)(k % 3));
    y = 1.5f;
    z = 0.04f - 0.02f * (float)(k / 3);
}

// The entry of a body name in kHumanoid, -1 for none.
inline int32_t FindBody(const char* name)
{
    for (uint32_t i = 0; i < kHumanoidBodyCount; ++i)
        if (std::strcmp(kHumanoid[i].name, name) == 0)
            return (int32_t)i;
    return -1;
}

// A generic chain: root, "Body", "Body/Arm", "Body/Arm/Hand", and "Tail" beside the body.
constexpr RigBone kGeneric[] = {
    {"Generic", -1, 0.0f, 0.0f, 0.0f},
    {"Body", 0, 0.0f, 1.0f, 0.0f},
    {"Arm", 1, 0.5f, 1.5f, 0.0f},
    {"Hand", 2, 1.0f, 1.5f, 0.0f},
    {"Tail", 0, 0.0f, 0.5f, -0.5f},
};
constexpr uint32_t kGenericCount = sizeof(kGeneric) / sizeof(kGeneric[0]);
} // namespace humanoidrig
