#include "game/boot/profile/ProfileRecords.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER(Game::BonusBoxStatus, Game::kGameImage, "Game", "BonusBoxStatus")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<int32_t, int32_t, int32_t>();
    r.Field("Id", &Game::BonusBoxStatus::Id);
    r.Field("Chapter", &Game::BonusBoxStatus::Chapter);
    r.Field("State", &Game::BonusBoxStatus::State);
}
