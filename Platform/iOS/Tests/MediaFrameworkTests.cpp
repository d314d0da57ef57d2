// The media-framework stand-in's own arithmetic and queues: rational times, and the dispatch queues and timer
// sources the video loader and its read-buffer pool run on.

#include "iOS/CoreMedia.h"
#include "iOS/Dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
using namespace ios;

// Equality on the doubles holds because 0.5 and 0.5625 are exact in binary.
TEST(MediaFrameworkTime, SecondsComparisonAndMultiplication)
{
    EXPECT_EQ(0.5, CMTimeGetSeconds(CMTimeMake(300, 600)));
    // 0.5625 s at 1000 ticks a second is 562.5 ticks, exactly halfway, so this pins the tie going
    // up to 563.
    EXPECT_EQ(563, CMTimeMakeWithSeconds(0.5625, 1000).value) << "rounded to the nearest tick";
    EXPECT_FALSE(CMTimeIsValid(CMTimeMakeWithSeconds(std::nan(""), 1000)));
    // 1e300 s would need 1e303 ticks, far beyond int64_t: too many seconds become infinity, while
    // NaN above becomes an invalid time.
    EXPECT_TRUE(CMTimeIsPositiveInfinity(CMTimeMakeWithSeconds(1e300, 1000)));
    EXPECT_TRUE(std::isnan(CMTimeGetSeconds(kCMTimeInvalid)));

    struct Case
    {
        CMTime a, b;
        int32_t order;
    };
    // In the first pair, 3 * 333333333 is 999999999, one short of 1000000000, so 1/3 is the larger
    // by a margin that rounding could lose.
    const Case cases[] = {
        {CMTimeMake(1, 3), CMTimeMake(333333333, 1000000000), 1}, // exact across scales
        {CMTimeMake(2, 4), CMTimeMake(1, 2), 0},
        {kCMTimeInvalid, kCMTimeZero, -1},
        {kCMTimePositiveInfinity, CMTimeMake(INT64_MAX, 1), 1},
        {kCMTimeNegativeInfinity, CMTimeMake(INT64_MIN, 1), -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.order, CMTimeCompare(c.a, c.b));
        // The swapped comparison must give the opposite sign, and 0 for equal times.
        EXPECT_EQ(-c.order, CMTimeCompare(c.b, c.a));
    }

    EXPECT_EQ(2000, CMTimeMultiply(CMTimeMake(500, 1000), 4).value);
    EXPECT_FALSE(CMTimeIsValid(CMTimeMultiply(CMTimeMake(INT64_MAX / 2, 1), 4))) << "an overflow is no time";
    EXPECT_TRUE(CMTimeIsPositiveInfinity(CMTimeMultiply(kCMTimePositiveInfinity, 4)));
    EXPECT_NEAR(0.125, CMTimeGetSeconds(CMTimeMultiplyByFloat64(CMTimeMake(1, 2), 0.25)), 1e-9);
}

TEST(MediaFrameworkDispatch, GlobalQueuesRunEveryBlockAndTimersTickUntilCancelled)
{
    DispatchQueue& queue = DispatchQueue::Global(DispatchPriority::kHigh);
    std::atomic<int> ran{0};
    for (int i = 0; i < 100; ++i)
        queue.Async([&] { ran.fetch_add(1); });
    // The blocks hold `ran` by reference and run on other threads, so the queue must drain before
    // the count is read.
    queue.WaitUntilIdle();
    EXPECT_EQ(100, ran.load());
    EXPECT_NE(&queue, &DispatchQueue::Global(DispatchPriority::kLow));

    std::atomic<int> ticks{0};
    {
        DispatchTimerSource timer(DispatchQueue::Global(DispatchPriority::kLow), [&] { ticks.fetch_add(1); });
        timer.SetTimer(0.0, 0.005, 0.005);
        EXPECT_EQ(0, ticks.load()) << "nothing before Resume";
        timer.Resume();
        // Gives up after 2000 sleeps of at least 1 ms, so a slow machine gets about two seconds
        // for three ticks.
        for (int i = 0; i < 2000 && ticks.load() < 3; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_GE(ticks.load(), 3);
        timer.Cancel();
        EXPECT_TRUE(timer.IsCancelled());
        // A tick already handed to the queue may still run after Cancel; draining here makes
        // `stopped` final.
        DispatchQueue::Global(DispatchPriority::kLow).WaitUntilIdle();
    }
    const int stopped = ticks.load();
    // 30 ms spans six 5 ms intervals, enough for a live timer to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(stopped, ticks.load());
}
} // namespace
