// Fuzzes the avatar data block the way an avatar asset takes it: the stored block is read by the fast or the
// tolerant reader into a chained allocator, checked, and only a block that passes the check is walked as the
// Animator walks it (default pose to global space and back, the root-motion bone's chain, single bones'
// global rotations, the human skeleton's pose, the index maps); then it is imaged, written and read again,
// and the copies must pass the check too.
//
// Input: byte 0 holds the options (bit 0 the tolerant reader; bits 1 and 2 the stored version it reads, 0 the
// current one, 1 version 1, 2 version 2; bit 3 the older field names), the rest the block's stream. With an
// empty corpus folder the target seeds it with a humanoid and a generic rig.

#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Modules/Animation/kestrane/OffsetPtrTransfer.h"
#include "Modules/Animation/kestrane/memory/ChainedAllocator.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzKestraneRead.h"
#include "Tools/DataWriters/EngineBringUp.h"

#include <fstream>
#include <string>

namespace
{
namespace avatarfuzz
{
using namespace kestrane;

TypeTree* s_Trees[3] = {};

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

void WriteStream(AvatarConstant& constant, RuntimeBaseAllocator& allocator, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheWriter cache(bytes);
    FastBinaryWrite write;
    write.SetTransferAllocator(&allocator);
    write.GetCachedWriter().InitWrite(cache);
    constant.Transfer(write);
    write.GetCachedWriter().FinishWriting();
}

Skeleton* Chain(uint32_t count, uint32_t axes, uint32_t firstID, memory::ChainedAllocator& allocator)
{
    Skeleton* skeleton = CreateSkeleton(count, axes, allocator);
    for (uint32_t i = 0; i < count; ++i)
    {
        skeleton->m_Node[i].m_ParentId = (int32_t)i - 1;
        skeleton->m_Node[i].m_AxesId = i < axes ? (int32_t)i : -1;
        skeleton->m_ID[i] = firstID + i;
    }
    return skeleton;
}

void WriteSeed(const std::string& folder, const char* name, uint8_t options, AvatarConstant& constant,
               memory::ChainedAllocator& allocator)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteStream(constant, allocator, bytes);
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.put((char)options);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void WriteSeeds(const std::string& folder)
{
    memory::ChainedAllocator allocator(4096, kMemAnimation);
    Skeleton* avatarSkeleton = Chain(6, 0, 10, allocator);
    Human* human = CreateHuman(Chain(4, 4, 11, allocator), CreateSkeletonPose(4u, allocator), allocator);
    for (uint32_t i = 0; i < 4; ++i)
        human->m_HumanBoneIndex[i * 3] = (int32_t)i;
    human->m_LeftHand = CreateHand(allocator);
    human->m_LeftHand->m_HandBoneIndex[0] = 3;
    AvatarConstant* humanoid =
        CreateAvatarConstant(avatarSkeleton, CreateSkeletonPose(6u, allocator), CreateSkeletonPose(6u, allocator),
                             human, nullptr, -1, xform(), allocator);
    for (uint8_t options : {0, 1, 3, 5, 9})
        WriteSeed(folder, ("humanoid" + std::to_string(options) + ".bytes").c_str(), options, *humanoid, allocator);
    AvatarConstant* generic = CreateAvatarConstant(Chain(5, 2, 20, allocator), CreateSkeletonPose(5u, allocator),
                                                   CreateSkeletonPose(5u, allocator), nullptr,
                                                   Chain(2, 0, 20, allocator), 4, xform(), allocator);
    for (uint8_t options : {0, 3, 11})
        WriteSeed(folder, ("generic" + std::to_string(options) + ".bytes").c_str(), options, *generic, allocator);
}

// What the Animator does with a valid block, at the sizes the block states.
void Walk(const AvatarConstant& constant, RuntimeBaseAllocator& allocator)
{
    const Skeleton* skeleton = constant.m_AvatarSkeleton.Get();
    if (skeleton != nullptr && skeleton->m_Count > 0 && constant.m_DefaultPose.Get() != nullptr)
    {
        SkeletonPose* global = CreateSkeletonPose(skeleton, allocator);
        SkeletonPose* local = CreateSkeletonPose(skeleton, allocator);
        LocalToGlobalPose(skeleton, constant.m_DefaultPose.Get(), global);
        GlobalToLocalPose(skeleton, global, local);
        for (uint32_t i = 0; i < skeleton->m_Count; ++i)
        {
            volatile float keep = GlobalRotationOfNode(skeleton, local, (int32_t)i).w;
            (void)keep;
        }
        if (constant.m_RootMotionBoneIndex != -1)
        {
            LocalToGlobalChain(skeleton, local, global, constant.m_RootMotionBoneIndex, -1);
            GlobalToLocalRotationChain(skeleton, global, local, constant.m_RootMotionBoneIndex, 0);
        }
        SkeletonMatrixPose* matrices = CreateSkeletonMatrixPose(skeleton, allocator);
        PoseToMatrices(local, matrices);
        LocalToGlobalMatrices(skeleton, matrices, matrices);
        if (constant.m_SkeletonNameIDCount > 0)
            FindSkeletonNode(skeleton, constant.m_SkeletonNameIDArray[0]);
    }
    const Human* human = constant.m_Human.Get();
    const Skeleton* humanSkeleton = human != nullptr ? human->m_Skeleton.Get() : nullptr;
    if (humanSkeleton != nullptr && humanSkeleton->m_Count > 0 && human->m_SkeletonPose.Get() != nullptr)
    {
        SkeletonPose* global = CreateSkeletonPose(humanSkeleton, allocator);
        LocalToGlobalPose(humanSkeleton, human->m_SkeletonPose.Get(), global);
        if (skeleton != nullptr && constant.m_DefaultPose.Get() != nullptr)
        {
            SkeletonPose* avatarPose = CreateSkeletonPose(skeleton, allocator);
            CopyPoseByIndexMap(global, avatarPose, constant.m_HumanSkeletonIndexCount,
                               constant.m_HumanSkeletonIndexArray.Get());
        }
    }
    const Skeleton* rootMotion = constant.m_RootMotionSkeleton.Get();
    if (rootMotion != nullptr && rootMotion->m_Count > 0 && constant.m_RootMotionSkeletonPose.Get() != nullptr &&
        constant.m_RootMotionSkeletonPose->m_Count == rootMotion->m_Count)
    {
        SkeletonPose* global = CreateSkeletonPose(rootMotion, allocator);
        LocalToGlobalChain(rootMotion, constant.m_RootMotionSkeletonPose.Get(), global,
                           (int32_t)rootMotion->m_Count - 1, -1);
    }
}
} // namespace avatarfuzz
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    using namespace avatarfuzz;
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    // The stored trees the tolerant reader meets: the current one, version 1 under the older names, version 2.
    AvatarConstant layout;
    for (int version = 0; version < 3; ++version)
        s_Trees[version] = kestranefuzz::StoredTree("AvatarConstant", "", version,
                                                    [&](TypeTreeBuilder& builder) { layout.Transfer(builder); });
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace avatarfuzz;
    if (size < 1)
        return 0;
    const uint8_t options = data[0];
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    memory::ChainedAllocator allocator(4096, kMemAnimation);
    AvatarConstant* constant = CreateRecord<AvatarConstant>(allocator);
    {
        TypeTree stored(*s_Trees[((options >> 1) & 3) % 3]);
        if ((options & 8) != 0)
        {
            stored.InternString(stored.Nodes()[TypeTreeFindByPath(stored.Root(), "m_AvatarSkeleton").GetIndex()].m_Name,
                                "m_Skeleton");
            stored.InternString(
                stored.Nodes()[TypeTreeFindByPath(stored.Root(), "m_AvatarSkeletonPose").GetIndex()].m_Name,
                "m_SkeletonPose");
        }
        kestranefuzz::ReadStored(bytes, (options & 1) != 0 ? &stored : nullptr, "AvatarConstant", allocator,
                                 [&](auto& transfer) { constant->Transfer(transfer); });
    }
    if (!ValidateAvatarConstant(constant))
        return 0;
    Walk(*constant, allocator);

    // Imaged: the copy is the same block wherever it lies.
    dynamic_array<uint8_t> image(kMemTempAlloc);
    WriteBlobImage(*constant, image);
    AvatarConstant* copy = CopyBlobImage<AvatarConstant>(image, allocator);
    if (copy == nullptr || !ValidateAvatarConstant(copy))
        __builtin_trap();
    Walk(*copy, allocator);

    // Written and read again: what passed the check passes it again.
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteStream(*constant, allocator, written);
    AvatarConstant* again = CreateRecord<AvatarConstant>(allocator);
    MemoryCacheReader againCache(written);
    FastBinaryRead reread;
    reread.SetTransferAllocator(&allocator);
    reread.GetCachedReader().InitRead(againCache, 0, written.size());
    again->Transfer(reread);
    if (reread.GetCachedReader().End() != written.size() || !ValidateAvatarConstant(again))
        __builtin_trap();
    return 0;
}
