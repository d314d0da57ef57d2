#include "game/ui/menu/ReminderSetup.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER(Game::ReminderSetup, Game::kGameImage, "Game", "ReminderSetup")
{
    r.Field("energyReminderDelay", &Game::ReminderSetup::energyReminderDelay);
    r.Method("ScheduleEnergyReminder", &Game::ReminderSetup::ScheduleEnergyReminder);
    r.Method("CancelEnergyReminder", &Game::ReminderSetup::CancelEnergyReminder);
}
