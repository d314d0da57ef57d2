#pragma once
// Stand-in for the media framework's rational time: a value over a time scale with validity and infinity
// flags, time ranges, and the arithmetic the video loader uses.

#include <cstdint>

namespace ios
{
enum CMTimeFlags : uint32_t
{
    kCMTimeFlags_Valid = 1u << 0,
    kCMTimeFlags_HasBeenRounded = 1u << 1,
    kCMTimeFlags_PositiveInfinity = 1u << 2,
    kCMTimeFlags_NegativeInfinity = 1u << 3,
    kCMTimeFlags_Indefinite = 1u << 4,
};

struct CMTime
{
    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0;
    int64_t epoch = 0;
};

struct CMTimeRange
{
    CMTime start;
    CMTime duration;
};

extern const CMTime kCMTimeZero;
extern const CMTime kCMTimeInvalid;
extern const CMTime kCMTimePositiveInfinity;
extern const CMTime kCMTimeNegativeInfinity;

CMTime CMTimeMake(int64_t value, int32_t timescale);
// Rounded to the nearest value of the time scale; an infinite or NaN number of seconds gives the matching
// infinity or an invalid time.
CMTime CMTimeMakeWithSeconds(double seconds, int32_t timescale);
// NaN for an invalid time, +-infinity for the infinities.
double CMTimeGetSeconds(CMTime time);
inline bool CMTimeIsValid(CMTime time) { return (time.flags & kCMTimeFlags_Valid) != 0; }
inline bool CMTimeIsPositiveInfinity(CMTime time)
{
    return CMTimeIsValid(time) && (time.flags & kCMTimeFlags_PositiveInfinity) != 0;
}
inline bool CMTimeIsNegativeInfinity(CMTime time)
{
    return CMTimeIsValid(time) && (time.flags & kCMTimeFlags_NegativeInfinity) != 0;
}
inline bool CMTimeIsIndefinite(CMTime time) { return CMTimeIsValid(time) && (time.flags & kCMTimeFlags_Indefinite) != 0; }
// Valid and finite.
inline bool CMTimeIsNumeric(CMTime time)
{
    return CMTimeIsValid(time) &&
           (time.flags & (kCMTimeFlags_PositiveInfinity | kCMTimeFlags_NegativeInfinity | kCMTimeFlags_Indefinite)) == 0;
}
// Invalid when the value overflows.
CMTime CMTimeMultiply(CMTime time, int32_t multiplier);
// In the time's scale or nanoseconds, whichever is finer.
CMTime CMTimeMultiplyByFloat64(CMTime time, double multiplier);
// -1, 0 or 1; invalid times order before every valid one.
int32_t CMTimeCompare(CMTime a, CMTime b);
inline bool CMTimeEqual(CMTime a, CMTime b) { return CMTimeCompare(a, b) == 0; }
inline CMTimeRange CMTimeRangeMake(CMTime start, CMTime duration) { return CMTimeRange{start, duration}; }
} // namespace ios
