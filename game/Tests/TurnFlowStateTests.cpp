// The turn between moves through the whole state table: a driven level with headless screens, scripted
// moves and the states the board enters.

#include "game/Tests/BoardTestFixture.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/config/GameSignals.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/model/StreakCounter.h"
#include "game/board/steps/BoardStateTable.h"
#include "game/board/steps/ScoreKeeperStep.h"
#include "game/board/steps/TurnFlowSequences.h"
#include "game/board/steps/TurnOutcomeStep.h"
#include "game/board/ui/BoardSignals.h"
#include "game/meta/LevelEndStep.h"
#include "game/meta/MetaSignals.h"
#include "game/views/ColouredElement.h"
#include "game/views/steps/BoardCameraStep.h"
#include "game/views/steps/IntroWaitStep.h"
#include "game/views/steps/LevelStartSteps.h"
#include "game/views/steps/TransferStep.h"
#include "game/views/steps/ViewRequestStep.h"

#include "game/boot/profile/PlayerProfile.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/PlayerPrefs.h"
#include "Tools/board-play/BoardDriver.h"
#include "Tools/board-play/TurnFlowResponders.h"

#include "Tarvik/TypeOf.h"

#include <string>
#include <vector>

namespace
{
using namespace Game;
using gametest::ScriptedMission;

// The tests build a level with Driven and, apart from the slot check, play it through
// BoardDriver::Run, which hands back the states entered in their order. Responders stand in for
// the screens and log what the board asked of them, while m_Decisions and m_End collect signals
// from the project's bus.
class TurnFlowStateTest : public gametest::BoardTest
{
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        StreakCounter::Reset(); // the fill follows the failure assist: every test starts without failures
        // The level end pays into the project's profile, as the game's installer binds it.
        Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
        // The container belongs to the project and not to this fixture, so a profile that is
        // already bound is kept and not bound a second time.
        if (!container->HasBinding(Tarvik::TypeOf<PlayerProfile>()))
            container->Bind<PlayerProfile>()->AsSingle();
        // The action is kept in a field because TearDown has to hand the same object to
        // Unsubscribe.
        m_Decided = Tarvik::Action<BattleDecidedSignal*>::FromLambda([this](BattleDecidedSignal*) { ++m_Decisions; });
        Bus()->Subscribe<BattleDecidedSignal>(m_Decided);
    }
    void TearDown() override
    {
        // The handler writes to this fixture, which googletest destroys after each test, so it has
        // to leave the bus first.
        Bus()->Unsubscribe<BattleDecidedSignal>(m_Decided);
        // The streak is stored under a preference key. Deleting it keeps the losses of one test
        // from changing how the next test's board is filled.
        ZorvaEngine::PlayerPrefs::DeleteKey(Tarvik::String::New(StreakCounter::kPrefsKey));
        BoardTest::TearDown();
    }
    static Zorva::Kits::SignalBus* Bus()
    {
        return Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
    }
    // 9 x 7 placeholders in six colours, filled by the level's set-up, with the turns given and one open
    // level-wide mission (a level without any is decided at once).
    LevelData* Driven(int32_t turns, bool flag)
    {
        LevelData* level = PlaceholderLevel(turns);
        // The flag decides what happens at zero turns: set, the level ends without an offer;
        // clear, state 8 asks for more turns first.
        level->Turns->Flag = flag;
        // The offer shows the value at the index of the offers already taken, so a first offer
        // from this level reads 3.
        level->Turns->OfferValues = Tarvik::Array<int32_t>::New(2);
        (*level->Turns->OfferValues)[0] = 3;
        (*level->Turns->OfferValues)[1] = 5;
        level->get_Runtime()->LevelId = kLevelId;
        level->get_Runtime()->Economy = Tarvik::New<LevelEconomy>();
        level->get_Runtime()->Economy->CoinReward = kCoinReward;
        // m_Mission points to the mission of the level built last. A test sets its Done to
        // complete or reopen the goal while the board is running.
        m_Mission = ScriptedMission::AddTo(level);
        return level;
    }
    // Records the level's closing signals as they come.
    void HearTheEnd()
    {
        // The three handlers append to one vector, so a single comparison of m_End checks the
        // amounts and also the order in which the signals came.
        Bus()->Subscribe<CollectedAmountSignal>(Tarvik::Action<CollectedAmountSignal*>::FromLambda(
            [this](CollectedAmountSignal* s) { m_End.push_back("Collected " + std::to_string(s->Amount)); }));
        Bus()->Subscribe<LevelResultSignal>(Tarvik::Action<LevelResultSignal*>::FromLambda(
            [this](LevelResultSignal* s)
            { m_End.push_back(std::string("Result ") + std::to_string(s->LevelId) + (s->Won ? " won" : " lost")); }));
        Bus()->Subscribe<LevelCoinsSignal>(Tarvik::Action<LevelCoinsSignal*>::FromLambda(
            [this](LevelCoinsSignal* s) { m_End.push_back("Coins " + std::to_string(s->Amount)); }));
    }
    // With nothing collected this is the whole payout, hence "Coins 30" in the test of the won
    // level.
    static constexpr int32_t kCoinReward = 30;
    ScriptedMission* m_Mission = nullptr;
    std::vector<std::string> m_End;
    static constexpr int32_t kLevelId = 1004;
    // Every run in these tests gets this one seed.
    static constexpr int32_t kSeed = 7;

    Tarvik::Action<BattleDecidedSignal*>* m_Decided = nullptr;
    int m_Decisions = 0;
};

TEST_F(TurnFlowStateTest, TheTurnFlowStepsSitInTheirSlots)
{
    LevelData* level = Driven(5, false);
    // Each row holds the state, the index of the step within that state and the class expected
    // there; {8, 1} is the same place that StepAt(8, 1) reads below.
    ExpectSlots(level, {
                           {0, 2, ElementFlagSyncStep::StaticClass()},
                           {0, 3, RaisedCellStep::StaticClass()},
                           {0, 4, IntroWaitStep::StaticClass()},
                           {0, 5, BoardCameraStep::StaticClass()},
                           {3, 2, TransferStep::StaticClass()},
                           {6, 1, CameraMoveStep::StaticClass()},
                           {7, 1, ScoreKeeperStep::StaticClass()},
                           {7, 2, LevelEndStep::StaticClass()},
                           {8, 1, ViewRequestStep::StaticClass()},
                       });
    // As gives null when the object is of another class, so the checks for null prove which
    // sequence the table built for the state.
    EXPECT_NE(nullptr, Tarvik::As<StateFourSequence>(BoardStateTable::BuildState(4, level)));
    EXPECT_NE(nullptr, Tarvik::As<BoardState6Sequence>(BoardStateTable::BuildState(6, level)));
    EXPECT_NE(nullptr, Tarvik::As<BoardState7Sequence>(BoardStateTable::BuildState(7, level)));

    // StepAt returns a factory for the step, which is then called with the level.
    auto* offer = Tarvik::As<ViewRequestStep>(BoardStateTable::StepAt(8, 1)(level));
    EXPECT_EQ(kLevelId, offer->Parameter);
    // The pointers are compared: the offer has to work on the level's own turn limit, or turns
    // granted to the level would not show when the step reads it after the reply.
    EXPECT_EQ(level->Turns, offer->Model);
}

TEST_F(TurnFlowStateTest, TheLevelOpensOnlyOnceItsIntroIsAnswered)
{
    gametest::TurnFlowResponders silent;
    silent.AnswerIntro = false;
    const BoardRun waiting = BoardDriver::Run(Driven(5, false), 1, kSeed, 600000, &silent);
    // The run stops in state 0, since nothing but an answer moves the board past its intro.
    EXPECT_EQ(std::vector<int32_t>{0}, waiting.states);
    EXPECT_FALSE(waiting.waitsForMove);
    EXPECT_EQ(-1, waiting.introAnsweredAt);
    // The board still announces itself; what is held back is the responder's answer to it.
    EXPECT_EQ(std::vector<std::string>{"Ready"}, silent.Log);

    // Without responders passed in, the run still gets its answer and opens through 0, 1, 3 and 5,
    // where it waits for a move.
    const BoardRun answered = BoardDriver::Run(Driven(5, false), 1, kSeed);
    EXPECT_EQ("", answered.error);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 3, 5}), answered.states);
    EXPECT_EQ(1, answered.introAnsweredAt) << "answered in state 0";
    EXPECT_TRUE(answered.waitsForMove);
}

TEST_F(TurnFlowStateTest, AQuietTurnPassesTheUnitPhaseAndGivesTheTurnBack)
{
    LevelData* level = Driven(5, false);
    gametest::TurnFlowResponders screens;
    const BoardRun run = BoardDriver::Run(level, 1, kSeed, 600000, &screens, 2);
    EXPECT_EQ("", run.error);
    // The opening gives 0, 1, 3, 5 and each of the two moves adds 2, 1, 3, 4, 3, 5. State 3 comes
    // twice in a turn, before and after the unit phase in state 4.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 3, 5, 2, 1, 3, 4, 3, 5, 2, 1, 3, 4, 3, 5}), run.states);
    EXPECT_TRUE(run.waitsForMove);
    // Two moves from five turns leave three.
    EXPECT_EQ(3, level->Turns->Turns);
    EXPECT_EQ(std::vector<std::string>{"Ready"}, screens.Log);
    EXPECT_EQ(0, m_Decisions);
}

TEST_F(TurnFlowStateTest, AQuietTurnOnABeltCarriesEachElementOnceBeforeTheUnitPhase)
{
    LevelData* level = Driven(5, false);
    // A loop over the top-left square, as (row, column): (0, 0) -> (0, 1) -> (1, 1) -> (1, 0) -> (0, 0).
    const ZorvaEngine::Vector2Int loop[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}}; // (x, y)
    for (int32_t i = 0; i < 4; ++i)
    {
        auto* link = Tarvik::New<CellEffectKind8>();
        // The index wraps, so the link of the last corner (i = 3) leads back to loop[0] and closes
        // the belt. The corners are (x, y) while GetCell takes the row first, hence m_Y before
        // m_X.
        link->To = loop[(i + 1) % 4];
        level->GetCell(loop[i].m_Y, loop[i].m_X)->get_Effects()->Add(link);
    }
    // Once the board is filled its colours are set so that no carry can make a run: (r + 2c) mod 6 changes
    // along every row and column. The elements on the loop are noted when the turn's outcome is first read
    // after the move.
    std::vector<ElementBase*> before;
    int32_t entered = 0;
    auto* snapshot = Tarvik::Action<BoardStateSignal*>::FromLambda(
        [&](BoardStateSignal*)
        {
            // The first signal is for state 0. The colours run from 1 to 6: row 0 reads 1, 3, 5,
            // 1, 3, 5, 1 and column 0 reads 1, 2, 3, 4, 5, 6, 1, 2, 3, so no two neighbours match.
            if (++entered == 1)
            {
                for (int32_t r = 0; r < 9; ++r)
                    for (int32_t c = 0; c < 7; ++c)
                        level->GetCell(r, c)->Element->ColorId = (r + 2 * c) % 6 + 1;
                BoardCell::MarkBoardChanged();
            }
            // The states so far are 0, 1, 3, 5, 2, 1, 3, so the seventh is the first state 3 after
            // the move. The transfer step sits in that state, and the elements are noted on entry,
            // before it carries them.
            if (entered != 7)
                return;
            for (const auto& at : loop)
                before.push_back(level->GetCell(at.m_Y, at.m_X)->Element);
        });
    Bus()->Subscribe<BoardStateSignal>(snapshot);
    // That colouring offers no move either: the tutorial's flag keeps the dead-board shuffle off it.
    level->get_Runtime()->TutorialActive = true;
    const BoardRun run = BoardDriver::Run(level, 1, kSeed, 600000, nullptr, 1);
    // The handler holds references to locals of this test, so it must be off the bus before they
    // go out of scope.
    Bus()->Unsubscribe<BoardStateSignal>(snapshot);

    EXPECT_EQ("", run.error);
    // After the move, the first state 3 carries the belt and sends the board back to 1 to settle.
    // The next state 3 finds the carry done and goes on to the unit phase, 4. A second carry would
    // show as one more 1, 3 pair.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 3, 5, 2, 1, 3, 1, 3, 4, 3, 5}), run.states);
    // The loop below indexes four entries, so the test stops here if the snapshot was not taken.
    ASSERT_EQ(4u, before.size());
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(before[static_cast<std::size_t>(i)],
                  level->GetCell(loop[(i + 1) % 4].m_Y, loop[(i + 1) % 4].m_X)->Element)
            << "carried one cell on, once";
}

TEST_F(TurnFlowStateTest, OutOfTurnsOffersMoreTurnsUnlessFlaggedAndEndsTheLevelLost)
{
    // One turn and one move: the turn runs as usual up to state 5, finds no turns left and goes to
    // 8. The flagged level enters 8 too, but its step asks nothing.
    const std::vector<int32_t> upToTheOffer = {0, 1, 3, 5, 2, 1, 3, 4, 3, 5, 8};
    // The responder logs the level, the price and the offers taken so far, which makes "Offer 1004
    // 3 0" for a first offer.
    const std::string offer = "Offer " + std::to_string(kLevelId) + " 3 0";
    const struct
    {
        const char* name;
        bool flag;
        int32_t grant;
        std::vector<int32_t> after; // the states after the offer's
        std::vector<std::string> screens;
        bool ended;
        int32_t turns;
    } cases[] = {
        {"flagged", true, 0, {}, {"Ready", "OutOfTurns"}, true, 0},
        {"declined", false, 0, {}, {"Ready", offer, "OutOfTurns"}, true, 0},
        {"granted", false, 5, {1, 3, 5}, {"Ready", offer}, false, 5},
    };
    for (const auto& c : cases)
    {
        // Each case needs a new level, because the run uses up the turn and may set the flag.
        LevelData* level = Driven(1, c.flag);
        gametest::TurnFlowResponders screens;
        // A grant of 0 stands for a declined offer. With 5, the count goes from 0 to 5 and the
        // board returns to 1, 3, 5 for the next move.
        screens.GrantTurns = c.grant;
        const BoardRun run = BoardDriver::Run(level, 1, kSeed, 600000, &screens, 1);
        std::vector<int32_t> states = upToTheOffer;
        states.insert(states.end(), c.after.begin(), c.after.end());
        EXPECT_EQ("", run.error) << c.name;
        EXPECT_EQ(states, run.states) << c.name;
        EXPECT_EQ(c.screens, screens.Log) << c.name;
        EXPECT_EQ(c.ended, run.ended) << c.name;
        EXPECT_EQ(!c.ended, run.waitsForMove) << c.name;
        EXPECT_EQ(c.turns, level->Turns->Turns) << c.name;
    }
    EXPECT_EQ(0, m_Decisions) << "a lost level decides no battle";
}

TEST_F(TurnFlowStateTest, ALevelWithoutMissionsIsDecidedAtItsFirstOutcome)
{
    LevelData* level = Driven(5, false);
    // This takes out the mission that Driven has just added.
    level->get_ActiveMissions()->Clear();
    gametest::TurnFlowResponders screens;
    const BoardRun run = BoardDriver::Run(level, 1, kSeed, 600000, &screens);
    EXPECT_EQ("", run.error);
    // The decided outcome's closing bonus turns the five turns left into strikes and settles the board
    // once; the next outcome closes the level without a second decision.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 3, 1, 3, 7}), run.states);
    EXPECT_TRUE(run.ended);
    // No move was made; the closing bonus used up the five turns.
    EXPECT_EQ(0, level->Turns->Turns);
    EXPECT_EQ(1, m_Decisions);
}

TEST_F(TurnFlowStateTest, AMissionCompletedOnTheLastTurnWinsTheLevel)
{
    LevelData* level = Driven(1, true);
    HearTheEnd();
    // The move completes the mission.
    auto* move = Tarvik::Action<>::FromLambda([this] { m_Mission->Done = true; });
    Bus()->Subscribe<MoveMadeSignal>(move);
    gametest::TurnFlowResponders screens;
    screens.FinishDelayMs = 40;
    const BoardRun run = BoardDriver::Run(level, 1, kSeed, 600000, &screens, 1);
    Bus()->Unsubscribe<MoveMadeSignal>(move);

    EXPECT_EQ("", run.error);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 3, 5, 2, 1, 3, 7}), run.states) << "no out-of-turns hold";
    EXPECT_TRUE(run.ended) << "state 9 once the level is finished";
    EXPECT_GE(run.boardMs, 40) << "the level end waits for the screens";
    EXPECT_EQ(0, level->Turns->Turns);
    EXPECT_EQ(1, m_Decisions);
    // The board has no collector, so nothing is collected and the coins are the level's fixed
    // reward of 30.
    EXPECT_EQ((std::vector<std::string>{"Collected 0", "Result 1004 won", "Coins 30"}), m_End);
    EXPECT_EQ((std::vector<std::string>{"Ready", "Result won", "Finished"}), screens.Log);
}

TEST_F(TurnFlowStateTest, AnUnreachedGoalWithACellThatCanMoveGoesBackToPlayWithoutASignal)
{
    // The move uses the last turn, so no closing bonus plays before the first close.
    LevelData* level = Driven(1, false);
    HearTheEnd();
    auto* move = Tarvik::Action<>::FromLambda([this] { m_Mission->Done = true; });
    Bus()->Subscribe<MoveMadeSignal>(move);
    // Once the level is decided its mission falls back and a piece gets room to fall; back in play the
    // mission is complete again, so the level ends at its next close.
    int32_t closes = 0;
    // Any value but 0 would do: if the return to state 1 is not seen, the check for 0 further down
    // fails.
    std::size_t heardAtReturn = 99;
    auto* entered = Tarvik::Action<BoardStateSignal*>::FromLambda(
        [&](BoardStateSignal* signal)
        {
            // The first entry into 7 reopens the goal and empties a cell in the bottom row, so the
            // piece above it can fall. Both are needed for the board to go back to play. This
            // happens on entry, before the closing step reads them.
            if (signal->State == 7 && ++closes == 1)
            {
                m_Mission->Done = false;
                level->GetCell(8, 0)->SetElement(nullptr);
            }
            else if (signal->State == 1 && closes == 1 && !m_Mission->Done)
            {
                // The count is taken before the mission is completed again, and setting Done keeps
                // this branch from running twice.
                heardAtReturn = m_End.size();
                m_Mission->Done = true;
            }
        });
    Bus()->Subscribe<BoardStateSignal>(entered);
    gametest::TurnFlowResponders screens;
    const BoardRun run = BoardDriver::Run(level, 1, kSeed, 600000, &screens, 1);
    Bus()->Unsubscribe<BoardStateSignal>(entered);
    Bus()->Unsubscribe<MoveMadeSignal>(move);

    EXPECT_EQ("", run.error);
    const std::vector<int32_t> prefix = {0, 1, 3, 5, 2, 1, 3, 7, 1};
    // Taking the first nine states below needs at least nine. What follows the return depends on
    // how the board refills, so beyond them just the last state is compared.
    ASSERT_GE(run.states.size(), prefix.size());
    EXPECT_EQ(prefix, std::vector<int32_t>(run.states.begin(), run.states.begin() + 9));
    EXPECT_EQ(0u, heardAtReturn) << "back to play with nothing paid or announced";
    EXPECT_EQ(7, run.states.back());
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(2, closes);
    EXPECT_EQ(1, m_Decisions) << "decided once";
    // The result appears once although the level was closed twice, since the first close went back
    // to play without announcing one.
    EXPECT_EQ((std::vector<std::string>{"Ready", "Result won", "Finished"}), screens.Log);
}

TEST_F(TurnFlowStateTest, TheLevelsTutorialCountsAsDoneFromTheProfilesQuests)
{
    // The profile comes from the container and is shared, so the test empties its quest record
    // first and again at the end.
    auto* profile = Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<PlayerProfile>();
    QuestProgress* quests = profile->get_QuestProgress();
    quests->Flag = false;
    quests->LevelIds->Clear();
    quests->LevelIds->Add(3);
    const struct
    {
        int32_t level;
        bool questsOff;
        // Level 3 is in the list and counts as done, level 4 is not. With the flag set, level 4
        // counts as done without being listed.
        bool done;
    } cases[] = {{3, false, true}, {4, false, false}, {4, true, true}};
    for (const auto& c : cases)
    {
        quests->Flag = c.questsOff;
        LevelData* level = Driven(5, false);
        // The list is checked against the level number given to the run, not against kLevelId,
        // which Driven sets.
        BoardDriver::Run(level, c.level, kSeed);
        EXPECT_EQ(c.done, level->get_Runtime()->LevelQuestDone) << c.level << " " << c.questsOff;
    }
    quests->Flag = false;
    quests->LevelIds->Clear();
}
} // namespace
