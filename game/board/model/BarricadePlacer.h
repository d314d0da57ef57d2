#pragma once
// Puts a new breakable barricade on a random free edge between two neighbouring cells during play: the
// orientation and the side are drawn once per call, then candidate cells are drawn until one is free.

#include "game/board/model/Barricade.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/LevelData.h"

#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
class BarricadePlacer final : public Tarvik::Object
{
    TARVIK_CLASS(BarricadePlacer, Tarvik::Object)

public:
    // A new barricade of the tier on a free edge in the reference cell's zone (any zone without one), or
    // none when no candidate is free. The barricade is not registered.
    static Barricade* PlaceRandom(int32_t tier, LevelData* board, BoardCell* reference);
    // The cell's stage-local position moved by the step along x (horizontal) or y, reflected at the
    // stage's border.
    static ZorvaEngine::Vector2Int Partner(bool horizontal, int32_t step, BoardCell* cell, LevelData* board);
    // The cell holds a standard piece, no barricade joins p1 and p2 yet, and the cell shares the reference
    // cell's zone.
    static bool IsFree(BoardCell* cell, ZorvaEngine::Vector2Int p1, ZorvaEngine::Vector2Int p2, LevelData* board,
                       BoardCell* reference);
    // Initialises the barricade, adds it to the level, and makes and places its view.
    static void Register(LevelData* board, Barricade* barricade);
};
} // namespace Game
