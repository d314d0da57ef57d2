/*
 * Answers two kinds of question about the board: whether a cell is obstructed, by its own flag or
 * by one of its effects, and whether a barricade lies between two positions. Both barricade
 * queries reduce their cells to a pair of positions and share one scan of the level's list.
 * Nothing is changed or cached, so each answer reflects the board at the time of the call.
 */
#include "game/views/BoardRules.h"

#include "game/board/model/Barricade.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/LevelData.h"
#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

namespace Game
{
bool BoardRules::IsBlockingEffect(CellEffectBase* effect)
{
    return Tarvik::As<CellEffectKind5>(effect) != nullptr || Tarvik::As<BigEffectBase>(effect) != nullptr ||
           Tarvik::As<BigEffectPart>(effect) != nullptr;
}

bool BoardRules::IsObstructed(BoardCell* cell)
{
    BoardCell* c = Tarvik::Ref<BoardCell>(cell).operator->();
    // The cell's own flag is asked first, which spares the walk over the effects; a cell that is
    // not blocked and has no effects is free.
    if (c->get_IsBlocked())
        return true;
    for (CellEffectBase* effect : *c->get_Effects())
        if (IsBlockingEffect(effect))
            return true;
    return false;
}

namespace
{
bool HasBarricade(LevelData* board, ZorvaEngine::Vector2Int a, ZorvaEngine::Vector2Int b)
{
    for (Barricade* barricade : *Tarvik::Ref<LevelData>(board)->Barricades)
    {
        Barricade* bar = Tarvik::Ref<Barricade>(barricade).operator->();
        // A barricade has no direction: one from (2,3) to (2,4) is also found for (2,4) and (2,3).
        // Both ends must match exactly.
        if ((bar->From.Equals(a) && bar->To.Equals(b)) || (bar->From.Equals(b) && bar->To.Equals(a)))
            return true;
    }
    return false;
}
} // namespace

bool BoardRules::HasBarricadeOnSide(BoardCell* cell, ZorvaEngine::Vector2Int direction, LevelData* board)
{
    const ZorvaEngine::Vector2Int position = Tarvik::Ref<BoardCell>(cell)->Position;
    // From (2,3) with direction (0,1) the pair is (2,3) and (2,4). The neighbour is only a
    // position here, so no cell has to exist there.
    return HasBarricade(board, position, position + direction);
}

bool BoardRules::HasBarricadeBetween(BoardCell* a, BoardCell* b, LevelData* board)
{
    return HasBarricade(board, Tarvik::Ref<BoardCell>(a)->Position, Tarvik::Ref<BoardCell>(b)->Position);
}
} // namespace Game

TARVIK_REGISTER(Game::BoardRules, Game::kGameImage, "Game", "BoardRules")
{
    r.Method("IsObstructed", &Game::BoardRules::IsObstructed);
    r.Method("HasBarricadeOnSide", &Game::BoardRules::HasBarricadeOnSide);
    r.Method("HasBarricadeBetween", &Game::BoardRules::HasBarricadeBetween);
}
