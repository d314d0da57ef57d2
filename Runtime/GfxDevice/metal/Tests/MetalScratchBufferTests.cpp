// Scratch buffers: where allocations land, when blocks are taken again, how the pool follows demand, and what
// happens to blocks still in flight.

#include "Runtime/GfxDevice/metal/Tests/MetalMemoryTestFixture.h"

#include <cstring>

namespace
{
// One MiB in bytes, 1048576.
constexpr uint32_t kScratchMiB = 1u << 20;

// Tests drive time by hand through two global counters, the current frame index and the completed
// one. A block can be taken again once the completed index is greater than the frame it was used
// in, so a block of frame 0 is free at 1 and not at 0.
class MetalScratchTest : public MetalMemoryTest
{
protected:
    // Makes a scratch buffer apart from the device's own, with limits small enough for a test to
    // reach in a few allocations.
    static std::unique_ptr<MetalScratchBuffer> Make(uint32_t kind, uint32_t blockSize, uint32_t maxBlocks,
                                                    uint32_t minBlocks, uint64_t options = 0)
    {
        return std::make_unique<MetalScratchBuffer>(kind, blockSize, maxBlocks, minBlocks, options);
    }
    // Frames advance as the device's do; each runs the scratch buffer's BeginFrame.
    static void RunFrames(MetalScratchBuffer& scratch, uint32_t firstFrame, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            // The index has to be set before BeginFrame, which then runs as that frame. A start of
            // 2 and a count of 58 run frames 2 to 59, and the index stays at 59 afterwards.
            MetalFrameIndex.store(firstFrame + i);
            scratch.BeginFrame();
        }
    }
};

TEST_F(MetalScratchTest, AllocationsLandWhereTheFrameAndBlockRulesSay)
{
    struct Case
    {
        const char* name;
        uint32_t firstSize, secondSize, alignment;
        bool newFrameBetween;
        uint32_t expectSecondOffset;
        bool expectSameBlock;
    };
    // In the first case 100 rounds up to 256. In the third, 3000 + 2000 is 5000 and does not fit
    // into 4096. In the last, 10 rounds up to 24, where the bit mask used for powers of two would
    // give 32.
    const Case cases[] = {
        {"two aligned allocations in a fresh frame share a block", 100, 100, 256, false, 256, true},
        {"an allocation in a new frame starts a new block though the old one has room", 100, 100, 256, true, 0, false},
        {"an allocation past the block's end starts a new block", 3000, 2000, 0, false, 0, false},
        {"alignment by division works for sizes that are no power of two", 10, 10, 24, false, 24, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The index is global and the second case leaves it at 1, so every case sets it back.
        MetalFrameIndex.store(0);
        std::unique_ptr<MetalScratchBuffer> scratch = Make(0, 4096, 16, 4);
        ScratchAllocation first, second;
        ASSERT_NE(nullptr, scratch->Allocate(c.firstSize, &first, c.alignment));
        if (c.newFrameBetween)
            MetalFrameIndex.store(1);
        ASSERT_NE(nullptr, scratch->Allocate(c.secondSize, &second, c.alignment));
        EXPECT_EQ(0u, first.offset);
        EXPECT_EQ(c.expectSecondOffset, second.offset);
        EXPECT_EQ(c.expectSameBlock, first.buffer.get() == second.buffer.get());
        EXPECT_EQ(c.secondSize, second.size);
        EXPECT_EQ(MetalFrameIndex.load(), second.frame);
        // The cpu pointer is the start of the buffer even when the offset is 256, so the offset
        // has to be added to reach the allocation.
        EXPECT_EQ(second.buffer->contents(), second.cpu);
    }
}

TEST_F(MetalScratchTest, ARequestLargerThanABlockGetsTheNextPowerOfTwo)
{
    ScratchAllocation allocation;
    // 5 MiB lies between 4 and 8, so the buffer is 8 MiB long and the allocation starts at its
    // beginning.
    ASSERT_NE(nullptr, device().GetMainScratchBuffer()->Allocate(5 * kScratchMiB, &allocation, 0));
    EXPECT_EQ(8u * kScratchMiB, allocation.buffer->length());
    EXPECT_EQ(0u, allocation.offset);
}

TEST_F(MetalScratchTest, BlocksAreLabelledByKindAndCounter)
{
    std::unique_ptr<MetalScratchBuffer> main = Make(0, 256, 16, 4, 16);
    std::vector<std::string> labels;
    // Each request fills a 256 byte block completely, so every round needs a new block and the
    // counter goes up by one.
    for (int i = 0; i < 3; ++i)
    {
        ScratchAllocation allocation;
        main->Allocate(256, &allocation, 0);
        labels.push_back(allocation.buffer->label());
    }
    EXPECT_EQ((std::vector<std::string>{"ScratchBuffer0_0", "ScratchBuffer0_1", "ScratchBuffer0_2"}), labels);

    ScratchAllocation gpuOnly;
    device().GetGPUScratchBuffer()->Allocate(64, &gpuOnly, 0);
    EXPECT_EQ("ScratchBuffer3", gpuOnly.buffer->label());
    EXPECT_EQ(uint64_t(MTLStorageModePrivate), gpuOnly.storageMode);
    // Private storage cannot be reached by the CPU, so there is no pointer to hand out.
    EXPECT_EQ(nullptr, gpuOnly.cpu);
    EXPECT_EQ("ScratchBuffer0", Make(0, 256, 16, 4)->GetName());
}

TEST_F(MetalScratchTest, AFullPoolOfBlocksInFlightTakesOverTheFrontBlockWithANewBuffer)
{
    // Two blocks at most; three frames in flight while the GPU is held.
    std::unique_ptr<MetalScratchBuffer> scratch = Make(0, 256, 2, 1);
    std::vector<uint64_t> written;
    std::vector<MTLBuffer*> buffers;
    // With the GPU held no frame completes, so both blocks are still in use when the third frame
    // asks for one.
    MTLExecution::Hold();
    for (int frame = 0; frame < 3; ++frame)
    {
        ScratchAllocation allocation;
        float* vertices = static_cast<float*>(scratch->Allocate(48, &allocation, 16));
        ASSERT_NE(nullptr, vertices);
        for (int i = 0; i < 12; ++i)
            vertices[i] = float(frame * 100 + i);
        // Taken at the moment of writing, to be compared with what the draws read later.
        written.push_back(MTLExecution::DigestBytes(vertices, 48));
        buffers.push_back(allocation.buffer.get());
        DrawReading(allocation.buffer.get(), allocation.offset);
        SubmitFrame();
    }
    // The limit holds. The third frame reuses a block's place in the pool and gets a new buffer
    // for it.
    EXPECT_EQ(2u, scratch->GetBlockCount());
    // The third frame did not write into the buffer the first frame's draw reads.
    EXPECT_NE(buffers[0], buffers[2]);
    EXPECT_NE(buffers[1], buffers[2]);
    MTLExecution::Resume();
    // The digests exist once the held draws have run. If the third frame had written over the
    // first buffer, the first digest would differ.
    MTLExecution::WaitUntilIdle();
    EXPECT_EQ(written, VertexDigests());
}

TEST_F(MetalScratchTest, ABlockIsTakenAgainOnlyOnceTheGPUCompletedItsFrame)
{
    std::unique_ptr<MetalScratchBuffer> scratch = Make(0, 256, 16, 4);
    ScratchAllocation first, second, third;
    scratch->Allocate(64, &first, 0);
    // The completed index has not moved, so the first block counts as in use although most of it
    // is empty.
    MetalFrameIndex.store(1);
    scratch->Allocate(64, &second, 0);
    EXPECT_NE(first.buffer.get(), second.buffer.get());
    // Frees the block of frame 0 but not that of frame 1, so the third allocation has one
    // candidate.
    MetalCompletedFrameIndex.store(1);
    MetalFrameIndex.store(2);
    scratch->Allocate(64, &third, 0);
    EXPECT_EQ(first.buffer.get(), third.buffer.get());
    EXPECT_EQ(0u, third.offset);
    EXPECT_EQ(2u, scratch->GetBlockCount());
}

TEST_F(MetalScratchTest, TheTrimFreesAThirdOfTheIdleBlocksDownToTheTarget)
{
    struct Case
    {
        uint32_t target;
        uint32_t expectFreed;
    };
    // A third of eight idle blocks is 2. Target 6 leaves a surplus of 2 and frees both, target 7
    // has a surplus of 1 and frees one, and target 9 is above the pool size and frees none.
    for (const Case& c : {Case{6, 2}, Case{7, 1}, Case{9, 0}})
    {
        SCOPED_TRACE(c.target);
        MetalFrameIndex.store(0);
        MetalCompletedFrameIndex.store(0);
        std::unique_ptr<MetalScratchBuffer> scratch = Make(0, 256, 16, 4);
        // Nine full blocks: eight in the pool, one current.
        for (int i = 0; i < 9; ++i)
            ASSERT_NE(nullptr, scratch->Allocate(256, nullptr, 0));
        ASSERT_EQ(8u, scratch->GetPoolSize());
        // The blocks were used in frame 0, so they become idle here. Blocks in flight would not
        // count for the trim.
        MetalCompletedFrameIndex.store(1);
        RunFrames(*scratch, 1, 1);
        // Set after the first BeginFrame, which counts the nine new blocks and works out a target
        // of its own. Later frames take no new blocks and leave this value alone.
        scratch->SetTargetPoolSizeForTests(c.target);
        // The 60th BeginFrame since construction is the first trim check.
        RunFrames(*scratch, 2, 58);
        // 59 frames have begun by now, 1 and then 58, and the pool is still complete.
        EXPECT_EQ(8u, scratch->GetPoolSize());
        RunFrames(*scratch, 60, 1);
        EXPECT_EQ(8u - c.expectFreed, scratch->GetPoolSize());
    }
}

TEST_F(MetalScratchTest, TheTargetIsThreeTimesTheRoundedAverageOfTheWindow)
{
    // Static, so that the lambda can read it without a capture and still convert to a plain
    // function pointer.
    static double s_Now = 0.0;
    MetalScratchBuffer::SetClockForTests([] { return s_Now; });
    std::unique_ptr<MetalScratchBuffer> scratch = Make(0, 256, 16, 4);
    // Two blocks in frame 0, one in frame 1: 1.5 a frame rounds to 2.
    scratch->Allocate(256, nullptr, 0);
    scratch->Allocate(256, nullptr, 0);
    // BeginFrame counts the blocks taken since the last one, so it runs after the allocations it
    // is meant to count.
    RunFrames(*scratch, 0, 1);
    MetalFrameIndex.store(1);
    scratch->Allocate(256, nullptr, 0);
    RunFrames(*scratch, 1, 1);
    EXPECT_EQ(2u, scratch->GetAverage());
    // Three blocks over two frames average 1.5, which rounds to 2, and three times 2 is 6.
    EXPECT_EQ(6u, scratch->GetTargetPoolSize());
    // A frame without new blocks changes nothing; after 10 s a new window starts.
    RunFrames(*scratch, 2, 1);
    EXPECT_EQ(6u, scratch->GetTargetPoolSize());
    s_Now = 10.0;
    MetalFrameIndex.store(3);
    scratch->Allocate(256, nullptr, 0);
    RunFrames(*scratch, 3, 1);
    // The new window has seen one block in one frame. Had the old window still counted, the
    // average would not have dropped to 1.
    EXPECT_EQ(1u, scratch->GetAverage());
    EXPECT_EQ(3u, scratch->GetTargetPoolSize());
}

TEST_F(MetalScratchTest, ABlockInFlightWhenItsScratchBufferGoesWaitsForAFrameIndexMultipleOfTen)
{
    MetalFrameIndex.store(5);
    std::unique_ptr<MetalScratchBuffer> scratch = Make(1, 256, 1, 1);
    scratch->Allocate(64, nullptr, 0);
    // The block of frame 5 is still in flight, so it moves to the device's retired queue instead
    // of being freed with its owner.
    scratch.reset();
    MetalScratchBlockQueue& retired = device().GetRetiredScratchBlocks();
    ASSERT_EQ(1u, retired.size());

    struct Step
    {
        uint32_t frame, completed;
        size_t expectLeft;
    };
    // Not a multiple of 10; a multiple of 10 before the GPU completed frame 5; then one after.
    for (const Step& step : {Step{7, 6, 1}, Step{10, 5, 1}, Step{20, 6, 0}})
    {
        MetalFrameIndex.store(step.frame);
        MetalCompletedFrameIndex.store(step.completed);
        // Both counters are set before this call, since it is the one that looks at the queue.
        device().ResetFrameMemory();
        EXPECT_EQ(step.expectLeft, retired.size()) << "frame " << step.frame;
    }
}

TEST_F(MetalScratchTest, AnIdleCurrentBlockIsFreedAtOnceWithItsScratchBuffer)
{
    std::unique_ptr<MetalScratchBuffer> scratch = Make(1, 256, 1, 1);
    scratch->Allocate(64, nullptr, 0);
    // Moves the completed index past the block's frame, so there is nothing to wait for and the
    // retired queue is not needed.
    MetalCompletedFrameIndex.store(1);
    scratch.reset();
    EXPECT_TRUE(device().GetRetiredScratchBlocks().empty());
}
} // namespace
