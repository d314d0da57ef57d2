#include "game/board/model/BoardQueries.h"

#include "game/board/model/Barricade.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/StageGrid.h"
#include "game/util/GameImage.h"
#include "game/views/ColouredElement.h"
#include "game/views/pieces/BoardQuery.h"

#include "Tarvik/Registration.h"

#include <algorithm>
#include <climits>

namespace Game
{
const ZorvaEngine::Vector2Int BoardQueries::kDirections[4] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};

namespace
{
// What every walk of one run test reads of the level once, instead of once per walk or per step: the current
// stage's frame (the cell at a stage-local point as LevelData::GetCell gives it), whether the level has
// barricades to look for, and the start cell's piece, read when a walk first needs it.
struct StageFrame
{
    StageFrame(LevelData* level, BoardCell* cell)
        : width(level->get_StageWidth()), height(level->get_StageHeight()),
          from(ZorvaEngine::Vector2Int(0, 0) - level->ToStageLocal(ZorvaEngine::Vector2Int(0, 0))),
          map(level->get_Map()), board(level), start(cell), coloured(ColouredElement::StaticClass())
    {
        const Tarvik::List<Barricade*>* barricades = level->Barricades;
        barred = barricades == nullptr || barricades->Count() != 0;
    }
    BoardCell* At(ZorvaEngine::Vector2Int local) const
    {
        if (local.m_Y < 0 || local.m_X < 0 || local.m_X >= width || local.m_Y >= height)
            return nullptr;
        return Tarvik::Ref<BoardMap>(map)->Get(local.m_Y + from.m_Y, local.m_X + from.m_X);
    }
    const StagePiece& StartPiece()
    {
        if (!startRead)
        {
            startPiece = StagePiece::Read(start->Element);
            startRead = true;
        }
        return startPiece;
    }

    int32_t width;
    int32_t height;
    ZorvaEngine::Vector2Int from;
    BoardMap* map;
    LevelData* board;
    BoardCell* start;
    const Tarvik::Class* coloured;
    bool barred = false;
    bool startRead = false;
    StagePiece startPiece;
};

// The cells chained to the frame's start cell one way along the step, at most `steps` of them, until the stage
// ends or the chain breaks: counted, and added to the run when one is given. Each step asks CanChain of the two
// cells, with each cell's piece read once for the two steps it takes part in.
[[gnu::always_inline]] inline int32_t Walk(ZorvaEngine::Vector2Int local, ZorvaEngine::Vector2Int step, int32_t steps,
                                           StageFrame& grid, Tarvik::List<BoardCell*>* run)
{
    BoardCell* previous = grid.start;
    const StagePiece* previousPiece = nullptr;
    StagePiece kept;
    int32_t count = 0;
    for (int32_t i = 1; i <= steps; ++i)
    {
        BoardCell* next = grid.At(local + step * i);
        // CanChain(previous, next): no cell class has an emptiness rule of its own.
        if (next == nullptr || Tarvik::Ref<BoardCell>(previous)->Element == nullptr || next->Element == nullptr)
            break;
        if (grid.barred && BoardQuery::HasBarrierBetween(previous, next, grid.board))
            break;
        // Two coloured pieces of different colours never chain, whatever their overlays: told without reading
        // the overlay lists (most steps of a walk end here).
        ElementBase* previousElement = previous->Element;
        ElementBase* nextElement = next->Element;
        if (previousElement->GetClass() == grid.coloured && nextElement->GetClass() == grid.coloured &&
            previousElement->ColorId != nextElement->ColorId && previousElement->Overlays != nullptr &&
            nextElement->Overlays != nullptr)
            break;
        if (previousPiece == nullptr)
            previousPiece = &grid.StartPiece();
        const StagePiece nextPiece = StagePiece::Read(nextElement);
        if (!PiecesChain(*previousPiece, nextPiece))
            break;
        if (run != nullptr)
            run->Add(next);
        previous = next;
        kept = nextPiece;
        previousPiece = &kept;
        ++count;
    }
    return count;
}

// The chained cells on either side of the cell along the row or column, counted without a list.
struct RunSpan
{
    ZorvaEngine::Vector2Int local;
    ZorvaEngine::Vector2Int step;
    int32_t lower;
    int32_t upper;
    bool IsRun() const { return 1 + lower + upper > 2; }
};

// With `enough`, the walks stop once that many chained cells are found: enough to tell a run, not to list it.
// The frame's start cell lies at its stage-local point.
[[gnu::always_inline]] inline RunSpan Span(StageFrame& grid, ZorvaEngine::Vector2Int local, bool horizontal,
                                           int32_t enough = INT32_MAX)
{
    const ZorvaEngine::Vector2Int step = horizontal ? ZorvaEngine::Vector2Int(1, 0) : ZorvaEngine::Vector2Int(0, 1);
    const int32_t at = horizontal ? local.m_X : local.m_Y;
    const int32_t ahead = (horizontal ? grid.width : grid.height) - 1 - at;
    const int32_t lower = Walk(local, step * -1, std::min(at, enough), grid, nullptr);
    const int32_t upper = lower >= enough ? 0 : Walk(local, step, std::min(ahead, enough - lower), grid, nullptr);
    return RunSpan{local, step, lower, upper};
}

Tarvik::List<BoardCell*>* Run(BoardCell* cell, LevelData* board, bool horizontal)
{
    LevelData* level = Tarvik::Ref<LevelData>(board).operator->();
    // Most run tests find none: they are counted first, so that only a real run allocates its cells.
    const ZorvaEngine::Vector2Int at = level->ToStageLocal(cell);
    StageFrame grid(level, cell);
    const RunSpan span = Span(grid, at, horizontal);
    if (!span.IsRun())
        return Tarvik::New<Tarvik::List<BoardCell*>>();
    const ZorvaEngine::Vector2Int local = span.local;
    const ZorvaEngine::Vector2Int step = span.step;
    const ZorvaEngine::Vector2Int back = step * -1;
    const int32_t lower = span.lower;
    const int32_t upper = span.upper;
    auto* run = Tarvik::New<Tarvik::List<BoardCell*>>(1 + lower + upper);
    run->Add(cell);
    Walk(local, back, lower, grid, run);
    Walk(local, step, upper, grid, run);
    return run;
}

Tarvik::Array<BoardCell*>* Neighbours(BoardCell* cell, LevelData* board, bool wholeMap)
{
    LevelData* level = Tarvik::Ref<LevelData>(board).operator->();
    auto* found = Tarvik::Array<BoardCell*>::New(4);
    for (int32_t i = 0; i < 4; ++i)
        (*found)[i] = wholeMap
                          ? level->GetCellChecked(Tarvik::Ref<BoardCell>(cell)->Position + BoardQueries::kDirections[i])
                          : BoardQueries::Neighbour(cell, level, BoardQueries::kDirections[i]);
    return found;
}
} // namespace

bool BoardQueries::CanChain(BoardCell* a, BoardCell* b, LevelData* board)
{
    BoardCell* first = Tarvik::Ref<BoardCell>(a).operator->();
    BoardCell* second = Tarvik::Ref<BoardCell>(b).operator->();
    if (first->get_IsEmpty() || second->get_IsEmpty())
        return false;
    // Most boards have no barricade to look for.
    const Tarvik::List<Barricade*>* barricades = Tarvik::Ref<LevelData>(board)->Barricades;
    if ((barricades == nullptr || barricades->Count() != 0) && BoardQuery::HasBarrierBetween(first, second, board))
        return false;
    return PiecesChain(StagePiece::Read(first->Element), StagePiece::Read(second->Element));
}

bool BoardQueries::HasRun(BoardCell* cell, LevelData* board)
{
    LevelData* level = Tarvik::Ref<LevelData>(board).operator->();
    // Two chained cells beside it make a run; the stage's frame and the cell's place in it are read once.
    const ZorvaEngine::Vector2Int local = level->ToStageLocal(cell);
    StageFrame grid(level, cell);
    return Span(grid, local, true, 2).IsRun() || Span(grid, local, false, 2).IsRun();
}

Tarvik::List<BoardCell*>* BoardQueries::HorizontalRun(BoardCell* cell, LevelData* board)
{
    return Run(cell, board, true);
}

Tarvik::List<BoardCell*>* BoardQueries::VerticalRun(BoardCell* cell, LevelData* board)
{
    return Run(cell, board, false);
}

BoardCell* BoardQueries::Neighbour(BoardCell* cell, LevelData* board, ZorvaEngine::Vector2Int direction)
{
    LevelData* level = Tarvik::Ref<LevelData>(board).operator->();
    return level->GetCell(level->ToStageLocal(cell) + direction);
}

Tarvik::Array<BoardCell*>* BoardQueries::StageNeighbours(BoardCell* cell, LevelData* board)
{
    return Neighbours(cell, board, false);
}

Tarvik::Array<BoardCell*>* BoardQueries::MapNeighbours(BoardCell* cell, LevelData* board)
{
    return Neighbours(cell, board, true);
}
} // namespace Game

TARVIK_REGISTER(Game::BoardQueries, Game::kGameImage, "Game", "BoardQueries")
{
    r.Method("CanChain", &Game::BoardQueries::CanChain);
    r.Method("HorizontalRun", &Game::BoardQueries::HorizontalRun);
    r.Method("VerticalRun", &Game::BoardQueries::VerticalRun);
    r.Method("HasRun", &Game::BoardQueries::HasRun);
    r.Method("Neighbour", &Game::BoardQueries::Neighbour);
    r.Method("StageNeighbours", &Game::BoardQueries::StageNeighbours);
    r.Method("MapNeighbours", &Game::BoardQueries::MapNeighbours);
}
