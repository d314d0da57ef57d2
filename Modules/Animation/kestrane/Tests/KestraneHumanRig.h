#pragma once
// The humanoid test rig (Tools/DataWriters/HumanoidRig.h) as a kestrane human: one skeleton whose node i is the
// rig table's entry i, its global bind pose, and a human over it whose bones are the entries of the same names
// minus the bones given as missing. Setup() folds the masses and sets up the joints, as the avatar builder
// does; MakeAvatar() puts the human into an avatar whose skeleton is the same table.

#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Modules/Animation/kestrane/human/Human.h"
#include "Modules/Animation/kestrane/human/HumanTables.h"
#include "Modules/Animation/kestrane/memory/ChainedAllocator.h"
#include "Modules/Animation/kestrane/skeleton/Skeleton.h"
#include "Tools/DataWriters/HumanoidRig.h"

#include <cmath>
#include <initializer_list>

namespace kestranetest
{
struct HumanRig
{
    kestrane::memory::ChainedAllocator allocator{16384, kMemAnimation};
    kestrane::Skeleton* skeleton = nullptr;
    kestrane::SkeletonPose* global = nullptr;
    kestrane::Human* human = nullptr;

    // turnY turns the whole rig about the vertical axis.
    explicit HumanRig(std::initializer_list<uint32_t> missing = {}, float turnY = 0.0f)
    {
        using namespace kestrane;
        const uint32_t count = humanoidrig::kHumanoidBodyCount;
        skeleton = CreateSkeleton(count, count, allocator);
        global = CreateSkeletonPose(count, allocator);
        const float c = std::cos(turnY), s = std::sin(turnY);
        for (uint32_t i = 0; i < count; ++i)
        {
            const humanoidrig::RigBone& bone = humanoidrig::kHumanoid[i];
            skeleton->m_Node[i].m_ParentId = bone.parent;
            skeleton->m_Node[i].m_AxesId = (int32_t)i;
            skeleton->m_ID[i] = 100 + i;
            global->m_X[i].t = float3(c * bone.x + s * bone.z, bone.y, -s * bone.x + c * bone.z);
            global->m_X[i].q = float4(0.0f, std::sin(0.5f * turnY), 0.0f, std::cos(0.5f * turnY));
        }
        human = CreateHuman(skeleton, CreateSkeletonPose(count, allocator), allocator);
        for (uint32_t b = 0; b < kHumanBoneCount; ++b)
            human->m_HumanBoneIndex[b] = humanoidrig::FindBody(HumanBoneName(b));
        for (uint32_t b : missing)
            human->m_HumanBoneIndex[b] = -1;
    }

    HumanRig& Setup()
    {
        kestrane::HumanFoldMissingBoneMasses(human);
        kestrane::HumanSetup(human, global);
        return *this;
    }

    kestrane::AvatarConstant* MakeAvatar()
    {
        using namespace kestrane;
        SkeletonPose* bind = CreateSkeletonPose(skeleton, allocator);
        CopyPose(human->m_SkeletonPose.Get(), bind);
        SkeletonPose* defaults = CreateSkeletonPose(skeleton, allocator);
        CopyPose(bind, defaults);
        return CreateAvatarConstant(skeleton, bind, defaults, human, nullptr, -1, xform(), allocator);
    }

    int32_t Node(uint32_t bone) const { return human->m_HumanBoneIndex[bone]; }
    kestrane::float4 T(uint32_t bone) const
    {
        const kestrane::float3& t = global->m_X[Node(bone)].t;
        return kestrane::float4(t.x, t.y, t.z, t.w);
    }
};

// The rotation by degrees about the unit axis (x, y, z).
inline kestrane::float4 AxisAngle(float x, float y, float z, float degrees)
{
    const float half = 0.5f * degrees * 0.017453292f;
    const float s = std::sin(half);
    return kestrane::float4(x * s, y * s, z * s, std::cos(half));
}

inline bool PoseIsFinite(const kestrane::SkeletonPose* pose)
{
    for (uint32_t i = 0; i < pose->m_Count; ++i)
    {
        const kestrane::xform& x = pose->m_X[i];
        const float values[] = {x.t.x, x.t.y, x.t.z, x.q.x, x.q.y, x.q.z, x.q.w, x.s.x, x.s.y, x.s.z};
        for (float v : values)
            if (!std::isfinite(v))
                return false;
    }
    return true;
}
} // namespace kestranetest
