// Files of older formats, built byte by byte: what the reader accepts and refuses per version.

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/Tests/SerializeTestClasses.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/DataWriters/SerializedFileWriter.h"

namespace
{
// Collects metadata piece by piece; each method returns the object so that a record reads as one
// chain. Values are stored in the host's byte order, which must be little-endian to match the byte
// order flag of 0 in these files.
class Bytes
{
public:
    // Callers name T because it fixes the stored width: Put<int16_t>(-1) adds two bytes, while a
    // bare -1 would add four.
    template <class T> Bytes& Put(T value)
    {
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
        data.insert(data.end(), raw, raw + sizeof(T));
        return *this;
    }
    Bytes& Text(const char* text)
    {
        // The + 1 stores the terminating zero, so an empty text still takes one byte.
        data.insert(data.end(), text, text + strlen(text) + 1);
        return *this;
    }
    // Pads to a multiple of 4 counted from the start of the metadata: 37 bytes become 40. From
    // version 9 the metadata follows a 20-byte header, so the position in the file is aligned as
    // well.
    Bytes& Align()
    {
        while (data.size() % 4 != 0)
            data.push_back(0);
        return *this;
    }
    Bytes& Append(const std::vector<uint8_t>& more)
    {
        data.insert(data.end(), more.begin(), more.end());
        return *this;
    }
    std::vector<uint8_t> data;
};

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (24 - 8 * i)));
}

// Version 9 and above: header, metadata, then the data at a 16-byte boundary.
std::vector<uint8_t> FileV9(uint32_t version, const std::vector<uint8_t>& metadata, const std::vector<uint8_t>& data)
{
    // Rounds up to a multiple of 16. With 50 bytes of metadata, 20 + 50 + 15 = 85 is cut down to
    // 80, so ten bytes of padding follow the metadata.
    const uint32_t dataOffset = (20 + static_cast<uint32_t>(metadata.size()) + 15) & ~15u;
    std::vector<uint8_t> file;
    PutBigEndian(file, static_cast<uint32_t>(metadata.size()));
    PutBigEndian(file, dataOffset + static_cast<uint32_t>(data.size()));
    PutBigEndian(file, version);
    PutBigEndian(file, dataOffset);
    // The first of these bytes is the byte order, where 0 means little-endian; the other three
    // fill the header up to 20 bytes.
    file.insert(file.end(), 4, 0);
    file.insert(file.end(), metadata.begin(), metadata.end());
    file.resize(dataOffset, 0);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

class SerializedFileVersionTest : public EngineTest
{
protected:
    int32_t Open(const std::vector<uint8_t>& bytes)
    {
        // Lets one test open several files in a row, each with a new reader.
        Close();
        m_File = ZORVA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
        return m_File->OpenFromMemory(bytes.data(), bytes.size(), "old.assets", 0);
    }
    void Close()
    {
        if (m_File != nullptr)
            m_File->Release();
        m_File = nullptr;
    }
    void TearDown() override
    {
        // Released while the engine still runs.
        Close();
        EngineTest::TearDown();
    }
    int32_t RecordID() const { return TypeOf<TestRecord>()->persistentTypeID; }

    SerializedFile* m_File = nullptr;
};

// Version 15 without trees: two objects of one type whose stripped flags are given.
std::vector<uint8_t> Version15(int32_t classID, uint8_t firstStripped, uint8_t secondStripped)
{
    Bytes meta;
    meta.Text(SerializedFile::GetEngineVersionString()).Put<int32_t>(9).Put<uint8_t>(0);
    meta.Put<int32_t>(1).Put<int32_t>(classID);
    for (int i = 0; i < 4; ++i)
        meta.Put<uint32_t>(0); // old type hash
    meta.Put<int32_t>(2);
    const uint8_t stripped[2] = {firstStripped, secondStripped};
    for (int i = 0; i < 2; ++i)
    {
        // An object record is 8 + 4 + 4 + 4 + 2 + 2 + 1 = 25 bytes long, so the second one needs
        // Align to reach its identifier. The starts are 0 and 24, relative to the data, which
        // fills the 48 bytes given below.
        meta.Align().Put<int64_t>(i + 1).Put<uint32_t>(24 * i).Put<uint32_t>(24).Put<uint32_t>(classID);
        meta.Put<int16_t>(static_cast<int16_t>(classID)).Put<int16_t>(-1).Put<uint8_t>(stripped[i]);
    }
    meta.Put<int32_t>(0).Put<int32_t>(0).Text("");
    return FileV9(15, meta.data, std::vector<uint8_t>(48, 0));
}

TEST_F(SerializedFileVersionTest, Version15ObjectsOfOneTypeMustAgreeOnStripping)
{
    // Below version 16 objects name their class in 16 bits.
    const int32_t classID = TypeOf<GameObject>()->persistentTypeID;
    // The stripped flag is stored per object here, yet the answer is needed per type. Equal flags
    // can be merged into one; 0 and 1 for the same type cannot, and the file is refused.
    EXPECT_EQ(0, Open(Version15(classID, 1, 1)));
    EXPECT_EQ(TypeOf<GameObject>(), m_File->GetObjectType(2));
    LogCapture log;
    EXPECT_EQ(-1, Open(Version15(classID, 0, 1)));
    EXPECT_EQ(1, log.Count("Invalid serialized file. File: \"old.assets\""));
}

TEST_F(SerializedFileVersionTest, Version15WithoutTypesIsRefusedAndVersion16Opens)
{
    Bytes meta15;
    meta15.Text(SerializedFile::GetEngineVersionString()).Put<int32_t>(9).Put<uint8_t>(0).Put<int32_t>(0);
    meta15.Put<int32_t>(0).Put<int32_t>(0).Put<int32_t>(0).Text("");
    LogCapture log;
    EXPECT_EQ(-1, Open(FileV9(15, meta15.data, {})));
    EXPECT_EQ(1, log.Count("Unable to load type information from this file."));
    // The same bytes under version 16 are accepted, so an empty type table is an error only in the
    // older format.
    EXPECT_EQ(0, Open(FileV9(16, meta15.data, {})));
}

TEST_F(SerializedFileVersionTest, Version14IdentifiersAreAlignedAndVersion13OnesAreNot)
{
    for (uint32_t version : {13u, 14u})
    {
        Bytes meta;
        // An engine version string of odd length leaves the object records unaligned.
        meta.Text("x\n2").Put<int32_t>(9).Put<uint8_t>(0).Put<int32_t>(1).Put<int32_t>(RecordID());
        // The four zeros stand for the 16-byte type hash.
        for (int i = 0; i < 4; ++i)
            meta.Put<uint32_t>(0);
        meta.Put<int32_t>(0); // reserved (7 to 13 only)
        // Takes the reserved field off again, as version 14 no longer has it.
        if (version == 14)
            meta.data.resize(meta.data.size() - 4);
        meta.Put<int32_t>(1);
        // By now version 14 has 4 + 4 + 1 + 4 + 4 + 16 + 4 = 37 bytes, so Align adds three before
        // the 8-byte identifier. Version 13 is at 41 and stores 4 bytes right there. A reader that
        // mixed up the two rules would not find object 5.
        if (version == 14)
            meta.Align().Put<int64_t>(5);
        else
            meta.Put<int32_t>(5);
        meta.Put<uint32_t>(0).Put<uint32_t>(24).Put<uint32_t>(RecordID()).Put<int16_t>(static_cast<int16_t>(RecordID()));
        meta.Put<int16_t>(-1);
        meta.Put<int32_t>(0).Put<int32_t>(0).Text("");
        EXPECT_EQ(0, Open(FileV9(version, meta.data, std::vector<uint8_t>(24, 0)))) << version;
        EXPECT_TRUE(m_File->HasObject(5)) << version;
    }
}

TEST_F(SerializedFileVersionTest, Version8KeepsItsMetadataAtTheEndAndReadsObjectsFromTheStart)
{
    GameObject& probe = NewGameObject("probe");
    TypeTree running;
    // The tree is made from the running class, so the stored layout matches what GameObjectBytes
    // produces. The probe serves only this call and is destroyed at once.
    GenerateTypeTree(probe, running, TransferFromSerializedFile);
    DestroyGameObject(probe);
    std::vector<uint8_t> tree;
    WriteTypeTreeBlob(running, 8, false, tree);
    const int32_t classID = TypeOf<GameObject>()->persistentTypeID;
    const std::vector<uint8_t> data = GameObjectBytes(3, {}, "Old").bytes;

    Bytes meta;
    // The byte order opens the metadata here, because it is not part of the header in this
    // version.
    meta.Put<uint8_t>(0); // byte order
    // No tree flag comes before the type count: the tree follows each class directly.
    meta.Text("2026.1.0f1").Put<int32_t>(9).Put<int32_t>(1).Put<int32_t>(classID).Append(tree);
    meta.Put<int32_t>(0); // reserved
    // Below version 9 object starts count from the file start, here just after the header.
    meta.Put<int32_t>(1).Put<int32_t>(3).Put<uint32_t>(20).Put<uint32_t>(static_cast<uint32_t>(data.size()));
    meta.Put<uint32_t>(classID).Put<int16_t>(static_cast<int16_t>(classID)).Put<int16_t>(0);
    meta.Put<int32_t>(0).Text("");
    std::vector<uint8_t> file;
    // The file size minus this number is where the metadata starts, so both must be exact. The
    // data offset written below is 0 and plays no part in finding it.
    PutBigEndian(file, static_cast<uint32_t>(meta.data.size()));
    PutBigEndian(file, static_cast<uint32_t>(20 + data.size() + meta.data.size()));
    PutBigEndian(file, 8);
    PutBigEndian(file, 0);
    file.insert(file.end(), 4, 0);
    file.insert(file.end(), data.begin(), data.end());
    file.insert(file.end(), meta.data.begin(), meta.data.end());
    ASSERT_EQ(0, Open(file));

    // Produced by hand under a free instance ID, because ReadObjectData fills an existing object
    // and does not create one.
    GameObject* go = static_cast<GameObject*>(Object::Produce(TypeOf<GameObject>(), TypeOf<GameObject>(), 1000002,
                                                              kMemBaseObject, kCreateObjectFromNonMainThread));
    TypeTree* stored = nullptr;
    bool tolerant = false;
    LogCapture log;
    m_File->ReadObjectData(3, 0, true, stored, tolerant, *go);
    EXPECT_STREQ("Old", go->GetName());
    EXPECT_TRUE(go->IsSelfActive());
    EXPECT_TRUE(log.Entries().empty());
    DeleteObjectAndUnregister(go);

    std::vector<uint8_t> empty = file;
    // Zero is the same in either byte order. Without metadata there are no tables to read, so the
    // file is refused.
    memset(&empty[0], 0, 4); // metadata size 0
    EXPECT_EQ(-1, Open(empty));
}
} // namespace
