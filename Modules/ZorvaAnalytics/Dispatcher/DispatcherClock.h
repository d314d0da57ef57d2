#pragma once
// The clocks of the analytics upload pipeline. Retry delays and flush time-outs run for minutes, so tests
// replace both clocks and move them on by hand.

#include <cstdint>

namespace dispatcherclock
{
typedef uint64_t (*ClockFunction)();

// Milliseconds of the monotonic clock; null restores CLOCK_MONOTONIC.
void SetMonotonicMs(ClockFunction clock);
// Milliseconds since 1970; null restores the system's wall clock.
void SetWallMs(ClockFunction clock);

uint64_t MonotonicMs();
uint32_t MonotonicSeconds();
uint64_t WallMs();
uint32_t WallSeconds();
} // namespace dispatcherclock
