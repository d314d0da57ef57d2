// The avatar asset and the avatar mask: their stored forms and upgrades, the human skeleton index array's
// rebuild, what a read refuses, and the messages their users hear.

#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/AvatarMask.h"
#include "Modules/Animation/Motion.h"
#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Modules/Animation/kestrane/human/Human.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/UserList.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/Tests/TransferTestHelpers.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Counts what an avatar or a mask tells its users.
class AvatarUserWitness : public NamedObject
{
    ZORVA_DECLARE_OBJECT(AvatarUserWitness, NamedObject)
public:
    AvatarUserWitness(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), users(this) {}
    static void InitializeClass()
    {
        // An avatar and a mask send different messages, so each gets its own counter and a test
        // can tell which of them spoke.
        RegisterMessageCallback<&AvatarUserWitness::OnModifyAvatar>(kDidModifyAvatar);
        RegisterMessageCallback<&AvatarUserWitness::OnModifyMotion>(kDidModifyMotion);
    }
    void OnModifyAvatar() { ++avatarMessages; }
    void OnModifyMotion() { ++motionMessages; }
    // The receiving end of the link: a test passes this list to AddUserLink of the avatar or mask,
    // and the messages arrive at the object the list was built with.
    UserList users;
    int avatarMessages = 0;
    int motionMessages = 0;
};
// InitializeClass has to be named here, since it registers the two callbacks; without it the
// counters would stay at zero.
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(AvatarUserWitness, 922561, kTypeNoFlags, &AvatarUserWitness::InitializeClass,
                                      nullptr, nullptr)
template <class TransferFunction> void AvatarUserWitness::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ZORVA_REGISTER_TEST_CLASS(AvatarUserWitness)

namespace
{
namespace avatartest
{
using namespace kestrane;

// A skeleton in which each node hangs below the one before it and the IDs count up from firstID:
// Chain(22, 100) gives the IDs 100 to 121. Its memory comes from the given allocator.
Skeleton* Chain(uint32_t count, uint32_t firstID, RuntimeBaseAllocator& allocator)
{
    Skeleton* skeleton = CreateSkeleton(count, 0, allocator);
    for (uint32_t i = 0; i < count; ++i)
    {
        // The cast comes before the subtraction, so node 0 gets the parent -1, which marks a root.
        skeleton->m_Node[i].m_ParentId = (int32_t)i - 1;
        skeleton->m_ID[i] = firstID + i;
    }
    return skeleton;
}

// An avatar skeleton of 22 nodes; with humanNodes > 0 a human over nodes 2.. of it.
AvatarConstant* BuildBlock(RuntimeBaseAllocator& allocator, uint32_t humanNodes)
{
    Skeleton* avatarSkeleton = Chain(22, 100, allocator);
    Human* human = nullptr;
    if (humanNodes > 0)
    {
        // The IDs start at 102, the ID of avatar node 2, and that match is what ties the two
        // skeletons together. With 20 human nodes they end at 121, the avatar's last; a larger
        // count would name nodes the avatar lacks.
        human = CreateHuman(Chain(humanNodes, 102, allocator), CreateSkeletonPose(humanNodes, allocator), allocator);
        // Puts the hips, human bone 0, on node 1 of the human skeleton. A read checks this index
        // against the node count, which the test of the damaged block makes use of.
        human->m_HumanBoneIndex[0] = 1;
    }
    return CreateAvatarConstant(avatarSkeleton, CreateSkeletonPose(22u, allocator), CreateSkeletonPose(22u, allocator),
                                human, nullptr, -1, xform(), allocator);
}

class AvatarTest : public EngineTest
{
protected:
    // Destroys what New() made before the harness shuts down. A test that destroys one of these
    // objects itself must set its slot to null, or it would be destroyed a second time here.
    void TearDown() override
    {
        for (Object* object : m_Objects)
            if (object != nullptr)
                DestroyObjectHighLevel(object);
        EngineTest::TearDown();
    }
    // The slot in m_Objects follows the order of creation, so the first object a test makes is
    // m_Objects[0].
    template <class T> T* New()
    {
        T* object = CreateObjectFromCode<T>();
        m_Objects.push_back(object);
        return object;
    }
    // An avatar with a value in most places a read could lose one. With humanNodes of 0 it is a
    // generic avatar without a human. The size is the number stored as m_AvatarSize, which a read
    // reserves up front; it is not measured from the block.
    Avatar* NewAvatar(uint32_t humanNodes, uint32_t size = 16384)
    {
        Avatar* avatar = New<Avatar>();
        avatar->SetName("Rig");
        // The block is built in the avatar's own allocator, so its memory belongs to the avatar
        // that will use it.
        avatar->SetAvatarData(BuildBlock(avatar->GetAllocatorForBuilding(), humanNodes), size,
                              {{5, core::string("Hips")}});
        HumanDescription& description = avatar->GetHumanDescription();
        description.m_Human.resize(1);
        description.m_Human[0].m_BoneName = "Pelvis";
        description.m_Human[0].m_HumanName = "Hips";
        description.m_Human[0].m_Limit.m_Max = Vector3f(10.0f, 20.0f, 30.0f);
        description.m_Skeleton.resize(2);
        description.m_Skeleton[1].m_Name = "Arm";
        // A unit quaternion: 0.36 + 0.64 = 1.
        description.m_Skeleton[1].m_Rotation = Quaternionf(0.0f, 0.6f, 0.0f, 0.8f);
        // Differs from the default of 1, so a scale that was never read cannot pass for one that
        // was.
        description.m_GlobalScale = 2.0f;
        description.m_RootMotionBoneName = "Root";
        return avatar;
    }

    std::vector<Object*> m_Objects;
};

TEST_F(AvatarTest, ANewAvatarHasNoBlockAndTheDescriptionDefaults)
{
    Avatar* avatar = New<Avatar>();
    EXPECT_FALSE(avatar->IsAvatarValid());
    EXPECT_FALSE(avatar->IsHuman());
    EXPECT_EQ(nullptr, avatar->GetAvatarConstant());
    const HumanDescription& d = avatar->GetHumanDescription();
    EXPECT_TRUE(d.m_Human.empty() && d.m_Skeleton.empty());
    EXPECT_EQ(0.5f, d.m_ArmTwist);
    EXPECT_EQ(0.05f, d.m_LegStretch);
    EXPECT_EQ(1.0f, d.m_GlobalScale);
    EXPECT_TRUE(d.m_SkeletonHasParents);
    EXPECT_FALSE(d.m_HasTranslationDoF || d.m_HasExtraRoot);

    // A copy, since d refers to the description inside the avatar. The fields changed on it are
    // then expected back at their defaults.
    HumanDescription changed = d;
    changed.m_Human.resize(3);
    changed.m_FeetSpacing = 4.0f;
    changed.m_SkeletonHasParents = false;
    changed.Reset();
    EXPECT_TRUE(changed.m_Human.empty());
    EXPECT_EQ(0.0f, changed.m_FeetSpacing);
    EXPECT_TRUE(changed.m_SkeletonHasParents);
}

TEST_F(AvatarTest, TheFastAndTolerantPassesReadBackTheBlockNamesAndDescription)
{
    Avatar* source = NewAvatar(20);
    // The tree describes the layout of the bytes written below. The tolerant pass needs it to find
    // the fields by name, while the fast pass takes them in the order of the code.
    const TypeTree tree = transfertest::BuildTree(*source, "Avatar");
    std::vector<std::string> fields;
    for (TypeTreeIterator field = tree.Root().Children(); !field.IsNull(); field = field.Next())
        fields.push_back(field.Name());
    // The order matters as much as the names: m_Name precedes the block, which lets the error for
    // a damaged block name its avatar, and m_AvatarSize precedes it so that memory can be reserved
    // first.
    EXPECT_EQ((std::vector<std::string>{"m_Name", "m_AvatarSize", "m_Avatar", "m_TOS", "m_HumanDescription"}), fields);
    EXPECT_EQ(3, TypeTreeFindByPath(tree.Root(), "m_HumanDescription").GetNode().m_Version);
    const std::vector<uint8_t> bytes = transfertest::WriteFast(*source);

    Avatar* fast = New<Avatar>();
    // The return value is the number of bytes consumed. Matching the full size shows that no field
    // was skipped or read too far.
    EXPECT_EQ(bytes.size(), transfertest::ReadFast(*fast, bytes));
    Avatar* tolerant = New<Avatar>();
    transfertest::ReadTolerant(*tolerant, "Avatar", bytes, tree);
    for (Avatar* read : {fast, tolerant})
    {
        SCOPED_TRACE(read == fast ? "fast" : "tolerant");
        ASSERT_TRUE(read->IsAvatarValid());
        EXPECT_TRUE(read->IsHuman());
        EXPECT_EQ(22u, read->GetAvatarConstant()->m_AvatarSkeleton->m_Count);
        // One entry for each of the 20 human nodes, not for each of the 22 avatar nodes.
        EXPECT_EQ(20u, read->GetAvatarConstant()->m_HumanSkeletonIndexCount);
        // The stored size was reserved: the block lies in one piece of that size.
        ASSERT_NE(nullptr, read->GetAllocator().GetFirstBlock());
        EXPECT_EQ(16384u, read->GetAllocator().GetFirstBlock()->capacity);
        // A second piece would mean that the block had outgrown the reserved size.
        EXPECT_EQ(nullptr, read->GetAllocator().GetFirstBlock()->next);
        ASSERT_EQ(1u, read->GetTOS().size());
        EXPECT_EQ(core::string("Hips"), read->GetTOS().at(5));
        const HumanDescription& d = read->GetHumanDescription();
        ASSERT_EQ(1u, d.m_Human.size());
        EXPECT_EQ(core::string("Pelvis"), d.m_Human[0].m_BoneName);
        EXPECT_EQ(20.0f, d.m_Human[0].m_Limit.m_Max.y);
        ASSERT_EQ(2u, d.m_Skeleton.size());
        EXPECT_EQ(0.6f, d.m_Skeleton[1].m_Rotation.y);
        EXPECT_EQ(2.0f, d.m_GlobalScale);
        EXPECT_EQ(core::string("Root"), d.m_RootMotionBoneName);
        EXPECT_TRUE(d.m_SkeletonHasParents);
    }
}

TEST_F(AvatarTest, OlderDescriptionsLoseTheGlobalScaleAndTheParentFlag)
{
    Avatar* source = NewAvatar(0);
    const std::vector<uint8_t> bytes = transfertest::WriteFast(*source);
    // The same bytes are read under three version numbers. They hold a scale of 2 and a set parent
    // flag, so the zeros and the false below come from the upgrade and not from the data. Version
    // 2 loses the scale, version 1 the parent flag as well. The lost scale becomes 0, not the
    // default of 1.
    const struct
    {
        uint16_t version;
        float globalScale;
        bool hasParents;
    } kCases[] = {{3, 2.0f, true}, {2, 0.0f, true}, {1, 0.0f, false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.version);
        // Built anew for each case, so the version written into one tree does not carry over to
        // the next.
        TypeTree tree = transfertest::BuildTree(*source, "Avatar");
        const TypeTreeIterator found = TypeTreeFindByPath(tree.Root(), "m_HumanDescription");
        ASSERT_FALSE(found.IsNull());
        // Changes the version in the tree alone; the field layout still matches the bytes, so the
        // upgrade is the one thing that differs between the cases.
        tree.Nodes()[found.GetIndex()].m_Version = c.version;
        Avatar* read = New<Avatar>();
        transfertest::ReadTolerant(*read, "Avatar", bytes, tree);
        EXPECT_EQ(c.globalScale, read->GetHumanDescription().m_GlobalScale);
        EXPECT_EQ(c.hasParents, read->GetHumanDescription().m_SkeletonHasParents);
        // A field the upgrades do not touch still arrives as stored.
        EXPECT_EQ(core::string("Root"), read->GetHumanDescription().m_RootMotionBoneName);
    }
}

TEST_F(AvatarTest, TheConsistencyCheckRebuildsOnlyAnIndexArrayOfTheWrongLength)
{
    Avatar* generic = NewAvatar(0);
    EXPECT_TRUE(generic->IsAvatarValid());
    EXPECT_FALSE(generic->IsHuman());
    generic->CheckConsistency();
    // Without a human there are no nodes to map, so the check leaves the count at 0 and the array
    // null.
    EXPECT_EQ(0u, generic->GetAvatarConstant()->m_HumanSkeletonIndexCount);
    EXPECT_TRUE(generic->GetAvatarConstant()->m_HumanSkeletonIndexArray.IsNull());

    Avatar* stale = NewAvatar(20);
    AvatarConstant* block = stale->GetAvatarConstant();
    // Imitates a block that came without the array: a count of 0 against 20 human nodes is the
    // mismatch that sets off the rebuild.
    block->m_HumanSkeletonIndexCount = 0;
    block->m_HumanSkeletonIndexArray = nullptr;
    stale->CheckConsistency();
    ASSERT_EQ(20u, block->m_HumanSkeletonIndexCount);
    // Human node i has the ID 102 + i, which the avatar has at node i + 2; entry 7, for example,
    // must be 9.
    for (uint32_t i = 0; i < 20; ++i)
        EXPECT_EQ((int32_t)i + 2, block->m_HumanSkeletonIndexArray[i]) << i;

    // One of the right length stays as it is, wrong entries and all.
    Avatar* kept = NewAvatar(20);
    int32_t* entries = kept->GetAvatarConstant()->m_HumanSkeletonIndexArray.Get();
    // Zeros are wrong for this rig, where entry 7 should be 9, but the length of 20 is right and
    // the length is all that the check compares.
    std::memset(entries, 0, 20 * sizeof(int32_t));
    kept->CheckConsistency();
    // The same address shows that no new array was made, even one with equal contents.
    EXPECT_EQ(entries, kept->GetAvatarConstant()->m_HumanSkeletonIndexArray.Get());
    EXPECT_EQ(0, entries[7]);
}

TEST_F(AvatarTest, ASizeOfZeroStillReadsTheBlock)
{
    // With a stored size of 0 nothing is reserved ahead. The block is then read into pieces of the
    // allocator's usual size, which the last line compares.
    Avatar* source = NewAvatar(20, 0);
    const std::vector<uint8_t> bytes = transfertest::WriteFast(*source);
    Avatar* read = New<Avatar>();
    EXPECT_EQ(bytes.size(), transfertest::ReadFast(*read, bytes));
    ASSERT_TRUE(read->IsHuman());
    ASSERT_NE(nullptr, read->GetAllocator().GetFirstBlock());
    EXPECT_EQ(read->GetAllocator().GetBlockSize(), read->GetAllocator().GetFirstBlock()->capacity);
}

TEST_F(AvatarTest, ADamagedOrOversizedBlockIsDroppedWithAnError)
{
    // The name in the message is the one NewAvatar sets; it has been read by the time the block is
    // refused.
    const char* const message = "The avatar data of 'Rig' is damaged and is not used.";
    {
        // The hips' node lies outside the human skeleton.
        Avatar* source = NewAvatar(20);
        // Valid nodes run from 0 to 19, so 20 is the first index out of range.
        source->GetAvatarConstant()->m_Human->m_HumanBoneIndex[0] = 20;
        const std::vector<uint8_t> bytes = transfertest::WriteFast(*source);
        Avatar* read = New<Avatar>();
        LogCapture log;
        // The refused block is still read to its end. Stopping early would leave the fields behind
        // it starting at the wrong byte.
        EXPECT_EQ(bytes.size(), transfertest::ReadFast(*read, bytes));
        EXPECT_EQ(1, log.Count(message));
        EXPECT_FALSE(read->IsAvatarValid() || read->IsHuman());
        // Dropping the block also gives back its memory, so no half-read data stays with the
        // avatar.
        EXPECT_EQ(nullptr, read->GetAllocator().GetFirstBlock());
        // The rest of the asset still reads.
        EXPECT_EQ(core::string("Root"), read->GetHumanDescription().m_RootMotionBoneName);
    }
    {
        Avatar* source = NewAvatar(20);
        std::vector<uint8_t> bytes = transfertest::WriteFast(*source);
        // m_AvatarSize follows the name "Rig" (its length and three bytes, padded to 8).
        const uint32_t huge = 0xFFFFFF00u;
        // Overwrites the stored size with one close to 4 GiB and leaves the rest of the bytes as
        // they are; the block itself is intact, so the refusal is due to the size.
        std::memcpy(bytes.data() + 8, &huge, 4);
        Avatar* read = New<Avatar>();
        LogCapture log;
        EXPECT_EQ(bytes.size(), transfertest::ReadFast(*read, bytes));
        EXPECT_EQ(1, log.Count(message));
        EXPECT_FALSE(read->IsAvatarValid());
        EXPECT_EQ(nullptr, read->GetAllocator().GetFirstBlock());
        EXPECT_EQ(core::string("Hips"), read->GetTOS().at(5));
    }
}

TEST_F(AvatarTest, UsersHearOfALoadAndOfTheDestruction)
{
    Avatar* avatar = NewAvatar(20);
    AvatarUserWitness* witness = New<AvatarUserWitness>();
    // The link is made after the avatar has been set up, so messages sent while building it are
    // not counted.
    avatar->AddUserLink(witness->users);
    avatar->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(1, witness->avatarMessages);
    DestroyObjectHighLevel(avatar);
    // The avatar was made first and so holds slot 0; without this TearDown would destroy it again.
    m_Objects[0] = nullptr;
    EXPECT_EQ(2, witness->avatarMessages);
    // The destroyed avatar has also left the witness's list, which would otherwise keep a link to
    // a dead object.
    EXPECT_EQ(0u, witness->users.GetLinkCount());
}

TEST_F(AvatarTest, ANewMaskHasEveryBodyPartAndNoTransforms)
{
    AvatarMask* mask = New<AvatarMask>();
    // Thirteen body parts, each stored as a 32-bit number with 1 for included. Both sides are
    // vectors so that a failure prints the contents.
    EXPECT_EQ(std::vector<uint32_t>(13, 1u), std::vector<uint32_t>(mask->GetMask().begin(), mask->GetMask().end()));
    EXPECT_TRUE(mask->GetElements().empty());
    // Both halves of the mask are changed first, so Reset has something to undo in each.
    mask->GetMask()[3] = 0;
    mask->GetElements().push_back(TransformMaskElement{core::string("Body"), 0.5f});
    mask->Reset();
    EXPECT_EQ(13u, mask->GetMask().size());
    EXPECT_EQ(1u, mask->GetMask()[3]);
    EXPECT_TRUE(mask->GetElements().empty());
}

TEST_F(AvatarTest, AMaskUnderTheOlderNamesLoadsItsEntriesAndTellsItsUsersOnce)
{
    AvatarMask* source = New<AvatarMask>();
    // The last part is switched off because a new mask has 1 everywhere; a 0 after the read must
    // have come from the bytes.
    source->GetMask()[12] = 0;
    source->GetElements().push_back(TransformMaskElement{core::string("Body/Arm"), 0.25f});
    source->GetElements().push_back(TransformMaskElement{core::string("Tail"), 1.0f});
    const std::vector<uint8_t> bytes = transfertest::WriteFast(*source);
    TypeTree tree = transfertest::BuildTree(*source, "AvatarMask");
    // Renames fields in the tree while the bytes stay as they are, as if they had been written
    // under the older names. This rename must come first, since the next two look their nodes up
    // below "elements".
    tree.InternString(tree.Nodes()[TypeTreeFindByPath(tree.Root(), "m_Elements").GetIndex()].m_Name, "elements");
    tree.InternString(tree.Nodes()[TypeTreeFindByPath(tree.Root(), "elements.Array.data.m_Path").GetIndex()].m_Name,
                      "path");
    tree.InternString(tree.Nodes()[TypeTreeFindByPath(tree.Root(), "elements.Array.data.m_Weight").GetIndex()].m_Name,
                      "weight");
    // Makes sure the renames took hold; otherwise the read would match the current names and the
    // test would prove nothing about the older ones.
    ASSERT_FALSE(TypeTreeFindByPath(tree.Root(), "elements.Array.data.weight").IsNull());

    AvatarMask* read = New<AvatarMask>();
    AvatarUserWitness* witness = New<AvatarUserWitness>();
    // Linked before the read, so a message sent during the read itself would be counted too and
    // break the expected total of one.
    read->AddUserLink(witness->users);
    transfertest::ReadTolerant(*read, "AvatarMask", bytes, tree);
    read->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(1, witness->motionMessages);
    EXPECT_EQ(0u, read->GetMask()[12]);
    ASSERT_EQ(2u, read->GetElements().size());
    EXPECT_EQ(core::string("Body/Arm"), read->GetElements()[0].m_Path);
    EXPECT_EQ(0.25f, read->GetElements()[0].m_Weight);
    EXPECT_EQ(core::string("Tail"), read->GetElements()[1].m_Path);
}
} // namespace avatartest
} // namespace
