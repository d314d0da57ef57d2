/*
 * Checks how Tarvik strings, held as UTF-16 units, turn into UTF-8 and back, and what happens to
 * text that is broken in either form. Most tests walk a table of cases and use SCOPED_TRACE to
 * name the failing row. One test swaps in a counting scratch allocator to see when a conversion
 * needs a heap block. That allocator and its counters are shared state, so the test resets the
 * count before each conversion and takes the allocator out at the end. The rest compares, joins,
 * hashes and marshals strings.
 */
#include "Tarvik/String.h"

#include "Tarvik/Equality.h"
#include "Tarvik/Exception.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace Tarvik;

TEST(Strings, Utf8RoundTrips)
{
    struct Case
    {
        const char* what;
        std::string utf8;
        // Length in UTF-16 units, not bytes or characters.
        int32_t units;
    };
    const Case cases[] = {
        {"ascii", "Zorva", 5},
        {"two-byte", "\xC3\xA9t\xC3\xA9", 3},      // été
        {"three-byte", "\xE2\x82\xAC", 1},         // €
        {"surrogate pair", "\xF0\x9F\x98\x80", 2}, // 😀: two units, four bytes
        {"embedded NUL", std::string("a\0b", 3), 3},
        {"empty", "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The view carries its own length, so "a\0b" goes in as three bytes instead of ending at
        // its NUL.
        String* s = String::New(std::string_view(c.utf8));
        EXPECT_EQ(s->Length(), c.units);
        EXPECT_EQ(s->ToUtf8(), c.utf8);
    }
    // The cast picks the C string overload. A null C string gives a null String, while the text
    // view of a null String is empty.
    EXPECT_EQ(String::New(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(Utf8Text(nullptr).View(), "");
}

TEST(Strings, BrokenTextBecomesReplacementCharacters)
{
    struct Case
    {
        const char* what;
        std::u16string units;
        std::string utf8;
    };
    // A hex escape swallows every hex digit after it, and b is one. So a b that follows an escape
    // stands in a literal of its own or is added to a one-unit string.
    const Case cases[] = {
        {"lone high surrogate at the end", u"a\xD83D", "a\xEF\xBF\xBD"},
        {"lone low surrogate", std::u16string(1, u'\xDE00') + u"b",
         "\xEF\xBF\xBD"
         "b"},
        {"high surrogate before a letter", std::u16string(1, u'\xD83D') + u"b",
         "\xEF\xBF\xBD"
         "b"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        String* s = String::NewUtf16(c.units.data(), static_cast<int32_t>(c.units.size()));
        EXPECT_EQ(s->ToUtf8(), c.utf8);
    }
    struct Bytes
    {
        const char* what;
        std::string utf8;
        std::u16string expected;
    };
    // A cut-off but well-begun sequence gives one replacement: E2 82 at the end becomes a single
    // U+FFFD. Bytes that cannot belong together give one each: C0 never starts a sequence, and A0
    // may not follow ED, so those rows give two and three.
    const Bytes bytes[] = {
        {"stray continuation",
         "a\x80"
         "b",
         u"a\xFFFD"
         "b"},
        {"overlong", "\xC0\xAF", u"\xFFFD\xFFFD"},
        {"truncated at the end", "a\xE2\x82", u"a\xFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},
    };
    for (const Bytes& b : bytes)
    {
        SCOPED_TRACE(b.what);
        EXPECT_EQ(String::New(std::string_view(b.utf8))->View(), b.expected);
    }
}

namespace
{
int g_blocks = 0;
std::size_t g_lastSize = 0;
// Takes its memory from malloc because the test pairs it with std::free.
void* CountingAllocate(std::size_t bytes)
{
    ++g_blocks;
    g_lastSize = bytes;
    return std::malloc(bytes);
}
} // namespace

TEST(Strings, ShortTextConvertsWithoutAHeapBlock)
{
    SetScratchAllocator(&CountingAllocate, &std::free);
    struct Case
    {
        int32_t units;
        int blocks;
    };
    // The two sizes sit on either side of the limit: 499 units convert without a block, 500 are
    // the first to need one.
    for (Case c : {Case{499, 0}, Case{500, 1}})
    {
        SCOPED_TRACE(c.units);
        std::u16string text(static_cast<std::size_t>(c.units), u'\u00E9'); // two UTF-8 bytes each
        String* s = String::NewUtf16(text.data(), c.units);
        // Reset only after the string is made, so that the count covers ToUtf8 alone.
        g_blocks = 0;
        std::string utf8 = s->ToUtf8();
        EXPECT_EQ(g_blocks, c.blocks);
        EXPECT_EQ(utf8.size(), 2u * static_cast<std::size_t>(c.units));
        EXPECT_EQ(String::New(std::string_view(utf8))->View(), text);
        if (c.blocks == 1)
        {
            // The block is asked for before the real size is known: 2000 bytes for 500 units is
            // four per unit, though this text fills only 1000.
            EXPECT_EQ(g_lastSize, 2000u);
        }
    }
    // Takes the counting functions out again for later tests. The checks above are EXPECTs, which
    // do not leave the test, so a failed one still gets here.
    SetScratchAllocator(nullptr, nullptr);
}

TEST(Strings, ComparisonConcatenationAndMarshalling)
{
    EXPECT_TRUE(String::Equals(String::New("same"), String::New("same")));
    EXPECT_FALSE(String::Equals(String::New("same"), String::New("Same")));
    EXPECT_FALSE(String::Equals(String::New("a"), nullptr));
    EXPECT_EQ(String::New("ab")->GetHashCode(), String::New("ab")->GetHashCode());
    EXPECT_EQ(String::Concat(String::New("ab"), nullptr)->ToUtf8(), "ab");
    EXPECT_EQ(String::Concat(String::New("ab"), String::New("cd"))->ToUtf8(), "abcd");
    // Index 2 equals the length and is the first one out of range.
    EXPECT_THROW(String::New("ab")->At(2), ThrownException);

    char16_t withNul[] = {u'h', u'i', 0, u'x'};
    char* copy = StringToUtf8Alloc(String::NewUtf16(withNul, 4));
    EXPECT_STREQ(copy, "hi"); // up to the first NUL
    // The copy belongs to the caller, who hands it back through MarshalFree.
    MarshalFree(copy);
    EXPECT_EQ(StringToUtf8Alloc(nullptr), nullptr);
}

// A string's hash code is the FNV-1a hash of its UTF-16 units' bytes, low byte first, whichever units it holds.
TEST(Strings, HashCodesAreTheHashOfTheUnitsBytes)
{
    const char16_t* const cases[] = {
        u"",
        u"a",
        u"ElementView_3_417",
        u"caf\u00e9 \u00ff\u00a0",         // high byte zero, low byte past ASCII
        u"\u0416\u0100\u01ff",             // high bytes set
        u"\u4e2d\u6587 \uffff\u0001",      // CJK, the last unit, a control unit
        u"\U0001F600 mixed \u00e9\u0416z", // a surrogate pair among the others
    };
    for (const char16_t* units : cases)
    {
        // The length comes from the terminating NUL, so a row of this table cannot hold a NUL unit
        // itself.
        const std::u16string text(units);
        String* s = String::NewUtf16(text.data(), static_cast<int32_t>(text.size()));
        // HashBytes reads the units as they lie in memory, two bytes each, which is low byte first
        // on a little-endian machine.
        EXPECT_EQ(s->GetHashCode(), detail::HashBytes(text.data(), sizeof(char16_t) * text.size()))
            << text.size() << " units";
    }
    // Equal texts hash alike, whatever made them.
    EXPECT_EQ(String::New("ElementView_1_2")->GetHashCode(),
              String::Concat(String::New("ElementView_"), String::New("1_2"))->GetHashCode());
}
