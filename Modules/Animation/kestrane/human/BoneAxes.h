#pragma once
// Muscle space of a humanoid joint. A bone is driven by up to three muscle values, one per axis of its Axes
// record, normalised so that -1 and +1 are the joint's limits (an axis whose minimum lies above its maximum has
// none: its muscle is the angle in radians). The conversions work on one node of a pose at a time; the set-up
// fills a node's Axes from a description when a humanoid rig is built. Node indices are taken as valid; a node
// whose m_AxesId is -1 has no axes.

#include "Modules/Animation/kestrane/math/float4.h"

#include <cstdint>

namespace kestrane
{
struct Skeleton;
struct SkeletonPose;

// The static description of one joint. The pre-rotation's x, y, z are tangents of half angles with w = 1
// (not normalised); angles in degrees; only the signs' signs count.
struct AxesDescription
{
    float m_PreQ[4];
    float m_MainAxis[3];
    float m_Min[3];
    float m_Max[3];
    float m_Sgn[3];
    int32_t m_Type;
    // 0: the bone runs toward the child node; 1, 2, 3: +x, +y, +z; -1: -x; -2: -y; any other: -z.
    int32_t m_AxisSelector;
};

// The muscle values (x, y, z) of the node's local rotation; w carries no meaning.
float4 RotationToMuscles(const Skeleton* skeleton, const SkeletonPose* pose, int32_t node);
// The node's local rotation from muscle values (x, y, z).
void MusclesToRotation(const Skeleton* skeleton, SkeletonPose* pose, const float4* muscles, int32_t node);
// Turns rotation so that its bone axis lies along reference's; its twist about the axis stays.
void AlignBoneAxis(const Skeleton* skeleton, const float4& reference, float4& rotation, int32_t node);
// Fills the node's Axes from a global pose. The side flag clear mirrors the description (signs by
// (-1, 1, -1), pre-rotation inverted). child is -1 for none; only factor.x counts. Returns the new m_PreQ, or
// factor itself when the node has no axes.
float4 SetupNodeAxes(Skeleton* skeleton, const SkeletonPose* globalPose, const AxesDescription& description,
                     int32_t node, int32_t child, bool side, const float4& factor);
} // namespace kestrane
