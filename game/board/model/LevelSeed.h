#pragma once
// Where a level's set-up takes its random seed: a seed set for the next levels (test tools, replays), or
// else the low 32 bits of the local time in ticks (100 ns steps since the year 1).

#include <cstdint>

namespace Game
{
class LevelSeed final
{
public:
    static int32_t Next();
    static void Set(int32_t seed);
    // Back to the clock.
    static void Clear();
    static int32_t FromClock();
};
} // namespace Game
