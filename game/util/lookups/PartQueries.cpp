/*
 * Holds the storage of the sub-item removal event and registers it together with its accessors.
 */
#include "game/util/lookups/PartQueries.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

namespace Game
{
// Null until a handler is added, so RemoveSubItem tests it before invoking.
Tarvik::Action<int32_t>* PartQueries::SubItemRemoved = nullptr;
} // namespace Game

TARVIK_REGISTER(Game::PartQueries, Game::kGameImage, "Game", "PartQueries")
{
    r.StaticField("SubItemRemoved", &Game::PartQueries::SubItemRemoved);
    r.Method("add_SubItemRemoved", &Game::PartQueries::add_SubItemRemoved);
    r.Method("remove_SubItemRemoved", &Game::PartQueries::remove_SubItemRemoved);
}
