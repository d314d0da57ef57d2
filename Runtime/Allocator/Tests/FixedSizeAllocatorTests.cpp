#include <gtest/gtest.h>

#include "Runtime/Allocator/FixedSizeAllocator.h"

#include <cstring>
#include <set>
#include <vector>

TEST(FixedSizeAllocatorTest, CellsComeFromBlocksOf255AndFreedCellsAreTakenFirst)
{
    FixedSizeAllocator pool(24, MemLabelId(kMemGfxDeviceId));
    std::vector<void*> cells;
    for (int i = 0; i < 256; ++i)
    {
        void* cell = pool.Allocate();
        std::memset(cell, 0xCD, 24); // every byte of a cell is the caller's
        cells.push_back(cell);
    }
    EXPECT_EQ(2u, pool.GetBlockCount());
    EXPECT_EQ(256u, pool.GetTakenCount());
    EXPECT_EQ(256u, std::set<void*>(cells.begin(), cells.end()).size());

    // A cell freed in the full first block is the next one taken once the current block has none left...
    pool.Free(cells[10]);
    pool.Free(nullptr);
    EXPECT_EQ(255u, pool.GetTakenCount());
    std::vector<void*> more;
    for (int i = 0; i < 254; ++i)
        more.push_back(pool.Allocate());
    EXPECT_EQ(2u, pool.GetBlockCount());
    EXPECT_EQ(cells[10], pool.Allocate());
    // ...and past that a third block is made.
    pool.Allocate();
    EXPECT_EQ(3u, pool.GetBlockCount());
    pool.ReleaseAll();
    EXPECT_EQ(0u, pool.GetBlockCount());
}

TEST(FixedSizeAllocatorTest, FreedCellsOfABlockAreReusedLastFreedFirst)
{
    FixedSizeAllocator pool(8, MemLabelId(kMemGfxDeviceId));
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    void* c = pool.Allocate();
    pool.Free(a);
    pool.Free(c);
    EXPECT_EQ(c, pool.Allocate());
    EXPECT_EQ(a, pool.Allocate());
    EXPECT_NE(b, pool.Allocate());
    EXPECT_EQ(4u, pool.GetTakenCount());
}
