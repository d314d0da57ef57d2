/*
 * Runs BlobWriter on small structs and checks the raw bytes it leaves in a dynamic_array. A test
 * opens a zeroed block with Push, fills its slots with members or offset pointers, then reads the
 * array with memcpy at positions worked out by hand. A stored offset counts from the field that
 * holds it, so the tests add the field's own position to find the target.
 */
#include <gtest/gtest.h>

#include "Runtime/Serialize/BlobWriter.h"

#include <cstddef>
#include <cstring>

namespace
{
struct BlobPair
{
    int32_t a;
    int32_t b;
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
    }
    static const char* GetTypeString() { return "BlobPair"; }
};

struct BlobMixed
{
    uint8_t small = 1;
    uint32_t word = 2;
    uint16_t half = 3;
    double wide = 4.0;
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(small, "small");
        transfer.Transfer(word, "word");
        transfer.Transfer(half, "half");
        transfer.Transfer(wide, "wide");
    }
    static const char* GetTypeString() { return "BlobMixed"; }
};

// Gives the stored offset unchanged; the caller adds the field's position to get the target. It
// copies eight bytes whatever the writer's offset size, so at + 8 must lie within the array.
int64_t ReadOffset(const dynamic_array<uint8_t>& bytes, size_t at)
{
    int64_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof(value));
    return value;
}

TEST(BlobWriter, PushAlignsAndZeroFills)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_initialized(13, 0xAB);
    BlobWriter writer(bytes);
    // 13 is rounded up to 16 for the alignment and 8 bytes follow, which makes 24. The 3 bytes of
    // padding must be zero as well as the new block.
    writer.Push(8, 8);
    ASSERT_EQ(24u, bytes.size());
    for (size_t i = 13; i < 24; ++i)
        EXPECT_EQ(0, bytes[i]) << i;
    int32_t value = 7;
    writer.Transfer(value, "value");
    int32_t written = 0;
    std::memcpy(&written, bytes.data() + 16, 4);
    EXPECT_EQ(7, written);
}

TEST(BlobWriter, OffsetPointersAreRelativeToTheirField)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    BlobWriter writer(bytes);
    EXPECT_EQ(8u, writer.GetOffsetSize());
    // Room for two offset slots, at 0 and 8. The null pointer uses up the first, so the next one
    // lands at 8.
    writer.Push(16, 8);
    BlobOffsetPtrRecord none;
    writer.WriteOffsetPtr(false, &none, 8);
    EXPECT_EQ(0, ReadOffset(bytes, 0));
    EXPECT_EQ(BlobOffsetPtrRecord::kNone, none.field);
    EXPECT_EQ(BlobOffsetPtrRecord::kNone, none.target);

    BlobOffsetPtrRecord record;
    writer.WriteOffsetPtr(true, &record, 4);
    EXPECT_EQ(8u, record.field);
    EXPECT_EQ(16u, record.target);
    BlobPair pair{3, 4};
    writer.Transfer(pair, "pair");
    writer.Pop();
    ASSERT_EQ(24u, bytes.size());
    EXPECT_EQ(8, ReadOffset(bytes, 8));
    int32_t b = 0;
    // The field at 8 plus its stored offset 8 is the pair at 16; 4 more reaches b, which lies
    // behind a.
    std::memcpy(&b, bytes.data() + 8 + ReadOffset(bytes, 8) + 4, 4);
    EXPECT_EQ(4, b);

    dynamic_array<uint8_t> narrow(kMemTempAlloc);
    BlobWriter writer32(narrow, 0, 9);
    EXPECT_EQ(4u, writer32.GetOffsetSize());
}

TEST(BlobWriter, DeduplicationStoresEqualDataOnce)
{
    for (bool deduplicate : {false, true})
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        BlobWriter writer(bytes);
        writer.SetDeduplicate(deduplicate);
        writer.Push(16, 8);
        BlobPair pairs[2] = {{5, 6}, {5, 6}};
        for (BlobPair& pair : pairs)
        {
            BlobOffsetPtrRecord record;
            writer.WriteOffsetPtr(true, &record, 4);
            writer.Transfer(pair, "pair");
            // Runs once the target is written. With deduplication the second pair's 8 bytes go and
            // its field points at the first: slot 0 holds 16 and slot 8 holds 8, both meaning
            // position 16. Without it slot 8 holds 16, the pair lies at 24 and the array ends at
            // 32.
            writer.ReduceCopy(record, 4);
        }
        EXPECT_EQ(deduplicate ? 24u : 32u, bytes.size());
        const int64_t first = 0 + ReadOffset(bytes, 0);
        const int64_t second = 8 + ReadOffset(bytes, 8);
        EXPECT_EQ(deduplicate, first == second);
        int32_t a = 0;
        std::memcpy(&a, bytes.data() + second, 4);
        EXPECT_EQ(5, a);
    }
}
TEST(BlobWriter, TheSizePassAndTheWriterPlaceEachMemberWhereItLiesInMemory)
{
    BlobMixed mixed;
    EXPECT_EQ(offsetof(BlobMixed, wide) + sizeof(double), BlobSize::Measure(mixed));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    BlobWriter writer(bytes);
    writer.Transfer(mixed, "mixed");
    ASSERT_EQ(sizeof(BlobMixed), bytes.size());
    BlobMixed read;
    // The defaults are cleared, or the checks below would pass without a byte being copied.
    read.small = 0;
    read.word = 0;
    read.half = 0;
    read.wide = 0.0;
    std::memcpy(&read.small, bytes.data() + offsetof(BlobMixed, small), 1);
    std::memcpy(&read.word, bytes.data() + offsetof(BlobMixed, word), 4);
    std::memcpy(&read.half, bytes.data() + offsetof(BlobMixed, half), 2);
    std::memcpy(&read.wide, bytes.data() + offsetof(BlobMixed, wide), 8);
    EXPECT_EQ(1, read.small);
    EXPECT_EQ(2u, read.word);
    EXPECT_EQ(3, read.half);
    EXPECT_EQ(4.0, read.wide);

    // A 4-byte offset keeps its 8-byte slot: what follows it stays where it lies.
    dynamic_array<uint8_t> narrow(kMemTempAlloc);
    BlobWriter writer32(narrow, 0, 9);
    writer32.Push(16, 8);
    writer32.WriteOffsetPtr(false, nullptr, 8);
    uint32_t after = 9;
    writer32.Transfer(after, "after");
    uint32_t stored = 0;
    std::memcpy(&stored, narrow.data() + 8, 4);
    EXPECT_EQ(9u, stored);
}
} // namespace
