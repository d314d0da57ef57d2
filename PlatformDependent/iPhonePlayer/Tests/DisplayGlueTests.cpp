/*
 * Checks the sample count and scale arithmetic with tables, then the two outcomes of an unhandled
 * native exception. From a worker thread the report returns and records nothing; on the main
 * thread it fills the record before the process aborts.
 */
#include "PlatformDependent/iPhonePlayer/DisplayList.h"
#include "PlatformDependent/iPhonePlayer/GLESHooks.h"
#include "PlatformDependent/iPhonePlayer/UnhandledExceptionRecord.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

TEST(DisplayGlue, AntiAliasingSamplesAreOneOrUpToFour)
{
    // The request is limited to the range 1 to 4 without rounding: 8 becomes 4, -3 becomes 1 and 3
    // stays 3.
    const int32_t cases[][2] = {{8, 4}, {4, 4}, {3, 3}, {2, 2}, {1, 1}, {0, 1}, {-3, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], ZorvaGetAntiAliasingSamples(c[0])) << c[0];
}

TEST(DisplayGlue, TargetScaleKeepsTheDensityOnlyWhenTheScreenIsDenser)
{
    struct Case
    {
        int32_t mode, density;
        double factor, dpi, nativeScale, expected;
    };
    // The factor scales the density first: 300 * 0.5 = 150, and 3 * 150 / 458 is about 0.98. A
    // result of -1 means that no scale applies.
    const Case cases[] = {
        {1, 300, 1.0, 458.0, 3.0, 3.0 * 300.0 / 458.0},
        {1, 300, 0.5, 458.0, 3.0, 3.0 * 150.0 / 458.0},
        {1, 500, 1.0, 458.0, 3.0, -1.0}, // the screen is not dense enough
        {0, 300, 1.0, 458.0, 3.0, -1.0}, // scaling off
        {1, 0, 1.0, 458.0, 3.0, -1.0},   // no target density
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.expected, ZorvaTargetScaleFactor(c.mode, c.density, c.factor, c.dpi, c.nativeScale))
            << c.mode << " " << c.density << " " << c.factor;
}

TEST(PlatformHooks, UnhandledExceptionFromAWorkerReturnsAndOnTheMainThreadEndsWithTheTextsKept)
{
    std::thread worker([] { ReportNativeUnhandledException("Worker", "ignored", "at nowhere"); });
    worker.join();
    EXPECT_FALSE(GetUnhandledExceptionRecord().recorded);
    // The statement runs in a child process. The handler leaves with 3 because a death test needs
    // a failing exit; if the report returned, the exit with 0 would fail the test.
    EXPECT_DEATH(
        {
            // What a crash reporter reads when the process ends.
            std::signal(SIGABRT,
                        [](int)
                        {
                            const UnhandledExceptionRecord& r = GetUnhandledExceptionRecord();
                            std::fprintf(stderr, "crash log: %s|%s|%s\n", r.typeName, r.message, r.stackTrace);
                            std::_Exit(3);
                        });
            ReportNativeUnhandledException("System.Exception", "boom", "at Game.Update()");
            std::fprintf(stderr, "still running\n");
            std::_Exit(0);
        },
        "crash log: System.Exception\\|boom\\|at Game.Update\\(\\)");
}
