/*
 * Checks the memory stream's short reads at the end, its growth, and who owns the buffer once a
 * borrowed one is outgrown. Each test builds its own stream, either over the caller's bytes or
 * from a null pointer and a starting size.
 */
#include "Modules/Physics/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
TEST(MemoryStreamTest, ReadsStopAtTheBufferEnd)
{
    std::vector<uint8_t> data(100);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i);
    MemoryStream stream(data.data(), 100, kMemPhysics);
    uint8_t out[100] = {};
    EXPECT_EQ(80u, stream.read(out, 80));
    // 80 of 100 bytes are gone, so a request for 40 gets 20. They land at the front of the array,
    // which is why out[0] is now 80.
    EXPECT_EQ(20u, stream.read(out, 40));
    EXPECT_EQ(80, out[0]);
    EXPECT_EQ(99, out[19]);
    EXPECT_EQ(0u, stream.read(out, 40));
    EXPECT_EQ(100u, stream.GetReadPosition());
}

TEST(MemoryStreamTest, GrowthFollowsTheWriteSize)
{
    // Growth adds 4096 bytes, or twice the write when the write is above 4096: 16 becomes 4112 for
    // a write of 4096 and 8210 for one of 4097.
    const struct
    {
        uint32_t size;
        uint32_t write;
        uint32_t grownSize;
    } cases[] = {
        {64, 63, 64},           // fits with a byte to spare
        {64, 64, 64 + 4096},    // exactly fits: grows first
        {0, 10000, 20000},      // a full stream grows by twice the write
        {0, 100, 4096},
        {16, 4096, 16 + 4096},  // 4096 is not above 4096
        {16, 4097, 16 + 8194},
    };
    for (const auto& c : cases)
    {
        MemoryStream stream(nullptr, c.size, kMemPhysics);
        std::vector<uint8_t> bytes(c.write, 0x5A);
        EXPECT_EQ(c.write, stream.write(bytes.data(), c.write));
        EXPECT_EQ(c.grownSize, stream.GetSize()) << c.size << " " << c.write;
        EXPECT_EQ(c.write, stream.GetWrittenSize());
        EXPECT_EQ(0x5A, stream.GetBuffer()[c.write - 1]);
    }
}

TEST(MemoryStreamTest, WrittenBytesSurviveGrowthAndReadBack)
{
    // Starting from 8 bytes, 9000 written bytes force several growths. The two counter bytes make
    // each triple distinct, so a lost or moved block shows up.
    MemoryStream stream(nullptr, 8, kMemPhysics);
    for (uint32_t i = 0; i < 3000; ++i)
    {
        const uint8_t b[3] = {uint8_t(i), uint8_t(i >> 8), 7};
        stream.write(b, 3);
    }
    EXPECT_EQ(9000u, stream.GetWrittenSize());
    for (uint32_t i = 0; i < 3000; ++i)
    {
        uint8_t b[3];
        ASSERT_EQ(3u, stream.read(b, 3));
        ASSERT_EQ(uint8_t(i), b[0]);
        ASSERT_EQ(uint8_t(i >> 8), b[1]);
        ASSERT_EQ(7, b[2]);
    }
}

TEST(MemoryStreamTest, GrowingABorrowedBufferFreesOnlyItsOwnAllocation)
{
    std::vector<uint8_t> borrowed(10, 1);
    {
        MemoryStream stream(borrowed.data(), 10, kMemPhysics);
        EXPECT_FALSE(stream.OwnsBuffer());
        const uint8_t more[20] = {2};
        // 20 bytes cannot fit in the 10 borrowed ones, so the stream has to move to an allocation
        // of its own.
        stream.write(more, 20);
        EXPECT_TRUE(stream.OwnsBuffer());
        EXPECT_NE(borrowed.data(), stream.GetBuffer());
        // ASan reports a free of the vector's storage; the borrowed bytes stay as they were.
    }
    EXPECT_EQ(std::vector<uint8_t>(10, 1), borrowed);
}
} // namespace
