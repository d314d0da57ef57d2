#include "game/board/model/FallRules.h"

#include "game/board/model/Barricade.h"
#include "game/board/model/ElementBase.h"
#include "game/util/GameImage.h"
#include "game/views/ColouredElement.h"
#include "game/views/pieces/BoardQuery.h"

#include "Tarvik/Registration.h"

namespace Game
{
namespace
{
constexpr int32_t kSlideScan = 4;

using ZorvaEngine::Vector2Int;

// The gap class is the only one of kind 3, and final: its record answers without the virtual question.
bool IsGap(BoardCell* cell)
{
    return FallRules::IsGapCell(cell);
}

// No cell class has an emptiness rule of its own: an empty cell holds no element.
bool Empty(BoardCell* cell)
{
    return cell->Element == nullptr;
}

// BoardQuery::IsBlocked with its commonest answer inline: a plain cell, empty or holding a coloured piece, is
// blocked by its effects alone (neither class has a blocking rule of its own), and most cells carry none. The
// fall rules ask it of several cells around every cell that may fall.
bool Blocked(BoardCell* cell)
{
    static const Tarvik::Class* const s_PlainCell = BoardCell::StaticClass();
    static const Tarvik::Class* const s_ColouredPiece = ColouredElement::StaticClass();
    if (cell->GetClass() == s_PlainCell && (cell->Element == nullptr || cell->Element->GetClass() == s_ColouredPiece) &&
        cell->get_Effects()->Count() == 0)
        return false;
    return BoardQuery::IsBlocked(cell);
}

// A barricade on the cell's side towards the direction. Most boards have none: the gravity pass asks this
// several times for every cell it moves, so their empty list answers at once.
bool Barred(BoardCell* cell, Vector2Int direction, LevelData* board)
{
    const Tarvik::List<Barricade*>* barricades = board->Barricades;
    if (barricades != nullptr && barricades->Count() == 0)
        return false;
    return BoardQuery::HasBarrierInDirection(cell, direction, board);
}
bool Barred(BoardCell* cell, Vector2Int direction, const FallRules::Pass& pass)
{
    return !pass.open && BoardQuery::HasBarrierInDirection(cell, direction, pass.level);
}

// A barricade on the cell's upper side, against the gravity given.
bool ClosedAbove(BoardCell* cell, Vector2Int gravity, LevelData* board)
{
    return Barred(cell, gravity * -1, board);
}

// The level has no barricade: every side test answers false.
bool NoBarricades(LevelData* board)
{
    const Tarvik::List<Barricade*>* barricades = board->Barricades;
    return barricades != nullptr && barricades->Count() == 0;
}

// One side of the diagonal rule: the candidate cell, or null when the side is closed.
BoardCell* OpenSide(const FallRules::Pass& pass, BoardCell* s, BoardCell* c, Vector2Int gravity, Vector2Int side)
{
    if (c == nullptr || !Empty(c) || Blocked(c) || c->Reserved || IsGap(c))
        return nullptr;
    // Without barricades both paths are open: the four side tests below answer false.
    if (pass.open)
        return c;
    LevelData* board = pass.level;
    // Closed when both L-shaped paths cross a barricade: the one through the cell below (below s, then c's
    // side towards s's column) and the one through the cell beside (s's side, then above c).
    const bool belowS = Barred(s, gravity, board);
    const bool besideS = Barred(s, side, board);
    const bool aboveC = ClosedAbove(c, gravity, board);
    const bool towardsS = Barred(c, side * -1, board);
    if ((belowS || towardsS) && (besideS || aboveC))
        return nullptr;
    return c;
}

// CanSlideInto within a pass.
bool SlideOpen(const FallRules::Pass& pass, BoardCell* cell)
{
    const Vector2Int gravity = cell->Gravity;
    const Vector2Int up = gravity * -1;
    if (Barred(cell, up, pass))
        return true;
    // Up to a blocked cell or a closed upper side: an element standing free above, or the map's edge, may
    // still fall in. The first such cell answers, as no later cell can make it true again.
    for (int32_t i = 1; i <= kSlideScan; ++i)
    {
        BoardCell* c = pass.map->Find(cell->Position - gravity * i);
        if (c == nullptr)
            return false;
        if (Blocked(c))
            break;
        if (!Empty(c))
            return false;
        if (Barred(c, up, pass))
            break;
    }
    return true;
}

// The diagonal rule for s with its two candidates, side 1 (s + G + S) and side 2 (s + G - S), already found.
BoardCell* DiagonalBetween(const FallRules::Pass& pass, BoardCell* source, BoardCell* side1, BoardCell* side2)
{
    const Vector2Int gravity = source->Gravity;
    const Vector2Int across(gravity.m_Y, gravity.m_X);
    BoardCell* const candidates[2] = {side1, side2};
    const Vector2Int sides[2] = {across, across * -1};
    BoardCell* open[2] = {};
    for (int32_t k = 0; k < 2; ++k)
    {
        BoardCell* c = candidates[k];
        if (c != nullptr && c->Position.m_Y >= pass.stageEnd)
            return nullptr;
        open[k] = OpenSide(pass, source, c, gravity, sides[k]);
    }

    // Side 2 first unless the cell's last slide went there.
    const int32_t preferred = source->AlternateSide ? 0 : 1;
    const int32_t fallback = 1 - preferred;
    if (open[preferred] != nullptr && SlideOpen(pass, open[preferred]))
        return open[preferred];
    if (open[fallback] == nullptr)
        return nullptr;
    return SlideOpen(pass, open[fallback]) ? open[fallback] : nullptr;
}

// The diagonal rule for s, its candidates looked up in the map.
BoardCell* DiagonalOf(const FallRules::Pass& pass, BoardCell* source)
{
    const Vector2Int gravity = source->Gravity;
    const Vector2Int across(gravity.m_Y, gravity.m_X);
    const Vector2Int below = source->Position + gravity;
    return DiagonalBetween(pass, source, pass.map->Find(below + across), pass.map->Find(below - across));
}
} // namespace

FallRules::Pass FallRules::PassOf(LevelData* board)
{
    LevelData* level = Tarvik::Ref<LevelData>(board).operator->();
    Pass pass;
    pass.level = level;
    pass.map = Tarvik::Ref<BoardMap>(level->get_Map()).operator->();
    pass.stageEnd = level->get_StageHeight() - level->ToStageLocal(Vector2Int(0, 0)).m_Y;
    pass.open = NoBarricades(level);
    return pass;
}

bool FallRules::FindFallTarget(LevelData* board, BoardCell* s, BoardCell*& target)
{
    target = nullptr;
    LevelData* level = Tarvik::Ref<LevelData>(board).operator->();
    BoardCell* source = Tarvik::Ref<BoardCell>(s).operator->();
    if (Blocked(source))
        return false;
    // Every way down needs a free cell there, and the questions below change nothing: answered at once. A cell
    // with none below is settled.
    const Below below = CellsBelow(Tarvik::Ref<BoardMap>(level->get_Map()).operator->(), source);
    if (IsSettled(below))
        return false;
    return FindOpenFallTarget(PassOf(level), source, below, target);
}

bool FallRules::FindFallTarget(const Pass& pass, BoardCell* s, BoardCell*& target)
{
    target = nullptr;
    BoardCell* source = Tarvik::Ref<BoardCell>(s).operator->();
    if (Blocked(source))
        return false;
    const Below below = CellsBelow(pass.map, source);
    if (IsSettled(below))
        return false;
    return FindOpenFallTarget(pass, source, below, target);
}

bool FallRules::FindOpenFallTarget(const Pass& pass, BoardCell* source, const Below& cells, BoardCell*& target)
{
    target = nullptr;
    LevelData* level = pass.level;
    const Vector2Int gravity = source->Gravity;
    const Vector2Int below = source->Position + gravity;
    BoardCell* t = cells.straight;
    if (t == nullptr)
        return false;

    if (IsGap(t))
    {
        BoardCell* last = LastGapBelow(level, below);
        BoardCell* landing = nullptr;
        if (last != nullptr && FindFallTarget(pass, last, landing))
        {
            landing->HasFallOrigin = true;
            landing->FallOrigin = last->Position;
            target = landing;
            return true;
        }
    }

    const bool bar = Barred(source, gravity, pass);
    const bool open = !Blocked(t) && !IsGap(t);
    if (Empty(t) && open && !bar)
    {
        if (t->Reserved)
            return false;
        target = t;
        return true;
    }
    // The element below slides first; this one waits for the next pass.
    if (!Empty(t) && open && DiagonalOf(pass, t) != nullptr)
        return false;

    // The cells beside the one below are the two candidates of the diagonal rule.
    target = DiagonalBetween(pass, source, cells.side, cells.otherSide);
    if (target == nullptr)
        return false;
    source->AlternateSide = !source->AlternateSide;
    return true;
}

bool FallRules::IsSettled(BoardMap* map, BoardCell* s)
{
    const BoardMap* m = Tarvik::Ref<BoardMap>(map).operator->();
    return IsSettled(CellsBelow(m, Tarvik::Ref<BoardCell>(s).operator->()));
}

BoardCell* FallRules::LastGapBelow(LevelData* board, Vector2Int position)
{
    LevelData* level = Tarvik::Ref<LevelData>(board).operator->();
    BoardCell* c = level->GetCellChecked(position);
    if (c == nullptr || ClosedAbove(c, c->Gravity, level))
        return nullptr;
    BoardCell* last = c;
    // A chain of gaps whose gravities lead round in a circle would never end: no chain is longer than the map.
    for (int32_t steps = level->get_RowCount() * level->get_ColumnCount(); IsGap(c); --steps)
    {
        if (!Empty(c) || steps == 0)
            return nullptr;
        BoardCell* n = level->GetCellChecked(c->Position + c->Gravity);
        if (n == nullptr || ClosedAbove(n, n->Gravity, level))
            return nullptr;
        last = c;
        c = n;
    }
    return last;
}

BoardCell* FallRules::DiagonalTarget(LevelData* board, BoardCell* s)
{
    return DiagonalOf(PassOf(board), Tarvik::Ref<BoardCell>(s).operator->());
}

bool FallRules::CanSlideInto(LevelData* board, BoardCell* t)
{
    return SlideOpen(PassOf(board), Tarvik::Ref<BoardCell>(t).operator->());
}
} // namespace Game

TARVIK_REGISTER(Game::FallRules, Game::kGameImage, "Game", "FallRules")
{
    r.Method("LastGapBelow", &Game::FallRules::LastGapBelow);
    r.Method("DiagonalTarget", &Game::FallRules::DiagonalTarget);
    r.Method("CanSlideInto", &Game::FallRules::CanSlideInto);
}
