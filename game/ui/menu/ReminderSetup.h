#pragma once
// The reminder set-up the energy meter talks to: it schedules the energy-full reminder after a delay and
// cancels it. Until local notifications are scheduled from the game, it keeps what was asked: the delay of
// the pending energy reminder, or none.

#include "Tarvik/ClassOf.h"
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

    void ScheduleEnergyReminder(int64_t milliseconds) { energyReminderDelay = milliseconds; }
    void CancelEnergyReminder() { energyReminderDelay = kNone; }

    // Milliseconds from the last scheduling, kNone when cancelled or never scheduled.
    int64_t energyReminderDelay = kNone;
};
} // namespace Game
