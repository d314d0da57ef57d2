#include "Runtime/Utilities/SpookyHash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
uint64_t Low64(const uint8_t* bytes, size_t length, uint64_t seed1 = 0, uint64_t seed2 = 0)
{
    SpookyHash128(bytes, length, &seed1, &seed2);
    return seed1;
}
} // namespace

// The published test table: bytes i + 128, the low 32 bits of the first half with both seeds 0, for the
// lengths 0 to 31 (every tail branch of the short form, and its 32-byte loop).
TEST(SpookyHash, PublishedTestValues)
{
    std::vector<uint8_t> data(512);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (uint8_t)(i + 128);
    const uint32_t expected[32] = {
        0x6bf50919, 0x70de1d26, 0xa2b37298, 0x35bc5fbf, 0x8223b279, 0x5bcb315e, 0x53fe88a1, 0xf9f1a233,
        0xee193982, 0x54f86f29, 0xc8772d36, 0x9ed60886, 0x5f23d1da, 0x1ed9f474, 0xf2ef0c89, 0x83ec01f9,
        0xf274736c, 0x7e9ac0df, 0xc7aed250, 0xb1015811, 0xe23470f5, 0x48ac20c4, 0xe2ab3cd5, 0x608f8363,
        0xd0639e68, 0xc4e8e7ab, 0x863c7c5b, 0x4ea63579, 0x99ae8622, 0x170c658b, 0x149ba493, 0x027bca7c,
    };
    for (size_t i = 0; i < 32; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i], (uint32_t)Low64(data.data(), i));
    }
}

// From two blocks on, the twelve-word form takes over: every byte of the message and of the tail must
// reach the result, and the tail's length must count apart from its zero padding.
TEST(SpookyHash, LongFormSeesEveryByteAndTheTailLength)
{
    std::vector<uint8_t> data(600);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (uint8_t)(i * 7 + 3);
    for (size_t length : {192u, 200u, 287u, 288u, 500u})
    {
        SCOPED_TRACE(length);
        const uint64_t base = Low64(data.data(), length);
        for (size_t at : {size_t(0), length / 2, length - 1})
        {
            std::vector<uint8_t> changed(data.begin(), data.begin() + length);
            changed[at] ^= 1;
            EXPECT_NE(base, Low64(changed.data(), length)) << at;
        }
        std::vector<uint8_t> padded(data.begin(), data.begin() + length);
        padded.push_back(0);
        EXPECT_NE(base, Low64(padded.data(), padded.size()));
        EXPECT_NE(base, Low64(data.data(), length, 1, 0));
        EXPECT_NE(base, Low64(data.data(), length, 0, 1));
    }
}
