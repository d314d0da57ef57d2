/*
 * Defines the object classes that serialization tests create, registers them with the type system,
 * and builds serialized bytes for them by hand. TestRecordTree describes TestRecord once by
 * running its Transfer on a temporary object, and TestRecordFile hands that tree to a file writer.
 * TestRecordObject then supplies matching objects, so its field order has to follow
 * TestRecord::Transfer. GameObjectBytes does the same for game objects, and the builders share
 * PutValue for byte order.
 */
#include "Runtime/Serialize/Tests/SerializeTestClasses.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Scripting/ManagedReference/SerializableManagedRefTransfer.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"

#include <algorithm>
#include <cstring>
#include "Tests/Support/EngineTestHarness.h"

// The journal is created on first use and shared by all callers. Entries stay until a caller
// removes them, so a test that counts them has to start from an empty one.
std::vector<std::string>& AwakeJournal()
{
    static std::vector<std::string> journal;
    return journal;
}

namespace
{
IManagedObjectHost* TestHostAccessor(Object& object)
{
    // Valid only for a TestScriptHost. The attribute carrying this function is attached to that
    // class alone, and the cast also lets the compiler adjust the pointer to the interface.
    return static_cast<TestScriptHost*>(&object);
}
const TypeAttribute kHostAttributes[] = {
    {&kManagedObjectHostAttribute, reinterpret_cast<const void*>(&TestHostAccessor)}};
} // namespace

ZORVA_IMPLEMENT_OBJECT(TestAsset, 910001, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT(TestAwakeManager, 910002, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT(TestAwakeComponent, 910003, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT_FULL(TestScriptHost, 910004, kTypeNoFlags, nullptr, nullptr, nullptr, kHostAttributes, 1)

ZORVA_REGISTER_TEST_CLASS(TestAsset)
ZORVA_REGISTER_TEST_CLASS(TestAwakeManager)
ZORVA_REGISTER_TEST_CLASS(TestAwakeComponent)
ZORVA_REGISTER_TEST_CLASS(TestScriptHost)

template <class TransferFunction> void TestRecord::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Scale, "m_Scale");
    // m_Other keeps only an instance ID, so a temporary PPtr carries it through the transfer and
    // the result is copied back. When writing, the same ID returns.
    PPtr<Object> other = PPtr<Object>::FromInstanceID(m_Other);
    transfer.Transfer(other, "m_Other");
    m_Other = other.GetInstanceID();
    // The object is looked up only on reading, after m_Other has received its new ID.
    if (transfer.IsReading())
        m_OtherObject = ResolveReferenceForTransfer(m_Other, transfer.GetFlags());
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(TestRecord)

template <class TransferFunction> void TestScriptHost::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferManagedRef(*this, m_Ref, transfer, true);
    TransferManagedRef(*this, m_Ref, transfer, false);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(TestScriptHost)
ZORVA_IMPLEMENT_OBJECT(TestRecord, 910010, kTypeNoFlags)
ZORVA_REGISTER_TEST_CLASS(TestRecord)

const TypeTree& TestRecordTree()
{
    static TypeTree tree;
    static bool built = false;
    if (!built)
    {
        // Set before the tree is generated, so a nested call would return the tree as it stands
        // instead of starting again.
        built = true;
        TestRecord& probe = *CreateObjectFromCode<TestRecord>();
        GenerateTypeTree(probe, tree, TransferFromSerializedFile);
        // Only the probe's layout was needed, so it is removed and does not stay behind as a live
        // object.
        DeleteObjectAndUnregister(&probe);
    }
    return tree;
}

SerializedFileWriter TestRecordFile(bool bigEndian, bool withTree)
{
    SerializedFileWriter writer;
    writer.bigEndian = bigEndian;
    writer.withTypeTrees = withTree;
    if (!withTree)
        writer.engineVersion = SerializedFile::GetEngineVersionString();
    SerializedFileWriter::Type type;
    type.classID = TypeOf<TestRecord>()->persistentTypeID;
    // The writer gets a pointer, which stays valid because the tree is a static.
    type.tree = &TestRecordTree();
    writer.types.push_back(type);
    return writer;
}

namespace
{
template <class T> void PutValue(std::vector<uint8_t>& bytes, T value, bool bigEndian)
{
    uint8_t raw[sizeof(T)];
    memcpy(raw, &value, sizeof(T));
    // Reversing the host's bytes assumes a little-endian host: the 32-bit value 1 becomes 00 00 00
    // 01.
    if (bigEndian)
        std::reverse(raw, raw + sizeof(T));
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}
} // namespace

SerializedFileWriter::Object TestRecordObject(int64_t localIdentifier, int32_t value, float scale, int32_t fileID,
                                              int64_t pathID, bool bigEndian)
{
    SerializedFileWriter::Object object;
    object.localIdentifier = localIdentifier;
    // 20 bytes in all: value, scale, then the reference as a 4-byte file ID and an 8-byte path ID.
    PutValue(object.bytes, value, bigEndian);
    PutValue(object.bytes, scale, bigEndian);
    PutValue(object.bytes, fileID, bigEndian);
    PutValue(object.bytes, pathID, bigEndian);
    return object;
}


void PutReference(std::vector<uint8_t>& bytes, int64_t pathID)
{
    PutValue<int32_t>(bytes, 0, false);
    PutValue<int64_t>(bytes, pathID, false);
}

SerializedFileWriter::Object GameObjectBytes(int64_t id, const std::vector<int64_t>& components, const char* name)
{
    SerializedFileWriter::Object object;
    object.localIdentifier = id;
    // The type is picked by position, so the game object type has to come first in the writer's
    // list.
    object.typeIndex = 0;
    PutValue<int32_t>(object.bytes, static_cast<int32_t>(components.size()), false);
    for (int64_t component : components)
        PutReference(object.bytes, component);
    PutValue<uint32_t>(object.bytes, 0, false); // layer
    const std::string text(name);
    PutValue<int32_t>(object.bytes, static_cast<int32_t>(text.size()), false);
    object.bytes.insert(object.bytes.end(), text.begin(), text.end());
    // Pads the name to 4 bytes counted from the object's start: "abc" gets one zero, "Cube" none.
    while (object.bytes.size() % 4 != 0)
        object.bytes.push_back(0);
    PutValue<uint16_t>(object.bytes, 0, false); // tag
    object.bytes.push_back(1);     // active
    return object;
}

