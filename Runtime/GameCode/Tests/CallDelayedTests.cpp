/*
 * Drives a DelayedCallManager with a clock moved by hand and checks which callbacks run, in what
 * order, how often, and when their user data is released. The fixture creates a TimeManager and
 * the call manager, puts them into their manager slots, and destroys them again after the test. A
 * test registers calls, moves time with Frame and then runs a pass with Update; neither step
 * implies the other. Callbacks are plain functions without a fixture pointer, so they report
 * through file-level variables, which SetUp resets where the tests share them.
 */
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Seconds returned by FakeClock. Only SetUp and Frame write it, so time stands still between
// frames however long a test really takes.
double s_Now = 50.0;
double FakeClock()
{
    return s_Now;
}

std::vector<std::string> s_DelayedCalls;
int s_Cleanups = 0;

// The user data must be a C string. It is copied into the log, so an entry stays valid whatever
// happens to the user data afterwards.
int32_t Record(Object*, void* userData)
{
    s_DelayedCalls.push_back(static_cast<const char*>(userData));
    return 1;
}
// Only counts: the user data in these tests are string literals, so there is nothing to free.
void CountCleanup(void*)
{
    ++s_Cleanups;
}

class CallDelayedTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        s_DelayedCalls.clear();
        s_Cleanups = 0;
        s_Now = 50.0;
        // Installed before the time manager is created, so that the times it reads from then on
        // come from s_Now.
        TimeManager::SetRealTimeSource(&FakeClock);
        time = CreateObjectFromCode<TimeManager>();
        SetManagerInSlot(ManagerContext::kTimeManager, time);
        calls = CreateObjectFromCode<DelayedCallManager>();
        SetManagerInSlot(ManagerContext::kDelayedCallManager, calls);
        time->ResetTime(true);
        // Past the reset's held frame and default step: the frame time now follows the clock.
        Frame(0.01);
        Frame(0.01);
        owner = &NewGameObject("owner");
    }
    void TearDown() override
    {
        // Null when the test has already destroyed the owner itself.
        if (owner != nullptr)
            DestroyGameObject(*owner);
        DeleteObjectAndUnregister(calls);
        DeleteObjectAndUnregister(time);
        // The clock source outlives the fixture, so it has to be put back or later tests would
        // read FakeClock.
        TimeManager::SetRealTimeSource(nullptr);
        EngineTest::TearDown();
    }
    // The clock moves first because Update measures the frame from it; in the other order each
    // step would arrive one frame late. Delayed calls do not run here: that takes a separate
    // Update on the call manager.
    void Frame(double seconds)
    {
        s_Now += seconds;
        time->Update();
    }
    // Registers Record for the owner, by instance ID rather than by pointer. A rate of 0 makes a
    // one-shot call. The const_cast only fits the void* parameter, since Record does not write to
    // the name.
    void Call(const char* name, int32_t mode, float delay, float rate = 0.0f)
    {
        calls->CallDelayed(&Record, owner->GetInstanceID(), const_cast<char*>(name), &CountCleanup, mode, delay, rate);
    }

    TimeManager* time = nullptr;
    DelayedCallManager* calls = nullptr;
    GameObject* owner = nullptr;
};

TEST_F(CallDelayedTest, ARepeatingCallReachedLateCatchesUpEveryMissedPeriod)
{
    Call("repeat", DelayedCallManager::kRunDynamicFrameRate, 0.0f, 0.1f);
    // Two frames, each under the maximum step, before the run.
    Frame(0.2);
    Frame(0.15);
    // The clock stands at t + 0.35, halfway between the fourth and the fifth due time, so rounding
    // cannot tip the count.
    calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(4u, s_DelayedCalls.size()) << "due at t, t + 0.1, t + 0.2 and t + 0.3";
    EXPECT_EQ(1u, calls->GetCallCount());

    // Left due at t + 0.4: nothing at t + 0.39, one call at t + 0.41.
    Frame(0.04);
    calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(4u, s_DelayedCalls.size());
    Frame(0.02);
    calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(5u, s_DelayedCalls.size());
    // A repeating call that is still registered keeps its user data, so no cleanup may have
    // happened yet.
    EXPECT_EQ(0, s_Cleanups);
}

TEST_F(CallDelayedTest, CallsOfADestroyedObjectVanishWithOnlyTheirCleanUp)
{
    Call("gone", DelayedCallManager::kRunDynamicFrameRate, 0.5f);
    Call("gone repeating", DelayedCallManager::kRunDynamicFrameRate, 0.5f, 0.1f);
    DestroyGameObject(*owner);
    // Keeps TearDown from destroying the owner a second time.
    owner = nullptr;
    // 0.6 s in all, past the 0.5 s delay of both calls: they stay silent because the object is
    // gone, not because they are not due yet.
    Frame(0.3);
    Frame(0.3);
    calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_TRUE(s_DelayedCalls.empty());
    EXPECT_EQ(2, s_Cleanups);
    EXPECT_EQ(0u, calls->GetCallCount());
}

TEST_F(CallDelayedTest, RunsSelectByPassAndKeepInsertionOrderAmongEqualDueTimes)
{
    // Inserted first and due at once, yet the dynamic pass must leave it alone; only the fixed
    // pass picks it up.
    Call("fixed", DelayedCallManager::kRunFixedFrameRate, 0.0f);
    Call("first", DelayedCallManager::kRunDynamicFrameRate, 0.0f);
    Call("second", DelayedCallManager::kRunDynamicFrameRate, 0.0f);
    Call("later", DelayedCallManager::kRunDynamicFrameRate, 5.0f);
    Frame(0.01);
    calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), s_DelayedCalls);
    EXPECT_EQ(2, s_Cleanups) << "a one-shot call returning 1 is cleaned up";
    calls->Update(DelayedCallManager::kRunFixedFrameRate);
    EXPECT_EQ((std::vector<std::string>{"first", "second", "fixed"}), s_DelayedCalls);
    // The one call left is "later". Its user data is not null, so the null arguments do not narrow
    // the search.
    EXPECT_TRUE(calls->HasDelayedCall(owner->GetInstanceID(), &Record, nullptr, nullptr));
}

// The user data is the manager itself, through which the running callback registers a further call
// that is due immediately.
int32_t InsertAnother(Object* object, void* userData)
{
    s_DelayedCalls.push_back("outer");
    static_cast<DelayedCallManager*>(userData)->CallDelayed(&Record, object->GetInstanceID(),
                                                            const_cast<char*>("inner"), nullptr,
                                                            DelayedCallManager::kRunDynamicFrameRate, 0.0f, 0.0f);
    return 0;
}

TEST_F(CallDelayedTest, ACallInsertedDuringARunWaitsForTheNextRun)
{
    calls->CallDelayed(&InsertAnother, owner->GetInstanceID(), calls, nullptr, DelayedCallManager::kRunDynamicFrameRate,
                       0.0f, 0.0f);
    calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(std::vector<std::string>{"outer"}, s_DelayedCalls);
    // No Frame comes between the two updates: "inner" was held back by the run in progress, not by
    // its due time.
    calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ((std::vector<std::string>{"outer", "inner"}), s_DelayedCalls);
}

TEST_F(CallDelayedTest, NotBeforeTheNextFrameHoldsACallForTheRestOfItsFrame)
{
    Call("next frame", DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kWaitForNextFrame, 0.0f);
    calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    // A second run in the same frame still skips the call, although its delay is 0. Without the
    // wait flag a second run is enough, as the previous test shows.
    calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_TRUE(s_DelayedCalls.empty());
    Frame(0.016);
    calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(std::vector<std::string>{"next frame"}, s_DelayedCalls);
}

// For callbacks that need the manager but do not get it as user data. Each test using them must
// set it first, because the manager lives only as long as its test.
DelayedCallManager* s_Manager = nullptr;
// Cancels the object's Record calls while the manager is still in the middle of its run.
int32_t CancelTheNext(Object* object, void*)
{
    s_DelayedCalls.push_back("canceller");
    s_Manager->CancelCallDelayed(object->GetInstanceID(), &Record, nullptr, nullptr);
    return 0;
}

TEST_F(CallDelayedTest, CancellingTheNextRecordFromACallbackIsSafe)
{
    s_Manager = calls;
    calls->CallDelayed(&CancelTheNext, owner->GetInstanceID(), nullptr, nullptr,
                       DelayedCallManager::kRunDynamicFrameRate, 0.0f, 0.0f);
    // Both Record calls are due by 0.01 s, so without the cancellation they would follow in this
    // same pass. The canceller goes first because it is inserted first and equal due times keep
    // insertion order.
    Call("cancelled", DelayedCallManager::kRunDynamicFrameRate, 0.0f);
    Call("also cancelled", DelayedCallManager::kRunDynamicFrameRate, 0.001f);
    Frame(0.01);
    calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(std::vector<std::string>{"canceller"}, s_DelayedCalls);
    // One cleanup for each cancelled call; the canceller was registered without one.
    EXPECT_EQ(2, s_Cleanups);
    EXPECT_EQ(0u, calls->GetCallCount());
}

// Destroys nothing: it logs the object's name, which needs the object to be alive when the
// callback runs. The owner is left for TearDown.
int32_t DestroyOwner(Object* object, void*)
{
    s_DelayedCalls.push_back(std::string("destroy ") + object->GetName());
    return 1;
}

TEST_F(CallDelayedTest, ClearingRunsPendingDestructionsAndDropsTheRest)
{
    // Both calls lie 10 s ahead and the clock does not move, so whatever runs is run by ClearAll
    // and not by its due time. Only the mode decides between running and dropping; the user data
    // is released either way.
    calls->CallDelayed(&DestroyOwner, owner->GetInstanceID(), nullptr, &CountCleanup, 0x43, 10.0f, 0.0f);
    Call("invoke", 3, 10.0f);
    calls->ClearAll();
    EXPECT_EQ(std::vector<std::string>{"destroy owner"}, s_DelayedCalls);
    EXPECT_EQ(2, s_Cleanups);
    EXPECT_EQ(0u, calls->GetCallCount());
}

TEST_F(CallDelayedTest, NegativeRatesAreRefusedAndTinyRatesClamped)
{
    {
        LogCapture log;
        Call("negative", DelayedCallManager::kRunDynamicFrameRate, 0.0f, -0.1f);
        EXPECT_EQ(1, log.Count("repeat rate"));
    }
    EXPECT_EQ(0u, calls->GetCallCount());
    EXPECT_EQ(1, s_Cleanups) << "a refused call still releases its user data";

    // Unclamped, 0.35 s at this rate would mean 350 million periods.
    Call("tiny", DelayedCallManager::kRunDynamicFrameRate, 0.0f, 1e-9f);
    Frame(0.2);
    Frame(0.15);
    calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    const double expected = 0.35 / DelayedCallManager::kMinimumRepeatRate;
    // The call due at t itself adds one to the quotient and rounding may shift the last one, hence
    // the tolerance of 2.
    EXPECT_NEAR(expected, static_cast<double>(s_DelayedCalls.size()), 2.0);
}
} // namespace

namespace
{
TEST_F(CallDelayedTest, NonFiniteDelaysAreRefusedAndLaterCallsStillRun)
{
    // A NaN due time compares false with any other time, so it could be neither ordered nor waited
    // for; an infinite one is never reached or always past.
    const float delays[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    for (float delay : delays)
    {
        s_DelayedCalls.clear();
        s_Cleanups = 0;
        {
            LogCapture log;
            // The repeat rate is valid here, so the refusal can only come from the delay.
            Call("refused", DelayedCallManager::kRunDynamicFrameRate, delay, 0.1f);
            EXPECT_EQ(1, log.Count("is not finite")) << delay;
        }
        EXPECT_EQ(1, s_Cleanups) << "a refused call still releases its user data; delay " << delay;
        Call("later", DelayedCallManager::kRunDynamicFrameRate, 0.0f);
        Frame(0.01);
        calls->Update(DelayedCallManager::kRunDynamicFrameRate);
        EXPECT_EQ(std::vector<std::string>{"later"}, s_DelayedCalls) << delay;
        EXPECT_EQ(0u, calls->GetCallCount()) << delay;
    }
}

int s_Runs = 0;
// Zeroed by the test before each Update, while s_Runs keeps the total over both.
int s_RunsThisUpdate = 0;
int32_t CountRunsAndStopRunaway(Object* object, void*)
{
    ++s_Runs;
    // Beyond the cap the call cancels itself, so that a missing cap fails the test instead of running
    // for a hundred million periods.
    if (++s_RunsThisUpdate > DelayedCallManager::kMaxCatchUpRunsPerUpdate)
        s_Manager->CancelCallDelayed(object->GetInstanceID(), &CountRunsAndStopRunaway, nullptr, nullptr);
    return 1;
}

TEST_F(CallDelayedTest, ACallFarBehindCatchesUpAtMostTheCapPerUpdateThenKeepsItsRate)
{
    s_Manager = calls;
    s_Runs = 0;
    const float rate = 0.01f;
    // Due a million seconds ago: a hundred million missed periods.
    calls->CallDelayed(&CountRunsAndStopRunaway, owner->GetInstanceID(), nullptr, nullptr,
                       DelayedCallManager::kRunDynamicFrameRate, -1.0e6f, rate);
    s_RunsThisUpdate = 0;
    calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(DelayedCallManager::kMaxCatchUpRunsPerUpdate, s_Runs);
    // If the callback had cancelled itself, no record would be left and the second half would have
    // nothing to measure, hence the assert.
    ASSERT_EQ(1u, calls->GetCallCount());

    // The backlog is gone: the next run makes only the periods of the time that passed.
    Frame(0.055);
    s_RunsThisUpdate = 0;
    calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_NEAR(DelayedCallManager::kMaxCatchUpRunsPerUpdate + 5, s_Runs, 1);
    EXPECT_EQ(1u, calls->GetCallCount());
}
} // namespace
