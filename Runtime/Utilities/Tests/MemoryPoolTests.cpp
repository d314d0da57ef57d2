/*
 * Exercises fixed-size block pools and weak pointers through their public calls. The pool tests
 * follow a block from size rounding at construction, through growth in bubbles on demand, to
 * release and reuse, and end with pools shared by block size. The weak pointer tests count
 * references on a shared data block that outlives its target. There the owner has to clear the
 * target pointer first and then drop its own reference, and the holder that lets go last frees the
 * block.
 */
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/WeakPtr.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <thread>
#include <vector>

namespace
{
TEST(MemoryPool, SizesRoundUp)
{
    // A block of 5 bytes rounds up to 8 and a bubble of 100 to 4096, which gives 4096 / 8 = 512
    // blocks.
    MemoryPool pool(kMemPoolAlloc, 5, 100);
    EXPECT_EQ(pool.GetBlockSize(), 8u);
    EXPECT_EQ(pool.GetBubbleSize(), 4096u);
    EXPECT_EQ(pool.GetBlocksPerBubble(), 512u);

    // A block larger than 4096 widens the bubble to the next multiple, 3 * 4096 = 12288, so that
    // one block still fits.
    MemoryPool large(kMemPoolAlloc, 10000, 100);
    EXPECT_EQ(large.GetBubbleSize(), 12288u);
    EXPECT_EQ(large.GetBlocksPerBubble(), 1u);
    EXPECT_NE(large.Allocate(), nullptr);
}

TEST(MemoryPool, HandsOutAscendingBlocksAndReusesTheLastReleased)
{
    // 4096 / 32 = 128 blocks, so the loop below uses up exactly one bubble and the next request
    // needs another.
    MemoryPool pool(kMemPoolAlloc, 32, 4096);
    char* previous = nullptr;
    std::set<void*> blocks;
    for (int i = 0; i < 128; ++i)
    {
        char* block = static_cast<char*>(pool.Allocate());
        ASSERT_NE(block, nullptr);
        if (previous != nullptr)
        {
            EXPECT_EQ(block, previous + 32);
        }
        previous = block;
        blocks.insert(block);
    }
    EXPECT_EQ(pool.GetBubbleCount(), 1u);
    void* next = pool.Allocate(); // a second bubble
    EXPECT_EQ(pool.GetBubbleCount(), 2u);
    EXPECT_EQ(blocks.count(next), 0u);

    // The second bubble still has unused blocks, yet the block released last is handed out first.
    pool.Deallocate(previous);
    EXPECT_EQ(pool.Allocate(), previous);
    pool.Deallocate(nullptr);
    // Frees the bubbles even though blocks are still out, so pointers taken earlier dangle from
    // here on. The pool itself stays usable.
    pool.DeallocateAll();
    EXPECT_EQ(pool.GetBubbleCount(), 0u);
    EXPECT_NE(pool.Allocate(16), nullptr);
}

TEST(MemoryPool, RefusesOversizeRequests)
{
    MemoryPool pool(kMemPoolAlloc, 24, 4096);
    LogCapture log;
    // One byte over the block size is refused before a bubble is made, hence the count of 0 below.
    EXPECT_EQ(pool.Allocate(25), nullptr);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "requested larger amount than block size! requested: 25, blocksize: 24");
    EXPECT_EQ(log.Entries()[0].type, kLogTypeError);
    EXPECT_EQ(pool.GetBubbleCount(), 0u);
}

TEST(MemoryPool, StaticPoolsAreSharedAndRegistered)
{
    // Other code may have registered pools already, so the count is compared with its earlier
    // value.
    const size_t before = GetStaticMemoryPoolCount();
    MemoryPool& pool = GetStaticMemoryPool<48>();
    EXPECT_EQ(&pool, &GetStaticMemoryPool<48>());
    EXPECT_EQ(pool.GetBlockSize(), 48u);
    EXPECT_EQ(pool.GetBubbleSize(), 0x8000u);
    EXPECT_EQ(GetStaticMemoryPoolCount(), before + 1);
    void* block = pool.Allocate();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    pool.Deallocate(block);
}

struct Target
{
    int value = 42;
};

TEST(WeakPtr, SeesNullOnceTheTargetIsGone)
{
    Target target;
    WeakPtr<Target>::SharedData* data = WeakPtr<Target>::CreateSharedData(kMemDefault, &target);
    EXPECT_EQ(data->GetRefCount(), 1);
    WeakPtr<Target> weak(data);
    WeakPtr<Target> copy;
    copy = weak;
    // One reference each for the owner, weak and copy.
    EXPECT_EQ(data->GetRefCount(), 3);
    EXPECT_EQ(copy.Get()->value, 42);
    EXPECT_EQ(data->GetTargetPointer(), &target);

    // The owner destroys the target: clears the pointer, drops its reference.
    data->ClearTarget();
    data->Release();
    EXPECT_EQ(weak.Get(), nullptr);
    EXPECT_FALSE(copy);
    weak.Reset();
    EXPECT_EQ(copy.Get(), nullptr); // the last holder frees the block; ASan checks it is freed once
}

TEST(WeakPtr, CopiesAndReleasesOnManyThreads)
{
    Target target;
    WeakPtr<Target>::SharedData* data = WeakPtr<Target>::CreateSharedData(kMemDefault, &target);
    // Together with the owner's reference this keeps the count at 2 or more while the threads run,
    // so no thread can free the block.
    const WeakPtr<Target> weak(data);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&weak]
            {
                for (int i = 0; i < 2000; ++i)
                {
                    // Each pass takes two references and drops both; one lost update among the 4 *
                    // 2000 passes would leave a final count other than 2.
                    WeakPtr<Target> copy(weak);
                    WeakPtr<Target> other;
                    other = copy;
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(data->GetRefCount(), 2); // the owner's and the one weak pointer's
    data->ClearTarget();
    data->Release();
    EXPECT_EQ(weak.Get(), nullptr);
}
} // namespace
