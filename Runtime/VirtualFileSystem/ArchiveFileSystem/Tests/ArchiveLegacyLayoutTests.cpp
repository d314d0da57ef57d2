/*
 * Builds archives of the older layouts byte by byte and checks that the reader opens them and
 * returns the right blocks, nodes and data. The stream layouts share one builder, which puts a
 * directory and the node bytes together, compresses them for "ZorvaWeb", and sets a header in
 * front. The "ZorvaArchive" case writes its fields inline, since its directory lies outside the
 * data and lists block boundaries. Each result is written to a file and opened through a reader
 * handle.
 */
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestData.h"
#include "Tests/Support/VirtualFileSystemFixture.h"

namespace
{
// A legacy stream archive ("ZorvaWeb" or "ZorvaRaw"): the directory at the start of the data, then the
// nodes' bytes. "ZorvaWeb" data is an LZMA stream that still carries its 8-byte size field.
std::vector<uint8_t> LegacyStreamArchive(const char* signature, const std::vector<TestNode>& nodes,
                                         const std::string& scratch, uint32_t version)
{
    dynamic_array<uint8_t> payload(kMemTempAlloc);
    ArchiveByteWriter directory(payload);
    directory.WriteU32((uint32_t)nodes.size());
    // Node offsets count from the start of the decoded data, so the directory's length must be
    // known before the first is written: 4 for the count, then path, terminator and two 4-byte
    // fields per node. A single node "a" gives 4 + 1 + 1 + 8 = 14, and its bytes start at 14.
    size_t directorySize = 4;
    for (const TestNode& node : nodes)
        directorySize += node.path.size() + 1 + 8;
    uint32_t offset = (uint32_t)directorySize;
    for (const TestNode& node : nodes)
    {
        directory.WriteCString(node.path.c_str());
        directory.WriteU32(offset);
        directory.WriteU32((uint32_t)node.bytes.size());
        offset += (uint32_t)node.bytes.size();
    }
    for (const TestNode& node : nodes)
        directory.WriteBytes(node.bytes.data(), node.bytes.size());
    std::vector<uint8_t> plain(payload.begin(), payload.end());
    std::vector<uint8_t> stored = plain;
    const bool web = std::string(signature) == "ZorvaWeb";
    if (web)
    {
        stored = MakeLzmaStream(plain, scratch);
        // An empty result tells the caller that the tool gave no stream.
        if (stored.empty())
            return {};
        // Put the tool's size field back: little-endian uncompressed size.
        std::vector<uint8_t> size(8);
        for (int i = 0; i < 8; ++i)
            size[i] = (uint8_t)((uint64_t)plain.size() >> (8 * i));
        // Placed after the 5 property bytes. The stored size in the header is taken afterwards and
        // so includes these 8 bytes.
        stored.insert(stored.begin() + 5, size.begin(), size.end());
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // The header contains its own length, so it is written twice: the first pass measures it with
    // 0 in place, the second writes the real value. Fixed-width fields keep both passes equally
    // long, for example 55 bytes for "ZorvaRaw" at version 3.
    for (int pass = 0, headerSize = 0; pass < 2; ++pass)
    {
        bytes.clear();
        ArchiveByteWriter writer(bytes);
        writer.WriteCString(signature);
        writer.WriteU32(version);
        writer.WriteCString("5.x.x");
        writer.WriteCString("old");
        // Later versions add fields: the total size from 2, one more value from 3 and these 20
        // bytes from 4. The tests use versions 3 and 4, so the header is read both with and
        // without this part.
        if (version >= 4)
            writer.WriteBytes(std::vector<uint8_t>(20).data(), 20);
        writer.WriteU32(0);
        writer.WriteU32((uint32_t)headerSize);
        writer.WriteU32(1);
        writer.WriteU32(1);
        writer.WriteU32((uint32_t)stored.size());
        writer.WriteU32((uint32_t)plain.size());
        if (version >= 2)
            writer.WriteU32((uint32_t)(headerSize + stored.size()));
        if (version >= 3)
            writer.WriteU32(0);
        headerSize = (int)bytes.size();
    }
    ArchiveByteWriter(bytes).WriteBytes(stored.data(), stored.size());
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

class ArchiveLegacyLayouts : public VirtualFileSystemFixture
{
protected:
    // The paths are chosen for the flags the reader has to work out from them, since the stream
    // directory stores no flags.
    std::vector<TestNode> Nodes()
    {
        return {{"CAB-level", MakeMixedData(3000, 1), 0},
                {"sub.dir/sharedassets0.assets", MakeMixedData(2000, 2), 0},
                {"notes.txt", MakeMixedData(100, 3), 0},
                {"Upper.Assets", {1, 2, 3}, 0},
                {"x.sharedAssets", {4}, 0}};
    }

    void ExpectNodesRead(ArchiveStorageReader* reader, const std::vector<TestNode>& nodes)
    {
        // A failed ASSERT leaves only this helper, not the calling test. The count check keeps the
        // loop within the reader's nodes, and the flag table fits only the five entries of
        // Nodes().
        ASSERT_TRUE(reader->IsDirectoryReady());
        ASSERT_EQ(reader->GetNodes().size(), nodes.size());
        // The comparison minds case: Upper.Assets gets no flag, while x.sharedAssets does.
        const uint32_t expectedFlags[] = {kArchiveNodeSerializedFile, kArchiveNodeSerializedFile, 0, 0,
                                          kArchiveNodeSerializedFile};
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            const ArchiveNode& node = reader->GetNodes()[i];
            EXPECT_EQ(node.path, nodes[i].path.c_str());
            EXPECT_EQ(node.flags, expectedFlags[i]) << nodes[i].path;
            std::vector<uint8_t> back(node.size);
            uint64_t read = 0;
            ASSERT_TRUE(reader->Read(node.offset, node.size, back.data(), read));
            EXPECT_TRUE(back == nodes[i].bytes) << nodes[i].path;
        }
    }
};

TEST_F(ArchiveLegacyLayouts, RawStreamHasItsDirectoryAtOpen)
{
    const std::vector<TestNode> nodes = Nodes();
    const std::string path = m_Folder.Path("raw.zorva");
    WriteBytesToFile(path, LegacyStreamArchive("ZorvaRaw", nodes, m_Folder.Path(), 3));
    ReaderHandle reader(path);
    ASSERT_EQ(reader.result, kArchiveOpenSuccess);
    // The whole data is one streamed block, even though it is not compressed.
    ASSERT_EQ(reader->GetBlocks().size(), 1u);
    EXPECT_TRUE(reader->GetBlocks()[0].IsStreamed());
    ExpectNodesRead(reader.reader, nodes);
}

TEST_F(ArchiveLegacyLayouts, WebStreamSkipsTheSizeFieldAndFindsItsDirectoryInTheData)
{
    const std::vector<TestNode> nodes = Nodes();
    const std::vector<uint8_t> bytes = LegacyStreamArchive("ZorvaWeb", nodes, m_Folder.Path(), 4);
    ASSERT_FALSE(bytes.empty()) << "xz did not produce a stream";
    const std::string path = m_Folder.Path("web.zorva");
    WriteBytesToFile(path, bytes);
    ReaderHandle reader(path);
    ASSERT_EQ(reader.result, kArchiveOpenSuccess);
    // This directory lies inside the LZMA data, so opening alone cannot supply it; the raw stream
    // has it at once.
    EXPECT_FALSE(reader->IsDirectoryReady());
    const StorageBlock& block = reader->GetBlocks()[0];
    EXPECT_EQ(block.GetCompressionKind(), kCompressionKindLzma);
    // The block's stored size leaves out the 8 bytes of the size field.
    EXPECT_EQ(block.compressedSize, bytes.size() - reader->GetAbsoluteDataOffset() - 8);
    // Reading the start of the data brings the directory, gathered over reads that continue each other.
    std::vector<uint8_t> head(100);
    uint64_t read = 0;
    // The directory of these five nodes takes 121 bytes. The first 40 are not enough; the next
    // read goes on at 40 and reaches 140, which completes it. A gap between the two reads would
    // break the sequence.
    ASSERT_TRUE(reader->Read(0, 40, head.data(), read));
    EXPECT_FALSE(reader->IsDirectoryReady());
    ASSERT_TRUE(reader->Read(40, head.size(), head.data(), read));
    ExpectNodesRead(reader.reader, nodes);
}

TEST_F(ArchiveLegacyLayouts, ArchiveLayoutTakesBlocksFromOffsetDifferences)
{
    const std::vector<uint8_t> data = MakeMixedData(5000, 9);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArchiveByteWriter w(bytes);
    w.WriteCString("ZorvaArchive");
    // The signature with its terminator takes 13 bytes and this field 8, so 21 is the position
    // right after it, where the versioned header begins.
    w.WriteU64(21);
    w.WriteU32(5);
    w.WriteCString("5.x.x");
    w.WriteCString("old");
    w.WriteBytes(std::vector<uint8_t>(24).data(), 24);
    // Counted from position 21, not from the start of the file. The added 4 steps over this field
    // itself: 59 + 4 - 21 = 42, which is absolute position 63, where the data offset field comes
    // first.
    const uint32_t directoryOffset = (uint32_t)(bytes.size() + 4 - 21);
    w.WriteU32(directoryOffset);
    const size_t dataOffsetAt = bytes.size();
    // Holds the place until the directory's length is known; the value is patched in below.
    w.WriteU32(0);
    w.WriteU32(1);
    w.WriteU64(0);
    w.WriteU64(data.size());
    w.WriteU32(kArchiveNodeSerializedFile);
    w.WriteCString("CAB-only");
    // Two blocks need three boundaries, so each of the two lists that follow has 0, 3000 and 5000.
    // The reader takes sizes from the differences, 3000 and 2000, and as the data is not
    // compressed both lists agree.
    w.WriteU32(2);
    w.WriteU64(0);
    w.WriteU64(3000);
    w.WriteU64(data.size());
    w.WriteU64(0);
    w.WriteU32(0);
    w.WriteU32(0);
    w.WriteU64(3000);
    w.WriteU32(0);
    w.WriteU32(0);
    w.WriteU64(data.size());
    w.WriteU32(0);
    w.WriteU32(0);
    const uint32_t dataOffset = (uint32_t)bytes.size();
    // Patched by hand with the most significant byte first. Unlike the directory offset, this one
    // counts from the start of the file.
    bytes[dataOffsetAt] = (uint8_t)(dataOffset >> 24);
    bytes[dataOffsetAt + 1] = (uint8_t)(dataOffset >> 16);
    bytes[dataOffsetAt + 2] = (uint8_t)(dataOffset >> 8);
    bytes[dataOffsetAt + 3] = (uint8_t)dataOffset;
    w.WriteBytes(data.data(), data.size());
    const std::string path = m_Folder.Path("legacy.zorva");
    WriteBytesToFile(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));

    ReaderHandle reader(path);
    ASSERT_EQ(reader.result, kArchiveOpenSuccess);
    ASSERT_EQ(reader->GetBlocks().size(), 2u);
    EXPECT_EQ(reader->GetBlocks()[0].uncompressedSize, 3000u);
    EXPECT_EQ(reader->GetBlocks()[1].compressedSize, data.size() - 3000);
    std::vector<uint8_t> back(data.size());
    uint64_t read = 0;
    // A single read over both blocks shows that they join at 3000 without a gap or overlap.
    ASSERT_TRUE(reader->Read(0, back.size(), back.data(), read));
    EXPECT_TRUE(back == data);
}
} // namespace
