/*
 * Checks the text forms of GUID and Hash128, the version and uniqueness of generated GUIDs, and
 * the conversion of Unix time to ticks. The two text forms order their digits differently, so the
 * expected strings are written out in full.
 */
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/Hash128.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace
{
TEST(GUID, PrintsNibblesLeastSignificantFirst)
{
    GUID guid;
    guid.data[0] = 0x12345678;
    guid.data[3] = 0xABCDEF01;
    // Words are printed from the lowest nibble up: 0x12345678 becomes "87654321" and 0xABCDEF01
    // becomes "10fedcba".
    EXPECT_STREQ(GUIDToString(guid).c_str(), "87654321000000000000000010fedcba");
}

TEST(GUID, GeneratesDistinctVersion4Values)
{
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i)
    {
        const GUID guid = GenerateGUID();
        EXPECT_TRUE(guid.IsValid());
        // Byte 6 carries the version in its high nibble: word 1, bits 20-23.
        EXPECT_EQ((guid.data[1] >> 20) & 0xF, 4u);
        const core::string text = GUIDToString(guid);
        EXPECT_EQ(text.size(), 32u);
        EXPECT_EQ(std::strspn(text.c_str(), "0123456789abcdef"), 32u);
        seen.insert(text.c_str());
    }
    EXPECT_EQ(seen.size(), 64u);
}

TEST(Hash128, TextAndFolds)
{
    Hash128 hash;
    for (int i = 0; i < 16; ++i)
        hash.bytes[i] = static_cast<uint8_t>(i * 17);
    EXPECT_STREQ(Hash128ToString(hash).c_str(), "00112233445566778899aabbccddeeff");
    // Folding XORs the little-endian words of the hash: two of 64 bits here, four of 32 bits
    // below.
    EXPECT_EQ(hash.Fold64(), 0x7766554433221100ull ^ 0xFFEEDDCCBBAA9988ull);
    EXPECT_EQ(hash.Fold32(), 0x33221100u ^ 0x77665544u ^ 0xBBAA9988u ^ 0xFFEEDDCCu);
}

TEST(DateTime, Ticks)
{
    EXPECT_EQ(UnixSecondsToTicks(0), 621355968000000000LL);
    // A tick is 100 nanoseconds, so one second adds 10,000,000 and two microseconds add 20.
    EXPECT_EQ(UnixTimeToTicks(1, 2), 621355968000000000LL + 10000000 + 20);
    // Some time after 2020-01-01 (1577836800 seconds after the epoch).
    EXPECT_GT(GetCurrentTicks(), UnixSecondsToTicks(1577836800));
}
} // namespace
