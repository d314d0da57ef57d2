#pragma once
// Where the element of a cell falls in this gravity pass: straight on along the cell's gravity, through a
// chain of gap cells to the first cell after them, or diagonally into a free cell beside the one below.
// Positions are absolute map positions; "below" is one step along the gravity of the cell under test.
//
// The rules read the pass flags the gravity step keeps on the cells (Reserved) and write two of them: the
// fall origin of a target reached through gaps, and the side a cell's next diagonal slide tries first.

#include "game/board/model/BoardCell.h"
#include "game/board/model/LevelData.h"

#include "Tarvik/Object.h"

namespace Game
{
class FallRules final : public Tarvik::Object
{
    TARVIK_CLASS(FallRules, Tarvik::Object)

public:
    // True with the cell the element of s falls into; false when it stays this pass (target null).
    static bool FindFallTarget(LevelData* board, BoardCell* s, BoardCell*& target);
    // What the rules read of the board that stays as it is through a gravity run, which only moves elements:
    // the map, the first map row below the stage in play and whether the level has no barricade at all.
    struct Pass
    {
        LevelData* level = nullptr;
        const BoardMap* map = nullptr;
        int32_t stageEnd = 0;
        bool open = false; // no barricade anywhere: no side of any cell is closed
    };
    // The pass of the board as it stands (not null).
    static Pass PassOf(LevelData* board);
    // FindFallTarget within a pass.
    static bool FindFallTarget(const Pass& pass, BoardCell* s, BoardCell*& target);
    struct Below;
    // FindFallTarget of a cell already found neither blocked nor settled (the gravity pass asks both first),
    // with the cells below it found by CellsBelow; cell not null.
    static bool FindOpenFallTarget(const Pass& pass, BoardCell* s, const Below& below, BoardCell*& target);
    // The last gap of the chain that starts at the position (the cell itself when it is no gap); null when
    // a barricade closes a cell's upper side, a gap on the way holds an element or the chain leaves the map.
    static BoardCell* LastGapBelow(LevelData* board, ZorvaEngine::Vector2Int position);
    // The free cell beside the one below s that its element slides into, alternating between the two sides.
    static BoardCell* DiagonalTarget(LevelData* board, BoardCell* s);
    // Nothing would fall into t straight from above.
    static bool CanSlideInto(LevelData* board, BoardCell* t);
    // The element of s has no way down whatever the other rules say: nothing under s, or the cell below
    // holds an element and is no gap and neither cell diagonally below is free. FindFallTarget is false
    // for it and changes nothing; the map is the board's, passed in by the scans that ask every cell.
    static bool IsSettled(BoardMap* map, BoardCell* s);

    // The three cells IsSettled reads for s (each null outside the map). They stay the same while the map
    // and the cells' gravities do, so a scan that asks many times finds them once.
    struct Below
    {
        BoardCell* straight = nullptr;
        BoardCell* side = nullptr;
        BoardCell* otherSide = nullptr;
    };
    // Inline, as the gravity pass asks them of every cell.
    static Below CellsBelow(const BoardMap* map, const BoardCell* s)
    {
        const ZorvaEngine::Vector2Int gravity = s->Gravity;
        const ZorvaEngine::Vector2Int below = s->Position + gravity;
        Below cells;
        cells.straight = map->Find(below);
        if (cells.straight == nullptr)
            return cells;
        const ZorvaEngine::Vector2Int across(gravity.m_Y, gravity.m_X);
        cells.side = map->Find(below + across);
        cells.otherSide = map->Find(below - across);
        return cells;
    }
    // IsSettled on the cells found by CellsBelow. Inline, with the cells' emptiness and kind read from their
    // fields and class records: no cell class has an emptiness rule of its own, and the gap class (final) is the
    // only one of kind 3.
    static bool IsSettled(const Below& below)
    {
        BoardCell* t = below.straight;
        if (t == nullptr)
            return true;
        if (t->Element == nullptr || IsGapCell(t))
            return false;
        const auto free = [](BoardCell* c) { return c != nullptr && c->Element == nullptr; };
        return !free(below.side) && !free(below.otherSide);
    }
    // The cell is a gap (kind 3).
    static bool IsGapCell(const BoardCell* cell)
    {
        static const Tarvik::Class* const s_Gap = GapCell::StaticClass();
        return cell->GetClass() == s_Gap;
    }
};
} // namespace Game
