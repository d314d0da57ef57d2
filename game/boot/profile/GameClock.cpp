/*
 * Computes calendar limits from the hour, weekday and date of the DateTime it is given;
 * AtLeastHoursAhead also reads the current time, from TimeSource. EndOfGameDay and EndOfGameWeek
 * each find a midnight and leave the 04:00 rule to BoundaryOf, so both end on the same second of
 * the day. The tier tables and the feature switch stand apart and use no time at all.
 */
#include "game/boot/profile/GameClock.h"

#include "game/boot/content/ContentCache.h"
#include "game/meta/GameTime.h"
#include "game/meta/timedquests/TimedQuest.h"
#include "game/util/GameImage.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <cmath>
#include <string>

namespace Game
{
namespace
{
using Tarvik::DateTime;

constexpr int32_t kDayStartHour = 8;
constexpr int32_t kDayEndHour = 22;
constexpr int32_t kGameDayBoundaryHour = 4;
constexpr int32_t kMonday = 1;
constexpr int32_t kEarlyHour = 8;

constexpr int32_t kRewardByTier[] = {1, 2, 3, 5};
constexpr int32_t kTargetByTier[] = {1, 2, 4, 5};

DateTime AddHours(DateTime time, int64_t hours)
{
    return time.AddTicks(hours * DateTime::kTicksPerHour);
}

// The boundary hour of the given midnight, less one second.
DateTime BoundaryOf(DateTime midnight)
{
    return midnight.AddTicks(kGameDayBoundaryHour * DateTime::kTicksPerHour - DateTime::kTicksPerSecond);
}

// Tier 1 is element 0, so tier 3 gives a reward of 3 and a target of 4. The check comes first, as
// tier 0 would read before the table.
int32_t FromTable(const int32_t (&table)[4], int32_t tier)
{
    if (tier < 1 || tier > 4)
        Tarvik::Throw<Tarvik::ArgumentOutOfRangeException>(
            "tier", ("Tier " + std::to_string(tier) + " is not one of the quest tiers 1 to 4").c_str());
    return table[tier - 1];
}
} // namespace

int8_t FeatureFlags::s_FirstFeature = -1;

DateTime GameClock::ClampToDaytime(DateTime time)
{
    const int32_t hour = time.Hour();
    // 03:15 gets 8 - 3 = 5 hours and becomes 08:15 on the same day.
    if (hour < kDayStartHour)
        return AddHours(time, kDayStartHour - hour);
    // 22:59 stays, while 23:30 gets 24 - 23 + 8 = 9 hours and becomes 08:30 on the next day.
    if (hour > kDayEndHour)
        return AddHours(time, 24 - hour + kDayStartHour);
    return time;
}

DateTime GameClock::AtLeastHoursAhead(DateTime time, double hours)
{
    const DateTime now = TimeSource::Get().LocalNow();
    const double ahead = static_cast<double>((time - now)._ticks) / static_cast<double>(DateTime::kTicksPerHour);
    // A time already past gives a negative lead and is moved as well. With 2 hours asked for at
    // 10:00, 11:30 becomes 12:00.
    if (ahead >= hours)
        return time;
    return now.AddTicks(std::llround(hours * static_cast<double>(DateTime::kTicksPerHour)));
}

DateTime GameClock::EndOfGameDay(DateTime time)
{
    DateTime day = time.Date();
    // At 03:30 the game day still ends today; from 04:00 on it ends tomorrow.
    if (time.Hour() >= kGameDayBoundaryHour)
        day = day.AddTicks(DateTime::kTicksPerDay);
    return BoundaryOf(day);
}

DateTime GameClock::EndOfGameWeek(DateTime time)
{
    const int32_t weekday = time.DayOfWeek();
    // Monday needs its own case because (8 - 1) % 7 is 0. Tuesday gives 6, and Sunday, as weekday
    // 0, gives 8 % 7 = 1.
    const int32_t days = weekday == kMonday ? 7 : (8 - weekday) % 7;
    return BoundaryOf(time.AddTicks(days * DateTime::kTicksPerDay).Date());
}

Tarvik::TimeSpan GameClock::TimeLeft(TimedQuest* item, DateTime now)
{
    if (item == nullptr || item->State == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>("Object reference not set to an instance of an object.");
    if (!item->State->HasExpiresAt)
        Tarvik::Throw<Tarvik::InvalidOperationException>("Nullable object must have a value.");
    // Negative once the end time has passed.
    return item->State->ExpiresAt - now;
}

bool GameClock::ExistsLowerEarlyEntry(NotificationData request, Tarvik::List<NotificationRecord*>* entries)
{
    const int32_t day = request.FireTime.Day();
    for (int32_t i = 0; i < entries->Count(); ++i)
    {
        NotificationRecord* entry = (*entries)[i];
        // Null entries are skipped, 08:59 still counts as early, and an equal priority does not
        // count as lower.
        if (entry != nullptr && entry->FireTime.Day() == day && entry->FireTime.Hour() <= kEarlyHour &&
            entry->Priority < request.Priority)
            return true;
    }
    return false;
}

int32_t TierMultipliers::Reward(int32_t tier)
{
    return FromTable(kRewardByTier, tier);
}

int32_t TierMultipliers::Target(int32_t tier)
{
    return FromTable(kTargetByTier, tier);
}

bool FeatureFlags::FirstFeatureEnabled()
{
    // Assigned only after the content has answered: if that call raises, the value stays -1 and
    // the next call asks again.
    if (s_FirstFeature < 0)
        s_FirstFeature = ContentCache::GetChapterFlags()->IsSet(1) ? 1 : 0;
    return s_FirstFeature == 1;
}
} // namespace Game

TARVIK_REGISTER(Game::GameClock, Game::kGameImage, "Game", "GameClock")
{
    r.Method("ClampToDaytime", &Game::GameClock::ClampToDaytime);
    r.Method("AtLeastHoursAhead", &Game::GameClock::AtLeastHoursAhead);
    r.Method("EndOfGameDay", &Game::GameClock::EndOfGameDay);
    r.Method("EndOfGameWeek", &Game::GameClock::EndOfGameWeek);
    r.Method("TimeLeft", &Game::GameClock::TimeLeft);
    r.Method("ExistsLowerEarlyEntry", &Game::GameClock::ExistsLowerEarlyEntry);
}
TARVIK_REGISTER(Game::TierMultipliers, Game::kGameImage, "Game", "TierMultipliers")
{
    r.Method("Reward", &Game::TierMultipliers::Reward);
    r.Method("Target", &Game::TierMultipliers::Target);
}
TARVIK_REGISTER(Game::FeatureFlags, Game::kGameImage, "Game", "FeatureFlags")
{
    r.Method("get_FirstFeatureEnabled", &Game::FeatureFlags::FirstFeatureEnabled);
}
