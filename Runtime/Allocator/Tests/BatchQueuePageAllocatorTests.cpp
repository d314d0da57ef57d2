/*
 * Checks the layout rules of three allocators by comparing addresses and sizes. The batch cases
 * register parts first and get their pointers from Commit, which returns the one block to free.
 * The queue case frees out of order to see when space returns, and the page case runs into the
 * page limit, then starts again after ReleaseAll.
 */
#include "Runtime/Allocator/BatchAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Allocator/QueueAllocator.h"
#include "Tests/Support/LogCapture.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>

namespace
{
struct Mesh
{
    float* positions;
    uint16_t* indices;
};

TEST(BatchAllocator, PartsLandInOneBlockAtTheirAlignments)
{
    BatchAllocator batch;
    Mesh* meshes = nullptr;
    char* name = nullptr;
    batch.Allocate(name, 3);
    int meshEntry = batch.Allocate(meshes, 2);
    batch.AllocateField<float>(meshEntry, offsetof(Mesh, positions), 12);
    // The second argument is a byte offset into the whole mesh array: 16 + 8 = 24 is
    // meshes[1].indices with 64-bit pointers.
    batch.AllocateField<uint16_t>(meshEntry, sizeof(Mesh) + offsetof(Mesh, indices), 5);
    EXPECT_EQ(8u, batch.GetMaxAlignment());
    // The parts end at 8 + 32 + 48 + 10 = 98 bytes, which this rounds up to 128.
    batch.AlignTo64();
    EXPECT_EQ(64u, batch.GetMaxAlignment());
    EXPECT_EQ(0u, batch.GetTotalSize() % 64);

    void* block = batch.Commit(kMemDefault);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0u, (uintptr_t)block % 64);
    EXPECT_EQ((char*)block, name);
    EXPECT_EQ((char*)block + 8, (char*)meshes); // 3 bytes, then up to the 8-byte alignment of Mesh
    EXPECT_EQ((char*)meshes + 2 * sizeof(Mesh), (char*)meshes[0].positions);
    EXPECT_EQ((char*)(meshes[0].positions + 12), (char*)meshes[1].indices);
    ZORVA_FREE(kMemDefault, block);
}

TEST(BatchAllocator, APartStartsAtTheRunningSizeRoundedToItsAlignment)
{
    BatchAllocator batch;
    EXPECT_EQ(0u, batch.GetTotalSize());
    EXPECT_EQ(4u, batch.GetMaxAlignment());
    char* head = nullptr;
    batch.Allocate(head, 20);
    void* part = nullptr;
    const int entry = batch.Allocate(&part, BatchAllocator::kNoParent, 4, 3, 16);
    // 20 rounded up to 16-byte alignment is 32, and 4 * 3 bytes more give 44; the total itself is
    // not rounded.
    EXPECT_EQ(32u, batch.GetEntryOffset(entry));
    EXPECT_EQ(44u, batch.GetTotalSize());
    EXPECT_EQ(16u, batch.GetMaxAlignment());
    void* block = batch.Commit(kMemDefault);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(static_cast<char*>(block) + 32, part);
    ZORVA_FREE(kMemDefault, block);
}

TEST(QueueAllocator, EntryFillingUpToTheEndFitsAndTheNextWrapsOnceTheHeadMoved)
{
    QueueAllocator queue(64, kMemDefault);
    EXPECT_TRUE(queue.IsEmpty());
    void* a = queue.Allocate(24); // 32 bytes with the header
    void* b = queue.Allocate(24); // ends exactly at the buffer end
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(nullptr, queue.Allocate(1)); // no room anywhere
    queue.Free(a);
    void* c = queue.Allocate(20); // at the buffer start, where a was
    EXPECT_EQ(a, c);
    queue.Free(c); // out of order: its space waits for b
    EXPECT_EQ(nullptr, queue.Allocate(24));
    queue.Free(b);
    EXPECT_TRUE(queue.IsEmpty());
    // 56 + 8 header bytes are the whole 64, so this fits only if an empty queue starts over at the
    // buffer start.
    EXPECT_NE(nullptr, queue.Allocate(56));
}

TEST(PageAllocator, StopsAtItsPageLimitWithAnError)
{
    auto pages = std::make_unique<PageAllocator>("Culling", kMemDefault);
    for (uint32_t i = 0; i < PageAllocator::kMaxPages; ++i)
        ASSERT_NE(nullptr, pages->AllocatePage(16)) << i;
    LogCapture capture;
    EXPECT_EQ(nullptr, pages->AllocatePage(16));
    EXPECT_EQ(1, capture.Count("Culling Page Allocator out of memory. Maximum allowed memory: 256.0 MB"));
    pages->ReleaseAll();
    EXPECT_EQ(0u, pages->GetPageCount());

    // Takes its first page on construction, before any Allocate. Declared after pages, it is also
    // destroyed before the allocator it refers to.
    PageAllocatorBlock block(*pages);
    EXPECT_EQ(1u, pages->GetPageCount());
    char* first = static_cast<char*>(block.Allocate(5));
    char* second = static_cast<char*>(block.Allocate(8));
    // 5 bytes are rounded up to 8.
    EXPECT_EQ(first + 8, second);
    block.Allocate(40 * 1024); // larger than what is left: a page of its own size
    EXPECT_EQ(2u, pages->GetPageCount());
}
} // namespace
