#pragma once
// The obstruction and barricade tests of the board: the fall test of the level's grid and the board
// controller's queries both stand on them.

#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/Object.h"

namespace Game
{
class BoardCell;
class CellEffectBase;
class LevelData;

class BoardRules final : public Tarvik::Object
{
    TARVIK_CLASS(BoardRules, Tarvik::Object)

public:
    // The cell is blocked, or one of its effects is a blocking one (the first match ends the search).
    // NullReferenceException for a null cell.
    static bool IsObstructed(BoardCell* cell);
    // The effects that hold their cell: damageable covers and the parts of large effects.
    static bool IsBlockingEffect(CellEffectBase* effect);
    // A barricade of the level stands between the cell and its neighbour in the direction.
    static bool HasBarricadeOnSide(BoardCell* cell, ZorvaEngine::Vector2Int direction, LevelData* board);
    // A barricade of the level stands between the two cells.
    static bool HasBarricadeBetween(BoardCell* a, BoardCell* b, LevelData* board);
};
} // namespace Game
