#include "Runtime/Utilities/Word.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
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
    EXPECT_TRUE(EndsWith("file.png", 8, ".png", 4));
    EXPECT_FALSE(EndsWith("png", 3, ".png", 4));
    EXPECT_FALSE(EndsWith("file.PNG", 8, ".png", 4));
    EXPECT_TRUE(EndsWithCaseInsensitive("file.PNG", 8, ".png", 4));
    EXPECT_TRUE(EndsWith("x", 1, "", 0));
}

TEST(Word, FindInBoundedString)
{
    const char* text = "abcabcd";
    EXPECT_EQ(FindInBoundedString(text, "", 3), text);
    EXPECT_EQ(FindInBoundedString(text, "bc", 7), text + 1);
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
    const Case cases[] = {
        {"-1.25", -1.25f, 5}, {"3.", 3.0f, 2}, {"abc", 0.0f, 0}, {".5x", 0.5f, 2}, {"7e3", 7.0f, 1}, {" 1", 0.0f, 0},
    };
    for (const Case& c : cases)
    {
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
    EXPECT_EQ(SNPrintF(buffer, sizeof(buffer), "%s", "0123456789"), 8);
    EXPECT_STREQ(buffer, "0123456");

    char small[4];
    StrCpyTruncate(small, "abcdef", sizeof(small), 6);
    EXPECT_STREQ(small, "abc");
    StrCpyTruncate(small, "xyzw", sizeof(small), 2);
    EXPECT_STREQ(small, "xy");
}
} // namespace
