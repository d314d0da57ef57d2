/*
 * Tests the stored form of an avatar: how node numbers are matched when it is built, what its
 * stream and type tree hold, how data of earlier versions is converted on reading, and which
 * blocks the validation refuses. Most tests build an avatar in the fixture's allocator, write it
 * with the fast pass, and read the bytes back with the fast reader or with the tolerant one, which
 * follows a stored type tree. Older avatars are imitated by writing the current layout and then
 * changing only versions and names in the tree, so that bytes and tree still fit each other.
 */
#include "Modules/Animation/kestrane/OffsetPtrTransfer.h"
#include "Modules/Animation/kestrane/Tests/KestraneTestSupport.h"
#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace
{
using namespace kestrane;
using kestranetest::StoredNode;
using kestranetest::StreamPasses;

class KestraneAvatar : public ::testing::Test
{
protected:
    // Its allocator holds the records a test builds. The test framework makes a new fixture object
    // for each test, so no records carry over.
    StreamPasses passes;
    // The conversions lead from earlier member names such as m_Skeleton to the current ones; the
    // version-one test depends on them. This runs before each test, so registering has to bear
    // repetition.
    void SetUp() override { RegisterAvatarConstantNameConversions(); }

    // A rig without a human: six nodes in a row, the root-motion bone given.
    AvatarConstant* GenericAvatar(int32_t rootMotionBone)
    {
        // Both poses have six entries like the skeleton, because the validation wants a pose as
        // long as its skeleton. The two null arguments leave out the human and the root-motion
        // skeleton.
        Skeleton* skeleton = kestranetest::MakeSkeleton({-1, 0, 1, 2, 3, 4}, 2, passes.allocator);
        return CreateAvatarConstant(skeleton, kestranetest::MakePose(6, passes.allocator),
                                    kestranetest::MakePose(6, passes.allocator), nullptr, nullptr, rootMotionBone,
                                    xform(), passes.allocator);
    }
};

// The forward array has one entry per human node, giving its avatar node; the reverse array has
// one per avatar node, giving its human node, or -1 for none. Here three human nodes sit on nodes
// 1, 2 and 3 of an avatar of five, so the reverse array is the inverse of {1, 2, 3} with -1 at
// both ends.
TEST_F(KestraneAvatar, CreationMatchesTheHumanAndTheRootMotionSkeletonsByIdentifier)
{
    AvatarConstant* avatar = kestranetest::BuildSampleAvatar(passes.allocator);
    ASSERT_EQ(3u, avatar->m_HumanSkeletonIndexCount);
    EXPECT_EQ(1, avatar->m_HumanSkeletonIndexArray[0]);
    EXPECT_EQ(3, avatar->m_HumanSkeletonIndexArray[2]);
    ASSERT_EQ(5u, avatar->m_HumanSkeletonReverseIndexCount);
    const int32_t reverse[] = {-1, 0, 1, 2, -1};
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(reverse[i], avatar->m_HumanSkeletonReverseIndexArray[i]) << i;
    EXPECT_EQ(0u, avatar->m_RootMotionSkeletonIndexCount);
    EXPECT_TRUE(avatar->m_RootMotionSkeletonPose.IsNull());
    EXPECT_TRUE(ValidateAvatarConstant(avatar));

    // Without a human the root-motion skeleton is matched instead.
    Skeleton* avatarSkeleton = kestranetest::MakeSkeleton({-1, 0, 1}, 0, passes.allocator);
    Skeleton* rootMotion = kestranetest::MakeSkeleton({-1, 0}, 0, passes.allocator);
    // Identifier 1002 is that of avatar node 2, so root-motion node 0 maps to 2. Identifier 5
    // occurs nowhere in the avatar, so node 1 maps to -1.
    rootMotion->m_ID[0] = 1002;
    rootMotion->m_ID[1] = 5;
    AvatarConstant* generic =
        CreateAvatarConstant(avatarSkeleton, nullptr, nullptr, nullptr, rootMotion, 2, xform(), passes.allocator);
    ASSERT_EQ(2u, generic->m_RootMotionSkeletonIndexCount);
    EXPECT_EQ(2, generic->m_RootMotionSkeletonIndexArray[0]);
    EXPECT_EQ(-1, generic->m_RootMotionSkeletonIndexArray[1]);
    EXPECT_EQ(0u, generic->m_HumanSkeletonIndexCount + generic->m_HumanSkeletonReverseIndexCount);

    // The empty avatar of an Animator without one.
    AvatarConstant* empty =
        CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform(), passes.allocator);
    EXPECT_TRUE(empty->m_AvatarSkeleton.IsNull() && empty->m_Human.IsNull());
    EXPECT_EQ(-1, empty->m_RootMotionBoneIndex);
    // Having no skeleton at all is a valid state, as long as no number refers to a node.
    EXPECT_TRUE(ValidateAvatarConstant(empty));
}

TEST_F(KestraneAvatar, WritingThenFastReadingReproducesEveryMemberWithNullTargetsMadeDefault)
{
    AvatarConstant* avatar = kestranetest::BuildSampleAvatar(passes.allocator);
    ASSERT_TRUE(avatar->m_Human->m_RightHand.IsNull());
    ASSERT_TRUE(avatar->m_RootMotionSkeletonPose.IsNull());
    // Writing changes the avatar itself, so the null checks have to come first, and the comparison
    // further down finds the defaults on both sides.
    const std::vector<uint8_t> bytes = passes.WriteFast(*avatar);
    // The write gave the null targets defaults, so that the stream holds every member.
    ASSERT_FALSE(avatar->m_Human->m_RightHand.IsNull());
    ASSERT_FALSE(avatar->m_RootMotionSkeletonPose.IsNull());
    EXPECT_EQ(0u, bytes.size() % 4);

    AvatarConstant read;
    // The reader returns how many bytes it used. Equality with the size shows that writing and
    // reading agree on the layout and leave no remainder.
    EXPECT_EQ(bytes.size(), passes.ReadFast(read, bytes));
    kestranetest::ExpectAvatarsEqual(*avatar, read);
    // A hand made by default has -1 for each bone, and a pose made by default has length 0; the
    // validation accepts both.
    for (int32_t index : read.m_Human->m_RightHand->m_HandBoneIndex)
        EXPECT_EQ(-1, index);
    EXPECT_EQ(0u, read.m_RootMotionSkeletonPose->m_Count);
    EXPECT_TRUE(ValidateAvatarConstant(&read));
    // A second write gives the same bytes.
    EXPECT_EQ(bytes, passes.WriteFast(*avatar));
}

// The tree is made from a default avatar, yet it describes what lies behind the offset pointers,
// down to the fields of a single node or axes entry.
TEST_F(KestraneAvatar, TheTypeTreeNamesEveryFieldWithItsTypeAndVersion)
{
    AvatarConstant avatar;
    TypeTree tree = StreamPasses::Tree(avatar, "AvatarConstant");
    EXPECT_EQ(3, tree.Root().GetNode().m_Version);
    // A path goes through data for the target of an offset pointer and through Array.data for one
    // element of an array. The tolerant reader finds members by these names, so renaming one also
    // calls for a name conversion if older data is to stay readable.
    const struct
    {
        const char* path;
        const char* type;
    } fields[] = {
        {"m_AvatarSkeleton", "OffsetPtr"},
        {"m_AvatarSkeleton.data", "Skeleton"},
        {"m_AvatarSkeleton.data.m_Node.Array.data", "Node"},
        {"m_AvatarSkeleton.data.m_Node.Array.data.m_ParentId", "int"},
        {"m_AvatarSkeleton.data.m_ID.Array.data", "unsigned int"},
        {"m_AvatarSkeleton.data.m_AxesArray.Array.data.m_Limit.m_Max", "float3"},
        {"m_AvatarSkeleton.data.m_AxesArray.Array.data.m_Type", "unsigned int"},
        {"m_AvatarSkeletonPose.data.m_X.Array.data", "xform"},
        {"m_DefaultPose.data", "SkeletonPose"},
        {"m_SkeletonNameIDArray", "vector"},
        {"m_Human.data", "Human"},
        {"m_Human.data.m_RootX.q", "float4"},
        {"m_Human.data.m_LeftHand.data.m_HandBoneIndex", "staticvector"},
        {"m_Human.data.m_HumanBoneMass.Array.data", "float"},
        {"m_Human.data.m_HasTDoF", "bool"},
        {"m_HumanSkeletonReverseIndexArray.Array.data", "int"},
        {"m_RootMotionBoneIndex", "int"},
        {"m_RootMotionBoneX", "xform"},
        {"m_RootMotionSkeleton.data", "Skeleton"},
        {"m_RootMotionSkeletonIndexArray", "vector"},
    };
    for (const auto& field : fields)
    {
        const TypeTreeIterator node = TypeTreeFindByPath(tree.Root(), field.path);
        // The assertion ends the test at a missing path, because the next check would ask a null
        // iterator for its type.
        ASSERT_FALSE(node.IsNull()) << field.path;
        EXPECT_STREQ(field.type, node.Type()) << field.path;
    }
    // The human carries a version of its own, apart from the avatar's, so either layout can change
    // without the other.
    EXPECT_EQ(2, TypeTreeFindByPath(tree.Root(), "m_Human.data").GetNode().m_Version);
    EXPECT_NE(0u, TypeTreeFindByPath(tree.Root(), "m_RootMotionBoneX.t").GetNode().m_MetaFlag & MetaInlineStyle);
    // The alignment falls after the last member, in keeping with a written size that is a multiple
    // of four.
    EXPECT_NE(0u, tree.Root().Children().Last().GetNode().m_MetaFlag & MetaAlignAfter);
    EXPECT_STREQ("m_RootMotionSkeletonIndexArray", tree.Root().Children().Last().Name());
}

TEST_F(KestraneAvatar, TheTolerantReaderReadsACurrentBlockWholeWithOrWithoutAPlan)
{
    AvatarConstant* avatar = kestranetest::BuildSampleAvatar(passes.allocator);
    const std::vector<uint8_t> bytes = passes.WriteFast(*avatar);
    const TypeTree stored = StreamPasses::Tree(*avatar, "AvatarConstant");
    // Must exist before the reads, since the test ends by requiring that they logged nothing.
    LogCapture capture;
    for (bool planned : {false, true})
    {
        // The plan is sized by the node count of the stored tree. It may only change how the read
        // is done: the avatar must be the same with and without it.
        SafeBinaryReadMatchPlan plan(stored.GetNodeCount());
        AvatarConstant read;
        passes.ReadTolerant(read, "AvatarConstant", bytes, stored, planned ? &plan : nullptr);
        kestranetest::ExpectAvatarsEqual(*avatar, read);
    }
    // The fast pass inside the tolerant reader took its records from the same allocator.
    EXPECT_TRUE(capture.Entries().empty());
}

TEST_F(KestraneAvatar, VersionOneDataUnderOlderNamesGetsARootMotionSkeletonCopiedFromTheAvatar)
{
    // The conversion depends on whether the avatar names a root-motion bone: node 5 calls for a
    // root-motion skeleton, -1 does not.
    for (int32_t bone : {5, -1})
    {
        AvatarConstant* avatar = GenericAvatar(bone);
        const std::vector<uint8_t> bytes = passes.WriteFast(*avatar);
        TypeTree stored = StreamPasses::Tree(*avatar, "AvatarConstant");
        // Node 0 is the root, whose version decides which conversions run. The bytes need no
        // change, because neither a version nor a name is part of them.
        stored.Nodes()[0].m_Version = 1;
        stored.InternString(StoredNode(stored, "m_AvatarSkeleton").m_Name, "m_Skeleton");
        stored.InternString(StoredNode(stored, "m_AvatarSkeletonPose").m_Name, "m_SkeletonPose");

        AvatarConstant read;
        passes.ReadTolerant(read, "AvatarConstant", bytes, stored);
        kestranetest::ExpectSkeletonsEqual(avatar->m_AvatarSkeleton.Get(), read.m_AvatarSkeleton.Get(), "avatar");
        kestranetest::ExpectPosesEqual(avatar->m_AvatarSkeletonPose.Get(), read.m_AvatarSkeletonPose.Get(), "pose");
        if (bone == 5)
        {
            kestranetest::ExpectSkeletonsEqual(avatar->m_AvatarSkeleton.Get(), read.m_RootMotionSkeleton.Get(),
                                               "root-motion skeleton");
            kestranetest::ExpectPosesEqual(avatar->m_AvatarSkeletonPose.Get(), read.m_RootMotionSkeletonPose.Get(),
                                           "root-motion pose");
            // The copy has the avatar's nodes in the same order, so each node maps to itself, 0 to
            // 0 up to 5 to 5.
            ASSERT_EQ(6u, read.m_RootMotionSkeletonIndexCount);
            for (uint32_t i = 0; i < 6; ++i)
                EXPECT_EQ((int32_t)i, read.m_RootMotionSkeletonIndexArray[i]);
        }
        else
        {
            // As stored: the empty skeleton and pose the write made.
            EXPECT_EQ(0u, read.m_RootMotionSkeleton->m_Count);
            EXPECT_EQ(0u, read.m_RootMotionSkeletonPose->m_Count);
            EXPECT_EQ(0u, read.m_RootMotionSkeletonIndexCount);
        }
        EXPECT_TRUE(ValidateAvatarConstant(&read)) << bone;
    }
}

TEST_F(KestraneAvatar, VersionTwoDataRebuildsTheReverseIndexOverTheAvatarNodes)
{
    AvatarConstant* avatar = kestranetest::BuildSampleAvatar(passes.allocator);
    // Human node 0 on avatar node 3, the others on none; the stored reverse array says otherwise.
    avatar->m_HumanSkeletonIndexArray[0] = 3;
    avatar->m_HumanSkeletonIndexArray[1] = -1;
    avatar->m_HumanSkeletonIndexArray[2] = -1;
    // Cutting the count stores just the first two entries, -1 and 0, which are wrong for the new
    // indices in length and in content.
    avatar->m_HumanSkeletonReverseIndexCount = 2;
    const std::vector<uint8_t> bytes = passes.WriteFast(*avatar);
    // The same bytes are read under both versions, so a different result can come from the version
    // number alone.
    for (int version : {2, 3})
    {
        TypeTree stored = StreamPasses::Tree(*avatar, "AvatarConstant");
        stored.Nodes()[0].m_Version = (uint16_t)version;
        AvatarConstant read;
        passes.ReadTolerant(read, "AvatarConstant", bytes, stored);
        if (version == 2)
        {
            // The rebuilt array has one entry for each of the five avatar nodes, with human node 0
            // entered at avatar node 3. Human nodes 1 and 2 have index -1, which must be passed
            // over and not used as a position in the array.
            ASSERT_EQ(5u, read.m_HumanSkeletonReverseIndexCount);
            const int32_t expected[] = {-1, -1, -1, 0, -1};
            for (uint32_t i = 0; i < 5; ++i)
                EXPECT_EQ(expected[i], read.m_HumanSkeletonReverseIndexArray[i]) << i;
            EXPECT_TRUE(ValidateAvatarConstant(&read));
        }
        else
        {
            // The current version converts nothing, and the short reverse array fails the check.
            EXPECT_EQ(2u, read.m_HumanSkeletonReverseIndexCount);
            EXPECT_FALSE(ValidateAvatarConstant(&read));
        }
    }
}

// The human as version 1 stored it: 24 bones, no upper chest.
struct HumanVersionOne
{
    Human human;
    // A growing array can hold 24 entries where the current human has 25, and the type string
    // below gives it the type name of the current member.
    dynamic_array<int32_t> bones{kMemTempAlloc};

    // The order of the calls fixes the stored layout. Members not named here, such as m_ArmTwist,
    // have no data in the stream.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(human.m_RootX, "m_RootX");
        transfer.Transfer(human.m_Skeleton, "m_Skeleton");
        transfer.Transfer(human.m_SkeletonPose, "m_SkeletonPose");
        transfer.Transfer(human.m_LeftHand, "m_LeftHand");
        transfer.Transfer(human.m_RightHand, "m_RightHand");
        transfer.TransferWithTypeString(bones, "m_HumanBoneIndex", "staticvector");
        TransferStaticArray(transfer, "m_HumanBoneMass", human.m_HumanBoneMass);
        transfer.Transfer(human.m_Scale, "m_Scale");
        transfer.Transfer(human.m_HasLeftHand, "m_HasLeftHand");
        transfer.Align();
    }
};

// Bones 100 to 123 go in. Entries 0 to 8 keep 100 to 108, entry 9 becomes -1, and the rest move up
// by one, so entry 10 holds 109 and entry 24 holds 123.
TEST_F(KestraneAvatar, AVersionOneHumanOf24BonesGetsTheUpperChestInsertedMissing)
{
    HumanVersionOne old;
    for (int32_t i = 0; i < 24; ++i)
        old.bones.push_back(100 + i);
    old.human.m_HumanBoneMass[9] = 0.5f;
    old.human.m_Scale = 2.0f;
    const std::vector<uint8_t> bytes = passes.WriteFast(old);
    const TypeTree stored = StreamPasses::Tree(old, "Human");

    Human read;
    // Set before the read, to show that a member without stored data is left as it was and not
    // reset.
    read.m_ArmTwist = 0.125f;
    passes.ReadTolerant(read, "Human", bytes, stored);
    for (uint32_t i = 0; i < 9; ++i)
        EXPECT_EQ(100 + (int32_t)i, read.m_HumanBoneIndex[i]) << i;
    EXPECT_EQ(-1, read.m_HumanBoneIndex[9]);
    for (uint32_t i = 10; i < 25; ++i)
        EXPECT_EQ(100 + (int32_t)i - 1, read.m_HumanBoneIndex[i]) << i;
    // The masses are not moved; what was not stored keeps its value.
    EXPECT_EQ(0.5f, read.m_HumanBoneMass[9]);
    EXPECT_EQ(2.0f, read.m_Scale);
    EXPECT_EQ(0.125f, read.m_ArmTwist);
}

TEST_F(KestraneAvatar, AStoredHumanIsReadIntoANewDefaultHumanAndAMissingOneLeavesNone)
{
    AvatarConstant* avatar = kestranetest::BuildSampleAvatar(passes.allocator);
    const std::vector<uint8_t> bytes = passes.WriteFast(*avatar);
    TypeTree stored = StreamPasses::Tree(*avatar, "AvatarConstant");
    // The stored human holds only its scale.
    const TypeTreeIterator humanData = TypeTreeFindByPath(stored.Root(), "m_Human.data");
    // The renamed members match nothing in the current human, but their nodes stay in the tree, so
    // the reader still knows how many bytes to pass over to reach the scale. Renaming the direct
    // children is enough, as the members below them are reached through them.
    for (TypeTreeIterator child = humanData.Children(); !child.IsNull(); child = child.Next())
        if (strcmp(child.Name(), "m_Scale") != 0)
            stored.InternString(stored.Nodes()[child.GetIndex()].m_Name, "m_Other");
    avatar->m_Human->m_Scale = 1.5f;
    // The tree was made before this write and still fits, since only a value changed and no
    // length.
    const std::vector<uint8_t> scaled = passes.WriteFast(*avatar);

    AvatarConstant read;
    passes.ReadTolerant(read, "AvatarConstant", scaled, stored);
    ASSERT_FALSE(read.m_Human.IsNull());
    EXPECT_EQ(1.5f, read.m_Human->m_Scale);
    // Unlike the version-one test, which reads into an existing human, this read makes the human
    // itself, so members without data show the values of a newly constructed one.
    const Human defaults;
    EXPECT_EQ(defaults.m_ArmTwist, read.m_Human->m_ArmTwist);
    EXPECT_EQ(-1, read.m_Human->m_HumanBoneIndex[0]);
    EXPECT_FLOAT_EQ(12.0f / 82.5f, read.m_Human->m_HumanBoneMass[0]);
    EXPECT_TRUE(read.m_Human->m_Skeleton.IsNull());

    TypeTree withoutHuman = StreamPasses::Tree(*avatar, "AvatarConstant");
    // Here the pointer itself is renamed, so the reader finds no human to make, while the avatar
    // skeleton is still read.
    withoutHuman.InternString(StoredNode(withoutHuman, "m_Human").m_Name, "m_Other");
    AvatarConstant none;
    passes.ReadTolerant(none, "AvatarConstant", bytes, withoutHuman);
    EXPECT_TRUE(none.m_Human.IsNull());
    EXPECT_EQ(5u, none.m_AvatarSkeleton->m_Count);
}

// The raw weights add up to 82.5, so a weight of 2.5 becomes 2.5 / 82.5, about 0.03, and all of
// them together make 1. A bone without weight, such as entry 24, stays 0.
TEST_F(KestraneAvatar, DefaultMassesAreTheRawWeightsOverTheirSum)
{
    const Human human;
    float sum = 0.0f;
    for (float mass : human.m_HumanBoneMass)
        sum += mass;
    EXPECT_NEAR(1.0f, sum, 1e-6f);
    EXPECT_FLOAT_EQ(2.5f / 82.5f, human.m_HumanBoneMass[7]);
    EXPECT_EQ(0.0f, human.m_HumanBoneMass[24]);
    EXPECT_EQ(0.5f, human.m_ForeArmTwist);
    EXPECT_FLOAT_EQ(0.05f, human.m_LegStretch);
    EXPECT_FALSE(human.m_HasTDoF);
}

TEST_F(KestraneAvatar, NumbersOutsideWhatTheyReferToMakeTheBlockInvalid)
{
    // The sample has five avatar nodes and three human nodes, so 5 and 3 are the first numbers out
    // of range. Each case spoils one thing, so a failure points at one rule. The first entry
    // changes nothing and is the control.
    const struct
    {
        const char* name;
        std::function<void(AvatarConstant&)> spoil;
    } cases[] = {
        {"the sample as built", [](AvatarConstant&) {}},
        {"a parent of 7 on node 3", [](AvatarConstant& a) { a.m_AvatarSkeleton->m_Node[3].m_ParentId = 7; }},
        {"a node its own parent", [](AvatarConstant& a) { a.m_AvatarSkeleton->m_Node[2].m_ParentId = 2; }},
        {"a parent below -1", [](AvatarConstant& a) { a.m_AvatarSkeleton->m_Node[1].m_ParentId = -2; }},
        {"axes past the human's axes", [](AvatarConstant& a) { a.m_Human->m_Skeleton->m_Node[1].m_AxesId = 3; }},
        {"a human bone past the human skeleton", [](AvatarConstant& a) { a.m_Human->m_HumanBoneIndex[4] = 3; }},
        {"a hand bone past the human skeleton",
         [](AvatarConstant& a) { a.m_Human->m_LeftHand->m_HandBoneIndex[14] = 3; }},
        {"a human index past the avatar", [](AvatarConstant& a) { a.m_HumanSkeletonIndexArray[1] = 5; }},
        {"a reverse index past the human", [](AvatarConstant& a) { a.m_HumanSkeletonReverseIndexArray[4] = 3; }},
        {"a short human index array", [](AvatarConstant& a) { a.m_HumanSkeletonIndexCount = 2; }},
        {"a root-motion bone past the avatar", [](AvatarConstant& a) { a.m_RootMotionBoneIndex = 5; }},
        {"a pose shorter than its skeleton", [](AvatarConstant& a) { a.m_DefaultPose->m_Count = 4; }},
        {"a human pose longer than its skeleton", [](AvatarConstant& a) { a.m_Human->m_SkeletonPose->m_Count = 4; }},
        {"a root-motion pose of another length",
         [&](AvatarConstant& a) { a.m_RootMotionSkeletonPose = kestranetest::MakePose(1, passes.allocator); }},
    };
    for (const auto& test : cases)
    {
        // Built anew for each case, because the last one left its avatar spoiled.
        AvatarConstant* avatar = kestranetest::BuildSampleAvatar(passes.allocator);
        test.spoil(*avatar);
        // The control is recognised by its position, so new cases have to be added after the first
        // entry.
        EXPECT_EQ(&test == &cases[0], ValidateAvatarConstant(avatar)) << test.name;
    }
    // Missing is -1 wherever a number may be missing.
    AvatarConstant* avatar = kestranetest::BuildSampleAvatar(passes.allocator);
    avatar->m_RootMotionBoneIndex = -1;
    avatar->m_HumanSkeletonIndexArray[1] = -1;
    avatar->m_Human->m_HumanBoneIndex[0] = -1;
    // Blocks built at run time have no root-motion pose, which the stream form holds as an empty one.
    avatar->m_RootMotionSkeletonPose = CreateSkeletonPose(0u, passes.allocator);
    EXPECT_TRUE(ValidateAvatarConstant(avatar));
    // A null block is refused, unlike the empty avatar, which is a block with nothing in it.
    EXPECT_FALSE(ValidateAvatarConstant(nullptr));
}

TEST_F(KestraneAvatar, AStreamCountBeyondTheDataFailsTheReadBeforeAllocating)
{
    AvatarConstant* avatar = kestranetest::BuildSampleAvatar(passes.allocator);
    std::vector<uint8_t> bytes = passes.WriteFast(*avatar);
    // The avatar skeleton's node count is the stream's first word.
    const int32_t huge = 0x7FFFFFF0;
    std::memcpy(bytes.data(), &huge, 4);
    // A separate reader with its own allocator, so that the block check at the end sees only what
    // this read took and not the sample built above.
    StreamPasses reader;
    LogCapture capture;
    AvatarConstant read;
    // SIZE_MAX marks a failed read, a value that cannot be mistaken for a number of bytes used.
    EXPECT_EQ(SIZE_MAX, reader.ReadFast(read, bytes));
    // The skeleton record exists by the time its node count is refused. It must stay empty, since
    // a count without a node array would lead later code past the end.
    EXPECT_EQ(0u, read.m_AvatarSkeleton->m_Count);
    EXPECT_TRUE(read.m_AvatarSkeleton->m_Node.IsNull());
    // Only the small default records were taken.
    EXPECT_EQ(reader.allocator.GetFirstBlock(), reader.allocator.GetCurrentBlock());
    // At least one message is asked for and not exactly one, so the test does not depend on how
    // many levels of the read report the failure.
    EXPECT_GE(capture.Count("is corrupted"), 1);
}
} // namespace
