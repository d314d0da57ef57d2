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

#include <cstdint>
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
            {
                const FallRules::Below below = FallRules::CellsBelow(map, cell);
                BoardCell* const found[3] = {below.straight, below.side, below.otherSide};
                GravityStep::PassCell entry{cell, below, {cell, cell, cell}, 0};
                for (uint32_t k = 0; k < 3; ++k)
                    if (found[k] != nullptr)
                    {
                        entry.read[k] = found[k];
                        entry.present |= 1u << k;
                    }
                cells.push_back(entry);
            }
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

// The pass may move the element of the cell: it holds one, has not received it in this run and is not
// settled (FallRules::IsSettled). Asked of every cell in every pass, whose answers follow the board's pattern,
// so it reads every field it needs and branches once.
bool MayFall(const GravityStep::PassCell& entry)
{
    static const Tarvik::Class* const s_Gap = GapCell::StaticClass();
    const BoardCell* cell = entry.cell;
    const BoardCell* below = entry.read[0];
    const bool holds = (cell->Element != nullptr) & !cell->Reserved;
    const bool hasBelow = (entry.present & 1u) != 0;
    const bool open = (below->Element == nullptr) | (below->GetClass() == s_Gap);
    const bool side = ((entry.present & 2u) != 0) & (entry.read[1]->Element == nullptr);
    const bool otherSide = ((entry.present & 4u) != 0) & (entry.read[2]->Element == nullptr);
    return holds & hasBelow & (open | side | otherSide);
}

// One sweep of the map's places in pass order (rows from the bottom, each from column 0): checks that the
// listed cells are the map's as it stands (the same cell at every place, none where there is none, each with
// its position and gravity, which is all that the cells below each depend on), and starts the run on each
// cell: its reservation cleared, and the heavy cells noted in pass order. False at the first place that
// differs; what the sweep did up to there is done again by the next. Cached pointers are only compared.
bool StartListed(const PassList& list, const BoardMap* map, Tarvik::List<BoardCell*>* heavy, const Tarvik::Class* coloured)
{
    const int32_t rows = map->GetLength(0);
    const int32_t columns = map->GetLength(1);
    if (list.map != map || list.rows != rows || list.columns != columns)
        return false;
    BoardCell* const* items = map->Cells();
    const PassList::Placed* placed = list.placed.data();
    for (int32_t row = rows - 1; row >= 0; --row)
        for (int32_t i = row * columns, end = i + columns; i < end; ++i)
        {
            BoardCell* cell = items[i];
            if (cell != placed[i].cell)
                return false;
            if (cell == nullptr)
                continue;
            if (placed[i].position != cell->Position || placed[i].gravity != cell->Gravity)
                return false;
            cell->Reserved = false;
            // Most cells hold coloured pieces, which are never heavy: their kind is not asked.
            ElementBase* element = cell->Element;
            if (element != nullptr && element->GetClass() != coloured &&
                element->get_UnitId() == GravityStep::kHeavyUnit)
                heavy->Add(cell);
        }
    return true;
}

// The cells in pass order for a run, each started (see StartListed); listed again when the map changed.
const std::vector<GravityStep::PassCell>& StartRun(BoardMap* map, Tarvik::List<BoardCell*>* heavy)
{
    PassList& list = t_PassList;
    static const Tarvik::Class* const s_Coloured = ColouredElement::StaticClass();
    heavy->Clear();
    if (StartListed(list, map, heavy, s_Coloured))
        return list.cells;
    list.map = nullptr;
    ListPassCells(map, list.cells, &list.placed);
    list.map = map;
    list.rows = map->GetLength(0);
    list.columns = map->GetLength(1);
    heavy->Clear();
    StartListed(list, map, heavy, s_Coloured);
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
    BoardMap* map = Tarvik::Ref<BoardMap>(level->get_Map()).operator->();
    const std::vector<PassCell>& cells = StartRun(map, HeavyCells);
    const FallRules::Pass pass = FallRules::PassOf(level);
    Moved = false;
    while (RunPass(pass, cells))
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
    LevelData* level = Tarvik::Ref<LevelData>(Board).operator->();
    std::vector<PassCell> cells;
    ListPassCells(Tarvik::Ref<BoardMap>(level->get_Map()).operator->(), cells);
    return RunPass(FallRules::PassOf(level), cells);
}

bool GravityStep::RunPass(const FallRules::Pass& pass, const std::vector<PassCell>& cells)
{
    bool result = false;
    for (BoardCell* cell : *HeavyCells)
        result |= TryFall(pass, cell);
    for (const PassCell& entry : cells)
    {
        // An empty cell has nothing to drop and a settled one no way down: asked first, as they are the
        // cheapest questions and answer most cells. The fall rules need not ask them again.
        if (!MayFall(entry))
            continue;
        BoardCell* cell = entry.cell;
        if (BoardQuery::IsBlocked(cell))
            continue;
        BoardCell* target = nullptr;
        if (FallRules::FindOpenFallTarget(pass, cell, entry.below, target))
            result |= FallInto(pass, cell, target);
    }
    return result;
}

bool GravityStep::TryFall(const FallRules::Pass& pass, BoardCell* cell)
{
    BoardCell* target = nullptr;
    if (cell->get_IsEmpty() || !FallRules::FindFallTarget(pass, cell, target))
        return false;
    return FallInto(pass, cell, target);
}

bool GravityStep::FallInto(const FallRules::Pass& pass, BoardCell* cell, BoardCell* target)
{
    // Nothing falls out of the stage in play: the stage below stays as it is until it is revealed.
    if (target->Position.m_Y >= pass.stageEnd)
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
