/*
 * Registers the slot index accessors by pointers to pure virtuals, which dispatch to the item's
 * override.
 */
#include "game/util/pathfinding/IHeapSlot.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER(Game::IHeapSlot, Game::kGameImage, "Game", "IHeapSlot")
{
    r.Method("get_SlotIndex", &Game::IHeapSlot::get_SlotIndex);
    r.Method("set_SlotIndex", &Game::IHeapSlot::set_SlotIndex);
}
