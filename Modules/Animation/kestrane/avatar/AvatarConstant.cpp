/*
 * Serialises, upgrades, builds, frees and checks the block that ties an avatar skeleton to its
 * human and root-motion skeletons. The skeletons are linked by index arrays with one entry per
 * source node, each holding a target node or -1. Reading fills the fields first and then, for
 * older data, derives the arrays and the skeleton that data lacks from the fields just read.
 * Building a block at run time makes the same links from skeletons passed in. Validation confirms
 * counts and index ranges, so it belongs before code that indexes through the arrays unchecked.
 */
#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"

#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/OffsetPtrTransfer.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"

#include <algorithm>
#include <initializer_list>

namespace kestrane
{
namespace
{
// A null skeleton counts as having no nodes, so callers can size arrays and check ranges without a
// branch of their own.
uint32_t NodeCountOf(const Skeleton* skeleton)
{
    return skeleton != nullptr ? skeleton->m_Count : 0;
}

// Version 1 data has no root-motion skeleton of its own: it is the avatar skeleton, posed as the avatar.
void BuildRootMotionFromAvatarSkeleton(AvatarConstant& constant, RuntimeBaseAllocator& allocator)
{
    const Skeleton* avatar = constant.m_AvatarSkeleton.Get();
    const uint32_t nodes = NodeCountOf(avatar);
    // A separate copy is made, not a second pointer to the avatar skeleton, because
    // DestroyAvatarConstant frees both skeletons and a shared one would be freed twice. The same
    // holds for the pose.
    Skeleton* skeleton = CreateSkeleton(nodes, avatar != nullptr ? avatar->m_AxesCount : 0, allocator);
    SkeletonPose* pose = CreateSkeletonPose(nodes, allocator);
    int32_t* indices = AllocateArray<int32_t>(allocator, nodes);
    // A null index array is a failure only when there are nodes to index. The constant's fields
    // are assigned after this test, so a failed allocation leaves them as they were read.
    if (skeleton == nullptr || pose == nullptr || (indices == nullptr && nodes > 0))
        return;
    if (avatar != nullptr && skeleton->m_Count == nodes)
        CopySkeleton(avatar, skeleton);
    if (const SkeletonPose* avatarPose = constant.m_AvatarSkeletonPose.Get())
        CopyPose(avatarPose, pose);
    // The copy keeps the node order, so the map to the avatar is the identity: three nodes give 0,
    // 1, 2.
    for (uint32_t i = 0; i < nodes; ++i)
        indices[i] = (int32_t)i;
    constant.m_RootMotionSkeleton = skeleton;
    constant.m_RootMotionSkeletonPose = pose;
    constant.m_RootMotionSkeletonIndexArray = indices;
    constant.m_RootMotionSkeletonIndexCount = nodes;
}

// One entry per avatar node: the human node it carries, from the human-to-avatar index array.
void BuildHumanReverseIndex(AvatarConstant& constant, RuntimeBaseAllocator& allocator)
{
    // Inverts the human-to-avatar array. With 4 avatar nodes and human entries 2, 0, -1 the result
    // is 1, -1, 0, -1: human node 0 sits on avatar node 2 and human node 1 on avatar node 0. The
    // caller has already made sure that m_Human is set, since it is dereferenced below.
    const uint32_t avatarNodes = NodeCountOf(constant.m_AvatarSkeleton.Get());
    int32_t* reverse = AllocateArray<int32_t>(allocator, avatarNodes);
    if (reverse == nullptr && avatarNodes > 0)
        return;
    // Avatar nodes that carry no human node must read -1, so the whole array is filled before the
    // sparse writes below.
    for (uint32_t k = 0; k < avatarNodes; ++k)
        reverse[k] = -1;
    // The smaller of the two counts bounds the loop, so neither the stored array is read past its
    // end nor a human node written that the skeleton lacks.
    const uint32_t humanNodes =
        std::min(NodeCountOf(constant.m_Human->m_Skeleton.Get()), constant.m_HumanSkeletonIndexCount);
    for (uint32_t i = 0; i < humanNodes; ++i)
    {
        // The entries come from stored data that has not been validated yet, so -1 and
        // out-of-range values are skipped. If two human nodes name the same avatar node, the later
        // one wins.
        const int32_t k = constant.m_HumanSkeletonIndexArray[i];
        if (k >= 0 && (uint32_t)k < avatarNodes)
            reverse[k] = (int32_t)i;
    }
    constant.m_HumanSkeletonReverseIndexArray = reverse;
    constant.m_HumanSkeletonReverseIndexCount = avatarNodes;
}

// Accepts -1 for none, or 0 to count - 1. With a count of 5, -1 and 4 pass while -2 and 5 fail;
// with a count of 0 only -1 passes. The sign is tested before the cast, which would turn a
// negative index into a huge one.
bool IndexWithin(int32_t index, uint32_t count)
{
    return index == -1 || (index >= 0 && (uint32_t)index < count);
}

// A missing skeleton passes, as it is optional. The array pointers are tested before the loop
// because it reads every node.
bool SkeletonIsSound(const Skeleton* skeleton)
{
    if (skeleton == nullptr)
        return true;
    if (skeleton->m_Count > 0 && (skeleton->m_Node.IsNull() || skeleton->m_ID.IsNull()))
        return false;
    if (skeleton->m_AxesCount > 0 && skeleton->m_AxesArray.IsNull())
        return false;
    for (uint32_t i = 0; i < skeleton->m_Count; ++i)
    {
        // Node 3 may have parent -1, 0, 1 or 2. This makes node 0 a root, rules out cycles and
        // still allows several roots.
        const Node& node = skeleton->m_Node[i];
        // Parents come before their children: the whole-skeleton conversions rely on it.
        if (node.m_ParentId != -1 && (node.m_ParentId < 0 || (uint32_t)node.m_ParentId >= i))
            return false;
        if (!IndexWithin(node.m_AxesId, skeleton->m_AxesCount))
            return false;
    }
    return true;
}

// A pose has its skeleton's node count; where emptiness is allowed, an empty pose stands for none.
bool PoseFits(const SkeletonPose* pose, uint32_t nodeCount, bool mayBeEmpty = false)
{
    // Without mayBeEmpty, a pose that is present but empty fails against a skeleton with nodes.
    if (pose == nullptr || (mayBeEmpty && pose->m_Count == 0))
        return true;
    return pose->m_Count == nodeCount && (nodeCount == 0 || !pose->m_X.IsNull());
}

// An index array is empty or has one entry per source node (required: exactly that), each -1 or a target node.
bool IndexArrayFits(uint32_t count, const OffsetPtr<int32_t>& entries, uint32_t sourceNodes, uint32_t targetNodes,
                    bool required)
{
    if (count == 0)
        return !required || sourceNodes == 0;
    // A partly filled array is refused even where the array is optional: 2 entries for 3 source
    // nodes fail. This test also guards the reads in the loop below.
    if (count != sourceNodes || entries.IsNull())
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (!IndexWithin(entries[i], targetNodes))
            return false;
    return true;
}

bool HumanIsSound(const Human& human)
{
    const Skeleton* skeleton = human.m_Skeleton.Get();
    const uint32_t nodes = NodeCountOf(skeleton);
    if (!SkeletonIsSound(skeleton) || !PoseFits(human.m_SkeletonPose.Get(), nodes))
        return false;
    // Body and hand bones index the human's own skeleton, not the avatar's, hence the human node
    // count here.
    for (int32_t bone : human.m_HumanBoneIndex)
        if (!IndexWithin(bone, nodes))
            return false;
    for (const Hand* hand : {human.m_LeftHand.Get(), human.m_RightHand.Get()})
        for (uint32_t i = 0; hand != nullptr && i < kHandBoneCount; ++i)
            if (!IndexWithin(hand->m_HandBoneIndex[i], nodes))
                return false;
    return true;
}
} // namespace

template <class TransferFunction> void AvatarConstant::Transfer(TransferFunction& transfer)
{
    // The fields below are transferred in stored order. A change to their order or set alters the
    // layout and needs a new version, with an upgrade step at the end for data of the older ones.
    transfer.SetVersion(3);
    transfer.Transfer(m_AvatarSkeleton, "m_AvatarSkeleton");
    transfer.Transfer(m_AvatarSkeletonPose, "m_AvatarSkeletonPose");
    transfer.Transfer(m_DefaultPose, "m_DefaultPose");
    TransferArray(transfer, "m_SkeletonNameIDArray", m_SkeletonNameIDCount, m_SkeletonNameIDArray);
    transfer.Transfer(m_Human, "m_Human");
    TransferArray(transfer, "m_HumanSkeletonIndexArray", m_HumanSkeletonIndexCount, m_HumanSkeletonIndexArray);
    TransferArray(transfer, "m_HumanSkeletonReverseIndexArray", m_HumanSkeletonReverseIndexCount,
                  m_HumanSkeletonReverseIndexArray);
    transfer.Transfer(m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
    transfer.Transfer(m_RootMotionBoneX, "m_RootMotionBoneX");
    transfer.Transfer(m_RootMotionSkeleton, "m_RootMotionSkeleton");
    transfer.Transfer(m_RootMotionSkeletonPose, "m_RootMotionSkeletonPose");
    TransferArray(transfer, "m_RootMotionSkeletonIndexArray", m_RootMotionSkeletonIndexCount,
                  m_RootMotionSkeletonIndexArray);
    transfer.Align();

    // Only the tolerant reader meets older versions.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        RuntimeBaseAllocator* allocator = transfer.GetTransferAllocator();
        if (allocator == nullptr)
            return;
        // These steps run after every field has been read, because they use the skeletons, the
        // bone index and the human index array. Version 1 data can take both steps, version 2 data
        // only the second. Without a root-motion bone there is nothing to build.
        if (transfer.IsVersionAtMost(1) && m_RootMotionBoneIndex != -1)
            BuildRootMotionFromAvatarSkeleton(*this, *allocator);
        if (transfer.IsVersionAtMost(2) && !m_Human.IsNull() && NodeCountOf(m_Human->m_Skeleton.Get()) > 0)
            BuildHumanReverseIndex(*this, *allocator);
    }
}

KESTRANE_INSTANTIATE_TRANSFER(AvatarConstant)

AvatarConstant* CreateAvatarConstant(Skeleton* avatarSkeleton, SkeletonPose* avatarSkeletonPose,
                                     SkeletonPose* defaultPose, Human* human, Skeleton* rootMotionSkeleton,
                                     int32_t rootMotionBoneIndex, const xform& rootMotionBoneX,
                                     RuntimeBaseAllocator& allocator)
{
    // The block keeps the pointers it is given and DestroyAvatarConstant frees them, so they must
    // come from this same allocator and must not be freed elsewhere. If this allocation fails
    // nothing has been taken over, and the caller still owns its arguments.
    AvatarConstant* constant = CreateRecord<AvatarConstant>(allocator, 16);
    if (constant == nullptr)
        return nullptr;
    constant->m_AvatarSkeleton = avatarSkeleton;
    constant->m_AvatarSkeletonPose = avatarSkeletonPose;
    constant->m_DefaultPose = defaultPose;
    constant->m_Human = human;
    constant->m_RootMotionSkeleton = rootMotionSkeleton;
    constant->m_RootMotionBoneIndex = rootMotionBoneIndex;
    constant->m_RootMotionBoneX = rootMotionBoneX;

    // Used in place of an absent skeleton so that the map builders get a valid pointer with no
    // nodes. It lives on the stack, so no pointer to it may be stored in the block.
    Skeleton empty;
    const Skeleton* avatar = avatarSkeleton != nullptr ? avatarSkeleton : &empty;
    if (human != nullptr)
    {
        const Skeleton* humanSkeleton = human->m_Skeleton.IsNull() ? &empty : human->m_Skeleton.Get();
        int32_t* indices = AllocateArray<int32_t>(allocator, humanSkeleton->m_Count);
        int32_t* reverse = AllocateArray<int32_t>(allocator, avatar->m_Count);
        // Array and count are set together, so a failed allocation does not leave a count without
        // entries. The block is returned even then; for a human with nodes, ValidateAvatarConstant
        // rejects an index array whose count is 0.
        if (indices != nullptr)
        {
            BuildSkeletonIndexMap(indices, humanSkeleton, avatar);
            constant->m_HumanSkeletonIndexArray = indices;
            constant->m_HumanSkeletonIndexCount = humanSkeleton->m_Count;
        }
        if (reverse != nullptr)
        {
            // The reverse map is derived from the forward one, so that one must be built first. If
            // its allocation failed, the empty skeleton is passed so that no human node is looked
            // up through the null array.
            BuildSkeletonReverseIndexMap(reverse, indices, indices != nullptr ? humanSkeleton : &empty, avatar);
            constant->m_HumanSkeletonReverseIndexArray = reverse;
            constant->m_HumanSkeletonReverseIndexCount = avatar->m_Count;
        }
    }
    else if (rootMotionBoneIndex != -1 && rootMotionSkeleton != nullptr)
    {
        if (int32_t* indices = AllocateArray<int32_t>(allocator, rootMotionSkeleton->m_Count))
        {
            // One entry per root-motion node, giving its avatar node. This array is built only
            // when there is no human.
            BuildSkeletonIndexMap(indices, rootMotionSkeleton, avatar);
            constant->m_RootMotionSkeletonIndexArray = indices;
            constant->m_RootMotionSkeletonIndexCount = rootMotionSkeleton->m_Count;
        }
    }
    return constant;
}

void DestroyAvatarConstant(AvatarConstant* constant, RuntimeBaseAllocator& allocator)
{
    if (constant == nullptr)
        return;
    // Takes the whole block apart, including the skeletons, poses and human handed to
    // CreateAvatarConstant.
    DestroySkeleton(constant->m_AvatarSkeleton.Get(), allocator);
    DestroySkeleton(constant->m_RootMotionSkeleton.Get(), allocator);
    DestroySkeletonPose(constant->m_AvatarSkeletonPose.Get(), allocator);
    DestroySkeletonPose(constant->m_DefaultPose.Get(), allocator);
    // Null in every block built at run time; a read block may hold one.
    DestroySkeletonPose(constant->m_RootMotionSkeletonPose.Get(), allocator);
    DestroyHuman(constant->m_Human.Get(), allocator);
    Release(allocator, constant->m_HumanSkeletonIndexArray);
    Release(allocator, constant->m_HumanSkeletonReverseIndexArray);
    Release(allocator, constant->m_RootMotionSkeletonIndexArray);
    Release(allocator, constant->m_SkeletonNameIDArray);
    // The block goes last, since the pointers to everything else are read from it.
    Release(allocator, constant);
}

bool ValidateAvatarConstant(const AvatarConstant* constant)
{
    if (constant == nullptr)
        return false;
    const Skeleton* avatar = constant->m_AvatarSkeleton.Get();
    const Skeleton* rootMotion = constant->m_RootMotionSkeleton.Get();
    const uint32_t avatarNodes = NodeCountOf(avatar), rootMotionNodes = NodeCountOf(rootMotion);
    // The skeletons are checked first because their node counts are the limits for every later
    // check.
    if (!SkeletonIsSound(avatar) || !SkeletonIsSound(rootMotion))
        return false;
    if (!PoseFits(constant->m_AvatarSkeletonPose.Get(), avatarNodes) ||
        !PoseFits(constant->m_DefaultPose.Get(), avatarNodes) ||
        // Blocks built at run time have no root-motion pose; stored, that is an empty one.
        !PoseFits(constant->m_RootMotionSkeletonPose.Get(), rootMotionNodes, true))
        return false;
    if (constant->m_SkeletonNameIDCount > 0 && constant->m_SkeletonNameIDArray.IsNull())
        return false;
    if (!IndexWithin(constant->m_RootMotionBoneIndex, avatarNodes))
        return false;
    const Human* human = constant->m_Human.Get();
    if (human != nullptr && !HumanIsSound(*human))
        return false;
    // A human with nodes needs both index arrays whole; without one, what is stored must still fit.
    const uint32_t humanNodes = human != nullptr ? NodeCountOf(human->m_Skeleton.Get()) : 0;
    // The two human arrays run in opposite directions, so source and target counts swap between
    // them. With 20 human and 50 avatar nodes, the first needs 20 entries below 50 and the second
    // 50 entries below 20.
    return IndexArrayFits(constant->m_HumanSkeletonIndexCount, constant->m_HumanSkeletonIndexArray, humanNodes,
                          avatarNodes, humanNodes > 0) &&
           IndexArrayFits(constant->m_HumanSkeletonReverseIndexCount, constant->m_HumanSkeletonReverseIndexArray,
                          avatarNodes, humanNodes, humanNodes > 0) &&
           IndexArrayFits(constant->m_RootMotionSkeletonIndexCount, constant->m_RootMotionSkeletonIndexArray,
                          rootMotionNodes, avatarNodes, false);
}

// Lets data stored under the two earlier field names load into the present fields. It has to run
// before such data is read.
void RegisterAvatarConstantNameConversions()
{
    RegisterAllowNameConversion("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterAllowNameConversion("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
}
} // namespace kestrane
