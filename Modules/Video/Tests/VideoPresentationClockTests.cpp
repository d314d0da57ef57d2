// Presentation clocks: the clip clock follows its source clock at the playback speed, holds still while paused
// or at speed 0, and keeps the presented time across pauses and speed changes; the base clock measures drift
// against a time record, the short way round a loop point.

#include "Modules/Video/Public/Base/VideoPresentationClock.h"
#include "Modules/Video/Tests/VideoPlaybackTestSupport.h"
#include "Runtime/Input/TimeManager.h"

#include <gtest/gtest.h>

namespace
{
using video_test::ManualSourceClock;

class ClipClockTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Clock.SetSourceClock(&m_Source); }
    void Advance(double seconds) { m_Source.now += seconds; }

    ManualSourceClock m_Source;
    VideoClipPresentationClock m_Clock;
};
} // namespace

TEST_F(ClipClockTest, APauseOfTenSecondsKeepsThePresentationTime)
{
    EXPECT_EQ(0.0, m_Clock.GetPresentationTime()) << "stopped";
    m_Clock.Start();
    Advance(2.5);
    EXPECT_DOUBLE_EQ(2.5, m_Clock.GetPresentationTime());
    m_Clock.Pause();
    Advance(10.0);
    EXPECT_DOUBLE_EQ(2.5, m_Clock.GetPresentationTime());
    m_Clock.Start();
    EXPECT_DOUBLE_EQ(2.5, m_Clock.GetPresentationTime());
    Advance(0.5);
    EXPECT_DOUBLE_EQ(3.0, m_Clock.GetPresentationTime());
    m_Clock.Stop();
    EXPECT_EQ(0.0, m_Clock.GetPresentationTime());
    m_Clock.Start();
    Advance(1.0);
    EXPECT_DOUBLE_EQ(1.0, m_Clock.GetPresentationTime()) << "a stopped clock takes its origin again";
}

TEST_F(ClipClockTest, SpeedZeroFreezesTheTimeAndSpeedTwoContinuesFromItAtDoubleRate)
{
    m_Clock.Start();
    Advance(3.0);
    // The clip playback's rate change: rebase at the old speed, write the speed, then tell the clock.
    auto changeSpeed = [&](double speed)
    {
        const double previous = m_Clock.GetPresentationSpeed();
        m_Clock.SetTime(m_Clock.GetPresentationTime());
        m_Clock.SetSpeed(speed);
        m_Clock.OnSpeedChanged(previous, speed);
    };
    changeSpeed(0.0);
    Advance(5.0);
    EXPECT_DOUBLE_EQ(3.0, m_Clock.GetPresentationTime());
    changeSpeed(2.0);
    EXPECT_DOUBLE_EQ(3.0, m_Clock.GetPresentationTime());
    Advance(1.0);
    EXPECT_DOUBLE_EQ(5.0, m_Clock.GetPresentationTime());
    changeSpeed(0.5);
    Advance(2.0);
    EXPECT_DOUBLE_EQ(6.0, m_Clock.GetPresentationTime());
}

TEST_F(ClipClockTest, SetTimeRebasesAndANegativeSpeedLeavesItWithoutEffect)
{
    m_Clock.Start();
    Advance(1.0);
    m_Clock.SetSeekPending(true);
    m_Clock.SetTime(7.0);
    EXPECT_FALSE(m_Clock.IsSeekPending());
    EXPECT_DOUBLE_EQ(7.0, m_Clock.GetPresentationTime());
    Advance(1.0);
    EXPECT_DOUBLE_EQ(8.0, m_Clock.GetPresentationTime());

    m_Clock.SetSpeed(-1.0);
    const double before = m_Clock.GetPresentationTime();
    m_Clock.SetSeekPending(true);
    m_Clock.SetTime(2.0);
    EXPECT_FALSE(m_Clock.IsSeekPending()) << "a seek is over even when the time cannot move";
    EXPECT_DOUBLE_EQ(before, m_Clock.GetPresentationTime());
}

TEST_F(ClipClockTest, TheBaseClockMeasuresDriftTheShortWayRoundALoop)
{
    struct Case
    {
        double expected;
        double actual;
        bool loop;
        double drift;
    };
    const Case cases[] = {
        {0.1, 9.9, true, 0.2},    // the source has looped, the video not yet
        {9.9, 0.1, true, -0.2},   // the video has looped, the source not yet
        {4.0, 3.5, true, 0.5},    // no loop point between them
        {12.0, 9.0, false, 1.0},  // not looping: the expected time stops at the end
    };
    for (const Case& c : cases)
    {
        VideoTimeRecord source;
        VideoClipPresentationClock clock;
        clock.SetSourceClock(&m_Source);
        clock.SetTimeSource(&source);
        clock.Start();
        // Origin 0 on the record; the expected time is the record's time.
        source.time = c.expected;
        clock.SetPresentationTime(c.actual);
        double drift = 0.0;
        ASSERT_TRUE(clock.GetDrift(c.loop, drift, 10.0));
        EXPECT_NEAR(c.drift, drift, 1e-9) << c.expected << " against " << c.actual;
        EXPECT_DOUBLE_EQ(c.expected, clock.GetSourceTime());
    }
    // No drift while a seek or a correction is in flight, or without a source.
    VideoTimeRecord source;
    VideoClipPresentationClock clock;
    clock.SetSourceClock(&m_Source);
    double drift = 0.0;
    EXPECT_FALSE(clock.GetDrift(false, drift, 10.0));
    clock.SetTimeSource(&source);
    clock.Start();
    clock.SetSeekPending(true);
    EXPECT_FALSE(clock.GetDrift(false, drift, 10.0));
    clock.SetSeekPending(false);
    clock.SetCorrecting(true);
    EXPECT_FALSE(clock.GetDrift(false, drift, 10.0));
}

TEST_F(ClipClockTest, ARecordPausedOrResumedMovesOnlyWhileRunning)
{
    VideoTimeRecord record;
    EXPECT_EQ(VideoTimeRecord::kRunning, record.state);
    record.Advance(0.25);
    record.state = VideoTimeRecord::kPaused;
    record.Advance(1.0);
    EXPECT_EQ(0.25, record.time);
    record.Resume();
    record.Advance(0.5);
    EXPECT_EQ(0.75, record.time);
}

TEST(VideoRealtimeSourceClockTest, WithoutATimeManagerItReadsZeroAndAClipClockStandsStill)
{
    ASSERT_EQ(nullptr, GetTimeManagerPtr());
    EXPECT_EQ(0.0, VideoRealtimeSourceClock::Shared().GetClockTime());
    VideoClipPresentationClock clock;
    EXPECT_EQ(&VideoRealtimeSourceClock::Shared(), clock.GetSourceClock());
    clock.Start();
    EXPECT_EQ(0.0, clock.GetPresentationTime());
}
