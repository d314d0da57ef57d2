// Texts of the values JSON has no kind for: date-times as ISO 8601 ("2024-03-05T07:08:09.5Z", the kind kept
// by "Z", a local offset or nothing), time spans as "[-][d.]hh:mm:ss[.fffffff]", floats in their shortest
// round-tripping form; and JSON's own quoted texts. All written into the caller's room, without the C
// library's locale-bound formatting.

#include "Platform/Kits/Json/JsonInternal.h"

#include "Tarvik/Utf8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>

namespace Zorva::Kits::json
{
namespace
{
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksPerDay = 86400 * kTicksPerSecond;
constexpr int64_t kMaxDateTicks = 3155378975999999999; // 9999-12-31T23:59:59.9999999

int64_t DaysInMonth(int64_t y, int64_t m)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

// The local zone's offset from UTC at a moment given as seconds since 1970 (read as UTC).
int64_t LocalOffsetSeconds(int64_t unixSeconds)
{
    time_t t = static_cast<time_t>(unixSeconds);
    struct tm local;
    if (localtime_r(&t, &local) == nullptr)
        return 0;
    return local.tm_gmtoff;
}

int64_t UnixSecondsOf(int64_t ticks)
{
    return (ticks - Tarvik::DateTime::kUnixEpochTicks) / kTicksPerSecond;
}

// Fixed-width decimal digits at text[at..at+width).
bool Digits(std::string_view text, std::size_t at, std::size_t width, int64_t& value)
{
    if (at + width > text.size())
        return false;
    value = 0;
    for (std::size_t i = at; i < at + width; ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// ".f" to ".fffffff" at text[at]: the ticks it stands for; `at` moves past it. Absent: 0.
bool Fraction(std::string_view text, std::size_t& at, int64_t& ticks)
{
    ticks = 0;
    if (at >= text.size() || text[at] != '.')
        return true;
    ++at;
    int64_t scale = 1000000;
    std::size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
    {
        if (at - start == 7)
            return false;
        ticks += (text[at] - '0') * scale;
        scale /= 10;
        ++at;
    }
    return at > start;
}

// The value in decimal at `at`, zero-padded to `width` digits as "%0*lld" writes it (the sign counts in the
// width); the end of what was written. `at` has room for 21 characters, or `width` if more.
char* WritePadded(char* at, int64_t value, int width)
{
    char digits[24];
    char* end = digits + sizeof digits;
    char* first = end;
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do
    {
        *--first = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    const int used = static_cast<int>(end - first) + (value < 0 ? 1 : 0);
    if (value < 0)
        *at++ = '-';
    for (int i = used; i < width; ++i)
        *at++ = '0';
    // A few digits: copied here rather than through a library call.
    while (first != end)
        *at++ = *first++;
    return at;
}

// As WritePadded at width 2, for the hours, minutes, seconds, months and days of dates: a value under 100 from a
// table of digit pairs.
char* WriteTwo(char* at, int64_t value)
{
    static constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                     "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                     "8081828384858687888990919293949596979899";
    if (value < 0 || value >= 100) [[unlikely]]
        return WritePadded(at, value, 2);
    at[0] = kPairs[2 * value];
    at[1] = kPairs[2 * value + 1];
    return at + 2;
}

// ".f" to ".fffffff" for the ticks of a second (1 to 9999999), trailing zeros dropped when `trim`.
char* WriteFraction(char* at, int64_t ticks, bool trim)
{
    *at++ = '.';
    char* end = WritePadded(at, ticks, 7);
    if (trim)
        while (end > at + 1 && end[-1] == '0')
            --end;
    return end;
}
} // namespace

namespace
{
// The calendar date of a day, worked out once per day: a save writes the same few dates every time.
struct DayDate
{
    int64_t day = -1;
    // "yyyy-MM-dd", as written.
    char text[16] = {};
    int32_t size = 0;
};

const DayDate& DateOfDay(Tarvik::DateTime value)
{
    thread_local std::array<DayDate, 8> t_Days;
    const int64_t day = value.Ticks() / kTicksPerDay;
    DayDate& slot = t_Days[static_cast<std::size_t>(day) % t_Days.size()];
    if (slot.day != day)
    {
        slot.day = day;
        char* at = WritePadded(slot.text, value.Year(), 4);
        *at++ = '-';
        at = WriteTwo(at, value.Month());
        *at++ = '-';
        at = WriteTwo(at, value.Day());
        slot.size = static_cast<int32_t>(at - slot.text);
    }
    return slot;
}
} // namespace

char* WriteDateTime(char* at, Tarvik::DateTime value)
{
    const int64_t ticks = value.Ticks();
    const int64_t inDay = ticks % kTicksPerDay;
    const int64_t seconds = inDay / kTicksPerSecond;
    const DayDate& date = DateOfDay(value);
    // A copy of fixed size, the bytes past the date's own overwritten by what follows or left past the end.
    static_assert(sizeof date.text <= kValueTextRoom);
    std::memcpy(at, date.text, sizeof date.text);
    at += date.size;
    *at++ = 'T';
    at = WriteTwo(at, seconds / 3600);
    *at++ = ':';
    at = WriteTwo(at, seconds / 60 % 60);
    *at++ = ':';
    at = WriteTwo(at, seconds % 60);
    if (inDay % kTicksPerSecond != 0)
        at = WriteFraction(at, inDay % kTicksPerSecond, true);
    if (value.GetKind() == Tarvik::DateTime::kUtc)
        *at++ = 'Z';
    else if (value.GetKind() == Tarvik::DateTime::kLocal)
    {
        int64_t offset = LocalOffsetSeconds(UnixSecondsOf(ticks));
        int64_t magnitude = offset < 0 ? -offset : offset;
        *at++ = offset < 0 ? '-' : '+';
        at = WriteTwo(at, magnitude / 3600);
        *at++ = ':';
        at = WriteTwo(at, magnitude / 60 % 60);
    }
    return at;
}

std::string FormatDateTime(Tarvik::DateTime value)
{
    char text[kValueTextRoom];
    return std::string(text, WriteDateTime(text, value));
}

std::optional<Tarvik::DateTime> ParseDateTime(std::string_view text)
{
    int64_t y, mo, d, h, mi, s;
    if (!Digits(text, 0, 4, y) || text.size() < 19 || text[4] != '-' || !Digits(text, 5, 2, mo) || text[7] != '-' ||
        !Digits(text, 8, 2, d) || text[10] != 'T' || !Digits(text, 11, 2, h) || text[13] != ':' ||
        !Digits(text, 14, 2, mi) || text[16] != ':' || !Digits(text, 17, 2, s))
        return std::nullopt;
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    std::size_t at = 19;
    int64_t fraction;
    if (!Fraction(text, at, fraction))
        return std::nullopt;
    int64_t ticks =
        Tarvik::DateTime::FromParts(static_cast<int32_t>(y), static_cast<int32_t>(mo), static_cast<int32_t>(d),
                                    static_cast<int32_t>(h), static_cast<int32_t>(mi), static_cast<int32_t>(s),
                                    Tarvik::DateTime::kUnspecified)
            .Ticks() +
        fraction;
    if (at == text.size())
        return Tarvik::DateTime::FromTicks(ticks, Tarvik::DateTime::kUnspecified);
    if (text[at] == 'Z' && at + 1 == text.size())
        return Tarvik::DateTime::FromTicks(ticks, Tarvik::DateTime::kUtc);
    int64_t oh, om;
    if ((text[at] != '+' && text[at] != '-') || at + 6 != text.size() || !Digits(text, at + 1, 2, oh) ||
        text[at + 3] != ':' || !Digits(text, at + 4, 2, om) || oh > 14 || om > 59)
        return std::nullopt;
    int64_t offset = (oh * 60 + om) * 60 * kTicksPerSecond * (text[at] == '-' ? -1 : 1);
    // A moment with an offset is read as local time of this machine, as the writer wrote it.
    int64_t utc = ticks - offset;
    if (utc < 0 || utc > kMaxDateTicks)
        return std::nullopt;
    int64_t local = utc + LocalOffsetSeconds(UnixSecondsOf(utc)) * kTicksPerSecond;
    if (local < 0 || local > kMaxDateTicks)
        return std::nullopt;
    return Tarvik::DateTime::FromTicks(local, Tarvik::DateTime::kLocal);
}

char* WriteTimeSpan(char* at, Tarvik::TimeSpan value)
{
    const bool negative = value._ticks < 0;
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value._ticks) : static_cast<uint64_t>(value._ticks);
    // At most 10675199 days: every part fits a signed 64-bit number.
    const auto days = static_cast<int64_t>(magnitude / kTicksPerDay);
    const auto seconds = static_cast<int64_t>(magnitude % kTicksPerDay / kTicksPerSecond);
    if (negative)
        *at++ = '-';
    if (days > 0)
    {
        at = WritePadded(at, days, 1);
        *at++ = '.';
    }
    at = WriteTwo(at, seconds / 3600);
    *at++ = ':';
    at = WriteTwo(at, seconds / 60 % 60);
    *at++ = ':';
    at = WriteTwo(at, seconds % 60);
    if (magnitude % kTicksPerSecond != 0)
        at = WriteFraction(at, static_cast<int64_t>(magnitude % kTicksPerSecond), false);
    return at;
}

std::string FormatTimeSpan(Tarvik::TimeSpan value)
{
    char text[kValueTextRoom];
    return std::string(text, WriteTimeSpan(text, value));
}

std::optional<Tarvik::TimeSpan> ParseTimeSpan(std::string_view text)
{
    std::size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    at += negative;
    // An optional day count, ended by '.', before the hours.
    uint64_t days = 0;
    std::size_t dot = text.find('.', at);
    std::size_t colon = text.find(':', at);
    if (dot != std::string_view::npos && colon != std::string_view::npos && dot < colon)
    {
        if (dot == at || dot - at > 8)
            return std::nullopt;
        for (; at < dot; ++at)
        {
            if (text[at] < '0' || text[at] > '9')
                return std::nullopt;
            days = days * 10 + static_cast<uint64_t>(text[at] - '0');
        }
        ++at;
    }
    int64_t h, m, s;
    if (!Digits(text, at, 2, h) || at + 8 > text.size() || text[at + 2] != ':' || !Digits(text, at + 3, 2, m) ||
        text[at + 5] != ':' || !Digits(text, at + 6, 2, s) || h > 23 || m > 59 || s > 59)
        return std::nullopt;
    at += 8;
    int64_t fraction;
    if (!Fraction(text, at, fraction) || at != text.size())
        return std::nullopt;
    // 10675199 days is the range of 64-bit ticks.
    if (days > 10675199)
        return std::nullopt;
    unsigned __int128 total = static_cast<unsigned __int128>(days) * kTicksPerDay +
                              static_cast<uint64_t>(((h * 60 + m) * 60 + s) * kTicksPerSecond + fraction);
    const unsigned __int128 limit =
        negative ? (static_cast<unsigned __int128>(1) << 63) : (static_cast<unsigned __int128>(1) << 63) - 1;
    if (total > limit)
        return std::nullopt;
    uint64_t magnitude = static_cast<uint64_t>(total);
    return Tarvik::TimeSpan{negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude)};
}

char* WriteFiniteFloat(char* at, double value, bool single)
{
    char* const start = at;
    at = single ? std::to_chars(at, at + kValueTextRoom, static_cast<float>(value)).ptr
                : std::to_chars(at, at + kValueTextRoom, value).ptr;
    // A float stays a float when read back by anyone: "1" becomes "1.0".
    for (const char* c = start; c != at; ++c)
        if (*c == '.' || *c == 'e')
            return at;
    *at++ = '.';
    *at++ = '0';
    return at;
}

std::string FormatFloat(double value, bool single)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    char text[kValueTextRoom];
    return std::string(text, WriteFiniteFloat(text, value, single));
}

namespace
{
// What JSON writers put after a backslash for each byte: the five short escapes, 'u' for the other control
// characters (written as \u00XX), the quote and the backslash themselves; 0 for bytes written as they are.
constexpr std::array<char, 256> kEscapes = []
{
    std::array<char, 256> escapes{};
    for (int c = 0; c < 0x20; ++c)
        escapes[c] = 'u';
    escapes['\b'] = 'b';
    escapes['\t'] = 't';
    escapes['\n'] = 'n';
    escapes['\f'] = 'f';
    escapes['\r'] = 'r';
    escapes['"'] = '"';
    escapes['\\'] = '\\';
    return escapes;
}();

char* WriteEscaped(char* at, unsigned char c)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const char escape = kEscapes[c];
    *at++ = '\\';
    *at++ = escape;
    if (escape == 'u')
    {
        *at++ = '0';
        *at++ = '0';
        *at++ = kHex[c >> 4];
        *at++ = kHex[c & 15];
    }
    return at;
}
} // namespace

char* WriteQuoted(char* at, std::string_view utf8)
{
    *at++ = '"';
    for (const char c : utf8)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (kEscapes[byte] == 0) [[likely]]
            *at++ = c;
        else
            at = WriteEscaped(at, byte);
    }
    *at++ = '"';
    return at;
}

char* WriteQuoted(char* at, const char16_t* units, std::size_t count)
{
    *at++ = '"';
    for (std::size_t i = 0; i < count;)
    {
        const char16_t unit = units[i];
        if (unit < 0x80) [[likely]]
        {
            const auto byte = static_cast<unsigned char>(unit);
            if (kEscapes[byte] == 0)
                *at++ = static_cast<char>(byte);
            else
                at = WriteEscaped(at, byte);
            ++i;
            continue;
        }
        // A run of other units (surrogate pairs stay in one run) as UTF-8: bytes of 0x80 and above, none
        // escaped.
        std::size_t end = i + 1;
        while (end < count && units[end] >= 0x80)
            ++end;
        at += Tarvik::Utf16ToUtf8(units + i, end - i, at);
        i = end;
    }
    *at++ = '"';
    return at;
}

std::string Quoted(std::string_view utf8)
{
    std::string text(QuotedRoom(utf8.size()), '\0');
    text.resize(static_cast<std::size_t>(WriteQuoted(text.data(), utf8) - text.data()));
    return text;
}

std::optional<double> ParseFloatWord(std::string_view text)
{
    if (text == "NaN")
        return std::nan("");
    if (text == "Infinity")
        return HUGE_VAL;
    if (text == "-Infinity")
        return -HUGE_VAL;
    return std::nullopt;
}
} // namespace Zorva::Kits::json
