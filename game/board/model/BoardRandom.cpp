#include "game/board/model/BoardRandom.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

namespace Game
{
namespace
{
// Plain words, no object references: a static the collector need not see. The board runs on the main
// thread only.
ZorvaEngine::Random::State& BoardState()
{
    static ZorvaEngine::Random::State state = []
    {
        const ZorvaEngine::Random::State outside = ZorvaEngine::Random::get_state();
        ZorvaEngine::Random::InitState(0);
        const ZorvaEngine::Random::State seeded = ZorvaEngine::Random::get_state();
        ZorvaEngine::Random::set_state(outside);
        return seeded;
    }();
    return state;
}

// Runs one draw of the engine generator on the board's state and gives the engine its own state back.
template <typename Draw> auto OnBoardState(Draw draw)
{
    const ZorvaEngine::Random::State outside = ZorvaEngine::Random::get_state();
    ZorvaEngine::Random::set_state(BoardState());
    const auto value = draw();
    BoardState() = ZorvaEngine::Random::get_state();
    ZorvaEngine::Random::set_state(outside);
    return value;
}
} // namespace

void BoardRandom::InitState(int32_t seed)
{
    OnBoardState(
        [seed]
        {
            ZorvaEngine::Random::InitState(seed);
            return 0;
        });
}

ZorvaEngine::Random::State BoardRandom::get_state()
{
    return BoardState();
}

void BoardRandom::set_state(ZorvaEngine::Random::State value)
{
    BoardState() = value;
}

float BoardRandom::Range(float min, float max)
{
    return OnBoardState([min, max] { return ZorvaEngine::Random::Range(min, max); });
}

int32_t BoardRandom::Range(int32_t min, int32_t max)
{
    return OnBoardState([min, max] { return ZorvaEngine::Random::Range(min, max); });
}
} // namespace Game

TARVIK_REGISTER(Game::BoardRandom, Game::kGameImage, "Game", "BoardRandom")
{
    using Game::BoardRandom;
    r.Method("InitState", &BoardRandom::InitState);
    r.Method("get_state", &BoardRandom::get_state);
    r.Method("set_state", &BoardRandom::set_state);
    r.Method("Range", static_cast<float (*)(float, float)>(&BoardRandom::Range));
    r.Method("Range", static_cast<int32_t (*)(int32_t, int32_t)>(&BoardRandom::Range));
}
