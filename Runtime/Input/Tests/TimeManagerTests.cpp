#include <algorithm>
#include <cmath>
#include <iterator>

#include "Runtime/Input/TimeManager.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

namespace
{
double s_Now = 1000.0;
double FakeClock()
{
    return s_Now;
}

class TimeManagerTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        s_Now = 1000.0;
        TimeManager::SetRealTimeSource(&FakeClock);
        time = CreateObjectFromCode<TimeManager>();
        time->ResetTime(true);
    }
    void TearDown() override
    {
        DeleteObjectAndUnregister(time);
        TimeManager::SetRealTimeSource(nullptr);
        EngineTest::TearDown();
    }
    // One frame after `seconds` of real time.
    void Frame(double seconds)
    {
        s_Now += seconds;
        time->Update();
    }
    int FixedSteps()
    {
        int steps = 0;
        while (time->StepFixedTime())
            ++steps;
        return steps;
    }
    // Past the reset's first frame (no movement) and default step (0.02): measured time from here on.
    void SettleAfterReset()
    {
        Frame(0.01);
        Frame(0.01);
        ASSERT_NEAR(0.02, time->GetFrameTime(), 1e-7);
    }

    TimeManager* time = nullptr;
};

TEST_F(TimeManagerTest, AfterAResetTimeHoldsOneFrameThenTakesTheDefaultStep)
{
    Frame(0.5);
    EXPECT_EQ(0.0, time->GetCurTime());
    EXPECT_EQ(1, time->GetFrameCount());
    EXPECT_NEAR(0.5, time->GetFrameHolder().realtimeStartOfFrame, 1e-9) << "real time still advances";
    Frame(0.5);
    EXPECT_NEAR(0.02, time->GetCurTime(), 1e-7);
    EXPECT_FLOAT_EQ(0.02f, time->GetSmoothDeltaTime()) << "the first smoothed value is the delta";
    Frame(0.03);
    EXPECT_NEAR(0.05, time->GetCurTime(), 1e-7);
}

TEST_F(TimeManagerTest, AHitchAdvancesByTheMaximumStepAndTheNextFrameMeasuresFromItsEnd)
{
    SettleAfterReset();
    const double before = time->GetCurTime();
    Frame(2.0);
    EXPECT_NEAR(1.0 / 3.0, time->GetCurTime() - before, 1e-6);
    EXPECT_NEAR(2.0, time->GetUnscaledDeltaTime(), 1e-6);
    Frame(0.05);
    EXPECT_NEAR(before + 1.0 / 3.0 + 0.05, time->GetCurTime(), 1e-6);

    // A frame shorter than the minimum still moves time by it.
    const double t = time->GetCurTime();
    Frame(0.000001);
    EXPECT_NEAR(0.00001, time->GetCurTime() - t, 1e-9);
}

TEST_F(TimeManagerTest, PausesAndSceneLoadsTakeTheDefaultStepInsteadOfMeasuredTime)
{
    SettleAfterReset();
    time->SetTimeScale(2.0f);
    time->OnPauseOrFocusChange();
    double before = time->GetCurTime();
    Frame(5.0);
    EXPECT_NEAR(0.04, time->GetCurTime() - before, 1e-6) << "0.02 x the time scale";

    EXPECT_EQ(0.0, time->GetSceneLoadOffset()) << "no scene loaded yet";
    time->DidLoadScene();
    before = time->GetCurTime();
    EXPECT_EQ(-before, time->GetSceneLoadOffset()) << "the time since the load starts at 0";
    Frame(1.0);
    EXPECT_EQ(before, time->GetCurTime()) << "one frame keeps its time";
    Frame(1.0);
    EXPECT_NEAR(0.04, time->GetCurTime() - before, 1e-6);
    Frame(0.01);
    EXPECT_NEAR(0.06, time->GetCurTime() - before, 1e-6) << "measured again, scaled";
    EXPECT_NEAR(0.06, time->GetCurTime() + time->GetSceneLoadOffset(), 1e-6);
    time->ResetTime(false);
    EXPECT_EQ(0.0, time->GetSceneLoadOffset());
}

TEST_F(TimeManagerTest, FixedStepsRunAsManyAsFitUpToTheFrameTime)
{
    Frame(0.01);
    EXPECT_EQ(1, FixedSteps()) << "the first frame after a reset runs one step at fixed time 0";
    EXPECT_EQ(0.0, time->GetFixedTime());
    Frame(0.01);
    EXPECT_EQ(1, FixedSteps());
    Frame(0.05);
    EXPECT_TRUE(time->IsFixedStepPending());
    EXPECT_TRUE(time->StepFixedTime());
    EXPECT_TRUE(time->IsInFixedStep());
    EXPECT_NEAR(0.04, time->GetCurTime(), 1e-7) << "during a step the current time is the fixed time";
    EXPECT_EQ(1, FixedSteps());
    EXPECT_FALSE(time->IsInFixedStep());
    EXPECT_NEAR(0.06, time->GetFixedTime(), 1e-7);
    EXPECT_NEAR(0.07, time->GetCurTime(), 1e-7) << "the fixed time lags by 0.01";
}

TEST_F(TimeManagerTest, TimeScaleZeroStopsGameTimeButNotRealTime)
{
    SettleAfterReset();
    FixedSteps();
    time->SetTimeScale(0.0f);
    const double game = time->GetCurTime();
    const double real = time->GetRealtimeSinceStartup();
    const float fixedUnscaledDelta = time->GetFixedHolder().unscaledDeltaTime;
    for (int i = 0; i < 3; ++i)
    {
        Frame(0.1);
        EXPECT_EQ(0, FixedSteps()) << "fixed steps stop once the fixed time caught up";
    }
    EXPECT_EQ(game, time->GetCurTime());
    EXPECT_EQ(0.0f, time->GetDeltaTime());
    EXPECT_EQ(1.0f, time->GetInvDeltaTime());
    EXPECT_NEAR(real + 0.3, time->GetRealtimeSinceStartup(), 1e-9);
    EXPECT_NEAR(0.1, time->GetUnscaledDeltaTime(), 1e-6);
    EXPECT_EQ(fixedUnscaledDelta, time->GetFixedHolder().unscaledDeltaTime);
}

TEST_F(TimeManagerTest, TimeScaleNearOneFollowsRealTimeExactly)
{
    const struct
    {
        float scale;
        bool exact;
    } cases[] = {{1.0f, true}, {1.0000005f, true}, {1.00001f, false}};
    for (const auto& c : cases)
    {
        time->ResetTime(true);
        SettleAfterReset();
        time->SetTimeScale(c.scale);
        const double before = time->GetCurTime();
        Frame(0.123456789);
        // The exact path takes the real time since the re-base; the scaled one rounds through a float.
        const double error = std::fabs(time->GetCurTime() - (before + 0.123456789));
        if (c.exact)
            EXPECT_LT(error, 1e-12) << c.scale;
        else
            EXPECT_GT(error, 1e-7) << c.scale;
    }
}

TEST_F(TimeManagerTest, SettingsAreCheckedAndNegativeScalesRefused)
{
    LogCapture log;
    time->SetTimeScale(2.0f);
    time->SetTimeScale(-1.0f);
    EXPECT_EQ(2.0f, time->GetTimeScale());
    EXPECT_EQ(1, log.Count("Time.timeScale is out of range. The value cannot be less than 0.0"));

    const struct
    {
        float fixed, maximum, fixedAfter, maximumAfter;
    } cases[] = {{0.0f, 0.2f, 0.0001f, 0.2f}, {100.0f, 0.2f, 10.0f, 10.0f}, {0.05f, 0.01f, 0.05f, 0.05f}};
    for (const auto& c : cases)
    {
        time->SetFixedDeltaTime(c.fixed);
        time->SetMaximumDeltaTime(c.maximum);
        time->SetMaximumParticleDeltaTime(0.0f);
        time->CheckConsistency();
        EXPECT_FLOAT_EQ(c.fixedAfter, time->GetFixedDeltaTime());
        EXPECT_FLOAT_EQ(c.maximumAfter, time->GetMaximumDeltaTime());
        EXPECT_FLOAT_EQ(c.fixedAfter, time->GetMaximumParticleDeltaTime());
    }
}

// Under a fixed frame step the frame time, its delta and the real time scripts read follow the frames, not the
// wall clock: whatever a frame took (a hitch past the cap, next to nothing), through a scene load, a pause and a
// time-scale change, each frame moves on by exactly the step. A step above the cap moves game time on by the cap,
// as a hitch of the real clock does, while the real time moves on by the whole step.
TEST_F(TimeManagerTest, UnderAFixedFrameStepEveryFrameMovesOnByTheStepWhateverTheWallClockTook)
{
    const double steps[] = {0.1, 1.0 / 30.0, 1.0, 100000.0};
    // The wall clock's time of each frame, and what happens before the frame.
    const double wall[] = {0.5, 0.0, 7.0, 0.000001, 0.02, 3.0, 0.0, 0.04};
    for (const double step : steps)
    {
        TimeManager::SetFrameStep(step);
        time->SetTimeScale(1.0f);
        time->ResetTime(true);
        double expected = 0.0;
        for (size_t frame = 0; frame < std::size(wall); ++frame)
        {
            if (frame == 2)
                time->DidLoadScene();
            if (frame == 4)
                time->OnPauseOrFocusChange();
            const float scale = frame >= 5 ? 0.5f : 1.0f;
            time->SetTimeScale(scale);
            s_Now += wall[frame];
            TimeManager::BeginSteppedFrame();
            time->Update();
            const double taken = std::min(step, static_cast<double>(time->GetMaximumDeltaTime()));
            if (frame > 0)
                expected += taken * scale;
            EXPECT_NEAR(expected, time->GetCurTime(), 1e-9) << "step " << step << ", frame " << frame;
            EXPECT_EQ(static_cast<float>(taken * scale), time->GetDeltaTime())
                << "step " << step << ", frame " << frame;
            EXPECT_NEAR(static_cast<double>(frame) * step, time->GetRealtimeSinceStartup(), 1e-9)
                << "step " << step << ", frame " << frame;
            if (frame > 0)
            {
                EXPECT_FLOAT_EQ(static_cast<float>(step), time->GetUnscaledDeltaTime())
                    << "step " << step << ", frame " << frame;
            }
        }
    }
    TimeManager::SetFrameStep(0.0);
    EXPECT_EQ(s_Now, TimeManager::GetRealTime()) << "without a step the real clock is the source again";
}

// A frame step of a day runs no more fixed steps per frame than the cap holds (0.33333334 / 0.02: 16 or 17), so
// that a frame ends, and a signal to stop is heard, in the time of one.
TEST_F(TimeManagerTest, AHugeFrameStepRunsNoMoreFixedStepsPerFrameThanTheCapHolds)
{
    TimeManager::SetFrameStep(86400.0);
    time->ResetTime(true);
    for (int frame = 0; frame < 5; ++frame)
    {
        TimeManager::BeginSteppedFrame();
        time->Update();
        const int steps = FixedSteps();
        EXPECT_LE(steps, 17) << "frame " << frame;
        if (frame > 0)
        {
            EXPECT_GE(steps, 16) << "frame " << frame;
        }
        EXPECT_NEAR(86400.0 * frame, time->GetRealtimeSinceStartup(), 1e-6) << "frame " << frame;
    }
    EXPECT_NEAR(4 * (1.0 / 3.0), time->GetFrameTime(), 1e-5);
    TimeManager::SetFrameStep(0.0);
}

TEST_F(TimeManagerTest, AFrameStepThatIsNoPositiveFiniteNumberLeavesTheRealClock)
{
    for (const double step : {0.0, -0.5, std::nan(""), HUGE_VAL})
    {
        TimeManager::SetFrameStep(step);
        EXPECT_EQ(0.0, TimeManager::GetFrameStep()) << step;
        TimeManager::BeginSteppedFrame();
        TimeManager::BeginSteppedFrame();
        EXPECT_EQ(s_Now, TimeManager::GetRealTime()) << step;
    }
}

uint64_t s_IdleBudget = 0;
void RecordIdle(uint64_t nanoseconds)
{
    s_IdleBudget = nanoseconds;
}

TEST_F(TimeManagerTest, TheFrameEndHandsTheShortestRecentFramesIdleTimeToTheCollector)
{
    TimeManager::SetIdleTimeHandler(&RecordIdle);
    s_IdleBudget = 0;
    for (int i = 0; i < 120; ++i)
    {
        time->Sync(0);
        s_Now += 0.004;
        time->Sync(1);
        s_Now += i == 60 ? 0.010 : 0.012;
        time->Update();
    }
    // Frames start 16 ms apart (one of 14 ms); 4 ms of this frame are used: 10 ms remain, less 1 ms.
    time->Sync(0);
    s_Now += 0.004;
    time->Sync(1);
    EXPECT_NEAR(9e6, static_cast<double>(s_IdleBudget), 1e3);
    TimeManager::SetIdleTimeHandler(nullptr);
}
} // namespace
