// Whole levels played headless by the board's own hint: every game ends won or lost within the turn cap, and
// a seed plays the same game every time.

#include "game/Tests/BoardTestFixture.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/config/Economy.h"
#include "game/board/config/GameSignals.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/model/StreakCounter.h"
#include "game/boot/profile/PlayerProfile.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/PlayerPrefs.h"
#include "ScriptAPI/Core/Random.h"
#include "Tests/Support/BoardDriver.h"

#include "Tarvik/TypeOf.h"

#include <string>
#include <tuple>
#include <vector>

namespace
{
using namespace Game;

class AutoplayTest : public gametest::BoardTest
{
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        StreakCounter::Reset();
        Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
        if (!container->HasBinding(Tarvik::TypeOf<PlayerProfile>()))
            container->Bind<PlayerProfile>()->AsSingle();
        // An enemy of 60 and pieces of 3: the sample level's enemy takes several moves.
        Stats()->DefaultHealth = Ints({60});
        for (int32_t colour = 1; colour <= 6; ++colour)
            Stats()->FriendlyDamage->Add(FriendlyDamageData{0, colour, Ints({3})});
    }
    void TearDown() override
    {
        ZorvaEngine::PlayerPrefs::DeleteKey(Tarvik::String::New(StreakCounter::kPrefsKey));
        BoardTest::TearDown();
    }
    static LevelData* Sample()
    {
        std::string error;
        LevelData* level = BoardDriver::ReadLevel(
            std::string(ZORVA_SOURCE_DIR) + "/content/game/chapters/0/levels/level000001_1.json", error);
        EXPECT_NE(nullptr, level) << error;
        return level;
    }
    static auto Trace(const BoardRun& run)
    {
        std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t, std::vector<int32_t>, std::vector<int32_t>, uint64_t>>
            turns;
        for (const BoardTurn& t : run.turns)
            turns.emplace_back(t.swap.position.m_X, t.swap.position.m_Y, t.swap.direction.m_X, t.swap.direction.m_Y,
                               t.states, t.groups, t.boardHash);
        return turns;
    }
    static constexpr int32_t kCap = 200;
};

TEST_F(AutoplayTest, TheSampleLevelPlayedByHintEndsWonOrLostAndASeedPlaysOneGame)
{
    int32_t swaps = 0;
    for (int32_t seed = 1; seed <= 20; ++seed)
    {
        LevelData* level = Sample();
        ASSERT_NE(nullptr, level);
        const BoardRun run = BoardDriver::Autoplay(level, 1, seed, kCap);
        EXPECT_EQ("", run.error) << seed;
        EXPECT_TRUE(run.ended) << seed;
        EXPECT_FALSE(run.capped) << seed;
        EXPECT_NE(run.won, run.lost) << seed;
        EXPECT_EQ(static_cast<std::size_t>(run.swapsRequested), run.turns.size()) << seed;
        EXPECT_EQ(run.turnsLeft, level->Turns->Turns) << seed;
        for (const BoardTurn& turn : run.turns)
        {
            // Every hinted swap is taken: the move is resolved, and each turn's states start there.
            ASSERT_FALSE(turn.states.empty()) << seed;
            EXPECT_EQ(2, turn.states.front()) << seed;
            EXPECT_FALSE(turn.groups.empty()) << seed;
        }
        swaps += run.swapsRequested;
    }
    EXPECT_GT(swaps, 20) << "the hint plays the games";

    const BoardRun first = BoardDriver::Autoplay(Sample(), 1, 5, kCap);
    const BoardRun again = BoardDriver::Autoplay(Sample(), 1, 5, kCap);
    EXPECT_EQ(Trace(first), Trace(again));
    EXPECT_EQ(first.states, again.states);
    EXPECT_EQ(std::make_tuple(first.won, first.score, first.stars, first.turnsLeft, first.board),
              std::make_tuple(again.won, again.score, again.stars, again.turnsLeft, again.board));
}
TEST_F(AutoplayTest, AViewDrawingFromTheEngineStreamAsTheBoardPlaysLeavesTheGameUnchanged)
{
    // A drawn unit starts its idle routine on a hit and draws its waits and variants from ZorvaEngine.Random
    // while the board plays: the refills, strikes and countdowns must come out the same as headless.
    Zorva::Kits::SignalBus* bus =
        Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
    int32_t viewDraws = 0;
    auto* idleView = Tarvik::Action<BoardStateSignal*>::FromLambda(
        [&viewDraws](BoardStateSignal*)
        {
            ZorvaEngine::Random::Range(0, 10);
            ZorvaEngine::Random::Range(1, 6);
            ZorvaEngine::Random::Range(0.6f, 1.0f);
            viewDraws += 3;
        });
    for (int32_t seed : {1, 5, 9})
    {
        const BoardRun headless = BoardDriver::Autoplay(Sample(), 1, seed, kCap);
        bus->Subscribe<BoardStateSignal>(idleView);
        const BoardRun drawn = BoardDriver::Autoplay(Sample(), 1, seed, kCap);
        bus->Unsubscribe<BoardStateSignal>(idleView);
        ASSERT_GT(headless.turns.size(), 1u) << seed;
        EXPECT_EQ(Trace(headless), Trace(drawn)) << seed;
        EXPECT_EQ(headless.states, drawn.states) << seed;
        EXPECT_EQ(std::make_tuple(headless.won, headless.score, headless.turnsLeft, headless.board),
                  std::make_tuple(drawn.won, drawn.score, drawn.turnsLeft, drawn.board))
            << seed;
    }
    EXPECT_GT(viewDraws, 30) << "the view drew between the board's draws";
}
TEST_F(AutoplayTest, ABoardLeftWithHolesStillGetsAHintAfterEveryMove)
{
    // Five by five without refill chances or gravity: every move leaves holes, and a later hint may move a
    // piece into one. The enemy in the corner outlives two moves.
    std::string error;
    LevelData* level =
        BoardDriver::ReadLevel(std::string(ZORVA_SOURCE_DIR) + "/game/Tests/Levels/hint-holes.json", error);
    ASSERT_NE(nullptr, level) << error;
    const BoardRun run = BoardDriver::Autoplay(level, 1, 1, 2);
    EXPECT_EQ("", run.error);
    EXPECT_EQ(2, run.swapsRequested) << run.board;
    EXPECT_TRUE(run.capped) << run.board;
    EXPECT_TRUE(level->get_Runtime()->Hint.HasPosition) << "the third wait has its hint\n" << run.board;
}
TEST_F(AutoplayTest, WithTheShippedStatsTheSampleLevelTakesSeveralMovesAndEarnsStars)
{
    std::string error;
    GlobalEconomy* shipped =
        BoardDriver::UseGameStats(std::string(ZORVA_SOURCE_DIR) + "/content/game/settings/GlobalEconomy.json", error);
    ASSERT_NE(nullptr, shipped) << error;
    int32_t starred = 0;
    for (int32_t seed = 1; seed <= 4; ++seed)
    {
        const BoardRun run = BoardDriver::Autoplay(Sample(), 1, seed, kCap);
        EXPECT_EQ("", run.error) << seed;
        EXPECT_TRUE(run.won) << seed << "\n" << run.board;
        EXPECT_GE(run.turns.size(), 3u) << seed << ": the enemy outlives the first moves";
        EXPECT_TRUE(run.MoveEntered(4)) << seed;
        starred += run.stars >= 1 ? 1 : 0;
    }
    EXPECT_GE(starred, 3) << "most wins earn a star";
    UnitStatsTable::ResetInstance();
    ZorvaEngine::Object::DestroyImmediate(shipped);
}
} // namespace
