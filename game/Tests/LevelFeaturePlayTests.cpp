// The sample level of each board feature, played through the board controller with quiet moves: every one
// runs without error, and one seed gives one run.

#include "game/Tests/BoardTestFixture.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/config/Economy.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/UnitStatsTable.h"
#include "game/board/ui/BoardSignals.h"
#include "game/boot/profile/PlayerProfile.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "Tools/board-play/BoardDriver.h"
#include "Tools/board-play/TurnFlowResponders.h"

#include "Tarvik/TypeOf.h"

#include <string>

namespace
{
using namespace Game;

// Most tests here let BoardDriver::Autoplay choose the moves, while Play makes a fixed number of
// quiet ones. Both need the container and the stats that SetUp prepares.
class LevelFeaturePlayTest : public gametest::BoardTest
{
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
        // The binding is added only when there is none, so one that is already in the project's
        // container is kept and not bound twice.
        if (!container->HasBinding(Tarvik::TypeOf<PlayerProfile>()))
            container->Bind<PlayerProfile>()->AsSingle();
        // Written after the base class has run its own set-up, so nothing done there can replace
        // these numbers.
        Stats()->DefaultHealth = Ints({10, 20, 30, 40});
        Stats()->DefaultBossHealth = Ints({100, 200, 300});
        Stats()->SpreadActionWeights = Ints({40, 30, 20, 10});
    }
    static Zorva::Kits::SignalBus* Bus()
    {
        return Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
    }
    static LevelData* Read(const std::string& name)
    {
        std::string error;
        // The path starts at the source root, so the tests do not depend on the directory they are
        // run from.
        LevelData* level = BoardDriver::ReadLevel(
            std::string(ZORVA_SOURCE_DIR) + "/content/game/chapters/0/features/" + name + ".json", error);
        EXPECT_EQ("", error) << name;
        return level;
    }
    static std::string Trace(const BoardRun& run)
    {
        std::string trace;
        for (int32_t state : run.states)
            trace += std::to_string(state);
        return trace + "\n" + run.board;
    }
    BoardRun Play(const std::string& name, int32_t seed, int32_t moves)
    {
        gametest::TurnFlowResponders screens;
        LevelData* level = Read(name);
        // Read has already recorded the failure by now; an empty run lets the caller go on without
        // touching a null level.
        if (level == nullptr)
            return {};
        // The economy has to be in place before the run starts, and a new one for each call keeps
        // runs apart.
        level->get_Runtime()->Economy = Tarvik::New<LevelEconomy>();
        return BoardDriver::Run(level, 1, seed, 6000000, &screens, moves);
    }
};

// The turns of a hint-played run: the swap, the states and the board after each.
std::string TurnTrace(const BoardRun& run)
{
    std::string trace;
    for (const BoardTurn& turn : run.turns)
    {
        // One line for each turn: a swap at (2, 1) with states 3 and 4 and board hash 99 reads
        // "2,1 34 99". The states are run together without a separator, which is fine because the
        // text is only compared, not parsed. Comparing turn by turn shows where two runs part,
        // which an equal final board could hide.
        trace += std::to_string(turn.swap.position.m_X) + "," + std::to_string(turn.swap.position.m_Y) + " ";
        for (int32_t state : turn.states)
            trace += std::to_string(state);
        trace += " " + std::to_string(turn.boardHash) + "\n";
    }
    return trace;
}

// Ten levels with ten seeds each, plus two more runs of seed 4 for the comparison, make 120 full
// games. Every game gets a newly read level and its own responders, so none of them sees what an
// earlier game changed in either.
TEST_F(LevelFeaturePlayTest, EverySampleLevelPlayedByTheHintEndsWonOrLostAndOneSeedGivesOneTrace)
{
    for (const char* name : {"walkers", "spread", "shooter", "switches", "wanderers", "actors", "statuses", "portal",
                             "emitters", "limited-spawner"})
    {
        for (int32_t seed = 1; seed <= 10; ++seed)
        {
            gametest::TurnFlowResponders screens;
            const BoardRun run = BoardDriver::Autoplay(Read(name), 1, seed, 200, &screens, 60000000);
            EXPECT_EQ("", run.error) << name << " " << seed;
            EXPECT_TRUE(run.won || run.lost) << name << " " << seed;
            // Checked apart from won and lost, so a run that was cut short cannot count as
            // finished.
            EXPECT_FALSE(run.capped) << name << " " << seed;
        }
        gametest::TurnFlowResponders first;
        const std::string once = TurnTrace(BoardDriver::Autoplay(Read(name), 1, 4, 200, &first, 60000000));
        gametest::TurnFlowResponders second;
        EXPECT_EQ(once, TurnTrace(BoardDriver::Autoplay(Read(name), 1, 4, 200, &second, 60000000))) << name;
    }
}

TEST_F(LevelFeaturePlayTest, EmittersBringWalkersInAfterAMove)
{
    // Same level and same seed with no move and then with one, so the move is the only difference
    // between the two boards searched for "u3".
    const BoardRun before = Play("emitters", 3, 0);
    EXPECT_EQ(std::string::npos, before.board.find("u3")) << before.board;
    const BoardRun after = Play("emitters", 3, 1);
    EXPECT_NE(std::string::npos, after.board.find("u3")) << after.board;
}
TEST_F(LevelFeaturePlayTest, WithTheShippedStatsEveryFeatureLevelReachesTheUnitPhase)
{
    // The enemy outlives the first move, so the board's features act in the unit phase before the level ends.
    std::string error;
    // Replaces the small numbers from SetUp with the game's own; the assertion makes sure they
    // were loaded before any level is played.
    GlobalEconomy* shipped =
        BoardDriver::UseGameStats(std::string(ZORVA_SOURCE_DIR) + "/content/game/settings/GlobalEconomy.json", error);
    ASSERT_NE(nullptr, shipped) << error;
    for (const char* name : {"walkers", "spread", "shooter", "switches", "wanderers", "actors", "statuses", "portal",
                             "emitters", "limited-spawner"})
    {
        gametest::TurnFlowResponders screens;
        const BoardRun run = BoardDriver::Autoplay(Read(name), 1, 1, 200, &screens, 60000000);
        EXPECT_EQ("", run.error) << name;
        EXPECT_TRUE(run.won || run.lost) << name;
        // A run can also be won or lost without getting this far, so the ending alone would not
        // show that the phase was entered.
        EXPECT_TRUE(run.MoveEntered(4)) << name;
    }
    // The table is shared between tests, so it is reset to keep the game's numbers out of the next
    // one, and the object that was loaded for this test is destroyed with it.
    UnitStatsTable::ResetInstance();
    ZorvaEngine::Object::DestroyImmediate(shipped);
}
} // namespace
