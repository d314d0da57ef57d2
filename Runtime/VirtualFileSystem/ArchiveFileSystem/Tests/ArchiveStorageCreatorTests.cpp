/*
 * Tests the writing side of archives: a creator lays out blocks and nodes in a file, and the
 * result is read back with a reader or through a mounted file system. Nodes and data are handed
 * over separately, and data needs an open block first. Blocks info can stand before the data or
 * after it, and the round trip runs in both layouts.
 */
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestData.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/VirtualFileSystemFixture.h"

namespace
{
// 671234 bytes in total, with the noise at 300000 to 600000. That makes 6 blocks of up to 131072
// bytes. The fourth, 393216 to 524288, is pure noise and the first two hold only mixed data, so
// stored and compressed blocks both turn up. The directory and the empty node cover entries
// without bytes.
std::vector<TestNode> MixedNodes()
{
    return {
        {"dir", {}, kArchiveNodeDirectory},
        {"dir/text.bin", MakeMixedData(300000, 1), 0},
        {"dir/noise.bin", Noise(300000, 2), 0},
        {"CAB-level0", MakeMixedData(70000, 3), kArchiveNodeSerializedFile},
        {"empty", {}, 0},
        {"tail.bin", MakeMixedData(1234, 4), 0},
    };
}

class ArchiveWriterRoundTrip : public VirtualFileSystemFixture, public testing::WithParamInterface<bool>
{
};

TEST_P(ArchiveWriterRoundTrip, EveryNodeReadsBackExactlyThroughTheArchiveFileSystem)
{
    const bool blocksInfoFirst = GetParam();
    const std::vector<TestNode> nodes = MixedNodes();
    const std::string path = m_Folder.Path("bundle.zorva");
    uint32_t crc = 1;
    ASSERT_TRUE(WriteArchiveWithCreator(path, blocksInfoFirst, nodes, kCompressionKindLz4, 131072, crc));
    EXPECT_FALSE(m_Folder.Exists("bundle.zorva.tmp"));
    const std::vector<uint8_t> all = Concatenate(nodes);
    // Only the layout with blocks info first reports a checksum, taken over the uncompressed node
    // bytes; the other one reports 0.
    EXPECT_EQ(crc, blocksInfoFirst ? Crc32Compute(all.data(), all.size()) : 0u);

    {
        // The handle is gone at the end of this scope, before the same file is mounted below.
        ReaderHandle reader(path);
        ASSERT_EQ(reader.result, kArchiveOpenSuccess);
        const ArchiveHeader& header = reader->GetHeader();
        EXPECT_EQ(header.signature, "ZorvaFS");
        EXPECT_EQ(header.version, 6u);
        EXPECT_EQ(header.flags & kArchiveBlocksInfoAtEnd, blocksInfoFirst ? 0u : (uint32_t)kArchiveBlocksInfoAtEnd);
        EXPECT_EQ(header.fileSize, ReadBytesFromFile(path).size());
        EXPECT_EQ(reader->GetTotalUncompressedSize(), all.size());
        // Every chunk but the last holds a whole block; chunks of noise did not shrink and are stored plain.
        const dynamic_array<StorageBlock>& blocks = reader->GetBlocks();
        ASSERT_EQ(blocks.size(), (all.size() + 131071) / 131072);
        int plain = 0;
        for (size_t i = 0; i < blocks.size(); ++i)
        {
            if (i + 1 < blocks.size())
            {
                EXPECT_EQ(blocks[i].uncompressedSize, 131072u);
            }
            EXPECT_FALSE(blocks[i].IsStreamed());
            if (blocks[i].GetCompressionKind() == kCompressionKindNone)
            {
                ++plain;
                EXPECT_EQ(blocks[i].compressedSize, blocks[i].uncompressedSize);
            }
            else
            {
                EXPECT_EQ(blocks[i].GetCompressionKind(), kCompressionKindLz4);
                EXPECT_LT(blocks[i].compressedSize, blocks[i].uncompressedSize);
            }
        }
        EXPECT_GE(plain, 1);
        EXPECT_LT(plain, (int)blocks.size());
    }

    ArchiveFileSystem archives(kMemFile, "arc:/");
    ASSERT_TRUE(archives.MountArchive(path.c_str(), nullptr));
    ASSERT_TRUE(GetVirtualFileSystem()->Mount(&archives));
    for (const TestNode& node : nodes)
    {
        std::vector<uint8_t> bytes;
        FilePathEntry entry(("arc:/" + node.path).c_str());
        EXPECT_TRUE(entry.Exists()) << node.path;
        EXPECT_EQ(entry.IsDirectory(), (node.flags & kArchiveNodeDirectory) != 0) << node.path;
        // The directory and the empty node are read as well: the read has to succeed and give no
        // bytes.
        ASSERT_TRUE(ReadThroughFileSystem("arc:/" + node.path, bytes)) << node.path;
        EXPECT_TRUE(bytes == node.bytes) << node.path;
    }
    GetVirtualFileSystem()->Unmount(&archives);
}

INSTANTIATE_TEST_SUITE_P(OutputModes, ArchiveWriterRoundTrip, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "BlocksInfoFirst" : "BlocksInfoAtEnd";
                         });

class ArchiveWriter : public VirtualFileSystemFixture
{
};

TEST_F(ArchiveWriter, UnstoredChunksAreLaidOutAsHeaderBlocksInfoAndData)
{
    const std::string path = m_Folder.Path("plain.zorva");
    const std::vector<TestNode> nodes = {{"a", MakeMixedData(5000, 9), 0}};
    uint32_t crc = 0;
    ASSERT_TRUE(WriteArchiveWithCreator(path, true, nodes, kCompressionKindNone, 2048, crc));
    const std::vector<uint8_t> file = ReadBytesFromFile(path);
    ReaderHandle reader(path);
    ASSERT_EQ(reader.result, kArchiveOpenSuccess);
    // With blocks info first the file is header, blocks info and data, with nothing between or
    // behind them; the size check below would notice padding.
    const uint64_t dataStart = reader->GetHeader().GetHeaderSize() + reader->GetHeader().compressedBlocksInfoSize;
    EXPECT_EQ(reader->GetAbsoluteDataOffset(), dataStart);
    ASSERT_EQ(file.size(), dataStart + 5000);
    EXPECT_TRUE(std::equal(nodes[0].bytes.begin(), nodes[0].bytes.end(), file.begin() + dataStart));
    // 5000 bytes in chunks of 2048 give blocks of 2048, 2048 and 904. Uncompressed data is split
    // like this unless the block is begun as streamed.
    ASSERT_EQ(reader->GetBlocks().size(), 3u);
    EXPECT_EQ(reader->GetBlocks()[2].uncompressedSize, 5000u - 4096u);
}

// Node ranges exclude their end, so a covers 150 to 250. The second a lies at 400, clear of the
// first, and is refused for its path alone; b at 100 to 200 runs into a; c at 0 to 150 only
// touches it. An empty node overlaps nothing, even at the offset where c starts.
TEST_F(ArchiveWriter, RefusesRepeatedOrOverlappingNodesAndDataBeforeABlock)
{
    LogCapture log;
    ArchiveStorageCreator creator;
    const std::string path = m_Folder.Path("nodes.zorva");
    ASSERT_TRUE(creator.Initialize(path.c_str(), false));
    EXPECT_FALSE(creator.AddData("x", 1));
    EXPECT_EQ(log.Count("BeginBlock must be called before adding any data to the archive '" + path + "'!"), 1);

    EXPECT_TRUE(creator.AddNode("a", 0, 150, 100));
    EXPECT_FALSE(creator.AddNode("a", 0, 400, 10));
    EXPECT_EQ(log.Count("Node 'a' already exists in the archive"), 1);
    EXPECT_FALSE(creator.AddNode("b", 0, 100, 100));
    EXPECT_EQ(log.Count("Node 'b' overlaps with existing node 'a' in the archive"), 1);
    // The refused path stays taken.
    EXPECT_FALSE(creator.AddNode("b", 0, 1000, 1));
    EXPECT_TRUE(creator.AddNode("zero", 0, 0, 0));
    EXPECT_TRUE(creator.AddNode("c", 0, 0, 150));
    // These are a, zero and c: a refused node leaves no entry, although its path stays reserved.
    EXPECT_EQ(creator.GetBlocksInfo().nodes.size(), 3u);

    uint32_t crc = 0;
    // AddData logged the same sentence earlier, so the log is emptied to count only what Finalize
    // adds. Finalize fails because no block was ever begun.
    log.Clear();
    EXPECT_FALSE(creator.Finalize(crc));
    EXPECT_EQ(log.Count("BeginBlock must be called before adding any data to the archive '" + path + "'!"), 1);
    EXPECT_EQ(log.Count("Unable to process final block of to archive file: '" + path + "'"), 1);
}

// The loop makes 29 calls, the last with 4000 bytes, and they all go into one block, since a
// streamed block is not closed at a fixed size. The node is added after its bytes, so its range
// need not be known before the data is written.
TEST_F(ArchiveWriter, StreamedUncompressedBlockHoldsEverythingInOneBlock)
{
    const std::string path = m_Folder.Path("stream.zorva");
    const std::vector<uint8_t> data = MakeMixedData(200000, 12);
    ArchiveStorageCreator creator;
    ASSERT_TRUE(creator.Initialize(path.c_str(), false));
    ASSERT_TRUE(creator.BeginBlock(true, kCompressionKindNone, 1, 0xFFFFFFFFu));
    for (size_t at = 0; at < data.size(); at += 7000)
        ASSERT_TRUE(creator.AddData(data.data() + at, std::min<size_t>(7000, data.size() - at)));
    ASSERT_TRUE(creator.AddNode("all", 0, 0, data.size()));
    uint32_t crc = 0;
    ASSERT_TRUE(creator.Finalize(crc));

    ReaderHandle reader(path);
    ASSERT_EQ(reader.result, kArchiveOpenSuccess);
    ASSERT_EQ(reader->GetBlocks().size(), 1u);
    EXPECT_TRUE(reader->GetBlocks()[0].IsStreamed());
    EXPECT_EQ(reader->GetBlocks()[0].uncompressedSize, data.size());
    std::vector<uint8_t> back(data.size());
    uint64_t read = 0;
    ASSERT_TRUE(reader->Read(0, back.size(), back.data(), read));
    EXPECT_EQ(read, data.size());
    EXPECT_TRUE(back == data);
}
} // namespace
