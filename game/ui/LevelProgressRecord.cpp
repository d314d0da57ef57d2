/*
 * Registers the level-progress record as a serializable type, with its three-number constructor
 * (level, stars, best) and the matching fields.
 */
#include "game/ui/LevelProgressRecord.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER(Game::LevelProgressRecord, Game::kGameImage, "Game", "LevelProgressRecord")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<int32_t, int32_t, int32_t>();
    r.Field("Level", &Game::LevelProgressRecord::Level);
    r.Field("Stars", &Game::LevelProgressRecord::Stars);
    r.Field("Best", &Game::LevelProgressRecord::Best);
}
