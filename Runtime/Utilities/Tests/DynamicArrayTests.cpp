/*
 * Checks the growth, ownership and memory-label rules of dynamic_array. Capacities are compared
 * exactly, and the used bytes of an allocator, read before and after an inner scope, show that
 * buffers and elements are given back. The arrays being measured must therefore be destroyed
 * before the second reading.
 */
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
TEST(DynamicArray, PushBackDoublesFromOne)
{
    dynamic_array<int> array;
    EXPECT_EQ(kMemDynamicArray, array.get_memory_label());
    std::string capacities;
    for (int i = 0; i < 9; ++i)
    {
        array.push_back(i);
        capacities += std::to_string(array.capacity()) + " ";
    }
    // The pushes that find the array full are the 1st, 2nd, 3rd, 5th and 9th, and the capacity
    // changes only there.
    EXPECT_EQ("1 2 4 4 8 8 8 8 16 ", capacities);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(i, array[i]);
}

TEST(DynamicArray, ReserveGrowsExactlyOrDoubles)
{
    struct Case
    {
        size_t count;
        bool exact;
        size_t capacity;
    };
    // From a capacity of 4, an inexact request takes the larger of the count and twice the old
    // capacity: 10 gives 10, 5 gives 8. An exact request for 5 gives 5, and 3 already fits.
    const Case cases[] = {{10, false, 10}, {5, false, 8}, {5, true, 5}, {3, false, 4}};
    for (const Case& c : cases)
    {
        dynamic_array<int> array;
        array.reserve(4);
        array.reserve(c.count, c.exact);
        EXPECT_EQ(c.capacity, array.capacity()) << c.count << " " << c.exact;
    }
}

TEST(DynamicArray, BorrowedMemoryIsCopiedOnGrowthAndNeverFreed)
{
    int borrowed[3] = {1, 2, 3};
    size_t before = GetMemoryManager().GetAllocator(kMemTexture)->GetUsedBytes();
    {
        dynamic_array<int> array(kMemTexture);
        array.assign_external(borrowed, borrowed + 3);
        EXPECT_FALSE(array.owns_data());
        EXPECT_EQ(3u, array.capacity());
        array.resize_uninitialized(2);
        EXPECT_EQ(borrowed, array.data());
        // The size is 2 of 3, so there would be room, yet the push moves to owned memory of twice
        // the capacity, 6. The borrowed buffer still holds 3 at index 2.
        array.push_back(4);
        EXPECT_TRUE(array.owns_data());
        EXPECT_NE(borrowed, array.data());
        EXPECT_EQ(6u, array.capacity());
        EXPECT_EQ(1, array[0]);
        EXPECT_EQ(4, array[2]);
        EXPECT_EQ(3, borrowed[2]);
        // Borrowing again must release the owned buffer, and the destructor must leave the
        // borrowed one alone; the byte count after the scope covers the first.
        array.assign_external(borrowed, borrowed + 3);
    }
    EXPECT_EQ(before, GetMemoryManager().GetAllocator(kMemTexture)->GetUsedBytes());
}

TEST(DynamicArray, ErasingAnEmptyRangeTouchesNothing)
{
    dynamic_array<int> empty;
    EXPECT_EQ(empty.end(), empty.erase(empty.begin(), empty.end()));
    EXPECT_EQ(0u, empty.capacity());

    int borrowed[2] = {7, 8};
    dynamic_array<int> array;
    array.assign_external(borrowed, borrowed + 2);
    // Erasing nothing returns the position without taking ownership, so the array still points
    // into the borrowed memory.
    EXPECT_EQ(borrowed + 1, array.erase(array.begin() + 1, array.begin() + 1));
    EXPECT_FALSE(array.owns_data());
    EXPECT_EQ(2u, array.size());
}

TEST(DynamicArray, CopyKeepsTheSourceLabelAndExactSize)
{
    dynamic_array<int> source(kMemTexture);
    for (int i = 0; i < 5; ++i)
        source.push_back(i);
    dynamic_array<int> copy(source);
    EXPECT_EQ(kMemTexture, copy.get_memory_label());
    // The source has doubled to a capacity of 8 for its five elements; the copy takes room for
    // just 5.
    EXPECT_EQ(5u, copy.capacity());
    EXPECT_TRUE(copy == source);

    dynamic_array<int> target(kMemBaseObject);
    target = source;
    EXPECT_EQ(kMemBaseObject, target.get_memory_label());
    EXPECT_TRUE(GetMemoryManager().GetAllocator(kMemBaseObject)->Contains(target.data()));
}

TEST(DynamicArray, TypedElementsAreConstructedAndDestroyed)
{
    size_t before = GetMemoryManager().GetAllocator(kMemTexture)->GetUsedBytes();
    {
        dynamic_array<core::string> strings;
        for (int i = 0; i < 20; ++i)
            strings.emplace_back("a string long enough to live on the heap", kMemTexture);
        strings.erase(strings.begin() + 3, strings.begin() + 5);
        strings.insert(strings.begin(), core::string("first", kMemTexture));
        // 20 added, 2 erased and 1 inserted make 19.
        EXPECT_EQ(19u, strings.size());
        EXPECT_STREQ("first", strings[0].c_str());
        strings.resize_initialized(25, core::string("filled"));
        EXPECT_STREQ("filled", strings.back().c_str());
        strings.push_back(strings[1]);
        EXPECT_STREQ("a string long enough to live on the heap", strings.back().c_str());
        strings.resize(2);
    }
    EXPECT_EQ(before, GetMemoryManager().GetAllocator(kMemTexture)->GetUsedBytes());

    dynamic_array<int> a(3, 7, kMemTexture), b;
    b.push_back(1);
    a.swap(b);
    EXPECT_EQ(1u, a.size());
    // Labels travel with the buffers in a swap, so b now carries the label a was built with.
    EXPECT_EQ(kMemTexture, b.get_memory_label());
    b.clear_dealloc();
    EXPECT_EQ(0u, b.capacity());
    EXPECT_EQ(nullptr, b.data());
}
} // namespace
