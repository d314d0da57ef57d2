#include "game/board/model/MoveFinder.h"

#include "game/board/model/StageGrid.h"
#include "game/util/GameImage.h"
#include "game/views/pieces/BoardQuery.h"

#include "Tarvik/Registration.h"

namespace Game
{
namespace
{
bool Swappable(const StagePiece& piece)
{
    return !piece.Has(StagePiece::kOccupied) || piece.Has(StagePiece::kSwaps);
}

// Swapping the two records' elements would make a run through either; the grid is as it was after. barred: a
// barricade lies between the two cells; mayChain: MayChainAfterSwap either way. The records' places, as the
// walk over the stage knows them.
bool SwapMakesRun(StageGrid& grid, int32_t start, int32_t neighbour, bool barred, bool mayChain,
                  ZorvaEngine::Vector2Int startAt, ZorvaEngine::Vector2Int neighbourAt)
{
    if (!grid.CanMoveInto(neighbour) || !Swappable(grid.PieceAt(start)) || barred || !mayChain)
        return false;
    grid.SwapPieces(start, neighbour);
    // Back in place also when a kind's own match rule raises.
    struct SwapBack
    {
        StageGrid& grid;
        int32_t a;
        int32_t b;
        ~SwapBack() { grid.SwapPieces(a, b); }
    } back{grid, start, neighbour};
    return grid.HasRun(startAt.m_Y, startAt.m_X) || grid.HasRun(neighbourAt.m_Y, neighbourAt.m_X);
}

// The stage's rows outer, columns inner: every free record with an element tries right, left, row - 1 and
// row + 1, and its first success ends its tries (found is told of it). True when any record succeeded; with
// stopAtFirst the walk ends there.
template <class Found> bool ScanSwaps(StageGrid& grid, bool stopAtFirst, Found found)
{
    // A walk over the cells would stop at the first the map lacks.
    grid.RequireComplete();
    grid.PrepareTrials();
    using ZorvaEngine::Vector2Int;
    static const Vector2Int kTries[4] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}};
    // Each try's trial direction, and the way back from the neighbour.
    static constexpr uint8_t kTowards[4] = {StageGrid::kTowardsRight, StageGrid::kTowardsLeft, StageGrid::kTowardsDown,
                                            StageGrid::kTowardsUp};
    static constexpr uint8_t kBack[4] = {StageGrid::kTowardsLeft, StageGrid::kTowardsRight, StageGrid::kTowardsUp,
                                         StageGrid::kTowardsDown};
    bool any = false;
    for (int32_t row = 0; row < grid.Height(); ++row)
        for (int32_t column = 0; column < grid.Width(); ++column)
        {
            const int32_t start = grid.IndexOf(row, column);
            if (grid.Is(start, StageGrid::kBlocked) || !grid.PieceAt(start).Has(StagePiece::kOccupied))
                continue;
            for (int32_t t = 0; t < 4; ++t)
            {
                const Vector2Int step = kTries[t];
                const int32_t r = row + step.m_Y;
                const int32_t c = column + step.m_X;
                if (!grid.Inside(r, c))
                    continue;
                const int32_t neighbour = grid.IndexOf(r, c);
                const bool mayChain = (grid.MayChainTowards(start) & kTowards[t]) != 0 ||
                                      (grid.MayChainTowards(neighbour) & kBack[t]) != 0;
                if (!SwapMakesRun(grid, start, neighbour, (grid.BarriersAt(start) & BarrierSideOf(step)) != 0, mayChain,
                                  Vector2Int(column, row), Vector2Int(c, r)))
                    continue;
                found(start, neighbour);
                any = true;
                if (stopAtFirst)
                    return true;
                break;
            }
        }
    return any;
}
} // namespace

bool MoveFinder::FindMoves(LevelData* board, Tarvik::List<PossibleMove>* moves)
{
    Tarvik::Ref<Tarvik::List<PossibleMove>>(moves)->Clear();
    StageGrid& grid = StageGrid::Fill(board);
    ScanSwaps(grid, false,
              [&grid, moves](int32_t start, int32_t neighbour) {
                  moves->Add(PossibleMove{grid.CellAt(neighbour), grid.CellAt(start)});
              });
    return moves->Count() > 0;
}

bool MoveFinder::HasAnyMove(LevelData* board)
{
    return ScanSwaps(StageGrid::Fill(board), true, [](int32_t, int32_t) {});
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
    BoardCell* s = Tarvik::Ref<BoardCell>(start).operator->();
    BoardCell* n = Tarvik::Ref<BoardCell>(neighbour).operator->();
    StageGrid& grid = StageGrid::Fill(board);
    const int32_t from = grid.IndexOf(s);
    const int32_t to = grid.IndexOf(n);
    // The runs are those of the current stage: a cell outside it makes none.
    const auto place = [&grid](int32_t at) { return ZorvaEngine::Vector2Int(at % grid.Width(), at / grid.Width()); };
    if (from < 0 || to < 0 ||
        !SwapMakesRun(grid, from, to, BoardQuery::HasBarrierBetween(s, n, board),
                      grid.MayChainAfterSwap(from, to) || grid.MayChainAfterSwap(to, from), place(from), place(to)))
        return false;
    Tarvik::Ref<Tarvik::List<PossibleMove>>(moves)->Add(PossibleMove{neighbour, start});
    return true;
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
