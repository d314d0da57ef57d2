/*
 * Tests an allocator that hands out short-lived memory from a limited set of blocks and turns to a
 * fallback when a request is too large or the blocks run out. An emptied block serves again or is
 * replaced by a larger one. FrameUpdate advances the age that the late-free reports are based on,
 * so the age tests place their frees between its calls. The earlier tests use one thread and exact
 * positions; the later ones let threads compete or free each other's memory, and judge by fill
 * bytes and by counters that must return to zero.
 */
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"
#include "Tests/Support/LogCapture.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace
{
constexpr uint32_t kBlock = 4096;

// Bit 8 of the header info marks an allocation from the fallback; the low eight bits give the
// block index, as the tests below read them. The callers ask while the allocation is still live.
bool FromFallback(const void* p)
{
    return (ThreadsafeLinearAllocator::HeaderInfo(p) >> 8) & 1;
}

TEST(ThreadsafeLinearAllocator, LargestBlockRequestAndOneByteMore)
{
    ThreadsafeLinearAllocator allocator("test", kBlock, 64, 4, true);
    // 32768 - 16 - 15 = 32737 bytes at 16-byte alignment is the most a block serves; one byte more
    // goes to the fallback.
    const size_t largest = 8 * kBlock - 16 - 15;
    void* inBlock = allocator.Allocate(largest, 16);
    ASSERT_NE(nullptr, inBlock);
    EXPECT_FALSE(FromFallback(inBlock));
    EXPECT_EQ(0u, (uintptr_t)inBlock % 16);
    void* overflow = allocator.Allocate(largest + 1, 16);
    ASSERT_NE(nullptr, overflow);
    EXPECT_TRUE(FromFallback(overflow));
    EXPECT_EQ(1, allocator.GetFallbackCount());
    EXPECT_TRUE(allocator.Contains(inBlock));
    EXPECT_EQ(largest + 1, allocator.GetAllocationSize(overflow));
    allocator.Deallocate(overflow);
    allocator.Deallocate(inBlock);
    EXPECT_EQ(0, allocator.GetFallbackCount());
    EXPECT_EQ(0u, allocator.GetUsedBytes());
}

TEST(ThreadsafeLinearAllocator, AgeWarningNamesLifetimeAndAgeAndSurvivesTheWrap)
{
    ThreadsafeLinearAllocator allocator("test", kBlock, 64, 1, true);
    LogCapture capture;
    void* early = allocator.Allocate(64, 16);
    allocator.FrameUpdate(false);
    // Age 1 equals the lifetime of 1 and is still allowed; age 2 below is too old.
    allocator.Deallocate(early);
    EXPECT_EQ(0, capture.Count("older than its permitted lifetime"));

    void* late = allocator.Allocate(64, 16);
    allocator.FrameUpdate(false);
    allocator.FrameUpdate(false);
    // This report comes from FrameUpdate while the allocation is still live; the next one comes
    // from Deallocate and gives the actual age.
    EXPECT_EQ(1, capture.Count("JobTempAlloc has allocations that are more than 4 frames old"));
    allocator.Deallocate(late);
    EXPECT_EQ(1, capture.Count("Internal: deleting an allocation that is older than its permitted lifetime of 1 "
                               "frames (age = 2)"));

    // Forty frames, each allocation freed within its lifetime: no warning across the modulo-16 wrap.
    capture.Clear();
    // 40 frames pass the wrap twice. With frame 15 at the allocation and 0 at the free, the age
    // has to come out as (0 - 15) mod 16 = 1.
    for (int frame = 0; frame < 40; ++frame)
    {
        void* p = allocator.Allocate(32, 16);
        allocator.FrameUpdate(false);
        allocator.Deallocate(p);
    }
    EXPECT_EQ(0u, capture.Entries().size());
}

TEST(ThreadsafeLinearAllocator, OneFrameLabelWarnsWithTheAgeOfALateFree)
{
    BaseAllocator* oneFrame = GetMemoryManager().GetAllocator(kMemTempJob1Frame);
    ASSERT_STREQ("ALLOC_TEMP_JOB_1_FRAME", oneFrame->GetName());
    LogCapture capture;
    void* p = ZORVA_MALLOC(kMemTempJob1Frame, 100);
    oneFrame->FrameUpdate(false);
    oneFrame->FrameUpdate(false);
    ZORVA_FREE(kMemTempJob1Frame, p);
    EXPECT_EQ(1, capture.Count("permitted lifetime of 1 frames (age = 2)"));
}

TEST(ThreadsafeLinearAllocator, ForeignOrFreedPointerIsReportedAndIgnored)
{
    ThreadsafeLinearAllocator allocator("test", kBlock, 64, 4, true);
    alignas(16) uint64_t fake[4] = {};
    LogCapture capture;
    // Index 2 is 16 bytes into the array, so there is zeroed memory of the test's own ahead of the
    // pointer for the check to read.
    allocator.Deallocate(&fake[2]);
    void* p = allocator.Allocate(16, 16);
    allocator.Deallocate(p);
    allocator.Deallocate(p);
    EXPECT_EQ(2, capture.Count("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!"));
    EXPECT_TRUE(allocator.TryDeallocate(allocator.Allocate(8, 16)));
}

TEST(ThreadsafeLinearAllocator, EmptiedBlockBecomesCurrentWhenBlocksRanOut)
{
    ThreadsafeLinearAllocator allocator("test", kBlock, 2, 4, false);
    std::vector<void*> firstBlock;
    // Relies on the allocator starting with one block. The loop ends on the allocation that raises
    // the count to 2, so the last pointer belongs to the other block.
    while (allocator.GetBlockCount() == 1)
        firstBlock.push_back(allocator.Allocate(1000, 16));
    void* moved = firstBlock.back(); // the allocation that opened the second block
    firstBlock.pop_back();
    std::vector<void*> secondBlock{moved};
    // An index of -1 means no block is current. It appears with the allocation that found both
    // blocks full, so the last pointer here comes from the fallback.
    while (allocator.GetCurrentBlockIndex() != -1)
        secondBlock.push_back(allocator.Allocate(1000, 16));
    ASSERT_TRUE(FromFallback(secondBlock.back()));
    for (void* p : firstBlock)
        allocator.Deallocate(p);
    EXPECT_EQ(0, allocator.GetCurrentBlockIndex());
    void* again = allocator.Allocate(1000, 16);
    EXPECT_FALSE(FromFallback(again));
    EXPECT_EQ(0u, ThreadsafeLinearAllocator::HeaderInfo(again) & 0xFF);
    allocator.Deallocate(again);
    for (void* p : secondBlock)
        allocator.Deallocate(p);
    EXPECT_EQ(0, allocator.GetFallbackCount());

    LogCapture capture;
    void* leak = allocator.Allocate(10, 16);
    // With true, FrameUpdate reports allocations that are still live.
    allocator.FrameUpdate(true);
    EXPECT_EQ(1, capture.Count("There are remaining Allocations on the JobTempAlloc"));
    allocator.Deallocate(leak);
}

TEST(ThreadsafeLinearAllocator, AtTheBlockLimitAnIdleSmallBlockIsReplacedByALargerOne)
{
    ThreadsafeLinearAllocator allocator("test", kBlock, 2, 4, false);
    void* a = allocator.Allocate(3000, 16);
    void* b = allocator.Allocate(3000, 16); // opens block 1
    EXPECT_EQ(1u, ThreadsafeLinearAllocator::HeaderInfo(b) & 0xFF);
    allocator.Deallocate(a); // block 0 idle, but too small for what comes
    EXPECT_EQ(2u * kBlock, allocator.GetReservedBytes());
    // 5000 bytes do not fit 4096, and a third block is not allowed, so block 0 is swapped for one
    // of 8192 bytes and keeps its index. The reserve becomes 8192 + 4096 = 12288 bytes.
    void* c = allocator.Allocate(5000, 16);
    EXPECT_FALSE(FromFallback(c));
    EXPECT_EQ(0u, ThreadsafeLinearAllocator::HeaderInfo(c) & 0xFF);
    EXPECT_EQ(3u * kBlock, allocator.GetReservedBytes()); // 4 KB became 8 KB
    memset(c, 1, 5000);
    allocator.Deallocate(b);
    allocator.Deallocate(c);
    EXPECT_EQ(0u, allocator.GetUsedBytes());
}

TEST(ThreadsafeLinearAllocator, ReallocateKeepsCoveredBlocksAndCopiesOthers)
{
    ThreadsafeLinearAllocator allocator("test", kBlock, 64, 4, false);
    char* p = static_cast<char*>(allocator.Allocate(100, 16));
    memset(p, 7, 100);
    // Shrinking leaves the block and its recorded size of 100 as they are; growing to 300 needs a
    // new one, with the old 100 bytes copied.
    EXPECT_EQ(p, allocator.Reallocate(p, 50, 16));
    EXPECT_EQ(100u, allocator.GetAllocationSize(p));
    char* q = static_cast<char*>(allocator.Reallocate(p, 300, 16));
    ASSERT_NE(p, q);
    EXPECT_EQ(7, q[99]);
    allocator.Deallocate(q);
}

// Small requests come from the calling thread's chunk. Freed on that thread the chunk is bumped from its start
// again; freed on another, the block still learns of it; a thread that exits hands back what its chunk held,
// and its frame counts still take part in the age checks.
TEST(ThreadsafeLinearAllocator, ThreadChunksKeepBlocksFramesAndLeaksExact)
{
    ThreadsafeLinearAllocator allocator("test", kBlock, 2, 1, true);
    void* first = allocator.Allocate(16, 16);
    allocator.Deallocate(first);
    void* again = nullptr;
    // 1000 * 16 = 16000 bytes would need several 4 KB blocks; the same address and a single block
    // show that the chunk starts over after each free.
    for (int i = 0; i < 1000; ++i)
    {
        again = allocator.Allocate(16, 16);
        allocator.Deallocate(again);
    }
    EXPECT_EQ(first, again);
    EXPECT_EQ(1, allocator.GetBlockCount());

    LogCapture capture;
    // Taken here, freed by a worker within the lifetime: the threads' counts cancel out.
    void* handed = allocator.Allocate(16, 16);
    // Plus one on this thread and minus one on the worker add up to zero. If the free were missed,
    // the second FrameUpdate would report an allocation of age 2.
    std::thread([&] { allocator.Deallocate(handed); }).join();
    allocator.FrameUpdate(false);
    allocator.FrameUpdate(false);
    EXPECT_EQ(0u, capture.Entries().size());

    // Taken by a worker that exits; freed here two frames later.
    std::vector<void*> fromWorker;
    std::thread(
        [&]
        {
            for (int i = 0; i < 20; ++i)
                fromWorker.push_back(allocator.Allocate(16, 16));
        })
        .join();
    allocator.FrameUpdate(false);
    allocator.FrameUpdate(false);
    EXPECT_EQ(1, capture.Count("JobTempAlloc has allocations that are more than 4 frames old"));
    for (void* p : fromWorker)
        allocator.Deallocate(p);
    EXPECT_EQ(20, capture.Count("permitted lifetime of 1 frames (age = 2)"));
    EXPECT_EQ(0u, allocator.GetUsedBytes());

    // What a chunk holds unspent is no leak; a live allocation is.
    capture.Clear();
    allocator.FrameUpdate(true);
    EXPECT_EQ(0, capture.Count("There are remaining Allocations"));
    void* leak = allocator.Allocate(16, 16);
    allocator.FrameUpdate(true);
    EXPECT_EQ(1, capture.Count("There are remaining Allocations"));
    allocator.Deallocate(leak);
}

// A thread that exits gives back the chunk it held, so the block it came from can serve again.
TEST(ThreadsafeLinearAllocator, ExitedThreadNoLongerHoldsItsBlock)
{
    ThreadsafeLinearAllocator allocator("test", kBlock, 2, 4, false);
    std::thread([&] { allocator.Deallocate(allocator.Allocate(16, 16)); }).join();
    int fromFallback = 0;
    // 20 * 1000 bytes exceed the two blocks' 8192, so both must empty and serve again. A chunk
    // still held by the exited thread would keep its block from that and push requests to the
    // fallback.
    for (int i = 0; i < 20; ++i)
    {
        void* p = allocator.Allocate(1000, 16); // a few fill a block; the blocks take turns
        fromFallback += FromFallback(p);
        allocator.Deallocate(p);
    }
    EXPECT_EQ(0, fromFallback);
    EXPECT_EQ(2, allocator.GetBlockCount());
}

// Small allocations handed between threads and freed by whichever thread takes them.
TEST(ThreadsafeLinearAllocator, SmallAllocationsFreedOnOtherThreads)
{
    ThreadsafeLinearAllocator allocator("test", kBlock, 8, 4, false);
    // Carries what the freeing thread needs to check the bytes. A null p means nothing was taken.
    struct Handed
    {
        unsigned char* p;
        size_t size;
        unsigned char fill;
    };
    std::mutex mutex;
    std::vector<Handed> shared;
    std::atomic<int> corrupt{0};
    auto release = [&](const Handed& h)
    {
        for (size_t b = 0; b < h.size; ++b)
            corrupt += h.p[b] != h.fill;
        allocator.Deallocate(h.p);
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                std::mt19937 random(t);
                for (int i = 0; i < 3000; ++i)
                {
                    // Sizes run from 1 to 33 and fill values from 1 to 4, so zeroed memory also
                    // counts as corrupt.
                    Handed mine{nullptr, 1 + random() % 33, (unsigned char)(t + 1)};
                    mine.p = static_cast<unsigned char*>(allocator.Allocate(mine.size, 16));
                    // Filled before the lock publishes it; the mutex makes the bytes visible to
                    // the thread that takes it.
                    memset(mine.p, mine.fill, mine.size);
                    Handed taken{};
                    {
                        std::lock_guard lock(mutex);
                        shared.push_back(mine);
                        // At the 17th entry a random one is taken, whoever made it; the 16 left at
                        // the end are freed after the join.
                        if (shared.size() > 16)
                        {
                            size_t k = random() % shared.size();
                            taken = shared[k];
                            shared.erase(shared.begin() + (std::ptrdiff_t)k);
                        }
                    }
                    // Outside the lock, so that frees on several threads can overlap.
                    if (taken.p)
                        release(taken);
                }
            });
    }
    for (auto& thread : threads)
        thread.join();
    for (const Handed& h : shared)
        release(h);
    EXPECT_EQ(0, corrupt.load());
    EXPECT_EQ(0, allocator.GetFallbackCount());
    EXPECT_EQ(0u, allocator.GetUsedBytes());
    EXPECT_LE(allocator.GetBlockCount(), 8);
}

// Threads fill blocks at the same moment, run out of blocks, revive and replace them: every allocation is
// its own, no byte is handed out twice.
TEST(ThreadsafeLinearAllocator, ContendedThreadsGetDisjointMemory)
{
    ThreadsafeLinearAllocator allocator("test", kBlock, 8, 4, false);
    std::vector<std::thread> threads;
    std::atomic<int> corrupt{0};
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                std::mt19937 random(t);
                std::vector<std::pair<unsigned char*, size_t>> live;
                for (int i = 0; i < 4000; ++i)
                {
                    // Now and then larger than a block: blocks get replaced at the limit meanwhile.
                    size_t size = random() % 50 == 0 ? 4000 + random() % 5000 : 1 + random() % 700;
                    unsigned char* p = static_cast<unsigned char*>(allocator.Allocate(size, 16));
                    memset(p, t + 1, size);
                    live.emplace_back(p, size);
                    if (live.size() > 6 || random() % 3 == 0)
                    {
                        size_t k = random() % live.size();
                        // Each thread fills with its own t + 1, so a byte shared with another
                        // thread shows up as that thread's number.
                        for (size_t b = 0; b < live[k].second; ++b)
                            corrupt += live[k].first[b] != t + 1;
                        allocator.Deallocate(live[k].first);
                        live.erase(live.begin() + k);
                    }
                }
                for (auto& [p, size] : live)
                    allocator.Deallocate(p);
            });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(0, corrupt.load());
    // Counts live fallback allocations, so zero means they were all freed, not that the blocks
    // sufficed throughout.
    EXPECT_EQ(0, allocator.GetFallbackCount());
    EXPECT_EQ(0u, allocator.GetUsedBytes());
    EXPECT_LE(allocator.GetBlockCount(), 8);
}
} // namespace
