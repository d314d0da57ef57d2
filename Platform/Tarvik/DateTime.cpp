// The clock and calendar parts of System.DateTime.
#include "Tarvik/CommonClasses.h"
#include "Tarvik/Registration.h"

#include <ctime>
#include <time.h>

namespace Tarvik
{
namespace
{
// Days from 0001-01-01 to the given date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day)
{
    // Month starts in a common year; the leap day is added apart in the sum, and only from March
    // on.
    static constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int64_t y = year - 1;
    // Whole years before this one, with their leap days, then the days inside it. For 2000-03-01,
    // y is 1999: 729635 + 499 - 19 + 4 + 59 + 1 + 0 = 730179; 0001-01-01 gives 0.
    return y * 365 + y / 4 - y / 100 + y / 400 + kDaysBeforeMonth[month - 1] + (leap && month > 2 ? 1 : 0) + day - 1;
}

int64_t UtcTicksNow(long& offsetSeconds)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    const time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    // Seconds east of UTC for the instant just read, so one clock reading serves both the time and
    // its offset.
    offsetSeconds = local.tm_gmtoff;
    // A tick is 100 ns, so the nanoseconds are divided by 100 and the remainder is dropped.
    return DateTime::kUnixEpochTicks + static_cast<int64_t>(now.tv_sec) * DateTime::kTicksPerSecond +
           now.tv_nsec / 100;
}
} // namespace

DateTime DateTime::FromParts(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                             Kind kind)
{
    // The month indexes a twelve-entry table, so one outside 1 to 12 is read as January. The other
    // parts go into the sum as they are: hour 24 lands on the next midnight.
    if (month < 1 || month > 12)
        month = 1;
    const int64_t seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return FromTicks(seconds * kTicksPerSecond, kind);
}

namespace
{
struct CivilDate
{
    int32_t year, month, day, dayOfYear;
};

// The inverse of DaysFromCivil, through 400-, 100-, 4- and 1-year cycles.
CivilDate CivilFromDays(int64_t days)
{
    static constexpr int kDaysBeforeMonth[2][13] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
                                                    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};
    const int64_t n400 = days / 146097;
    days %= 146097;
    int64_t n100 = days / 36524;
    // The last day of a 400-year cycle is day 146096, and 146096 / 36524 is 4; it still belongs to
    // the fourth century, index 3.
    if (n100 == 4)
        n100 = 3;
    days -= n100 * 36524;
    const int64_t n4 = days / 1461;
    days %= 1461;
    int64_t n1 = days / 365;
    // Likewise day 1460 of a 4-year cycle, December 31 of its leap year, divides to 4 but belongs
    // to the year with index 3.
    if (n1 == 4)
        n1 = 3;
    days -= n1 * 365;
    const int32_t year = static_cast<int32_t>(n400 * 400 + n100 * 100 + n4 * 4 + n1 + 1);
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int month = 1;
    // The last column, 365 or 366, exceeds every day index of its year, so the search stops at
    // month 12 at the latest.
    while (days >= kDaysBeforeMonth[leap][month])
        ++month;
    return CivilDate{year, month, static_cast<int32_t>(days - kDaysBeforeMonth[leap][month - 1] + 1),
                     static_cast<int32_t>(days + 1)};
}
} // namespace

int32_t DateTime::Year() const
{
    // Dividing by the ticks of a day drops the time of day and leaves the day count that
    // CivilFromDays expects.
    return CivilFromDays(Ticks() / kTicksPerDay).year;
}

int32_t DateTime::Month() const
{
    return CivilFromDays(Ticks() / kTicksPerDay).month;
}

int32_t DateTime::Day() const
{
    return CivilFromDays(Ticks() / kTicksPerDay).day;
}

int32_t DateTime::DayOfYear() const
{
    return CivilFromDays(Ticks() / kTicksPerDay).dayOfYear;
}

DateTime DateTime::UtcNow()
{
    long offset = 0;
    return FromTicks(UtcTicksNow(offset), kUtc);
}

DateTime DateTime::Now()
{
    long offset = 0;
    const int64_t utc = UtcTicksNow(offset);
    return FromTicks(utc + static_cast<int64_t>(offset) * kTicksPerSecond, kLocal);
}
} // namespace Tarvik

TARVIK_REGISTER(Tarvik::TimeSpan, "mscorlib.dll", "System", "TimeSpan")
{
    r.Field("_ticks", &Tarvik::TimeSpan::_ticks).Flags(Tarvik::FieldAttributes::Private);
}
