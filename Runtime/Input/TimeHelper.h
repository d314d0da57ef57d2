#pragma once
// The engine's two clocks: the high-resolution tick counter for short intervals (profiler records, loading
// budgets, frame statistics) and the elapsed real time, seconds since the first time anyone asked, which
// stays monotonic when the wall clock is changed.

#include <cstdint>

// Ticks of the monotonic counter (CLOCK_MONOTONIC).
uint64_t ReadTimerTicks();

// Nanoseconds per tick, numerator / denominator of the timebase.
struct Timebase
{
    uint64_t numerator;
    uint64_t denominator;
    double ratio;
};
const Timebase& GetTimebase();
inline double GetTimebaseRatio()
{
    return GetTimebase().ratio;
}
void SetTimebase(uint64_t numerator, uint64_t denominator);

double TicksToNanoseconds(uint64_t ticks);
double TicksToSeconds(uint64_t ticks);
double TicksToMilliseconds(uint64_t ticks);
// Rounded to the nearest whole millisecond.
uint64_t TicksToWholeMilliseconds(uint64_t ticks);

// Seconds since an origin fixed at the first question. The source is the time since boot by default.
class ElapsedRealtimeClock
{
public:
    typedef double (*Source)();
    explicit ElapsedRealtimeClock(Source source = nullptr) : m_Source(source) {}
    double Get();

private:
    Source m_Source;
    double m_Start = 0;
};

// Seconds since boot (CLOCK_BOOTTIME).
double GetTimeSinceBoot();
double GetElapsedRealtime();
