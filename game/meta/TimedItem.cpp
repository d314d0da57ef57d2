/*
 * Registers the timed item and its state record under their names, each with its fields; the state
 * is also flagged Serializable.
 */
#include "game/meta/TimedItem.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER(Game::TimedItemState, Game::kGameImage, "Game", "TimedItemState")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("HasEndTime", &Game::TimedItemState::HasEndTime);
    r.Field("EndTime", &Game::TimedItemState::EndTime);
}
TARVIK_REGISTER(Game::TimedItem, Game::kGameImage, "Game", "TimedItem")
{
    r.Field("State", &Game::TimedItem::State);
}
