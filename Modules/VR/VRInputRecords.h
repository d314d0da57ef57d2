#pragma once
// The records in which a VR device plug-in reports its tracked nodes and controllers, laid out as the plug-in
// writes them.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

enum VRNodeType : int32_t
{
    kVRNodeLeftEye = 0,
    kVRNodeRightEye = 1,
    kVRNodeCenterEye = 2,
    kVRNodeHead = 3,
    kVRNodeLeftHand = 4,
    kVRNodeRightHand = 5,
    // 6 to 8 may come several times a frame; only 0 to 5 are single nodes.
    kVRNodeFirstNonSingleton = 6,
    kVRNodeNone = 9,
};

enum VRNodeTrackingFlags : uint32_t
{
    kVRTrackedPosition = 1u << 0,
    kVRTrackedRotation = 1u << 1,
    kVRTrackedVelocity = 1u << 2,
    kVRTrackedAngularVelocity = 1u << 3,
    kVRTrackedAcceleration = 1u << 4,
    kVRTrackedAngularAcceleration = 1u << 5,
};

struct VRNodeState
{
    char name[64];
    uint32_t uniqueId;
    int32_t nodeType;
    uint32_t trackingFlags;
    Vector3f position;
    Quaternionf rotation;
    Vector3f velocity;
    Vector3f angularVelocity;
    Vector3f acceleration;
    Vector3f angularAcceleration;
    uint8_t tracked;
    uint8_t padding[3];
};
static_assert(sizeof(VRNodeState) == 156, "VRNodeState is the plug-in's 156-byte record");
static_assert(offsetof(VRNodeState, nodeType) == 68 && offsetof(VRNodeState, position) == 76 &&
                  offsetof(VRNodeState, rotation) == 88 && offsetof(VRNodeState, tracked) == 152,
              "VRNodeState offsets");

constexpr int kVRControllerAxisCount = 28;
constexpr int kVRControllerButtonCount = 20;
// An axis at or above this value, or a button byte of 255, is one the controller does not have.
constexpr float kVRControllerAbsentAxis = 255.0f;
constexpr uint8_t kVRControllerAbsentButton = 255;

struct VRControllerState
{
    char name[64];
    uint32_t controllerId;
    float axes[kVRControllerAxisCount];
    uint8_t buttons[kVRControllerButtonCount];
};
static_assert(sizeof(VRControllerState) == 200, "VRControllerState is the plug-in's 200-byte record");
static_assert(offsetof(VRControllerState, axes) == 68 && offsetof(VRControllerState, buttons) == 180,
              "VRControllerState offsets");

// A name as the plug-in wrote it, read no further than its 64 bytes.
inline size_t VRRecordNameLength(const char (&name)[64])
{
    size_t length = 0;
    while (length < sizeof(name) && name[length] != '\0')
        ++length;
    return length;
}
