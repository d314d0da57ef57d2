/*
 * Checks which frames a capture hands back and in what order, the zero answers of the plain
 * manager, and the status of fresh readback data. The counting subclass stamps every recorded
 * frame with its own number, so a captured entry tells which frame it came from. Frames have to be
 * recorded before a capture can find them.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/FrameTimingManager.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"

namespace
{
// Numbers its frames 1, 2, 3 ... in the CPU frame time.
class CountingFrameTimingManager : public FrameTimingManagerBuffered
{
protected:
    void FillFrameTiming(FrameTiming& timing) override { timing.cpuFrameTime = ++m_Frames; }

private:
    int m_Frames = 0;
};

TEST(FrameTimingTest, CaptureGivesTheNewestFramesFirst)
{
    CountingFrameTimingManager manager;
    manager.CaptureFrameTimings();
    EXPECT_EQ(0u, manager.GetCapturedCount());

    manager.RecordFrame();
    manager.RecordFrame();
    manager.CaptureLatestFrameTimings(3);
    ASSERT_EQ(2u, manager.GetCapturedCount());
    EXPECT_EQ(2.0, manager.GetCaptured(0).cpuFrameTime);
    EXPECT_EQ(1.0, manager.GetCaptured(1).cpuFrameTime);

    // Set before frames 3 to 5 are recorded, so the newest entry must carry these values.
    manager.SetSettings(2, 0.5f, 0.75f);
    for (int i = 0; i < 3; ++i)
        manager.RecordFrame();
    manager.CaptureFrameTimings();
    ASSERT_EQ(3u, manager.GetCapturedCount());
    // Five frames exist by now, but the capture holds 5, 4 and 3: frames 1 and 2 were handed out
    // before.
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(5.0 - i, manager.GetCaptured(i).cpuFrameTime) << i;
    EXPECT_EQ(2u, manager.GetCaptured(0).syncInterval);
    EXPECT_EQ(0.5f, manager.GetCaptured(0).widthScale);
    EXPECT_EQ(0.75f, manager.GetCaptured(0).heightScale);

    // Replaces the three captured entries with one, and may return a frame that was captured
    // already.
    manager.CaptureLatestFrameTimings(1);
    ASSERT_EQ(1u, manager.GetCapturedCount());
    EXPECT_EQ(5.0, manager.GetCaptured(0).cpuFrameTime);
}

TEST(FrameTimingTest, PlainManagerAnswersZeros)
{
    FrameTimingManager manager;
    manager.CaptureFrameTimings();
    manager.CaptureLatestFrameTimings(3);
    EXPECT_EQ(0u, manager.GetCapturedCount());
    EXPECT_EQ(0.0f, manager.GetRefreshRate());
    EXPECT_EQ(0u, manager.GetCpuTimerFrequency());
    EXPECT_EQ(0u, manager.GetGpuTimerFrequency());
}

TEST(FrameTimingTest, ReadbackDataStartsWithoutARequest)
{
    GfxAsyncReadbackData data;
    EXPECT_EQ(GfxAsyncReadbackData::kStatusNone, data.GetStatus());
    EXPECT_EQ(0x7FFFFFFF, data.GetStatus());
}
} // namespace
