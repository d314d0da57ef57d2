/*
 * Runs test objects through the serialization passes and checks that they agree on one field
 * layout. Each object's fields are described as a type tree, written to a byte array, and read
 * back from a MemoryCacheReader into a second object, so an error in order, size or padding shows
 * up as a wrong offset, length or value. References get one more pass, which looks instance IDs up
 * in a table and may rewrite them. Objects from CreateObjectFromCode are deleted by the test that
 * made them, and game objects are destroyed at its end.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

namespace
{
// A component with a single field of its own, so anything in the tree or bytes ahead of m_Score
// comes from the base classes.
class SerializedBehaviour : public Behaviour
{
    ZORVA_DECLARE_OBJECT(SerializedBehaviour, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    SerializedBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    int32_t m_Score = 0;

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
template <class TransferFunction> void SerializedBehaviour::Transfer(TransferFunction& transfer)
{
    // The base fields have to go first: the test below expects the reference at byte 0, the
    // enabled byte at 12 and the score at 16.
    Super::Transfer(transfer);
    transfer.Transfer(m_Score, "m_Score");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(SerializedBehaviour)
ZORVA_IMPLEMENT_OBJECT(SerializedBehaviour, 900300, kTypeNoFlags)
ZORVA_REGISTER_TEST_CLASS(SerializedBehaviour)

// A named asset without fields of its own: NamedObject's entries serve it.
class SerializedAsset : public NamedObject
{
    ZORVA_DECLARE_OBJECT(SerializedAsset, NamedObject)
public:
    SerializedAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
};
ZORVA_IMPLEMENT_OBJECT(SerializedAsset, 900301, kTypeNoFlags)
ZORVA_REGISTER_TEST_CLASS(SerializedAsset)

class ObjectTransferTest : public EngineTest
{
};
} // namespace

TEST_F(ObjectTransferTest, BehaviourTreeAndBytesCarryTheComponentAndBehaviourFields)
{
    GameObject& go = NewGameObject("Holder");
    SerializedBehaviour& behaviour = AddComponent<SerializedBehaviour>(go);
    behaviour.m_Score = 77;

    TypeTree tree;
    GenerateTypeTree(behaviour, tree, 0);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ("SerializedBehaviour", root.Type());
    EXPECT_STREQ("Base", root.Name());
    TypeTreeIterator field = root.Children();
    EXPECT_STREQ("m_GameObject", field.Name());
    EXPECT_STREQ("PPtr<GameObject>", field.Type());
    // Flags are compared as a whole, so an extra flag on the field fails the check just as a
    // missing one does.
    EXPECT_EQ((uint32_t)(MetaHideInEditor | MetaFollowReference), field.GetNode().m_MetaFlag);
    field = field.Next();
    EXPECT_STREQ("m_Enabled", field.Name());
    EXPECT_STREQ("UInt8", field.Type());
    EXPECT_EQ((uint32_t)(MetaBooleanByte | MetaHideInEditor | MetaAlignAfter), field.GetNode().m_MetaFlag);
    field = field.Next();
    EXPECT_STREQ("m_Score", field.Name());
    // The expected offset is measured on the live object, so it holds for whatever member layout
    // the compiler chooses.
    EXPECT_EQ((uint32_t)(reinterpret_cast<char*>(&behaviour.m_Score) - reinterpret_cast<char*>(&behaviour)),
              field.ByteOffset());

    dynamic_array<uint8_t> bytes;
    WriteObjectToArray(behaviour, bytes);
    ASSERT_EQ(12u + 4 + 4, bytes.size()); // reference, enabled byte padded to 4, score
    int32_t storedID;
    // The instance ID takes the first 4 of the reference's 12 bytes. Copying it out avoids reading
    // an int32_t through a byte pointer.
    memcpy(&storedID, bytes.data(), 4);
    EXPECT_EQ(go.GetInstanceID(), storedID);

    // Read into a detached behaviour: the game object resolves, the enabled byte and score arrive.
    SerializedBehaviour* copy = CreateObjectFromCode<SerializedBehaviour>();
    // Byte 12 is the first one after the 12-byte reference, the enabled byte. Only the stored form
    // is changed, not the source behaviour.
    bytes[12] = 0;
    MemoryCacheReader cache(bytes);
    // The returned value is where the read ended. Being equal to the size, 20, it shows that no
    // byte was left over or read twice.
    EXPECT_EQ(bytes.size(), ReadObjectFast(*copy, cache, 0, bytes.size()));
    EXPECT_EQ(&go, copy->GetGameObjectPtr());
    EXPECT_FALSE(copy->GetEnabled());
    EXPECT_EQ(77, copy->m_Score);

    // The tolerant read of the same bytes through the tree gives the same fields.
    SerializedBehaviour* tolerant = CreateObjectFromCode<SerializedBehaviour>();
    // SIZE_MAX is the result ruled out here. The same cache serves again because each read is
    // given its own start and size.
    EXPECT_NE(SIZE_MAX, ReadObjectWithTypeTree(*tolerant, cache, 0, bytes.size(), tree.Root(), 0));
    EXPECT_EQ(&go, tolerant->GetGameObjectPtr());
    EXPECT_EQ(77, tolerant->m_Score);

    // An in-memory copy leaves the game-object link out.
    TypeTree copyTree;
    // Only the flags differ from the first tree, yet the first child is now m_Enabled instead of
    // m_GameObject.
    GenerateTypeTree(behaviour, copyTree, TransferCopyInMemory);
    EXPECT_STREQ("m_Enabled", copyTree.Root().Children().Name());

    // Both copies got their link to the game object from the bytes and were never added to it as
    // components. The links are cleared first, so that the copies are deleted as detached objects
    // while the game object still exists.
    copy->SetGameObjectInternal(nullptr);
    tolerant->SetGameObjectInternal(nullptr);
    DeleteObjectAndUnregister(copy);
    DeleteObjectAndUnregister(tolerant);
    DestroyGameObject(go);
}

TEST_F(ObjectTransferTest, NamedObjectNameRoundTripsAndRemapRewritesReferences)
{
    SerializedAsset* asset = CreateObjectFromCode<SerializedAsset>();
    asset->SetName("Crate");
    TypeTree tree;
    GenerateTypeTree(*asset, tree, 0);
    ASSERT_EQ(5u, tree.GetNodeCount());
    EXPECT_STREQ("m_Name", tree.Root().Children().Name());
    EXPECT_EQ((uint32_t)(MetaSkipMarked | MetaHideInEditor | MetaChildAligned), tree.Nodes()[1].m_MetaFlag);

    dynamic_array<uint8_t> bytes;
    WriteObjectToArray(*asset, bytes);
    // Four bytes of length, the five characters of "Crate" and three bytes of padding: 9 is
    // rounded up to 12.
    EXPECT_EQ(4u + 5 + 3, bytes.size());
    SerializedAsset* back = CreateObjectFromCode<SerializedAsset>();
    MemoryCacheReader cache(bytes);
    EXPECT_EQ(bytes.size(), ReadObjectFast(*back, cache, 0, bytes.size()));
    EXPECT_STREQ("Crate", back->GetName());
    DeleteObjectAndUnregister(asset);
    DeleteObjectAndUnregister(back);

    GameObject& first = NewGameObject("First");
    GameObject& second = NewGameObject("Second");
    SerializedBehaviour& behaviour = AddComponent<SerializedBehaviour>(first);
    dynamic_array<RemapFunctorTempRemapTable::Entry> table;
    // One entry, from the first object's ID to the second's. The two passes below share this table
    // and differ only in their last argument.
    table.push_back({first.GetInstanceID(), second.GetInstanceID()});
    RemapFunctorTempRemapTable functor(table);
    // With false the pass visits the reference but stores nothing, so the link still names the
    // first object. With true the mapped ID is written back.
    ReferenceRemapTransfer peek(0, functor, false);
    behaviour.TransferRemapPPtr(peek);
    EXPECT_EQ(&first, behaviour.GetGameObjectPtr());
    ReferenceRemapTransfer remap(0, functor, true);
    behaviour.TransferRemapPPtr(remap);
    EXPECT_EQ(&second, behaviour.GetGameObjectPtr());
    // The component was added to the first object, and the remap changed only the component's own
    // link. It is set back before destruction so that both sides agree again.
    behaviour.SetGameObjectInternal(&first);
    DestroyGameObject(first);
    DestroyGameObject(second);
}

TEST_F(ObjectTransferTest, TimeManagerSettingsTravelThroughThePasses)
{
    TimeManager* time = CreateObjectFromCode<TimeManager>();
    // 0.5 has an exact binary form, so the exact float comparison after the round trip is valid.
    time->SetTimeScale(0.5f);
    TypeTree tree;
    GenerateTypeTree(*time, tree, 0);
    EXPECT_STREQ("TimeManager", tree.Root().Type());
    // The size in the tree and the 16 bytes written below must match, which leaves no room for
    // padding.
    EXPECT_EQ(16, tree.Root().GetNode().m_ByteSize);
    EXPECT_STREQ("m_TimeScale", tree.Root().Children().Next().Next().Name());

    dynamic_array<uint8_t> bytes;
    WriteObjectToArray(*time, bytes);
    ASSERT_EQ(16u, bytes.size());
    TimeManager* back = CreateObjectFromCode<TimeManager>();
    MemoryCacheReader cache(bytes);
    EXPECT_EQ(bytes.size(), ReadObjectFast(*back, cache, 0, bytes.size()));
    EXPECT_EQ(0.5f, back->GetTimeScale());
    DeleteObjectAndUnregister(time);
    DeleteObjectAndUnregister(back);
}
