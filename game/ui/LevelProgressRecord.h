#pragma once
// One entry of the level-progress list: the level, the stars won (0 to 3) and a second best value; both
// values are only ever raised. The old "progress.json" holds the same records with sequential level
// numbers.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
class LevelProgressRecord final : public Tarvik::Object
{
    TARVIK_CLASS(LevelProgressRecord, Tarvik::Object)

public:
    LevelProgressRecord() = default;
    LevelProgressRecord(int32_t level, int32_t stars, int32_t best) : Level(level), Stars(stars), Best(best) {}

    int32_t Level = 0;
    int32_t Stars = 0;
    int32_t Best = 0;
};
} // namespace Game
