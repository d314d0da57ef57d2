/*
 * Splits a time span once into days, hours, minutes and seconds; both formatters then choose their
 * pattern by testing the days first and the hours next.
 */
#include "game/meta/TimeFormat.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

#include <cstdint>
#include <cstdio>

namespace Game
{
namespace
{
// The span's whole components, truncated toward zero as the class library's are.
struct SpanParts
{
    long long days;
    long long hours;
    long long minutes;
    long long seconds;
};

// Days are the full count, while the smaller parts wrap at their unit: 90061 seconds give 1 day,
// 25 % 24 = 1 hour, 1501 % 60 = 1 minute and 90061 % 60 = 1 second.
SpanParts PartsOf(Tarvik::TimeSpan span)
{
    const int64_t ticks = span._ticks;
    return {ticks / Tarvik::DateTime::kTicksPerDay, ticks / Tarvik::DateTime::kTicksPerHour % 24,
            ticks / (60 * Tarvik::DateTime::kTicksPerSecond) % 60, ticks / Tarvik::DateTime::kTicksPerSecond % 60};
}
} // namespace

Tarvik::String* TimeFormat::Remaining(Tarvik::TimeSpan span)
{
    const SpanParts p = PartsOf(span);
    char text[64];
    if (p.days > 0)
        std::snprintf(text, sizeof(text), "%lldd %02lld:%02lld:%02lld", p.days, p.hours, p.minutes, p.seconds);
    else if (p.hours <= 0)
        std::snprintf(text, sizeof(text), "%02lld:%02lld", p.minutes, p.seconds);
    else
        std::snprintf(text, sizeof(text), "%02lld:%02lld:%02lld", p.hours, p.minutes, p.seconds);
    return Tarvik::String::New(text);
}

Tarvik::String* TimeFormat::FormatDurationShort(Tarvik::TimeSpan span)
{
    const SpanParts p = PartsOf(span);
    char text[64];
    // The units left out are cut off, not rounded: 1 hour, 59 minutes and 59 seconds read "1h
    // 59m", and a zero span reads "0m 0s".
    if (p.days > 0)
        std::snprintf(text, sizeof(text), "%lldd %lldh", p.days, p.hours);
    else if (p.hours <= 0)
        std::snprintf(text, sizeof(text), "%lldm %llds", p.minutes, p.seconds);
    else
        std::snprintf(text, sizeof(text), "%lldh %lldm", p.hours, p.minutes);
    return Tarvik::String::New(text);
}
} // namespace Game

TARVIK_REGISTER(Game::TimeFormat, Game::kGameImage, "Game", "TimeFormat")
{
    r.Method("Remaining", &Game::TimeFormat::Remaining);
    r.Method("FormatDurationShort", &Game::TimeFormat::FormatDurationShort);
}
