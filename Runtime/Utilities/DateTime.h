#pragma once
// Date-time ticks: 100-nanosecond intervals since 0001-01-01 00:00 UTC.

#include <cstdint>

constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kUnixEpochTicks = 621355968000000000LL;

constexpr int64_t UnixSecondsToTicks(int64_t seconds)
{
    return seconds * kTicksPerSecond + kUnixEpochTicks;
}
// From the wall clock's seconds and microseconds.
constexpr int64_t UnixTimeToTicks(int64_t seconds, int64_t microseconds)
{
    return seconds * kTicksPerSecond + microseconds * 10 + kUnixEpochTicks;
}
// Now, from the system wall clock with microsecond resolution.
int64_t GetCurrentTicks();
