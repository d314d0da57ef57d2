/*
 * Compares CRC-32 results with known values, for a buffer hashed in one call and for the same
 * buffer fed in two pieces.
 */
#include "Runtime/Utilities/CRC32.h"

#include <gtest/gtest.h>

namespace
{
TEST(CRC32, CheckValueInOneGoAndInPieces)
{
    const char digits[] = "123456789";
    EXPECT_EQ(Crc32Compute(digits, 9), 0xCBF43926u);

    uint32_t crc = Crc32Begin();
    Crc32Update(crc, digits, digits + 4);
    Crc32Update(crc, digits + 4, digits + 9);
    EXPECT_EQ(Crc32End(crc), 0xCBF43926u);

    EXPECT_EQ(Crc32Compute("", 0), 0u);
    EXPECT_EQ(Crc32Compute("a", 1), 0xE8B7BE43u);
}
} // namespace
