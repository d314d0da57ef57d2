#pragma once
// The search for every swap of two neighbouring elements that would make a run of three or more: it feeds
// the move hint and the test for a board without any possible move. The search reads the stage once into the
// stage grid and swaps element records there and back, never the elements themselves.

#include "game/board/model/BoardCell.h"
#include "game/board/model/LevelData.h"

#include "Tarvik/List.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
// A swap that makes a run: the neighbour cell first, then the start cell.
struct PossibleMove
{
    TARVIK_STRUCT(PossibleMove)

    BoardCell* first;
    BoardCell* second;
};

class MoveFinder final : public Tarvik::Object
{
    TARVIK_CLASS(MoveFinder, Tarvik::Object)

public:
    // Empties the list, then walks the stage rows outer, columns inner; every free cell with an element
    // records at most one move, its first success of right, left, row - 1, row + 1. True when any was found.
    static bool FindMoves(LevelData* board, Tarvik::List<PossibleMove>* moves);
    // FindMoves' answer alone: the same walk, stopping at the first move, with no list.
    static bool HasAnyMove(LevelData* board);
    // False outside the stage; else CheckSwap with the cell at the stage-local (row, column).
    static bool TrySwapAt(BoardCell* start, int32_t row, int32_t column, LevelData* board,
                          Tarvik::List<PossibleMove>* moves);
    // Swapping the two cells' elements would make a run through either cell: appends (neighbour, start).
    // The search trades the elements' records in the stage grid, never the elements; a cell outside the
    // current stage makes no run.
    static bool CheckSwap(BoardCell* start, BoardCell* neighbour, LevelData* board, Tarvik::List<PossibleMove>* moves);
};
} // namespace Game
