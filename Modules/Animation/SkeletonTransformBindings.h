#pragma once
// Matches an avatar skeleton's nodes to the transforms below an Animator by path hash (CRC-32 of the names
// below the Animator joined with "/"). With the hierarchy present the record holds, per node, the transform
// the human pose writes, with a default pose read from them; in the optimised form, where the skeleton's
// transforms are gone, it lists the Animator's direct children that follow a skeleton node. A bound
// transform that is destroyed clears its slot.

#include "Modules/Animation/kestrane/memory/RuntimeBaseAllocator.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Transform;
namespace kestrane
{
struct AvatarConstant;
struct SkeletonPose;
} // namespace kestrane

struct TransformPathEntry
{
    uint32_t pathHash = 0;
    Transform* transform = nullptr;
    int32_t nodeIndex = -1;
};

struct ExposedTransform
{
    Transform* transform = nullptr;
    // The node whose name entry is the transform's path hash, -1 for none.
    int32_t nameNode = -1;
    // The node whose global matrix the transform receives.
    int32_t followedNode = -1;
};

struct SkeletonTransformBindings
{
    uint64_t nodeCount = 0;
    Transform** transforms = nullptr;
    int32_t ownerInstanceID = 0;
    uint64_t exposedCount = 0;
    ExposedTransform* exposed = nullptr;
    kestrane::SkeletonPose* defaultPose = nullptr;
};

enum TransformPathLookup
{
    kLookupSkeletonNode,
    kLookupNameTable,
};

// Pre-order from transform, whose running CRC register is *crc (all bits set for the Animator's own one).
void CollectTransformPaths(Transform& transform, const uint32_t* crc, dynamic_array<TransformPathEntry>& entries,
                           const kestrane::AvatarConstant& avatar, TransformPathLookup lookup);

SkeletonTransformBindings* BindSkeletonTransforms(Transform& root, const kestrane::AvatarConstant& avatar,
                                                  RuntimeBaseAllocator& allocator);
SkeletonTransformBindings* BindExposedTransforms(Transform& root, const kestrane::AvatarConstant& avatar,
                                                 RuntimeBaseAllocator& allocator);
void ReadDefaultPoseFromTransforms(const SkeletonTransformBindings& bindings, kestrane::SkeletonPose& pose);
// Null is ignored.
void DestroySkeletonTransformBindings(SkeletonTransformBindings* bindings, RuntimeBaseAllocator& allocator);
