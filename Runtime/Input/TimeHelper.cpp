/*
 * Reads the system's monotonic and boot clocks, converts ticks through one shared ratio, and
 * measures elapsed time from a lazily fixed origin.
 */
#include "Runtime/Input/TimeHelper.h"

#include <ctime>

namespace
{
// The monotonic counter counts nanoseconds here.
Timebase g_Timebase = {1, 1, 1.0};
ElapsedRealtimeClock g_ElapsedRealtime;
} // namespace

uint64_t ReadTimerTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t)now.tv_sec * 1000000000ull + (uint64_t)now.tv_nsec;
}

const Timebase& GetTimebase()
{
    return g_Timebase;
}

void SetTimebase(uint64_t numerator, uint64_t denominator)
{
    // The ratio is worked out once here, so conversions only multiply: 125/3 gives about 41.67 ns
    // per tick.
    g_Timebase = Timebase{numerator, denominator, (double)numerator / (double)denominator};
}

double TicksToNanoseconds(uint64_t ticks)
{
    return g_Timebase.ratio * (double)ticks;
}

double TicksToSeconds(uint64_t ticks)
{
    return g_Timebase.ratio * (double)ticks / 1e9;
}

double TicksToMilliseconds(uint64_t ticks)
{
    return g_Timebase.ratio * (double)ticks / 1e6;
}

uint64_t TicksToWholeMilliseconds(uint64_t ticks)
{
    // The cast truncates, so adding 0.5 first turns 1.5 ms into 2.
    return (uint64_t)(TicksToMilliseconds(ticks) + 0.5);
}

double GetTimeSinceBoot()
{
    timespec now;
    // Unlike CLOCK_MONOTONIC, this clock also counts time spent suspended.
    clock_gettime(CLOCK_BOOTTIME, &now);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

double ElapsedRealtimeClock::Get()
{
    double t = m_Source ? m_Source() : GetTimeSinceBoot();
    // Zero marks an unset origin: readings of 50.0 then 52.5 return 0 then 2.5.
    if (m_Start != 0)
        return t - m_Start;
    m_Start = t;
    return 0;
}

double GetElapsedRealtime()
{
    return g_ElapsedRealtime.Get();
}
