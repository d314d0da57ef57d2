/*
 * Checks the three kinds of memory-file contents directly, without a file system above them. The
 * block tests look at which blocks exist and when a pointer is a copy, the single-array tests at
 * the limits of a borrowed buffer and at zeroed gaps, and the ring tests at when chunks become
 * readable and reusable. The last ring test runs a real writer thread against a reader with both
 * bounding and blocking on. Objects come from Make and are given up with Release.
 */
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MultiBlocksMemoryFileData.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/RingBufferMemoryFileData.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/SingleBlockMemoryFileData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Puts kMemFile in front of the arguments as the label, so callers pass just what follows it in
// the constructor.
template <class T, class... Args> T* Make(Args... args)
{
    return ZORVA_NEW(T, kMemFile)(kMemFile, args...);
}

// A given seed yields the same bytes on each run, so a failing comparison can be repeated.
std::vector<uint8_t> Pattern(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    std::mt19937 random(seed);
    for (uint8_t& b : bytes)
        b = (uint8_t)random();
    return bytes;
}

TEST(MultiBlocksMemoryFileDataTests, SparseWriteAllocatesOnlyTheBlockItTouches)
{
    MultiBlocksMemoryFileData* data = Make<MultiBlocksMemoryFileData>();
    // Blocks are 8192 bytes, so position 20000 falls in block 2, which starts at 16384. Blocks 0
    // and 1 stay holes.
    EXPECT_EQ(1u, data->Write(20000, 1, "x"));
    EXPECT_EQ(20001u, data->Size());
    EXPECT_FALSE(data->IsBlockAllocated(0));
    EXPECT_FALSE(data->IsBlockAllocated(1));
    EXPECT_TRUE(data->IsBlockAllocated(2));

    // The 0xFF filling proves that the zeros come from Read. Asking for 30000 bytes does not
    // overrun the vector, because Read stops at the file's 20001.
    std::vector<uint8_t> bytes(20001, 0xFF);
    EXPECT_EQ(20001u, data->Read(0, 30000, bytes.data()));
    EXPECT_EQ(std::vector<uint8_t>(20000, 0), std::vector<uint8_t>(bytes.begin(), bytes.end() - 1));
    EXPECT_EQ('x', bytes.back());
    EXPECT_EQ(0u, data->Read(20001, 1, bytes.data()));
    data->Release();
}

TEST(MultiBlocksMemoryFileDataTests, ExactlyOneBlockIsHandedOutWithoutACopy)
{
    MultiBlocksMemoryFileData* data = Make<MultiBlocksMemoryFileData>();
    std::vector<uint8_t> bytes = Pattern(8192, 1);
    data->Write(0, bytes.size(), bytes.data());
    data->SetSize(8192);
    // 8192 / 8192 + 1 gives two entries, but the second has no storage, so the file still fits its
    // first block.
    EXPECT_EQ(2u, data->GetBlockEntryCount());
    EXPECT_FALSE(data->IsBlockAllocated(1));

    void* pointer = nullptr;
    ASSERT_TRUE(data->GetDataPointer(pointer));
    void* again = nullptr;
    data->GetDataPointer(again); // recursive: the same thread may ask again
    EXPECT_EQ(pointer, again);
    // Each GetDataPointer locks the mutex once more, so each needs its own release. The first
    // block is not freed by this one.
    data->ReleaseDataPointer(again);
    EXPECT_EQ(0, memcmp(pointer, bytes.data(), bytes.size()));
    data->ReleaseDataPointer(pointer);

    // A longer file gives a copy of all its bytes.
    data->Write(8192, 3, "end");
    // The size is now 8195, more than one block, so this pointer is a joined buffer that its
    // release frees.
    ASSERT_TRUE(data->GetDataPointer(pointer));
    EXPECT_EQ(0, memcmp(pointer, bytes.data(), bytes.size()));
    EXPECT_EQ(0, memcmp((uint8_t*)pointer + 8192, "end", 3));
    data->ReleaseDataPointer(pointer);
    data->Release();
}

TEST(MultiBlocksMemoryFileDataTests, ShrinkingThenGrowingReadsZerosAndClonesAreIndependent)
{
    MultiBlocksMemoryFileData* data = Make<MultiBlocksMemoryFileData>();
    data->Write(0, 10, "0123456789");
    // Shrinking to 4 clears the rest of the block at once, so the digits 4 to 9 are gone before
    // the file grows again.
    data->SetSize(4);
    data->SetSize(10);
    char bytes[10];
    EXPECT_EQ(10u, data->Read(0, 10, bytes));
    EXPECT_EQ(0, memcmp(bytes, "0123\0\0\0\0\0\0", 10));

    MemoryFileData* copy = data->Clone();
    data->Write(0, 1, "X");
    EXPECT_EQ(10u, copy->Read(0, 10, bytes));
    EXPECT_EQ('0', bytes[0]);
    // The clone has a reference count of its own and is released separately from its source.
    EXPECT_EQ(1, copy->GetRefCount());
    copy->Release();
    data->Release();
}

TEST(SingleBlockMemoryFileDataTests, ACallersBufferNeverGrows)
{
    uint8_t buffer[100] = {};
    SingleBlockMemoryFileData* data = Make<SingleBlockMemoryFileData>((void*)buffer, (uint64_t)100, false);
    std::string fifty(50, 'z');
    // Only 100 - 60 = 40 of the 50 bytes fit. At position 100 there is no room at all, and the
    // write returns 0.
    EXPECT_EQ(40u, data->Write(60, 50, fifty.data()));
    EXPECT_EQ(0u, data->Write(100, 1, "z"));
    EXPECT_EQ(100u, data->Size());
    EXPECT_EQ('z', buffer[99]);

    // Growing the size moves the bytes into storage of its own; the caller's buffer stays as it was.
    data->SetSize(120);
    EXPECT_EQ(1u, data->Write(110, 1, "q"));
    // The file has left this buffer, so the change must not show: byte 99 still reads as the
    // copied 'z', and byte 100 is the first one zeroed by the growth.
    buffer[99] = 0;
    char tail[2];
    EXPECT_EQ(2u, data->Read(99, 2, tail));
    EXPECT_EQ('z', tail[0]);
    EXPECT_EQ(0, tail[1]);
    data->Release();
}

TEST(SingleBlockMemoryFileDataTests, OwnedBufferGrowsAndGapsReadAsZeros)
{
    // Allocated under kMemFile because the contents will free it under the label that Make passes.
    uint8_t* owned = (uint8_t*)ZORVA_MALLOC(kMemFile, 4);
    memcpy(owned, "abcd", 4);
    SingleBlockMemoryFileData* data = Make<SingleBlockMemoryFileData>((void*)owned, (uint64_t)4, true);
    // The capacity grows from 4 to 10, and bytes 4 to 7 between the old end and the write are
    // zeroed.
    EXPECT_EQ(2u, data->Write(8, 2, "yz"));
    char bytes[10];
    EXPECT_EQ(10u, data->Read(0, 10, bytes));
    EXPECT_EQ(0, memcmp(bytes, "abcd\0\0\0\0yz", 10));
    data->Release();
}

// Each test gets a fixture object of its own and with it a fresh ring, unbounded and not blocking
// until the test changes that.
class RingBufferTests : public testing::Test
{
protected:
    void TearDown() override { m_Ring->Release(); }
    RingBufferMemoryFileData* m_Ring = Make<RingBufferMemoryFileData>();
};

TEST_F(RingBufferTests, OnlyCompletedChunksAreReadable)
{
    std::vector<uint8_t> bytes = Pattern(40000, 2);
    std::vector<uint8_t> out(40000);
    for (int piece = 0; piece < 3; ++piece)
        EXPECT_EQ(10000u, m_Ring->Write(0, 10000, bytes.data() + piece * 10000));
    // 30000 bytes do not fill a chunk of 32768, so neither Read nor Size sees them yet.
    EXPECT_EQ(0u, m_Ring->Read(0, 1, out.data()));
    EXPECT_EQ(0u, m_Ring->Size());

    // 2768 of these bytes complete the first chunk, and the other 7232 wait unseen in a second
    // one.
    m_Ring->Write(0, 10000, bytes.data() + 30000);
    EXPECT_EQ(32768u, m_Ring->Size());
    EXPECT_EQ(32768u, m_Ring->Read(0, 40000, out.data()));

    m_Ring->FinishWriting();
    EXPECT_EQ(0u, m_Ring->Write(0, 1, "x"));
    EXPECT_EQ(40000u, m_Ring->Size());
    // Finishing published the 7232 waiting bytes. Read returns that count, not the 40000 asked
    // for.
    EXPECT_EQ(40000u - 32768u, m_Ring->Read(32768, 40000, out.data() + 32768));
    EXPECT_EQ(bytes, out);
}

TEST_F(RingBufferTests, BoundedBufferRecyclesDiscardedChunks)
{
    const uint64_t chunk = RingBufferMemoryFileData::kChunkSize;
    m_Ring->SetUnbounded(false);
    std::vector<uint8_t> bytes = Pattern(6 * chunk, 3);
    // Four chunks may exist: the fifth write finds none free.
    EXPECT_EQ(4 * chunk, m_Ring->Write(0, 5 * chunk, bytes.data()));
    EXPECT_EQ(0u, m_Ring->Write(0, 1, bytes.data()));

    // Not wholly consumed yet: nothing is recycled.
    m_Ring->DiscardUntil(chunk - 1);
    EXPECT_EQ(0u, m_Ring->Write(0, 1, bytes.data()));
    std::vector<uint8_t> out(chunk);
    EXPECT_EQ(chunk, m_Ring->Read(0, chunk, out.data()));

    // Position chunk + 10 wholly covers only the first chunk, so one is recycled and reading at 0
    // now gives nothing. The write that follows fits exactly into the recycled chunk.
    m_Ring->DiscardUntil(chunk + 10);
    EXPECT_EQ(0u, m_Ring->Read(0, chunk, out.data()));
    EXPECT_EQ(chunk, m_Ring->Write(0, chunk, bytes.data() + 4 * chunk));
    // With one chunk discarded, stream position 4 * chunk is found at index 3 of the completed
    // list.
    EXPECT_EQ(chunk, m_Ring->Read(4 * chunk, chunk, out.data()));
    EXPECT_EQ(0, memcmp(out.data(), bytes.data() + 4 * chunk, chunk));
}

TEST_F(RingBufferTests, CarriesTenMegabytesBetweenTwoThreads)
{
    // The total is exactly 320 chunks, so FinishWriting finds no partial chunk here and only marks
    // the end.
    const size_t total = 10 * 1024 * 1024;
    std::vector<uint8_t> bytes = Pattern(total, 4);
    std::vector<uint8_t> received(total);
    m_Ring->SetUnbounded(false);
    m_Ring->SetBlocking(true);

    std::thread writer(
        [&]
        {
            std::mt19937 random(5);
            size_t at = 0;
            while (at < total)
            {
                size_t piece = std::min<size_t>(total - at, random() % 100000 + 1);
                ASSERT_EQ(piece, m_Ring->Write(0, piece, bytes.data() + at));
                at += piece;
            }
            m_Ring->FinishWriting();
        });

    std::mt19937 random(6);
    size_t at = 0;
    while (at < total)
    {
        // A piece of up to 70000 bytes touches at most four chunks even when it starts at the last
        // byte of one, which matches the default limit. Chunks are discarded only after the read
        // returns, so a piece needing a fifth would leave both threads waiting for each other.
        size_t piece = std::min<size_t>(total - at, random() % 70000 + 1);
        uint64_t read = m_Ring->Read(at, piece, received.data() + at);
        ASSERT_EQ(piece, read);
        at += read;
        m_Ring->DiscardUntil(at);
    }
    // Joining first makes sure the finished mark is set before the read at the end of the stream.
    writer.join();
    EXPECT_EQ(0u, m_Ring->Read(total, 1, received.data())); // the finished stream does not block
    EXPECT_TRUE(bytes == received);
}
} // namespace
