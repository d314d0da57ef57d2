#pragma once
// The calendar rules of the reminders, the offer and quest timers and the meta logic: the game day ends at
// 04:00 local time, the game week on Monday at 04:00, reminders fall between 08:00 and 22:59. All times are
// local date-times of the device. Beside them: the multipliers of quest tiers and the cached switch 1 of the
// content's feature list.

#include "game/boot/backend/NotificationRecords.h"

#include "Tarvik/List.h"

#include <cstdint>

namespace Game
{
class TimedQuest;

class GameClock final : public Tarvik::Object
{
    TARVIK_CLASS(GameClock, Tarvik::Object)

public:
    // Night hours move to the next morning; minutes and below stay.
    static Tarvik::DateTime ClampToDaytime(Tarvik::DateTime time);
    // The time, or now plus the hours when it lies fewer hours ahead.
    static Tarvik::DateTime AtLeastHoursAhead(Tarvik::DateTime time, double hours);
    static Tarvik::DateTime EndOfGameDay(Tarvik::DateTime time);
    // 03:59:59 of the next Monday (a week later on a Monday, also before 04:00).
    static Tarvik::DateTime EndOfGameWeek(Tarvik::DateTime time);
    // The quest's end time minus now; InvalidOperationException when the quest has no end time.
    static Tarvik::TimeSpan TimeLeft(TimedQuest* item, Tarvik::DateTime now);
    // An entry on the same day of the month, at 08:xx or earlier, with a lower priority than the request.
    static bool ExistsLowerEarlyEntry(NotificationData request, Tarvik::List<NotificationRecord*>* entries);

    // Lets the daily and timed rewards run at any player level; off, and set by tests only.
    static inline bool TestTimeSwitch = false;
};

class TierMultipliers final : public Tarvik::Object
{
    TARVIK_CLASS(TierMultipliers, Tarvik::Object)

public:
    // Tiers 1 to 4; ArgumentOutOfRangeException otherwise.
    static int32_t Reward(int32_t tier);
    static int32_t Target(int32_t tier);
};

class FeatureFlags final : public Tarvik::Object
{
    TARVIK_CLASS(FeatureFlags, Tarvik::Object)

public:
    // Asks the content's list once per run; later changes of the file are seen at the next start.
    static bool FirstFeatureEnabled();
    // Forgets the kept answer, as a new run would.
    static void ResetForTests() { s_FirstFeature = -1; }
    // Takes `on` as the kept answer, as if the content had said so.
    static void SetForTests(bool on) { s_FirstFeature = on ? 1 : 0; }

private:
    // -1 not asked yet, else the answer.
    static int8_t s_FirstFeature;
};
} // namespace Game
