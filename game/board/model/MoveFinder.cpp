#include "game/board/model/MoveFinder.h"

#include "game/board/model/BoardQueries.h"
#include "game/board/model/ElementBase.h"
#include "game/util/GameImage.h"
#include "game/views/pieces/BoardQuery.h"

#include "Tarvik/Registration.h"

#include <utility>

namespace Game
{
namespace
{
// Swaps the two cells' elements now and again when it goes out of scope.
class SwapBack
{
public:
    SwapBack(BoardCell* a, BoardCell* b) : m_A(a), m_B(b) { std::swap(m_A->Element, m_B->Element); }
    ~SwapBack() { std::swap(m_A->Element, m_B->Element); }
    SwapBack(const SwapBack&) = delete;
    SwapBack& operator=(const SwapBack&) = delete;

private:
    BoardCell* m_A;
    BoardCell* m_B;
};

bool Swappable(BoardCell* cell)
{
    return cell->get_IsEmpty() || cell->Element->get_SwapClass() != 0;
}

// Swapping the two cells' elements would make a run through either cell; the board is as it was after.
bool SwapMakesRun(BoardCell* start, BoardCell* neighbour, LevelData* board)
{
    BoardCell* s = Tarvik::Ref<BoardCell>(start).operator->();
    BoardCell* n = Tarvik::Ref<BoardCell>(neighbour).operator->();
    if (n->get_Kind() != kCellPlain || BoardQuery::IsBlocked(n))
        return false;
    if (!Swappable(n) || !Swappable(s))
        return false;
    if (BoardQuery::HasBarrierBetween(s, n, board))
        return false;
    SwapBack swap(s, n);
    return BoardQueries::HasRun(s, board) || BoardQueries::HasRun(n, board);
}

bool SwapMakesRunAt(BoardCell* start, int32_t row, int32_t column, LevelData* level)
{
    return level->IsInsideStage(row, column) && SwapMakesRun(start, level->GetCell(row, column), level);
}

// The stage's rows outer, columns inner: every free cell with an element tries right, left, row - 1 and
// row + 1, and its first success ends its tries. True when any cell succeeded; with stopAtFirst the walk
// ends there.
template <class Try> bool ScanSwaps(LevelData* level, bool stopAtFirst, Try attempt)
{
    bool any = false;
    const int32_t rows = level->get_StageHeight();
    const int32_t columns = level->get_StageWidth();
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column)
        {
            BoardCell* cell = level->GetCell(row, column);
            if (BoardQuery::IsBlocked(cell) || cell->get_IsEmpty())
                continue;
            if (attempt(cell, row, column + 1) || attempt(cell, row, column - 1) || attempt(cell, row - 1, column) ||
                attempt(cell, row + 1, column))
            {
                any = true;
                if (stopAtFirst)
                    return true;
            }
        }
    return any;
}
} // namespace

bool MoveFinder::FindMoves(LevelData* board, Tarvik::List<PossibleMove>* moves)
{
    LevelData* level = Tarvik::Ref<LevelData>(board).operator->();
    Tarvik::Ref<Tarvik::List<PossibleMove>>(moves)->Clear();
    ScanSwaps(level, false,
              [level, moves](BoardCell* cell, int32_t row, int32_t column)
              { return TrySwapAt(cell, row, column, level, moves); });
    return moves->Count() > 0;
}

bool MoveFinder::HasAnyMove(LevelData* board)
{
    LevelData* level = Tarvik::Ref<LevelData>(board).operator->();
    return ScanSwaps(level, true,
                     [level](BoardCell* cell, int32_t row, int32_t column)
                     { return SwapMakesRunAt(cell, row, column, level); });
}

bool MoveFinder::TrySwapAt(BoardCell* start, int32_t row, int32_t column, LevelData* board,
                           Tarvik::List<PossibleMove>* moves)
{
    LevelData* level = Tarvik::Ref<LevelData>(board).operator->();
    if (!level->IsInsideStage(row, column))
        return false;
    return CheckSwap(start, level->GetCell(row, column), level, moves);
}

bool MoveFinder::CheckSwap(BoardCell* start, BoardCell* neighbour, LevelData* board, Tarvik::List<PossibleMove>* moves)
{
    const bool found = SwapMakesRun(start, neighbour, board);
    if (found)
        Tarvik::Ref<Tarvik::List<PossibleMove>>(moves)->Add(PossibleMove{neighbour, start});
    return found;
}
} // namespace Game

TARVIK_REGISTER(Game::PossibleMove, Game::kGameImage, "Game", "PossibleMove")
{
    r.Field("first", &Game::PossibleMove::first);
    r.Field("second", &Game::PossibleMove::second);
}
TARVIK_REGISTER(Game::MoveFinder, Game::kGameImage, "Game", "MoveFinder")
{
    r.Method("FindMoves", &Game::MoveFinder::FindMoves);
    r.Method("HasAnyMove", &Game::MoveFinder::HasAnyMove);
    r.Method("TrySwapAt", &Game::MoveFinder::TrySwapAt);
    r.Method("CheckSwap", &Game::MoveFinder::CheckSwap);
}
