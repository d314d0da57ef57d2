#pragma once
// The run of matching elements through a cell along its row or column, and a cell's four neighbours. Rows
// and columns are those of the current stage (x = column, y = row); the level is passed to every query.

#include "game/board/model/BoardCell.h"
#include "game/board/model/LevelData.h"

#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/Array.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"

namespace Game
{
class BoardQueries final : public Tarvik::Object
{
    TARVIK_CLASS(BoardQueries, Tarvik::Object)

public:
    // Both cells hold elements that may join a run, no barricade stands between them, and either element
    // matches the other.
    static bool CanChain(BoardCell* a, BoardCell* b, LevelData* board);
    // The start cell, then the cells towards column 0 in the order found, then those towards the stage's
    // last column; empty when shorter than three. A new list on every call.
    static Tarvik::List<BoardCell*>* HorizontalRun(BoardCell* cell, LevelData* board);
    // The same along the cell's column: towards row 0 first, then towards the stage's last row.
    static Tarvik::List<BoardCell*>* VerticalRun(BoardCell* cell, LevelData* board);
    // A run of three or more through the cell along its row or its column; allocates nothing.
    static bool HasRun(BoardCell* cell, LevelData* board);
    // The cell one step away in the stage; null outside it.
    static BoardCell* Neighbour(BoardCell* cell, LevelData* board, ZorvaEngine::Vector2Int direction);
    // (0, 1), (-1, 0), (0, -1), (1, 0) inside the stage; entries may be null.
    static Tarvik::Array<BoardCell*>* StageNeighbours(BoardCell* cell, LevelData* board);
    // The same directions from the cell's absolute position over the whole map.
    static Tarvik::Array<BoardCell*>* MapNeighbours(BoardCell* cell, LevelData* board);

    static const ZorvaEngine::Vector2Int kDirections[4];
};
} // namespace Game
