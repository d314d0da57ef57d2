/*
 * Checks that UTF-8 and UTF-16 convert into each other exactly and that malformed input turns into
 * U+FFFD in a fixed way. ToUTF16 and ToUTF8 wrap the raw-pointer converters with buffers large
 * enough for the worst case. The malformed cases run the same bytes through the engine converter,
 * the typed-text function and the script string functions, and expect identical units from all
 * three.
 */
#include "Runtime/Utilities/UTF8.h"

#include "Platform/iOS/TextInput.h"

#include "Tarvik/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<uint16_t> ToUTF16(const std::string& text)
{
    // A byte of UTF-8 never yields more than one unit. The extra element keeps the vector from
    // being empty when the text is.
    std::vector<uint16_t> out(text.size() + 1);
    size_t n = 0;
    EXPECT_TRUE(ConvertUTF8ToUTF16(text.data(), text.size(), out.data(), n));
    out.resize(n);
    return out;
}

std::string ToUTF8(const std::vector<uint16_t>& units)
{
    // Three bytes per unit are enough: a single unit needs at most three, and a surrogate pair
    // needs four for its two units.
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
    // U+1F600 shows the pair arithmetic: (0x1F600 >> 10) + 0xD7C0 is 0xD83D, and the low ten bits
    // 0x200 joined with 0xDC00 give 0xDE00.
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

// One strict decoder behind every entry point: the engine's converter, the script strings and the shell's typed
// text. A bad or cut sequence gives U+FFFD and never swallows the byte that ends it.
TEST(UTF8, IllFormedInputBecomesReplacementCharactersAndKeepsTheNextByte)
{
    using Units = std::vector<uint16_t>;
    const uint16_t R = 0xFFFD;
    struct Case
    {
        const char* what;
        std::string utf8;
        Units utf16;
    };
    // The number of replacements matters too. E2 82 is a proper start of a sequence and collapses
    // into one U+FFFD, while C0 can start nothing, so it and the byte after it get one each.
    const Case cases[] = {
        {"a cut sequence keeps the tag after it", "a\xE2\x82<b>", {'a', R, '<', 'b', '>'}},
        {"an overlong '<' is no '<'", "\xC0\xBC", {R, R}},
        {"an encoded surrogate", "\xED\xA0\x80", {R, R, R}},
        {"a four-byte emoji", "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {"a stray continuation byte", "\x80z", {R, 'z'}},
        {"a continuation byte of the wrong kind", "\xC3\x29", {R, 0x29}},
        {"cut at the end", "x\xF0\x9F", {'x', R}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"a byte that starts nothing", "\xFF<", {R, '<'}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ToUTF16(c.utf8), c.utf16) << c.what;
        const std::u16string typed = ios::Utf16FromUtf8(c.utf8.c_str());
        EXPECT_EQ(Units(typed.begin(), typed.end()), c.utf16) << c.what << ": typed text";
        // The script functions work in two steps: the length call sizes the string, then the
        // conversion fills it.
        std::u16string script(Tarvik::Utf8ToUtf16Length(c.utf8.data(), c.utf8.size()), u'\0');
        Tarvik::Utf8ToUtf16(c.utf8.data(), c.utf8.size(), script.data());
        EXPECT_EQ(Units(script.begin(), script.end()), c.utf16) << c.what << ": script strings";
    }
    // The emoji goes back to its four bytes.
    EXPECT_EQ(ToUTF8({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80");
    EXPECT_EQ(ios::Utf8FromUtf16(u"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST(UTF8, UnpairedSurrogatesBecomeReplacementCharacters)
{
    // A high surrogate never swallows a unit that is not its low surrogate, nor reads past the end.
    EXPECT_EQ(ToUTF8({0xD83D}), "\xEF\xBF\xBD");
    EXPECT_EQ(ToUTF8({0xD83D, 0x41}), "\xEF\xBF\xBD"
                                      "A");
    // The first high surrogate is followed by another high one and is replaced alone; the second
    // still finds its partner.
    EXPECT_EQ(ToUTF8({0xD83D, 0xD83D, 0xDE00}), "\xEF\xBF\xBD\xF0\x9F\x98\x80");
    EXPECT_EQ(ToUTF8({0xDE00, 0x41}), "\xEF\xBF\xBD"
                                      "A");
}
TEST(UTF8, IntoArrayReplacesContent)
{
    dynamic_array<uint16_t> units;
    // A leftover unit that must be gone after the conversion, which replaces the content instead
    // of appending.
    units.push_back(0x1234);
    // Five bytes become three units, so the array has to shrink to what was really written.
    EXPECT_TRUE(ConvertUTF8ToUTF16(core::string("a\xF0\x9F\x98\x80"), units));
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0], 'a');
    EXPECT_EQ(units[1], 0xD83D);
    EXPECT_EQ(units[2], 0xDE00);
    EXPECT_TRUE(ConvertUTF8ToUTF16(core::string(""), units));
    EXPECT_TRUE(units.empty());
}
} // namespace
