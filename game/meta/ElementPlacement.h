#pragma once
// Puts a new element into a board cell during play: made by the element factory at its tier, the view of
// the element it replaces let go, and a view of its own made, registered with the board and placed on the
// cell.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
class BoardCell;
class ElementBase;
class LevelData;

class ElementPlacement final : public Tarvik::Object
{
    TARVIK_CLASS(ElementPlacement, Tarvik::Object)

public:
    // The kinds the element factory makes; any other kind raises its NotImplementedException before the
    // cell is touched.
    static ElementBase* ReplaceCellElement(int32_t kind, int32_t tier, BoardCell* cell, LevelData* board);
};
} // namespace Game
