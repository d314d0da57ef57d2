#pragma once
// The board's own random stream. Refills, strikes, countdowns, shuffles and every other choice of the
// board's rules draw from it; views draw their idle variations, sounds and effects from ZorvaEngine.Random.
// So nothing a view draws, drawn or headless, can change how a seeded level plays. It runs the engine's
// generator on a state of its own, swapped in for each draw, so a seed gives the numbers it always gave.

#include "ScriptAPI/Core/Random.h"

#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
class BoardRandom final : public Tarvik::Object
{
    TARVIK_CLASS(BoardRandom, Tarvik::Object)

public:
    static void InitState(int32_t seed);
    static ZorvaEngine::Random::State get_state();
    static void set_state(ZorvaEngine::Random::State value);
    // As ZorvaEngine.Random.Range: both ends included.
    static float Range(float min, float max);
    // As ZorvaEngine.Random.Range: min included, max excluded.
    static int32_t Range(int32_t min, int32_t max);
};
} // namespace Game
