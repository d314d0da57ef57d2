#include "game/boot/backend/NotificationRecords.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER(Game::NotificationData, Game::kGameImage, "Game", "NotificationData")
{
    r.Field("FireTime", &Game::NotificationData::FireTime);
    r.Field("Priority", &Game::NotificationData::Priority);
}
TARVIK_REGISTER(Game::NotificationRecord, Game::kGameImage, "Game", "NotificationRecord")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("FireTime", &Game::NotificationRecord::FireTime);
    r.Field("Priority", &Game::NotificationRecord::Priority);
}
