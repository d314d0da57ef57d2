#pragma once
// A level's running progress, reached the way the steps' scripts reach it: a missing level or progress throws.

#include "game/board/config/BattleRecords.h"
#include "game/board/model/LevelData.h"

namespace Game
{
inline BattleProgress* ProgressOf(LevelData* level)
{
    return Tarvik::Ref<BattleProgress>(Tarvik::Ref<LevelData>(level)->get_Runtime()).operator->();
}
} // namespace Game
