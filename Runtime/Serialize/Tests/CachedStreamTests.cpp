/*
 * Exercises the cursor classes CachedReader and CachedWriter on top of caches that hand out data
 * block by block, from memory or from a file. The cursor copies inside the block it has locked and
 * turns to the cache when it leaves that block; the spy caches record those calls so the tests can
 * check when they happen. The memory caches work in blocks of 256 bytes, and the positions in the
 * tests are chosen around that size. InitRead or InitWrite comes first, and End or FinishWriting
 * closes a pass and reports whether it succeeded.
 */
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Serialize/SerializationCaching/CachedReader.h"
#include "Runtime/Serialize/SerializationCaching/CachedWriter.h"
#include "Runtime/Serialize/SerializationCaching/FileCacherRead.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/VirtualFileSystemFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Byte i holds i * 7 + 1 cut to 8 bits: 1, 8, 15 and so on. The pattern repeats after 256 bytes,
// so a read shifted by fewer than that gives different bytes.
dynamic_array<uint8_t> CountingBytes(size_t count)
{
    dynamic_array<uint8_t> bytes;
    for (size_t i = 0; i < count; ++i)
        bytes.push_back((uint8_t)(i * 7 + 1));
    return bytes;
}

// Counts the calls that leave the cursor's block.
class SpyReader : public MemoryCacheReader
{
public:
    using MemoryCacheReader::MemoryCacheReader;
    // Notes the request and passes it on, so the reader under test still gets real data.
    void ReadUncached(void* dst, size_t position, size_t size) override
    {
        uncached.push_back({position, size});
        MemoryCacheReader::ReadUncached(dst, position, size);
    }
    void LockBlock(size_t index, uint8_t*& start, uint8_t*& end) override
    {
        locked.push_back(index);
        MemoryCacheReader::LockBlock(index, start, end);
    }
    std::vector<std::pair<size_t, size_t>> uncached;
    std::vector<size_t> locked;
};

class SpyWriter : public MemoryCacheWriter
{
public:
    using MemoryCacheWriter::MemoryCacheWriter;
    // Records the block index before the base class sets start and end; the order of the entries
    // shows when the writer moved on.
    void LockBlock(size_t index, uint8_t*& start, uint8_t*& end) override
    {
        locked.push_back(index);
        MemoryCacheWriter::LockBlock(index, start, end);
    }
    std::vector<size_t> locked;
};
} // namespace

TEST(CachedReader, LargeReadCopiesTheBlockRestThenWholeBlocksUncachedThenTheTail)
{
    dynamic_array<uint8_t> data = CountingBytes(256 * 6);
    SpyReader cache(data);
    CachedReader reader;
    reader.InitRead(cache, 0, data.size());
    // Two bytes are left in block 0. The read of 773 bytes takes those 2, then blocks 1 to 3 (768
    // bytes) in one uncached call at 256, then 3 bytes of block 4, and ends at 1027.
    reader.SetPosition(256 - 2);
    std::vector<uint8_t> out(3 * 256 + 5);
    reader.Read(out.data(), out.size());
    ASSERT_EQ(1u, cache.uncached.size());
    EXPECT_EQ(256u, cache.uncached[0].first);
    EXPECT_EQ(3u * 256, cache.uncached[0].second);
    EXPECT_EQ(0, memcmp(out.data(), data.data() + 254, out.size()));
    EXPECT_EQ(254 + out.size(), reader.End());
}

TEST(CachedReader, ReadEndingAtTheBlockBoundaryStaysInline)
{
    dynamic_array<uint8_t> data = CountingBytes(512);
    SpyReader cache(data);
    CachedReader reader;
    reader.InitRead(cache, 0, data.size());
    reader.SetPosition(252);
    // Counted after SetPosition, since InitRead and SetPosition may lock blocks themselves.
    const size_t locks = cache.locked.size();
    uint32_t value = 0;
    // Bytes 252 to 255 end exactly at the block's end. A bounds test that used "less than" would
    // leave the block here without need.
    reader.Read(value);
    EXPECT_EQ(locks, cache.locked.size());
    uint32_t expected;
    memcpy(&expected, data.data() + 252, 4);
    EXPECT_EQ(expected, value);
    // The next read crosses into block 1.
    reader.Read(value);
    memcpy(&expected, data.data() + 256, 4);
    EXPECT_EQ(expected, value);
    EXPECT_EQ(260u, reader.End());
}

TEST(CachedReader, OutOfRangeReadLogsOnceYieldsZerosAndFailsTheEnd)
{
    dynamic_array<uint8_t> data = CountingBytes(100);
    MemoryCacheReader cache(data);
    CachedReader reader;
    LogCapture log;
    // The range starts at 10 and is 20 long, so it ends at 30. Four bytes from 29 would reach 33,
    // although the array itself has 100.
    reader.InitRead(cache, 10, 20);
    reader.SetPosition(29);
    // Filled with ones so that the zeros below must have been written by the failed read.
    uint32_t value = 0xFFFFFFFF;
    reader.Read(value);
    EXPECT_EQ(0u, value);
    EXPECT_TRUE(reader.HasReadOutOfBounds());
    ASSERT_EQ(1, log.Count("[Position out of bounds!]"));
    EXPECT_EQ(1, log.Count("The file 'MemoryStream' is corrupted! Remove it and launch zorva again!"));
    value = 0xFFFFFFFF;
    // The failure sticks: later reads also give zeros, but the message is not logged again.
    reader.Read(value);
    EXPECT_EQ(0u, value);
    EXPECT_EQ(1, log.Count("[Position out of bounds!]"));
    EXPECT_EQ(SIZE_MAX, reader.End());
}

TEST(CachedReader, ReadsThatCrossIntoTheNextBlockStillStopAtTheRange)
{
    // The range ends inside block 1: a read there must fail even though block 1 holds more bytes.
    dynamic_array<uint8_t> data = CountingBytes(1024);
    MemoryCacheReader cache(data);
    CachedReader reader;
    LogCapture log;
    reader.InitRead(cache, 250, 60);
    // The range runs from 250 to 310. Eight bytes from 300 end at 308 and are allowed; the next
    // four would end at 312 and must fail.
    reader.SetPosition(300);
    uint64_t value = 1;
    reader.Read(value);
    uint32_t small = 0;
    reader.Read(small);
    EXPECT_EQ(0u, small);
    EXPECT_TRUE(reader.HasReadOutOfBounds());
}

TEST(CachedReader, AlignAndPositionedReads)
{
    dynamic_array<uint8_t> data = CountingBytes(600);
    MemoryCacheReader cache(data);
    CachedReader reader;
    reader.InitRead(cache, 0, data.size());
    reader.SetPosition(8);
    // Align rounds up to a multiple of 4 and leaves a position that is already one: 8 stays 8, and
    // 9 becomes 12.
    reader.Align();
    EXPECT_EQ(8u, reader.GetPosition());
    reader.SetPosition(9);
    reader.Align();
    EXPECT_EQ(12u, reader.GetPosition());
    uint16_t value = 0;
    reader.ReadAt(value, 510); // straddles blocks 1 and 2
    uint16_t expected;
    memcpy(&expected, data.data() + 510, 2);
    EXPECT_EQ(expected, value);
    // Goes back to block 0 after the read at 510, so the cursor must fetch an earlier block again.
    reader.ReadAt(value, 4);
    memcpy(&expected, data.data() + 4, 2);
    EXPECT_EQ(expected, value);
    // The named 16-bit read: inside the block the cursor moves on by 2; across blocks the cache refills.
    reader.ReadUInt16(value, 511);
    memcpy(&expected, data.data() + 511, 2);
    EXPECT_EQ(expected, value);
    reader.ReadUInt16(value, 4);
    memcpy(&expected, data.data() + 4, 2);
    EXPECT_EQ(expected, value);
    // The last read took two bytes at 4, so the cursor stands at 6.
    EXPECT_EQ(6u, reader.End());
}

TEST(MemoryCaches, BlockRangesAndFinishing)
{
    dynamic_array<uint8_t> data = CountingBytes(300);
    MemoryCacheReader reader(data);
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    reader.LockBlock(1, start, end);
    // Block 1 would span 256 to 512, but the data stops at 300, which leaves 44 bytes.
    EXPECT_EQ(44, end - start);
    reader.UnlockBlock(1);

    dynamic_array<uint8_t> empty;
    MemoryCacheWriter writer(empty);
    writer.LockBlock(0, start, end);
    // Block 0 was locked for writing but nothing counts as written; the size given here decides
    // the array's final length.
    EXPECT_TRUE(writer.FinishWriting(0));
    EXPECT_EQ(0u, empty.size());
}

TEST(CachedWriter, WriteEndingAtTheBlockEndLocksTheNextBlock)
{
    dynamic_array<uint8_t> out;
    SpyWriter cache(out);
    CachedWriter writer;
    writer.InitWrite(cache);
    std::vector<uint8_t> bytes(252, 3);
    writer.Write(bytes.data(), bytes.size());
    EXPECT_EQ(std::vector<size_t>({0}), cache.locked);
    const uint32_t value = 0xA1B2C3D4;
    writer.Write(value);
    // Four bytes after 252 fill block 0 exactly. The writer locks block 1 as part of this write
    // and does not wait for the next one.
    EXPECT_EQ(std::vector<size_t>({0, 1}), cache.locked);
    EXPECT_EQ(256u, writer.GetPosition());
    const uint8_t odd = 9;
    writer.Write(odd);
    // One byte at 256 is padded to 260, and the padding is written as zeros, as the last check
    // confirms.
    writer.Align();
    EXPECT_EQ(260u, writer.GetPosition());
    // FinishWriting brings the array to the 260 bytes written, though block 1 reaches to 512.
    ASSERT_TRUE(writer.FinishWriting());
    ASSERT_EQ(260u, out.size());
    uint32_t back;
    memcpy(&back, out.data() + 252, 4);
    EXPECT_EQ(value, back);
    EXPECT_EQ(std::vector<uint8_t>({9, 0, 0, 0}), std::vector<uint8_t>(out.begin() + 256, out.end()));
}

TEST(CachedWriter, BlockWriterReadsBackThroughMemoryBlocks)
{
    BlockMemoryCacheWriter cache(kMemSerialization);
    CachedWriter writer;
    writer.InitWrite(cache);
    dynamic_array<uint8_t> data = CountingBytes(1000);
    writer.Write(data.data(), data.size());
    ASSERT_TRUE(writer.FinishWriting());
    EXPECT_EQ(1000u, cache.GetFinishedSize());

    // The reader has to be given the block size the writer used, because the blocks are separate
    // pieces of memory and a position is turned into a block and an offset by that size.
    MemoryCacherReadBlocks blocks(cache.GetBlocks(), cache.GetFinishedSize(), BlockMemoryCacheWriter::kBlockSize);
    CachedReader reader;
    reader.InitRead(blocks, 0, 1000);
    std::vector<uint8_t> back(1000);
    reader.Read(back.data(), back.size());
    EXPECT_EQ(0, memcmp(back.data(), data.data(), back.size()));
    EXPECT_EQ(1000u, reader.End());
    std::vector<uint8_t> middle(300);
    // Reads from the cache without a cursor; the 300 bytes from 500 cross at least one edge if
    // blocks are 256 long.
    ReadThroughBlocks(blocks, middle.data(), 500, 300);
    EXPECT_EQ(0, memcmp(middle.data(), data.data() + 500, 300));
}

class FileCacherReadTest : public VirtualFileSystemFixture
{
protected:
    // The read manager is created after the virtual file system and destroyed before it, so it
    // never outlives the file system it reads through.
    void SetUp() override
    {
        VirtualFileSystemFixture::SetUp();
        CreateAsyncReadManager();
    }
    void TearDown() override
    {
        DestroyAsyncReadManager();
        VirtualFileSystemFixture::TearDown();
    }
};

TEST_F(FileCacherReadTest, ReadsAFileAcrossBlocksWithAndWithoutReadAhead)
{
    std::string contents;
    for (int i = 0; i < 5000; ++i)
        contents.push_back((char)('a' + i % 26));
    m_Folder.WriteFile("data.bin", contents);
    for (bool readAhead : {false, true})
    {
        // With blocks of 1024 the 5000 bytes fill blocks 0 to 3 and leave 904 in block 4.
        FileCacherRead cache(kMemSerialization, "data.bin", 1024, readAhead);
        EXPECT_EQ(5000u, cache.GetStreamLength());
        CachedReader reader;
        reader.InitRead(cache, 100, 4900);
        std::string back(4900, '\0');
        // Steps of 7 do not divide the block size, so reads straddle the block edges. 4900 is 700
        // times 7, and the min keeps the last read inside the buffer should the length change.
        for (size_t i = 0; i < back.size(); i += 7)
            reader.Read(&back[i], std::min<size_t>(7, back.size() - i));
        EXPECT_EQ(contents.substr(100), back) << readAhead;
        EXPECT_EQ(5000u, reader.End());

        uint8_t* start = nullptr;
        uint8_t* end = nullptr;
        // Block 5 would start at 5120, past the end at 5000. Locking it must give an empty range
        // and still be paired with an unlock.
        cache.LockBlock(5, start, end); // at the file's end: no bytes
        EXPECT_EQ(start, end);
        cache.UnlockBlock(5);
    }
}

TEST_F(FileCacherReadTest, ResourceImageHoldsTheWholeFile)
{
    m_Folder.WriteFile("level.resS", "payload");
    ResourceImage image("level.resS");
    ASSERT_EQ(7u, image.GetSize());
    EXPECT_EQ(0, memcmp(image.GetData(), "payload", 7));
    LogCapture log;
    // A missing file is reported through the log; the constructor returns as usual.
    ResourceImage missing("missing.resS");
    EXPECT_EQ(1, log.Count("Resource image couldn't be loaded completely"));
}

TEST(CachedReader, EmptyStreamReadsZerosAndFails)
{
    dynamic_array<uint8_t> empty;
    MemoryCacheReader cache(empty);
    CachedReader reader;
    LogCapture log;
    // A range of length zero has no block to read from, yet the value must be overwritten and the
    // end must report failure.
    reader.InitRead(cache, 0, 0);
    int32_t value = 5;
    reader.Read(value);
    EXPECT_EQ(0, value);
    EXPECT_EQ(SIZE_MAX, reader.End());
}
