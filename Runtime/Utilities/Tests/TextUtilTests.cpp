#include "Runtime/Utilities/TextUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
TEST(TextUtil, HexRoundTrip)
{
    const unsigned char bytes[] = {0x00, 0x1F, 0xA0, 0xFF};
    char text[8];
    BytesToHexString(bytes, 4, text);
    EXPECT_EQ(std::string(text, 8), "001fa0ff");

    unsigned char back[4];
    HexStringToBytes("001FA0ff", 4, back);
    EXPECT_EQ(std::memcmp(back, bytes, 4), 0);
}

std::vector<unsigned char> Decode(const char* text)
{
    std::vector<unsigned char> out(64, 0xCC);
    const size_t n = Base64Decode(text, std::strlen(text), out.data(), out.size());
    out.resize(n);
    return out;
}

TEST(TextUtil, Base64Decode)
{
    using Bytes = std::vector<unsigned char>;
    EXPECT_EQ(Decode("QQ=="), (Bytes{0x41}));
    EXPECT_EQ(Decode("QQ==QQ=="), (Bytes{0x41, 0x41}));
    EXPECT_EQ(Decode("Q!=="), Bytes{});
    EXPECT_EQ(Decode("TWFu"), (Bytes{'M', 'a', 'n'}));
    EXPECT_EQ(Decode("TW Fu\r\nTQ"), (Bytes{'M', 'a', 'n', 'M'}));
    EXPECT_EQ(Decode("+/8="), (Bytes{0xFB, 0xFF}));
    EXPECT_EQ(Decode(""), Bytes{});
}

TEST(TextUtil, Base64SizesAndShortOutput)
{
    EXPECT_EQ(Base64Decode(nullptr, 8, nullptr, 0), 8u * 3 / 4 + 3);
    EXPECT_EQ(Base64Decode("QQ==QQ==", 8, nullptr, 0), 2u);
    EXPECT_EQ(Base64Decode("TWFuTWE", 7, nullptr, 0), 5u);
    unsigned char out[4] = {0, 0, 0, 0};
    EXPECT_EQ(Base64Decode("TWFuTWE", 7, out, 4), 0u); // too small: nothing written
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(Base64Decode("Q!==", 4, nullptr, 0), 0u);
}
} // namespace
