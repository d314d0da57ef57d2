/*
 * Turns a transform hierarchy into an avatar data block, and finds which transform of a hierarchy
 * best fits an existing skeleton. BuildAvatarConstant flattens the hierarchy with Collect, maps
 * names to bone codes if the avatar is human, then builds the skeleton, its poses and, where the
 * avatar calls for it, the human or the root motion chain. An index in the collected list is also
 * the node index in the avatar skeleton, so the two must keep the same order. Parents come before
 * their children there, and later steps depend on it. FindAvatarRoot takes its candidates from
 * such a list and scores them by path hash or by name.
 */
#include "Modules/Animation/AvatarBuilder.h"

#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/HumanTrait.h"
#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Modules/Animation/kestrane/human/Hand.h"
#include "Modules/Animation/kestrane/human/Human.h"
#include "Modules/Animation/kestrane/human/HumanTables.h"
#include "Modules/Animation/kestrane/skeleton/Skeleton.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
namespace avatarbuilder
{
using namespace kestrane;

constexpr float kDegreesToRadians = 0.017453292f;
// Human bone codes: 0..24 the body, then 15 finger bones of the left hand and 15 of the right.
constexpr int32_t kLeftFingerBase = (int32_t)kHumanBoneCount;
constexpr int32_t kRightFingerBase = kLeftFingerBase + (int32_t)kHandBoneCount;
constexpr int32_t kBoneCodeCount = kRightFingerBase + (int32_t)kHandBoneCount;

struct Collected
{
    core::string name;
    core::string path;
    uint32_t pathHash;
    // The path's CRC before its final inversion, continued by the children.
    uint32_t running;
    // Index into the same list, -1 for the root, and always smaller than the entry's own index.
    int32_t parent;
    Transform* transform;
};

uint32_t NameHash(const core::string& name)
{
    return Crc32Compute(name.c_str(), name.size());
}

// Appends the transform and everything below it, depth first, so a parent's index is lower than
// its children's. The root's name is left out of the paths: for a root with child Hips and
// grandchild Spine they are empty, Hips and Hips/Spine.
void Collect(Transform& transform, int32_t parent, std::vector<Collected>& out)
{
    Collected entry;
    entry.name = transform.GetName();
    entry.parent = parent;
    entry.transform = &transform;
    if (parent < 0)
    {
        entry.pathHash = 0;
        entry.running = Crc32Begin();
    }
    else
    {
        // This reference points into out and must not be used after the push_back below, which can
        // move the entries.
        const Collected& up = out[(size_t)parent];
        entry.path = up.parent < 0 ? entry.name : up.path + "/" + entry.name;
        // Continuing the parent's unfinished CRC gives the same hash as the whole path text
        // without reading it again from the start; a child of the root starts afresh, since no
        // separator precedes its name.
        entry.running = up.parent < 0 ? Crc32Begin() : Crc32Append(up.running, "/", 1);
        entry.running = Crc32Append(entry.running, entry.name.c_str(), entry.name.size());
        entry.pathHash = Crc32End(entry.running);
    }
    const int32_t self = (int32_t)out.size();
    out.push_back(entry);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        Collect(*transform.GetChild(i), self, out);
}

xform LocalXform(Transform& transform)
{
    const Vector3f p = transform.GetLocalPosition();
    const Quaternionf q = transform.GetLocalRotation();
    const Vector3f s = transform.GetLocalScale();
    xform x;
    x.t = float3(p.x, p.y, p.z);
    x.q = float4(q.x, q.y, q.z, q.w);
    x.s = float3(s.x, s.y, s.z);
    return x;
}

// The human or finger bone's name for a bone code.
const core::string& BoneCodeName(int32_t code)
{
    // Code 27 falls in the left range and gives finger bone 2; code 42 gives finger bone 2 of the
    // right hand. The tests rely on running from the lowest range up.
    if (code < kLeftFingerBase)
        return humantrait::BodyBoneName((uint32_t)code);
    if (code < kRightFingerBase)
        return humantrait::LeftHandBoneName((uint32_t)(code - kLeftFingerBase));
    return humantrait::RightHandBoneName((uint32_t)(code - kRightFingerBase));
}

const ::HumanBone* FindHumanBone(const HumanDescription& description, const core::string& humanName)
{
    for (const ::HumanBone& bone : description.m_Human)
        if (bone.m_HumanName == humanName)
            return &bone;
    return nullptr;
}

void ApplyLimit(Skeleton* skeleton, int32_t node, const ::HumanBone* bone)
{
    // A bone without an entry, without a changed limit, without a node or without axes keeps the
    // limit it has.
    if (bone == nullptr || !bone->m_Limit.m_Modified || node < 0 || skeleton->m_Node[node].m_AxesId < 0)
        return;
    Limit& limit = skeleton->m_AxesArray[skeleton->m_Node[node].m_AxesId].m_Limit;
    const Vector3f& lo = bone->m_Limit.m_Min;
    const Vector3f& hi = bone->m_Limit.m_Max;
    // The description holds degrees and the axes hold radians, so 90 becomes about 1.5708.
    limit.m_Min = float3(lo.x * kDegreesToRadians, lo.y * kDegreesToRadians, lo.z * kDegreesToRadians);
    limit.m_Max = float3(hi.x * kDegreesToRadians, hi.y * kDegreesToRadians, hi.z * kDegreesToRadians);
}

// The human skeleton, the human and its hands over the mapped transforms; boneOf[i] is transform i's bone
// code or -1. The hips are mapped (the caller checked).
Human* BuildHuman(const HumanDescription& description, const std::vector<Collected>& list,
                  const std::vector<int32_t>& boneOf, const Skeleton* avatarSkeleton, const SkeletonPose* avatarGlobal,
                  RuntimeBaseAllocator& allocator)
{
    const size_t n = list.size();
    int32_t hips = -1;
    bool hasLeftHand = false, hasRightHand = false;
    for (size_t i = 0; i < n; ++i)
    {
        if (boneOf[i] == (int32_t)kHips)
            hips = (int32_t)i;
        hasLeftHand |= boneOf[i] >= kLeftFingerBase && boneOf[i] < kRightFingerBase;
        hasRightHand |= boneOf[i] >= kRightFingerBase;
    }
    std::vector<bool> marked(n, false);
    uint32_t axesCount = 0;
    for (size_t i = 0; i < n; ++i)
    {
        if (boneOf[i] < 0)
            continue;
        ++axesCount;
        // Marks the bone and its ancestors up to the hips, because an unmapped transform between
        // two bones is still needed to carry the parent chain. For a line Root, Hips, Spine, Head
        // with codes on Hips and Head, Spine is marked too: nodeCount becomes 4 with the extra
        // node 0, and axesCount is 2.
        for (int32_t k = (int32_t)i; k >= 0; k = list[(size_t)k].parent)
        {
            marked[(size_t)k] = true;
            if (k == hips)
                break;
        }
    }
    uint32_t nodeCount = 1;
    for (bool mark : marked)
        nodeCount += mark ? 1u : 0u;

    Skeleton* skeleton = CreateSkeleton(nodeCount, axesCount, allocator);
    const int32_t hipsParent = list[(size_t)hips].parent;
    // Node 0 stands for the transform above the hips and takes its path hash, so the hips find it
    // as their parent; with the hips at the root there is no such transform and the id is 0.
    skeleton->m_ID[0] = hipsParent >= 0 ? list[(size_t)hipsParent].pathHash : 0;
    uint32_t node = 1, axes = 0;
    for (size_t i = 0; i < n; ++i)
    {
        if (!marked[i])
            continue;
        skeleton->m_ID[node] = list[i].pathHash;
        const int32_t parent = list[i].parent;
        skeleton->m_Node[node].m_ParentId = parent >= 0 ? FindSkeletonNode(skeleton, list[(size_t)parent].pathHash) : -1;
        // A node found is always an earlier one: the parent was collected, and so numbered, first.
        skeleton->m_Node[node].m_AxesId = boneOf[i] >= 0 ? (int32_t)axes++ : -1;
        ++node;
    }

    Human* human = CreateHuman(skeleton, CreateSkeletonPose(skeleton, allocator), allocator);
    Hand* hands[2] = {hasLeftHand ? CreateHand(allocator) : nullptr, hasRightHand ? CreateHand(allocator) : nullptr};
    human->m_LeftHand = hands[0];
    human->m_RightHand = hands[1];
    human->m_HasLeftHand = hasLeftHand;
    human->m_HasRightHand = hasRightHand;
    for (size_t i = 0; i < n; ++i)
    {
        const int32_t code = boneOf[i];
        if (code < 0)
            continue;
        const int32_t index = FindSkeletonNode(skeleton, list[i].pathHash);
        if (code < kLeftFingerBase)
            human->m_HumanBoneIndex[code] = index;
        else if (code < kRightFingerBase)
            hands[0]->m_HandBoneIndex[code - kLeftFingerBase] = index;
        else
            hands[1]->m_HandBoneIndex[code - kRightFingerBase] = index;
    }
    human->m_ArmTwist = description.m_ArmTwist;
    human->m_ForeArmTwist = description.m_ForeArmTwist;
    human->m_UpperLegTwist = description.m_UpperLegTwist;
    human->m_LegTwist = description.m_LegTwist;
    human->m_ArmStretch = description.m_ArmStretch;
    human->m_LegStretch = description.m_LegStretch;
    human->m_FeetSpacing = description.m_FeetSpacing;
    human->m_HasTDoF = description.m_HasTranslationDoF;
    HumanFoldMissingBoneMasses(human);

    SkeletonPose* global = CreateSkeletonPose(skeleton, allocator);
    CopyPoseByNodeID(avatarSkeleton, avatarGlobal, skeleton, global);
    // Replaces what was copied for node 0 by a default xform, so the placement of the transform
    // above the hips does not reach HumanSetup; the other nodes keep their global values.
    global->m_X[0] = xform();
    HumanSetup(human, global);
    for (uint32_t h = 0; h < 2; ++h)
        if (hands[h] != nullptr)
            HandSetupAxes(hands[h], skeleton, global, h == 0);
    DestroySkeletonPose(global, allocator);

    // Runs after the set-up calls, so the limits from the description are the last ones written
    // here. A finger code of a hand that was not made leaves index at -1, which ApplyLimit passes
    // over.
    for (int32_t code = 0; code < kBoneCodeCount; ++code)
    {
        int32_t index = -1;
        if (code < kLeftFingerBase)
            index = human->m_HumanBoneIndex[code];
        else if (hands[code < kRightFingerBase ? 0 : 1] != nullptr)
            index = hands[code < kRightFingerBase ? 0 : 1]
                        ->m_HandBoneIndex[code - (code < kRightFingerBase ? kLeftFingerBase : kRightFingerBase)];
        ApplyLimit(skeleton, index, FindHumanBone(description, BoneCodeName(code)));
    }
    return human;
}

// The number of skeleton nodes below node matched, level by level, by path hash among the transform's
// children; the search at each level starts at the number of nodes matched there so far.
uint32_t ScoreByPath(const Skeleton* skeleton, uint32_t node, Transform& transform, uint32_t running, bool candidate)
{
    uint32_t score = 0, matchedHere = 0;
    const int children = transform.GetChildrenCount();
    // Children have higher indices than their parent, so the search can begin just after node.
    for (uint32_t k = node + 1; k < skeleton->m_Count; ++k)
    {
        if (skeleton->m_Node[k].m_ParentId != (int32_t)node || children == 0)
            continue;
        for (int step = 0; step < children; ++step)
        {
            // Starts after as many children as were matched so far, so a hierarchy in the
            // skeleton's own order matches at the first try. With 3 children and 2 matched, the
            // order is 2, 0, 1.
            Transform& child = *transform.GetChild((int)((matchedHere + (uint32_t)step) % (uint32_t)children));
            const char* name = child.GetName();
            // Below the candidate itself a path starts with the child's name alone, as Collect
            // builds it for children of its root; deeper levels put a separator first. Otherwise
            // the hashes would not agree with m_ID.
            uint32_t crc = candidate ? Crc32Begin() : Crc32Append(running, "/", 1);
            crc = Crc32Append(crc, name, std::strlen(name));
            if (Crc32End(crc) == skeleton->m_ID[k])
            {
                ++matchedHere;
                score += 1 + ScoreByPath(skeleton, k, child, crc, false);
                break;
            }
        }
    }
    return score;
}

uint32_t ScoreByName(const uint32_t* nameIDs, uint32_t nameIDCount, Transform& transform)
{
    uint32_t score = 0;
    for (int c = 0; c < transform.GetChildrenCount(); ++c)
    {
        const char* name = transform.GetChild(c)->GetName();
        const uint32_t hash = Crc32Compute(name, std::strlen(name));
        // Only direct children are scored, and a hash held several times in nameIDs adds one for
        // each time.
        for (uint32_t i = 0; i < nameIDCount; ++i)
            score += nameIDs[i] == hash ? 1u : 0u;
    }
    return score;
}
} // namespace avatarbuilder
} // namespace

kestrane::AvatarConstant* BuildAvatarConstant(Avatar* avatar, GameObject& gameObject, RuntimeBaseAllocator& allocator)
{
    using namespace avatarbuilder;
    Transform* root = gameObject.QueryComponent<Transform>();
    if (root == nullptr)
        return nullptr;
    humantrait::BuildHumanTraitTables();
    std::vector<Collected> list;
    Collect(*root, -1, list);
    const uint32_t n = (uint32_t)list.size();

    HumanDescription description;
    bool humanoid = false;
    // Without a valid avatar the description stays at its defaults and the build takes the path
    // without a human.
    if (avatar != nullptr && avatar->IsAvatarValid())
    {
        description = avatar->GetHumanDescription();
        humanoid = avatar->IsHuman();
    }
    std::vector<int32_t> boneOf(n, -1);
    if (humanoid)
    {
        if (description.m_Human.empty())
        {
            ErrorStringObject(Format("Avatar '%s' is configured as a Humanoid but his HumanDescription is empty, "
                                     "reimport the asset or create a new one.",
                                     avatar->GetName())
                                  .c_str(),
                              gameObject.GetInstanceID());
            return nullptr;
        }
        // Names, not paths, are compared, so each transform with the bone's name gets the code,
        // and a transform named by two bones keeps the higher code.
        for (int32_t code = 0; code < kBoneCodeCount; ++code)
            if (const ::HumanBone* bone = FindHumanBone(description, BoneCodeName(code)))
                for (uint32_t i = 0; i < n; ++i)
                    if (list[i].name == bone->m_BoneName)
                        boneOf[i] = code;
        // The set-up reads these bones' positions unchecked: a rig without one is refused before anything is made.
        for (uint32_t required = 0; required < kHumanBoneCount; ++required)
            if (HumanBoneIsRequired(required) && std::find(boneOf.begin(), boneOf.end(), (int32_t)required) == boneOf.end())
            {
                ErrorStringObject(Format("Avatar '%s' is not built: its human description maps no transform to the "
                                         "bone %s.",
                                         avatar->GetName(), humantrait::BodyBoneName(required).c_str())
                                      .c_str(),
                                  gameObject.GetInstanceID());
                return nullptr;
            }
    }

    Skeleton* skeleton = CreateSkeleton(n, 0, allocator);
    for (uint32_t i = 0; i < n; ++i)
    {
        skeleton->m_Node[i].m_ParentId = list[i].parent;
        skeleton->m_ID[i] = list[i].pathHash;
    }
    SkeletonPose* defaultPose = CreateSkeletonPose(skeleton, allocator);
    SkeletonPose* avatarPose = CreateSkeletonPose(skeleton, allocator);
    SkeletonPose* work = CreateSkeletonPose(skeleton, allocator);
    uint32_t* nameIDs = AllocateArray<uint32_t>(allocator, n);
    for (uint32_t i = 0; i < n; ++i)
    {
        nameIDs[i] = NameHash(list[i].name);
        defaultPose->m_X[i] = LocalXform(*list[i].transform);
    }
    // The avatar pose starts as a copy of the present local transforms, so those the description
    // does not list keep their values.
    CopyPose(defaultPose, avatarPose);
    for (size_t b = 0; b < description.m_Skeleton.size(); ++b)
    {
        const SkeletonBone& bone = description.m_Skeleton[b];
        // The first entry goes to the root whatever its name; the others take the first transform
        // after the root with their name, or are skipped. A later entry for the same node replaces
        // an earlier one.
        int32_t node = b == 0 ? 0 : -1;
        for (uint32_t i = 1; node < 0 && i < n; ++i)
            if (list[i].name == bone.m_Name)
                node = (int32_t)i;
        if (node < 0)
            continue;
        xform& x = avatarPose->m_X[node];
        x.t = float3(bone.m_Position.x, bone.m_Position.y, bone.m_Position.z);
        x.q = float4(bone.m_Rotation.x, bone.m_Rotation.y, bone.m_Rotation.z, bone.m_Rotation.w);
        x.s = float3(bone.m_Scale.x, bone.m_Scale.y, bone.m_Scale.z);
    }

    xform rootMotionX;
    Human* human = nullptr;
    Skeleton* rootMotion = nullptr;
    int32_t rootMotionIndex = -1;
    if (humanoid)
    {
        LocalToGlobalPose(skeleton, avatarPose, work);
        human = BuildHuman(description, list, boneOf, skeleton, work, allocator);
    }
    else if (!description.m_RootMotionBoneName.empty())
    {
        for (uint32_t i = 0; rootMotionIndex < 0 && i < n; ++i)
            if (list[i].name == description.m_RootMotionBoneName)
                rootMotionIndex = (int32_t)i;
        if (rootMotionIndex >= 0)
        {
            // Taken from the transform as it stands, not from avatarPose, so the description's
            // pose does not alter it.
            rootMotionX = LocalXform(*list[(size_t)rootMotionIndex].transform);
            std::vector<bool> chain(n, false);
            uint32_t count = 0;
            // Counts the bone and all its ancestors: a bone at index 5 whose parent is 2, with 0
            // above that, gives a count of 3 and nodes for 0, 2 and 5.
            for (int32_t k = rootMotionIndex; k >= 0; k = list[(size_t)k].parent, ++count)
                chain[(size_t)k] = true;
            rootMotion = CreateSkeleton(count, 0, allocator);
            uint32_t node = 0;
            for (uint32_t i = 0; i < n; ++i)
                if (chain[i])
                {
                    // The marked transforms form one line from the root down and come in list
                    // order, so each node's parent is the one before it and node 0 gets -1.
                    rootMotion->m_Node[node].m_ParentId = (int32_t)node - 1;
                    rootMotion->m_ID[node++] = list[i].pathHash;
                }
        }
    }
    DestroySkeletonPose(work, allocator);

    AvatarConstant* constant = CreateAvatarConstant(skeleton, avatarPose, defaultPose, human, rootMotion,
                                                    rootMotionIndex, rootMotionX, allocator);
    constant->m_SkeletonNameIDCount = n;
    constant->m_SkeletonNameIDArray = nameIDs;
    return constant;
}

Transform* FindAvatarRoot(const kestrane::Skeleton* skeleton, const uint32_t* nameIDs, uint32_t nameIDCount,
                          Transform& transform, bool matchByPath)
{
    using namespace avatarbuilder;
    if (skeleton == nullptr || skeleton->m_Count == 0 || (!matchByPath && (nameIDs == nullptr || nameIDCount == 0)))
        return nullptr;
    std::vector<Collected> list;
    Collect(transform, -1, list);
    Transform* best = nullptr;
    uint32_t bestScore = 0;
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i)
    {
        Transform& candidate = *list[i].transform;
        const uint32_t score = matchByPath ? ScoreByPath(skeleton, 0, candidate, Crc32Begin(), true)
                                           : ScoreByName(nameIDs, nameIDCount, candidate);
        // Only a higher score replaces the best, so a tie keeps the transform listed first, a
        // parent before its own descendants, and a score of 0 is never chosen.
        if (score > bestScore)
        {
            bestScore = score;
            best = &candidate;
        }
        // Stops once the best score is at least the number of candidates left. With 10 transforms,
        // i at 4 and a best score of 5, five are left and the next has at most 4 transforms below
        // it.
        if (best != nullptr && bestScore >= count - 1 - i)
            break;
    }
    return best;
}
