#include "game/views/steps/MatchShapeStep.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/BoardQueries.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/StageGrid.h"
#include "game/boot/profile/UnitColors.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/util/GameImage.h"
#include "game/util/ViewRegistry.h"
#include "game/views/UnitViews.h"

#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/Registration.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace Game;

namespace
{
using V = ZorvaEngine::Vector2Int;
const V kRight{1, 0};
const V kLeft{-1, 0};
const V kUp{0, 1};
const V kDown{0, -1};

using Cells = Tarvik::List<BoardCell*>;

// S joins P with its first cell moving to where S begins.
void AppendMerge(Cells* p, Cells* s)
{
    BoardCell* shared = (*s)[0];
    p->AddRange(s);
    p->Remove(shared);
}
// S joins P at the junction, whose index in the result is the pivot.
int32_t JunctionMerge(Cells* p, Cells* s)
{
    BoardCell* junction = (*s)[0];
    p->Remove(junction);
    p->AddRange(s);
    return p->IndexOf(junction);
}
void CrossMerge(Cells* p, Cells* s)
{
    BoardCell* centre = (*s)[1];
    p->AddRange(s);
    p->Remove(centre);
}
void ArmAdd(Cells* p, Cells* s)
{
    s->RemoveAt(0);
    p->AddRange(s);
}

// A line of three chained cells, none in a group, runs from the cell in some direction: every shape of every
// size begins with one (its first line is collected from the scanned cell), so a cell without one takes no
// shape. Asked as the line walk asks it, by record index: the records lie in the order of their cells' positions.
bool StartsLine(const StageGrid& grid, int32_t at, int32_t row, int32_t column)
{
    for (const V d : {kRight, kLeft, kUp, kDown})
    {
        int32_t current = at;
        int32_t n = 1;
        for (; n < 3; ++n)
        {
            if (!grid.Inside(row + n * d.m_Y, column + n * d.m_X))
                break;
            const int32_t nextAt = current + d.m_Y * grid.Width() + d.m_X;
            if (grid.CellAt(nextAt) == nullptr)
                break;
            if (!grid.Chains(nextAt, current, d * -1) || grid.Marked(nextAt))
                break;
            current = nextAt;
        }
        if (n == 3)
            return true;
    }
    return false;
}

// What bounds the shapes that can be found now. A shape holds as many cells as its size: all in runs and in no
// group, save one at most (the corner the plus of five reads off the map, which may lie in a group or off the
// stage, or the far neighbour the long-armed plus adds), so the count of such cells plus one bounds it. A
// straight shape is a line of free cells inside one run; every other shape (the tees, corners and pluses of
// five to seven) has two of its lines meet at a free cell that lies in a run along its row and in one along
// its column. The runs mark every cell of a line only while chaining reads the same both ways, which a kind
// with a rule of its own does not promise: with one on the stage there is no bound.
struct ShapeBound
{
    int32_t cells = 0;   // the free cells in runs, plus one
    int32_t longest = 0; // the longest stretch of free cells inside one run
    bool crossed = false;

    // Of the cells in runs, listed in scan order (row by row, each from column 0).
    static ShapeBound Of(const StageGrid& grid, const std::vector<int8_t>& inRun,
                         const std::vector<int32_t>& inRunCells)
    {
        ShapeBound bound;
        if (grid.HoldsOwnRules())
        {
            bound.cells = bound.longest = std::numeric_limits<int32_t>::max();
            bound.crossed = true;
            return bound;
        }
        bound.cells = 1;
        // The stretch of free cells that ends at each cell in a run, along its row and along its column. A cell
        // that continues a run has the run's previous cell before it in scan order, so only the listed cells
        // are read and written: the rest of the arrays is never read.
        thread_local std::vector<int32_t> t_Across;
        thread_local std::vector<int32_t> t_Along;
        const auto count = static_cast<std::size_t>(grid.Width()) * static_cast<std::size_t>(grid.Height());
        if (t_Across.size() < count)
        {
            t_Across.resize(count);
            t_Along.resize(count);
        }
        const int32_t width = grid.Width();
        for (const int32_t at : inRunCells)
        {
            const int8_t bits = inRun[static_cast<std::size_t>(at)];
            const bool free = !grid.Marked(at);
            bound.cells += free ? 1 : 0;
            const int32_t across = !free || (bits & StageGrid::kRowRun) == 0 ? 0
                                   : (bits & StageGrid::kRowRunStart) != 0
                                       ? 1
                                       : t_Across[static_cast<std::size_t>(at - 1)] + 1;
            const int32_t along = !free || (bits & StageGrid::kColumnRun) == 0 ? 0
                                  : (bits & StageGrid::kColumnRunStart) != 0
                                      ? 1
                                      : t_Along[static_cast<std::size_t>(at - width)] + 1;
            t_Across[static_cast<std::size_t>(at)] = across;
            t_Along[static_cast<std::size_t>(at)] = along;
            bound.longest = std::max(bound.longest, std::max(across, along));
            bound.crossed = bound.crossed || (free && (bits & (StageGrid::kRowRun | StageGrid::kColumnRun)) ==
                                                          (StageGrid::kRowRun | StageGrid::kColumnRun));
        }
        return bound;
    }
    // A shape of the size may still be found.
    bool Admits(int32_t size) const
    {
        if (cells < size)
            return false;
        return size == 3 || longest >= size || (size >= 5 && crossed);
    }
};
} // namespace

Tarvik::Task* MatchShapeStep::Execute()
{
    FindGroups();
    ShowEffects();
    return BoardStep::Execute();
}

Tarvik::Task* MatchShapeStep::Exit()
{
    if (Effects != nullptr)
    {
        for (UnitView* view : *Effects)
            ViewRegistry::Register(view);
        Effects->Clear();
    }
    return BoardStep::Exit();
}

void MatchShapeStep::FindGroups()
{
    // The scan reads the board without changing it: the stage is read into the grid once, and a cell's run
    // test is made once, not once per size.
    StageGrid& grid = StageGrid::Fill(Board);
    struct Scan
    {
        MatchShapeStep* step;
        ~Scan() { step->m_Grid = nullptr; }
    } scan{this};
    m_Grid = &grid;
    for (MatchGroup* group : *Tarvik::Ref<BattleProgress>(Board->get_Runtime())->AttackGroups)
        MarkGrouped(group);
    const int32_t rows = grid.Height();
    const int32_t columns = grid.Width();
    // Every cell's run test at once: the scan marks groups, never pieces, so the answers hold throughout.
    const std::vector<int8_t>& inRun = grid.Runs();
    // Most boards hold a run or two: the large shapes are not tried where they cannot fit. The bound is counted
    // again only after a size has taken cells into groups.
    Tarvik::List<MatchGroup*>* groups = Tarvik::Ref<BattleProgress>(Board->get_Runtime())->AttackGroups;
    // Most cells are in no run, and every size skips them: the cells in runs are listed once, in scan order (row
    // by row, each from column 0), and each size walks the list, asking the groups' marks first.
    thread_local std::vector<int32_t> t_ShapeRunCells;
    std::vector<int32_t>& inRunCells = t_ShapeRunCells;
    inRunCells.clear();
    // A record in a run holds a piece, so its cell is on the map.
    for (int32_t at = grid.NextRun(0), count = rows * columns; at < count; at = grid.NextRun(at + 1))
        inRunCells.push_back(at);
    ShapeBound bound = ShapeBound::Of(grid, inRun, inRunCells);
    for (int32_t size = 7; size >= 3; --size)
    {
        if (!bound.Admits(size))
            continue;
        const int32_t groupsBefore = groups->Count();
        for (const int32_t at : inRunCells)
        {
            if (grid.Marked(at))
                continue;
            // The grid tells it from its sweep where it can, else the line walks do.
            if (const int32_t starts = grid.StartsLine(at);
                starts == 0 || (starts < 0 && !StartsLine(grid, at, grid.RowOf(at), grid.ColumnOf(at))))
                continue;
            TryShape(size, grid.CellAt(at));
        }
        if (groups->Count() != groupsBefore)
            bound = ShapeBound::Of(grid, inRun, inRunCells);
    }
}

bool MatchShapeStep::Chained(BoardCell* a, BoardCell* b, ZorvaEngine::Vector2Int step)
{
    if (m_Grid == nullptr)
        return BoardQueries::CanChain(a, b, Board);
    return m_Grid->Chains(m_Grid->IndexOf(a), m_Grid->IndexOf(b), step);
}

bool MatchShapeStep::InAnyGroup(BoardCell* cell)
{
    // During a scan the grid's marks hold the groups' cells of the stage.
    if (m_Grid != nullptr)
        if (const int32_t at = m_Grid->IndexOf(cell); at >= 0)
            return m_Grid->Marked(at);
    for (MatchGroup* group : *Tarvik::Ref<BattleProgress>(Board->get_Runtime())->AttackGroups)
        if ((group->Cells->IndexOf(cell) >= 0))
            return true;
    return false;
}

void MatchShapeStep::MarkGrouped(MatchGroup* group)
{
    for (BoardCell* cell : *group->Cells)
        if (cell != nullptr)
            if (const int32_t at = m_Grid->IndexOf(cell); at >= 0)
                m_Grid->Mark(at);
}

BoardCell* MatchShapeStep::NeighbourOf(BoardCell* cell, ZorvaEngine::Vector2Int direction)
{
    if (m_Grid != nullptr)
        if (const int32_t at = m_Grid->IndexOf(cell); at >= 0)
            return m_Grid->NeighbourOf(at, direction);
    return BoardQueries::Neighbour(cell, Board, direction);
}

bool MatchShapeStep::CollectLine(int32_t count, BoardCell* start, ZorvaEngine::Vector2Int direction, Cells*& target)
{
    if (count < 2)
        return false;
    // Most lines fail: they are walked first, and only a whole line is listed. During a scan a line from a
    // cell of the stage is walked over the grid's records, which lie in the order of their cells' positions:
    // each neighbour is found by arithmetic, and the walk never leaves the records (past the stage is no cell).
    constexpr int32_t kLongest = 7;
    BoardCell* line[kLongest];
    const int32_t startAt = m_Grid != nullptr && count <= kLongest ? m_Grid->IndexOf(start) : -1;
    if (startAt >= 0)
    {
        const StageGrid& grid = *m_Grid;
        const ZorvaEngine::Vector2Int back = direction * -1;
        const int32_t stride = direction.m_Y * grid.Width() + direction.m_X;
        int32_t row = grid.RowOf(startAt);
        int32_t column = grid.ColumnOf(startAt);
        line[0] = start;
        for (int32_t n = 1, currentAt = startAt; n < count; ++n)
        {
            row += direction.m_Y;
            column += direction.m_X;
            if (!grid.Inside(row, column))
                return false;
            const int32_t nextAt = currentAt + stride;
            BoardCell* next = grid.CellAt(nextAt);
            if (next == nullptr || !grid.Chains(nextAt, currentAt, back) || grid.Marked(nextAt))
                return false;
            line[n] = next;
            currentAt = nextAt;
        }
    }
    else
    {
        BoardCell* current = start;
        for (int32_t n = 1; n < count; ++n)
        {
            BoardCell* next = NeighbourOf(current, direction);
            if (next == nullptr || !Chained(next, current, direction * -1) || InAnyGroup(next))
                return false;
            current = next;
        }
    }
    // A list no group holds is filled again rather than made anew.
    if (target == nullptr)
        target = Tarvik::New<Cells>(count);
    else
        target->Clear();
    if (startAt >= 0)
    {
        for (int32_t n = 0; n < count; ++n)
            target->Add(line[n]);
        return true;
    }
    target->Add(start);
    for (BoardCell* current = start; target->Count() < count;)
    {
        current = NeighbourOf(current, direction);
        target->Add(current);
    }
    return true;
}

void MatchShapeStep::RegisterGroup(int32_t pivotIndex, Cells* cells)
{
    auto* group = Tarvik::New<MatchGroup>();
    group->Cells = cells;
    group->Pivot = (*cells)[pivotIndex];
    // Only coloured elements match, so the first cell always holds one.
    ElementBase* first = Tarvik::Ref<ElementBase>((*cells)[0]->Element).operator->();
    group->Colour = first->ColorId;
    group->ElementTag = first->get_KindValue();
    group->Tier = first->Tier;
    group->Power = UnitColors::Power(first->ColorId);
    for (BoardCell* cell : *cells)
        if (cell->Element != nullptr && cell->Element->IsMarked)
        {
            group->Pivot = cell;
            break;
        }
    Tarvik::Ref<BattleProgress>(Board->get_Runtime())->AttackGroups->Add(group);
    if (m_Grid != nullptr)
        MarkGrouped(group);
    // The group holds the list from now on: the next line is collected into a new one.
    if (cells == Primary)
        Primary = nullptr;
    if (cells == Secondary)
        Secondary = nullptr;
}

bool MatchShapeStep::TryShape(int32_t size, BoardCell* cell)
{
    switch (size)
    {
    case 3:
        return TryShape3(cell, 3);
    case 4:
        return TryShape3(cell, 4);
    case 5:
        return TryShape5(cell);
    case 6:
        return TryShape6(cell);
    case 7:
        return TryShape7(cell);
    default:
        return false;
    }
}

bool MatchShapeStep::TryShape3(BoardCell* c, int32_t length)
{
    for (V d : {kRight, kDown})
        if (CollectLine(length, c, d, Primary))
        {
            RegisterGroup(0, Primary);
            return true;
        }
    return false;
}

bool MatchShapeStep::TryShape5(BoardCell* c)
{
    for (V d : {kRight, kDown})
        if (CollectLine(5, c, d, Primary))
        {
            RegisterGroup(0, Primary);
            return true;
        }
    // T shapes: an arm of two from the middle of a line of three.
    const V tees[4][2] = {{kRight, kDown}, {kRight, kUp}, {kUp, kLeft}, {kUp, kRight}};
    for (const auto& t : tees)
        if (CollectLine(3, c, t[0], Primary) && CollectLine(3, (*Primary)[1], t[1], Secondary))
        {
            AppendMerge(Primary, Secondary);
            RegisterGroup(1, Primary);
            return true;
        }
    // Corners at the scanned cell.
    const V corners[4][2] = {{kRight, kDown}, {kRight, kUp}, {kLeft, kDown}, {kLeft, kUp}};
    for (const auto& k : corners)
        if (CollectLine(3, c, k[0], Primary) && CollectLine(3, c, k[1], Secondary))
        {
            AppendMerge(Primary, Secondary);
            RegisterGroup(0, Primary);
            return true;
        }
    // The plus centred one step right of the scanned cell.
    if (!CollectLine(3, c, kRight, Primary))
        return false;
    BoardCell* e = Board->GetCell(Board->ToStageLocal(c) + V{1, 1});
    if (e == nullptr || !CollectLine(3, e, kDown, Secondary))
        return false;
    CrossMerge(Primary, Secondary);
    RegisterGroup(0, Primary);
    return true;
}

bool MatchShapeStep::PlusWithLongArm()
{
    // The caller has the first line and the second one in Primary and Secondary.
    Primary->AddRange(Secondary);
    BoardCell* centre = (*Primary)[1];
    Tarvik::Array<BoardCell*>* around = BoardQueries::StageNeighbours(centre, Board);
    for (int32_t i = 0; i < around->Length(); ++i)
    {
        BoardCell* n = (*around)[i];
        if (n != nullptr && Chained(n, centre, BoardQueries::kDirections[i] * -1) && !InAnyGroup(n) &&
            !(Primary->IndexOf(n) >= 0))
            Primary->Add(n);
    }
    auto* distinct = Tarvik::New<Cells>();
    for (BoardCell* cell : *Primary)
        if (cell != nullptr && !(distinct->IndexOf(cell) >= 0))
            distinct->Add(cell);
    Primary = distinct;
    if (Primary->Count() != 6)
        return false;
    RegisterGroup(1, Primary);
    return true;
}

bool MatchShapeStep::TryShape6(BoardCell* c)
{
    // A line of four with an arm of two from its second or third cell.
    for (V line : {kRight, kDown})
    {
        const V side = line.m_X != 0 ? kDown : kRight;
        const V other = line.m_X != 0 ? kUp : kLeft;
        const std::pair<int32_t, V> arms[4] = {{1, side}, {1, other}, {2, side}, {2, other}};
        // The line of four is the same for every arm: walked once.
        if (!CollectLine(4, c, line, Primary))
            continue;
        for (const auto& [at, arm] : arms)
            if (CollectLine(3, (*Primary)[at], arm, Secondary))
            {
                RegisterGroup(JunctionMerge(Primary, Secondary), Primary);
                return true;
            }
    }
    // A line of three with an arm of three from its middle.
    const V tees[4][2] = {{kRight, kDown}, {kRight, kUp}, {kUp, kLeft}, {kUp, kRight}};
    for (const auto& t : tees)
        if (CollectLine(3, c, t[0], Primary) && CollectLine(4, (*Primary)[1], t[1], Secondary))
        {
            AppendMerge(Primary, Secondary);
            RegisterGroup(1, Primary);
            return true;
        }
    // Corners with an arm of four.
    const V corners[8][2] = {{kRight, kDown}, {kRight, kUp},   {kLeft, kDown}, {kLeft, kUp},
                             {kDown, kLeft},  {kDown, kRight}, {kUp, kLeft},   {kUp, kRight}};
    for (const auto& k : corners)
        if (CollectLine(3, c, k[0], Primary) && CollectLine(4, c, k[1], Secondary))
        {
            AppendMerge(Primary, Secondary);
            RegisterGroup(0, Primary);
            return true;
        }
    // Plus shapes with one long arm: the first whose lines hold decides.
    const V pluses[4][2] = {{kRight, kDown}, {kRight, kUp}, {kUp, kLeft}, {kUp, kRight}};
    for (const auto& p : pluses)
        if (CollectLine(3, c, p[0], Primary) && CollectLine(3, (*Primary)[1], p[1], Secondary))
            return PlusWithLongArm();
    for (V d : {kRight, kLeft, kUp, kDown})
        if (CollectLine(6, c, d, Primary))
        {
            RegisterGroup(0, Primary);
            return true;
        }
    return false;
}

bool MatchShapeStep::TryShape7(BoardCell* c)
{
    if (Primary == nullptr)
        Primary = Tarvik::New<Cells>();
    else
        Primary->Clear();
    Primary->Add(c);
    for (V arm : {kRight, kUp, kLeft})
        if (CollectLine(3, c, arm, Secondary))
            ArmAdd(Primary, Secondary);
    if (CollectLine(3, c, kDown, Secondary) && Primary->Count() <= 6)
        ArmAdd(Primary, Secondary);
    if (Primary->Count() == 7)
    {
        RegisterGroup(0, Primary);
        return true;
    }
    for (V d : {kRight, kLeft, kUp, kDown})
        if (CollectLine(7, c, d, Primary))
        {
            RegisterGroup(0, Primary);
            return true;
        }
    return false;
}

void MatchShapeStep::ShowEffects()
{
    // The effect keys and sounds are the same for every match: made once.
    static Tarvik::String* const s_SmallKey = Tarvik::String::New(std::string(kEffectPrefix) + kSmallMatchEffect);
    static Tarvik::String* const s_LargeKey = Tarvik::String::New(std::string(kEffectPrefix) + kLargeMatchEffect);
    static Tarvik::String* const s_Sound = Tarvik::String::New(kMatchSound);
    static Tarvik::String* const s_LargeSound = Tarvik::String::New(kLargeMatchSound);
    Tarvik::List<MatchGroup*>* groups = Tarvik::Ref<BattleProgress>(Board->get_Runtime())->AttackGroups;
    bool large = false;
    for (MatchGroup* group : *groups)
    {
        const bool big = group->get_Count() > 3;
        large = large || big;
        Tarvik::String* key = big ? s_LargeKey : s_SmallKey;
        for (BoardCell* cell : *group->Cells)
        {
            auto* view = Tarvik::As<UnitView>(ViewRegistry::Spawn(key, &UnitView::Make));
            if (view == nullptr)
                continue;
            view->PlaceAt(static_cast<float>(cell->Position.m_X), static_cast<float>(cell->Position.m_Y));
            if (Effects == nullptr)
                Effects = Tarvik::New<Tarvik::List<UnitView*>>();
            Effects->Add(view);
        }
    }
    if (groups->Count() > 0)
        GameAudioManager::PlaySound(large ? s_LargeSound : s_Sound, 3, 1.0f);
}

void MatchShapeStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Board = board;
    // A list handed to a group is made again on use; a kept one is emptied.
    for (Tarvik::List<BoardCell*>** cells : {&Primary, &Secondary})
    {
        if (*cells != nullptr)
            (*cells)->Clear();
        else
            *cells = Tarvik::New<Tarvik::List<BoardCell*>>();
    }
    Effects = nullptr;
    m_Grid = nullptr;
}

TARVIK_REGISTER(MatchShapeStep, kGameImage, "Game", "MatchShapeStep")
{
    r.Field("board", &MatchShapeStep::Board);
    r.Field("primary", &MatchShapeStep::Primary);
    r.Field("secondary", &MatchShapeStep::Secondary);
    r.Field("effects", &MatchShapeStep::Effects);
    r.Method("Execute", &MatchShapeStep::Execute);
    r.Method("Exit", &MatchShapeStep::Exit);
    r.Method("TryShape", &MatchShapeStep::TryShape);
}
