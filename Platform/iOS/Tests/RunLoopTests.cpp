/*
 * Checks run-loop timing, display-link pacing, screen notifications and the application's life
 * cycle. The fixture's tests share one fake time, which moves when the loop sleeps or a test adds
 * to it, so seconds of pacing pass at once and callback counts come out exact. The main loop and
 * the screens are process-wide, so the fixture resets them before and after each test. The
 * status-text and application tests stand outside the fixture, and the latter records delegate
 * calls in a shared list.
 */
#include "Platform/iOS/ApplicationMain.h"
#include "Platform/iOS/DisplayLink.h"
#include "Platform/iOS/NotificationCenter.h"
#include "Platform/iOS/RunLoop.h"
#include "Platform/iOS/Screen.h"
#include "Platform/iOS/SystemLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// At file scope because SetClock is given plain functions, which can carry no state of their own.
double s_FakeNow = 0.0;
double FakeClock()
{
    return s_FakeNow;
}
void FakeSleep(double seconds)
{
    s_FakeNow += seconds;
}

class RunLoopFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Starting at 1000 puts 0.0 in the past, so tests can call RunOnce(0.0) for a turn that
        // does not wait.
        s_FakeNow = 1000.0;
        ios::Screen::ResetScreens();
        ios::RunLoop::Main().Reset();
        ios::RunLoop::Main().SetClock(&FakeClock, &FakeSleep);
    }
    void TearDown() override
    {
        // Timers left on the loop may hold references to a finished test's locals, so they are
        // dropped before the next test runs.
        ios::RunLoop::Main().Reset();
        ios::RunLoop::Main().SetClock(nullptr, nullptr);
        ios::Screen::ResetScreens();
    }
    // Turns until the fake clock passed `seconds` more.
    int RunFor(double seconds)
    {
        int turns = 0;
        // The end is fixed once, and this loop finishes only because idle turns sleep through
        // FakeSleep and so move s_FakeNow up to it.
        const double end = s_FakeNow + seconds;
        while (s_FakeNow < end)
        {
            ios::RunLoop::Main().RunOnce(end);
            ++turns;
        }
        return turns;
    }
};
} // namespace

TEST_F(RunLoopFixture, DisplayLinkPacesCallbacksToThePreferredRateOfTheScreen)
{
    struct Case
    {
        int maxRate, preferred, perSecond;
    };
    // A preferred rate of 0 takes the screen's own 60, and 120 on a 60 Hz screen is capped at 60.
    // The others divide the refresh rate evenly: 20 of 60 and 40 of 120 both fire on every third
    // refresh.
    for (const Case& c : {Case{60, 0, 60}, Case{60, 30, 30}, Case{60, 120, 60}, Case{60, 20, 20}, Case{120, 40, 40}})
    {
        ios::ScreenShape shape;
        shape.maximumFramesPerSecond = c.maxRate;
        ios::Screen::ResetScreens(shape);
        int calls = 0;
        ios::DisplayLink link([&] { ++calls; });
        link.setPreferredFramesPerSecond(c.preferred);
        link.addToRunLoop(ios::RunLoop::Main());
        // The last callback falls right at the end of the second; the extra microsecond keeps it
        // inside despite rounding in the summed intervals.
        RunFor(1.0 + 1e-6);
        EXPECT_EQ(c.perSecond, calls) << c.maxRate << " Hz, preferred " << c.preferred;
        // The main loop outlives this pass, while the link and the counter it refers to do not.
        link.invalidate();
    }
}

TEST_F(RunLoopFixture, PausedDisplayLinkSkipsRefreshesAndNeverCatchesUp)
{
    int calls = 0;
    ios::DisplayLink link([&] { ++calls; });
    link.setPreferredFramesPerSecond(30);
    link.addToRunLoop(ios::RunLoop::Main());
    RunFor(0.5 + 1e-6);
    EXPECT_EQ(15, calls);
    link.setPaused(true);
    RunFor(0.5);
    EXPECT_EQ(15, calls);
    link.setPaused(false);
    // At 30 a second, 0.2 s holds six callbacks, giving 21. One fewer is accepted, since the first
    // may wait for a refresh after the pause ends.
    RunFor(0.2 + 1e-6);
    EXPECT_GE(calls, 20);
    EXPECT_LE(calls, 21);
    // After a long stall one callback comes, not a burst of the missed ones.
    calls = 0;
    // At 30 a second, a three-second stall covers about 90 callbacks. Two turns are run so that a
    // second, catching-up call would be noticed.
    s_FakeNow += 3.0;
    ios::RunLoop::Main().RunOnce(0.0);
    ios::RunLoop::Main().RunOnce(0.0);
    EXPECT_EQ(1, calls);
    EXPECT_GT(link.NextFireTime(), s_FakeNow);
}

TEST_F(RunLoopFixture, MainQueueTimersAndDelayedWorkRunOnLaterTurnsInOrder)
{
    std::vector<std::string> order;
    ios::RunLoop& loop = ios::RunLoop::Main();
    // Added first, yet expected after block1 and block2: a turn runs the queued blocks before the
    // timers that are due.
    loop.PerformAfterDelay(0.0, [&] { order.push_back("delay0"); });
    loop.DispatchAsync(
        [&]
        {
            order.push_back("block1");
            // Queued while the queue runs: waits for the next turn.
            loop.DispatchAsync([&] { order.push_back("block3"); });
        });
    loop.DispatchAsync([&] { order.push_back("block2"); });
    loop.PerformAfterDelay(0.5, [&] { order.push_back("delay0.5"); });
    // Cancelled before any turn runs, so its due time at 0.1 s passes inside RunFor without an
    // entry.
    const uint64_t cancelled = loop.AddTimer(0.1, 0.0, [&] { order.push_back("cancelled"); });
    int repeats = 0;
    loop.AddTimer(0.2, 0.2, [&] { ++repeats; });
    loop.CancelTimer(cancelled);
    loop.RunOnce(0.0);
    EXPECT_EQ((std::vector<std::string>{"block1", "block2", "delay0"}), order);
    RunFor(1.0 + 1e-6);
    EXPECT_EQ((std::vector<std::string>{"block1", "block2", "delay0", "block3", "delay0.5"}), order);
    // Due at 0.2, 0.4, 0.6, 0.8 and 1.0 s; the fifth needs the extra microsecond.
    EXPECT_EQ(5, repeats);
    // A limit in the past never waits.
    const double before = s_FakeNow;
    // The repeating timer is still registered and next due at 1.2 s, but a past limit neither
    // sleeps until then nor reports any work done.
    EXPECT_FALSE(loop.RunOnce(0.0));
    EXPECT_EQ(before, s_FakeNow);
}

TEST_F(RunLoopFixture, ScreensConnectAndDisconnectWithTheirNotifications)
{
    ios::Screen* main = ios::Screen::mainScreen();
    EXPECT_EQ(375.0, main->bounds().width);
    EXPECT_EQ(667.0, main->bounds().height);
    EXPECT_EQ(2.0, main->scale());
    // The mode is in pixels: 375 x 667 points at scale 2 make 750 x 1334.
    EXPECT_EQ(750.0, main->preferredMode().width);
    EXPECT_EQ(1334.0, main->preferredMode().height);
    EXPECT_EQ(60, main->maximumFramesPerSecond());

    std::vector<std::pair<std::string, const void*>> seen;
    // Only the address matters: it identifies the observer, so one RemoveObserver call drops both
    // registrations.
    int token = 0;
    for (const char* name : {ios::kScreenDidConnectNotification, ios::kScreenDidDisconnectNotification})
        ios::NotificationCenter::Default().AddObserver(&token, name,
                                                       [&](const ios::Notification& n) {
                                                           seen.push_back({n.name, n.object});
                                                       });
    ios::Screen* tv = ios::Screen::Connect(ios::ScreenShape{1920.0, 1080.0, 1.0, 1.0, 60});
    EXPECT_EQ(2u, ios::Screen::screens().size());
    EXPECT_EQ(main, ios::Screen::screens()[0]);
    // This request is ignored and posts nothing, which is why two notifications are expected below
    // and not three.
    ios::Screen::Disconnect(main); // the main screen stays
    ios::Screen::Disconnect(tv);
    // Comes before the ASSERT, which can leave the test early; the centre would otherwise keep
    // callbacks that refer to `seen` and `token`'s address.
    ios::NotificationCenter::Default().RemoveObserver(&token);
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ(std::make_pair(std::string("UIScreenDidConnectNotification"), static_cast<const void*>(tv)), seen[0]);
    EXPECT_EQ(std::make_pair(std::string("UIScreenDidDisconnectNotification"), static_cast<const void*>(tv)), seen[1]);
    EXPECT_EQ(1u, ios::Screen::screens().size());
}

TEST(SystemLog, TracerPidComesFromTheStatusText)
{
    EXPECT_EQ(0, ios::ParseTracerPid("Name:\tx\nTracerPid:\t0\nUid:\t1\n"));
    EXPECT_EQ(4242, ios::ParseTracerPid("State:\tS\nTracerPid:\t4242\n"));
    // A missing line and a value that is not a number both give -1, which keeps "unknown" apart
    // from 0, "no tracer".
    EXPECT_EQ(-1, ios::ParseTracerPid("Name:\tx\n"));
    EXPECT_EQ(-1, ios::ParseTracerPid("TracerPid:\tnone\n"));
    bool readable = false;
    // The answer itself is not checked, so the test also passes when run under a debugger; only
    // the reading of the status must succeed.
    ios::IsDebuggerAttached(&readable);
    EXPECT_TRUE(readable);
}

namespace
{
// Kept outside the delegate because ApplicationMain creates that object through the registered
// factory and no longer offers it once it has returned.
std::vector<std::string> s_DelegateCalls;
class RecordingDelegate : public ios::ApplicationDelegate
{
public:
    bool applicationDidFinishLaunching(const ios::LaunchOptions& options) override
    {
        s_DelegateCalls.push_back("launch");
        for (const auto& entry : options)
            s_DelegateCalls.push_back(entry.first + "=" + entry.second);
        return true;
    }
    void applicationDidBecomeActive() override
    {
        s_DelegateCalls.push_back("active");
        // The application ends once it is running.
        ios::RunLoop::Main().DispatchAsync([] { ios::RequestTerminateApplication(); });
    }
    void applicationWillTerminate() override { s_DelegateCalls.push_back("terminate"); }
};
} // namespace

TEST(ApplicationMain, DelegateByNameLaunchesBecomesActiveAndTerminates)
{
    char program[] = "zorva";
    char* argv[] = {program, nullptr};
    // A name that was never registered gives exit code 1.
    EXPECT_EQ(1, ios::ApplicationMain(1, argv, "NoSuchController"));
    ios::RegisterApplicationDelegateClass("RecordingDelegate",
                                          []() -> ios::ApplicationDelegate* { return new RecordingDelegate(); });
    s_DelegateCalls.clear();
    // Must be set before ApplicationMain, which passes the options to the launch call; they are
    // emptied afterwards so that later launches do not see them.
    ios::SetLaunchOptions({{ios::kApplicationLaunchOptionsURLKey, "zorva://level/2"}});
    EXPECT_EQ(0, ios::ApplicationMain(1, argv, "RecordingDelegate"));
    ios::SetLaunchOptions({});
    EXPECT_EQ(
        (std::vector<std::string>{"launch", "UIApplicationLaunchOptionsURLKey=zorva://level/2", "active", "terminate"}),
        s_DelegateCalls);
    EXPECT_EQ(nullptr, ios::GetApplicationDelegate());
}
