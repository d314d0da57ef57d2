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
#include "Tools/board-play/BoardDriver.h"
#include "Tools/board-play/TurnFlowResponders.h"

#include "Tarvik/TypeOf.h"

#include <string>
#include <tuple>
#include <vector>

namespace
{
using namespace Game;

// Plays whole levels without a view and compares what each game left behind. BoardDriver::Autoplay
// takes a level, a seed and a cap on swaps, and returns a BoardRun with the states entered, one
// BoardTurn per swap and the outcome. SetUp puts small, fixed stats and a clean streak in place,
// Sample reads the level from disk for each game, and Trace reduces a run to values that can be
// compared. Most checks play the same seed twice under different conditions and expect equal
// traces and equal ends.
class AutoplayTest : public gametest::BoardTest
{
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        // The streak is static state that outlives a test, so each test starts from zero. Games
        // within one test run on without a reset from this fixture.
        StreakCounter::Reset();
        Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
        // The project container may still hold the profile binding from an earlier test, so it is
        // bound only when absent.
        if (!container->HasBinding(Tarvik::TypeOf<PlayerProfile>()))
            container->Bind<PlayerProfile>()->AsSingle();
        // An enemy of 60 and pieces of 3: the sample level's enemy takes several moves.
        Stats()->DefaultHealth = Ints({60});
        // Colours 1 to 6 inclusive each get a row with damage 3. At 3 a hit, 60 health takes 20
        // hits, more than a single small match deals.
        for (int32_t colour = 1; colour <= 6; ++colour)
            Stats()->FriendlyDamage->Add(FriendlyDamageData{0, colour, Ints({3})});
    }
    // Removes the saved streak so the games played here leave nothing in the preferences for later
    // tests.
    void TearDown() override
    {
        ZorvaEngine::PlayerPrefs::DeleteKey(Tarvik::String::New(StreakCounter::kPrefsKey));
        BoardTest::TearDown();
    }
    // Reads the file anew on every call, because a level carries the running state of its game and
    // two games must not share one. A failed read is only recorded here and null is returned, so a
    // caller that dereferences the level has to assert on it first.
    static LevelData* Sample()
    {
        std::string error;
        LevelData* level = BoardDriver::ReadLevel(
            std::string(ZORVA_SOURCE_DIR) + "/content/game/chapters/0/levels/level000001_1.json", error);
        EXPECT_NE(nullptr, level) << error;
        return level;
    }
    // Flattens each turn into a tuple, so whole games compare with one ==. The board hash stands
    // in for the full board after each turn. Unit-phase changes are not part of it; ExpectSameGame
    // compares those separately.
    static auto Trace(const BoardRun& run)
    {
        std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t, std::vector<int32_t>, std::vector<int32_t>, uint64_t>>
            turns;
        for (const BoardTurn& t : run.turns)
            turns.emplace_back(t.swap.position.m_X, t.swap.position.m_Y, t.swap.direction.m_X, t.swap.direction.m_Y,
                               t.states, t.groups, t.boardHash);
        return turns;
    }
    // Limit on swaps per game. A run stopped by it reports capped, so a game that never finishes
    // fails a check instead of looping on.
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
        // Unequal flags mean exactly one is set: a game neither won nor lost fails, and so does
        // one marked as both.
        EXPECT_NE(run.won, run.lost) << seed;
        EXPECT_EQ(static_cast<std::size_t>(run.swapsRequested), run.turns.size()) << seed;
        // The level is read after the game, since its own turn counter is what the run's turnsLeft
        // has to match.
        EXPECT_EQ(run.turnsLeft, level->Turns->Turns) << seed;
        // The assert on states has to come before front(), which is undefined on an empty vector.
        for (const BoardTurn& turn : run.turns)
        {
            // Every hinted swap is taken: the move is resolved, and each turn's states start there.
            ASSERT_FALSE(turn.states.empty()) << seed;
            EXPECT_EQ(2, turn.states.front()) << seed;
            EXPECT_FALSE(turn.groups.empty()) << seed;
        }
        swaps += run.swapsRequested;
    }
    // Twenty games of a single swap would total 20 and fail, so the hint must carry at least one
    // game past its first move.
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
    // Written by the listener through a reference, so the listener must be off the bus before this
    // local goes out of scope.
    int32_t viewDraws = 0;
    // One action object is kept for all seeds, so that Unsubscribe gets the same one Subscribe was
    // given.
    auto* idleView = Tarvik::Action<BoardStateSignal*>::FromLambda(
        [&viewDraws](BoardStateSignal*)
        {
            // The results are thrown away; only moving the shared stream forward matters, through
            // both the integer and the float overload.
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
        // Unsubscribes before the checks, because a failing ASSERT leaves the test at once and
        // would otherwise leave the listener on the bus.
        bus->Unsubscribe<BoardStateSignal>(idleView);
        // With a single turn there would be no later turn for the extra draws to disturb.
        ASSERT_GT(headless.turns.size(), 1u) << seed;
        EXPECT_EQ(Trace(headless), Trace(drawn)) << seed;
        EXPECT_EQ(headless.states, drawn.states) << seed;
        EXPECT_EQ(std::make_tuple(headless.won, headless.score, headless.turnsLeft, headless.board),
                  std::make_tuple(drawn.won, drawn.score, drawn.turnsLeft, drawn.board))
            << seed;
    }
    // Each signal adds 3, so at least 11 signals (33 draws) must have arrived over the three
    // seeds. Without this the test could pass with a listener that was never called.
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
    // The cap of 2 lets two swaps through and stops the run at the third wait, so the hint found
    // for that wait can still be read from the level's runtime.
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
        // Counts games with a star, not stars: a three-star win adds 1. Three of the four seeds
        // must reach it.
        starred += run.stars >= 1 ? 1 : 0;
    }
    EXPECT_GE(starred, 3) << "most wins earn a star";
    // Puts the static stats table back before the loaded settings are destroyed. The loop uses
    // only EXPECT checks, so a failed one still reaches this clean-up.
    UnitStatsTable::ResetInstance();
    ZorvaEngine::Object::DestroyImmediate(shipped);
}
} // namespace

namespace
{
// One controller plays every game of the driver. A level played on it after another level comes out as the
// same level and seed played on a new controller: the states, every turn's swap, groups, unit-phase changes
// and board, and the outcome.
class ControllerReuseTest : public AutoplayTest
{
protected:
    static LevelData* Feature(const char* name)
    {
        std::string error;
        LevelData* level = BoardDriver::ReadLevel(
            std::string(ZORVA_SOURCE_DIR) + "/content/game/chapters/0/features/" + name + ".json", error);
        EXPECT_NE(nullptr, level) << error;
        return level;
    }
    // The new controller stays in place after the game, so Autoplay calls that follow reuse it
    // until NewController is called again.
    static BoardRun Fresh(LevelData* level, int32_t seed)
    {
        BoardDriver::NewController();
        return BoardDriver::Autoplay(level, 1, seed, kCap);
    }
    static void ExpectSameGame(const BoardRun& fresh, const BoardRun& reused)
    {
        EXPECT_EQ("", reused.error);
        EXPECT_EQ(fresh.states, reused.states);
        EXPECT_EQ(Trace(fresh), Trace(reused));
        // The sizes must match before the loop indexes both lists by the same number. This assert
        // leaves only the helper, not the calling test.
        ASSERT_EQ(fresh.turns.size(), reused.turns.size());
        for (std::size_t i = 0; i < fresh.turns.size(); ++i)
            EXPECT_EQ(fresh.turns[i].unitPhase, reused.turns[i].unitPhase) << "turn " << i;
        EXPECT_EQ(std::make_tuple(fresh.ended, fresh.won, fresh.lost, fresh.score, fresh.stars, fresh.turnsLeft,
                                  fresh.board),
                  std::make_tuple(reused.ended, reused.won, reused.lost, reused.score, reused.stars,
                                  reused.turnsLeft, reused.board));
    }
};

TEST_F(ControllerReuseTest, ALevelAfterAnotherLevelOrSeedPlaysAsOnANewController)
{
    struct Case
    {
        const char* name;
        const char* before; // a feature level, or null for the sample level
        int32_t beforeSeed;
        // The level under test, again with null for the sample level.
        const char* level;
        int32_t seed;
    };
    const Case cases[] = {
        {"the sample level after a feature level", "walkers", 3, nullptr, 7},
        {"the sample level after itself with another seed", nullptr, 2, nullptr, 9},
        {"a feature level after the sample level", nullptr, 4, "spread", 5},
        {"a feature level after another", "portal", 1, "limited-spawner", 2},
        {"a feature level after another", "emitters", 6, "statuses", 3},
        {"a feature level after another", "actors", 2, "switches", 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + ": " + (c.level != nullptr ? c.level : "sample"));
        // Loads a separate copy at each call, as the fresh and the reused game each need an
        // unplayed level.
        const auto level = [&c] { return c.level != nullptr ? Feature(c.level) : Sample(); };
        const BoardRun fresh = Fresh(level(), c.seed);
        ASSERT_EQ("", fresh.error);
        ASSERT_FALSE(fresh.turns.empty());
        // Drops the controller that just played the level under test, so the only history left is
        // the earlier game. For the first row, a new controller plays "walkers" with seed 3, then
        // the sample with seed 7, which must equal the sample with seed 7 on its own.
        BoardDriver::NewController();
        const BoardRun before =
            BoardDriver::Autoplay(c.before != nullptr ? Feature(c.before) : Sample(), 1, c.beforeSeed, kCap);
        EXPECT_EQ("", before.error);
        ExpectSameGame(fresh, BoardDriver::Autoplay(level(), 1, c.seed, kCap));
    }
}

TEST_F(ControllerReuseTest, ALevelTornDownInTheMiddleOfATurnLeavesTheNextLevelUndisturbed)
{
    for (int32_t seed : {3, 11})
    {
        SCOPED_TRACE(seed);
        const BoardRun fresh = Fresh(Sample(), seed);
        // Board time at the first wait for a move, and at the second: half way is inside the first turn.
        const int64_t firstWait = BoardDriver::Autoplay(Sample(), 1, seed, 0).boardMs;
        // A cap of 0 stops at the first wait with no swap made, and a cap of 1 stops at the next
        // wait after one swap, so the two times bracket the first turn.
        const int64_t secondWait = BoardDriver::Autoplay(Sample(), 1, seed, 1).boardMs;
        // Keeps the halfway point strictly between the waits: with 1000 and 1003 the integer
        // division gives 1001.
        ASSERT_LT(firstWait + 2, secondWait);
        // The last argument is the board time at which the run is cut. All runs since Fresh share
        // one controller, so the next game inherits whatever this one left unfinished.
        const BoardRun cut = BoardDriver::Autoplay(Sample(), 1, seed, kCap, nullptr, (firstWait + secondWait) / 2);
        ASSERT_EQ(1, cut.swapsRequested);
        ASSERT_FALSE(cut.ended);
        ASSERT_FALSE(cut.states.empty());
        EXPECT_NE(BoardDriver::kMoveState, cut.states.back()) << "torn down in the middle of the turn";
        ExpectSameGame(fresh, BoardDriver::Autoplay(Sample(), 1, seed, kCap));
    }
}

TEST_F(ControllerReuseTest, ALevelAfterOneHeldForGoodAtItsIntroPlaysAsOnANewController)
{
    for (int32_t seed : {4, 9})
    {
        SCOPED_TRACE(seed);
        const BoardRun fresh = Fresh(Sample(), seed);
        {
            // Nobody answers the intro: the loop stays in its intro's wait after the teardown.
            gametest::TurnFlowResponders silent;
            silent.AnswerIntro = false;
            const BoardRun held = BoardDriver::Run(Sample(), 1, seed, 2000, &silent);
            // State 0 alone shows that the intro was entered and never left.
            ASSERT_EQ(std::vector<int32_t>{0}, held.states);
        }
        ExpectSameGame(fresh, BoardDriver::Autoplay(Sample(), 1, seed, kCap));
        // A second game on the same controller catches a held loop that disturbs only later games.
        // The trace message adds to the seed's.
        SCOPED_TRACE("the level after that one");
        ExpectSameGame(fresh, BoardDriver::Autoplay(Sample(), 1, seed, kCap));
    }
}
} // namespace
