/*
 * Checks core::string in its three storage forms: inline, owned block and borrowed text. Memory
 * use is observed through the allocator behind kMemTexture: tests read its used bytes first and
 * expect the same figure once the strings have let go of their blocks. The others cover growth,
 * sources that overlap the string itself, searching and which label a result carries.
 */
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
BaseAllocator* Gfx()
{
    return GetMemoryManager().GetAllocator(kMemTexture);
}

TEST(CoreString, FifteenCharactersStayInlineSixteenGoToTheHeapUnderTheLabel)
{
    size_t before = Gfx()->GetUsedBytes();
    core::string s(kMemTexture);
    s.assign("0123456789abcde");
    EXPECT_TRUE(s.is_inline());
    EXPECT_EQ(15u, s.capacity());
    EXPECT_EQ(before, Gfx()->GetUsedBytes());

    s.assign("0123456789abcdef");
    EXPECT_TRUE(s.owns_data());
    EXPECT_TRUE(Gfx()->Contains(s.data()));
    // 16 characters and the terminating NUL.
    EXPECT_EQ(17u, Gfx()->GetAllocationSize(s.data()));
    EXPECT_EQ(16u, s.capacity());
    EXPECT_STREQ("0123456789abcdef", s.c_str());

    // Shrinking the capacity below 16 brings the text back inline and frees the block.
    s.assign("short");
    // Assigning a short text alone keeps the block; reallocate is what moves it inline, as 5 is
    // within the inline capacity of 15.
    s.reallocate(5);
    EXPECT_TRUE(s.is_inline());
    EXPECT_STREQ("short", s.c_str());
    EXPECT_EQ(before, Gfx()->GetUsedBytes());

    // Without a label argument the string goes under kMemString.
    EXPECT_EQ(kMemString, core::string("text").get_memory_label());
}

TEST(CoreString, AppendsDoubleTheCapacityAndAssignmentsTakeExactly)
{
    core::string s;
    std::string seen;
    size_t last = 0;
    for (int i = 0; i < 100; ++i)
    {
        s.push_back('x');
        // Notes the capacity only when it changes, so the list shows each growth step once; 100
        // characters stop within 120.
        if (s.capacity() != last)
            seen += std::to_string(last = s.capacity()) + " ";
    }
    EXPECT_EQ("15 30 60 120 ", seen);

    core::string t;
    t.assign(std::string(40, 'a').c_str());
    EXPECT_EQ(40u, t.capacity());
    t.append("bcd", 3);
    // The exact 40 cannot hold 43 characters, so it doubles.
    EXPECT_EQ(80u, t.capacity());
    EXPECT_EQ(43u, t.size());
}

TEST(CoreString, SourcesInsideTheOwnBufferAreHandled)
{
    core::string s("the quick brown fox jumps");
    const char* before = s.data();
    // Source characters 4 to 8 and destination 0 to 4 share index 4, so the copy must cope with
    // overlap, and the text stays in the same buffer.
    s.assign(s.data() + 4, 5);
    EXPECT_EQ(before, s.data());
    EXPECT_STREQ("quick", s.c_str());

    core::string t("abcdefghijklmnop");
    // Growing past 16 characters can replace the block that the source points into, so the old
    // text must stay readable until it has been copied.
    t.append(t.data() + 2, 3);
    EXPECT_STREQ("abcdefghijklmnopcde", t.c_str());
    t.append(t);
    EXPECT_STREQ("abcdefghijklmnopcdeabcdefghijklmnopcde", t.c_str());
}

TEST(CoreString, BorrowedTextIsSharedNeverWrittenAndNeverFreed)
{
    char text[] = "borrowed text that is long enough";
    // The inner scope below destroys the strings before the used bytes are compared again.
    size_t before = Gfx()->GetUsedBytes();
    {
        core::string borrowed(kMemTexture);
        borrowed.assign_external(text, strlen(text));
        EXPECT_TRUE(borrowed.is_borrowed());
        core::string copy(borrowed);
        EXPECT_EQ(text, copy.data());
        core::string assigned(kMemTexture);
        assigned = borrowed;
        EXPECT_EQ(text, assigned.data());

        // Asking for writable data makes the string take its own copy first; the other sharers
        // keep pointing at the original.
        char* writable = copy.data_mutable();
        EXPECT_NE(text, writable);
        writable[0] = 'B';
        EXPECT_STREQ("Borrowed text that is long enough", copy.c_str());
        EXPECT_STREQ("borrowed text that is long enough", text);

        // Cutting at 8 needs a NUL after the eighth character, which must go into a copy and not
        // over the space in the borrowed text.
        borrowed.resize(8);
        EXPECT_STREQ("borrowed", borrowed.c_str());
        EXPECT_STREQ("borrowed text that is long enough", text);
        assigned.assign("new");
        EXPECT_STREQ("borrowed text that is long enough", text);
    }
    EXPECT_EQ(before, Gfx()->GetUsedBytes());
}

TEST(CoreString, ComparisonsAndSearches)
{
    core::string abc("abc");
    EXPECT_TRUE(abc.EqualsCString("abc"));
    EXPECT_FALSE(abc.EqualsCString("ab"));
    EXPECT_FALSE(abc.EqualsCString("abcd"));
    // The size is 3 with a NUL inside, so a comparison that stopped at the first NUL would wrongly
    // find it equal to "ab".
    core::string withNul("ab\0", 3, kMemString);
    EXPECT_FALSE(withNul.EqualsCString("ab"));
    EXPECT_TRUE(core::string("ab") < core::string("abc"));
    EXPECT_TRUE(core::string("abc") < core::string("abd"));

    core::string text("xaxaxa");
    struct Case
    {
        const char* needle;
        size_t position;
        size_t find, rfind;
    };
    // find gives the first match starting at or after the position, rfind the last one starting at
    // or before it. For "a" from 2 in "xaxaxa" these are 3 and 1. The last needle is one character
    // longer than the text.
    const Case cases[] = {
        {"", 3, 3, 3},
        {"a", 0, 1, core::string::npos},
        {"a", 2, 3, 1},
        {"a", core::string::npos, core::string::npos, 5},
        {"xa", 1, 2, 0},
        {"q", 0, core::string::npos, core::string::npos},
        {"xaxaxax", 0, core::string::npos, core::string::npos},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.find, text.find(c.needle, c.position)) << c.needle << " " << c.position;
        EXPECT_EQ(c.rfind, text.rfind(c.needle, c.position)) << c.needle << " " << c.position;
    }
    // With no position given, the empty needle matches at the very end, index 6.
    EXPECT_EQ(6u, text.rfind(""));
}

TEST(CoreString, ConcatenationKeepsTheLeftLabel)
{
    core::string left("left part ", kMemTexture);
    core::string right("and the right part", kMemBaseObject);
    core::string both = core::string::Concat(left, right);
    EXPECT_STREQ("left part and the right part", both.c_str());
    EXPECT_EQ(kMemTexture, both.get_memory_label());
    // A plain literal on the left has no label, so the result takes the one of the right string.
    EXPECT_EQ(kMemBaseObject, ("x" + right).get_memory_label());
    EXPECT_STREQ("left part !", (left + "!").c_str());

    core::string range(kMemTexture);
    const char* source = "ranged";
    // InitFromRange also replaces the label the string was constructed with.
    range.InitFromRange(source, source + 6, kMemBaseObject);
    EXPECT_STREQ("ranged", range.c_str());
    EXPECT_EQ(kMemBaseObject, range.get_memory_label());
    EXPECT_EQ("ranged", std::string(range.substr(0).c_str()));
    EXPECT_EQ("nge", std::string(range.substr(2, 3).c_str()));
}
} // namespace
