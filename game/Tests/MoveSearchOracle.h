#pragma once

// The move search's contract as a plain walk over the cells, for tests to hold the search against: every free
// cell with an element, tried right, left, up, down; its first swap that makes a run is its move. One
// "(x,y)(x,y) " per move, the neighbour's cell first, as the search lists them.

#include "game/board/model/BoardCell.h"
#include "game/board/model/BoardQueries.h"
#include "game/board/model/LevelData.h"
#include "game/views/pieces/BoardQuery.h"

#include <string>

namespace Game
{
inline std::string MoveSearchOracle(LevelData* level)
{
    using ZorvaEngine::Vector2Int;
    const auto text = [](Vector2Int p) { return "(" + std::to_string(p.m_X) + "," + std::to_string(p.m_Y) + ")"; };
    const auto swaps = [](BoardCell* c) { return c->get_IsEmpty() || c->Element->get_SwapClass() != 0; };
    std::string expected;
    for (int32_t row = 0; row < level->get_StageHeight(); ++row)
        for (int32_t column = 0; column < level->get_StageWidth(); ++column)
        {
            BoardCell* s = level->GetCell(row, column);
            if (BoardQuery::IsBlocked(s) || s->get_IsEmpty())
                continue;
            for (const Vector2Int step : {Vector2Int(1, 0), Vector2Int(-1, 0), Vector2Int(0, -1), Vector2Int(0, 1)})
            {
                BoardCell* n = level->GetCell(row + step.m_Y, column + step.m_X);
                if (n == nullptr || n->get_Kind() != kCellPlain || BoardQuery::IsBlocked(n) || !swaps(n) ||
                    !swaps(s) || BoardQuery::HasBarrierBetween(s, n, level))
                    continue;
                BoardCell::SwapElements(s, n);
                const bool run = BoardQueries::HasRun(s, level) || BoardQueries::HasRun(n, level);
                BoardCell::SwapElements(s, n);
                if (run)
                {
                    expected += text(n->Position) + text(s->Position) + " ";
                    break;
                }
            }
        }
    return expected;
}
} // namespace Game
