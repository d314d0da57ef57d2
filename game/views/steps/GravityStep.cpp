#include "game/views/steps/GravityStep.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/FallRules.h"
#include "game/board/model/LevelData.h"
#include "game/util/GameImage.h"
#include "game/views/ColouredElement.h"
#include "game/views/pieces/BoardQuery.h"

#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Registration.h"
#include "Tarvik/Task.h"

#include <vector>

using namespace Game;

GravityStep::GravityStep(LevelData* board) : Board(board), HeavyCells(Tarvik::New<Tarvik::List<BoardCell*>>()) {}

void GravityStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Board = board;
    HeavyCells->Clear();
    Moved = false;
    MovingRuns = 0;
}

void GravityStep::Request(int32_t state)
{
    if (Tarvik::Action<int32_t>* report = get_OnCompleted())
        report->Invoke(state);
}

namespace
{
// The cells of the map in pass order, with what the settled test reads below each: the map, its cells and
// their gravities stay as they are through a visit, falls only move elements between them. Kept from visit to
// visit: a visit first checks that the map holds the same cells, at the same places with the same positions
// and gravities, and lists them again only when it does not.
struct PassList
{
    // A map place's cell (null where there is none), and its position and gravity when it was listed.
    struct Placed
    {
        BoardCell* cell;
        ZorvaEngine::Vector2Int position;
        ZorvaEngine::Vector2Int gravity;
    };
    const BoardMap* map = nullptr;
    int32_t rows = 0;
    int32_t columns = 0;
    std::vector<GravityStep::PassCell> cells;
    std::vector<Placed> placed; // in the map's index order, one for every place
};
thread_local PassList t_PassList;

// Every cell of the map in pass order (bottom row first, each row from the left), with its place when asked.
void ListPassCells(BoardMap* map, std::vector<GravityStep::PassCell>& cells,
                   std::vector<PassList::Placed>* placed = nullptr)
{
    cells.clear();
    const int32_t rows = map->GetLength(0);
    const int32_t columns = map->GetLength(1);
    for (int32_t row = rows - 1; row >= 0; --row)
        for (int32_t column = 0; column < columns; ++column)
            if (BoardCell* cell = map->Get(row, column))
                cells.push_back({cell, FallRules::CellsBelow(map, cell)});
    if (placed == nullptr)
        return;
    placed->clear();
    BoardCell* const* items = map->Cells();
    for (int32_t i = 0; i < rows * columns; ++i)
    {
        BoardCell* cell = items[i];
        placed->push_back(cell == nullptr ? PassList::Placed{nullptr, {0, 0}, {0, 0}}
                                          : PassList::Placed{cell, cell->Position, cell->Gravity});
    }
}

// The listed cells are the map's as it stands: the same cell at every place (none where there is none), each
// with its position and gravity, which is all that the cells below each depend on. Cached pointers are only
// compared, never followed.
bool StillListed(const PassList& list, const BoardMap* map)
{
    const int32_t rows = map->GetLength(0);
    const int32_t columns = map->GetLength(1);
    if (list.map != map || list.rows != rows || list.columns != columns)
        return false;
    // One sweep of the places in index order: the pass order follows from them.
    BoardCell* const* items = map->Cells();
    const PassList::Placed* placed = list.placed.data();
    for (int32_t i = 0; i < rows * columns; ++i)
    {
        BoardCell* cell = items[i];
        if (cell != placed[i].cell)
            return false;
        if (cell != nullptr && (placed[i].position != cell->Position || placed[i].gravity != cell->Gravity))
            return false;
    }
    return true;
}

const std::vector<GravityStep::PassCell>& PassCellsOf(BoardMap* map)
{
    PassList& list = t_PassList;
    if (StillListed(list, map))
        return list.cells;
    list.map = nullptr;
    ListPassCells(map, list.cells, &list.placed);
    list.map = map;
    list.rows = map->GetLength(0);
    list.columns = map->GetLength(1);
    return list.cells;
}
} // namespace

Tarvik::Task* GravityStep::Execute()
{
    LevelData* level = Tarvik::Ref<LevelData>(Board).operator->();
    if (Tarvik::Ref<BattleProgress>(level->get_Runtime())->Finished)
    {
        Request(7);
        return BoardStep::Execute();
    }
    HeavyCells->Clear();
    BoardMap* map = Tarvik::Ref<BoardMap>(level->get_Map()).operator->();
    const std::vector<PassCell>& cells = PassCellsOf(map);
    // Most cells hold coloured pieces, which are never heavy: their kind is not asked.
    const Tarvik::Class* coloured = ColouredElement::StaticClass();
    for (const PassCell& entry : cells)
    {
        BoardCell* cell = entry.cell;
        cell->Reserved = false;
        if (cell->Element != nullptr && cell->Element->GetClass() != coloured &&
            cell->Element->get_UnitId() == kHeavyUnit)
            HeavyCells->Add(cell);
    }
    Moved = false;
    while (RunPass(cells))
    {
    }
    // Every element moves at most one cell a run and no fall is longer than the map, nor are more
    // elements spawned than it holds: beyond that the falls go round in a circle.
    const int32_t bound = 4 * (level->get_RowCount() * level->get_ColumnCount() + 1);
    if (Moved && ++MovingRuns > bound)
    {
        if (MovingRuns == bound + 1)
            ZorvaEngine::Debug::LogWarning(Tarvik::String::New(kRestlessLine));
        Request(3);
        return BoardStep::Execute();
    }
    Request(Moved ? 1 : 3);
    return BoardStep::Execute();
}

Tarvik::Task* GravityStep::Enter()
{
    MovingRuns = 0;
    return BoardStep::Enter();
}

bool GravityStep::FallPass()
{
    std::vector<PassCell> cells;
    ListPassCells(Tarvik::Ref<BoardMap>(Tarvik::Ref<LevelData>(Board)->get_Map()).operator->(), cells);
    return RunPass(cells);
}

bool GravityStep::RunPass(const std::vector<PassCell>& cells)
{
    LevelData* level = Tarvik::Ref<LevelData>(Board).operator->();
    bool result = false;
    for (BoardCell* cell : *HeavyCells)
        result |= TryFall(cell);
    for (const PassCell& entry : cells)
    {
        BoardCell* cell = entry.cell;
        // An empty cell has nothing to drop and a settled one no way down: asked first, as they are the
        // cheapest questions and answer most cells. The fall rules need not ask them again.
        if (cell->Reserved || cell->Element == nullptr || FallRules::IsSettled(entry.below) ||
            BoardQuery::IsBlocked(cell))
            continue;
        BoardCell* target = nullptr;
        if (FallRules::FindOpenFallTarget(level, cell, target))
            result |= FallInto(cell, target);
    }
    return result;
}

bool GravityStep::TryFall(BoardCell* cell)
{
    BoardCell* target = nullptr;
    if (cell->get_IsEmpty() || !FallRules::FindFallTarget(Board, cell, target))
        return false;
    return FallInto(cell, target);
}

bool GravityStep::FallInto(BoardCell* cell, BoardCell* target)
{
    // Nothing falls out of the stage in play: the stage below stays as it is until it is revealed.
    if (Board->ToStageLocal(target).m_Y >= Board->get_StageHeight())
    {
        target->HasFallOrigin = false;
        return false;
    }
    target->SetElement(cell->Element);
    target->Reserved = true;
    cell->SetElement(nullptr);
    Moved = true;
    return true;
}

TARVIK_REGISTER(GravityStep, kGameImage, "Game", "GravityStep")
{
    r.Field("Board", &GravityStep::Board);
    r.Field("HeavyCells", &GravityStep::HeavyCells);
    r.Field("Moved", &GravityStep::Moved);
    r.Field("MovingRuns", &GravityStep::MovingRuns);
    r.Method("Execute", &GravityStep::Execute);
    r.Method("FallPass", &GravityStep::FallPass);
}
