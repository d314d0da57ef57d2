/*
 * Registers the three board signals and their payload fields by name with the Tarvik type system;
 * the classes only carry data, so no methods are registered.
 */
#include "game/board/config/CellSignals.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

using namespace Game;

TARVIK_REGISTER(CellSignal, kGameImage, "Game", "CellSignal")
{
    r.Field("Cell", &CellSignal::Cell);
}
TARVIK_REGISTER(CellCommandSignal, kGameImage, "Game", "CellCommandSignal")
{
    r.Field("Cell", &CellCommandSignal::Cell);
    r.Field("Command", &CellCommandSignal::Command);
}
TARVIK_REGISTER(RowsLeftSignal, kGameImage, "Game", "RowsLeftSignal")
{
    r.Field("Rows", &RowsLeftSignal::Rows);
}
