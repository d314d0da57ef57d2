// Small levels played through the board controller to their outcome: a mission that counts pieces is
// completed by the pieces a move takes, one that counts enemies only by their fall, and a won level reports
// the colours it matched in its result and in the profile's totals.

#include "game/Tests/BoardTestFixture.h"

#include "game/board/model/LevelData.h"
#include "game/board/steps/BoardStateTable.h"
#include "game/board/steps/DefeatedUnitSweepStep.h"
#include "game/board/steps/ScoreKeeperStep.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/MetaSignals.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "Tools/board-play/BoardDriver.h"

#include "Tarvik/Dictionary.h"
#include "Tarvik/TypeOf.h"

#include <map>
#include <string>

namespace
{
using namespace Game;

class LevelOutcomeTest : public gametest::BoardTest
{
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
        if (!container->HasBinding(Tarvik::TypeOf<PlayerProfile>()))
            container->Bind<PlayerProfile>()->AsSingle();
        for (int32_t colour = 1; colour <= 4; ++colour)
            Stats()->FriendlyDamage->Add(FriendlyDamageData{0, colour, Ints({3})});
        m_Heard = Tarvik::Action<LevelResultSignal*>::FromLambda([this](LevelResultSignal* s) { m_Result = s; });
        Bus()->Subscribe<LevelResultSignal>(m_Heard);
    }
    void TearDown() override
    {
        Bus()->Unsubscribe<LevelResultSignal>(m_Heard);
        BoardTest::TearDown();
    }
    static Zorva::Kits::SignalBus* Bus()
    {
        return Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
    }
    static std::map<int32_t, int32_t> Entries(Tarvik::Dictionary<int32_t, int32_t>* tally)
    {
        std::map<int32_t, int32_t> entries;
        for (int32_t colour = 0; tally != nullptr && colour <= 6; ++colour)
            if (int32_t count = 0; tally->TryGetValue(colour, count))
                entries[colour] = count;
        return entries;
    }

    // Five rows of five without a run and without refill; swapping the 2 at (0, 0) with the 1 below it
    // lines up three pieces of colour 1 in row 0. The enemy (kind 2) stands in the last cell.
    LevelData* LineLevel(const std::string& mission)
    {
        static const char* const kRows[] = {"21134", "13423", "42342", "34231", "4321E"};
        std::string map;
        for (const char* row : kRows)
        {
            map += map.empty() ? "[" : ", [";
            for (int i = 0; i < 5; ++i)
                map += std::string(i == 0 ? "" : ", ") +
                       (row[i] == 'E' ? R"({"type": 1, "item": {"element_type": 2, "tier": 1}})"
                                      : R"({"type": 1, "item": {"element_type": 1, "color_id": )" +
                                            std::string(1, row[i]) + "}}");
            map += "]";
        }
        m_Folder.WriteFile("level.json", R"({"map": [)" + map + R"(],
            "stages": [{"from": {"x": 0, "y": 0}, "to": {"x": 5, "y": 5}}],
            "missions": [)" + mission + R"(],
            "turns": {"Turns": 5, "Flag": true, "OfferValues": [3]}})");
        std::string error;
        LevelData* level = BoardDriver::ReadLevel(m_Folder.Path("level.json"), error);
        EXPECT_NE(nullptr, level) << error;
        return level;
    }
    static BoardRun PlayTheLine(LevelData* level) { return BoardDriver::RunSwaps(level, 1, 3, {{{0, 0}, {0, 1}}}); }

    Tarvik::Action<LevelResultSignal*>* m_Heard = nullptr;
    LevelResultSignal* m_Result = nullptr;
};

TEST_F(LevelOutcomeTest, TheColourTallySitsInTheMoveResolution)
{
    ExpectSlots(LineLevel(R"({"type": 1, "target_id": 2, "count": 1, "global": true})"),
                {{2, 13, ColorTallyStep::StaticClass()}, {2, 14, DefeatedUnitSweepStep::StaticClass()}});
}

TEST_F(LevelOutcomeTest, APieceMissionIsWonByTheMoveThatTakesItsPiecesAndTheResultCarriesTheTally)
{
    Stats()->DefaultHealth = Ints({100});
    const BoardRun run = PlayTheLine(LineLevel(R"({"type": 1, "target_id": 1, "count": 3, "global": true})"));
    EXPECT_EQ("", run.error);
    ASSERT_EQ(1u, run.turns.size());
    EXPECT_EQ(std::vector<int32_t>{3}, run.turns[0].groups);
    EXPECT_TRUE(run.won) << run.board;
    ASSERT_NE(nullptr, m_Result);
    EXPECT_TRUE(m_Result->Won);
    EXPECT_EQ((std::map<int32_t, int32_t>{{1, 3}}), Entries(m_Result->Tallies));
    EXPECT_EQ((std::map<int32_t, int32_t>{{1, 3}}), Entries(m_Result->Totals));
    PlayerProfile* profile = Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<PlayerProfile>();
    EXPECT_EQ((std::map<int32_t, int32_t>{{1, 3}}), Entries(profile->get_Totals()));
    EXPECT_EQ((std::map<int32_t, int32_t>{{1, 3}}), Entries(Tarvik::New<PlayerProfile>()->get_Totals()))
        << "the totals are saved";
}

TEST_F(LevelOutcomeTest, AnEnemyMissionIsNotWonByTakenPiecesOnlyByTheEnemysFall)
{
    const std::string killTheEnemy = R"({"type": 1, "target_id": 2, "count": 1, "global": true})";
    Stats()->DefaultHealth = Ints({100});
    const BoardRun standing = PlayTheLine(LineLevel(killTheEnemy));
    EXPECT_EQ("", standing.error);
    EXPECT_FALSE(standing.won);
    EXPECT_TRUE(standing.waitsForMove) << "the enemy stands: the level goes on";
    EXPECT_EQ(nullptr, m_Result);

    // Three pieces of 3 fell an enemy of 5 with the same move.
    Stats()->DefaultHealth = Ints({5});
    const BoardRun fallen = PlayTheLine(LineLevel(killTheEnemy));
    EXPECT_EQ("", fallen.error);
    EXPECT_TRUE(fallen.won) << fallen.board;
}
} // namespace
