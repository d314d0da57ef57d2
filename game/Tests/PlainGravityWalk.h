#pragma once
// One gravity run written plainly, as the rules read: every cell of the whole map asked in every pass through
// the fall rules' public question, nothing kept between passes or runs. The gravity step's run must match it
// fall for fall (the tests), and the benchmark measures the step against it.

#include "game/board/model/BoardCell.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/FallRules.h"
#include "game/board/model/LevelData.h"
#include "game/views/pieces/BoardQuery.h"

#include "Tarvik/List.h"

namespace gametest
{
struct PlainGravityWalk
{
    Game::LevelData* level = nullptr;
    Tarvik::List<Game::BoardCell*>* heavy = nullptr; // allocated by the caller, kept where the collector sees it
    int32_t falls = 0;

    // The element of cell falls into its target when the target lies inside the stage in play.
    bool TryFall(Game::BoardCell* cell)
    {
        Game::BoardCell* target = nullptr;
        if (cell->get_IsEmpty() || !Game::FallRules::FindFallTarget(level, cell, target))
            return false;
        if (level->ToStageLocal(target->Position).m_Y >= level->get_StageHeight())
        {
            target->HasFallOrigin = false;
            return false;
        }
        target->SetElement(cell->Element);
        target->Reserved = true;
        cell->SetElement(nullptr);
        ++falls;
        return true;
    }
    // One pass: the heavy cells, then the whole map from the bottom row up, each row from the left.
    bool Pass()
    {
        Game::BoardMap* map = level->get_Map();
        bool result = false;
        for (Game::BoardCell* cell : *heavy)
            result |= TryFall(cell);
        for (int32_t row = map->GetLength(0) - 1; row >= 0; --row)
            for (int32_t column = 0; column < map->GetLength(1); ++column)
            {
                Game::BoardCell* cell = map->Get(row, column);
                if (cell == nullptr || Game::BoardQuery::IsBlocked(cell) || cell->Reserved)
                    continue;
                result |= TryFall(cell);
            }
        return result;
    }
    // One run: the marks cleared and the heavy cells found, then passes until one moves nothing; true when
    // something fell.
    bool Run()
    {
        Game::BoardMap* map = level->get_Map();
        heavy->Clear();
        for (int32_t row = map->GetLength(0) - 1; row >= 0; --row)
            for (int32_t column = 0; column < map->GetLength(1); ++column)
                if (Game::BoardCell* cell = map->Get(row, column))
                {
                    cell->Reserved = false;
                    if (!cell->get_IsEmpty() && cell->Element->get_UnitId() == 4)
                        heavy->Add(cell);
                }
        bool moved = false;
        while (Pass())
            moved = true;
        return moved;
    }
};
} // namespace gametest
