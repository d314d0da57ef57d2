/*
 * Checks the file writer of the data tools against the header codec, then the rules that recognise
 * built-in resources and name companion files. The first test writes a one-object file, decodes
 * its header and compares fixed positions in the bytes, so that writer and decoder must agree on
 * one layout. The second calls the path helpers directly and needs no file.
 */
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Tools/DataWriters/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(SerializedFileFormat, WriterLaysOutHeaderMetadataAndAlignedIdentifiers)
{
    SerializedFileWriter writer;
    writer.engineVersion = "a"; // odd lengths before the object table force padding
    writer.withTypeTrees = false;
    SerializedFileWriter::Type type;
    type.classID = 1;
    writer.types.push_back(type);
    writer.objects.push_back({-3, 0, {1, 2, 3}});
    SerializedFileWriter::Layout layout;
    const std::vector<uint8_t> file = writer.Write(&layout);

    const SerializedFileHeader header = DecodeSerializedFileHeader(file.data());
    EXPECT_EQ(19u, header.version);
    EXPECT_EQ(file.size(), header.fileSize);
    EXPECT_EQ(0, header.endianess);
    // "a", platform, tree flag, type count, one record without script ID, object count: 38 bytes; the
    // identifier starts aligned at 40, then start, size, type, script and external counts, user text.
    EXPECT_EQ(69u, header.metadataSize);
    // Offset 40 counts from the metadata, so the identifier is at file offset 20 + 40 = 60. That
    // is not a multiple of 8, hence memcpy instead of a cast pointer.
    int64_t identifier = 0;
    memcpy(&identifier, file.data() + kSerializedFileHeaderSize + 40, 8);
    EXPECT_EQ(-3, identifier);
    EXPECT_EQ(0u, header.dataOffset % 16);
    EXPECT_GE(header.dataOffset, kSerializedFileHeaderSize + header.metadataSize);
    EXPECT_EQ(header.dataOffset, layout.objectOffsets[0]);
    EXPECT_EQ(0, memcmp(file.data() + header.dataOffset, "\x01\x02\x03", 3));

    // Encoding the decoded header must give back the file's first bytes, so no header field may be
    // lost on the way.
    uint8_t encoded[kSerializedFileHeaderSize];
    EncodeSerializedFileHeader(header, encoded);
    EXPECT_EQ(0, memcmp(encoded, file.data(), sizeof(encoded)));
}

TEST(SerializedFileFormat, BuiltinResourcesAndCompanionFiles)
{
    const uint32_t noGUID[4] = {0, 0, 0, 0};
    const uint32_t builtinGUID[4] = {0, 0, 14, 0};
    // Either the path or the GUID is enough to match, and letter case in the path does not count.
    EXPECT_TRUE(IsDefaultResourcesExternal("Library/Zorva Default Resources", noGUID));
    EXPECT_TRUE(IsDefaultResourcesExternal("anything", builtinGUID));
    EXPECT_FALSE(IsDefaultResourcesExternal("library/zorva editor resources", noGUID));
    EXPECT_TRUE(IsBuiltinResourcesPath("LIBRARY/ZORVA EDITOR RESOURCES"));
    EXPECT_STREQ("level0.resS", GetResourceImagePath("level0", 2).c_str());
    EXPECT_STREQ("level0.resG", GetResourceImagePath("level0", 0).c_str());
}
