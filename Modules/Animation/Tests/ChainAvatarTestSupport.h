#pragma once
// An avatar of a skeleton chain for the skinning tests: node i below node i - 1, named by the given hashes,
// with the given default pose (identity where none is given).

#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Modules/Animation/kestrane/skeleton/Skeleton.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

#include <cstdint>
#include <vector>

namespace chainavatartest
{
inline Avatar* NewChainAvatar(const std::vector<uint32_t>& ids, const std::vector<kestrane::xform>& defaults = {})
{
    Avatar* avatar = CreateObjectFromCode<Avatar>();
    RuntimeBaseAllocator& blocks = avatar->GetAllocatorForBuilding();
    const uint32_t count = uint32_t(ids.size());
    kestrane::Skeleton* skeleton = kestrane::CreateSkeleton(count, 0, blocks);
    kestrane::SkeletonPose* pose = kestrane::CreateSkeletonPose(count, blocks);
    for (uint32_t i = 0; i < count; ++i)
    {
        skeleton->m_ID[i] = ids[i];
        skeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
        if (i < defaults.size())
            pose->m_X[i] = defaults[i];
    }
    avatar->SetAvatarData(kestrane::CreateAvatarConstant(skeleton, kestrane::CreateSkeletonPose(count, blocks), pose,
                                                         nullptr, nullptr, -1, kestrane::xform(), blocks),
                          0, {});
    return avatar;
}
} // namespace chainavatartest
