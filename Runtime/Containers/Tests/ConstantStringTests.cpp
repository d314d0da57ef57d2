/*
 * Checks the common string block, its lookup table and the string value built on them. The block
 * tests pin offsets and the table's exact-match rule, on which the value tests then rely to tell
 * common from heap text. Sharing is observed through pointer equality and reference counts, and
 * leaks through the memory manager's total before and after an inner scope. That scope matters:
 * the strings must be destroyed before the second reading.
 */
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Containers/CommonStringTable.h"
#include "Runtime/Containers/CommonStrings.h"
#include "Runtime/Containers/ConstantString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
TEST(CommonStrings, BlockHoldsNamesAtFixedOffsets)
{
    struct Case
    {
        size_t offset;
        const char* name;
    };
    const Case cases[] = {{0, "AABB"},        {172, "GameObject"},   {427, "m_Name"},    {548, "PPtr<Component>"},
                          {884, "Transform"}, {934, "unsigned int"}, {1042, "Gradient"}, {1138, "m_PrefabAsset"},
                          {1152, ""}};
    for (const Case& c : cases)
        EXPECT_STREQ(kCommonStringBuffer + c.offset, c.name) << c.offset;

    int count = 0;
    for (const char* p = kCommonStringBuffer; p < kCommonStringBuffer + kCommonStringBufferSize;
         p += std::strlen(p) + 1)
        ++count;
    // The total includes the empty string that closes the block.
    EXPECT_EQ(count, 108);
}

TEST(CommonStringTable, FindsEveryCommonString)
{
    const CommonStringTable& table = CommonStringTable::Get();
    for (const char* p = kCommonStringBuffer; p < kCommonStringBuffer + kCommonStringBufferSize;
         p += std::strlen(p) + 1)
    {
        // A copy at another address forces a real hash lookup, not the shortcut for pointers into
        // the block.
        const std::string copy(p);
        EXPECT_EQ(table.Find(copy.c_str()), p) << copy;
    }
    EXPECT_EQ(table.Find(kCommonStringBuffer + 884), kCommonStringBuffer + 884);
    EXPECT_EQ(table.Find(nullptr), nullptr);
    EXPECT_EQ(table.Find("Transforms"), nullptr);
    EXPECT_EQ(table.Find("transform"), nullptr);
    // Only the first 9 characters count, which spell "Transform"; the 5 characters of "Trans"
    // match no whole entry.
    EXPECT_EQ(table.Find("Transformer", 9), kCommonStringBuffer + 884);
    EXPECT_EQ(table.Find("Trans", 5), nullptr);
    // A shorter view of a block string is not that string.
    EXPECT_EQ(table.Find(kCommonStringBuffer + 884, 5), nullptr);
    EXPECT_EQ(table.Find(kCommonStringBuffer + 884, 9), kCommonStringBuffer + 884);
}

TEST(ConstantString, PrefixOfCommonNameIsItsOwnCopy)
{
    ConstantString name;
    // The source lies in the block, but no entry is "Trans", so the value must allocate its own
    // terminated copy.
    name.assign(kCommonStringBuffer + 884, 5, kMemString);
    EXPECT_STREQ(name.c_str(), "Trans");
    EXPECT_FALSE(name.IsCommon());
    EXPECT_EQ(name.GetRefCount(), 1);
}

TEST(ConstantString, CommonNamesCostNothing)
{
    const size_t before = GetMemoryManager().GetTotalUsedBytes();
    {
        ConstantString name("Transform", kMemString);
        EXPECT_EQ(name.c_str(), kCommonStringBuffer + 884);
        EXPECT_TRUE(name.IsCommon());
        // Common text has no header, so its count reads 0 however many values point at it.
        EXPECT_EQ(name.GetRefCount(), 0);
        ConstantString copy(name);
        EXPECT_EQ(copy.c_str(), name.c_str());
    }
    EXPECT_EQ(GetMemoryManager().GetTotalUsedBytes(), before);
}

TEST(ConstantString, UncommonNameIsOneSharedCopy)
{
    const size_t before = GetMemoryManager().GetTotalUsedBytes();
    {
        ConstantString a("Player Ship", kMemString);
        EXPECT_FALSE(a.IsCommon());
        EXPECT_EQ(a.GetRefCount(), 1);
        ConstantString b(a);
        ConstantString c;
        c = b;
        // One reference each for a, b and c; the empty text c held before was common and had
        // nothing to release.
        EXPECT_EQ(a.GetRefCount(), 3);
        EXPECT_EQ(a.c_str(), c.c_str());
        EXPECT_STREQ(c.c_str(), "Player Ship");
        EXPECT_GT(GetMemoryManager().GetTotalUsedBytes(), before);
        // Release leaves null, not empty text, and takes the count from 3 to 2 while a and c keep
        // the copy alive.
        b.Release();
        EXPECT_TRUE(b.IsNull());
        EXPECT_EQ(a.GetRefCount(), 2);
    }
    EXPECT_EQ(GetMemoryManager().GetTotalUsedBytes(), before);
}

TEST(ConstantString, ResetHoldsEmptyText)
{
    ConstantString name("Something", kMemString);
    name.Reset();
    EXPECT_FALSE(name.IsNull());
    // Pointer equality shows that Reset went back to the block's empty string and did not allocate
    // one.
    EXPECT_EQ(name.c_str(), kCommonStringBuffer + kCommonStringEmpty);
    EXPECT_TRUE(ConstantString().empty());
    EXPECT_EQ(ConstantString().c_str(), kCommonStringBuffer + kCommonStringEmpty);
}

TEST(ConstantString, AssigningOwnTextKeepsIt)
{
    ConstantString name("Only Reference", kMemString);
    ConstantString& same = name;
    // The count goes 1, 2, 1 because operator= adds before it drops; the reverse would free the
    // text while still in use.
    name = same;
    EXPECT_STREQ(name.c_str(), "Only Reference");
    EXPECT_EQ(name.GetRefCount(), 1);

    // Same pointer and same length, so assign returns early and keeps the copy.
    name.assign(name.c_str(), kMemString);
    EXPECT_STREQ(name.c_str(), "Only Reference");

    // Part of its own text: copied before the old text goes.
    name.assign(name.c_str() + 5, 3, kMemString);
    EXPECT_STREQ(name.c_str(), "Ref");
    EXPECT_EQ(name.GetRefCount(), 1);
}

TEST(ConstantString, CopiesAndReleasesAcrossThreads)
{
    const size_t before = GetMemoryManager().GetTotalUsedBytes();
    {
        ConstantString shared("Shared Between Threads", kMemString);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
        {
            threads.emplace_back(
                [&shared]
                {
                    for (int i = 0; i < 1000; ++i)
                    {
                        // Each pass takes two references and drops both at the end of its scope,
                        // so the four threads make 8000 matched pairs on one counter.
                        ConstantString copy(shared);
                        ConstantString other;
                        other = copy;
                    }
                });
        }
        // Join before reading the count and before shared goes out of scope, since the threads
        // hold it by reference.
        for (std::thread& thread : threads)
            thread.join();
        // A lost update would leave a count other than 1, or free the text too early.
        EXPECT_EQ(shared.GetRefCount(), 1);
    }
    EXPECT_EQ(GetMemoryManager().GetTotalUsedBytes(), before);
}

TEST(ConstantString, Comparisons)
{
    const ConstantString a("abc", kMemString);
    // A second heap copy under another label, so equality with a has to come from the characters,
    // not the pointer.
    const ConstantString b("abc", kMemTempJobAsync);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == "abc");
    EXPECT_FALSE(a == "abd");
}
} // namespace
