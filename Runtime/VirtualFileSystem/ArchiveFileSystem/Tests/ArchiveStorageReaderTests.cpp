/*
 * Tests the reading side of archives with files that a writer made, that were put together by hand
 * or that were damaged on purpose. A test writes the bytes to the fixture's folder, opens them
 * through a handle and compares what it reads with the source data. Faults in the header or an
 * undecodable blocks info refuse the archive at open, while a damaged or unknown block fails only
 * the reads that touch it. Tests that check messages create the log capture before the reader,
 * because opening can log too.
 */
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestData.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/VirtualFileSystemFixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>

namespace
{
class ArchiveReader : public VirtualFileSystemFixture
{
protected:
    // Returns the full path so that it can go straight into a ReaderHandle. Some loops below reuse
    // one name, so each of their cases depends on the earlier file being replaced in full.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = m_Folder.Path(name);
        WriteBytesToFile(path, bytes);
        return path;
    }

    // An LZ4 archive of mixed data in blocks of the given size.
    std::string WriteLz4Archive(const std::vector<uint8_t>& data, uint64_t blockSize)
    {
        const std::string path = m_Folder.Path("lz4.zorva");
        uint32_t crc = 0;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(WriteArchiveWithCreator(path, false, {{"all", data, 0}}, kCompressionKindLz4, blockSize, crc));
        return path;
    }
};

TEST_F(ArchiveReader, RefusesANewerFormatVersion)
{
    HandBuiltArchive archive;
    // The writer produces version 6, so this is the next one up. It must be refused at open, with
    // one logged line that names the file.
    archive.header.version = 7;
    const std::string path = Write("v7.zorva", archive.Build());
    LogCapture log;
    ReaderHandle reader(path, true);
    EXPECT_EQ(reader.result, kArchiveOpenInvalid);
    EXPECT_EQ(log.Count("Unable to read header from archive file: " + path), 1);
}

TEST_F(ArchiveReader, OpensHeaderVariants)
{
    {
        // Without the combined flag the directory is empty and ready.
        HandBuiltArchive archive;
        archive.AddBlock(MakeMixedData(100, 1), 100, 0);
        // The node is there so that the empty directory checked below cannot come from an archive
        // that simply has no nodes.
        archive.AddNode("ignored", 0, 100);
        archive.header.flags = 0;
        ReaderHandle reader(Write("separate.zorva", archive.Build()));
        ASSERT_EQ(reader.result, kArchiveOpenSuccess);
        EXPECT_TRUE(reader->IsDirectoryReady());
        EXPECT_TRUE(reader->GetNodes().empty());
        EXPECT_EQ(reader->GetTotalUncompressedSize(), 100u);
    }
    {
        // Blocks info at the end with a file size of 0 has no position.
        HandBuiltArchive archive;
        archive.AddBlock(MakeMixedData(100, 1), 100, 0);
        std::vector<uint8_t> bytes = archive.Build();
        // Build has already laid out the file, so the header is serialised again with the changed
        // values and copied over the old one. This works only while the new header is as long as
        // the one it replaces.
        archive.header.flags |= kArchiveBlocksInfoAtEnd;
        archive.header.fileSize = 0;
        dynamic_array<uint8_t> header(kMemTempAlloc);
        ArchiveByteWriter writer(header);
        WriteArchiveHeader(writer, archive.header);
        std::copy(header.begin(), header.end(), bytes.begin());
        ReaderHandle reader(Write("atend0.zorva", bytes));
        EXPECT_NE(reader.result, kArchiveOpenSuccess);
    }
    {
        // "ZorvaWeb" with format version 6 reads as "ZorvaFS" with a header two bytes longer.
        HandBuiltArchive archive;
        archive.header.flags |= kArchiveOldWebSignature;
        const std::vector<uint8_t> payload = MakeMixedData(64, 3);
        archive.AddBlock(payload, 64, 0);
        archive.AddNode("n", 0, 64);
        std::vector<uint8_t> bytes = archive.Build();
        // The builder wrote "ZorvaFS\0"; the old files carry "ZorvaWeb\0" and one more byte.
        std::vector<uint8_t> web = {'Z', 'o', 'r', 'v', 'a', 'W', 'e', 'b', 0};
        web.insert(web.end(), bytes.begin() + 8, bytes.end());
        // GetHeaderSize already counts the two extra bytes, because the old-signature flag is set.
        // Taking 2 off gives the header as the builder wrote it, and the 1 stands for the longer
        // signature put in above. The byte inserted here is the second extra one; without it
        // everything behind the header would be read one byte off.
        const uint64_t headerEnd = archive.header.GetHeaderSize() - 2 + 1;
        web.insert(web.begin() + headerEnd, 0);
        ReaderHandle reader(Write("web6.zorva", web));
        ASSERT_EQ(reader.result, kArchiveOpenSuccess);
        EXPECT_EQ(reader->GetHeader().signature, "ZorvaFS");
        EXPECT_NE(reader->GetHeader().flags & kArchiveOldWebSignature, 0u);
        // 36 covers what does not depend on the length of the version strings, the two extra bytes
        // included.
        EXPECT_EQ(reader->GetHeader().GetHeaderSize(), 36u + strlen(kArchivePlayerVersion) + strlen(kArchiveEngineVersion));
        ASSERT_EQ(reader->GetNodes().size(), 1u);
        std::vector<uint8_t> back(64);
        uint64_t read = 0;
        ASSERT_TRUE(reader->Read(0, 64, back.data(), read));
        EXPECT_TRUE(back == payload);
    }
}

TEST_F(ArchiveReader, ReadsAcrossBlocksUpToTheEnd)
{
    // 20580 bytes in blocks of 4096 make five full blocks and a last one of 100.
    const std::vector<uint8_t> data = MakeMixedData(5 * 4096 + 100, 5);
    ReaderHandle reader(WriteLz4Archive(data, 4096));
    ASSERT_EQ(reader.result, kArchiveOpenSuccess);
    ASSERT_EQ(reader->GetBlocks().size(), 6u);

    // Three blocks, the middle one whole.
    std::vector<uint8_t> back(4096 + 200);
    uint64_t read = 0;
    // Starts at 3996 and takes 100 bytes from block 0, 4096 from block 1 and 100 from block 2.
    ASSERT_TRUE(reader->Read(4096 - 100, back.size(), back.data(), read));
    EXPECT_EQ(read, back.size());
    EXPECT_TRUE(std::equal(back.begin(), back.end(), data.begin() + 4096 - 100));

    // Past the end: the bytes up to the end; at the end: failure.
    back.assign(500, 0);
    // Asks for 500 bytes at 20530, where 50 are left. A short read counts as success, so a caller
    // has to look at read and not only at the result.
    ASSERT_TRUE(reader->Read(data.size() - 50, 500, back.data(), read));
    EXPECT_EQ(read, 50u);
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 50, data.end() - 50));
    EXPECT_FALSE(reader->Read(data.size(), 1, back.data(), read));

    // A block owns its first byte but not the one behind its last: 4095 is in block 0 and 4096 in
    // block 1. 20579 is the last offset with a block, and 20580 gives kNoBlock.
    EXPECT_EQ(reader->FindBlock(0), 0u);
    EXPECT_EQ(reader->FindBlock(4095), 0u);
    EXPECT_EQ(reader->FindBlock(4096), 1u);
    EXPECT_EQ(reader->FindBlock(data.size() - 1), 5u);
    EXPECT_EQ(reader->FindBlock(data.size()), (uint32_t)ArchiveStorageReader::kNoBlock);
}

// Equal stored and uncompressed sizes outrank the kind in the block's flags.
TEST_F(ArchiveReader, CompressedKindWithEqualSizesIsReadAsStored)
{
    // Not LZ4 data at all: decoding it would fail, reading it plainly gives the bytes.
    const std::vector<uint8_t> payload = Noise(300, 8);
    HandBuiltArchive archive;
    archive.AddBlock(payload, 300, kCompressionKindLz4);
    ReaderHandle reader(Write("equal.zorva", archive.Build()));
    ASSERT_EQ(reader.result, kArchiveOpenSuccess);
    std::vector<uint8_t> back(100);
    uint64_t read = 0;
    ASSERT_TRUE(reader->Read(100, 100, back.data(), read));
    EXPECT_TRUE(std::equal(back.begin(), back.end(), payload.begin() + 100));
}

// An LZMA stream decodes only from its start onward, so a read behind the current position is the
// hard case. The reads share one reader, so each starts from whatever state the one before it
// left.
TEST_F(ArchiveReader, StreamedLzmaBlockReadsForwardAndBackward)
{
    const std::vector<uint8_t> data = MakeMixedData(400000, 6);
    const std::vector<uint8_t> bytes = BuildStreamedLzmaArchive({{"all", data, 0}}, m_Folder.Path());
    ASSERT_FALSE(bytes.empty()) << "xz did not produce a stream";
    ReaderHandle reader(Write("lzma.zorva", bytes));
    ASSERT_EQ(reader.result, kArchiveOpenSuccess);
    EXPECT_TRUE(reader->HasStreamedCompressedBlocks());
    std::mt19937 random(4);
    for (int i = 0; i < 40; ++i)
    {
        // Forward jumps beyond the window, then jumps back behind it.
        const uint64_t offset = i % 4 == 3 ? random() % 1000 : random() % (data.size() - 1);
        const uint64_t size = 1 + random() % 90000;
        std::vector<uint8_t> back(size);
        uint64_t read = 0;
        ASSERT_TRUE(reader->Read(offset, size, back.data(), read));
        ASSERT_EQ(read, std::min<uint64_t>(size, data.size() - offset));
        ASSERT_TRUE(std::equal(back.begin(), back.begin() + read, data.begin() + offset)) << offset;
    }
    // One read over the whole block after the random ones shows that the jumps left no wrong state
    // behind.
    std::vector<uint8_t> whole(data.size());
    uint64_t read = 0;
    ASSERT_TRUE(reader->Read(0, whole.size(), whole.data(), read));
    EXPECT_TRUE(whole == data);
}

// The damage is confined to block data. Header and blocks info stay as they were, so the archive
// still opens and the fault shows only when the second block is decoded.
TEST_F(ArchiveReader, CorruptedBlocksFailTheReadAndOtherBlocksStayReadable)
{
    const std::vector<uint8_t> data = MakeMixedData(3 * 8192, 10);
    const std::string path = WriteLz4Archive(data, 8192);
    std::vector<uint8_t> bytes = ReadBytesFromFile(path);
    ReaderHandle clean(path);
    ASSERT_EQ(clean.result, kArchiveOpenSuccess);
    // The second block has to be a compressed one: in a stored block the 0xFF bytes would come
    // back as data and the read would succeed.
    ASSERT_EQ(clean->GetBlocks()[1].GetCompressionKind(), kCompressionKindLz4);
    // Stored starts count from the beginning of the data area, so the absolute data offset is
    // added to get a position in the file. In LZ4 a token of 0xFF opens a literal run of 15 plus
    // the length bytes behind it, so the sixteen bytes written below claim at least 15 + 15 * 255
    // = 3840 literals.
    const uint64_t secondStart = clean->GetAbsoluteDataOffset() + clean->GetStoredStarts()[1];
    // Cut the second block's data short inside: garbage in its first sequence bytes.
    for (int i = 0; i < 16; ++i)
        bytes[secondStart + i] = 0xFF;
    ReaderHandle reader(Write("broken.zorva", bytes));
    ASSERT_EQ(reader.result, kArchiveOpenSuccess);
    std::vector<uint8_t> back(8192);
    uint64_t read = 0;
    // Part of the damaged block is asked for first and then exactly the whole of it, and both must
    // fail.
    EXPECT_FALSE(reader->Read(8192 + 10, 100, back.data(), read));
    EXPECT_FALSE(reader->Read(8192, 8192, back.data(), read));
    ASSERT_TRUE(reader->Read(100, 100, back.data(), read));
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 100, data.begin() + 100));
    ASSERT_TRUE(reader->Read(2 * 8192 + 5, 100, back.data(), read));
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 100, data.begin() + 2 * 8192 + 5));
}

// Crafted archives: each must fail at open or at the read, without a large allocation or an overrun.
TEST_F(ArchiveReader, CraftedFieldsFailCleanly)
{
    struct Case
    {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything; each
        // builds its bytes from scratch when its turn comes.
        std::vector<uint8_t> (*make)();
    };
    static const Case cases[] = {
        {"huge block count",
         [] {
             HandBuiltArchive a;
             a.AddBlock(MakeMixedData(10, 1), 10, 0);
             std::vector<uint8_t> b = a.Build();
             // The block count follows the 16-byte hash at the blocks-info start.
             const size_t at = a.header.GetHeaderSize() + 16;
             // Claims 4294967295 blocks in a file that describes one. The blocks info is not
             // compressed here, so the count can be overwritten in place.
             b[at] = b[at + 1] = b[at + 2] = b[at + 3] = 0xFF;
             return b;
         }},
        {"huge node count",
         [] {
             HandBuiltArchive a;
             a.AddBlock(MakeMixedData(10, 1), 10, 0);
             std::vector<uint8_t> b = a.Build();
             // The node count follows the 16-byte hash, the 4-byte block count and one 10-byte
             // block record, 30 bytes into the blocks info. The sum holds only for an archive with
             // exactly one block.
             const size_t at = a.header.GetHeaderSize() + 16 + 4 + 10;
             b[at] = b[at + 1] = b[at + 2] = b[at + 3] = 0xFF;
             return b;
         }},
        {"blocks info larger than the file",
         [] {
             HandBuiltArchive a;
             a.AddBlock(MakeMixedData(10, 1), 10, 0);
             // The built bytes are dropped. The file is put together again from the altered header
             // and the block data, so 10 bytes follow a header that claims 2147483632 bytes of
             // blocks info.
             a.Build();
             a.header.compressedBlocksInfoSize = a.header.uncompressedBlocksInfoSize = 0x7FFFFFF0;
             dynamic_array<uint8_t> h(kMemTempAlloc);
             ArchiveByteWriter w(h);
             WriteArchiveHeader(w, a.header);
             w.WriteBytes(a.data.data(), a.data.size());
             return std::vector<uint8_t>(h.begin(), h.end());
         }},
        {"compressed blocks info claiming gigabytes",
         [] {
             HandBuiltArchive a;
             a.Build();
             a.header.flags |= kCompressionKindLz4;
             a.header.compressedBlocksInfoSize = 40;
             // LZ4 expands at most about 255 times, so 40 bytes could give some 10 KB and never
             // the 4294967280 claimed; the two sizes alone show that the claim is impossible.
             a.header.uncompressedBlocksInfoSize = 0xFFFFFFF0;
             dynamic_array<uint8_t> h(kMemTempAlloc);
             ArchiveByteWriter w(h);
             WriteArchiveHeader(w, a.header);
             const std::vector<uint8_t> junk = Noise(40, 2);
             w.WriteBytes(junk.data(), junk.size());
             return std::vector<uint8_t>(h.begin(), h.end());
         }},
        {"LZ4 block claiming gigabytes",
         [] {
             HandBuiltArchive a;
             // The same impossible ratio in a block: 64 stored bytes against 4294967040. The node
             // spans the full claim, so directory and blocks agree with each other and give no
             // hint.
             a.AddBlock(Noise(64, 3), 0xFFFFFF00u, kCompressionKindLz4);
             a.AddNode("n", 0, 0xFFFFFF00u);
             return a.Build();
         }},
        {"stored sizes past the file",
         [] {
             HandBuiltArchive a;
             a.AddBlock(Noise(64, 3), 100, kCompressionKindLz4);
             // Both sizes are overwritten with the same value after AddBlock. Equal sizes make an
             // LZ4 block read as stored, so no decoder stands between this claim and the end of
             // the file.
             a.info.blocks[0].compressedSize = 0xFFFFFFF0u;
             a.info.blocks[0].uncompressedSize = 0xFFFFFFF0u;
             return a.Build();
         }},
        {"empty blocks",
         [] {
             HandBuiltArchive a;
             a.AddBlock({}, 0, kCompressionKindLz4);
             a.AddBlock({}, 0, kCompressionKindLzma | 0);
             // Stored bytes that decode to nothing. The three blocks add up to a total of 0, which
             // is the case the offsets in the read loop below have to allow for.
             a.AddBlock(Noise(5, 3), 0, kCompressionKindLzma);
             return a.Build();
         }},
        {"unknown block kind",
         [] {
             HandBuiltArchive a;
             a.AddBlock(Noise(64, 3), 128, 9);
             return a.Build();
         }},
        {"streamed LZMA with a gigantic dictionary",
         [] {
             HandBuiltArchive a;
             std::vector<uint8_t> stream = {0x5D, 0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 2, 3, 4, 5, 6, 7};
             a.AddBlock(stream, 1000, (uint16_t)((int)kCompressionKindLzma | (int)kStorageBlockStreamed));
             return a.Build();
         }},
        {"legacy archive with descending offsets",
         [] {
             std::vector<uint8_t> b;
             dynamic_array<uint8_t> d(kMemTempAlloc);
             ArchiveByteWriter w(d);
             w.WriteCString("ZorvaArchive");
             w.WriteU64(21);
             w.WriteU32(5);
             w.WriteCString("5.x.x");
             w.WriteCString("v");
             for (int i = 0; i < 24; ++i)
                 w.WriteBytes("\0", 1);
             w.WriteU32(40);        // directory offset from the header position
             w.WriteU32(200);       // data offset
             w.WriteU32(0);         // nodes
             w.WriteU32(2);         // blocks
             // Two blocks are described by three offsets. The first runs from 0 to 100, the second
             // from 100 back to 50, a length that would wrap to a huge value in unsigned
             // arithmetic.
             w.WriteU64(0);
             w.WriteU64(100);
             w.WriteU64(50);        // runs backwards
             for (int i = 0; i < 3; ++i)
             {
                 w.WriteU64(0);
                 w.WriteU32(0);
                 w.WriteU32(0);
             }
             return std::vector<uint8_t>(d.begin(), d.end());
         }},
    };
    for (const Case& c : cases)
    {
        const std::string path = Write("crafted.zorva", c.make());
        ReaderHandle reader(path);
        // A case refused at open is done. The table does not fix which cases fail here and which
        // only at the read.
        if (reader.result != kArchiveOpenSuccess)
            continue;
        // Opened: every read must stay inside its buffer and refuse what it cannot deliver.
        const uint64_t total = reader->GetTotalUncompressedSize();
        std::vector<uint8_t> back(4096);
        uint64_t read = 0;
        // First byte, middle and last byte. For an empty archive total - 1 would wrap around, so 0
        // is used there.
        for (uint64_t offset : {(uint64_t)0, total / 2, total > 0 ? total - 1 : 0})
        {
            if (reader->Read(offset, back.size(), back.data(), read))
            {
                EXPECT_LE(read, back.size()) << c.name;
            }
        }
        // total is the first offset past the end, so this read fails whatever blocks the archive
        // has.
        EXPECT_FALSE(reader->Read(total, 1, back.data(), read)) << c.name;
    }
}

// A block of a kind no codec here decodes does not refuse the archive: only the reads that touch it fail.
TEST_F(ArchiveReader, ABlockOfAnUnknownKindFailsOnlyTheReadsThatNeedIt)
{
    struct Case
    {
        uint16_t kind;
        uint32_t claimedSize; // what the unknown block says it decodes to
    };
    const Case cases[] = {{4, 1000}, {5, 1000}, {9, 0xFFFFFF00u}, {63, 1000}, {5 | kStorageBlockStreamed, 1000}};
    const std::vector<uint8_t> head = MakeMixedData(100, 1), tail = MakeMixedData(100, 2);
    for (const Case& c : cases)
    {
        HandBuiltArchive archive;
        archive.AddBlock(head, 100, 0);
        archive.AddBlock(Noise(64, 3), c.claimedSize, c.kind);
        archive.AddBlock(tail, 100, 0);
        ReaderHandle reader(Write("unknown.zorva", archive.Build()), true);
        ASSERT_EQ(reader.result, kArchiveOpenSuccess) << c.kind;
        // With 1000 claimed the tail starts at 1100 and the archive ends at 1200. The unknown
        // block keeps its place in the offsets, although nothing can be read from it.
        const uint64_t tailStart = 100 + (uint64_t)c.claimedSize;
        EXPECT_EQ(reader->GetTotalUncompressedSize(), tailStart + 100) << c.kind;
        EXPECT_LE(reader->GetLargestBlockEstimate(), 65536u) << "the unknown block's claim is not trusted";

        std::vector<uint8_t> back(200);
        uint64_t read = 0;
        ASSERT_TRUE(reader->Read(0, 100, back.data(), read)) << c.kind;
        EXPECT_TRUE(read == 100 && std::equal(head.begin(), head.end(), back.begin())) << c.kind;
        ASSERT_TRUE(reader->Read(tailStart + 10, 90, back.data(), read)) << c.kind;
        EXPECT_TRUE(read == 90 && std::equal(tail.begin() + 10, tail.end(), back.begin())) << c.kind;
        // The first 50 of these bytes lie in a readable block, yet the read fails as a whole. An
        // undecodable block does not shorten a read the way the end of the archive does.
        EXPECT_FALSE(reader->Read(50, 100, back.data(), read)) << "into the unknown block, kind " << c.kind;
        EXPECT_FALSE(reader->Read(100, 10, back.data(), read)) << "inside it, kind " << c.kind;
        EXPECT_FALSE(reader->Read(100, 1000, back.data(), read)) << "all of it, kind " << c.kind;
        // One byte from the unknown block and one from the readable tail.
        EXPECT_FALSE(reader->Read(tailStart - 1, 2, back.data(), read)) << "its last byte, kind " << c.kind;
    }
}

TEST_F(ArchiveReader, ReadingABlockOfAnUnknownKindNamesTheKindOncePerBlock)
{
    struct Case
    {
        std::vector<uint16_t> kinds; // block flags, one block of 100 bytes each
        std::vector<uint32_t> named; // the kinds the factory names, in order
    };
    // The streamed flag is not part of the reported number: 5 with the flag is named as 5. Two
    // blocks of kind 7 give two messages, so the limit is per block and not per kind, and the
    // readable block between 63 and 9 adds none.
    const Case cases[] = {{{5}, {5}},
                          {{5 | kStorageBlockStreamed}, {5}},
                          {{4}, {4}},
                          {{63, 0, 9}, {63, 9}},
                          {{7, 7}, {7, 7}}};
    for (const Case& c : cases)
    {
        HandBuiltArchive archive;
        for (uint16_t kind : c.kinds)
            archive.AddBlock(kind == 0 ? MakeMixedData(100, 1) : Noise(64, 3), 100, kind);
        LogCapture log;
        ReaderHandle reader(Write("unknown-kind.zorva", archive.Build()), true);
        ASSERT_EQ(reader.result, kArchiveOpenSuccess);
        std::vector<uint8_t> back(100);
        uint64_t read = 0;
        // Each block read whole and in part, twice: every read of an unknown kind fails.
        for (int round = 0; round < 2; ++round)
            for (size_t b = 0; b < c.kinds.size(); ++b)
            {
                const bool known = c.kinds[b] == 0;
                // Each block is 100 bytes uncompressed, so block b starts at 100 * b. An unknown
                // block gets four failing reads over the two rounds but may be named only once.
                EXPECT_EQ(known, reader->Read(100 * b, 100, back.data(), read)) << b;
                EXPECT_EQ(known, reader->Read(100 * b + 10, 20, back.data(), read)) << b;
            }
        std::vector<std::string> messages;
        for (const LogCapture::Entry& entry : log.Entries())
            messages.push_back(entry.message);
        std::vector<std::string> expected;
        for (uint32_t kind : c.named)
            expected.push_back("Decompressing this format (" + std::to_string(kind) +
                               ") is not supported on this platform.");
        // The full lists are compared, so a message logged while opening, or by a readable block,
        // would fail the test as well.
        EXPECT_EQ(expected, messages) << c.kinds[0];
    }
}

// The kind of the blocks info sits in the header flags. Blocks cannot be located without that
// info, so an unknown kind refuses the archive here instead of failing single reads. The cause is
// logged first, then the refusal with the path.
TEST_F(ArchiveReader, BlocksInfoOfAnUnknownKindIsNamedBeforeTheHeaderIsRefused)
{
    for (uint32_t kind : {4u, 5u, 63u})
    {
        HandBuiltArchive archive;
        archive.AddBlock(MakeMixedData(100, 1), 100, 0);
        archive.header.flags |= kind;
        const std::string path = Write("info.zorva", archive.Build());
        LogCapture log;
        ReaderHandle reader(path, true);
        EXPECT_EQ(reader.result, kArchiveOpenInvalid) << kind;
        const std::string unsupported =
            "Decompressing this format (" + std::to_string(kind) + ") is not supported on this platform.";
        std::vector<std::string> messages;
        for (const LogCapture::Entry& entry : log.Entries())
            messages.push_back(entry.message);
        EXPECT_EQ((std::vector<std::string>{unsupported, "Unable to read header from archive file: " + path}),
                  messages);
    }
}

// 1048576 bytes make 16 blocks of 65536, and 8 threads with 150 reads each give 1200 reads. A read
// of up to 70000 bytes can touch three blocks, for example 1 + 65536 + 4463. The threads take no
// lock around the shared reader, so Read itself has to cope with concurrent callers.
TEST_F(ArchiveReader, EightThreadsReadOneLz4ArchiveAtRandom)
{
    const std::vector<uint8_t> data = MakeMixedData(1 << 20, 14);
    ReaderHandle reader(WriteLz4Archive(data, 65536));
    ASSERT_EQ(reader.result, kArchiveOpenSuccess);
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        // t is captured by value because the loop goes on changing it. The references stay valid
        // because the threads are joined before those locals end. Buffer and generator belong to
        // one thread each.
        threads.emplace_back([&, t] {
            std::mt19937 random(100 + t);
            std::vector<uint8_t> back(70000);
            for (int i = 0; i < 150; ++i)
            {
                const uint64_t offset = random() % data.size();
                const uint64_t size = 1 + random() % back.size();
                uint64_t read = 0;
                // The order matters: read is looked at only after Read has succeeded, and the
                // bytes are compared only once the length is right, which keeps the comparison
                // inside both buffers. Mismatches are only counted here and asserted after the
                // join.
                if (!reader->Read(offset, size, back.data(), read) ||
                    read != std::min<uint64_t>(size, data.size() - offset) ||
                    !std::equal(back.begin(), back.begin() + read, data.begin() + offset))
                    mismatches.fetch_add(1);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}
} // namespace
