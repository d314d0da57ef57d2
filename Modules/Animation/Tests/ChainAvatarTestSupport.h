#pragma once
// An avatar of a skeleton chain: node i below node i - 1, named by the given hashes, with the given default
// pose (identity where none is given); the skeleton's own pose, which stands for the scene without a
// hierarchy, takes the defaults too when asked.

#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Modules/Animation/kestrane/skeleton/Skeleton.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

#include <cstdint>
#include <vector>

namespace chainavatartest
{
inline Avatar* NewChainAvatar(const std::vector<uint32_t>& ids, const std::vector<kestrane::xform>& defaults = {},
                              bool sceneHoldsDefaults = false)
{
    Avatar* avatar = CreateObjectFromCode<Avatar>();
    RuntimeBaseAllocator& blocks = avatar->GetAllocatorForBuilding();
    const uint32_t count = uint32_t(ids.size());
    kestrane::Skeleton* skeleton = kestrane::CreateSkeleton(count, 0, blocks);
    kestrane::SkeletonPose* pose = kestrane::CreateSkeletonPose(count, blocks);
    kestrane::SkeletonPose* scene = kestrane::CreateSkeletonPose(count, blocks);
    for (uint32_t i = 0; i < count; ++i)
    {
        skeleton->m_ID[i] = ids[i];
        skeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
        if (i < defaults.size())
            pose->m_X[i] = defaults[i];
        if (i < defaults.size() && sceneHoldsDefaults)
            scene->m_X[i] = defaults[i];
    }
    avatar->SetAvatarData(kestrane::CreateAvatarConstant(skeleton, scene, pose,
                                                         nullptr, nullptr, -1, kestrane::xform(), blocks),
                          0, {});
    return avatar;
}
} // namespace chainavatartest
