/*
 * Builds, scales and orders rational times, where a time is value / timescale seconds and the
 * flags say whether that fraction means anything. Results that cannot be represented come back as
 * an invalid or infinite time, so callers test the flags instead of handling errors. Float
 * multiplication passes through seconds as doubles, while comparing two finite times stays in
 * integers.
 */
#include "iOS/CoreMedia.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ios
{
const CMTime kCMTimeZero = {0, 1, kCMTimeFlags_Valid, 0};
const CMTime kCMTimeInvalid = {0, 0, 0, 0};
const CMTime kCMTimePositiveInfinity = {0, 0, kCMTimeFlags_Valid | kCMTimeFlags_PositiveInfinity, 0};
const CMTime kCMTimeNegativeInfinity = {0, 0, kCMTimeFlags_Valid | kCMTimeFlags_NegativeInfinity, 0};

CMTime CMTimeMake(int64_t value, int32_t timescale)
{
    if (timescale <= 0)
        return kCMTimeInvalid;
    return CMTime{value, timescale, kCMTimeFlags_Valid, 0};
}

CMTime CMTimeMakeWithSeconds(double seconds, int32_t timescale)
{
    if (std::isnan(seconds) || timescale <= 0)
        return kCMTimeInvalid;
    // Ties round away from zero: 1.5 s at scale 600 gives 900, and 0.5 s at scale 1 gives 1.
    const double scaled = std::round(seconds * double(timescale));
    // The limit sits just under the largest int64_t, about 9.22e18, so the cast below stays
    // defined; infinite seconds end up here too.
    if (scaled >= 9.2e18)
        return kCMTimePositiveInfinity;
    if (scaled <= -9.2e18)
        return kCMTimeNegativeInfinity;
    return CMTime{int64_t(scaled), timescale, kCMTimeFlags_Valid, 0};
}

double CMTimeGetSeconds(CMTime time)
{
    if (!CMTimeIsValid(time) || CMTimeIsIndefinite(time))
        return std::numeric_limits<double>::quiet_NaN();
    if (CMTimeIsPositiveInfinity(time))
        return std::numeric_limits<double>::infinity();
    if (CMTimeIsNegativeInfinity(time))
        return -std::numeric_limits<double>::infinity();
    return double(time.value) / double(time.timescale);
}

CMTime CMTimeMultiply(CMTime time, int32_t multiplier)
{
    if (!CMTimeIsNumeric(time))
        return time;
    int64_t product = 0;
    if (__builtin_mul_overflow(time.value, int64_t(multiplier), &product))
        return kCMTimeInvalid;
    time.value = product;
    return time;
}

// Going through seconds drops the epoch: 1/1 times 0.5 becomes 500000000/1000000000.
CMTime CMTimeMultiplyByFloat64(CMTime time, double multiplier)
{
    if (!CMTimeIsNumeric(time))
        return time;
    // In nanoseconds at least: the time's own scale may be too coarse for the product.
    return CMTimeMakeWithSeconds(CMTimeGetSeconds(time) * multiplier, std::max(time.timescale, int32_t(1000000000)));
}

int32_t CMTimeCompare(CMTime a, CMTime b)
{
    const bool va = CMTimeIsValid(a), vb = CMTimeIsValid(b);
    if (!va || !vb)
        return va == vb ? 0 : (va ? 1 : -1);
    const double sa = CMTimeGetSeconds(a), sb = CMTimeGetSeconds(b);
    // Example: 1/2 against 2/4 gives 1*4 and 2*2, hence equal.
    if (CMTimeIsNumeric(a) && CMTimeIsNumeric(b))
    {
        // Exact for equal scales; across scales by cross products in 128 bits.
        const __int128 left = __int128(a.value) * b.timescale, right = __int128(b.value) * a.timescale;
        return left < right ? -1 : (left > right ? 1 : 0);
    }
    return sa < sb ? -1 : (sa > sb ? 1 : 0);
}
} // namespace ios
