#include "game/ui/menu/ReminderSetup.h"

#include "game/boot/profile/GameClock.h"
#include "game/meta/GameTime.h"
#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

void Game::ReminderSetup::Initialize()
{
    const Tarvik::DateTime now = TimeSource::Get().LocalNow();
    dayReminder = GameClock::ClampToDaytime(now.AddTicks(Tarvik::DateTime::kTicksPerDay));
    weekReminder = GameClock::ClampToDaytime(now.AddTicks(6 * Tarvik::DateTime::kTicksPerDay));
}

TARVIK_REGISTER(Game::ReminderSetup, Game::kGameImage, "Game", "ReminderSetup")
{
    r.Field("energyReminderDelay", &Game::ReminderSetup::energyReminderDelay);
    r.Method("Initialize", &Game::ReminderSetup::Initialize);
    r.Method("ScheduleEnergyReminder", &Game::ReminderSetup::ScheduleEnergyReminder);
    r.Method("CancelEnergyReminder", &Game::ReminderSetup::CancelEnergyReminder);
    r.Field("questNotice", &Game::ReminderSetup::questNotice);
    r.Method("NotifyQuests", &Game::ReminderSetup::NotifyQuests);
}
