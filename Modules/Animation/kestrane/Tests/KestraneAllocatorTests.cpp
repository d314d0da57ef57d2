/*
 * Checks where the kestrane allocators place memory, when they refuse it and what they report on
 * failure. The tests compare exact positions and capacities, so a change in padding or in block
 * growth shows up even when the returned pointers would still be usable. The in-place cases run
 * over a stack buffer, the chained ones follow the list of blocks through its accessors, and the
 * heap ones go through the shared base interface before forcing a failure whose log text is
 * captured.
 */
#include "Modules/Animation/kestrane/memory/ChainedAllocator.h"
#include "Modules/Animation/kestrane/memory/HeapAllocator.h"
#include "Modules/Animation/kestrane/memory/InPlaceAllocator.h"
#include "Modules/Audio/Public/AudioAllocator.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
using kestrane::memory::ChainedAllocator;
using kestrane::memory::InPlaceAllocator;

struct InPlaceRequest
{
    uint64_t size;
    uint64_t alignment;
    bool answered;
    // Offset of the allocator's position from the buffer start once the request is done; after a
    // refusal it equals the previous one.
    uint64_t currentAfter;
};

TEST(KestraneInPlaceAllocator, CarvesAlignedPiecesAndRefusesWhatDoesNotFitWithoutMoving)
{
    // Each list runs in order on one allocator, so a row depends on those before it. In the third,
    // position 60 at alignment 8 rounds up to 64, and 4 more bytes would end at 68, past the 64
    // available; the position stays at 60, where alignment 4 needs no padding and the same 4 bytes
    // fit.
    const struct
    {
        const char* name;
        std::vector<InPlaceRequest> requests;
    } cases[] = {
        {"a request ending exactly at the end, then one byte more", {{64, 1, true, 64}, {1, 1, false, 64}}},
        {"a byte, then eight bytes at alignment 8", {{1, 1, true, 1}, {8, 8, true, 16}}},
        {"padding that would pass the end", {{60, 1, true, 60}, {4, 8, false, 60}, {4, 4, true, 64}}},
        {"a request larger than the buffer, then an empty one", {{65, 1, false, 0}, {0, 16, true, 0}}},
    };
    for (const auto& test : cases)
    {
        // The offsets expected above hold only because the buffer itself starts on a 16-byte
        // boundary: padding depends on the address, not on the offset.
        alignas(16) uint8_t buffer[64];
        InPlaceAllocator allocator(buffer, sizeof(buffer));
        for (const InPlaceRequest& request : test.requests)
        {
            const uint8_t* before = allocator.GetCurrent();
            void* answer = allocator.Allocate(request.size, request.alignment);
            // An empty request counts as answered: it gets a non-null pointer and leaves the
            // position alone.
            EXPECT_EQ(request.answered, answer != nullptr) << test.name;
            if (answer != nullptr)
            {
                EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(answer) % request.alignment) << test.name;
                EXPECT_GE(static_cast<uint8_t*>(answer), before) << test.name;
            }
            EXPECT_EQ(request.currentAfter, (uint64_t)(allocator.GetCurrent() - buffer)) << test.name;
            EXPECT_EQ(buffer, allocator.GetBase());
        }
    }
}

TEST(KestraneChainedAllocator, BlocksGrowToTheRequestAndAFullBlockIsFollowedByAnOrdinaryOne)
{
    ChainedAllocator allocator(4096, kMemAnimation);
    uint8_t* large = static_cast<uint8_t*>(allocator.Allocate(5000, 16));
    ASSERT_NE(nullptr, large);
    const ChainedAllocator::Block* first = allocator.GetFirstBlock();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(5000u, first->capacity);
    EXPECT_EQ(first->start, large);
    EXPECT_EQ(large + 5000, allocator.GetPosition());

    // The first block is full to its last byte, so even a small request needs a new one, which
    // goes back to the 4096 given at construction.
    uint8_t* small = static_cast<uint8_t*>(allocator.Allocate(100, 8));
    const ChainedAllocator::Block* second = allocator.GetCurrentBlock();
    ASSERT_NE(first, second);
    EXPECT_EQ(second, first->next);
    EXPECT_EQ(4096u, second->capacity);
    EXPECT_EQ(second->start, small);
    EXPECT_EQ(nullptr, second->next);

    // What follows fits the current block and comes from it at its alignment.
    uint8_t* next = static_cast<uint8_t*>(allocator.Allocate(10, 16));
    EXPECT_EQ(second, allocator.GetCurrentBlock());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(next) % 16);
    EXPECT_GE(next, small + 100);
    EXPECT_LT(next, small + 116);
    // Deallocate gives nothing back to the block: the position stays just behind the piece.
    allocator.Deallocate(next);
    EXPECT_EQ(next + 10, allocator.GetPosition());
}

TEST(KestraneChainedAllocator, ReserveOnAnEmptyChainMakesOneBlockThatHoldsExactlyTheReservedBytes)
{
    ChainedAllocator allocator(4096, kMemAnimation);
    allocator.Reserve(0);
    EXPECT_EQ(nullptr, allocator.GetFirstBlock());

    allocator.Reserve(100);
    const ChainedAllocator::Block* block = allocator.GetFirstBlock();
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(100u, block->capacity);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block->start) % 16);
    EXPECT_EQ(block->start, allocator.GetPosition());
    // Pieces in falling alignment adding up to 100 bytes all come from the block, the last one ending it.
    const std::pair<uint64_t, uint64_t> pieces[] = {{48, 16}, {16, 16}, {24, 8}, {8, 4}, {3, 1}, {1, 1}};
    // The offsets are 0, 48, 64, 88, 96 and 99, each already a multiple of its piece's alignment,
    // so no padding is spent and the sum is exactly 100. In another order padding could push the
    // last piece out of the block.
    for (const auto& piece : pieces)
    {
        allocator.Allocate(piece.first, piece.second);
        EXPECT_EQ(block, allocator.GetCurrentBlock());
    }
    EXPECT_EQ(block->start + 100, allocator.GetPosition());
    allocator.Allocate(1, 1);
    EXPECT_NE(block, allocator.GetCurrentBlock());

    // A reservation behind existing blocks is at least an ordinary block.
    allocator.Reserve(100);
    EXPECT_EQ(4096u, allocator.GetCurrentBlock()->capacity);
    // A position at the very start shows that the reservation opened a fresh block instead of
    // using the one holding the single byte.
    EXPECT_EQ(allocator.GetCurrentBlock()->start, allocator.GetPosition());
}

TEST(KestraneChainedAllocator, ResetFreesEveryBlockAndAnEmptyChainHasNothingToFree)
{
    {
        ChainedAllocator empty(4096, kMemAnimation);
        empty.Reset();
        EXPECT_EQ(nullptr, empty.GetFirstBlock());
        EXPECT_EQ(nullptr, empty.GetPosition());
    }
    // After 60 of 64 bytes only 4 remain, so each of the five requests opens its own block and
    // Reset has a real chain to walk.
    ChainedAllocator allocator(64, kMemAnimation);
    for (int i = 0; i < 5; ++i)
        allocator.Allocate(60, 4);
    allocator.Reset();
    EXPECT_EQ(nullptr, allocator.GetFirstBlock());
    EXPECT_EQ(nullptr, allocator.GetCurrentBlock());
    // Usable again, from an empty chain.
    allocator.Reserve(10);
    // A capacity of 10 rather than 64 shows that the chain counts as empty again, as only a first
    // reservation is sized exactly.
    EXPECT_EQ(10u, allocator.GetFirstBlock()->capacity);
}

TEST(KestraneHeapAllocators, ReportExhaustionAtTheirOwnSourceLocations)
{
    kestrane::memory::HeapAllocator animation(kMemAnimation);
    audio::memory::HeapAllocator mixer(kMemAudio);
    for (RuntimeBaseAllocator* allocator :
         {static_cast<RuntimeBaseAllocator*>(&animation), static_cast<RuntimeBaseAllocator*>(&mixer)})
    {
        void* block = allocator->Allocate(24, 16);
        ASSERT_NE(nullptr, block);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 16);
        allocator->Deallocate(block);
    }

    LogCapture capture;
    // 2^62 bytes is beyond what a 64-bit process can address, yet leaves room for adding a header
    // or padding without wrapping round to a small size.
    const uint64_t huge = uint64_t(1) << 62;
    EXPECT_EQ(nullptr, animation.Allocate(huge, 16));
    // The line number is part of the matched text, so this expectation is tied to the location the
    // allocator reports; the mixer's check below matches the path alone.
    EXPECT_EQ(1, capture.Count("Allocation happened at: Line:30 in Modules/Animation/kestrane/memory\n"));
    EXPECT_EQ(nullptr, mixer.Allocate(huge, 16));
    EXPECT_EQ(1, capture.Count(" in Modules/Audio/Public/AudioAllocator\n"));
    EXPECT_EQ(2, capture.Count("MemoryLabel: "));
}
} // namespace
