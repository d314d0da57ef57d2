/*
 * Checks that render time adds up over frames and that saved draw statistics can be put back, with
 * a clock the test sets by hand.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/Input/TimeManager.h"

namespace
{
double s_Now = 0.0;
double FakeNow()
{
    return s_Now;
}

TEST(GfxDeviceStatsTest, FramesAccumulateRenderTimeAndSavedStatsComeBack)
{
    TimeManager::SetRealTimeSource(&FakeNow);
    GfxDeviceStats stats;
    s_Now = 10.0;
    stats.BeginFrameStats();
    EXPECT_TRUE(stats.IsInsideFrame());
    stats.GetDrawStats().drawCalls = 7;
    stats.RecordSetPass();
    s_Now = 10.25;
    stats.EndFrameStats();
    EXPECT_FALSE(stats.IsInsideFrame());
    EXPECT_FLOAT_EQ(0.25f, stats.GetRenderTime());

    stats.SaveDrawStats();
    stats.BeginFrameStats();
    stats.ResetFrameStats();
    EXPECT_EQ(0, stats.GetDrawStats().drawCalls);
    s_Now = 11.0;
    stats.EndFrameStats();
    // The first frame's 0.25 plus 11.0 - 10.25 = 0.75 for the second; the reset cleared the draw
    // counts but not the time.
    EXPECT_FLOAT_EQ(1.0f, stats.GetRenderTime());

    stats.BeginFrameStats();
    stats.RestoreDrawStats();
    EXPECT_EQ(7, stats.GetDrawStats().drawCalls);
    EXPECT_EQ(1, stats.GetDrawStats().setPassCalls);
    EXPECT_FLOAT_EQ(0.25f, stats.GetRenderTime());
    EXPECT_TRUE(stats.IsInsideFrame()) << "restoring keeps the frame flag";
    // The time source is global, so later tests need the real one back.
    TimeManager::SetRealTimeSource(nullptr);
}
} // namespace
