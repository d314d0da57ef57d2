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
// The current stage's frame, read once per run test instead of three times for every cell read: the cell at
// a stage-local point as LevelData::GetCell gives it.
struct StageFrame
{
    explicit StageFrame(LevelData* level)
        : width(level->get_StageWidth()), height(level->get_StageHeight()),
          from(ZorvaEngine::Vector2Int(0, 0) - level->ToStageLocal(ZorvaEngine::Vector2Int(0, 0))),
          map(level->get_Map())
    {
    }
    BoardCell* At(ZorvaEngine::Vector2Int local) const
    {
        if (local.m_Y < 0 || local.m_X < 0 || local.m_X >= width || local.m_Y >= height)
            return nullptr;
        return Tarvik::Ref<BoardMap>(map)->Get(local.m_Y + from.m_Y, local.m_X + from.m_X);
    }

    int32_t width;
    int32_t height;
    ZorvaEngine::Vector2Int from;
    BoardMap* map;
};

// The cells chained to the start cell one way along the step, at most `steps` of them, until the stage ends
// or the chain breaks: counted, and added to the run when one is given. Each step asks CanChain of the two
// cells, with the earlier cell's piece read once for the two steps it takes part in.
int32_t Walk(BoardCell* start, ZorvaEngine::Vector2Int local, ZorvaEngine::Vector2Int step, int32_t steps,
             const StageFrame& grid, LevelData* board, Tarvik::List<BoardCell*>* run)
{
    if (steps <= 0)
        return 0;
    const Tarvik::List<Barricade*>* barricades = Tarvik::Ref<LevelData>(board)->Barricades;
    const bool barred = barricades == nullptr || barricades->Count() != 0;
    const Tarvik::Class* coloured = ColouredElement::StaticClass();
    BoardCell* previous = start;
    StagePiece previousPiece;
    bool previousRead = false;
    int32_t count = 0;
    for (int32_t i = 1; i <= steps; ++i)
    {
        BoardCell* next = grid.At(local + step * i);
        // CanChain(previous, next): no cell class has an emptiness rule of its own.
        if (next == nullptr || Tarvik::Ref<BoardCell>(previous)->Element == nullptr || next->Element == nullptr)
            break;
        if (barred && BoardQuery::HasBarrierBetween(previous, next, board))
            break;
        // Two coloured pieces of different colours never chain, whatever their overlays: told without reading
        // the overlay lists (most steps of a walk end here).
        ElementBase* previousElement = previous->Element;
        ElementBase* nextElement = next->Element;
        if (previousElement->GetClass() == coloured && nextElement->GetClass() == coloured &&
            previousElement->ColorId != nextElement->ColorId && previousElement->Overlays != nullptr &&
            nextElement->Overlays != nullptr)
            break;
        if (!previousRead)
        {
            previousPiece = StagePiece::Read(previous->Element);
            previousRead = true;
        }
        const StagePiece nextPiece = StagePiece::Read(next->Element);
        if (!PiecesChain(previousPiece, nextPiece))
            break;
        if (run != nullptr)
            run->Add(next);
        previous = next;
        previousPiece = nextPiece;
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
    StageFrame grid;
    bool IsRun() const { return 1 + lower + upper > 2; }
};

// With `enough`, the walks stop once that many chained cells are found: enough to tell a run, not to list it.
// The cell lies at the stage-local point of the frame.
RunSpan Span(BoardCell* cell, LevelData* level, const StageFrame& grid, ZorvaEngine::Vector2Int local, bool horizontal,
             int32_t enough = INT32_MAX)
{
    const ZorvaEngine::Vector2Int step = horizontal ? ZorvaEngine::Vector2Int(1, 0) : ZorvaEngine::Vector2Int(0, 1);
    const int32_t at = horizontal ? local.m_X : local.m_Y;
    const int32_t ahead = (horizontal ? grid.width : grid.height) - 1 - at;
    const int32_t lower = Walk(cell, local, step * -1, std::min(at, enough), grid, level, nullptr);
    const int32_t upper =
        lower >= enough ? 0 : Walk(cell, local, step, std::min(ahead, enough - lower), grid, level, nullptr);
    return RunSpan{local, step, lower, upper, grid};
}

Tarvik::List<BoardCell*>* Run(BoardCell* cell, LevelData* board, bool horizontal)
{
    LevelData* level = Tarvik::Ref<LevelData>(board).operator->();
    // Most run tests find none: they are counted first, so that only a real run allocates its cells.
    const ZorvaEngine::Vector2Int at = level->ToStageLocal(cell);
    const RunSpan span = Span(cell, level, StageFrame(level), at, horizontal);
    if (!span.IsRun())
        return Tarvik::New<Tarvik::List<BoardCell*>>();
    const ZorvaEngine::Vector2Int local = span.local;
    const ZorvaEngine::Vector2Int step = span.step;
    const ZorvaEngine::Vector2Int back = step * -1;
    const int32_t lower = span.lower;
    const int32_t upper = span.upper;
    auto* run = Tarvik::New<Tarvik::List<BoardCell*>>(1 + lower + upper);
    run->Add(cell);
    Walk(cell, local, back, lower, span.grid, level, run);
    Walk(cell, local, step, upper, span.grid, level, run);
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
    const StageFrame grid(level);
    return Span(cell, level, grid, local, true, 2).IsRun() || Span(cell, level, grid, local, false, 2).IsRun();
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
