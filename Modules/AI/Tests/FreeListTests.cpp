// The navigation mesh's slot pool: growth, reuse of freed slots and the set-up of new slots.

#include "Modules/AI/NavMesh/FreeList.h"
#include "Modules/AI/NavMesh/NavMeshTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
TEST(NavMeshFreeListTest, GrowsToFourThenDoublesAndReusesTheLastFreedSlot)
{
    FreeList<NavMeshLink> list;
    EXPECT_EQ(0u, list.Capacity());
    // -1 marks an empty free list, here because nothing has been allocated yet.
    EXPECT_EQ(-1, list.FirstFree());
    std::vector<int32_t> taken;
    for (int i = 0; i < 4; ++i)
        taken.push_back(list.Alloc());
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3}), taken);
    EXPECT_EQ(4u, list.Capacity());
    // All four slots are taken, so this call doubles the pool and returns the first new slot.
    EXPECT_EQ(4, list.Alloc());
    EXPECT_EQ(8u, list.Capacity());
    EXPECT_EQ(5, list.Alloc());

    list.Release(2);
    EXPECT_EQ(2, list.Alloc());
    list.Release(1);
    list.Release(3);
    // Freed slots form a stack: 1 was released before 3, so 3 comes back first.
    EXPECT_EQ(3, list.Alloc());
    EXPECT_EQ(1, list.Alloc());
}

TEST(NavMeshFreeListTest, GrowingChangesNothingWhenLargeEnoughOrWhileASlotIsFree)
{
    FreeList<NavMeshLink> list;
    list.Grow(8);
    EXPECT_EQ(8u, list.Capacity());
    EXPECT_EQ(0, list.FirstFree());
    list.Grow(4);
    list.Grow(8);
    EXPECT_EQ(8u, list.Capacity());
    // A free slot exists: no growth.
    list.Grow(32);
    EXPECT_EQ(8u, list.Capacity());
    // Taking all eight slots empties the free list, so the next Grow can take effect.
    for (int i = 0; i < 8; ++i)
        list.Alloc();
    list.Grow(32);
    EXPECT_EQ(32u, list.Capacity());
    EXPECT_EQ(8, list.Alloc());
}

TEST(NavMeshFreeListTest, NewTileAndConnectionSlotsStartWithSaltOne)
{
    FreeList<NavMeshTile> tiles;
    FreeList<OffMeshConnection> connections;
    tiles.Grow(4);
    connections.Grow(4);
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(1u, tiles[i].salt);
        EXPECT_EQ(nullptr, tiles[i].header);
        EXPECT_EQ(1u, connections[i].salt);
        // The bounds start inverted, from plus to minus infinity, which is an empty box that the
        // first point added will replace.
        EXPECT_TRUE(std::isinf(connections[i].boundsMin.x) && connections[i].boundsMin.x > 0);
        EXPECT_TRUE(std::isinf(connections[i].boundsMax.y) && connections[i].boundsMax.y < 0);
    }
    // Slots added by a later growth too, while the old ones keep their contents.
    tiles[0].salt = 9;
    // The fifth Alloc exceeds the capacity of 4 and doubles it. Slot 7 is set up although it was
    // never handed out.
    for (int i = 0; i < 5; ++i)
        tiles.Alloc();
    EXPECT_EQ(8u, tiles.Capacity());
    EXPECT_EQ(9u, tiles[0].salt);
    EXPECT_EQ(1u, tiles[7].salt);
}
} // namespace
