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

#include <algorithm>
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
    // Per pass index, the pass cells that read it among their cells below: readers[start[i]] up to
    // readers[start[i + 1]].
    std::vector<int32_t> start;
    std::vector<int32_t> readers;
    uint64_t generation = 0; // moves on every listing
};
thread_local PassList t_PassList;

// What the visits of one settle state carry from one to the next (kept per thread, as the list is): which pass
// cells may still move, which hold heavy elements, and the board's stamp when the last visit ended. The step
// and the map are only compared, never followed.
struct Carried
{
    uintptr_t armed = 0; // the step whose state began (Enter) and has not ended
    bool valid = false;  // the last visit of that step left what follows
    uintptr_t map = 0;
    uint64_t generation = 0;
    uint64_t lastEnd = 0;
    std::vector<uint8_t> heavy; // per pass index
    std::vector<int32_t> heavyAt; // the pass indices of HeavyCells, in its order
    bool lost = false;            // an element left a cell the list does not know
};
thread_local Carried t_Carried;

uintptr_t KeyOf(const void* object)
{
    return ~reinterpret_cast<uintptr_t>(object);
}

// Every cell of the map in pass order (bottom row first, each row from the left), with its place when asked.
void ListPassCells(BoardMap* map, std::vector<GravityStep::PassCell>& cells,
                   std::vector<PassList::Placed>* placed = nullptr, std::vector<int32_t>* passOfPlace = nullptr)
{
    cells.clear();
    const int32_t rows = map->GetLength(0);
    const int32_t columns = map->GetLength(1);
    if (passOfPlace != nullptr)
        passOfPlace->assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), -1);
    for (int32_t row = rows - 1; row >= 0; --row)
        for (int32_t column = 0; column < columns; ++column)
            if (BoardCell* cell = map->Get(row, column))
            {
                if (passOfPlace != nullptr)
                    (*passOfPlace)[static_cast<std::size_t>(row * columns + column)] =
                        static_cast<int32_t>(cells.size());
                cells.push_back({cell, FallRules::CellsBelow(map, cell)});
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

// The pass index of the map's cell at the position, as BoardMap::Find finds it; -1 where there is none.
int32_t PassIndexAt(const BoardMap* map, const std::vector<int32_t>& passOfPlace, ZorvaEngine::Vector2Int position)
{
    const int32_t rows = map->GetLength(0);
    const int32_t columns = map->GetLength(1);
    if (static_cast<uint32_t>(position.m_Y) >= static_cast<uint32_t>(rows) ||
        static_cast<uint32_t>(position.m_X) >= static_cast<uint32_t>(columns))
        return -1;
    return passOfPlace[static_cast<std::size_t>(position.m_Y * columns + position.m_X)];
}

// Who reads whom below: for every listed cell, the cells whose straight or diagonal cell below it is, found at
// the positions FallRules::CellsBelow looks at.
void ListReaders(PassList& list, const BoardMap* map, const std::vector<int32_t>& passOfPlace)
{
    const int32_t count = static_cast<int32_t>(list.cells.size());
    std::vector<int32_t> below(static_cast<std::size_t>(count) * 3, -1);
    for (int32_t i = 0; i < count; ++i)
    {
        const GravityStep::PassCell& entry = list.cells[static_cast<std::size_t>(i)];
        if (entry.below.straight == nullptr)
            continue;
        const ZorvaEngine::Vector2Int gravity = entry.cell->Gravity;
        const ZorvaEngine::Vector2Int straight = entry.cell->Position + gravity;
        const ZorvaEngine::Vector2Int across(gravity.m_Y, gravity.m_X);
        int32_t* at = &below[static_cast<std::size_t>(i) * 3];
        at[0] = PassIndexAt(map, passOfPlace, straight);
        at[1] = PassIndexAt(map, passOfPlace, straight + across);
        at[2] = PassIndexAt(map, passOfPlace, straight - across);
    }
    list.start.assign(static_cast<std::size_t>(count) + 1, 0);
    for (const int32_t at : below)
        if (at >= 0)
            ++list.start[static_cast<std::size_t>(at) + 1];
    for (int32_t i = 0; i < count; ++i)
        list.start[static_cast<std::size_t>(i) + 1] += list.start[static_cast<std::size_t>(i)];
    list.readers.assign(static_cast<std::size_t>(list.start.back()), 0);
    std::vector<int32_t> filled(list.start.begin(), list.start.end() - 1);
    for (int32_t i = 0; i < count * 3; ++i)
        if (const int32_t at = below[static_cast<std::size_t>(i)]; at >= 0)
            list.readers[static_cast<std::size_t>(filled[static_cast<std::size_t>(at)]++)] = i / 3;
}

const std::vector<GravityStep::PassCell>& PassCellsOf(BoardMap* map)
{
    PassList& list = t_PassList;
    if (StillListed(list, map))
        return list.cells;
    list.map = nullptr;
    thread_local std::vector<int32_t> t_PassOfPlace;
    ListPassCells(map, list.cells, &list.placed, &t_PassOfPlace);
    ListReaders(list, map, t_PassOfPlace);
    ++list.generation;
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
    const PassList& list = t_PassList;
    const std::size_t count = cells.size();
    Carried& carried = t_Carried;
    thread_local Waking t_Waking;
    Waking& waking = t_Waking;
    waking.start = &list.start;
    waking.readers = &list.readers;
    // Most cells hold coloured pieces, which are never heavy: their kind is not asked.
    const Tarvik::Class* coloured = ColouredElement::StaticClass();
    const auto heavy = [coloured](BoardCell* cell)
    {
        return cell->Element != nullptr && cell->Element->GetClass() != coloured &&
               cell->Element->get_UnitId() == kHeavyUnit;
    };
    // A later visit of the same state starts from what the last one left: the cells it reserved, and those
    // whose element was put since (with the cells that read them below), wake; the others sleep on, which
    // holds while every change since went through SetElement, one to a cell. Anything else moves the stamp
    // more often than that (an element put twice, a change in place, another board) and every cell is asked.
    bool carry = carried.valid && carried.armed == KeyOf(this) && carried.map == KeyOf(map) &&
                 carried.generation == list.generation && waking.awake.size() == count &&
                 carried.heavy.size() == count;
    if (carry)
    {
        uint64_t changed = 0;
        for (std::size_t i = 0; i < count; ++i)
        {
            BoardCell* cell = cells[i].cell;
            // A reserved cell took an element in the last visit.
            if (cell->Reserved)
            {
                cell->Reserved = false;
                waking.awake[i] = 1;
                carried.heavy[i] = heavy(cell) ? 1 : 0;
            }
            if (cell->ElementStamp() > carried.lastEnd)
            {
                ++changed;
                waking.awake[i] = 1;
                waking.Wake(static_cast<int32_t>(i));
                carried.heavy[i] = heavy(cell) ? 1 : 0;
            }
        }
        carry = !carried.lost && changed == BoardCell::BoardStamp() - carried.lastEnd;
    }
    if (!carry)
    {
        waking.awake.assign(count, 1);
        carried.heavy.assign(count, 0);
        for (std::size_t i = 0; i < count; ++i)
        {
            BoardCell* cell = cells[i].cell;
            cell->Reserved = false;
            carried.heavy[i] = heavy(cell) ? 1 : 0;
        }
    }
    carried.heavyAt.clear();
    for (std::size_t i = 0; i < count; ++i)
        if (carried.heavy[i] != 0)
        {
            HeavyCells->Add(cells[i].cell);
            carried.heavyAt.push_back(static_cast<int32_t>(i));
        }
    Moved = false;
    carried.lost = false;
    while (RunPass(cells, &waking))
    {
    }
    // Heavy elements moved by the passes are found again by the next visit through their cells' stamps.
    carried.valid = carried.armed == KeyOf(this);
    carried.map = KeyOf(map);
    carried.generation = list.generation;
    carried.lastEnd = BoardCell::BoardStamp();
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
    // What the other states did since the last visit went through SetElement too, or the first visit asks
    // every cell.
    if (t_Carried.armed != KeyOf(this))
    {
        t_Carried.armed = KeyOf(this);
        t_Carried.valid = false;
    }
    return BoardStep::Enter();
}

bool GravityStep::FallPass()
{
    std::vector<PassCell> cells;
    ListPassCells(Tarvik::Ref<BoardMap>(Tarvik::Ref<LevelData>(Board)->get_Map()).operator->(), cells);
    // A pass of its own: what the visits carry no longer holds.
    t_Carried.valid = false;
    return RunPass(cells, nullptr);
}

bool GravityStep::RunPass(const std::vector<PassCell>& cells, Waking* waking)
{
    LevelData* level = Tarvik::Ref<LevelData>(Board).operator->();
    bool result = false;
    const std::vector<int32_t>& heavyAt = t_Carried.heavyAt;
    const bool heavyKnown = waking != nullptr && static_cast<std::size_t>(HeavyCells->Count()) == heavyAt.size();
    for (int32_t k = 0; k < HeavyCells->Count(); ++k)
    {
        BoardCell* cell = (*HeavyCells)[k];
        int32_t at = -1;
        if (waking != nullptr)
        {
            // A heavy cell that is not the listed one wakes every cell when it moves.
            at = heavyKnown && cells[static_cast<std::size_t>(heavyAt[static_cast<std::size_t>(k)])].cell == cell
                     ? heavyAt[static_cast<std::size_t>(k)]
                     : -2;
        }
        result |= TryFall(cell, waking, at);
    }
    const int32_t count = static_cast<int32_t>(cells.size());
    for (int32_t i = 0; i < count; ++i)
    {
        if (waking != nullptr && waking->awake[static_cast<std::size_t>(i)] == 0)
            continue;
        const PassCell& entry = cells[static_cast<std::size_t>(i)];
        BoardCell* cell = entry.cell;
        // An empty cell has nothing to drop and a settled one no way down: asked first, as they are the
        // cheapest questions and answer most cells. The fall rules need not ask them again. A cell stays one
        // of these until it is no longer reserved, gets an element, or a cell it reads below is emptied: it
        // sleeps till then.
        if (cell->Reserved || cell->Element == nullptr || FallRules::IsSettled(entry.below) ||
            BoardQuery::IsBlocked(cell))
        {
            if (waking != nullptr)
                waking->awake[static_cast<std::size_t>(i)] = 0;
            continue;
        }
        BoardCell* target = nullptr;
        if (FallRules::FindOpenFallTarget(level, cell, target))
            result |= FallInto(cell, target, waking, i);
    }
    return result;
}

bool GravityStep::TryFall(BoardCell* cell, Waking* waking, int32_t at)
{
    BoardCell* target = nullptr;
    if (cell->get_IsEmpty() || !FallRules::FindFallTarget(Board, cell, target))
        return false;
    return FallInto(cell, target, waking, at);
}

bool GravityStep::FallInto(BoardCell* cell, BoardCell* target, Waking* waking, int32_t at)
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
    if (waking != nullptr)
    {
        if (at < 0)
        {
            std::fill(waking->awake.begin(), waking->awake.end(), 1);
            t_Carried.lost = true;
        }
        else
        {
            // The emptied cell holds no heavy element; the one that took it is reserved and read again.
            t_Carried.heavy[static_cast<std::size_t>(at)] = 0;
            waking->Wake(at);
        }
    }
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
