/*
 * Walks the runtime's attack groups and appends a SpecialSpawn request for each special element
 * they earn; no element is created or changed here. A group without locked cells goes to
 * AddSpecial whole, while one with locked cells is first cut down to straight runs on the pivot's
 * column and row. AddSpecial chooses place, colour and kind, and AddNeighbourSpawns adds further
 * requests around that place. Both append to one list that nothing here clears, and the groups
 * must be in place before Execute runs.
 */
#include "game/board/steps/BoardResolver.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelData.h"
#include "game/util/GameImage.h"
#include "game/views/BoardElementBase.h"

#include "Tarvik/Registration.h"

#include <algorithm>
#include <vector>

using namespace Game;

namespace
{
using Cells = Tarvik::List<BoardCell*>;

// One overlay that blocks matching is enough. A null cell, a cell without an element and an
// element without an overlay list all count as free.
bool IsLocked(BoardCell* cell)
{
    ElementBase* element = cell != nullptr ? cell->Element : nullptr;
    if (element == nullptr || element->Overlays == nullptr)
        return false;
    for (BoardElementBase* overlay : *element->Overlays)
        if (overlay != nullptr && overlay->get_BlocksMatching())
            return true;
    return false;
}

bool Contains(Cells* cells, BoardCell* cell)
{
    return cells->IndexOf(cell) >= 0;
}
} // namespace

BoardResolver::BoardResolver(LevelData* board) : Board(board)
{
    // Made only by this constructor; the default one leaves it null, and AddNeighbourSpawns reads
    // it without a check. The order here is also the order in which neighbour requests are
    // appended.
    Directions = Tarvik::Array<ZorvaEngine::Vector2Int>::New(4);
    (*Directions)[0] = {0, -1};
    (*Directions)[1] = {-1, 0};
    (*Directions)[2] = {0, 1};
    (*Directions)[3] = {1, 0};
}

Tarvik::List<SpecialSpawn*>* BoardResolver::Spawns()
{
    return Tarvik::Ref<BattleProgress>(Tarvik::Ref<LevelData>(Board)->get_Runtime())->SpecialSpawns;
}

Tarvik::Task* BoardResolver::Execute()
{
    for (MatchGroup* group : *Tarvik::Ref<BattleProgress>(Tarvik::Ref<LevelData>(Board)->get_Runtime())->AttackGroups)
        ProcessGroup(group);
    return BoardStep::Execute();
}

void BoardResolver::ProcessGroup(MatchGroup* group)
{
    Cells* cells = Tarvik::Ref<MatchGroup>(group)->Cells;
    // Most groups hold no locked cell: the list of free cells is made only once one is locked, with the free
    // cells before it.
    Cells* free = nullptr;
    const int32_t count = cells->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        BoardCell* cell = (*cells)[i];
        if (!IsLocked(cell))
        {
            if (free != nullptr)
                free->Add(cell);
        }
        else if (free == nullptr)
        {
            // The first locked cell: everything before index i was free and is copied now. With
            // only index 2 of five locked, 0 and 1 are copied here, and 3 and 4 are added by the
            // branch above.
            free = Tarvik::New<Cells>(count);
            for (int32_t j = 0; j < i; ++j)
                free->Add((*cells)[j]);
        }
    }
    if (free == nullptr)
    {
        AddSpecial(cells, group->Pivot);
        return;
    }
    if (free->Count() < 4)
        return;
    SplitRowsColumns(free, group->Pivot);
}

void BoardResolver::SplitRowsColumns(Cells* cells, BoardCell* origin)
{
    if (cells->Count() < 4 || origin == nullptr)
        return;
    auto* result = Tarvik::New<Cells>();
    CollectRun(cells, origin, false, result);
    CollectRun(cells, origin, true, result);
    AddSpecial(result, origin);
}

void BoardResolver::CollectRun(Cells* cells, BoardCell* origin, bool byRow, Cells* result)
{
    // The cells on the origin's column (ordered by row) or on its row (ordered by column); stable, so cells
    // at one coordinate keep their list order.
    std::vector<BoardCell*> line;
    for (BoardCell* cell : *cells)
        if (byRow ? cell->Position.m_Y == origin->Position.m_Y : cell->Position.m_X == origin->Position.m_X)
            line.push_back(cell);
    std::stable_sort(line.begin(), line.end(),
                     [byRow](BoardCell* a, BoardCell* b)
                     { return byRow ? a->Position.m_X < b->Position.m_X : a->Position.m_Y < b->Position.m_Y; });
    auto* sorted = Tarvik::New<Cells>();
    for (BoardCell* cell : line)
        sorted->Add(cell);
    // FirstRun compares each cell only with the one before it, so it needs the sorted line. It may
    // hand back a stretch of one or two cells, hence the length check that follows.
    Cells* run = FirstRun(sorted);
    if (run->Count() > 2)
        result->AddRange(run);
}

Tarvik::List<BoardCell*>* BoardResolver::FirstRun(Cells* sorted)
{
    auto* run = Tarvik::New<Cells>();
    if (sorted == nullptr || sorted->Count() == 0)
        return run;
    run->Add((*sorted)[0]);
    for (int32_t i = 1; i < sorted->Count(); ++i)
    {
        const ZorvaEngine::Vector2Int d = (*sorted)[i]->Position - (*sorted)[i - 1]->Position;
        // Squared distance 1 means side by side; a gap of one cell gives 4 and a repeated cell
        // gives 0, and both end the stretch.
        if (d.m_X * d.m_X + d.m_Y * d.m_Y == 1)
        {
            run->Add((*sorted)[i]);
            continue;
        }
        // For rows 0, 1, 3, 4, 5 the gap at 3 drops the stretch of two, and 3, 4, 5 is returned.
        if (run->Count() >= 3)
            return run;
        run->Clear();
        run->Add((*sorted)[i]);
    }
    return run;
}

void BoardResolver::AddSpecial(Cells* cells, BoardCell* origin)
{
    const int32_t count = cells->Count();
    if (count < 4 || origin == nullptr || origin->Element == nullptr)
        return;
    // The colour comes from the pivot's element even when the special appears on another cell, the
    // first marked one in list order.
    const int32_t value = origin->Element->ColorId;
    BoardCell* special = origin;
    for (BoardCell* cell : *cells)
        if (cell->Element != nullptr && cell->Element->IsMarked)
        {
            special = cell;
            break;
        }
    auto* spawn = Tarvik::New<SpecialSpawn>(special->Position, 1, value);
    if (count == 5)
        spawn->Kind = 2;
    else if (count == 6)
        AddNeighbourSpawns(cells, special, spawn);
    else if (count == 7)
    {
        spawn->Kind = 2;
        // The kind must be set before this call, because the neighbour requests copy it. They also
        // land in the list ahead of the special's own request.
        AddNeighbourSpawns(cells, special, spawn);
    }
    Spawns()->Add(spawn);
}

void BoardResolver::AddNeighbourSpawns(Cells* cells, BoardCell* cell, SpecialSpawn* spawn)
{
    LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
    const ZorvaEngine::Vector2Int at = board->ToStageLocal(cell);
    for (int32_t i = 0; i < Directions->Length(); ++i)
    {
        const ZorvaEngine::Vector2Int direction = (*Directions)[i];
        // The request goes to the opposite side of the uncovered one: with group cells only left
        // and right, the uncovered down side asks for the cell above, and the up side for the cell
        // below.
        BoardCell* neighbour = board->GetCell(at + direction);
        if (neighbour != nullptr && Contains(cells, neighbour))
            continue;
        // An uncovered side whose opposite cell is off the board gets nothing.
        BoardCell* across = board->GetCell(at - direction);
        if (across == nullptr)
            continue;
        Spawns()->Add(Tarvik::New<SpecialSpawn>(across->Position, spawn->Kind, spawn->Value));
    }
}

TARVIK_REGISTER(BoardResolver, kGameImage, "Game", "BoardResolver")
{
    r.Field("Board", &BoardResolver::Board);
    r.Field("Directions", &BoardResolver::Directions);
    r.Method("Execute", &BoardResolver::Execute);
}
