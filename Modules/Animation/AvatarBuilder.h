#pragma once
// Builds an avatar data block from a live transform hierarchy and an avatar's human description: every
// transform below the game object as the avatar skeleton with its default and reference poses; for a
// humanoid the human skeleton, the human and hand records with their bone maps and limits; for a generic rig
// the root-motion skeleton. Also finds, below an Animator, the transform that plays an avatar skeleton's root.

#include "Modules/Animation/kestrane/memory/RuntimeBaseAllocator.h"

#include <cstdint>

class Avatar;
class GameObject;
class Transform;
namespace kestrane
{
struct AvatarConstant;
struct Skeleton;
} // namespace kestrane

// Null after an error: a humanoid avatar whose description is empty or maps no transform to a bone every
// humanoid needs. Every record of the result comes from the allocator.
kestrane::AvatarConstant* BuildAvatarConstant(Avatar* avatar, GameObject& gameObject, RuntimeBaseAllocator& allocator);

// The transform at or below the given one whose children best match the skeleton: by path hashes down the
// skeleton's nodes, or by the name hashes of its direct children against the nameIDCount entries of nameIDs
// (a loaded block need not hold one per node). Null when nothing matches.
Transform* FindAvatarRoot(const kestrane::Skeleton* skeleton, const uint32_t* nameIDs, uint32_t nameIDCount,
                          Transform& transform, bool matchByPath);
