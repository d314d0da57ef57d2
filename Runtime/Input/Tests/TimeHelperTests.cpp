/*
 * Checks the tick conversions under a fixed timebase, and an elapsed-time clock that runs on a
 * boot time set by hand.
 */
#include "Runtime/Input/TimeHelper.h"

#include <gtest/gtest.h>

namespace
{
double g_FakeBootTime = 0;
double FakeBootTime()
{
    return g_FakeBootTime;
}

TEST(TimeHelper, TimebaseConvertsTicks)
{
    Timebase saved = GetTimebase();
    // One tick is 125/3 ns, so 36,000 ticks are 36,000 × 125 / 3 = 1,500,000 ns.
    SetTimebase(125, 3);
    EXPECT_DOUBLE_EQ(125.0, TicksToNanoseconds(3));
    EXPECT_DOUBLE_EQ(125.0 / 3.0, GetTimebaseRatio());
    // 36,000 ticks are 1.5 ms, which rounds to 2 whole milliseconds.
    EXPECT_DOUBLE_EQ(1.5, TicksToMilliseconds(36000));
    EXPECT_EQ(2u, TicksToWholeMilliseconds(36000));
    EXPECT_DOUBLE_EQ(0.0015, TicksToSeconds(36000));
    // The timebase is process-wide, so the saved one goes back.
    SetTimebase(saved.numerator, saved.denominator);

    uint64_t a = ReadTimerTicks();
    uint64_t b = ReadTimerTicks();
    EXPECT_LE(a, b);
}

TEST(TimeHelper, ElapsedRealtimeStartsAtZeroOnFirstQuestion)
{
    ElapsedRealtimeClock clock(FakeBootTime);
    g_FakeBootTime = 5000.25;
    EXPECT_EQ(0.0, clock.Get());
    g_FakeBootTime = 5001.25;
    EXPECT_DOUBLE_EQ(1.0, clock.Get());
    g_FakeBootTime = 5003.0;
    // 5003 - 5000.25: measured from the first question, not from the last one.
    EXPECT_DOUBLE_EQ(2.75, clock.Get());
    EXPECT_GT(GetTimeSinceBoot(), 0.0);
}
} // namespace
