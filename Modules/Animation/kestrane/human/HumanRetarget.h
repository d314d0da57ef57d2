#pragma once
// Retargeting: a blended human pose in muscle space turned into the local pose of a rig's human skeleton. Each
// bone's rotation comes from its muscles through its joint axes, translation degrees of freedom move bones of
// rigs that have them, the hips are placed so that the mass centre and body frame land on the pose's root, and
// the root and goals are carried into avatar space for the IK pass. Every human node of a set-up rig has
// axes; nothing here allocates. Path = ScalarPath gives the plain-float arithmetic.

#include "Modules/Animation/kestrane/human/HumanPose.h"
#include "Modules/Animation/kestrane/math/VectorPath.h"

#include <cstdint>

namespace kestrane
{
struct Axes;
struct Human;
struct SkeletonPose;

// The axes of a node of the human skeleton; null for node -1 or a node without axes.
const Axes* HumanNodeAxes(const Human* human, int32_t node);

// The muscles of absent neck, chests and shoulders moved onto the bones that are present.
void HumanPoseFoldMissingBones(const Human* human, HumanPose& pose);
// The local rotation of one present bone from its muscles.
void HumanBoneMusclesToSkeleton(const Human* human, const HumanPose& pose, SkeletonPose* local, uint32_t bone);
// Every present bone but the hips, then the fingers of each hand the rig has.
void HumanPoseMusclesToSkeleton(const Human* human, const HumanPose& pose, SkeletonPose* local);

// normalise(q * m_PostQ of the node's axes), and its inverse with the conjugate.
template <class Path = math::SimdPath> float4 HumanNodeAxesRotation(const Human* human, int32_t node, const float4& q);
template <class Path = math::SimdPath>
float4 HumanNodeAxesRotationInverse(const Human* human, int32_t node, const float4& q);

// Each translation degree of freedom as an offset in its parent bone's axes, in units of the human scale,
// added to the bone's bind translation. global is scratch.
template <class Path = math::SimdPath>
void HumanPoseTDoFToSkeleton(const Human* human, const HumanPose& pose, const SkeletonPose* bind, SkeletonPose* local,
                             SkeletonPose* global);

// The whole retargeting. muscles may be null: the body pose then gives the muscles as well as the hips'
// placement. working receives the pose with its root and goals in avatar space; global is scratch.
template <class Path = math::SimdPath>
void HumanPoseToSkeletonPose(const Human* human, const HumanPose& body, const HumanPose* muscles,
                             const xform& avatarX, HumanPose& working, SkeletonPose* local, SkeletonPose* global);
} // namespace kestrane
