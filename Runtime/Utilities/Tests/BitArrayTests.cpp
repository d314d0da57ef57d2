/*
 * Checks the bit-array helpers on 32-bit words: the word count rounds up, and operations given a
 * bit count work on whole words without touching any word past the last.
 */
#include "Runtime/Utilities/BitArray.h"

#include <gtest/gtest.h>

namespace
{
TEST(BitArray, WordCountRoundsUp)
{
    const size_t cases[][2] = {{0, 0}, {1, 1}, {32, 1}, {33, 2}, {64, 2}, {65, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(BitArrayWordCount(c[0]), c[1]) << c[0];
}

TEST(BitArray, WholeWordOperationsStopAtTheLastWord)
{
    // A guard word after the two words that 40 bits take must never change.
    uint32_t bits[3];
    BitArrayFillOnes(bits, 3);
    BitArrayClear(bits, 40);
    EXPECT_EQ(bits[0], 0u);
    EXPECT_EQ(bits[1], 0u);
    EXPECT_EQ(bits[2], 0xFFFFFFFFu);

    BitArraySet(bits, 0);
    BitArraySet(bits, 33);
    EXPECT_TRUE(BitArrayTest(bits, 33));
    EXPECT_FALSE(BitArrayTest(bits, 32));
    EXPECT_EQ(bits[1], 2u);

    uint32_t copy[3] = {7, 7, 7};
    BitArrayCopy(bits, 40, copy);
    EXPECT_EQ(copy[0], 1u);
    EXPECT_EQ(copy[1], 2u);
    EXPECT_EQ(copy[2], 7u);

    uint32_t ones[3];
    BitArrayFillOnes(ones, 3);
    // The mask holds bits 0 and 33, so those are cleared in the target: word 0 loses bit 0, and
    // word 1 loses bit 33 - 32 = 1, giving 0xFFFFFFFD.
    BitArrayAndNot(bits, 40, ones);
    EXPECT_EQ(ones[0], 0xFFFFFFFEu);
    EXPECT_EQ(ones[1], 0xFFFFFFFDu);
    EXPECT_EQ(ones[2], 0xFFFFFFFFu);

    BitArrayReset(bits, 33);
    EXPECT_EQ(bits[1], 0u);
}
} // namespace
