/*
 * Fixes the exact behaviour of the string helpers: comparison, searching, number parsing, bounded
 * formatting, and the functions that build or split core::string values. Most tests loop over a
 * table of inputs and expected results, and print the input on failure so that the row can be
 * found. The rows concentrate on edges such as empty text, embedded NULs, cut output and the
 * values at which a result changes its form.
 */
#include "Runtime/Utilities/Word.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Reduces a comparison result to -1, 0 or 1, so the tables rely on its sign and not on its size.
int Sign(int v)
{
    return (v > 0) - (v < 0);
}

TEST(Word, Comparisons)
{
    struct Case
    {
        const char* a;
        const char* b;
        int cmp, icmp;
    };
    // The two '[' rows show that case is folded to lower case: '[' is 0x5B, above 'A' (0x41) but
    // below 'a' (0x61), so ignoring case turns the order against "A" round.
    const Case cases[] = {
        {"abc", "abc", 0, 0},  {"abc", "ABC", 1, 0}, {"abc", "abd", -1, -1},
        {"ab", "abc", -1, -1}, {"", "", 0, 0},       {"\xE9", "a", 1, 1}, // high bytes compare unsigned
        {"[", "a", -1, -1},    {"[", "A", 1, -1},                         // '[' lies between 'Z' and 'a'
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Sign(StrCmp(c.a, c.b)), c.cmp) << c.a << " " << c.b;
        EXPECT_EQ(Sign(StrICmp(c.a, c.b)), c.icmp) << c.a << " " << c.b;
    }
    EXPECT_EQ(StrNCmp("abcX", "abcY", 3), 0);
    EXPECT_LT(StrNCmp("abcX", "abcY", 4), 0);
    EXPECT_EQ(StrNCmp("ab\0X", "ab\0Y", 4), 0); // stops after a NUL
    EXPECT_EQ(StrNICmp("ABCx", "abcy", 3), 0);
    EXPECT_NE(StrNICmp("ABCx", "abcy", 4), 0);
}

TEST(Word, PrefixesAndSuffixes)
{
    EXPECT_TRUE(BeginsWith("hello", ""));
    EXPECT_TRUE(BeginsWith("hello", "he"));
    EXPECT_FALSE(BeginsWith("he", "hello"));
    EXPECT_FALSE(BeginsWith("hello", "HE"));
    EXPECT_TRUE(BeginsWithCaseInsensitive("hello", "HE"));
    // Lengths are passed explicitly for both the text and the suffix.
    EXPECT_TRUE(EndsWith("file.png", 8, ".png", 4));
    EXPECT_FALSE(EndsWith("png", 3, ".png", 4));
    EXPECT_FALSE(EndsWith("file.PNG", 8, ".png", 4));
    EXPECT_TRUE(EndsWithCaseInsensitive("file.PNG", 8, ".png", 4));
    EXPECT_TRUE(EndsWith("x", 1, "", 0));
}

TEST(Word, FindInBoundedString)
{
    const char* text = "abcabcd";
    // An empty needle matches at the very start.
    EXPECT_EQ(FindInBoundedString(text, "", 3), text);
    EXPECT_EQ(FindInBoundedString(text, "bc", 7), text + 1);
    // The partial match at offset 0 fails on its fourth character, and the search must still find
    // the one at offset 3.
    EXPECT_EQ(FindInBoundedString(text, "abcd", 7), text + 3);
    EXPECT_EQ(FindInBoundedString(text, "abcd", 6), nullptr); // must fit inside the bound
    EXPECT_EQ(FindInBoundedString(text, "abcabcdx", 7), nullptr);
    EXPECT_EQ(FindInBoundedString("ab\0cd", "cd", 5), nullptr); // the search stops at a NUL
}

TEST(Word, ClassifiesText)
{
    struct Case
    {
        const char* text;
        bool url;
        bool number;
    };
    // A number here is an optional sign and digits with at most one separator, which may be a dot
    // or a comma. The separator may come first or last, but a sign without digits, a second
    // separator or a leading blank rules the text out.
    const Case cases[] = {
        {"file://x", true, false}, {"c2://x", false, false}, {":///", false, false}, {"http:/x", false, false},
        {"-1,5", false, true},     {"1.2.3", false, false},  {"+", false, false},    {"1-", false, false},
        {"", false, false},        {"+12.", false, true},    {"1.,2", false, false}, {".5", false, true},
        {"--1", false, false},     {" 1", false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(HasURLScheme(c.text), c.url) << c.text;
        EXPECT_EQ(IsNumber(c.text), c.number) << c.text;
    }
}

TEST(Word, IntegerConversions)
{
    struct Case
    {
        const char* text;
        int asInt;
        uint32_t asUInt32;
        int64_t asInt64;
    };
    // Leading blanks and one sign are accepted, and reading stops at the first character that is
    // no digit. Text without digits gives 0, and so does a negative number read as unsigned.
    // 4294967297 is 2^32 + 1, which leaves 1 in 32 bits.
    const Case cases[] = {
        {"  -42abc", -42, 0, -42}, {"+", 0, 0, 0}, {"-5", -5, 0, -5},
        {" \t\r\n", 0, 0, 0},      {"", 0, 0, 0},  {"4294967297", 1, 1, 4294967297LL}, // wraps in 32 bits
        {"+17 3", 17, 17, 17},
    };
    for (const Case& c : cases)
    {
        const size_t n = std::strlen(c.text);
        EXPECT_EQ(StringToInt(c.text, n), c.asInt) << c.text;
        EXPECT_EQ(StringToUInt32(c.text, n), c.asUInt32) << c.text;
        EXPECT_EQ(StringToInt64(c.text, n), c.asInt64) << c.text;
    }
    // The largest 64-bit value, 2^64 - 1, must come through without loss.
    EXPECT_EQ(StringToUInt64("18446744073709551615", 20), 18446744073709551615ULL);
    EXPECT_EQ(StringToInt("123", 2), 12); // the view ends early
}

TEST(Word, StringToFloat)
{
    struct Case
    {
        const char* text;
        float value;
        int consumed;
    };
    // Unlike the integer readers, this one does not skip leading blanks, so " 1" consumes nothing.
    // Exponents are not read either: "7e3" stops after the 7.
    const Case cases[] = {
        {"-1.25", -1.25f, 5}, {"3.", 3.0f, 2}, {"abc", 0.0f, 0}, {".5x", 0.5f, 2}, {"7e3", 7.0f, 1}, {" 1", 0.0f, 0},
    };
    for (const Case& c : cases)
    {
        // Starts at -1 so that an expected count of 0 proves the function wrote it.
        int consumed = -1;
        EXPECT_FLOAT_EQ(StringToFloat(c.text, &consumed), c.value) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
    EXPECT_FLOAT_EQ(StringToFloat("2.5"), 2.5f);
}

TEST(Word, BoundedFormattingAndCopy)
{
    char buffer[8];
    EXPECT_EQ(SNPrintF(buffer, sizeof(buffer), "%d", 123), 3);
    EXPECT_STREQ(buffer, "123");
    // On overflow the result is the buffer size, 8, and not the 10 characters the full text needs
    // as with the standard snprintf. Seven characters and the terminator remain.
    EXPECT_EQ(SNPrintF(buffer, sizeof(buffer), "%s", "0123456789"), 8);
    EXPECT_STREQ(buffer, "0123456");

    char small[4];
    // Two limits apply: the size of the destination, terminator included, and the number of source
    // characters. Here the first one cuts, in the next call the second.
    StrCpyTruncate(small, "abcdef", sizeof(small), 6);
    EXPECT_STREQ(small, "abc");
    StrCpyTruncate(small, "xyzw", sizeof(small), 2);
    EXPECT_STREQ(small, "xy");
}
} // namespace

namespace
{
// Converts to standard types so that whole lists can be compared in one expectation; sizes are
// passed on, so the text is not cut at a NUL.
std::vector<std::string> ToStd(const dynamic_array<core::string>& parts)
{
    std::vector<std::string> result;
    for (const core::string& part : parts)
        result.emplace_back(part.c_str(), part.size());
    return result;
}

TEST(WordStrings, NumbersToText)
{
    EXPECT_STREQ(IntToString(-12).c_str(), "-12");
    EXPECT_STREQ(UnsignedIntToString(4000000000u).c_str(), "4000000000");
    EXPECT_STREQ(Int64ToString(-9000000000LL).c_str(), "-9000000000");
    EXPECT_STREQ(UInt64ToString(18446744073709551615ULL).c_str(), "18446744073709551615");
    EXPECT_STREQ(FloatToString(1.5f).c_str(), "1.500000");
}

TEST(WordStrings, FormatCutsLongOutput)
{
    // Far longer than the limit: 10239 characters survive, which is 10 * 1024 - 1.
    const std::string longText(20000, 'x');
    const core::string result = Format("%s", longText.c_str());
    EXPECT_EQ(result.size(), 10239u);
    EXPECT_STREQ(Format("%d-%s", 7, "a").c_str(), "7-a");
}

TEST(WordStrings, FormatBytes)
{
    struct Case
    {
        int64_t count;
        const char* text;
    };
    // The unit changes at half of the next larger one: 512 bytes already read as 0.5 KB, and
    // 524288 (512 * 1024) as 0.5 MB. One byte less stays in the smaller unit and rounds up to
    // 512.0. GB values carry two decimals, and a negative count has no size to show.
    const Case cases[] = {
        {511, "511 B"},          {512, "0.5 KB"},         {524287, "512.0 KB"},
        {524288, "0.5 MB"},      {536870911, "512.0 MB"}, {536870912, "0.50 GB"},
        {1610612736, "1.50 GB"}, {-1, "Unknown"},         {0, "0 B"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(FormatBytes(c.count).c_str(), c.text) << c.count;
}

TEST(WordStrings, FormatPlaceholders)
{
    // The null pointer ends the argument list. A placeholder without an argument stays in the
    // text.
    EXPECT_STREQ(FormatPlaceholders("a{0}b{1}c", "X", nullptr).c_str(), "aXb{1}c");
    EXPECT_STREQ(FormatPlaceholders("a{{b", nullptr).c_str(), "a{{b"); // no arguments: unchanged
    // Doubled braces stand for one literal brace, so this reads as "{", the argument and "}".
    EXPECT_STREQ(FormatPlaceholders("{{{0}}}", "v", nullptr).c_str(), "{v}");
    // Only the first digit selects the argument: {12} takes argument 1, and whatever follows the
    // digit up to the closing brace is ignored.
    EXPECT_STREQ(FormatPlaceholders("{0:x}|{12}", "A", "B", nullptr).c_str(), "A|B");
    // A brace with no digit after it is dropped together with its content, and so is a lone one at
    // the end.
    EXPECT_STREQ(FormatPlaceholders("{x}y{", "A", nullptr).c_str(), "y");
    // The unclosed placeholder has no argument 5 and is written back with its closing brace added.
    EXPECT_STREQ(FormatPlaceholders("{5", "A", nullptr).c_str(), "{5}");
    EXPECT_STREQ(FormatPlaceholders("} {1} {0}", "A", "B", nullptr).c_str(), "} B A");
    // At most ten arguments are taken.
    EXPECT_STREQ(FormatPlaceholders("{9}", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", nullptr).c_str(),
                 "9");
}

TEST(WordStrings, ConcatAndJoin)
{
    EXPECT_STREQ(StringConcatCStrings("ab", "cd").c_str(), "abcd");
    EXPECT_STREQ(StringConcat(core::string("ab"), "cd").c_str(), "abcd");

    // Given a label of its own, to show that the joined string takes over the label of the left
    // operand.
    const core::string a("left", kMemTempAlloc);
    const core::string empty;
    const core::string joined = JoinWithSeparator(a, ", ", core::string("right"));
    EXPECT_STREQ(joined.c_str(), "left, right");
    EXPECT_EQ(joined.get_memory_label(), kMemTempAlloc);
    // With one side empty the separator is left out as well.
    EXPECT_STREQ(JoinWithSeparator(empty, ", ", a).c_str(), "left");
    EXPECT_STREQ(JoinWithSeparator(a, ", ", empty).c_str(), "left");

    dynamic_array<core::string> list;
    EXPECT_STREQ(JoinStrings(",", list).c_str(), "");
    list.push_back(core::string("x"));
    EXPECT_STREQ(JoinStrings(",", list).c_str(), "x");
    list.push_back(core::string(std::string(600, 'y').c_str())); // spans builder chunks
    list.push_back(core::string("z"));
    EXPECT_EQ(std::string(JoinStrings(", ", list).c_str()), "x, " + std::string(600, 'y') + ", z");
}

TEST(WordStrings, TrimAndFindLastNotOf)
{
    EXPECT_STREQ(Trim(core::string("xxhixx"), "x").c_str(), "hi");
    EXPECT_STREQ(Trim(core::string("xxx"), "x").c_str(), "");
    EXPECT_STREQ(Trim(core::string(""), "x").c_str(), "");
    // An empty set of characters trims nothing; without a set, blanks, tabs and line ends are
    // removed.
    EXPECT_STREQ(Trim(core::string("xhix"), "").c_str(), "xhix");
    EXPECT_STREQ(Trim(core::string(" \t hi there\r\n")).c_str(), "hi there");

    const core::string text("ab  ");
    EXPECT_EQ(FindLastNotOf(text, " "), 1u);
    // The third argument is where the backward search begins, so from index 0 only the 'a' is
    // looked at.
    EXPECT_EQ(FindLastNotOf(text, " ", 0), 0u);
    EXPECT_EQ(FindLastNotOf(core::string("   "), " "), core::string::npos);
    EXPECT_EQ(FindLastNotOf(core::string(""), " "), core::string::npos);
}

TEST(WordStrings, SplitString)
{
    using Parts = std::vector<std::string>;
    struct Case
    {
        const char* text;
        size_t maxParts;
        Parts parts;
    };
    // Empty parts are dropped and 0 means no limit. With a limit, the last part is the unsplit
    // rest: after "a" one separator is consumed, and "/b/c" keeps its leading slash. A limit of 1
    // therefore returns the text as it is, yet an empty rest adds no part, as "a/" shows.
    const Case cases[] = {
        {"/a//b/c", 0, {"a", "b", "c"}},
        {"/a//b/c", 2, {"a", "/b/c"}},
        {"/a//b/c", 1, {"/a//b/c"}},
        {"a/b", 5, {"a", "b"}},
        {"a/", 2, {"a"}},
        {"///", 0, {}},
        {"", 1, {}},
    };
    for (const Case& c : cases)
    {
        dynamic_array<core::string> parts;
        SplitString(core::string(c.text), '/', parts, c.maxParts);
        EXPECT_EQ(ToStd(parts), c.parts) << c.text << " " << c.maxParts;
    }
}

TEST(WordStrings, ReplaceString)
{
    struct Case
    {
        const char* text;
        const char* find;
        const char* replacement;
        size_t start;
        const char* result;
    };
    // Matches are taken from left to right without overlap, so "aaaa" holds "aa" twice. Inserted
    // text is not searched again, otherwise replacing "b" by "bbb" would never end. An empty
    // search text or a start past the end changes nothing, and matches before the start stay.
    const Case cases[] = {
        {"a.b.c", ".", "/", 0, "a/b/c"}, {"a.b.c", ".", "/", 2, "a.b/c"}, {"aXXbXX", "XX", "YY", 0, "aYYbYY"},
        {"aaaa", "aa", "b", 0, "bb"},    {"abcabc", "bc", "", 0, "aa"},   {"abcabc", "abc", "xy", 1, "abcxy"},
        {"abc", "", "z", 0, "abc"},      {"abc", "b", "bbb", 0, "abbbc"}, {"abc", "c", "d", 10, "abc"},
    };
    for (const Case& c : cases)
    {
        core::string text(c.text);
        ReplaceString(text, core::string(c.find), core::string(c.replacement), c.start);
        EXPECT_STREQ(text.c_str(), c.result) << c.text << " " << c.find;
    }
}
} // namespace
