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

// Longer messages (the keys of GI hash whole tables at once): the same bytes with seeds (1, 2), across the short
// form's last length (191) and the long form's first (192), both halves, as the published implementation gives them.
TEST(SpookyHash, PublishedValuesOfLongerMessagesWithSeeds)
{
    std::vector<uint8_t> data(1000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (uint8_t)(i + 128);
    struct Case
    {
        size_t length;
        uint64_t first, second;
    };
    const Case cases[] = {
        {96, 0xe8816b230859b8e8ull, 0xd22eac4ad1f050e2ull},   {191, 0xc38baea1355b908aull, 0x067b455e96a87991ull},
        {192, 0xad06b6e303746394ull, 0x15f711999ac12196ull},  {193, 0xb5cd3cccd1e1f5ceull, 0xa8a821e7844560d6ull},
        {1000, 0xe869c840a93fd08dull, 0x6b77eb49d695bb0dull},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        uint64_t first = 1, second = 2;
        SpookyHash128(data.data(), c.length, &first, &second);
        EXPECT_EQ(c.first, first);
        EXPECT_EQ(c.second, second);
        // The chained form seeds with the running hash's halves and keeps the result in them.
        Hash128 running = Hash128::FromHalves(1, 2);
        SpookyHash128(data.data(), c.length, running);
        EXPECT_EQ(c.first, running.GetHalf(0));
        EXPECT_EQ(c.second, running.GetHalf(1));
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
