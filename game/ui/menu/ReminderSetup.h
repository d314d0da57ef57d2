#pragma once
// The reminder set-up the bootstrap and the energy meter talk to: at start it sets the reminders of the next
// day and of six days later, moved into daytime; it schedules the energy-full reminder after a delay and
// cancels it. Until local notifications are scheduled from the game, it keeps what was asked: the fire times
// of the two start reminders and the delay of the pending energy reminder, or none.

#include "Tarvik/ClassOf.h"
#include "Tarvik/CommonClasses.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
class ReminderSetup final : public Tarvik::Object
{
    TARVIK_CLASS(ReminderSetup, Tarvik::Object)

public:
    static constexpr int64_t kNone = -1;

    ReminderSetup() = default;

    // Replaces the reminders of kinds 2 (a day ahead) and 3 (six days ahead).
    void Initialize();
    void ScheduleEnergyReminder(int64_t milliseconds) { energyReminderDelay = milliseconds; }
    void CancelEnergyReminder() { energyReminderDelay = kNone; }
    // The timed quest board tells it after every refresh (with -1); it keeps the last code.
    void NotifyQuests(int32_t code) { questNotice = code; }

    // Milliseconds from the last scheduling, kNone when cancelled or never scheduled.
    int64_t energyReminderDelay = kNone;
    // The last code of the quest board, 0 before any.
    int32_t questNotice = 0;
    // Local fire times set by the last Initialize; the zero date before it.
    Tarvik::DateTime dayReminder{};
    Tarvik::DateTime weekReminder{};
};
} // namespace Game
