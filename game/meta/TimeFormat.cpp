#include "game/meta/TimeFormat.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

#include <cstdint>
#include <cstdio>

namespace Game
{
Tarvik::String* TimeFormat::Remaining(Tarvik::TimeSpan span)
{
    // The span's whole components, truncated toward zero as the class library's are.
    const int64_t ticks = span._ticks;
    const long long days = ticks / Tarvik::DateTime::kTicksPerDay;
    const long long hours = ticks / Tarvik::DateTime::kTicksPerHour % 24;
    const long long minutes = ticks / (60 * Tarvik::DateTime::kTicksPerSecond) % 60;
    const long long seconds = ticks / Tarvik::DateTime::kTicksPerSecond % 60;
    char text[64];
    if (days > 0)
        std::snprintf(text, sizeof(text), "%lldd %02lld:%02lld:%02lld", days, hours, minutes, seconds);
    else if (hours <= 0)
        std::snprintf(text, sizeof(text), "%02lld:%02lld", minutes, seconds);
    else
        std::snprintf(text, sizeof(text), "%02lld:%02lld:%02lld", hours, minutes, seconds);
    return Tarvik::String::New(text);
}
} // namespace Game

TARVIK_REGISTER(Game::TimeFormat, Game::kGameImage, "Game", "TimeFormat")
{
    r.Method("Remaining", &Game::TimeFormat::Remaining);
}
