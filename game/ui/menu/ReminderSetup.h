#pragma once
// Which reminders the game schedules and when: six fixed ids, each with its own text, priority and timing,
// every fire time moved out of the night (before 08:00 into the morning, after 22:59 into the next
// morning). Scheduling an id cancels its earlier notification first; the notification scheduler does the
// platform's part. The start-up attaches it to the signal bus and schedules the return reminders at every
// start; the energy meter schedules and cancels the refill reminder.

#include "game/boot/backend/LocalNotificationScheduler.h"

#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/Color.h"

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
    static constexpr const char* kTitle = "Zorva";
    // The ids, in the order of the kinds' table.
    static constexpr int32_t kRefillId = 0;
    static constexpr int32_t kDailyRewardId = 1;
    static constexpr int32_t kReturnDayId = 2;
    static constexpr int32_t kReturnWeekId = 3;
    static constexpr int32_t kTimedRewardId = 4;
    static constexpr int32_t kReminderId = 5;
    // The localisation keys of the ids' texts.
    static constexpr const char* kRefillKey = "reminder.refill";
    static constexpr const char* kDailyRewardKey = "reminder.daily_reward";
    static constexpr const char* kReturnDayKey = "reminder.return_day";
    static constexpr const char* kReturnWeekKey = "reminder.return_week";
    static constexpr const char* kTimedRewardKey = "reminder.timed_reward";
    static constexpr const char* kReminderKey = "reminder.come_back";

    ReminderSetup();

    // The scheduler's delayed refresh follows the signal bus.
    void Attach();
    // Now plus the milliseconds, at least 4 hours ahead.
    void ScheduleRefill(int64_t milliseconds);
    void CancelRefill();
    void ScheduleDailyReward(Tarvik::DateTime time);
    // A day and six days ahead.
    void ScheduleReturnReminders();
    // At least 2 hours ahead.
    void ScheduleTimedReward(Tarvik::DateTime time);
    // Twelve hours ahead.
    void ScheduleReminder();
    void CancelReminder();
    // The timed quest board tells it after every refresh (with -1); it keeps the last code and schedules
    // nothing for it.
    void NotifyQuests(int32_t code) { questNotice = code; }

    ZorvaEngine::Color accentColour{};
    LocalNotificationScheduler* scheduler = nullptr;
    Zorva::Kits::SignalBus* messageBus = nullptr;
    // The last code of the quest board, 0 before any.
    int32_t questNotice = 0;

private:
    // Cancels the id, then schedules it at the time moved into daytime.
    void ScheduleAt(int32_t id, const char* textKey, Tarvik::DateTime time, int32_t priority);
    void Schedule(int32_t id, const char* textKey, Tarvik::DateTime fireTime, int32_t priority);
};
} // namespace Game
