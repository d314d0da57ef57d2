/*
 * Exercises two allocators of small integer handles. HandleManager also keeps arrays registered by
 * its users in step with the handles: users pass the addresses of their own pointers, which it
 * fills in once there are handles and sets to null on unregistering. VersionedIndexAllocator packs
 * a version into the handle so that a stale one can be told from a current one. Handle numbers are
 * compared exactly, so the order in which freed ones return is part of the contract.
 */
#include "Runtime/Utilities/BitArray.h"
#include "Runtime/Utilities/HandleManager.h"
#include "Runtime/Utilities/VersionedIndexAllocator.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
TEST(HandleManager, ReusesLastFreedWithoutDelay)
{
    HandleManager handles;
    EXPECT_EQ(handles.Allocate(), 0u);
    EXPECT_EQ(handles.Allocate(), 1u);
    EXPECT_EQ(handles.Allocate(), 2u);
    handles.Free(1);
    handles.Free(2);
    // Without a delay the free list is last in, first out: 2 returns before 1, and a new number is
    // made only when the list is empty.
    EXPECT_EQ(handles.Allocate(), 2u);
    EXPECT_EQ(handles.Allocate(), 1u);
    EXPECT_EQ(handles.Allocate(), 3u);
}

TEST(HandleManager, ReuseDelayKeepsFreedHandlesWaiting)
{
    HandleManager handles;
    handles.SetReuseDelay(2);
    std::vector<uint32_t> live;
    for (int i = 0; i < 6; ++i)
        live.push_back(handles.Allocate());
    handles.Free(live[3]);                  // a
    handles.Free(live[1]);                  // b
    handles.Free(live[4]);                  // c
    EXPECT_EQ(handles.Allocate(), live[3]); // three wait, more than two: the first freed comes back
    EXPECT_EQ(handles.Allocate(), 6u);      // two wait: a new handle
    // The waiting handles are now 1, 4 and 0, again more than two, so the oldest, 1, is next.
    // Freeing 2 later brings back 4 in the same way.
    handles.Free(live[0]);
    EXPECT_EQ(handles.Allocate(), live[1]);
    handles.Free(live[2]);
    EXPECT_EQ(handles.Allocate(), live[4]);
    EXPECT_EQ(handles.Allocate(), 7u);
}

TEST(HandleManager, KeepsRegisteredArraysInStep)
{
    HandleManager handles;
    uint32_t* live = nullptr;
    uint32_t liveCount = 99;
    uint32_t* dirty = nullptr;
    int* values = nullptr;
    const int onAllocate = 7;
    const int onRelease = -1;
    // With true, the bit follows the life of the handle, set on allocation and cleared on release,
    // and the count follows with it. The dirty set below passes false: its bits are cleared on
    // both occasions and set only by the user.
    handles.RegisterBitSet(&live, &liveCount, true);
    ScopedHandleBitSet dirtyBits(handles, &dirty, nullptr, false);
    handles.RegisterData(sizeof(int), reinterpret_cast<void**>(&values), &onAllocate, &onRelease);
    EXPECT_EQ(live, nullptr);
    EXPECT_EQ(liveCount, 0u);

    std::vector<int> capacities;
    for (uint32_t h = 0; h < 40; ++h)
    {
        ASSERT_EQ(handles.Allocate(), h);
        capacities.push_back(handles.GetCapacity());
        // Marked by hand so that the later checks can see the manager clear the bit.
        BitArraySet(dirty, h);
    }
    EXPECT_EQ(capacities[0], 1);
    EXPECT_EQ(capacities[1], 2);
    EXPECT_EQ(capacities[2], 4);
    // Capacity doubles from 1, so handle 32, the 33rd, raises it from 32 to 64.
    EXPECT_EQ(capacities[32], 64);
    EXPECT_EQ(liveCount, 40u);
    EXPECT_EQ(values[39], 7);
    EXPECT_TRUE(BitArrayTest(live, 39));

    handles.Free(5);
    EXPECT_EQ(liveCount, 39u);
    EXPECT_FALSE(BitArrayTest(live, 5));
    EXPECT_FALSE(BitArrayTest(dirty, 5));
    // A slot gets the release value when its handle is freed and the allocation value when it is
    // handed out again.
    EXPECT_EQ(values[5], -1);
    EXPECT_EQ(handles.Allocate(), 5u);
    EXPECT_FALSE(BitArrayTest(dirty, 5)); // cleared again on allocation
    EXPECT_EQ(values[5], 7);

    handles.UnregisterData(reinterpret_cast<void**>(&values));
    handles.UnregisterBitSet(&live);
    EXPECT_EQ(values, nullptr);
    EXPECT_EQ(live, nullptr);
    handles.Free(6); // the remaining registration still follows
    EXPECT_FALSE(BitArrayTest(dirty, 6));
}

TEST(HandleManager, LateRegistrationGetsRoomForExistingHandles)
{
    HandleManager handles;
    for (int i = 0; i < 3; ++i)
        handles.Allocate();
    uint32_t* bits = nullptr;
    uint32_t count = 0;
    int* data = nullptr;
    const int released = 5;
    handles.RegisterBitSet(&bits, &count, true);
    handles.RegisterData(sizeof(int), reinterpret_cast<void**>(&data), nullptr, &released);
    ASSERT_NE(bits, nullptr);
    ASSERT_NE(data, nullptr);
    // Three allocations gave a capacity of 4, so slot 3 belongs to no handle yet and holds the
    // release value.
    EXPECT_EQ(data[3], 5);
    handles.Free(2);
    // Handles allocated before the registration were not counted, so freeing one leaves the count
    // at 0 instead of taking it below. The allocation that follows is the first to count.
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(handles.Allocate(), 2u);
    EXPECT_EQ(count, 1u);
    handles.UnregisterBitSet(&bits);
    handles.UnregisterData(reinterpret_cast<void**>(&data));
}

TEST(HandleManager, ClearForgetsHandles)
{
    HandleManager handles;
    handles.Allocate();
    handles.Allocate();
    handles.Free(0);
    handles.Clear();
    // Both the live handle and the freed one are forgotten, and numbering starts again from 0.
    EXPECT_EQ(handles.Allocate(), 0u);
    EXPECT_EQ(handles.Allocate(), 1u);
    EXPECT_EQ(handles.GetCapacity(), 2);
}

TEST(VersionedIndexAllocator, FreedIndexComesBackWithNewVersion)
{
    VersionedIndexAllocator allocator(kMemDefault);
    const uint32_t first = allocator.Allocate();
    // The version sits in the top byte and the index in the lower 24 bits. Both start at 1 here,
    // which gives 0x01000001.
    EXPECT_EQ(first, 0x01000001u);
    EXPECT_EQ(allocator.Allocate(), 0x01000002u);
    EXPECT_TRUE(allocator.IsValid(first));

    allocator.Free(VersionedIndexAllocator::GetIndex(first));
    EXPECT_FALSE(allocator.IsValid(first));
    const uint32_t again = allocator.Allocate();
    EXPECT_EQ(again, 0x02000001u);
    EXPECT_TRUE(allocator.IsValid(again));
    EXPECT_FALSE(allocator.IsValid(first)); // the old handle is stale
    EXPECT_FALSE(allocator.IsValid(0));
    EXPECT_FALSE(allocator.IsValid(0x01000099u));
    // AllocateIndex returns the bare index without a version; 1 and 2 are in use, so 3 is next.
    EXPECT_EQ(allocator.AllocateIndex(), 3u);
}

TEST(VersionedIndexAllocator, VersionsWrapAndFreeListIsLastInFirstOut)
{
    VersionedIndexAllocator allocator(kMemDefault);
    uint32_t handle = allocator.Allocate();
    for (int i = 0; i < 255; ++i)
    {
        // Free takes the index, not the handle, so 1 stays correct whatever version has been
        // reached.
        allocator.Free(1);
        handle = allocator.Allocate();
    }
    EXPECT_EQ(handle, 0x00000001u); // 256 allocations: the version wrapped to 0
    const uint32_t a = allocator.AllocateIndex();
    const uint32_t b = allocator.AllocateIndex();
    allocator.Free(a);
    allocator.Free(b);
    EXPECT_EQ(allocator.AllocateIndex(), b);
    EXPECT_EQ(allocator.AllocateIndex(), a);
}
} // namespace
