/*
 * Passes the question of an element's effect to one replaceable routine and carries an answered
 * effect out. Both steps accept that there is nothing to do, so the answer of ElementEffect can go
 * straight to ApplyEffect without a null check between them.
 */
#include "game/board/model/BoardRules.h"

#include "game/board/model/BoardCell.h"
#include "game/board/model/LevelData.h"
#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

using namespace Game;

BoardRules::EffectRoutine BoardRules::s_Routine = nullptr;

BoardEffect* BoardRules::ElementEffect(int32_t mode, LevelData* board, BoardCell* cell)
{
    return s_Routine != nullptr ? s_Routine(mode, board, cell) : nullptr;
}

void BoardRules::ApplyEffect(BoardEffect* effect)
{
    if (effect != nullptr && effect->Apply != nullptr)
        effect->Apply->Invoke();
}

TARVIK_REGISTER(BoardEffect, kGameImage, "Game", "BoardEffect")
{
    r.Field("Cell", &BoardEffect::Cell);
    r.Field("Apply", &BoardEffect::Apply);
}
TARVIK_REGISTER(BoardRules, kGameImage, "Game", "BoardRules")
{
    r.Method("ElementEffect", &BoardRules::ElementEffect);
    r.Method("ApplyEffect", &BoardRules::ApplyEffect);
}
