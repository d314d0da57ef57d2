// The Metal device's frames: pacing on the frame semaphore, the frame's start, GPU fences, presents with their
// statistics and times, and command-buffer splitting.

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/metal/FrameTimingManagerMetal.h"
#include "Runtime/GfxDevice/metal/MetalClassTable.h"
#include "Runtime/Graphics/GPUFenceList.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/DateTime.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/MetalDeviceTestEnv.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
// Gives each test a fresh device and a 4 by 4 colour target, and resets the process-wide frame
// counters and clock around it.
class MetalFrameTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The counters are global and keep the last test's values. They are cleared before the
        // device is made, so frame numbers in the tests start at 0.
        MetalFrameIndex.store(0);
        MetalCompletedFrameIndex.store(0);
        m_Env = std::make_unique<MetalDeviceTestEnv>();
        m_Target = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 4, 4);
    }
    void TearDown() override
    {
        // Work still queued is finished while the device exists; only then is the environment
        // destroyed.
        MTLExecution::WaitUntilIdle();
        m_Env.reset();
        // The clock hook is global too, and a test clock left in place would drive the frame times
        // of later tests.
        SetMetalFrameClockForTests(nullptr);
        EngineTest::TearDown();
    }

    // A frame whose command buffer carries work: a clear of the target, run when the frame ends.
    void EncodeWork()
    {
        GfxDevice& device = m_Env->gfx();
        device.SetRenderTargets(MetalDeviceTestEnv::Targets(m_Target));
        device.Clear(1, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    }

    std::unique_ptr<MetalDeviceTestEnv> m_Env;
    // Made by m_Env and not owned here. Whoever replaces m_Env has to make a new target as well.
    RenderSurfaceMetal* m_Target = nullptr;
};

TEST_F(MetalFrameTest, AFrameWithoutWorkCompletesAtOnceAndAdvancesTheFrameIndex)
{
    GfxDevice& device = m_Env->gfx();
    // More frames than may be in flight: none of them blocks.
    for (uint32_t frame = 0; frame < 10; ++frame)
    {
        device.BeginFrame();
        device.EndFrame();
        // Both ways of presenting are used in turn, since each has to advance the index and leave
        // no command buffer open.
        if (frame % 2 == 0)
            device.PresentFrame();
        else
            device.SubmitPresentFrame(0);
        EXPECT_EQ(frame + 1, MetalFrameIndex.load());
        EXPECT_EQ(nullptr, m_Env->context().GetCommandBuffer(false));
    }
}

TEST_F(MetalFrameTest, TheFifthFrameWithWorkWaitsForACompletionWhileTheGPUIsHeld)
{
    GfxDevice& device = m_Env->gfx();
    MTLExecution::Hold();
    // These four submissions use up all the frames that may be in flight; with the GPU held, none
    // of them is given back.
    for (int frame = 0; frame < kMetalBufferedFrames; ++frame)
    {
        EncodeWork();
        device.SubmitPresentFrame(0);
    }
    EXPECT_EQ(4u, MetalFrameIndex.load());
    std::atomic<bool> submitted{false};
    // The work is encoded here, before the thread starts, so the thread does nothing but submit
    // and the device is never used from two threads at once.
    EncodeWork();
    std::thread fifth(
        [&]
        {
            device.SubmitPresentFrame(0);
            submitted.store(true);
        });
    // Gives the thread time to reach the semaphore before the check that it has not got past it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(submitted.load()) << "the fifth frame went on while four were in flight";
    // This has to come before the join: the thread waits for a completion that the held GPU would
    // never deliver.
    MTLExecution::Resume();
    fifth.join();
    EXPECT_TRUE(submitted.load());
    EXPECT_EQ(5u, MetalFrameIndex.load());
    MTLExecution::WaitUntilIdle();
    // Five frames were submitted, numbered 0 to 4, so the last completed one is 4.
    EXPECT_EQ(4u, MetalCompletedFrameIndex.load());
}

// Frames still on the GPU when the device goes: their completion handlers (the frame semaphore's and, with
// frame timing stats on, the GPU time's) run afterwards and must touch nothing the device freed.
TEST_F(MetalFrameTest, FramesCompletingAfterTheDeviceIsGoneTouchNothingItFreed)
{
    m_Env->settings().enableFrameTimingStats = true;
    MTLExecution::Hold();
    // Two frames stay below the limit, so neither submission blocks while the GPU is held.
    for (int frame = 0; frame < 2; ++frame)
    {
        EncodeWork();
        m_Env->gfx().SubmitPresentFrame(0);
    }
    // The device goes while both command buffers are still waiting, which puts their completion
    // handlers after its end.
    m_Env->DestroyDevice();
    MTLExecution::Resume();
    MTLExecution::WaitUntilIdle();
    // The completed index is global and not part of the device, so the handlers still bring it to
    // 1, the second frame's number.
    EXPECT_EQ(1u, MetalCompletedFrameIndex.load());
}

TEST_F(MetalFrameTest, BeginFrameStartsTheShellsFrameAndBindsTheBackBufferOncePerFrame)
{
    RenderSurfaceMetal* display = m_Env->MakeColorSurface(MTLPixelFormatBGRA8Unorm, 4, 4);
    m_Env->SetDisplaySurfaces(display, nullptr);
    GfxDevice& device = m_Env->gfx();
    device.BeginFrame();
    // A repeated call within the same frame does nothing, as the counts of 1 below show.
    device.BeginFrame();
    EXPECT_EQ(1, m_Env->shellCalls().startFrames);
    EXPECT_EQ(1, m_Env->shellCalls().surfaceRequests);
    // The back buffer stands for the display's surface and is the single target.
    RenderSurfaceBase* back = device.GetBackBufferColorSurface();
    EXPECT_EQ(display, RenderSurfaceMetalOps::GetReal(back));
    EXPECT_EQ(back, device.GetActiveRenderColorSurface(0));
    EXPECT_EQ(1, device.GetActiveRenderTargetCount());
    device.PresentFrame();
    // The present closed the frame, so this call starts a new one and the shell is asked again.
    device.BeginFrame();
    EXPECT_EQ(2, m_Env->shellCalls().startFrames);
}

TEST_F(MetalFrameTest, AFenceInsertedAtStartUpPassesOnceTheNextFrameCompleted)
{
    GfxDevice& device = m_Env->gfx();
    GPUFence fence;
    // Held before the first fence, so that nothing completes until both fences have been inserted.
    MTLExecution::Hold();
    device.InsertGPUFence(&fence, 0);
    EXPECT_EQ(1u, fence.handle);
    EXPECT_FALSE(device.HasGPUFencePassed(fence.handle));
    EncodeWork();
    device.SubmitPresentFrame(0); // frame 0
    EncodeWork();
    device.SubmitPresentFrame(0); // frame 1
    // Frames are in flight: the fence waits for the current frame.
    GPUFence later;
    // Two frames have been submitted, so the current one is frame 2, which is never submitted in
    // this test.
    device.InsertGPUFence(&later, 0);
    EXPECT_EQ(2u, later.handle);
    EXPECT_FALSE(device.HasGPUFencePassed(fence.handle));
    MTLExecution::Resume();
    // Completes frames 0 and 1. That is enough for the first fence, while the later one still
    // waits for frame 2.
    MTLExecution::WaitUntilIdle();
    EXPECT_TRUE(device.HasGPUFencePassed(fence.handle));
    EXPECT_FALSE(device.HasGPUFencePassed(later.handle));
}

TEST_F(MetalFrameTest, ThePresentHandsTheShellTheFramesStatisticsAndEndsTheShellsFrame)
{
    GfxDevice& device = m_Env->gfx();
    device.BeginFrame();
    // The statistics are set by hand, so the values can be recognized when they arrive at the
    // shell.
    device.GetFrameStats().GetDrawStats().drawCalls = 7;
    device.GetFrameStats().GetDrawStats().vertices = 300;
    device.PresentFrame();
    // A second present without a BeginFrame still counts as a frame of its own and is reported and
    // ended like the first.
    device.PresentFrame();
    const auto& presents = m_Env->shellCalls().presents;
    ASSERT_EQ(2u, presents.size());
    EXPECT_EQ(7, presents[0].drawCalls);
    EXPECT_EQ(300, presents[0].vertices);
    // The number handed over is the one after the advance: the first present reports 1, not 0.
    EXPECT_EQ(1u, presents[0].frame);
    EXPECT_EQ(2u, presents[1].frame);
    EXPECT_EQ(2, m_Env->shellCalls().endFrames);
}

// A tick is 100 ns, so 25000 ticks are 2.5 ms. The clock moves only when it is read, which ties
// the times expected below to the exact number of readings per present.
int64_t s_Clock = 0;
int64_t TestClock()
{
    // Each reading is 2.5 ms after the last.
    return s_Clock += 25000;
}

TEST_F(MetalFrameTest, FrameTimesCountFrom1970AndTheGPUTimeIsTheCommandBuffersOwn)
{
    struct Case
    {
        bool gpuTimes;
    };
    for (const Case c : {Case{true}, Case{false}})
    {
        SCOPED_TRACE(c.gpuTimes ? "with GPU times" : "without GPU times");
        // Each round needs a device without timing history. The old one is destroyed before the
        // counters are cleared and the new one is made.
        m_Env.reset();
        MetalFrameIndex.store(0);
        MetalCompletedFrameIndex.store(0);
        m_Env = std::make_unique<MetalDeviceTestEnv>();
        m_Target = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 4, 4);
        // Models a system whose command buffers don't report GPU times; the time must then come
        // out as 0.
        if (!c.gpuTimes)
            for (const char* selector : {"GPUStartTime", "GPUEndTime"})
                ObjCClass::Named("MTLCommandBuffer")->withdrawSelector(selector);
        m_Env->settings().enableFrameTimingStats = true;
        // The million ticks past the epoch are what should remain in the reported times once the
        // epoch has been subtracted.
        s_Clock = kUnixEpochTicks + 1000000;
        SetMetalFrameClockForTests(&TestClock);
        GfxDevice& device = m_Env->gfx();
        EncodeWork();
        // The reference keeps the command buffer alive past its frame, so that its GPU times can
        // be compared at the end.
        StrongRef<MTLCommandBuffer> kept(m_Env->context().GetCommandBuffer(true));
        device.PresentFrame();
        MTLExecution::WaitUntilIdle();
        FrameTimingManager* timing = device.GetFrameTimingManager();
        timing->CaptureFrameTimings();
        ASSERT_GE(timing->GetCapturedCount(), 1u);
        const FrameTiming first = timing->GetCaptured(0);
        // The present reads the clock twice, at its call and at its end: 1025000 and 1050000 ticks
        // after the epoch.
        EXPECT_EQ(uint64_t(1000000 + 25000), first.cpuTimePresentCalled);
        EXPECT_EQ(uint64_t(1000000 + 50000), first.cpuTimeFrameComplete);
        // The first frame starts at its present: 2.5 ms.
        EXPECT_DOUBLE_EQ(2.5, first.cpuFrameTime);
        // A frame without work: its record carries the last completed command buffer's GPU time, and it started
        // where the last present ended.
        device.PresentFrame();
        timing->CaptureFrameTimings();
        const FrameTiming& second = timing->GetCaptured(0);
        // The second present makes readings 3 and 4 and ends at 1100000. Counted from the first
        // one's end at 1050000, that is 50000 ticks, or 5 ms.
        EXPECT_DOUBLE_EQ(5.0, second.cpuFrameTime);
        // Metal reports these times in seconds, hence the factor of 1000 for milliseconds.
        const double gpu = c.gpuTimes ? (kept->GPUEndTime() - kept->GPUStartTime()) * 1000.0 : 0.0;
        EXPECT_EQ(c.gpuTimes, gpu > 0.0);
        EXPECT_DOUBLE_EQ(gpu, second.gpuFrameTime);
        kept = StrongRef<MTLCommandBuffer>();
        // Puts the withdrawn selectors back, since the class objects are shared with later tests.
        ObjCClass::RestoreAll();
    }
}

TEST_F(MetalFrameTest, WithSplittingEveryTargetChangeCommitsAndACommitAskedDuringAPassWaitsForItsEnd)
{
    GetGraphicsCaps().metal.splitCommandBuffers = true;
    GfxDevice& device = m_Env->gfx();
    RenderSurfaceMetal* other = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 4, 4);
    // Only these three selectors are recorded, which leaves just the order of passes and commits
    // to compare.
    MetalRecording recording(MTLRecorder::Selectors({"renderCommandEncoderWithDescriptor:", "commit", "endEncoding"}));
    device.SetRenderTargets(MetalDeviceTestEnv::Targets(m_Target));
    m_Env->context().EnsureRenderEncoder();
    MTLCommandBuffer* first = m_Env->context().GetCommandBuffer(false);
    // Asked while the pass is open: the commit waits.
    m_Env->device().SplitCommandBuffer();
    // A command buffer can't be committed while an encoder is open on it, so the request is only
    // noted.
    EXPECT_TRUE(m_Env->context().IsCommitPending());
    EXPECT_TRUE(MTLRecorder::CallsTo("commit").empty());
    device.SetRenderTargets(MetalDeviceTestEnv::Targets(other));
    m_Env->context().EnsureRenderEncoder();
    MTLCommandBuffer* second = m_Env->context().GetCommandBuffer(false);
    EXPECT_NE(first, second);
    // The noted request and the target change together lead to a single commit, placed after the
    // end of the first pass and before the start of the second.
    const std::vector<std::string> expected = {"renderCommandEncoderWithDescriptor:", "endEncoding", "commit",
                                               "renderCommandEncoderWithDescriptor:"};
    EXPECT_EQ(expected, MTLRecorder::Selectors());
    // Without a pass open the change commits at once.
    device.SetRenderTargets(MetalDeviceTestEnv::Targets(m_Target));
    EXPECT_EQ(nullptr, m_Env->context().GetCommandBuffer(false));
}
} // namespace
