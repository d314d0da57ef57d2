// System.Diagnostics.Stopwatch: measures elapsed time on the monotonic clock, in nanosecond ticks. The
// clock every stopwatch reads can be replaced (tests inject one that moves only when they say so).
#pragma once

#include "Tarvik/ClassOf.h"
#include "Tarvik/CommonClasses.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Tarvik
{

class Stopwatch final : public Object
{
    TARVIK_CLASS(Stopwatch, Object)

public:
    static constexpr int64_t Frequency = 1000000000; // ticks per second

    Stopwatch() = default;
    static Stopwatch* StartNew();

    // Start and Stop keep the time measured so far; Reset stops and clears it; Restart clears it and starts.
    void Start();
    void Stop();
    void Reset();
    void Restart();
    bool get_IsRunning() const { return m_isRunning; }

    int64_t get_ElapsedTicks() const;
    TimeSpan get_Elapsed() const { return TimeSpan{get_ElapsedTicks() / 100}; }
    int64_t get_ElapsedMilliseconds() const { return get_ElapsedTicks() / 1000000; }

    // The clock's reading in ticks.
    static int64_t GetTimestamp();
    // The clock stopwatches read, in nanoseconds; null restores CLOCK_MONOTONIC.
    static void SetTimestampSource(int64_t (*source)());

    int64_t m_elapsed = 0;
    int64_t m_startTimeStamp = 0;
    bool m_isRunning = false;
};

} // namespace Tarvik
