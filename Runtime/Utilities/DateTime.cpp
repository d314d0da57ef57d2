/*
 * Reads the system wall clock and converts it to ticks.
 */
#include "Runtime/Utilities/DateTime.h"

#include <sys/time.h>

int64_t GetCurrentTicks()
{
    timeval now;
    gettimeofday(&now, nullptr);
    return UnixTimeToTicks(now.tv_sec, now.tv_usec);
}
