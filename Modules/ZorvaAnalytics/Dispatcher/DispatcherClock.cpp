/*
 * Reads time through two replaceable function pointers, one monotonic for measuring intervals and
 * one for wall time. The pointers are atomic, so a clock can be swapped while other threads read
 * it.
 */
#include "Modules/ZorvaAnalytics/Dispatcher/DispatcherClock.h"

#include <atomic>
#include <time.h>

namespace
{
uint64_t SystemMonotonicMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The cast widens the seconds before multiplying, so a 32-bit time_t cannot overflow. 12 s and
    // 345678901 ns give 12345.
    return (uint64_t)now.tv_sec * 1000u + (uint64_t)now.tv_nsec / 1000000u;
}

uint64_t SystemWallMs()
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return (uint64_t)now.tv_sec * 1000u + (uint64_t)now.tv_nsec / 1000000u;
}

// Read by the cloud job worker and the main thread alike.
std::atomic<dispatcherclock::ClockFunction> s_Monotonic{&SystemMonotonicMs};
std::atomic<dispatcherclock::ClockFunction> s_Wall{&SystemWallMs};
} // namespace

namespace dispatcherclock
{
void SetMonotonicMs(ClockFunction clock)
{
    s_Monotonic.store(clock != nullptr ? clock : &SystemMonotonicMs);
}

void SetWallMs(ClockFunction clock)
{
    s_Wall.store(clock != nullptr ? clock : &SystemWallMs);
}

uint64_t MonotonicMs()
{
    return s_Monotonic.load()();
}

uint32_t MonotonicSeconds()
{
    // Narrowed to 32 bits, so compare two readings by unsigned subtraction, not by size.
    return (uint32_t)(MonotonicMs() / 1000u);
}

uint64_t WallMs()
{
    return s_Wall.load()();
}

uint32_t WallSeconds()
{
    return (uint32_t)(WallMs() / 1000u);
}
} // namespace dispatcherclock
