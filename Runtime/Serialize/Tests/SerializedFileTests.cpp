/*
 * Opens files made in memory by the writer and checks what SerializedFile accepts, refuses and
 * reads back. Most tests start from a valid file with one TestRecord, change the writer's tables
 * or the finished bytes, and compare the return code and the captured log. The fixture owns the
 * one open file: Open replaces it, and ReadRecord then reads object 1 from it into a new record.
 * Which reader runs depends on the stored byte order and type tree, so the tests vary these two to
 * reach the fast reader, the tolerant reader or no read.
 */
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/Tests/SerializeTestClasses.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/DataWriters/SerializedFileWriter.h"

#if ZORVA_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace
{
// Overwrites four bytes in place, highest byte first, as the header stores its numbers: 0x01020304
// becomes 01 02 03 04. All of offset to offset + 3 must lie inside the file.
void PutBigEndian32(std::vector<uint8_t>& file, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        file[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

uint32_t GetBigEndian32(const std::vector<uint8_t>& file, size_t offset)
{
    // The casts come before the shifts because a plain byte is promoted to a signed int, where
    // 0x80 << 24 does not fit.
    return (uint32_t(file[offset]) << 24) | (uint32_t(file[offset + 1]) << 16) | (uint32_t(file[offset + 2]) << 8) |
           file[offset + 3];
}

// Holds at most one open file. Records handed out by ReadRecord belong to the test, which deletes
// them itself.
class SerializedFileTest : public EngineTest
{
protected:
    // One TestRecord object (local identifier 1) with the given field values.
    SerializedFileWriter RecordFile(int32_t value, float scale, bool bigEndian = false, bool withTree = true)
    {
        // The byte order goes to both the writer and the object, since the object's bytes are
        // encoded before the writer sees them.
        SerializedFileWriter writer = TestRecordFile(bigEndian, withTree);
        writer.objects.push_back(TestRecordObject(1, value, scale, 0, 0, bigEndian));
        return writer;
    }

    int32_t Open(const std::vector<uint8_t>& bytes, uint32_t options = 0, const char* path = "test.assets")
    {
        // Each call starts from a new SerializedFile, so a test can open many variants in a loop
        // with no state left from the last one. A file that failed to open stays in m_File until
        // the next Close releases it.
        Close();
        m_File = ZORVA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
        return m_File->OpenFromMemory(bytes.data(), bytes.size(), path, options);
    }
    void Close()
    {
        if (m_File != nullptr)
            m_File->Release();
        m_File = nullptr;
    }
    void TearDown() override
    {
        // The file has to go before the base class takes the engine down.
        Close();
        EngineTest::TearDown();
    }

    // Reads object 1 into a new TestRecord; answers whether the tolerant reader ran.
    bool ReadRecord(TestRecord*& record)
    {
        record = CreateObjectFromCode<TestRecord>();
        // 77 is neither a stored value nor the -1 set by Reset. It therefore tells three outcomes
        // apart: 77 means untouched, -1 means reset but not stored, and anything else was read.
        record->m_Value = 77;
        TypeTree* tree = nullptr;
        bool tolerant = false;
        m_File->ReadObjectData(1, 0, true, tree, tolerant, *record);
        return tolerant;
    }

    SerializedFile* m_File = nullptr;
};

TEST_F(SerializedFileTest, HeaderChecksRefuseWithTheirCodesAndMessages)
{
    // Each case damages its own copy of this file. The header offsets used are 0 for the metadata
    // size, 4 for the file size, 8 for the version, 12 for the data offset and 16 for the byte
    // order.
    const std::vector<uint8_t> good = RecordFile(5, 1.5f).Write();
    struct Case
    {
        const char* name;
        void (*mutate)(std::vector<uint8_t>&);
        // A version that is too new gives 1, so callers can tell it from the other refusals, which
        // give -1.
        int32_t code;
        const char* message;
    } cases[] = {
        {"version 1", [](std::vector<uint8_t>& f) { PutBigEndian32(f, 8, 1); }, -1, "Unknown error occurred while loading 'test.assets'."},
        {"version 20", [](std::vector<uint8_t>& f) { PutBigEndian32(f, 8, 20); }, 1,
         "Failed to load 'test.assets' because it was serialized with a newer version of Zorva. (Has a higher "
         "SerializedFile version)"},
        {"version 22", [](std::vector<uint8_t>& f) { PutBigEndian32(f, 8, 22); }, 1, "newer version of Zorva"},
        {"endianness 2", [](std::vector<uint8_t>& f) { f[16] = 2; }, -1, "Unknown error occurred while loading"},
        {"spare metadata byte", [](std::vector<uint8_t>& f) { PutBigEndian32(f, 0, GetBigEndian32(f, 0) + 1); }, -1,
         "Unknown error occurred while loading"},
        {"metadata past the data", [](std::vector<uint8_t>& f) { PutBigEndian32(f, 0, GetBigEndian32(f, 12)); }, -1,
         "Unknown error occurred while loading"},
        {"data offset past the file", [](std::vector<uint8_t>& f) { PutBigEndian32(f, 12, GetBigEndian32(f, 4) + 1); },
         -1, "Unknown error occurred while loading"},
        {"file size 0", [](std::vector<uint8_t>& f) { PutBigEndian32(f, 4, 0); }, -1, "Unknown error occurred"},
        {"file longer than the stream", [](std::vector<uint8_t>& f) { f.pop_back(); }, -1,
         "Unknown error occurred"},
        {"short header", [](std::vector<uint8_t>& f) { f.erase(f.begin() + 19, f.end()); }, -1, "Unknown error occurred"},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> file = good;
        c.mutate(file);
        LogCapture log;
        EXPECT_EQ(c.code, Open(file)) << c.name;
        EXPECT_EQ(1, log.Count(c.message)) << c.name;
    }
    // The undamaged file must open without a log entry, which shows that the refusals above come
    // from the mutations.
    LogCapture log;
    EXPECT_EQ(0, Open(good));
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_TRUE(m_File->HasObject(1));
    EXPECT_FALSE(m_File->HasObject(2));
    EXPECT_EQ(TypeOf<TestRecord>(), m_File->GetObjectType(1));
}

TEST_F(SerializedFileTest, SpareByteIsRefusedEvenWhenPaddingLeavesRoom)
{
    SerializedFileWriter writer = RecordFile(5, 1.5f);
    std::vector<uint8_t> file = writer.Write();
    // The metadata is followed by padding up to the data offset: a size one larger still fits.
    ASSERT_LT(20 + GetBigEndian32(file, 0), GetBigEndian32(file, 12));
    // The larger size passes a plain bounds check, so the refusal has to come from comparing where
    // parsing stopped with the stated size: one byte is left over.
    PutBigEndian32(file, 0, GetBigEndian32(file, 0) + 1);
    LogCapture log;
    EXPECT_EQ(-1, Open(file));
}

TEST_F(SerializedFileTest, TablesAreCheckedAgainstWhatTheFileHolds)
{
    // The base file has one type, no script types and no externals. Type index 1 and script type
    // index 0 are thus each the first invalid value, and script file index 2 has no external
    // behind it.
    struct Case
    {
        const char* name;
        void (*mutate)(SerializedFileWriter&);
    } cases[] = {
        {"type index beyond the table", [](SerializedFileWriter& w) { w.objects[0].typeIndex = 1; }},
        {"script type index beyond the table", [](SerializedFileWriter& w) { w.types[0].scriptTypeIndex = 0; }},
        {"script file index beyond the externals",
         [](SerializedFileWriter& w) { w.scriptTypes.push_back({2, 5}); }},
        {"other target platform", [](SerializedFileWriter& w) { w.targetPlatform = 13; }},
    };
    for (const Case& c : cases)
    {
        SerializedFileWriter writer = RecordFile(5, 1.5f);
        c.mutate(writer);
        LogCapture log;
        EXPECT_EQ(-1, Open(writer.Write())) << c.name;
    }
}

TEST_F(SerializedFileTest, HugeCountsFailWithoutAllocating)
{
    // Shows that a count is compared with the bytes left before memory is reserved for it.
    std::vector<uint8_t> file = RecordFile(5, 1.5f).Write();
    // The type count sits after the version string, the platform and the tree flag.
    const size_t typeCount = 20 + strlen(SerializedFile::GetEngineVersionString()) + 1 + 4 + 1;
    // The first value is the largest signed count and the second is negative when read as signed.
    // The third is positive, but 0x10000000 times 16 is 2^32, which wraps to 0 in 32-bit
    // arithmetic.
    for (uint32_t count : {0x7FFFFFFFu, 0x80000000u, 0x10000000u})
    {
        std::vector<uint8_t> crafted = file;
        // The metadata is little-endian here, unlike the header, so the count is copied as it
        // stands.
        memcpy(&crafted[typeCount], &count, 4);
        LogCapture log;
        EXPECT_EQ(-1, Open(crafted)) << count;
    }
}

TEST_F(SerializedFileTest, LittleEndianWithEqualTreeReadsFast)
{
    // Equal byte order and an equal tree are the conditions for the fast reader, so ReadRecord
    // must answer false.
    ASSERT_EQ(0, Open(RecordFile(5, 1.5f).Write()));
    TestRecord* record = nullptr;
    EXPECT_FALSE(ReadRecord(record));
    EXPECT_EQ(5, record->m_Value);
    EXPECT_EQ(1.5f, record->m_Scale);
    EXPECT_TRUE(record->IsPersistent());
    DeleteObjectAndUnregister(record);
}

TEST_F(SerializedFileTest, BigEndianObjectsGoThroughTheTolerantReaderOrAreNotRead)
{
    // All four bytes differ, so a missing swap would show as 0x04030201.
    ASSERT_EQ(0, Open(RecordFile(0x01020304, 2.5f, true).Write()));
    EXPECT_TRUE(m_File->IsSwapped());
    TestRecord* record = nullptr;
    EXPECT_TRUE(ReadRecord(record));
    EXPECT_EQ(0x01020304, record->m_Value);
    EXPECT_EQ(2.5f, record->m_Scale);
    DeleteObjectAndUnregister(record);

    // Without a stored tree there is nothing to guide the tolerant reader, and the fast one cannot
    // swap. The object is left alone and ReadRecord answers false.
    ASSERT_EQ(0, Open(RecordFile(9, 2.5f, true, false).Write()));
    EXPECT_FALSE(ReadRecord(record));
    EXPECT_EQ(77, record->m_Value); // untouched
    DeleteObjectAndUnregister(record);
}

TEST_F(SerializedFileTest, DifferentStoredLayoutIsReadTolerantly)
{
    // Stored with only m_Scale: the tolerant reader keeps the reset value of the missing field.
    TypeTree stored;
    {
        TypeTreeBuilder builder(stored, 0);
        builder.BeginTransfer("Base", "TestRecord", nullptr, kNoTransferFlags);
        float scale = 0;
        builder.Transfer(scale, "m_Scale");
        builder.EndTransfer();
    }
    SerializedFileWriter writer = RecordFile(5, 3.0f);
    // The writer holds only a pointer, so the stored tree must live until Write has run.
    writer.types[0].tree = &stored;
    writer.objects[0].bytes.resize(4);
    // These are the little-endian bytes of 0x40400000, which is 3.0f. The length is given because
    // the literal begins with zero bytes.
    memcpy(writer.objects[0].bytes.data(), "\0\0\x40\x40", 4);
    ASSERT_EQ(0, Open(writer.Write()));
    TestRecord* record = nullptr;
    LogCapture log;
    EXPECT_TRUE(ReadRecord(record));
    // -1 and not 77: the record was reset before the stored fields were applied.
    EXPECT_EQ(-1, record->m_Value);
    EXPECT_EQ(3.0f, record->m_Scale);
    EXPECT_TRUE(log.Entries().empty());
    DeleteObjectAndUnregister(record);
}

TEST_F(SerializedFileTest, FastReadOfOtherSizeReportsTheBytesReadOrTheFailedRead)
{
    // The record takes 20 bytes; a read past the stored bytes has no count to report.
    const struct
    {
        int storedBytes;
        const char* message;
    } cases[] = {
        {24, "Mismatched serialization in the builtin class 'TestRecord'. (Read 20 bytes but expected 24 bytes)"},
        {16, "Mismatched serialization in the builtin class 'TestRecord'. (The read failed: it went past the end of "
             "the object's 16 bytes)"},
    };
    for (const auto& c : cases)
    {
        // No tree is stored, so the fast reader runs whatever the size. It takes 4 bytes for
        // m_Value, 4 for m_Scale and 4 + 8 for the reference. With 16 bytes stored, the path ID
        // starts at 12 and would end at 20, past the end.
        SerializedFileWriter writer = RecordFile(5, 3.0f, false, false);
        writer.objects[0].bytes.resize(static_cast<size_t>(c.storedBytes));
        ASSERT_EQ(0, Open(writer.Write()));
        TestRecord* record = nullptr;
        LogCapture log;
        ReadRecord(record);
        EXPECT_EQ(1, log.Count(c.message)) << c.storedBytes;
        DeleteObjectAndUnregister(record);
    }
}

TEST_F(SerializedFileTest, EngineVersionIsCheckedOnlyWithoutTreesAndOutsideBuiltinResources)
{
    // The two "anything" cases differ only after the line break: that number decides, and the text
    // before it is ignored. The last two cases differ only in the option, which turns the check
    // off.
    struct Case
    {
        const char* version;
        uint32_t options;
        int32_t code;
    } cases[] = {
        {"2026.1.0f1", 0, 0},
        {"anything\n2", 0, 0},
        {"anything\n3", 0, -1},
        {"2019.4.0f1", 0, -1},
        {"2019.4.0f1", TransferBuiltinResources, 0},
    };
    for (const Case& c : cases)
    {
        // Trees are left out because the version is not compared when the file brings its own
        // layout.
        SerializedFileWriter writer = RecordFile(5, 1.0f, false, false);
        writer.engineVersion = c.version;
        LogCapture log;
        EXPECT_EQ(c.code, Open(writer.Write(), c.options)) << c.version;
        if (c.code != 0)
        {
            EXPECT_EQ(1, log.Count("Invalid serialized file version. File: \"test.assets\". Expected version: "
                                   "2026.1.0f1. Actual version: "));
        }
    }
}

TEST_F(SerializedFileTest, BuiltinResourcesObjectsAreHidden)
{
    ASSERT_EQ(0, Open(RecordFile(5, 1.0f).Write(), TransferBuiltinResources));
    TestRecord* record = nullptr;
    ReadRecord(record);
    // The flags come from the option given to Open; the stored bytes hold none.
    EXPECT_EQ(0x3Fu, record->GetHideFlags());
    DeleteObjectAndUnregister(record);
}

TEST_F(SerializedFileTest, ScriptTwelveThousandOfTheDefaultResourcesIsReadAsTerrain)
{
    SerializedFileWriter writer;
    writer.withTypeTrees = false;
    SerializedFileWriter::Type script;
    script.classID = -1;
    script.scriptTypeIndex = 0;
    writer.types.push_back(script);
    // File index 1 means the first external, added below, and 12000 is the identifier inside it.
    // Both must match for the object to get the terrain type.
    writer.scriptTypes.push_back({1, 12000});
    SerializedFileWriter::External external;
    external.path = "library/zorva default resources";
    writer.externals.push_back(external);
    SerializedFileWriter::Object object;
    object.localIdentifier = 4;
    writer.objects.push_back(object);
    ASSERT_EQ(0, Open(writer.Write()));
    ASSERT_NE(nullptr, m_File->GetObjectType(4));
    EXPECT_EQ(218, m_File->GetObjectType(4)->persistentTypeID);

    // One identifier further there is no replacement type. The file still opens, and the object
    // merely has no type.
    writer.scriptTypes[0].localIdentifier = 12001;
    ASSERT_EQ(0, Open(writer.Write()));
    EXPECT_EQ(nullptr, m_File->GetObjectType(4));
}

// Every tree read before a failing one is freed with the file; under ASan the leak check sees nothing left.
TEST_F(SerializedFileTest, AFileWhoseSecondTypeTreeIsBrokenFailsAndLeaksNothing)
{
    SerializedFileWriter writer = RecordFile(5, 1.5f);
    // Both types carry a tree, so the first is already built when reading the second fails.
    writer.types.push_back(writer.types[0]);
    SerializedFileWriter::Layout layout;
    const std::vector<uint8_t> good = writer.Write(&layout);
    ASSERT_EQ(2u, layout.typeTreeOffsets.size());
    // Opening the unchanged file first shows that two equal types are allowed, so the failures
    // below come from the damaged tree.
    ASSERT_EQ(0, Open(good));
    Close();
    // The second tree's node and string counts come first, then its first node: its type name points past every
    // string (the nodes are read, then refused), or its string count runs past the metadata.
    struct Case
    {
        const char* name;
        size_t offset;
        uint32_t value;
    } cases[] = {
        {"type name past the strings", layout.typeTreeOffsets[1] + 8 + 4, 0x00FFFFF0u},
        {"string count past the metadata", layout.typeTreeOffsets[1] + 4, 0x00FFFFF0u},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> file = good;
        memcpy(&file[c.offset], &c.value, 4);
        LogCapture log;
        EXPECT_EQ(-1, Open(file)) << c.name;
        // The failed file is released before the leak check; what is still unreachable afterwards
        // was lost by the reader.
        Close();
#if ZORVA_ASAN
        // This form of the check returns non-zero on a leak and lets the process go on, so every
        // case is reported.
        EXPECT_EQ(0, __lsan_do_recoverable_leak_check()) << c.name;
#endif
    }
}

TEST_F(SerializedFileTest, EmptyVersion19FileOpens)
{
    SerializedFileWriter writer;
    ASSERT_EQ(0, Open(writer.Write()));
    // With no objects in the table, the last identifier is 0.
    EXPECT_EQ(0, m_File->GetLastLocalIdentifier());
}
} // namespace
