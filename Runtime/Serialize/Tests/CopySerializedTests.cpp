/*
 * Tests copying objects by way of their serialized bytes, and collecting the objects they refer
 * to. WriteObjectToVector and ReadObjectFromVector are run as a pair first, then CopySerialized,
 * which also awakes the destination. CollectObjectDependencies is run on LinkedRecord objects,
 * whose two references differ in the flag passed to Transfer. The fixture remembers the objects it
 * makes and destroys them after each test.
 */
#include <set>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/CopySerialized.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/Tests/SerializeTestClasses.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

// Two references: one that dependency collection follows and one that it does not.
class LinkedRecord : public Object
{
    ZORVA_DECLARE_OBJECT(LinkedRecord, Object)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    LinkedRecord(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}

    PPtr<Object> m_Follow;
    PPtr<Object> m_Skip;
};

template <class TransferFunction> void LinkedRecord::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // MetaFollowReference is the sole difference between the two fields; dependency collection
    // goes by this flag and not by the type of the field.
    transfer.Transfer(m_Follow, "m_Follow", MetaFollowReference);
    transfer.Transfer(m_Skip, "m_Skip");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(LinkedRecord)
ZORVA_IMPLEMENT_OBJECT(LinkedRecord, 910060, kTypeNoFlags)
ZORVA_REGISTER_TEST_CLASS(LinkedRecord)

namespace
{
class CopySerializedTest : public EngineTest
{
protected:
    // Keeps the instance ID and not the pointer, so TearDown can destroy by ID. The caller gets a
    // reference and must not delete the object.
    template <class T> T& Make()
    {
        T* object = CreateObjectFromCode<T>();
        m_Made.push_back(object->GetInstanceID());
        return *object;
    }
    void TearDown() override
    {
        // Runs before the base TearDown, while the engine the objects belong to is still up.
        for (InstanceID id : m_Made)
            DestroyObjectByInstanceID(id, false);
        EngineTest::TearDown();
    }
    std::vector<InstanceID> m_Made;
};

TEST_F(CopySerializedTest, BytesWrittenAndReadBackGiveEqualFieldsAndTheSameReferences)
{
    TestRecord& source = Make<TestRecord>();
    TestRecord& target = Make<TestRecord>();
    source.m_Value = 42;
    source.m_Scale = 2.5f;
    // The reference is an instance ID. For a copy in memory the same ID must come back, with no
    // translation to a file's local identifier.
    source.m_Other = target.GetInstanceID();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    LogCapture log;
    WriteObjectToVector(source, bytes, TransferCopyInMemory);
    TestRecord& copy = Make<TestRecord>();
    ReadObjectFromVector(copy, bytes, TransferCopyInMemory);
    EXPECT_EQ(42, copy.m_Value);
    EXPECT_FLOAT_EQ(2.5f, copy.m_Scale);
    EXPECT_EQ(target.GetInstanceID(), copy.m_Other);

    // Trailing bytes are not an error; missing ones are.
    bytes.push_back(0);
    ReadObjectFromVector(copy, bytes, TransferCopyInMemory);
    EXPECT_TRUE(log.Entries().empty());
    // Four bytes are too few for the fields, so this read must log. The log was empty up to here,
    // so the one error belongs to this call.
    bytes.resize_uninitialized(4);
    ReadObjectFromVector(copy, bytes, TransferCopyInMemory);
    EXPECT_EQ(1, log.Count("Error while reading serialized data."));
}

TEST_F(CopySerializedTest, CopyAwakesTheDestinationAndRefusesAnotherClass)
{
    TestRecord& source = Make<TestRecord>();
    source.m_Value = 7;
    TestRecord& destination = Make<TestRecord>();
    // Making the object may already have awoken it, so the test compares with the count before the
    // copy.
    const int awakeBefore = destination.m_AwakeCount;
    CopySerialized(source, destination);
    EXPECT_EQ(7, destination.m_Value);
    EXPECT_EQ(awakeBefore + 1, destination.m_AwakeCount);

    LinkedRecord& other = Make<LinkedRecord>();
    // Set beforehand: if the refused copy had touched the destination, this reference would not
    // survive.
    other.m_Follow = &source;
    LogCapture log;
    CopySerialized(source, other);
    EXPECT_EQ(1, log.Count("Source and Destination Types do not match"));
    EXPECT_EQ(source.GetInstanceID(), other.m_Follow.GetInstanceID());
}

TEST_F(CopySerializedTest, DependenciesFollowOnlyMarkedReferencesAndSurviveCycles)
{
    LinkedRecord& a = Make<LinkedRecord>();
    LinkedRecord& b = Make<LinkedRecord>();
    LinkedRecord& c = Make<LinkedRecord>();
    LinkedRecord& skipped = Make<LinkedRecord>();
    a.m_Follow = &b;
    b.m_Follow = &a; // cycle
    b.m_Skip = &skipped;
    a.m_Skip = &c;
    c.m_Follow = &skipped;
    std::set<InstanceID> collected;
    // From a the marked references lead to b and back to a. The result includes the starting
    // object, and c and skipped stay out because just m_Skip names them. The cycle must not keep
    // the search running.
    CollectObjectDependencies(a, collected);
    EXPECT_EQ((std::set<InstanceID>{a.GetInstanceID(), b.GetInstanceID()}), collected);

    collected.clear();
    // The same skipped object is collected now, since c reaches it through m_Follow: the reference
    // decides, not the object.
    CollectObjectDependencies(c, collected);
    EXPECT_EQ((std::set<InstanceID>{c.GetInstanceID(), skipped.GetInstanceID()}), collected);
}
} // namespace
