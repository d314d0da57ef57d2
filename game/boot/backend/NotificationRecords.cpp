/*
 * Registers the fields of the reminder request and of the stored record under their names, and
 * marks the record as serializable.
 */
#include "game/boot/backend/NotificationRecords.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER(Game::NotificationData, Game::kGameImage, "Game", "NotificationData")
{
    r.Field("Kind", &Game::NotificationData::Kind);
    r.Field("Title", &Game::NotificationData::Title);
    r.Field("Text", &Game::NotificationData::Text);
    r.Field("FireTime", &Game::NotificationData::FireTime);
    r.Field("Priority", &Game::NotificationData::Priority);
    r.Field("Flag", &Game::NotificationData::Flag);
}
TARVIK_REGISTER(Game::NotificationRecord, Game::kGameImage, "Game", "NotificationRecord")
{
    using Game::NotificationRecord;
    r.Flags(Tarvik::TypeAttributes::Serializable);
    // These names are also the keys of the stored JSON. A record saved under an old name would no
    // longer find its field after a renaming.
    r.Field("ID", &NotificationRecord::ID);
    r.Field("InternalID", &NotificationRecord::InternalID);
    r.Field("Status", &NotificationRecord::Status);
    r.Field("FireTime", &NotificationRecord::FireTime);
    r.Field("Priority", &NotificationRecord::Priority);
    r.Field("Clicked", &NotificationRecord::Clicked);
    r.Field("DeliveryTime", &NotificationRecord::DeliveryTime);
}
