#include "Runtime/Utilities/UTF8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<uint16_t> ToUTF16(const std::string& text)
{
    std::vector<uint16_t> out(text.size() + 1);
    size_t n = 0;
    EXPECT_TRUE(ConvertUTF8ToUTF16(text.data(), text.size(), out.data(), n));
    out.resize(n);
    return out;
}

std::string ToUTF8(const std::vector<uint16_t>& units)
{
    std::string out(units.size() * 3 + 1, '\0');
    size_t n = 0;
    EXPECT_TRUE(ConvertUTF16ToUTF8(units.data(), units.size(), out.data(), n));
    out.resize(n);
    return out;
}

TEST(UTF8, ConvertsBothWays)
{
    using Units = std::vector<uint16_t>;
    struct Case
    {
        std::string utf8;
        Units utf16;
    };
    const Case cases[] = {
        {"A", {0x41}},
        {"\xC3\xA9", {0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {"a\xF0\x9F\x98\x80z", {0x61, 0xD83D, 0xDE00, 0x7A}},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ToUTF16(c.utf8), c.utf16);
        EXPECT_EQ(ToUTF8(c.utf16), c.utf8);
    }
}

TEST(UTF8, LenientDecoding)
{
    using Units = std::vector<uint16_t>;
    EXPECT_EQ(ToUTF16("\x80"), (Units{0x80}));                  // a stray continuation byte stands alone
    EXPECT_EQ(ToUTF16("\xC3\x29"), (Units{0xE9}));              // continuation prefix not checked
    EXPECT_EQ(ToUTF16("x\xF0\x9F"), (Units{0x78, 0xF0, 0x9F})); // a cut sequence never reads past the end
    EXPECT_EQ(ToUTF16("\xE2"), (Units{0xE2}));
}

TEST(UTF8, UnpairedSurrogatesBecomeReplacementCharacters)
{
    // A high surrogate never swallows a unit that is not its low surrogate, nor reads past the end.
    EXPECT_EQ(ToUTF8({0xD83D}), "\xEF\xBF\xBD");
    EXPECT_EQ(ToUTF8({0xD83D, 0x41}), "\xEF\xBF\xBD"
                                      "A");
    EXPECT_EQ(ToUTF8({0xD83D, 0xD83D, 0xDE00}), "\xEF\xBF\xBD\xF0\x9F\x98\x80");
    EXPECT_EQ(ToUTF8({0xDE00, 0x41}), "\xEF\xBF\xBD"
                                      "A");
}
TEST(UTF8, IntoArrayReplacesContent)
{
    dynamic_array<uint16_t> units;
    units.push_back(0x1234);
    EXPECT_TRUE(ConvertUTF8ToUTF16(core::string("a\xF0\x9F\x98\x80"), units));
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0], 'a');
    EXPECT_EQ(units[1], 0xD83D);
    EXPECT_EQ(units[2], 0xDE00);
    EXPECT_TRUE(ConvertUTF8ToUTF16(core::string(""), units));
    EXPECT_TRUE(units.empty());
}
} // namespace
