#include "Runtime/Utilities/CityHash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// The published test table hashes pseudo-random bytes made by this generator; row i covers i bytes from
// offset i * i, with CityHash64, CityHash64WithSeed (1234567) and CityHash64WithSeeds (1234567, k0).
TEST(CityHash, PublishedTestValues)
{
    const uint64_t k0 = 0xc3a5c85c97cb3127ULL;
    std::vector<uint8_t> data(1 << 12);
    uint64_t a = 9;
    uint64_t b = 777;
    for (size_t i = 0; i < data.size(); ++i)
    {
        a += b;
        b += a;
        a = (a ^ (a >> 41)) * k0;
        b = (b ^ (b >> 41)) * k0 + i;
        data[i] = (uint8_t)(b >> 37);
    }
    const uint64_t expected[][3] = {
        {0x9ae16a3b2f90404fULL, 0x75106db890237a4aULL, 0x3feac5f636039766ULL},
        {0x541150e87f415e96ULL, 0x1aef0d24b3148a1aULL, 0xbacc300e1e82345aULL},
        {0xf3786a4b25827c1ULL, 0x34ee1a2bf767bd1cULL, 0x2f15ca2ebfb631f2ULL},
        {0xef923a7a1af78eabULL, 0x79163b1e1e9a9b18ULL, 0xdf3b2aca6e1e4a30ULL},
    };
    for (size_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i)
    {
        SCOPED_TRACE(i);
        const uint8_t* bytes = data.data() + i * i;
        EXPECT_EQ(expected[i][0], CityHash64(bytes, i));
        EXPECT_EQ(expected[i][1], CityHash64WithSeed(bytes, i, 1234567));
        EXPECT_EQ(expected[i][2], CityHash64WithSeeds(bytes, i, 1234567, k0));
    }
}

TEST(CityHash, EveryLengthBranchReadsOnlyItsBytes)
{
    // Each length class hashes the same bytes the same way whatever lies around them, and a change of
    // any byte inside the range changes the hash.
    std::vector<uint8_t> bytes(300);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (uint8_t)(i * 31 + 7);
    for (size_t length : {3u, 7u, 12u, 16u, 17u, 32u, 33u, 64u, 65u, 128u, 200u})
    {
        SCOPED_TRACE(length);
        std::vector<uint8_t> copy(bytes.begin() + 10, bytes.begin() + 10 + length);
        const uint64_t hash = CityHash64(bytes.data() + 10, length);
        EXPECT_EQ(hash, CityHash64(copy.data(), length));
        for (size_t at : {(size_t)0, length / 2, length - 1})
        {
            copy[at] ^= 1;
            EXPECT_NE(hash, CityHash64(copy.data(), length));
            copy[at] ^= 1;
        }
    }
}
