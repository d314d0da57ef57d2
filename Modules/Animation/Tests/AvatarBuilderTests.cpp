// The avatar builder over live hierarchies: paths and hashes, the poses and what the description's skeleton
// bones set, the humanoid's human skeleton, hands and limits, the generic root-motion skeleton, the refusals,
// and the search for an avatar's root below an Animator.

#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/AvatarBuilder.h"
#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Modules/Animation/kestrane/human/HumanTables.h"
#include "Modules/Animation/kestrane/memory/ChainedAllocator.h"
#include "Runtime/Serialize/Tests/TransferTestHelpers.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tools/DataWriters/HumanoidRigObjects.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
namespace avatarbuildertest
{
using namespace kestrane;

// Hashes the characters without the terminating zero, to give the same values as the builder's
// path and name hashes.
uint32_t Crc(const char* text)
{
    return Crc32Compute(text, std::strlen(text));
}

class AvatarBuilderTest : public EngineTest
{
protected:
    void TearDown() override
    {
        // Also runs for tests that keep their rigs in local variables and leave m_Rig as it was
        // constructed.
        humanoidrig::DestroyRig(m_Rig);
        for (Object* object : m_Objects)
            DestroyObjectHighLevel(object);
        EngineTest::TearDown();
    }
    // An avatar that counts as humanoid (a one-node human stands in for the block the build replaces).
    Avatar* NewAvatar(bool humanoid)
    {
        Avatar* avatar = CreateObjectFromCode<Avatar>();
        // Tracked from the start, so the avatar is destroyed in TearDown however the test ends.
        m_Objects.push_back(avatar);
        // The expected log messages quote this name.
        avatar->SetName("Hero");
        RuntimeBaseAllocator& a = avatar->GetAllocatorForBuilding();
        Human* human = nullptr;
        if (humanoid)
        {
            human = CreateHuman(CreateSkeleton(1, 0, a), CreateSkeletonPose(1u, a), a);
            human->m_Skeleton->m_ID[0] = 1;
        }
        // A one-node avatar that only has to exist: the builder reads the avatar's kind and its
        // description, and the tests look at the block it returns.
        avatar->SetAvatarData(CreateAvatarConstant(CreateSkeleton(1, 0, a), CreateSkeletonPose(1u, a),
                                                   CreateSkeletonPose(1u, a), human, nullptr, -1, xform(), a),
                              0, {});
        return avatar;
    }
    // Keeps the rig in m_Rig for TearDown, so a test may call it once; a second call would
    // overwrite the first rig. The result lies in the fixture's allocator, not in the avatar's.
    AvatarConstant* BuildHumanoid(Avatar* avatar, bool fingers)
    {
        m_Rig = humanoidrig::MakeRig(humanoidrig::kHumanoid, humanoidrig::kHumanoidBodyCount, fingers);
        return BuildAvatarConstant(avatar, *m_Rig.root, m_Allocator);
    }
    // Goes from a human bone to its node in the human skeleton, or to -1 when nothing is mapped to
    // it. Check for that before using the result as an index.
    int32_t HumanNodeOf(const AvatarConstant* constant, uint32_t bone) const
    {
        return constant->m_Human->m_HumanBoneIndex[bone];
    }

    // Holds the blocks the tests build. They are not freed one by one, and a refused build can be
    // recognised by this allocator having no block at all.
    memory::ChainedAllocator m_Allocator{4096, kMemAnimation};
    humanoidrig::RigObjects m_Rig;
    std::vector<Object*> m_Objects;
};

// Each row of the table gives a name, the index of the parent row and a position; -1 marks the
// root.
TEST_F(AvatarBuilderTest, PathsHashNamesAndTheDescriptionsSkeletonBonesSetTheReferencePose)
{
    // R, R/A, R/A/B, and a second "A" beside the first.
    const humanoidrig::RigBone table[] = {{"R", -1, 0, 0, 0}, {"A", 0, 0, 1, 0}, {"B", 1, 0, 2, 0}, {"A", 0, 1, 0, 0}};
    m_Rig = humanoidrig::MakeRig(table, 4, false);
    Avatar* avatar = NewAvatar(false);
    HumanDescription& description = avatar->GetHumanDescription();
    // Two bones for four transforms: what the description does not mention keeps the pose of the
    // hierarchy.
    description.m_Skeleton.resize(2);
    description.m_Skeleton[0].m_Name = "NotTheRoot";
    description.m_Skeleton[0].m_Position = Vector3f(5, 6, 7);
    description.m_Skeleton[1].m_Name = "A";
    description.m_Skeleton[1].m_Position = Vector3f(0, 9, 0);
    AvatarConstant* constant = BuildAvatarConstant(avatar, *m_Rig.root, m_Allocator);
    ASSERT_NE(nullptr, constant);
    ASSERT_TRUE(ValidateAvatarConstant(constant));
    const Skeleton* skeleton = constant->m_AvatarSkeleton.Get();
    ASSERT_EQ(4u, skeleton->m_Count);
    EXPECT_EQ(0u, skeleton->m_ID[0]);
    // Paths start below the root and leave its name out, so this is "A" and not "R/A".
    EXPECT_EQ(Crc("A"), skeleton->m_ID[1]);
    EXPECT_EQ(Crc("A/B"), skeleton->m_ID[2]);
    // Two siblings of the same name have the same path and so the same ID. Only the node index
    // tells them apart.
    EXPECT_EQ(Crc("A"), skeleton->m_ID[3]);
    // Nodes come depth first: R, A, A/B, then the second A. Each parent stands before its
    // children, which makes the last node's parent 0 and not 1.
    EXPECT_EQ((std::vector<int32_t>{-1, 0, 1, 0}),
              (std::vector<int32_t>{skeleton->m_Node[0].m_ParentId, skeleton->m_Node[1].m_ParentId,
                                    skeleton->m_Node[2].m_ParentId, skeleton->m_Node[3].m_ParentId}));
    ASSERT_EQ(4u, constant->m_SkeletonNameIDCount);
    // This table hashes bare names instead of paths: the root is included, and node 2 is "B" where
    // its ID above is that of "A/B".
    EXPECT_EQ(Crc("R"), constant->m_SkeletonNameIDArray[0]);
    EXPECT_EQ(Crc("B"), constant->m_SkeletonNameIDArray[2]);

    // The default pose is the hierarchy's; the first skeleton bone sets the root whatever its name, a named
    // one the first transform of that name only.
    EXPECT_EQ(1.0f, constant->m_DefaultPose->m_X[1].t.y);
    EXPECT_EQ(5.0f, constant->m_AvatarSkeletonPose->m_X[0].t.x);
    // The description's 9 goes into the avatar's pose only; the default pose checked above still
    // has the hierarchy's 1 for this node.
    EXPECT_EQ(9.0f, constant->m_AvatarSkeletonPose->m_X[1].t.y);
    // The second "A" keeps its own (1, 0, 0): the description's bone was used up by the first.
    EXPECT_EQ(1.0f, constant->m_AvatarSkeletonPose->m_X[3].t.x);
    EXPECT_EQ(0.0f, constant->m_AvatarSkeletonPose->m_X[3].t.y);
    EXPECT_EQ(nullptr, constant->m_Human.Get());
}

TEST_F(AvatarBuilderTest, AGenericRigsRootMotionBoneGivesItsChainOrNothing)
{
    const struct
    {
        const char* name;
        // Index of the bone in the avatar's skeleton, where Root is 0, Body 1 and Arm 2; -1 when
        // there is no such bone.
        int32_t index;
    } kCases[] = {{"", -1}, {"Missing", -1}, {"Arm", 2}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Every case builds a rig of its own, kept local and destroyed at the end of the loop
        // body, so m_Rig stays unused.
        humanoidrig::RigObjects rig = humanoidrig::MakeRig(humanoidrig::kGeneric, humanoidrig::kGenericCount, false);
        Avatar* avatar = NewAvatar(false);
        avatar->GetHumanDescription().m_RootMotionBoneName = c.name;
        AvatarConstant* constant = BuildAvatarConstant(avatar, *rig.root, m_Allocator);
        // A name that matches no transform does not refuse the build; the avatar just comes
        // without a root-motion skeleton.
        ASSERT_NE(nullptr, constant);
        EXPECT_TRUE(ValidateAvatarConstant(constant));
        EXPECT_EQ(c.index, constant->m_RootMotionBoneIndex);
        if (c.index < 0)
        {
            EXPECT_EQ(nullptr, constant->m_RootMotionSkeleton.Get());
            EXPECT_EQ(0.0f, constant->m_RootMotionBoneX.t.x);
        }
        else
        {
            // Root, Body, Arm: each the child of the one before.
            const Skeleton* motion = constant->m_RootMotionSkeleton.Get();
            ASSERT_NE(nullptr, motion);
            ASSERT_EQ(3u, motion->m_Count);
            // The chain stops at the named bone, so the hand below it is left out, and its nodes
            // keep the path hashes of the avatar's skeleton.
            EXPECT_EQ(Crc("Body/Arm"), motion->m_ID[2]);
            EXPECT_EQ(1, motion->m_Node[2].m_ParentId);
            // The arm's x in the rig, taken over as the bone's reference transform.
            EXPECT_EQ(0.5f, constant->m_RootMotionBoneX.t.x);
            // Leads from a node of the short skeleton back to the avatar's. The two indices agree
            // here because the chain is also the start of the full skeleton.
            EXPECT_EQ(2, constant->m_RootMotionSkeletonIndexArray[2]);
        }
        humanoidrig::DestroyRig(rig);
    }
}

TEST_F(AvatarBuilderTest, AHumanoidGetsItsHumanSkeletonBoneMapsAndSetUp)
{
    Avatar* avatar = NewAvatar(true);
    // The description has to be filled in before the build; the flag adds the fingers, which the
    // rig must have as well.
    humanoidrig::DescribeHumanoid(avatar->GetHumanDescription(), true);
    avatar->GetHumanDescription().m_ArmStretch = 0.25f;
    AvatarConstant* constant = BuildHumanoid(avatar, true);
    ASSERT_NE(nullptr, constant);
    ASSERT_TRUE(ValidateAvatarConstant(constant));
    const Human* human = constant->m_Human.Get();
    const Skeleton* skeleton = human->m_Skeleton.Get();
    // Node 0 stands for the hips' parent (the rig's root); then the 25 bones and 30 fingers.
    ASSERT_EQ(56u, skeleton->m_Count);
    // One less than the nodes, since node 0 has no axes: 56 - 1 = 55.
    EXPECT_EQ(55u, skeleton->m_AxesCount);
    EXPECT_EQ(0u, skeleton->m_ID[0]);
    EXPECT_EQ(-1, skeleton->m_Node[0].m_AxesId);
    EXPECT_EQ(1, HumanNodeOf(constant, kHips));
    // Human node IDs are the avatar's path hashes, counted from below the rig's root, so the path
    // begins with "Hips".
    EXPECT_EQ(Crc("Hips/Spine/Chest"), skeleton->m_ID[HumanNodeOf(constant, kChest)]);
    EXPECT_EQ(HumanNodeOf(constant, kSpine), skeleton->m_Node[HumanNodeOf(constant, kChest)].m_ParentId);
    EXPECT_TRUE(human->m_HasLeftHand && human->m_HasRightHand);
    // A hand has 30 / 2 = 15 finger bones, three to a finger, so index 14 is the last joint of the
    // last finger.
    const int32_t littleDistal = human->m_RightHand->m_HandBoneIndex[14];
    EXPECT_EQ(Crc("Hips/Spine/Chest/UpperChest/RightShoulder/RightUpperArm/RightLowerArm/RightHand/Right Little "
                  "Proximal/Right Little Intermediate/Right Little Distal"),
              skeleton->m_ID[littleDistal]);
    EXPECT_EQ(0.25f, human->m_ArmStretch);
    // Set up from the bind pose: the mass centre's height is the scale, the body faces forward.
    EXPECT_EQ(human->m_RootX.t.y, human->m_Scale);
    EXPECT_GT(human->m_Scale, 0.9f);
    // A quaternion and its negative are the same rotation, so only the size of w matters; near 1
    // it means no rotation.
    EXPECT_NEAR(1.0f, std::fabs(human->m_RootX.q.w), 1e-5f);
    // The avatar's own maps reach the human skeleton's nodes.
    EXPECT_EQ(56u, constant->m_HumanSkeletonIndexCount);
    // The hips are node 1 in both skeletons, directly below the root.
    EXPECT_EQ(1, constant->m_HumanSkeletonIndexArray[1]);
    // A humanoid's root motion comes from its body, so no bone is named for it.
    EXPECT_EQ(-1, constant->m_RootMotionBoneIndex);

    // Stored and read again, the built block passes the load check.
    Avatar* stored = NewAvatar(false);
    // The block belongs to the fixture's allocator and is only lent to this avatar for writing; it
    // is taken away again below, before the avatar is destroyed.
    stored->SetAvatarData(constant, 0, {});
    const std::vector<uint8_t> bytes = transfertest::WriteFast(*stored);
    stored->SetAvatarData(nullptr, 0, {});
    Avatar* read = CreateObjectFromCode<Avatar>();
    m_Objects.push_back(read);
    // Starts just before the read, so an entry in it can only come from loading the block.
    LogCapture log;
    // Reading has to use up exactly the bytes written; a difference would mean that the two
    // directions disagree about the layout.
    EXPECT_EQ(bytes.size(), transfertest::ReadFast(*read, bytes));
    EXPECT_TRUE(read->IsHuman());
    EXPECT_EQ(56u, read->GetAvatarConstant()->m_Human->m_Skeleton->m_Count);
    EXPECT_EQ(0u, log.Entries().size());
}

TEST_F(AvatarBuilderTest, FingersAndLimitsComeOnlyFromTheDescription)
{
    Avatar* avatar = NewAvatar(true);
    HumanDescription& description = avatar->GetHumanDescription();
    humanoidrig::DescribeHumanoid(description, false);
    for (::HumanBone& bone : description.m_Human)
        if (bone.m_HumanName == "LeftUpperArm" || bone.m_HumanName == "RightUpperArm")
        {
            // Both arms get the same limits but only the left is marked as modified, so the flag
            // alone decides the difference checked below.
            bone.m_Limit.m_Min = Vector3f(-90, -45, -10);
            bone.m_Limit.m_Max = Vector3f(90, 45, 10);
            bone.m_Limit.m_Modified = bone.m_HumanName == "LeftUpperArm";
        }
    // The rig does have fingers here while the description lists none, which shows that the
    // description decides.
    AvatarConstant* constant = BuildHumanoid(avatar, true);
    ASSERT_NE(nullptr, constant);
    const Human* human = constant->m_Human.Get();
    EXPECT_FALSE(human->m_HasLeftHand || human->m_HasRightHand);
    EXPECT_EQ(nullptr, human->m_LeftHand.Get());
    EXPECT_EQ(nullptr, human->m_RightHand.Get());
    // The fingers' transforms are no bones: 25 bones below the hips' parent.
    EXPECT_EQ(26u, human->m_Skeleton->m_Count);

    const Skeleton* skeleton = human->m_Skeleton.Get();
    // A limit is found in two steps: the bone's node gives the axes index, and that index gives
    // the entry with the limit.
    const Limit& modified = skeleton->m_AxesArray[skeleton->m_Node[HumanNodeOf(constant, kLeftUpperArm)].m_AxesId].m_Limit;
    // The description is in degrees and the built limit in radians: -90 * 0.017453292 is about
    // -1.5708.
    EXPECT_FLOAT_EQ(-90.0f * 0.017453292f, modified.m_Min.x);
    EXPECT_FLOAT_EQ(45.0f * 0.017453292f, modified.m_Max.y);
    EXPECT_FLOAT_EQ(10.0f * 0.017453292f, modified.m_Max.z);
    const Limit& kept = skeleton->m_AxesArray[skeleton->m_Node[HumanNodeOf(constant, kRightUpperArm)].m_AxesId].m_Limit;
    const AxesDescription& defaults = HumanBoneAxesDefault(kRightUpperArm);
    // The right arm ignores the description's -90 to 90 and keeps the default table's range, which
    // is in degrees too.
    EXPECT_FLOAT_EQ(defaults.m_Min[0] * 0.017453292f, kept.m_Min.x);
    EXPECT_FLOAT_EQ(defaults.m_Max[1] * 0.017453292f, kept.m_Max.y);
}

TEST_F(AvatarBuilderTest, AHumanBoneMapsEveryTransformOfItsName)
{
    // A second "Jaw" below the chest: both are bones.
    std::vector<humanoidrig::RigBone> table(std::begin(humanoidrig::kHumanoid), std::end(humanoidrig::kHumanoid));
    // Added last, so its node comes after the one below the head and the bone index has two
    // candidates.
    table.push_back({"Jaw", humanoidrig::FindBody("Chest"), 0.0f, 1.3f, 0.1f});
    m_Rig = humanoidrig::MakeRig(table.data(), (uint32_t)table.size(), false);
    Avatar* avatar = NewAvatar(true);
    humanoidrig::DescribeHumanoid(avatar->GetHumanDescription(), false);
    AvatarConstant* constant = BuildAvatarConstant(avatar, *m_Rig.root, m_Allocator);
    ASSERT_NE(nullptr, constant);
    const Skeleton* skeleton = constant->m_Human->m_Skeleton.Get();
    // The usual 26 nodes of a body without fingers plus the second jaw; the axes grow by one as
    // well, to 26.
    ASSERT_EQ(27u, skeleton->m_Count);
    EXPECT_EQ(26u, skeleton->m_AxesCount);
    // Looked up by path, since the two share a name and only their places in the hierarchy differ.
    const int32_t first = FindSkeletonNode(skeleton, Crc("Hips/Spine/Chest/UpperChest/Neck/Head/Jaw"));
    const int32_t second = FindSkeletonNode(skeleton, Crc("Hips/Spine/Chest/Jaw"));
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    // Having axes is what marks a node as a bone, as opposed to a transform merely passed on the
    // way.
    EXPECT_GE(skeleton->m_Node[first].m_AxesId, 0);
    EXPECT_GE(skeleton->m_Node[second].m_AxesId, 0);
    // The bone index names the last.
    EXPECT_EQ(second, HumanNodeOf(constant, kJaw));
}

TEST_F(AvatarBuilderTest, AHumanoidWithoutDescriptionOrWithoutARequiredBoneIsRefused)
{
    m_Rig = humanoidrig::MakeRig(humanoidrig::kHumanoid, humanoidrig::kHumanoidBodyCount, false);
    // Counts as humanoid through its one-node human, so the builder gets as far as finding the
    // description empty.
    Avatar* empty = NewAvatar(true);
    {
        // The narrow scope lets this capture end before the next begins, so each count sees only
        // the message of its own build.
        LogCapture log;
        EXPECT_EQ(nullptr, BuildAvatarConstant(empty, *m_Rig.root, m_Allocator));
        EXPECT_EQ(1, log.Count("Avatar 'Hero' is configured as a Humanoid but his HumanDescription is empty, "
                               "reimport the asset or create a new one."));
    }
    for (const char* missing : {"Hips", "LeftFoot", "Head", "RightHand"})
    {
        SCOPED_TRACE(missing);
        // A fresh avatar and description each time over the same rig, so exactly one required bone
        // is missing per build.
        Avatar* avatar = NewAvatar(true);
        humanoidrig::DescribeHumanoid(avatar->GetHumanDescription(), false);
        std::vector<::HumanBone>& bones = avatar->GetHumanDescription().m_Human;
        // The entry stays in the list but names a transform the rig does not have, which has to
        // count the same as no entry.
        for (size_t i = 0; i < bones.size(); ++i)
            if (bones[i].m_HumanName == missing)
                bones[i].m_BoneName = "NoSuchTransform";
        LogCapture log;
        EXPECT_EQ(nullptr, BuildAvatarConstant(avatar, *m_Rig.root, m_Allocator));
        EXPECT_EQ(1, log.Count(("Avatar 'Hero' is not built: its human description maps no transform to the bone " +
                                std::string(missing) + ".")
                                   .c_str()));
    }
    // The five refused builds left the allocator untouched: a refusal comes before anything is
    // allocated.
    EXPECT_EQ(nullptr, m_Allocator.GetFirstBlock());
    // Optional bones may be missing.
    Avatar* noChest = NewAvatar(true);
    humanoidrig::DescribeHumanoid(noChest->GetHumanDescription(), false);
    // Here the human name is changed and not the transform's, so the transforms remain in the
    // skeleton while no bone maps to them.
    for (::HumanBone& bone : noChest->GetHumanDescription().m_Human)
        if (bone.m_HumanName == "Chest" || bone.m_HumanName == "UpperChest" || bone.m_HumanName == "Neck")
            bone.m_HumanName = "Unused";
    AvatarConstant* constant = BuildAvatarConstant(noChest, *m_Rig.root, m_Allocator);
    ASSERT_NE(nullptr, constant);
    // Code that uses the chest, upper chest or neck has to expect this -1 in an avatar that is
    // otherwise valid.
    EXPECT_EQ(-1, HumanNodeOf(constant, kChest));
    EXPECT_TRUE(ValidateAvatarConstant(constant));
}

TEST_F(AvatarBuilderTest, TheAvatarRootIsFoundBelowTheAnimatorByPathAndByName)
{
    // The Animator's object holds a prop and the rig one level down.
    GameObject& holder = CreateGameObject("Holder", "Transform", nullptr);
    // Only the holder is tracked; what is parented to it goes when it is destroyed.
    m_Objects.push_back(&holder);
    GameObject& prop = CreateGameObject("Prop", "Transform", nullptr);
    prop.QueryComponent<Transform>()->SetParent(holder.QueryComponent<Transform>());
    // Gives the prop a "Body" of its own, as the rig's root has, but nothing below it. A search
    // content with a partial match would stop at the prop.
    CreateGameObject("Body", "Transform", nullptr).QueryComponent<Transform>()->SetParent(prop.QueryComponent<Transform>());
    m_Rig = humanoidrig::MakeRig(humanoidrig::kGeneric, humanoidrig::kGenericCount, false);
    Avatar* avatar = NewAvatar(false);
    // Built while the rig still stands alone, so the hashes know nothing of the holder it is moved
    // under next.
    AvatarConstant* constant = BuildAvatarConstant(avatar, *m_Rig.root, m_Allocator);
    ASSERT_NE(nullptr, constant);
    m_Rig.transforms[0]->SetParent(holder.QueryComponent<Transform>());
    // The rig now goes with the holder, so DestroyRig must not destroy its root a second time. The
    // transforms list stays usable for the comparison below.
    m_Rig.root = nullptr;

    Transform& start = *holder.QueryComponent<Transform>();
    for (bool byPath : {true, false})
    {
        SCOPED_TRACE(byPath);
        // The rig's own root is expected for both ways of matching, not the holder where the
        // search starts.
        EXPECT_EQ(m_Rig.transforms[0], FindAvatarRoot(constant->m_AvatarSkeleton.Get(),
                                                      constant->m_SkeletonNameIDArray.Get(),
                                                      constant->m_SkeletonNameIDCount, start, byPath));
    }
    // A skeleton that matches nothing finds nothing.
    const humanoidrig::RigBone other[] = {{"X", -1, 0, 0, 0}, {"Y", 0, 0, 0, 0}};
    humanoidrig::RigObjects lone = humanoidrig::MakeRig(other, 2, false);
    // Without an avatar there is no description to apply; the skeleton is built from the hierarchy
    // alone.
    AvatarConstant* unmatched = BuildAvatarConstant(nullptr, *lone.root, m_Allocator);
    EXPECT_EQ(nullptr, FindAvatarRoot(unmatched->m_AvatarSkeleton.Get(), unmatched->m_SkeletonNameIDArray.Get(),
                                      unmatched->m_SkeletonNameIDCount, start, true));
    humanoidrig::DestroyRig(lone);
}
} // namespace avatarbuildertest
} // namespace
