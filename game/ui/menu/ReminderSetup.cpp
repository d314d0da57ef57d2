/*
 * Builds local notifications for fixed reminder ids and hands them to one scheduler. Most schedule
 * methods work out a time and go through ScheduleAt, which cancels the id, moves the time into
 * daytime and calls Schedule to fill the request; the return reminders do those steps themselves
 * for two ids. The constructor makes the scheduler, while messageBus is injected and has to be
 * there before Attach.
 */
#include "game/ui/menu/ReminderSetup.h"

#include "game/boot/profile/GameClock.h"
#include "game/meta/GameTime.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Localization/LocalizationTable.h"

#include "Tarvik/Registration.h"

namespace Game
{
namespace
{
using Tarvik::DateTime;

Tarvik::DateTime Now()
{
    return TimeSource::Get().LocalNow();
}

DateTime HoursAfter(DateTime time, int64_t hours)
{
    return time.AddTicks(hours * DateTime::kTicksPerHour);
}
} // namespace

ReminderSetup::ReminderSetup()
    : accentColour(ZorvaEngine::Color32(255, 68, 68, 255)), scheduler(Tarvik::New<LocalNotificationScheduler>())
{
}

void ReminderSetup::Attach()
{
    scheduler->SubscribeRefresh(messageBus);
}

// Neither cancels the id nor moves the time: the caller has to do both first, or an earlier
// notification of the id would stay and a night time would be kept.
void ReminderSetup::Schedule(int32_t id, const char* textKey, DateTime fireTime, int32_t priority)
{
    NotificationData request{};
    request.Kind = id;
    request.Title = Tarvik::String::New(kTitle);
    request.Text = Zorva::Kits::LocalizationTable::Text(textKey);
    request.FireTime = fireTime;
    request.Priority = priority;
    request.Flag = false;
    scheduler->Schedule(request);
}

void ReminderSetup::ScheduleAt(int32_t id, const char* textKey, DateTime time, int32_t priority)
{
    scheduler->CancelKind(id);
    Schedule(id, textKey, GameClock::ClampToDaytime(time), priority);
}

void ReminderSetup::ScheduleRefill(int64_t milliseconds)
{
    const DateTime now = Now();
    // One millisecond is 10000 ticks. The minimum comes before the move into daytime, which only
    // pushes a time later, so the 4 hours still hold: a refill due in 1 hour, asked for at 20:00,
    // becomes 00:00 and then the morning.
    ScheduleAt(kRefillId, kRefillKey, GameClock::AtLeastHoursAhead(now.AddTicks(milliseconds * 10000), 4.0), 5);
}

void ReminderSetup::CancelRefill()
{
    scheduler->CancelKind(kRefillId);
}

void ReminderSetup::ScheduleDailyReward(DateTime time)
{
    ScheduleAt(kDailyRewardId, kDailyRewardKey, time, 3);
}

void ReminderSetup::ScheduleReturnReminders()
{
    if (scheduler == nullptr)
        scheduler = Tarvik::New<LocalNotificationScheduler>();
    scheduler->CancelKind(kReturnDayId);
    scheduler->CancelKind(kReturnWeekId);
    // One reading of the clock serves both times. At 23:30 on a Monday the day reminder aims at
    // Tuesday 23:30 and lands on Wednesday morning.
    const DateTime now = Now();
    const DateTime day = GameClock::ClampToDaytime(now.AddTicks(DateTime::kTicksPerDay));
    const DateTime week = GameClock::ClampToDaytime(now.AddTicks(6 * DateTime::kTicksPerDay));
    Schedule(kReturnDayId, kReturnDayKey, day, 1);
    Schedule(kReturnWeekId, kReturnWeekKey, week, 0);
}

void ReminderSetup::ScheduleTimedReward(DateTime time)
{
    ScheduleAt(kTimedRewardId, kTimedRewardKey, GameClock::AtLeastHoursAhead(time, 2.0), 4);
}

void ReminderSetup::ScheduleReminder()
{
    // Called at 15:00 this aims at 03:00, which the move into daytime turns into that same
    // morning.
    ScheduleAt(kReminderId, kReminderKey, HoursAfter(Now(), 12), 2);
}

void ReminderSetup::CancelReminder()
{
    scheduler->CancelKind(kReminderId);
}
} // namespace Game

TARVIK_REGISTER(Game::ReminderSetup, Game::kGameImage, "Game", "ReminderSetup")
{
    using Game::ReminderSetup;
    r.Field("accentColour", &ReminderSetup::accentColour);
    r.Field("scheduler", &ReminderSetup::scheduler);
    Zorva::Kits::InjectField(r, "messageBus", &ReminderSetup::messageBus);
    r.Method("Attach", &ReminderSetup::Attach);
    r.Method("ScheduleRefill", &ReminderSetup::ScheduleRefill);
    r.Method("CancelRefill", &ReminderSetup::CancelRefill);
    r.Method("ScheduleDailyReward", &ReminderSetup::ScheduleDailyReward);
    r.Method("ScheduleReturnReminders", &ReminderSetup::ScheduleReturnReminders);
    r.Method("ScheduleTimedReward", &ReminderSetup::ScheduleTimedReward);
    r.Method("ScheduleReminder", &ReminderSetup::ScheduleReminder);
    r.Method("CancelReminder", &ReminderSetup::CancelReminder);
    r.Field("questNotice", &ReminderSetup::questNotice);
    r.Method("NotifyQuests", &ReminderSetup::NotifyQuests);
}
