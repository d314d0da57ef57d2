#include "Runtime/Allocator/AllocationAddressTree.h"
#include "Runtime/Allocator/DebugAllocator.h"
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TempAllocatorFastPath.h"
#include "Runtime/Allocator/ZorvaDefaultAllocator.h"
#include "Tests/Support/LogCapture.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/mman.h>
#include <atomic>
#include <mutex>
#include <semaphore>
#include <set>
#include <thread>
#include <vector>

namespace
{
typedef ZorvaDefaultAllocator<LowLevelAllocator> DefaultAllocator;

TEST(ZorvaDefaultAllocator, BlocksOfEveryAlignmentAreRegisteredExactly)
{
    DefaultAllocator allocator("test");
    for (size_t alignment = 16; alignment <= 4096; alignment *= 2)
    {
        char* p = (char*)allocator.Allocate(100, alignment);
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(0u, (uintptr_t)p % alignment);
        EXPECT_EQ(100u, allocator.GetAllocationSize(p));
        EXPECT_TRUE(allocator.Contains(p));
        EXPECT_FALSE(allocator.Contains(p + 16));
        EXPECT_FALSE(allocator.Contains(p + 8));
        EXPECT_EQ(100u, allocator.GetUsedBytes());
        allocator.Deallocate(p);
        EXPECT_FALSE(allocator.Contains(p));
    }
    EXPECT_EQ(0u, allocator.GetUsedBytes());
    EXPECT_EQ(0u, allocator.GetAllocationCount());
    EXPECT_EQ(0u, allocator.GetOverheadBytes());
    EXPECT_EQ(100u, allocator.GetPeakUsedBytes());
}

TEST(ZorvaDefaultAllocator, ReallocationKeepsContentsWhateverPaddingItLandsOn)
{
    DefaultAllocator allocator("test");
    for (size_t alignment : {16, 64, 256})
    {
        unsigned char* p = (unsigned char*)allocator.Allocate(40, alignment);
        for (int i = 0; i < 40; ++i)
            p[i] = (unsigned char)i;
        for (size_t size : {41, 4000, 200000, 24})
        {
            unsigned char* q = (unsigned char*)allocator.Reallocate(p, size, alignment);
            ASSERT_NE(nullptr, q);
            EXPECT_EQ(0u, (uintptr_t)q % alignment);
            for (size_t i = 0; i < std::min<size_t>(size, 24); ++i)
                ASSERT_EQ(i, q[i]) << size;
            EXPECT_TRUE(allocator.Contains(q));
            EXPECT_EQ(size, allocator.GetAllocationSize(q));
            p = q;
        }
        allocator.Deallocate(p);
    }
    EXPECT_EQ(0u, allocator.GetUsedBytes());
}

TEST(AllocationAddressTree, DistantRegionsNeverShareASlot)
{
    AllocationAddressTree tree;
    size_t overhead;
    // The same low bits in a low region, a heap region and a thread-arena region.
    const uintptr_t addresses[] = {0x00001230, 0x55d0'0000'1230, 0x7f31'0000'1230, 0x6020'0000'1230};
    for (uintptr_t a : addresses)
    {
        EXPECT_FALSE(tree.Contains((void*)a));
        EXPECT_TRUE(tree.Register((void*)a, overhead));
    }
    for (uintptr_t a : addresses)
        EXPECT_TRUE(tree.Contains((void*)a));
    tree.Unregister((void*)addresses[1], overhead);
    EXPECT_EQ(AllocationAddressTree::kRootOverhead + AllocationAddressTree::kSecondLevelOverhead +
                  AllocationAddressTree::kThirdLevelOverhead + AllocationAddressTree::kLeafOverhead,
              overhead);
    EXPECT_FALSE(tree.Contains((void*)addresses[1]));
    EXPECT_TRUE(tree.Contains((void*)addresses[0]));
    EXPECT_TRUE(tree.Contains((void*)addresses[2]));
    EXPECT_FALSE(tree.Register((void*)0x1238, overhead));

    // Many regions in use at once (sanitizer heaps spread over dozens) all fit.
    for (uintptr_t region = 1; region < 100; ++region)
        EXPECT_TRUE(tree.Register((void*)((region << 32) | 0x40), overhead)) << region;
}

// Runs of neighbouring blocks (as the C heap hands them out), freed so that leaves and tables leave the tree and
// come back in the same spans, across regions: after each step the tree answers as a plain set of addresses, and
// each registration reports the tables it made.
TEST(AllocationAddressTree, AnswersAsASetOfAddressesWhileRunsComeAndGo)
{
    AllocationAddressTree tree;
    std::set<uintptr_t> reference;
    size_t overhead = 0;
    const uintptr_t bases[] = {0x55d0'1234'0000, 0x55d0'1234'2000, 0x7f31'0000'0000, 0x0000'0010'0000};
    uint32_t seed = 12345;
    const auto next = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const auto check = [&](const char* when)
    {
        for (uintptr_t base : bases)
            for (uintptr_t a = base - 64; a < base + 0x4000; a += 16)
                ASSERT_EQ(tree.Contains((void*)a), reference.count(a) != 0) << when << " at " << std::hex << a;
    };
    for (int round = 0; round < 40; ++round)
    {
        const uintptr_t base = bases[next() % 4];
        const int count = 1 + (int)(next() % 600);
        for (int i = 0; i < count; ++i)
        {
            const uintptr_t a = base + 16 * (next() % 1024);
            const bool fresh = reference.insert(a).second;
            ASSERT_TRUE(tree.Register((void*)a, overhead));
            if (!fresh)
            {
                EXPECT_EQ(overhead, 0u);
            }
        }
        check("after registering");
        // Free most of them, sometimes all of a span, so that its leaf leaves and is taken again later.
        for (auto it = reference.begin(); it != reference.end();)
        {
            if (next() % 8 != 0 || round % 5 == 4)
            {
                ASSERT_TRUE(tree.Unregister((void*)*it, overhead));
                it = reference.erase(it);
            }
            else
                ++it;
        }
        EXPECT_FALSE(tree.Unregister((void*)(bases[0] + 8), overhead));
        check("after freeing");
    }
}

// A small block freed on a thread is kept for that thread's next request of its size: out of sight of the
// ownership test and the statistics, and given back to the heap when the thread ends.
TEST(ZorvaDefaultAllocator, SmallBlocksFreedOnAThreadAreKeptForItAndGivenBackWhenItEnds)
{
    DefaultAllocator allocator("test", true);
    std::thread([&] {
        char* a = (char*)allocator.Allocate(40, 16);
        ASSERT_NE(nullptr, a);
        allocator.Deallocate(a);
        EXPECT_FALSE(allocator.Contains(a));
        EXPECT_FALSE(allocator.TryDeallocate(a));
        EXPECT_EQ(0u, allocator.GetUsedBytes());
        EXPECT_EQ(0u, allocator.GetAllocationCount());

        // The same size class reuses it; another class and a larger alignment do not.
        char* b = (char*)allocator.Allocate(33, 16);
        EXPECT_EQ(a, b);
        EXPECT_TRUE(allocator.Contains(b));
        EXPECT_EQ(33u, allocator.GetAllocationSize(b));
        char* c = (char*)allocator.Allocate(20, 16);
        char* d = (char*)allocator.Allocate(40, 64);
        EXPECT_NE(b, c);
        EXPECT_EQ(0u, (uintptr_t)d % 64);
        EXPECT_EQ(93u, allocator.GetUsedBytes());
        EXPECT_EQ(3u, allocator.GetAllocationCount());
        EXPECT_EQ(93u, allocator.GetPeakUsedBytes());
        EXPECT_TRUE(allocator.TryDeallocate(b));
        EXPECT_TRUE(allocator.TryDeallocate(c));
        allocator.Deallocate(d);
        // A cached block taken again may set a new peak.
        char* e = (char*)allocator.Allocate(300, 16);
        char* f = (char*)allocator.Allocate(40, 16);
        char* g = (char*)allocator.Allocate(20, 16);
        EXPECT_EQ(360u, allocator.GetPeakUsedBytes());
        for (char* p : {e, f, g})
            allocator.Deallocate(p);
        EXPECT_EQ(0u, allocator.GetUsedBytes());
        EXPECT_EQ(0u, allocator.GetAllocationCount());
    }).join();
    EXPECT_EQ(0u, allocator.GetAllocationCount());
    EXPECT_EQ(0u, allocator.GetOverheadBytes());
    EXPECT_EQ(0u, allocator.GetUsedBytes());

    // A block the ended thread kept is the heap's again: this thread's allocations register anew.
    void* h = allocator.Allocate(40, 16);
    EXPECT_TRUE(allocator.Contains(h));
    allocator.Deallocate(h);
}

// Threads allocate, hand their blocks to a neighbour, which checks and frees them, while tables come and go:
// ownership read without locks answers for every live block, and the statistics end where they began.
TEST(ZorvaDefaultAllocator, BlocksFreedOnOtherThreadsStayOwnedUntilFreed)
{
    DefaultAllocator allocator("test", true);
    constexpr int kThreads = 4;
    constexpr int kRounds = 50;
    constexpr int kBlocks = 64;
    std::vector<void*> handed[kThreads];
    std::mutex mutexes[kThreads];
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round)
            {
                std::vector<void*> mine;
                for (int i = 0; i < kBlocks; ++i)
                {
                    // Small cached sizes, uncached sizes and large alignments alike.
                    const size_t size = (size_t)(1 + (i * 37 + round) % 400);
                    void* p = allocator.Allocate(size, i % 7 == 0 ? 256 : 16);
                    memset(p, t, size);
                    mine.push_back(p);
                }
                {
                    std::lock_guard<std::mutex> lock(mutexes[(t + 1) % kThreads]);
                    handed[(t + 1) % kThreads].insert(handed[(t + 1) % kThreads].end(), mine.begin(), mine.end());
                }
                std::vector<void*> received;
                {
                    std::lock_guard<std::mutex> lock(mutexes[t]);
                    received.swap(handed[t]);
                }
                for (void* p : received)
                {
                    if (!allocator.Contains(p) || !allocator.TryDeallocate(p))
                        failures++;
                    if (allocator.Contains(p))
                        failures++;
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // Freed on a thread that ends, so that the blocks it keeps go back too.
    std::thread([&] {
        for (std::vector<void*>& rest : handed)
            for (void* p : rest)
                allocator.Deallocate(p);
    }).join();
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(0u, allocator.GetUsedBytes());
    EXPECT_EQ(0u, allocator.GetAllocationCount());
    EXPECT_EQ(0u, allocator.GetOverheadBytes());
}

TEST(IphoneNewLabelAllocator, AnswersOwnershipWithoutTouchingForeignMemory)
{
    IphoneNewLabelAllocator allocator("test");
    int local = 0;
    void* foreign = malloc(32);
    void* own = allocator.Allocate(32, 16);
    EXPECT_FALSE(allocator.Contains(&local));
    EXPECT_FALSE(allocator.Contains(foreign));
    EXPECT_TRUE(allocator.Contains(own));
    EXPECT_GE(allocator.GetAllocationSize(own), 32u);
    void* grown = allocator.Reallocate(own, 64, 16);
    ASSERT_NE(nullptr, grown);
    EXPECT_TRUE(allocator.Contains(grown));
    allocator.Deallocate(grown);
    EXPECT_FALSE(allocator.Contains(grown));
    free(foreign);
}

// The heap allocator, told to refuse the next blocks it registers.
class RefusingDefaultAllocator : public ZorvaDefaultAllocator<LowLevelAllocator>
{
public:
    RefusingDefaultAllocator() : ZorvaDefaultAllocator<LowLevelAllocator>("test") {}
    int refusals = 0;

protected:
    bool RegisterBlock(void* p) override
    {
        if (refusals > 0)
        {
            --refusals;
            return false;
        }
        return ZorvaDefaultAllocator<LowLevelAllocator>::RegisterBlock(p);
    }
};

// The allocator of operator new, told to refuse the next addresses it is given.
class RefusingNewLabelAllocator : public IphoneNewLabelAllocator
{
public:
    RefusingNewLabelAllocator() : IphoneNewLabelAllocator("test") {}
    int refusals = 0;

protected:
    bool Track(void* p) override
    {
        if (refusals > 0)
        {
            --refusals;
            return false;
        }
        return IphoneNewLabelAllocator::Track(p);
    }
};

// realloc moves the data, then the moved block cannot be registered: the caller's pointer is already
// stale, so the data must come back in a live block, registered when the allocator can get one.
TEST(Reallocation, AMovedBlockThatCannotBeRegisteredKeepsItsData)
{
    struct Case
    {
        bool secondBlockFails;
        bool registered;
        int errors;
    };
    const Case cases[] = {{false, true, 0}, {true, false, 1}};
    for (const Case& c : cases)
    {
        RefusingDefaultAllocator heap;
        RefusingNewLabelAllocator plain;
        for (BaseAllocator* allocator : {(BaseAllocator*)&heap, (BaseAllocator*)&plain})
        {
            unsigned char* p = (unsigned char*)allocator->Allocate(64, 16);
            ASSERT_NE(nullptr, p);
            for (int i = 0; i < 64; ++i)
                p[i] = (unsigned char)i;

            LogCapture log;
            heap.refusals = plain.refusals = c.secondBlockFails ? 2 : 1;
            // operator new's allocator reallocates through realloc only up to alignment 8.
            const size_t alignment = allocator == &plain ? 8 : 16;
            unsigned char* q = (unsigned char*)allocator->Reallocate(p, 100000, alignment);
            heap.refusals = plain.refusals = 0;

            ASSERT_NE(nullptr, q);
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ(i, q[i]) << i;
            EXPECT_EQ(c.registered, allocator->Contains(q));
            EXPECT_EQ(c.errors, log.Count("could not be registered"));
            if (c.registered)
                allocator->Deallocate(q);
            else
                free(q); // what the memory manager does with a block no allocator owns
        }
        EXPECT_EQ(0u, heap.GetUsedBytes());
        EXPECT_EQ(0u, heap.GetAllocationCount());
    }
}

class StackAllocatorTest : public ::testing::Test
{
protected:
    StackAllocator stack{4096, kMemTempOverflow, "test"};
};

TEST_F(StackAllocatorTest, FreeingTheTopPopsEveryFreedBlockBelowIt)
{
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(100, 16);
    void* c = stack.Allocate(100, 16);
    EXPECT_EQ(3u, stack.GetAllocationCount());
    stack.Deallocate(b);
    stack.Deallocate(a);
    EXPECT_FALSE(stack.IsEmpty());
    EXPECT_EQ(100u, stack.GetUsedBytes());
    stack.Deallocate(c);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(0u, stack.GetUsedBytes());
    // The space is reused from the start.
    EXPECT_EQ(a, stack.Allocate(100, 16));
}

TEST_F(StackAllocatorTest, RequestsThatDoNotFitGoToTheOverflowAllocator)
{
    BaseAllocator* overflow = GetMemoryManager().GetAllocator(kMemTempOverflow);
    void* big = stack.Allocate(8192, 16);
    ASSERT_NE(nullptr, big);
    EXPECT_FALSE(stack.InStackMemory(big));
    EXPECT_TRUE(overflow->Contains(big));
    EXPECT_TRUE(stack.Contains(big));
    EXPECT_EQ(8192u, stack.GetAllocationSize(big));
    EXPECT_TRUE(stack.TryDeallocate(big));
    EXPECT_FALSE(overflow->Contains(big));
    EXPECT_TRUE(stack.IsEmpty());
}

TEST_F(StackAllocatorTest, TopBlockGrowsInPlaceWhileThereIsRoomOthersMove)
{
    char* lower = (char*)stack.Allocate(64, 16);
    memcpy(lower, "lower", 6);
    char* top = (char*)stack.Allocate(64, 16);
    EXPECT_EQ(top, stack.Reallocate(top, 1000, 16));
    EXPECT_EQ(1000u, stack.GetAllocationSize(top));
    EXPECT_EQ(1064u, stack.GetUsedBytes());

    char* moved = (char*)stack.Reallocate(lower, 128, 16);
    EXPECT_NE(lower, moved);
    EXPECT_STREQ("lower", moved);
    // Growing past the memory's end moves the top block out to the overflow allocator.
    char* outside = (char*)stack.Reallocate(moved, 8000, 16);
    EXPECT_FALSE(stack.InStackMemory(outside));
    EXPECT_STREQ("lower", outside);
    stack.Deallocate(outside);
    stack.Deallocate(top);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(0u, stack.GetUsedBytes());
}

TEST_F(StackAllocatorTest, StatisticsFollowOutOfOrderFreesAndInPlaceGrowth)
{
    struct Expected
    {
        size_t used, count, peak;
    };
    auto check = [&](const char* step, Expected e)
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(e.used, stack.GetUsedBytes());
        EXPECT_EQ(e.count, stack.GetAllocationCount());
        EXPECT_EQ(e.count * StackAllocator::kHeaderSize, stack.GetOverheadBytes());
        EXPECT_EQ(e.peak, stack.GetPeakUsedBytes());
    };
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(50, 64);
    check("two blocks", {150, 2, 150});
    EXPECT_EQ(b, stack.Reallocate(b, 200, 64));
    check("top grown in place", {300, 2, 300});
    stack.Deallocate(a);
    check("lower block freed first", {200, 1, 300});
    stack.Deallocate(b);
    check("empty", {0, 0, 300});
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(a, stack.Allocate(10, 16));
    check("reused", {10, 1, 300});
}

TEST_F(StackAllocatorTest, BlockShrunkUnderTheTopGivesBackItsSpaceWhenTheTopPops)
{
    char* lower = (char*)stack.Allocate(256, 16);
    void* top = stack.Allocate(32, 16);
    EXPECT_EQ(lower, stack.Reallocate(lower, 16, 16));
    stack.Deallocate(top);
    // The next block follows the shrunk one, not where it ended before.
    EXPECT_EQ(lower + 16 + StackAllocator::kHeaderSize, stack.Allocate(16, 16));
}

// A block shrunk under the top and a block freed out of order above it: sizes stay exact, the freed block
// pops with the top (also after the top grew in place), and the next block follows the shrunk one (or its
// unchanged span).
TEST_F(StackAllocatorTest, ShrunkAndOutOfOrderFreedBlocksPopTogether)
{
    struct Case
    {
        size_t shrinkTo, nextOffset;
    };
    for (Case c : {Case{16, 32}, Case{250, 272}, Case{100, 128}})
    {
        SCOPED_TRACE(c.shrinkTo);
        char* lower = (char*)stack.Allocate(256, 16);
        memset(lower, 'l', 256);
        char* middle = (char*)stack.Allocate(32, 16);
        char* top = (char*)stack.Allocate(48, 16);
        memset(top, 't', 48);
        EXPECT_EQ(lower, stack.Reallocate(lower, c.shrinkTo, 16));
        stack.Deallocate(middle);
        EXPECT_EQ(c.shrinkTo, stack.GetAllocationSize(lower));
        EXPECT_EQ(48u, stack.GetAllocationSize(top));
        EXPECT_EQ(c.shrinkTo + 48, stack.GetUsedBytes());
        EXPECT_EQ(2u, stack.GetAllocationCount());
        EXPECT_EQ(top, stack.Reallocate(top, 80, 16));
        EXPECT_EQ(80u, stack.GetAllocationSize(top));
        EXPECT_EQ(c.shrinkTo + 80, stack.GetUsedBytes());
        EXPECT_EQ(std::string(48, 't'), std::string(top, 48));
        stack.Deallocate(top);
        EXPECT_EQ(c.shrinkTo, stack.GetUsedBytes());
        EXPECT_EQ(1u, stack.GetAllocationCount());
        EXPECT_EQ(std::string(c.shrinkTo, 'l'), std::string(lower, c.shrinkTo));
        char* next = (char*)stack.Allocate(16, 16);
        EXPECT_EQ(lower + c.nextOffset, next);
        stack.Deallocate(next);
        stack.Deallocate(lower);
        EXPECT_TRUE(stack.IsEmpty());
        EXPECT_EQ(0u, stack.GetUsedBytes());
    }
}

// The stack keeps a word just past its top: neither a bump nor a top grown in place may put it past the
// memory's end (the sanitiser sees a write there), and what cannot stay moves out with its contents.
TEST_F(StackAllocatorTest, BlocksNearTheEndOfTheMemoryStayInside)
{
    for (size_t size : {4000, 4063, 4064, 4065, 4079, 4080})
    {
        SCOPED_TRACE(size);
        char* top = (char*)stack.Allocate(16, 16);
        ASSERT_TRUE(stack.InStackMemory(top));
        memcpy(top, "contents", 9);
        char* grown = (char*)stack.Reallocate(top, size, 16);
        ASSERT_NE(nullptr, grown);
        EXPECT_STREQ("contents", grown);
        EXPECT_EQ(size, stack.GetAllocationSize(grown));
        // In place while the old size and the room after the top hold more than the new size (the block
        // starts at offset 16); the word past it has its room past the stack's size.
        const size_t span = (size + 15) & ~(size_t)15;
        EXPECT_EQ(16 + size < 4096, stack.InStackMemory(grown));
        if (stack.InStackMemory(grown))
        {
            EXPECT_EQ(top, grown);
            // A block after it fits only with its header.
            void* after = stack.Allocate(16, 16);
            EXPECT_EQ(16 + span + 32 <= 4096, stack.InStackMemory(after));
            stack.Deallocate(after);
        }
        stack.Deallocate(grown);
        EXPECT_TRUE(stack.IsEmpty());
        EXPECT_EQ(0u, stack.GetUsedBytes());
    }
    // A block with its header as large as the stack fits it exactly, and one byte more does not.
    for (size_t size : {4096 - 16, 4096 - 15})
    {
        SCOPED_TRACE(size);
        char* whole = (char*)stack.Allocate(size, 16);
        EXPECT_EQ(size == 4096 - 16, stack.InStackMemory(whole));
        memset(whole, 0x5A, size);
        stack.Deallocate(whole);
        EXPECT_TRUE(stack.IsEmpty());
    }
    // Filled with small blocks of two alignments up to the last one that fits, then emptied.
    std::vector<void*> blocks;
    for (int i = 0;; ++i)
    {
        void* p = stack.Allocate(24, i % 3 == 0 ? 64 : 16);
        blocks.push_back(p);
        if (!stack.InStackMemory(p))
            break;
        memset(p, 0x5A, 24);
    }
    EXPECT_GT(blocks.size(), 50u);
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        stack.Deallocate(*it);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(0u, stack.GetAllocationCount());
}

TEST(StackAllocator, ALargerBlockSizeKeepsWhatTheStatisticsHold)
{
    StackAllocator stack(3 * StackAllocator::kMaxMemory, kMemTempOverflow, "large");
    EXPECT_EQ(StackAllocator::kMaxMemory - StackAllocator::kHeaderSize, stack.GetReservedBytes());
    void* big = stack.Allocate(StackAllocator::kMaxMemory, 16);
    EXPECT_FALSE(stack.InStackMemory(big));
    void* most = stack.Allocate(StackAllocator::kMaxMemory - 4096, 16);
    EXPECT_TRUE(stack.InStackMemory(most));
    EXPECT_EQ(StackAllocator::kMaxMemory - 4096, stack.GetUsedBytes());
    EXPECT_EQ(StackAllocator::kMaxMemory - 4096, stack.GetPeakUsedBytes());
    stack.Deallocate(most);
    stack.Deallocate(big);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(0u, stack.GetUsedBytes());
}

// Every order of freeing four blocks, with a fifth taken while a lower block is already freed out of order:
// blocks above a marked one must still pop it when they go, and nothing may pop a live block.
TEST_F(StackAllocatorTest, EveryFreeOrderEmptiesTheStackAndKeepsLiveBlocks)
{
    const size_t sizes[] = {24, 100, 8, 64};
    // Blocks placed past the end (padding before their headers) among the plain ones.
    const size_t alignmentSets[][5] = {{16, 16, 16, 16, 16}, {16, 64, 16, 1024, 32}};
    for (const size_t* alignments : alignmentSets)
    {
        int order[] = {0, 1, 2, 3};
        void* first = nullptr;
        do
        {
            SCOPED_TRACE(testing::Message() << alignments[1] << ": " << order[0] << order[1] << order[2] << order[3]);
            char* blocks[5];
            bool live[5] = {};
            size_t used = 0;
            for (int i = 0; i < 4; ++i)
            {
                blocks[i] = (char*)stack.Allocate(sizes[i], alignments[i]);
                EXPECT_EQ(0u, (uintptr_t)blocks[i] % alignments[i]);
                memset(blocks[i], 'a' + i, sizes[i]);
                live[i] = true;
                used += sizes[i];
            }
            if (!first)
                first = blocks[0];
            EXPECT_EQ(first, blocks[0]); // the previous order left nothing behind
            for (int step = 0; step < 4; ++step)
            {
                int i = order[step];
                stack.Deallocate(blocks[i]);
                live[i] = false;
                used -= sizes[i];
                if (step == 0)
                {
                    blocks[4] = (char*)stack.Allocate(40, alignments[4]);
                    memset(blocks[4], 'e', 40);
                    live[4] = true;
                    used += 40;
                }
                if (step == 2)
                {
                    stack.Deallocate(blocks[4]);
                    live[4] = false;
                    used -= 40;
                }
                EXPECT_EQ(used, stack.GetUsedBytes());
                for (int j = 0; j < 5; ++j)
                {
                    if (!live[j])
                        continue;
                    size_t size = j == 4 ? 40 : sizes[j];
                    EXPECT_EQ(size, stack.GetAllocationSize(blocks[j]));
                    EXPECT_EQ(std::string(size, (char)('a' + j)), std::string(blocks[j], size)) << j;
                }
            }
            EXPECT_TRUE(stack.IsEmpty());
            EXPECT_EQ(0u, stack.GetAllocationCount());
        } while (std::next_permutation(order, order + 4));
    }
}

TEST(StackAllocator, BlocksOfEveryAlignmentLieAlignedInTheStack)
{
    StackAllocator stack(64 * 1024, kMemTempOverflow, "aligned");
    std::vector<void*> blocks;
    for (size_t alignment : {1, 8, 16, 64, 4096, 8192, 32, 16384})
    {
        SCOPED_TRACE(alignment);
        void* p = stack.Allocate(40, alignment);
        EXPECT_TRUE(stack.InStackMemory(p));
        EXPECT_EQ(0u, (uintptr_t)p % alignment);
        EXPECT_EQ(40u, stack.GetAllocationSize(p));
        blocks.push_back(p);
    }
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        stack.Deallocate(*it);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(StackAllocator, WithoutMemoryEveryRequestGoesToTheOverflowAllocator)
{
    StackAllocator stack(0, kMemTempOverflow, "empty");
    void* p = stack.Allocate(16, 16);
    ASSERT_NE(nullptr, p);
    EXPECT_FALSE(stack.InStackMemory(p));
    EXPECT_TRUE(stack.IsEmpty());
    // A constant null would let the optimiser follow it into the inlined top-of-stack test, which never
    // matches null, and warn about that branch's header read.
    void* none = nullptr;
    asm volatile("" : "+r"(none));
    stack.Deallocate(none);
    stack.Deallocate(p);
    EXPECT_EQ(0u, stack.GetUsedBytes());
}
TEST_F(StackAllocatorTest, ReleaseAllEmptiesTheStack)
{
    stack.Allocate(10, 16);
    stack.Allocate(10, 64);
    stack.ReleaseAll();
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(0u, stack.GetAllocationCount());
    EXPECT_EQ(0u, stack.GetUsedBytes());
}

TEST(TLSAllocator, ThreadExitDestroysTheThreadsStack)
{
    MemoryManager& memory = GetMemoryManager();
    BaseAllocator* holder = memory.GetAllocator(kMemTempAlloc);
    size_t reservedBefore = holder->GetReservedBytes();
    std::thread(
        [&]
        {
            memory.ThreadInitialize(32 * 1024);
            EXPECT_EQ(reservedBefore + 32 * 1024, holder->GetReservedBytes());
            void* p = AllocateWithLabel(100, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
            EXPECT_TRUE(memory.GetCurrentThreadStackAllocator()->InStackMemory(p));
            FreeWithLabel(p, kMemTempAlloc);
            memory.ThreadCleanup();
            EXPECT_EQ(nullptr, memory.GetCurrentThreadStackAllocator());
        })
        .join();
    EXPECT_EQ(reservedBefore, holder->GetReservedBytes());
}

// A thread's stack never shares a page offset with the thread-local slot every temporary allocation reads
// after storing to the stack (the processor would hold that load behind the store): wherever the heap would
// put it, shifted here through a page by an allocation held before it.
TEST(TLSAllocator, AThreadsStackLiesClearOfItsSlotsPageOffset)
{
    MemoryManager& memory = GetMemoryManager();
    int aliased = 0;
    for (size_t shift = 0; shift < 4096; shift += 32)
    {
        std::thread(
            [&]
            {
                void* before = memory.Allocate(shift + 16, 16, kMemManager);
                memory.ThreadInitialize(32 * 1024);
                const uintptr_t slot = reinterpret_cast<uintptr_t>(&t_FastPathTempStack) % 4096;
                const uintptr_t first = reinterpret_cast<uintptr_t>(memory.GetCurrentThreadStackAllocator()) % 4096;
                if ((slot + 4096 - first) % 4096 < sizeof(StackAllocator) ||
                    (first + 4096 - slot) % 4096 < sizeof(t_FastPathTempStack))
                    ++aliased;
                memory.ThreadCleanup();
                memory.Deallocate(before, kMemManager);
            })
            .join();
    }
    EXPECT_EQ(0, aliased);
}

// The holder's statistics sum every thread's stack, read from any thread while the stacks' threads use them.
TEST(TLSAllocator, StatisticsSumTheStacksOfAllThreads)
{
    MemoryManager& memory = GetMemoryManager();
    BaseAllocator* holder = memory.GetAllocator(kMemTempAlloc);
    const size_t usedBefore = holder->GetUsedBytes();
    const size_t overheadBefore = holder->GetOverheadBytes();
    std::binary_semaphore summed(0), proceed(0);
    std::thread worker(
        [&]
        {
            memory.ThreadInitialize(32 * 1024);
            void* p = AllocateWithLabel(100, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
            EXPECT_EQ(usedBefore + 100, holder->GetUsedBytes());
            summed.release();
            proceed.acquire();
            FreeWithLabel(p, kMemTempAlloc);
            EXPECT_EQ(usedBefore, holder->GetUsedBytes());
            summed.release();
            proceed.acquire();
            memory.ThreadCleanup();
        });
    summed.acquire();
    EXPECT_EQ(usedBefore + 100, holder->GetUsedBytes());
    EXPECT_EQ(overheadBefore + StackAllocator::kHeaderSize, holder->GetOverheadBytes());
    proceed.release();
    summed.acquire();
    EXPECT_EQ(usedBefore, holder->GetUsedBytes());
    EXPECT_EQ(overheadBefore, holder->GetOverheadBytes());
    proceed.release();
    worker.join();
    EXPECT_EQ(usedBefore, holder->GetUsedBytes());
}

// The entry points reach a thread's stack directly only while it is the process holder's: not before the
// thread has one, not for another holder, not after its clean-up, and on no thread once the process's
// holder changes; a request then takes the manager's path and still lands where it belongs.
TEST(TLSAllocator, FastPathFollowsTheThreadsStackAndTheProcessHolder)
{
    MemoryManager& memory = GetMemoryManager();
    const uint64_t processHolder = GetProcessTempHolder();
    ASSERT_NE(0u, processHolder);
    auto takeAndFree = [](StackAllocator* expectedOwner)
    {
        void* p = AllocateWithLabel(64, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
        ASSERT_NE(nullptr, p);
        EXPECT_TRUE(expectedOwner == nullptr || expectedOwner->IsTop(p));
        FreeWithLabel(p, kMemTempAlloc);
        EXPECT_TRUE(expectedOwner == nullptr || expectedOwner->IsEmpty());
    };
    std::binary_semaphore ready(0), republished(0);
    std::thread worker(
        [&]
        {
            EXPECT_EQ(0u, GetFastPathTempStack()->GetBlockSize());
            takeAndFree(nullptr);
            memory.ThreadInitialize(32 * 1024);
            StackAllocator* own = memory.GetCurrentThreadStackAllocator();
            ASSERT_NE(nullptr, own);
            EXPECT_EQ(own, GetFastPathTempStack());
            takeAndFree(own);

            StackAllocator other(4096, kMemTempOverflow, "other holder's");
            SetFastPathTempStack(processHolder + 1000, &other);
            WithdrawProcessTempHolder(processHolder + 1000);
            EXPECT_EQ(own, GetFastPathTempStack());

            ready.release();
            republished.acquire();
            EXPECT_EQ(0u, GetFastPathTempStack()->GetBlockSize());
            takeAndFree(own);

            memory.ThreadCleanup();
            EXPECT_EQ(0u, GetFastPathTempStack()->GetBlockSize());
            takeAndFree(nullptr);
        });
    ready.acquire();
    SetProcessTempHolder(processHolder);
    EXPECT_EQ(0u, GetFastPathTempStack()->GetBlockSize());
    republished.release();
    worker.join();
    SetFastPathTempStack(processHolder, memory.GetCurrentThreadStackAllocator());
    EXPECT_EQ(memory.GetCurrentThreadStackAllocator(), GetFastPathTempStack());
}

// Read with no hand-over at all while the stack's thread takes blocks and frees them, the lower one first:
// a reader never sees more than the stack ever held, nor a count that wrapped below nothing.
TEST(TLSAllocator, StatisticsReadWhileTheStacksThreadFreesOutOfOrder)
{
    MemoryManager& memory = GetMemoryManager();
    BaseAllocator* holder = memory.GetAllocator(kMemTempAlloc);
    const size_t usedBefore = holder->GetUsedBytes();
    const size_t overheadBefore = holder->GetOverheadBytes();
    std::atomic<bool> started{false}, done{false};
    std::thread worker(
        [&]
        {
            memory.ThreadInitialize(32 * 1024);
            started = true;
            for (int i = 0; i < 20000; ++i)
            {
                void* lower = AllocateWithLabel(100, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
                void* upper = AllocateWithLabel(50, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
                FreeWithLabel(lower, kMemTempAlloc);
                FreeWithLabel(upper, kMemTempAlloc);
            }
            done = true;
            memory.ThreadCleanup();
        });
    while (!started)
        std::this_thread::yield();
    size_t mostUsed = 0, mostOverhead = 0;
    for (int reads = 0; !done || reads == 0; ++reads)
    {
        mostUsed = std::max(mostUsed, holder->GetUsedBytes() - usedBefore);
        mostOverhead = std::max(mostOverhead, holder->GetOverheadBytes() - overheadBefore);
    }
    worker.join();
    EXPECT_LE(mostUsed, 150u);
    EXPECT_LE(mostOverhead, 2 * StackAllocator::kHeaderSize);
    EXPECT_EQ(usedBefore, holder->GetUsedBytes());
}

bool IsMapped(const void* p, size_t pageSize)
{
    void* page = (void*)((uintptr_t)p & ~(uintptr_t)(pageSize - 1));
    return msync(page, pageSize, MS_ASYNC) == 0 || errno != ENOMEM;
}

TEST(DebugAllocator, FreeUnmapsTheWholeMappingEvenForLargeAlignments)
{
    DebugAllocator allocator("test");
    const size_t page = allocator.GetPageSize();
    for (size_t alignment : {16, 4096, 65536, 1 << 20})
    {
        char* p = (char*)allocator.Allocate(200, alignment);
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(0u, (uintptr_t)p % alignment);
        EXPECT_TRUE(allocator.Contains(p));
        EXPECT_EQ(200u, allocator.GetAllocationSize(p));
        char* start;
        size_t length;
        allocator.GetMapping(p, start, length);
        EXPECT_EQ(0u, (uintptr_t)start % page);
        EXPECT_GE(length, 200 + alignment + 2 * page);
        EXPECT_GE(p, start + page);
        memset(p, 0x5A, 200);
        allocator.Deallocate(p);
        EXPECT_FALSE(IsMapped(start, page)) << alignment;
        EXPECT_FALSE(IsMapped(p, page)) << alignment;
        EXPECT_FALSE(IsMapped(start + length - 1, page)) << alignment;
    }
    EXPECT_EQ(0u, allocator.GetUsedBytes());
    EXPECT_EQ(0u, allocator.GetReservedBytes());
}

TEST(DebugAllocator, OwnershipIsAnsweredForForeignAndFreedPointers)
{
    DebugAllocator allocator("test");
    int local = 0;
    void* foreign = malloc(32);
    void* p = allocator.Allocate(32, 16);
    EXPECT_FALSE(allocator.Contains(&local));
    EXPECT_FALSE(allocator.Contains(foreign));
    allocator.Deallocate(p);
    EXPECT_FALSE(allocator.Contains(p));
    free(foreign);
}

TEST(DebugAllocatorDeathTest, GuardPageAndFreedBlocksFault)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            DebugAllocator allocator("test");
            char* p = (char*)allocator.Allocate(48, 16);
            p[47] = 1;
            fprintf(stderr, "past the end\n");
            p[48] = 1;
        },
        "past the end");
    EXPECT_DEATH(
        {
            DebugAllocator allocator("test");
            volatile char* p = (char*)allocator.Allocate(48, 16);
            allocator.Deallocate((void*)p);
            fprintf(stderr, "reading freed\n");
            (void)p[0];
        },
        "reading freed");
}

TEST(DebugAllocator, ReadOnlyGuardModeLetsReadsThrough)
{
    DebugAllocator allocator("test");
    allocator.SetGuardMode(1);
    volatile char* p = (char*)allocator.Allocate(64, 16);
    EXPECT_EQ(0, p[64]);
    allocator.Deallocate((void*)p);
}
} // namespace

#include "Runtime/Allocator/STLAllocator.h"

#include <stdexcept>
#include <vector>

namespace
{
TEST(STLAllocator, StandardContainersAllocateUnderTheLabelAndStopAtTheLimit)
{
    BaseAllocator* gfx = GetMemoryManager().GetAllocator(kMemTexture);
    size_t before = gfx->GetUsedBytes();
    {
        std::vector<int, stl_allocator<int, kMemTextureId>> values(100, 1);
        EXPECT_TRUE(gfx->Contains(values.data()));
        EXPECT_EQ(before + 400, gfx->GetUsedBytes());
        EXPECT_THROW(values.resize(0x80000000ull), std::length_error);
    }
    EXPECT_EQ(before, gfx->GetUsedBytes());
}
} // namespace
