// The steps that end a turn, on small boards and the virtual task clock: where the turn goes next, the
// player's polling state, the turn budget, the units' attacks and the moving elements.

#include "game/Tests/BoardTestFixture.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/config/Economy.h"
#include "game/board/model/Barricade.h"
#include "game/board/model/BoardModelSignals.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/model/UnitElement.h"
#include "game/board/steps/BoardDelay.h"
#include "game/board/steps/DefeatedUnitSweepStep.h"
#include "game/board/steps/MovingElementStep.h"
#include "game/board/steps/State2Sequence.h"
#include "game/board/steps/TurnLimitSteps.h"
#include "game/board/steps/TurnOutcomeStep.h"
#include "game/board/steps/UnitAttackStep.h"
#include "game/board/ui/BoardSignals.h"
#include "game/meta/MetaSignals.h"
#include "game/views/BoardViewRecords.h"
#include "game/views/ColouredElement.h"
#include "game/views/UnitViews.h"

#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"

#include "Tarvik/Registration.h"
#include "Tarvik/Threading.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace turntest
{
// The board logic's battle side, answering what the test sets.
class TestSide final : public Tarvik::Object, public Game::IBattleSide
{
    // This macro gives the class and its base alone; the IBattleSide interface is added by the
    // registration below the namespace.
    TARVIK_CLASS(TestSide, Tarvik::Object)

public:
    int32_t PendingAction() override { return Pending; }
    bool get_IsDecided() override { return Decided; }
    int32_t ActionReady() override { return Ready; }
    // Beginning an action only counts it. Pending and Ready stay as the test set them, so a test
    // that wants the action gone has to lower them itself before the next Execute.
    void BeginAction() override { ++Begun; }

    int32_t Pending = 0;
    bool Decided = false;
    int32_t Ready = 0;
    int32_t Begun = 0;
};

// Counts its executions and names state 3 on the given one.
class PollingStep final : public Game::BoardStep
{
    TARVIK_CLASS(PollingStep, Game::BoardStep)

public:
    Tarvik::Task* Execute() override
    {
        // The count goes up before the comparison, so the first execution is number 1 and the
        // default ReportOn of 0 matches none: such a step polls without naming a state.
        ++Executions;
        if (Executions == ReportOn)
            get_OnCompleted()->Invoke(3);
        return BoardStep::Execute();
    }
    int32_t Executions = 0;
    int32_t ReportOn = 0;
};
} // namespace turntest

TARVIK_REGISTER(turntest::TestSide, kitstest::kTestImage, "GameTests", "TestSide")
{
    r.Implements<Game::IBattleSide>();
}
TARVIK_REGISTER(turntest::PollingStep, kitstest::kTestImage, "GameTests", "PollingStep") {}

namespace
{
using namespace Game;
using Tarvik::Task;
using ZorvaEngine::Vector2Int;

class TurnStepTest : public gametest::BoardTest
{
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        // The clock is a member of the fixture and the task system keeps a pointer to it, so
        // TearDown has to put nullptr back before the fixture is destroyed.
        Tarvik::SetTaskClock(&m_Clock);
        ZorvaEngine::ZorvaSynchronizationContext::InitializeSynchronizationContext();
        // The journal is static and shared by the views of all tests. Lines left by an earlier
        // test would otherwise turn up in the first TakeViews of this one.
        UnitView::Journal().clear();
        // Each subscription turns a signal into one line of text in m_Heard, so a test can compare
        // order, count and payload in one go. The lambdas hold the fixture's this pointer and are
        // valid as long as the fixture lives.
        Bus()->Subscribe<BattleDecidedSignal>(Tarvik::Action<BattleDecidedSignal*>::FromLambda(
            [this](BattleDecidedSignal* s) { m_Heard.push_back("Decided " + std::to_string(s->Coins)); }));
        // The same signal is sent for a move and for a grant; the last word tells them apart. One
        // turn left after a move reads "Turns 1 moved", five after a grant "Turns 5 granted".
        Bus()->Subscribe<TurnsChangedSignal>(Tarvik::Action<TurnsChangedSignal*>::FromLambda(
            [this](TurnsChangedSignal* s)
            { m_Heard.push_back("Turns " + std::to_string(s->TurnsLeft) + (s->Granted ? " granted" : " moved")); }));
        // The line holds the stage, the energy cost and the coin reward in that order, so stage 0
        // with a cost of 5 and a reward of 300 reads "OutOfTurns 0 5 300".
        Bus()->Subscribe<OutOfTurnsSignal>(Tarvik::Action<OutOfTurnsSignal*>::FromLambda(
            [this](OutOfTurnsSignal* s)
            {
                m_Heard.push_back("OutOfTurns " + std::to_string(s->Stage) + " " + std::to_string(s->EnergyCost) + " " +
                                  std::to_string(s->CoinReward));
            }));
        Bus()->Subscribe<AttackGroupSignal>(Tarvik::Action<AttackGroupSignal*>::FromLambda(
            [this](AttackGroupSignal* s) { m_Heard.push_back("Group " + std::to_string(s->Count)); }));
        Bus()->Subscribe<UnitHitSignal>(
            Tarvik::Action<UnitHitSignal*>::FromLambda([this](UnitHitSignal*) { m_Heard.push_back("UnitHit"); }));
        Bus()->Subscribe<OverlayDestroyedSignal>(Tarvik::Action<OverlayDestroyedSignal*>::FromLambda(
            [this](OverlayDestroyedSignal* s) { m_Heard.push_back("OverlayDestroyed " + std::to_string(s->Kind)); }));
        Bus()->Subscribe<LayerDestroyedSignal>(Tarvik::Action<LayerDestroyedSignal*>::FromLambda(
            [this](LayerDestroyedSignal* s) { m_Heard.push_back("LayerDestroyed " + std::to_string(s->Kind)); }));
        Bus()->Subscribe<ExitStartedSignal>(Tarvik::Action<>::FromLambda([this] { m_Heard.push_back("ExitStarted"); }));
    }
    void TearDown() override
    {
        Tarvik::SetTaskClock(nullptr);
        UnitView::Journal().clear();
        BoardTest::TearDown();
    }
    static Zorva::Kits::SignalBus* Bus()
    {
        return Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
    }
    // Moves the clock and then runs the work that became due. It leaves m_Now alone, so a test
    // that also reads m_Now has to go through AdvanceTo, or the two times drift apart.
    void Advance(int64_t milliseconds)
    {
        m_Clock.Advance(milliseconds);
        Drain();
    }
    // Moves on one millisecond at a time up to the time.
    void AdvanceTo(int64_t time)
    {
        // Draining after each millisecond lets a wait begun by one piece of work count from the
        // right moment. A hit at 350 ms begins its own 350 ms wait there and ends at 700; after a
        // single jump to 2000 the work drained afterwards would begin its waits at 2000. A time
        // already reached does nothing.
        while (m_Now < time)
        {
            ++m_Now;
            Advance(1);
        }
    }
    static std::vector<std::string> TakeViews()
    {
        std::vector<std::string> lines;
        // The swap leaves the journal empty, so each call returns the lines written since the one
        // before. Tests also call it just to drop lines they don't compare.
        lines.swap(UnitView::Journal());
        return lines;
    }
    static ColouredElement* Piece(int32_t colour)
    {
        auto* piece = Tarvik::New<ColouredElement>();
        piece->ColorId = colour;
        return piece;
    }
    static ElementKind2* Enemy(int32_t health, int32_t colour = 0)
    {
        auto* enemy = Tarvik::New<ElementKind2>();
        // Maximum and current health start equal, so the health fraction in the hit lines starts
        // from 1: an enemy of 1000 hit for 10 shows 0.99.
        enemy->m_MaxHealth = enemy->m_Health = health;
        enemy->ColorId = colour;
        return enemy;
    }
    // Puts the element into the cell with a view of the name at the cell's position.
    template <class V = ElementView>
    static V* Place(LevelData* level, int32_t row, int32_t column, ElementBase* element, const char* name)
    {
        // The view is stored under the element's id, not the cell's. Elements put in with
        // SetElement alone have no view and leave no lines in the journal.
        level->GetCell(row, column)->SetElement(element);
        auto* view = Tarvik::New<V>(name);
        // Positions are x then y, so column comes before row: cell (2, 1) has the point (1, 2).
        // The journal's move lines use the same order.
        view->Point = ZorvaEngine::Vector2(static_cast<float>(column), static_cast<float>(row));
        level->SetElementView(element->get_Uid(), view);
        return view;
    }
    static std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& part)
    {
        std::vector<std::string> found;
        // The part may stand anywhere in the line and the order of the lines is kept. "target hit"
        // therefore finds "first target hit" as well; tests with several targets pass the longer
        // name.
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(found),
                     [&](const std::string& l) { return l.find(part) != std::string::npos; });
        return found;
    }

    Tarvik::VirtualTaskClock m_Clock;
    // The virtual time in milliseconds as AdvanceTo has counted it. It starts at 0 for each test
    // and doesn't go back between the rounds of a loop, so loops measure from a start they take
    // themselves.
    int64_t m_Now = 0;
};

// --- turn outcome -------------------------------------------------------------------------------------

class TurnOutcomeTest : public TurnStepTest
{
protected:
    // A 3 x 3 stage without a run: colour (row + 2 column) % 4 + 1.
    LevelData* QuietBoard()
    {
        // The colours by row come out as 1 3 1, 2 4 2 and 3 1 3: no two neighbours are equal, so
        // there is no run. Colour 5 doesn't occur, and the tests use it to make runs of their own.
        LevelData* level = Level(3, 3, Vector2Int(0, 0), Vector2Int(3, 3));
        for (int32_t row = 0; row < 3; ++row)
            for (int32_t column = 0; column < 3; ++column)
                level->GetCell(row, column)->SetElement(Piece((row + 2 * column) % 4 + 1));
        auto* economy = Tarvik::New<LevelEconomy>();
        // The reward that the "Decided 250" line of the decided-battle test comes from.
        economy->CoinReward = 250;
        level->get_Runtime()->Economy = economy;
        return level;
    }
    TurnOutcomeStep* Step(LevelData* level, turntest::TestSide* side)
    {
        auto* step = Tarvik::New<TurnOutcomeStep>(level, side);
        // Records the states the step reports, which TakeReports then hands over. The side may be
        // null: several tests run the outcome step without one.
        Listen(step);
        return step;
    }
};

TEST_F(TurnOutcomeTest, ARunLeftByTheCascadeGoesBackToResolution)
{
    LevelData* level = QuietBoard();
    // (0, 0) is visited before the run's first cell (0, 2), so this mark has to go. The one put on
    // (1, 0) below comes after it in row order and has to survive.
    auto* spawner = Tarvik::New<SpawnerEffect>();
    spawner->Spawned->Add(4);
    level->GetCell(0, 0)->get_Effects()->Add(spawner);
    // Past the first cell of the run (row by row) the walk has stopped: those marks stay for now.
    auto* later = Tarvik::New<SpawnerEffect>();
    later->Spawned->Add(3);
    level->GetCell(1, 0)->get_Effects()->Add(later);
    auto* side = Tarvik::New<turntest::TestSide>();
    // Both conditions hold at once, a run on the board and a decided battle, so that the report
    // shows which of them is looked at first.
    side->Decided = true;
    TurnOutcomeStep* step = Step(level, side);

    // The last column becomes a run of three.
    for (int32_t row = 0; row < 3; ++row)
        level->GetCell(row, 2)->SetElement(Piece(5));
    // The run was laid after the step was made: the step reads the board when it executes, not
    // when it is constructed.
    EXPECT_TRUE(step->Execute()->get_IsCompletedSuccessfully());
    EXPECT_EQ(std::vector<int32_t>{2}, TakeReports()) << "a cascade wins over a decided battle";
    EXPECT_EQ(0, spawner->Spawned->Count()) << "cells before the run had their per-turn marks cleared";
    EXPECT_EQ(1, later->Spawned->Count());
    EXPECT_TRUE(TakeHeard().empty());
}

TEST_F(TurnOutcomeTest, TheWalkClearsTheMarksOfEveryCellUpToTheFirstCellOfTheFirstRun)
{
    // A quiet board of 4 x 5 with a spawner on every cell; a row of three begins at the record given (row by
    // row), or no run at all (-1): the marks go up to that record, the cell itself included.
    for (const int32_t first : {0, 2, 7, 10, 15, 17, -1})
    {
        // The board's size is given as rows and columns, the stage's as x and y, hence 4, 5 here
        // and (5, 4) for the stage.
        LevelData* level = Level(4, 5, Vector2Int(0, 0), Vector2Int(5, 4));
        std::vector<SpawnerEffect*> spawners;
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t column = 0; column < 5; ++column)
            {
                level->GetCell(row, column)->SetElement(Piece((row + 2 * column) % 4 + 1));
                auto* spawner = Tarvik::New<SpawnerEffect>();
                // One mark for each spawner; its value doesn't matter, the check below counts
                // whether it is still there.
                spawner->Spawned->Add(row);
                level->GetCell(row, column)->get_Effects()->Add(spawner);
                spawners.push_back(spawner);
            }
        level->get_Runtime()->Economy = Tarvik::New<LevelEconomy>();
        // The record splits into row and column by the width of 5: 7 is (1, 2), so the run covers
        // (1, 2) to (1, 4). The records chosen begin in column 0 or 2, which leaves room for three
        // cells in the row.
        if (first >= 0)
            for (int32_t k = 0; k < 3; ++k)
                level->GetCell(first / 5, first % 5 + k)->SetElement(Piece(5));
        TurnOutcomeStep* step = Step(level, nullptr);
        EXPECT_TRUE(step->Execute()->get_IsCompletedSuccessfully());
        // Compares two truths: with a run the one report has to be state 2, and without a run it
        // has to be something else.
        EXPECT_EQ(first >= 0, TakeReports() == std::vector<int32_t>{2}) << first;
        // With a run from 7, cells 0 to 7 are expected empty of marks and cells 8 to 19 still hold
        // one each. Without a run all twenty are cleared.
        for (int32_t at = 0; at < 20; ++at)
            EXPECT_EQ(first < 0 || at <= first ? 0 : 1, spawners[static_cast<std::size_t>(at)]->Spawned->Count())
                << "run from " << first << ", cell " << at;
        // Takes the step off the signal bus, since the next round makes another step on the same
        // bus.
        step->CleanUp();
    }
}

// A board whose every refill matches again: cascades up to the bound, then the level ends on the out-of-turns
// path (state 8, the turn limit's flag set so that no offer comes) with an error logged. Another outcome in
// between starts the count afresh.
TEST_F(TurnOutcomeTest, CascadesThatNeverSettleEndTheLevelAtTheBound)
{
    LevelData* level = QuietBoard();
    TurnOutcomeStep* step = Step(level, nullptr);
    // Switches column 2 between a run of colour 5 and its quiet colours. (row + 4) % 4 + 1 is
    // QuietBoard's own formula for column 2, giving 1, 2 and 3, so the rest of the board still
    // matches nothing.
    const auto lastColumn = [&](bool run)
    {
        for (int32_t row = 0; row < 3; ++row)
            level->GetCell(row, 2)->SetElement(Piece(run ? 5 : (row + 4) % 4 + 1));
    };
    constexpr int32_t kBound = TurnOutcomeStep::kCascadeBound;
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        lastColumn(true);
        // The log is emptied for each pass, so that the check after the loop speaks of this pass's
        // cascades and not of anything logged earlier.
        ClearLog();
        // Nothing refills the board here, so the same run is found by each Execute and counts as
        // another cascade. Exactly kBound of them still report state 2 without an error; the one
        // after the loop is the first above the bound.
        for (int32_t i = 0; i < kBound; ++i)
            step->Execute();
        EXPECT_EQ(std::vector<int32_t>(kBound, 2), TakeReports());
        EXPECT_TRUE(Logged().empty());
        if (pass == 0)
        {
            // One quiet outcome: the count starts again.
            lastColumn(false);
            // Were the count not reset by this outcome, the second pass would run over the bound
            // at its first Execute and report 8 instead of 2.
            step->Execute();
            EXPECT_EQ(std::vector<int32_t>{5}, TakeReports());
        }
    }
    // The flag is still down after kBound cascades and goes up in the very Execute that reports
    // state 8.
    EXPECT_FALSE(level->Turns->Flag);
    step->Execute();
    EXPECT_EQ(std::vector<int32_t>{8}, TakeReports());
    EXPECT_TRUE(level->Turns->Flag);
    EXPECT_EQ(std::vector<std::string>{"The board has not settled after " + std::to_string(kBound) +
                                       " cascades; the level ends"},
              Logged());
}

TEST_F(TurnOutcomeTest, ADecidedBattleIsSignalledOnceAndAlwaysGoesToState7)
{
    LevelData* level = QuietBoard();
    auto* side = Tarvik::New<turntest::TestSide>();
    side->Decided = true;
    TurnOutcomeStep* step = Step(level, side);
    step->Execute();
    // The second Execute reports state 7 again but must not send the signal again: the checks
    // below expect two reports and a single "Decided 250".
    step->Execute();
    EXPECT_EQ((std::vector<int32_t>{7, 7}), TakeReports());
    EXPECT_EQ(std::vector<std::string>{"Decided 250"}, TakeHeard());
    // A decided outcome also switches the level to fast mode, which the attack step reads to
    // shorten its launches.
    EXPECT_TRUE(level->get_Runtime()->FastMode);

    // A level started without an economy entry is decided all the same, for no coins.
    LevelData* bare = QuietBoard();
    // Takes away the entry QuietBoard made. The step has to cope with null here and signal 0 coins
    // rather than fail.
    bare->get_Runtime()->Economy = nullptr;
    EXPECT_TRUE(Step(bare, side)->Execute()->get_IsCompletedSuccessfully());
    EXPECT_EQ(std::vector<int32_t>{7}, TakeReports());
    EXPECT_EQ(std::vector<std::string>{"Decided 0"}, TakeHeard());
}

TEST_F(TurnOutcomeTest, PhasesAndTheFollowUpChooseTheNextState)
{
    LevelData* level = QuietBoard();
    BattleProgress* progress = level->get_Runtime();
    auto* side = Tarvik::New<turntest::TestSide>();
    TurnOutcomeStep* step = Step(level, side);
    // A new step begins with the follow-up armed, which is why the cases below lower it by hand
    // where they need it down.
    EXPECT_TRUE(step->FollowUp);

    // A pending special action that can run now.
    side->Pending = side->Ready = 1;
    // Lowered first so that the check after Execute shows the step raising it again when it begins
    // the action.
    step->FollowUp = false;
    step->Execute();
    EXPECT_EQ(1, side->Begun);
    EXPECT_TRUE(step->FollowUp);
    // The action is still pending but can no longer run, so the step passes it over and the extra
    // turn decides. That also reports state 6 and uses up ExtraTurnPending.
    side->Ready = 0;
    progress->ExtraTurnPending = true;
    step->Execute();
    EXPECT_FALSE(progress->ExtraTurnPending);
    EXPECT_EQ((std::vector<int32_t>{6, 6}), TakeReports());

    // Phase 2 without a follow-up goes to the unit phase and arms the follow-up: the player's turn next.
    step->FollowUp = false;
    // Three outcomes follow from here. The first finds phase 2 without a follow-up: state 4, phase
    // back to 0, follow-up raised. The second uses up the follow-up: state 5. The third has
    // neither and reports state 3 with phase 1.
    progress->Phase = 2;
    step->Execute();
    EXPECT_TRUE(step->FollowUp);
    EXPECT_EQ(0, progress->Phase);
    step->Execute();
    EXPECT_FALSE(step->FollowUp);
    step->Execute();
    EXPECT_EQ(1, progress->Phase);
    EXPECT_EQ((std::vector<int32_t>{4, 5, 3}), TakeReports());
}

TEST_F(TurnOutcomeTest, TheBoardsSignalsSetAndClearTheFollowUpUntilCleanUp)
{
    LevelData* level = QuietBoard();
    TurnOutcomeStep* step = Step(level, nullptr);
    auto turns = [](bool granted)
    {
        auto* signal = Tarvik::New<TurnsChangedSignal>();
        signal->set_Granted(granted);
        return signal;
    };
    // A step starts with the follow-up raised, so a move has something to clear.
    Bus()->Fire<MoveMadeSignal>();
    EXPECT_FALSE(step->FollowUp);
    Bus()->Fire(turns(false));
    EXPECT_FALSE(step->FollowUp) << "a move's new count hands nothing back";
    Bus()->Fire(turns(true));
    EXPECT_TRUE(step->FollowUp) << "an extra-turn grant hands the turn back";
    // Clears the follow-up once more, since it was already raised and the next signal's effect
    // could not be seen otherwise. The same is done before the BoosterSignal below.
    Bus()->Fire<MoveMadeSignal>();
    Bus()->Fire<BoosterChosenSignal>();
    EXPECT_TRUE(step->FollowUp);
    Bus()->Fire<MoveMadeSignal>();
    Bus()->Fire<BoosterSignal>();
    EXPECT_TRUE(step->FollowUp);

    step->CleanUp();
    // Before CleanUp this signal cleared the follow-up. That it stays raised now shows that the
    // step no longer listens.
    Bus()->Fire<MoveMadeSignal>();
    EXPECT_TRUE(step->FollowUp);
}

TEST_F(TurnOutcomeTest, StatesKeepTheirNumbersAndDefaults)
{
    // The numbers belong to the sequences themselves, so an empty list of steps is enough to read
    // them.
    auto* none = Tarvik::Array<BoardStep*>::New(0);
    // Each entry holds the state, then its own number and the number of the state that follows if
    // no step names another: state 3 is followed by 4, state 5 by 2.
    const std::vector<std::pair<BoardStepSequence*, std::pair<int32_t, int32_t>>> states = {
        {Tarvik::New<State2Sequence>(none), {2, 1}},
        {Tarvik::New<State3Sequence>(none), {3, 4}},
        {Tarvik::New<State5Sequence>(none), {5, 2}},
        {Tarvik::New<State8Sequence>(none), {8, 1}}};
    for (const auto& [state, numbers] : states)
    {
        EXPECT_EQ(numbers.first, state->get_StateId());
        EXPECT_EQ(numbers.second, state->get_NextState());
    }
}

TEST_F(TurnOutcomeTest, ThePlayersStatePollsItsStepsEvery50MsUntilOneNamesAnotherState)
{
    auto* step = Tarvik::New<turntest::PollingStep>();
    // The executions fall at 0, 50 and 100 ms, so the third, which names state 3, comes at 100 ms.
    step->ReportOn = 3;
    auto* steps = Tarvik::Array<BoardStep*>::New(1);
    (*steps)[0] = step;
    auto* state = Tarvik::New<State5Sequence>(steps);
    EXPECT_TRUE(state->EnterAsync()->get_IsCompleted());
    // Entering replaces the default follower 2 with the state's own number. As long as the next
    // state is 5 the state goes on polling.
    EXPECT_EQ(5, state->get_NextState());

    // The first poll happens inside this call, before the clock has moved.
    Task* execute = state->ExecuteAsync();
    EXPECT_EQ(1, step->Executions);
    AdvanceTo(49);
    EXPECT_EQ(1, step->Executions);
    AdvanceTo(50);
    EXPECT_EQ(2, step->Executions);
    AdvanceTo(100);
    EXPECT_EQ(3, step->Executions);
    EXPECT_EQ(3, state->get_NextState());
    // The state has its next state since 100 ms but still sits out the 50 ms wait begun after that
    // poll, so its task ends at 150 and not at 100.
    AdvanceTo(149);
    EXPECT_FALSE(execute->get_IsCompleted());
    AdvanceTo(150);
    EXPECT_TRUE(execute->get_IsCompletedSuccessfully());
    // Well past several more intervals: the finished state must not have left a poll behind.
    AdvanceTo(400);
    EXPECT_EQ(3, step->Executions);
}

// --- turn limit ---------------------------------------------------------------------------------------

class TurnLimitTest : public TurnStepTest
{
protected:
    LevelData* Board(int32_t turns)
    {
        LevelData* level = Level(1, 1, Vector2Int(0, 0), Vector2Int(1, 1));
        // The turns are set straight on the model, without a signal, so nothing is heard of them.
        level->Turns->Turns = turns;
        auto* economy = Tarvik::New<LevelEconomy>();
        // These two values come back in the out-of-turns signal as its second and third number.
        economy->EnergyCost = 5;
        economy->CoinReward = 300;
        level->get_Runtime()->Economy = economy;
        return level;
    }
};

TEST_F(TurnLimitTest, TheLastMoveSpendsTheBudgetAndTheNextResolutionGoesToState8)
{
    LevelData* level = Board(1);
    auto* watch = Tarvik::New<TurnsLeftStep>(level->Turns);
    Listen(watch);
    // This step is made for what it hears, not executed: it takes one turn off the budget for each
    // move. The watching step merely reads the budget.
    Tarvik::New<OutOfTurnsStep>(level);
    // With one turn left the watch has nothing to report; it names state 8 only once the budget is
    // down to 0.
    EXPECT_TRUE(watch->Execute()->get_IsCompleted());
    EXPECT_TRUE(TakeReports().empty());

    Bus()->Fire<MoveMadeSignal>();
    EXPECT_EQ(0, level->Turns->Turns);
    EXPECT_EQ(std::vector<std::string>{"Turns 0 moved"}, TakeHeard());
    // The move itself reports no state. The empty budget is noticed at the watch's next execution.
    watch->Execute();
    EXPECT_EQ(std::vector<int32_t>{8}, TakeReports());
}

TEST_F(TurnLimitTest, AGrantAddsItsTurnsAtOnceAndTellsAfterItsDelay)
{
    LevelData* level = Board(0);
    Tarvik::New<OutOfTurnsStep>(level);
    auto grant = [](int32_t turns, bool offer, int32_t delay)
    {
        auto* g = Tarvik::New<TurnsGrantedSignal>();
        g->Turns = turns;
        g->CountsAsOffer = offer;
        g->DelayMs = delay;
        return g;
    };
    // Model and message are split in time: the budget goes from 0 to 5 and the offer is counted
    // within Fire, while TurnsChangedSignal waits for the 300 ms given in the grant.
    Bus()->Fire(grant(5, true, 300));
    EXPECT_EQ(5, level->Turns->Turns);
    EXPECT_EQ(1, level->Turns->OffersTaken);
    AdvanceTo(299);
    EXPECT_TRUE(TakeHeard().empty());
    AdvanceTo(300);
    EXPECT_EQ(std::vector<std::string>{"Turns 5 granted"}, TakeHeard());

    // A grant that is no offer, while the board is paused: told only after the pause.
    BoardDelay::SetPaused(true);
    // Sent at 300 ms with a delay of 100, so it would be told at 400 on a running board. The
    // budget goes from 5 to 7 at once even though the board is paused, and the offers stay at 1.
    Bus()->Fire(grant(2, false, 100));
    EXPECT_EQ(7, level->Turns->Turns);
    EXPECT_EQ(1, level->Turns->OffersTaken);
    AdvanceTo(900);
    EXPECT_TRUE(TakeHeard().empty());
    BoardDelay::SetPaused(false);
    // The clock doesn't move here. Ending the pause lets the wait finish, and the drain runs the
    // work that this set free.
    Drain();
    EXPECT_EQ(std::vector<std::string>{"Turns 7 granted"}, TakeHeard());
}

TEST_F(TurnLimitTest, OutOfTurnsWaitsForTheScreensWithoutATimeOut)
{
    LevelData* level = Board(0);
    level->CurrentStage = 0;
    auto* step = Tarvik::New<OutOfTurnsStep>(level);
    Listen(step);
    // An entry put in by hand to make the clearing visible: it has to survive the run without the
    // flag and be gone after the run with it.
    level->get_Runtime()->StateTable->Set(3, Tarvik::New<Tarvik::Object>());

    // Without the flag nothing happens.
    EXPECT_TRUE(step->Execute()->get_IsCompletedSuccessfully());
    EXPECT_TRUE(TakeReports().empty());
    EXPECT_TRUE(TakeHeard().empty());
    EXPECT_EQ(1, level->get_Runtime()->StateTable->Count());

    level->Turns->Flag = true;
    // The signal goes out and the state table is emptied inside this call; after that the task
    // stays open for the screens.
    Task* running = step->Execute();
    EXPECT_EQ(std::vector<std::string>{"OutOfTurns 0 5 300"}, TakeHeard());
    EXPECT_EQ(0, level->get_Runtime()->StateTable->Count());
    // A whole virtual minute without an answer must neither end the task nor report a state.
    AdvanceTo(60000);
    EXPECT_FALSE(running->get_IsCompleted());
    EXPECT_TRUE(TakeReports().empty());

    // The screens' answer. The waiting step goes on when the queue is drained, and only then
    // reports that the level is over.
    Bus()->Fire<ScreenNoticeSignal>();
    Drain();
    EXPECT_TRUE(running->get_IsCompletedSuccessfully());
    EXPECT_EQ(std::vector<int32_t>{OutOfTurnsStep::kLevelOverState}, TakeReports());

    // Cleaned up, the step no longer counts moves.
    step->CleanUp();
    Bus()->Fire<MoveMadeSignal>();
    EXPECT_EQ(0, level->Turns->Turns);
}

// --- unit attacks -------------------------------------------------------------------------------------

class UnitAttackTest : public TurnStepTest
{
protected:
    LevelData* Board() { return Level(3, 4, Vector2Int(0, 0), Vector2Int(4, 3)); }
    // Cells are given as row and column and join the group in the order written, which is also the
    // order of their attacks and tracks. An empty list is allowed; some tests fill the group
    // afterwards.
    static MatchGroup* Group(LevelData* level, std::initializer_list<std::pair<int32_t, int32_t>> cells, int32_t power,
                             bool noCrits = false)
    {
        auto* group = Tarvik::New<MatchGroup>();
        for (const auto& [row, column] : cells)
            group->Cells->Add(level->GetCell(row, column));
        group->Power = power;
        group->NoCrits = noCrits;
        level->get_Runtime()->AttackGroups->Add(group);
        return group;
    }
    UnitAttackStep* Step(LevelData* level, int32_t countdown)
    {
        auto* step = Tarvik::New<UnitAttackStep>(level);
        // The countdown goes down with each attack that may be critical, and the attack that
        // brings it to 0 is the candidate. A value of 100 or more keeps criticals out of a test
        // that isn't about them.
        step->CritCountdown = countdown;
        return step;
    }
};

TEST_F(UnitAttackTest, AGroupOfNonAttackersEmptiesItsCellsAndCompletesAtOnce)
{
    LevelData* level = Board();
    level->GetCell(0, 0)->SetElement(Enemy(3));
    level->GetCell(0, 1)->SetElement(Tarvik::New<MovingElement>());
    Place(level, 2, 3, Enemy(9), "target");
    // Three cells, none with an attacker: an enemy, a moving element and a cell left empty. The
    // group signal still counts all three.
    Group(level, {{0, 0}, {0, 1}, {1, 1}}, 10);
    UnitAttackStep* step = Step(level, 2);
    EXPECT_TRUE(step->Execute()->get_IsCompletedSuccessfully());
    EXPECT_TRUE(level->GetCell(0, 0)->get_IsEmpty());
    EXPECT_TRUE(level->GetCell(0, 1)->get_IsEmpty());
    EXPECT_EQ(std::vector<std::string>{"Group 3"}, TakeHeard());
    // There was a target within reach, and its health of 9 shows that nobody struck it.
    EXPECT_EQ(9, Tarvik::As<ElementKind2>(level->GetCell(2, 3)->Element)->m_Health);
    AdvanceTo(2000);
    EXPECT_TRUE(TakeViews().empty());
    // Cells without an attacker don't use up the countdown.
    EXPECT_EQ(2, step->CritCountdown);
}

TEST_F(UnitAttackTest, TheSecondAttackOfTheRunIsCriticalAndASecondCriticalIsRefused)
{
    LevelData* level = Board();
    // The target has colour 2 and the attackers colour 1, so the damage is free of the same-colour
    // factor and a critical shows as a plain doubling of 10.
    auto* target = Enemy(1000, 2);
    Place(level, 0, 0, target, "target");
    for (int32_t column = 0; column < 4; ++column)
        Place(level, 2, column, Piece(1), "attacker");
    Group(level, {{2, 0}, {2, 1}, {2, 2}, {2, 3}}, 10);
    // The first attack takes the countdown to 1, the second to 0. One critical in a group of four
    // is a share of 1 / 4, below one half, so it is granted.
    UnitAttackStep* step = Step(level, 2);
    step->Execute();
    AdvanceTo(2000);
    const std::vector<std::string> hits = Matching(TakeViews(), "target hit");
    // The last number is the health left after that very attack: 1000 falls to 990, 970, 960 and
    // 950.
    EXPECT_EQ((std::vector<std::string>{"target hit 10 plain 0.99", "target hit 20 critical 0.97",
                                        "target hit 10 plain 0.96", "target hit 10 plain 0.95"}),
              hits);
    EXPECT_EQ(1, step->CritCount);
    EXPECT_EQ(950, target->m_Health);
    EXPECT_EQ(4, static_cast<int32_t>(Matching(TakeHeard(), "UnitHit").size()));

    // The countdown at its end with a share of one half: refused, and it keeps counting.
    Place(level, 2, 0, Piece(1), "attacker");
    step->CritCountdown = 1;
    step->CritCount = 1;
    step->GroupSize = 4;
    step->Tracks->Clear();
    // Called directly, past Execute, so that the counters set above are used as they are. A second
    // critical in a group of four would make 2 / 4, which is not below one half. The position (0,
    // 2) is x and y of cell (2, 0).
    step->ComputeAttack(Vector2Int(0, 2), level->GetCell(2, 0), 10, 1, 0);
    EXPECT_EQ(0, step->CritCountdown);
    EXPECT_EQ(1, step->CritCount);
    EXPECT_EQ(940, target->m_Health);
}

TEST_F(UnitAttackTest, EachAttackOfAPassStrikesWhatStandsAfterTheAttacksBeforeItAndWhatOthersPutMeanwhile)
{
    // Row 2 attacks left to right. The first kills the near enemy, so the second strikes the far one; hearing
    // of that hit, someone else puts a third enemy next to the last two attackers, who strike it.
    LevelData* level = Board();
    // 5 health against a power of 10: the first attack fells it, and with it gone the second has
    // to look further.
    auto* near = Enemy(5);
    auto* far = Enemy(1000);
    auto* late = Enemy(1000);
    Place(level, 1, 0, near, "near");
    Place(level, 0, 3, far, "far");
    for (int32_t column = 0; column < 4; ++column)
        Place(level, 2, column, Piece(1), "attacker");
    Group(level, {{2, 0}, {2, 1}, {2, 2}, {2, 3}}, 10);
    bool put = false;
    Bus()->Subscribe<UnitHitSignal>(Tarvik::Action<UnitHitSignal*>::FromLambda(
        [level, late, &put](UnitHitSignal*)
        {
            // The exchange makes this happen for the first hit alone. The later hits on the new
            // enemy send the same signal and would otherwise put it down again.
            if (!std::exchange(put, true))
                Place(level, 1, 2, late, "late");
        }));
    UnitAttackStep* step = Step(level, 100);
    step->Execute();
    AdvanceTo(3000);
    EXPECT_TRUE(level->GetCell(1, 0)->get_IsEmpty());
    // One attack on the far enemy and two on the late one: 1000 - 10 and 1000 - 20. The fall of
    // the near one sends no UnitHitSignal, so it is the second attack that brings in the late
    // enemy.
    EXPECT_EQ(990, far->m_Health);
    EXPECT_EQ(980, late->m_Health);
    EXPECT_EQ((std::vector<std::string>{"near hit 10 plain 0", "far hit 10 plain 0.99", "late hit 10 plain 0.99",
                                        "late hit 10 plain 0.98"}),
              Matching(TakeViews(), " hit "));
}

TEST_F(UnitAttackTest, TheSecondGroupNeverStrikesCriticallyNorCountsDown)
{
    for (int32_t colour : {3, 4, 5})
    {
        LevelData* level = Board();
        auto* target = Enemy(1000);
        target->Verdict.Set(false);
        Place(level, 0, 0, target, "target");
        for (int32_t column = 0; column < 3; ++column)
            Place(level, 2, column, Piece(colour), "attacker");
        Group(level, {{2, 0}, {2, 1}, {2, 2}}, 10);
        // With a countdown of 1 the first attack of an ordinary group of three would be critical,
        // as the test of the damage factors below shows. Here the countdown has to stay at 1
        // through all three attacks.
        UnitAttackStep* step = Step(level, 1);
        step->Execute();
        AdvanceTo(m_Now + 2000);
        // Three plain hits of 10. A single critical would leave 960.
        EXPECT_EQ(970, target->m_Health) << colour;
        EXPECT_EQ(1, step->CritCountdown) << colour;
        // The three colours share one journal and one list of signals, so both are emptied before
        // the next round.
        TakeViews();
        TakeHeard();
    }
}

TEST_F(UnitAttackTest, CriticalAndSameColourMultiplyTheDamage)
{
    LevelData* level = Board();
    // Target and attackers share colour 1, which multiplies the power by three: 10 becomes 30.
    auto* target = Enemy(100, 1);
    Place(level, 0, 0, target, "target");
    for (int32_t column = 0; column < 3; ++column)
        Place(level, 2, column, Piece(1), "attacker");
    Group(level, {{2, 0}}, 10);
    // The flag at the end bars criticals for this group, although by its size of two it is not the
    // reason for the first group's refusal.
    Group(level, {{2, 1}, {2, 2}}, 10, true);
    UnitAttackStep* step = Step(level, 1);
    step->Execute();
    AdvanceTo(2000);
    // The first is alone in its group: 1 / 1 is not below one half. The second group takes no criticals.
    EXPECT_EQ(
        (std::vector<std::string>{"target hit 30 plain 0.7", "target hit 30 plain 0.4", "target hit 30 plain 0.1"}),
        Matching(TakeViews(), "target hit"));

    LevelData* again = Board();
    auto* second = Enemy(100, 1);
    Place(again, 0, 0, second, "target");
    for (int32_t column = 0; column < 3; ++column)
        Place(again, 2, column, Piece(1), "attacker");
    Group(again, {{2, 0}, {2, 1}, {2, 2}}, 10);
    UnitAttackStep* critical = Step(again, 1);
    critical->Execute();
    AdvanceTo(4000);
    // Both factors together: 10 * 2 * 3 = 60, and 100 - 60 leaves 0.4. Only the first hit is
    // compared, since the critical falls on it.
    EXPECT_EQ("target hit 60 critical 0.4", Matching(TakeViews(), "target hit").front());
}

TEST_F(UnitAttackTest, ADefeatedTargetLeavesTheModelAtOnceAndItsViewInTheFinishPhase)
{
    LevelData* level = Board();
    Place(level, 0, 0, Enemy(10), "target");
    Place(level, 2, 0, Piece(1), "attacker");
    Group(level, {{2, 0}}, 10);
    UnitAttackStep* step = Step(level, 3);
    // The whole fight is settled in the model within this call: the target has fallen and both
    // cells are empty before any wait has passed. What follows on the clock is the views' replay.
    Task* run = step->Execute();
    EXPECT_TRUE(level->GetCell(0, 0)->get_IsEmpty());
    EXPECT_TRUE(level->GetCell(2, 0)->get_IsEmpty());
    // The numbers are the target's x and y, the flight's 0.35 seconds and a factor that is 1 here
    // and 1.5 in fast mode.
    EXPECT_EQ(std::vector<std::string>{"attacker move 0 0 0.35 1"}, TakeViews());
    AdvanceTo(349);
    EXPECT_TRUE(TakeViews().empty());
    AdvanceTo(350);
    EXPECT_EQ(std::vector<std::string>{"target hit 10 plain 0"}, TakeViews());
    AdvanceTo(699);
    EXPECT_TRUE(TakeViews().empty());
    EXPECT_FALSE(run->get_IsCompleted());
    // The replay waits twice, 350 ms for the launch and 350 ms after the hit, so nothing may be
    // released before 700.
    AdvanceTo(700);
    // "spawn 0" is the line a view writes when it is released. Both views outlive their elements
    // by 700 ms.
    EXPECT_EQ((std::vector<std::string>{"target spawn 0", "attacker spawn 0"}), TakeViews())
        << "the target's release is queued by the attack, the attacker's after it";
    EXPECT_TRUE(run->get_IsCompletedSuccessfully());
    // UnitHitSignal is for a target that still stands; a target felled by the blow sends none.
    EXPECT_TRUE(Matching(TakeHeard(), "UnitHit").empty());
}

TEST_F(UnitAttackTest, AHitOnAPartShowsOnTheViewOfItsWholeWhileTheAttackerFliesToThePartsCell)
{
    // A two-cell obstacle: its whole at (0, 0), its part at (0, 1), nearer to the attacker below it.
    LevelData* level = Board();
    auto* whole = Tarvik::New<ElementKind16>();
    whole->SetMaxHealth(40);
    auto* part = Tarvik::New<ElementKind6>();
    // A part has no health of its own: it reads its owner's, which is why both show 30 after the
    // one hit of 10.
    part->Owner = whole;
    Place(level, 0, 0, whole, "whole");
    Place(level, 0, 1, part, "part");
    Place(level, 2, 1, Piece(1), "attacker");
    Group(level, {{2, 1}}, 10);
    UnitAttackStep* step = Step(level, 3);
    step->Execute();
    EXPECT_EQ(std::vector<std::string>{"attacker move 1 0 0.35 1"}, TakeViews()) << "to the part's cell";
    AdvanceTo(350);
    EXPECT_EQ(std::vector<std::string>{"whole hit 10 plain 0.75"}, TakeViews()) << "the whole draws the part";
    EXPECT_EQ(30, whole->get_Health());
    EXPECT_EQ(30, part->get_Health());
    AdvanceTo(2000);
    TakeViews();
    TakeHeard();
}

TEST_F(UnitAttackTest, FastModeShortensTheLaunchAndTracksStart50MsApart)
{
    LevelData* level = Board();
    // Fast mode halves the launch wait from 350 to 175 ms. The flight keeps its 0.35 and its last
    // number rises to 1.5.
    level->get_Runtime()->FastMode = true;
    Place(level, 0, 0, Enemy(100), "target");
    Place(level, 2, 0, Piece(1), "first");
    Place(level, 2, 1, Piece(1), "second");
    Group(level, {{2, 0}, {2, 1}}, 10);
    UnitAttackStep* step = Step(level, 1);
    step->Execute();
    std::vector<std::pair<int64_t, std::string>> timeline;
    // Stamps the waiting lines with the present time. It has to be called once before the loop for
    // the lines written inside Execute at 0 ms, and after each millisecond from then on.
    auto note = [&]
    {
        for (const std::string& line : TakeViews())
            timeline.emplace_back(m_Now, line);
    };
    note();
    while (m_Now < 1000)
    {
        AdvanceTo(m_Now + 1);
        note();
    }
    EXPECT_EQ((std::vector<std::pair<int64_t, std::string>>{
                  {0, "first move 0 0 0.35 1.5"},
                  {50, "second move 0 0 0.35 1.5"},
                  {175, "target hit 10 plain 0.9"},
                  {225, "target hit 10 plain 0.8"},
                  {525, "first spawn 0"},
                  {575, "second spawn 0"},
              }),
              timeline)
        << "no critical in fast mode; the hit wait stays 350 ms";
}

TEST_F(UnitAttackTest, OverlaysEffectsAndBarricadesFallInTheFinishPhase)
{
    LevelData* level = Board();
    auto* cover = Tarvik::New<CellEffectKind5>();
    // One point of health, so a single attack brings the cover down; the same goes for the
    // barricade.
    cover->MaxHealth = 1;
    cover->set_Health(1);
    level->GetCell(0, 0)->get_Effects()->Add(cover);
    // A cover's view is kept under the id of its cell, a barricade's under its own id. Without
    // these entries the finish phase would have no view to release.
    level->SetCellView(level->GetCell(0, 0)->get_Id(), Tarvik::New<UnitView>("cover"));
    auto* barricade = Tarvik::New<BreakableBarricade>();
    // From and To are x and y: the barricade lies in column 3 between rows 2 and 1, right in front
    // of the second attacker at (2, 3).
    barricade->From = Vector2Int(3, 2);
    barricade->To = Vector2Int(3, 1);
    barricade->HealthTotal = barricade->Health = 1;
    level->Barricades->Add(barricade);
    level->SetBarricadeView(barricade->get_Id(), Tarvik::New<UnitView>("barricade"));
    Place(level, 2, 0, Piece(1), "a");
    Place(level, 2, 3, Piece(1), "b");
    Group(level, {{2, 0}, {2, 3}}, 10);
    UnitAttackStep* step = Step(level, 3);
    step->Execute();
    EXPECT_EQ(0, level->GetCell(0, 0)->get_Effects()->Count()) << "the effect leaves the cell at once";
    EXPECT_EQ(0, level->Barricades->Count());
    // Drops what was heard during Execute, so that the layer's signal checked next must come from
    // the replay.
    TakeHeard();
    AdvanceTo(749);
    EXPECT_EQ(std::vector<std::string>{"LayerDestroyed 5"}, TakeHeard());
    const std::vector<std::string> views = TakeViews();
    // The second attacker flies to the middle of the barricade's two cells: column 3, row (2 + 1)
    // / 2 = 1.5.
    EXPECT_EQ((std::vector<std::string>{"b move 3 1.5 0.35 1"}), Matching(views, "b move"));
    EXPECT_TRUE(Matching(views, "barricade spawn").empty());
    // The second track starts at 50 ms and finishes 700 ms later, hence 750 and not 700.
    AdvanceTo(750);
    EXPECT_EQ(std::vector<std::string>{"barricade spawn 0"}, Matching(TakeViews(), "barricade spawn"));
}

// A step whose launches add actions of its own around the step's queued calls, as the bonus steps do; a round
// other than 0 is noted with each.
class InterleavingAttackStep final : public UnitAttackStep
{
    TARVIK_CLASS(InterleavingAttackStep, UnitAttackStep)

public:
    explicit InterleavingAttackStep(LevelData* board) : UnitAttackStep(board) {}
    void QueueLaunch(BoardCell* cell, int32_t index, float x, float y) override
    {
        AttackTrack* track = (*Tracks)[index];
        // Copied now, because the actions run long after this call and Round may by then have been
        // set for the next level. Each line thus names the round in which it was queued.
        const int32_t round = Round;
        const auto note = [round](const char* what)
        {
            return Tarvik::Action<>::FromLambda(
                [round, what] {
                    UnitView::Journal().emplace_back(std::string("own ") + what +
                                                     (round != 0 ? " " + std::to_string(round) : ""));
                });
        };
        // The base call stands between the two notes on purpose: it adds the move to Launch and
        // the hit to Hit, so the notes land before and after the move and after the hit.
        track->Launch->Add(note("before move"));
        UnitAttackStep::QueueLaunch(cell, index, x, y);
        track->Launch->Add(note("after move"));
        track->Hit->Add(note("after hit"));
        // At this point Finish may already hold the release of a fallen target, queued by the
        // attack before the launch. The attacker's own release is added after this method returns,
        // so this note comes between them.
        track->Finish->Add(note("finish"));
    }
    int32_t Round = 0;
};
} // namespace

// The unnamed namespace is closed for the registration and opened again after it. Within one
// source file both parts are the same namespace, so the fixtures above stay visible below.
TARVIK_REGISTER(InterleavingAttackStep, kitstest::kTestImage, "GameTests", "InterleavingAttackStep") {}

namespace
{
TEST_F(UnitAttackTest, TheStepsCallsAndActionsAddedByOthersReplayInTheOrderTheyWereAdded)
{
    // The target falls: its release is queued before the launch, the attacker's after the launch's own finish.
    LevelData* level = Board();
    Place(level, 0, 0, Enemy(10), "target");
    Place(level, 2, 0, Piece(1), "attacker");
    Group(level, {{2, 0}}, 10);
    auto* step = Tarvik::New<InterleavingAttackStep>(level);
    step->CritCountdown = 3;
    Task* run = step->Execute();
    // Long enough for the whole replay of 700 ms; only the order of the lines matters here.
    AdvanceTo(2000);
    EXPECT_TRUE(run->get_IsCompletedSuccessfully());
    EXPECT_EQ((std::vector<std::string>{"own before move", "attacker move 0 0 0.35 1", "own after move",
                                        "target hit 10 plain 0", "own after hit", "target spawn 0", "own finish",
                                        "attacker spawn 0"}),
              TakeViews());
}

TEST_F(UnitAttackTest, EachPassReplaysItsOwnAttacksAndAReplayLeftWaitingKeepsItsLevelsCalls)
{
    LevelData* first = Board();
    auto* target = Enemy(1000);
    Place(first, 0, 0, target, "first target");
    Place(first, 2, 0, Piece(1), "first attacker");
    Group(first, {{2, 0}}, 10);
    UnitAttackStep* step = Step(first, 100);
    step->Execute();
    AdvanceTo(2000);
    EXPECT_EQ((std::vector<std::string>{"first attacker move 0 0 0.35 1", "first target hit 10 plain 0.99",
                                        "first attacker spawn 0"}),
              TakeViews());

    // A second pass of the level reuses the first's track: it replays its own attack alone.
    first->get_Runtime()->AttackGroups->Clear();
    Place(first, 2, 1, Piece(1), "second attacker");
    Group(first, {{2, 1}}, 10);
    step->Execute();
    AdvanceTo(4000);
    EXPECT_EQ((std::vector<std::string>{"second attacker move 0 0 0.35 1", "first target hit 10 plain 0.98",
                                        "second attacker spawn 0"}),
              TakeViews());

    // A pass whose replay still waits when the step moves to the next level and attacks there.
    first->get_Runtime()->AttackGroups->Clear();
    Place(first, 2, 2, Piece(1), "third attacker");
    Group(first, {{2, 2}}, 10);
    step->Execute();
    // 100 ms into the pass begun at 4000: the launch has played, the hit is due at 4350 and the
    // release at 4700.
    AdvanceTo(4100);
    EXPECT_EQ(std::vector<std::string>{"third attacker move 0 0 0.35 1"}, TakeViews());
    LevelData* next = Board();
    Place(next, 0, 3, Enemy(1000), "next target");
    Place(next, 2, 3, Piece(1), "next attacker");
    Group(next, {{2, 3}}, 10);
    // Turns the same step to another board while a track of the old one still waits. The countdown
    // is set anew right after, so that this level sees no critical either.
    step->BeginLevel(next);
    step->CritCountdown = 100;
    step->Execute();
    AdvanceTo(6000);
    // The lines of both levels are mixed in time, since the old replay and the new one run side by
    // side; they are compared level by level.
    const std::vector<std::string> views = TakeViews();
    EXPECT_EQ(std::vector<std::string>{"first target hit 10 plain 0.97"}, Matching(views, "first target hit"));
    EXPECT_EQ(std::vector<std::string>{"third attacker spawn 0"}, Matching(views, "third attacker spawn"));
    EXPECT_EQ((std::vector<std::string>{"next attacker move 3 0 0.35 1", "next target hit 10 plain 0.99",
                                        "next attacker spawn 0"}),
              Matching(views, "next "));
    // Three passes of one attack each: 1000 - 3 * 10. The hit replayed late showed 0.97 but took
    // nothing off a second time.
    EXPECT_EQ(970, target->m_Health);
}

TEST_F(UnitAttackTest, EachPassEndsWhenItsOwnReplaysHaveEnded)
{
    // Passes of one size and of others in turn: each pass's task stays open until its last track's finish.
    LevelData* level = Board();
    // Health enough to outlast all passes, so the target writes hit lines but no release, and the
    // "spawn" lines count attackers alone.
    auto* target = Enemy(100000);
    Place(level, 0, 0, target, "target");
    UnitAttackStep* step = Step(level, 1000);
    for (const int32_t size : {2, 2, 3, 2, 1, 3})
    {
        level->get_Runtime()->AttackGroups->Clear();
        const char* const names[] = {"attacker 0", "attacker 1", "attacker 2"};
        // Begins empty, as the number of its cells changes from pass to pass.
        MatchGroup* group = Group(level, {}, 10);
        for (int32_t column = 0; column < size; ++column)
        {
            Place(level, 2, column, Piece(1), names[column]);
            group->Cells->Add(level->GetCell(2, column));
        }
        const int64_t start = m_Now;
        Task* pass = step->Execute();
        // The last track starts (size - 1) * 50 ms in and finishes 700 ms later.
        const int64_t end = start + (size - 1) * 50 + 700;
        AdvanceTo(end - 1);
        EXPECT_FALSE(pass->get_IsCompleted()) << size;
        // One millisecond before the end all finishes but the last have played. A pass that ended
        // with its first track, or a leftover track of a larger pass, would break one of these
        // counts.
        EXPECT_EQ(size - 1, static_cast<int32_t>(Matching(TakeViews(), "spawn").size()))
            << "the finishes before the last, pass of " << size;
        AdvanceTo(end);
        EXPECT_TRUE(pass->get_IsCompletedSuccessfully()) << size;
        EXPECT_EQ(1u, Matching(TakeViews(), "spawn").size()) << size;
        // Moves well past the end, so that a replay wrongly left over would write its lines into
        // the next pass's count.
        AdvanceTo(end + 100);
        TakeHeard();
    }
}

TEST_F(UnitAttackTest, ATrackWithNothingToLaunchOrHitFinishesWhenItStarts)
{
    // The middle cell holds no attacker: its view goes back to the pool when its track starts, 50 ms in.
    LevelData* level = Board();
    Place(level, 0, 0, Enemy(1000), "target");
    Place(level, 2, 0, Piece(1), "first");
    // A moving element doesn't attack, so its track gets neither a launch nor a hit and none of
    // their waits; it still takes its place in the 50 ms spacing.
    Place(level, 2, 1, Tarvik::New<MovingElement>(), "bystander");
    Place(level, 2, 2, Piece(1), "third");
    Group(level, {{2, 0}, {2, 1}, {2, 2}}, 10);
    UnitAttackStep* step = Step(level, 100);
    Task* pass = step->Execute();
    std::vector<std::pair<int64_t, std::string>> timeline;
    for (const std::string& line : TakeViews())
        timeline.emplace_back(m_Now, line);
    while (m_Now < 1000)
    {
        AdvanceTo(m_Now + 1);
        for (const std::string& line : TakeViews())
            timeline.emplace_back(m_Now, line);
        // The third track starts at 100 ms and finishes at 800, so the pass has to be open at 799
        // although two of its tracks are over.
        if (m_Now == 799)
        {
            EXPECT_FALSE(pass->get_IsCompleted());
        }
    }
    EXPECT_TRUE(pass->get_IsCompletedSuccessfully());
    EXPECT_EQ((std::vector<std::pair<int64_t, std::string>>{
                  {0, "first move 0 0 0.35 1"},
                  {50, "bystander spawn 0"},
                  {100, "third move 0 0 0.35 1"},
                  {350, "target hit 10 plain 0.99"},
                  {450, "target hit 10 plain 0.98"},
                  {700, "first spawn 0"},
                  {800, "third spawn 0"},
              }),
              timeline);

    // A track replayed on its own: a finish that fails gives a failed task, as a routine's would.
    auto* failing = Tarvik::New<AttackTrack>();
    // With just a finish there is nothing to wait for: RunTrack plays it within the call and
    // returns a task that has already failed, instead of letting the exception out to the caller.
    failing->Finish->Add(Tarvik::Action<>::FromLambda(
        [] { Tarvik::Throw<Tarvik::InvalidOperationException>("the finish fails"); }));
    Task* replay = step->RunTrack(failing);
    ASSERT_TRUE(replay->get_IsFaulted());
    EXPECT_NE(nullptr, Tarvik::As<Tarvik::InvalidOperationException>(replay->get_Exception()));
    // One with a hit of its own waits the hit's 350 ms before its finish.
    auto* hitting = Tarvik::New<AttackTrack>();
    int32_t finished = 0;
    // The action does nothing. That the list isn't empty is what makes the track wait its 350 ms.
    hitting->Hit->Add(Tarvik::Action<>::FromLambda([] {}));
    hitting->Finish->Add(Tarvik::Action<>::FromLambda([&finished] { ++finished; }));
    const int64_t start = m_Now;
    replay = step->RunTrack(hitting);
    AdvanceTo(start + 349);
    EXPECT_EQ(0, finished);
    EXPECT_FALSE(replay->get_IsCompleted());
    AdvanceTo(start + 350);
    EXPECT_EQ(1, finished);
    EXPECT_TRUE(replay->get_IsCompletedSuccessfully());
}

// A step whose tracks of the chosen places fail in their finish, each with its own message.
class FailingFinishStep final : public UnitAttackStep
{
    TARVIK_CLASS(FailingFinishStep, UnitAttackStep)

public:
    explicit FailingFinishStep(LevelData* board) : UnitAttackStep(board) {}
    Tarvik::Task* RunAttacks() override
    {
        // The texts and their array are static, so the pointer taken by an action below is still
        // valid when the action runs much later.
        static const char* const kMessages[] = {"finish 0 fails", "finish 1 fails", "finish 2 fails"};
        // By now all attacks have been computed and the tracks filled, but none replayed. The
        // failing action goes to the end of Finish, so the release of the view still plays before
        // it. The limit of 3 is the number of messages.
        for (int32_t i = 0; i < Tracks->Count() && i < 3; ++i)
            if ((Failing >> i & 1u) != 0)
            {
                const char* message = kMessages[i];
                (*Tracks)[i]->Finish->Add(Tarvik::Action<>::FromLambda(
                    [message] { Tarvik::Throw<Tarvik::InvalidOperationException>(message); }));
            }
        return UnitAttackStep::RunAttacks();
    }
    // Bit i fails track i, from the lowest: 0b101 fails the first and the third. The shift binds
    // more tightly than the &, so the test above needs no brackets around it.
    uint32_t Failing = 0;
};
} // namespace

TARVIK_REGISTER(FailingFinishStep, kitstest::kTestImage, "GameTests", "FailingFinishStep") {}

namespace
{
TEST_F(UnitAttackTest, APassEndsWhenAllItsReplaysHaveEndedWithTheFailureOfTheFirstTrackThatFailed)
{
    // Three places: an attacker ('a', its finish 700 ms after its track starts, or when it starts without a
    // target on the board) or a bystander ('b', its finish when its track starts); tracks start 50 ms apart, and
    // the pass waits 50 ms after the last start. The failing places, when the pass ends, and which failure it
    // carries (none: it succeeds). Each pass is followed by one without failures on the same step.
    struct Case
    {
        // Read from left to right, one letter for each column, while the lowest bit of failing is
        // the first column: "aab" with 0b110 fails the second 'a' and the 'b'.
        const char* layout;
        bool target;
        uint32_t failing;
        // The later of two times: the last finish, and 50 ms after the last start. "aba" gives 100
        // + 700 = 800 and "aab" 50 + 700 = 750. Without a target the finishes fall at 0, 50 and
        // 100, and the wait after the last start makes it 150.
        int64_t end;
        const char* failure;
    };
    const Case cases[] = {
        {"aba", true, 0b011, 800, "finish 0 fails"}, // the bystander fails first, but the first track's counts
        {"aba", true, 0b010, 800, "finish 1 fails"}, // a failure at 50 ms waits for the last finish
        {"aab", true, 0b110, 750, "finish 1 fails"},  {"abb", true, 0b100, 700, "finish 2 fails"},
        {"aaa", true, 0b101, 800, "finish 0 fails"},  {"aaa", true, 0b000, 800, nullptr},
        {"aba", false, 0b010, 150, "finish 1 fails"}, // every replay over before the last start's wait ends
    };
    for (const Case& c : cases)
    {
        LevelData* level = Board();
        if (c.target)
            Place(level, 0, 0, Enemy(100000), "target");
        // One step serves both passes of a case, so that a failure kept from the first pass would
        // show in the second.
        auto* step = Tarvik::New<FailingFinishStep>(level);
        step->CritCountdown = 1000;
        for (const uint32_t failing : {c.failing, 0u})
        {
            level->get_Runtime()->AttackGroups->Clear();
            for (int32_t column = 0; column < 3; ++column)
            {
                // The cast gives both branches of the condition one type; the two element classes
                // would not convert to each other.
                ElementBase* element =
                    c.layout[column] == 'a' ? static_cast<ElementBase*>(Piece(1)) : Tarvik::New<MovingElement>();
                Place(level, 2, column, element, "placed");
            }
            Group(level, {{2, 0}, {2, 1}, {2, 2}}, 10);
            step->Failing = failing;
            const int64_t start = m_Now;
            Task* pass = step->Execute();
            const int64_t end = start + c.end;
            AdvanceTo(end - 1);
            EXPECT_FALSE(pass->get_IsCompleted()) << c.layout << " " << failing;
            AdvanceTo(end);
            ASSERT_TRUE(pass->get_IsCompleted()) << c.layout << " " << failing;
            // The second pass expects success. In the case that has no failing places both rounds
            // are the same and both expect none.
            const char* failure = failing == c.failing ? c.failure : nullptr;
            if (failure == nullptr)
                EXPECT_TRUE(pass->get_IsCompletedSuccessfully()) << c.layout << " " << failing;
            else
            {
                // Asserted rather than expected, because the next line reads the exception, which
                // is there only if the task has failed.
                ASSERT_TRUE(pass->get_IsFaulted()) << c.layout << " " << failing;
                EXPECT_EQ(failure, pass->get_Exception()->GetMessage()->ToUtf8()) << c.layout;
            }
            // Every finish played, the failing ones up to their failure.
            EXPECT_EQ(3u, Matching(TakeViews(), "placed spawn").size()) << c.layout << " " << failing;
            AdvanceTo(end + 100);
        }
    }
}

TEST_F(UnitAttackTest, PassesOfManyTracksAndOfFewReplayEachTrackOnItsOwnTime)
{
    // Up to eleven attackers at once: each track's launch at its start, its hit 350 ms and its finish 700 ms later.
    LevelData* level = Level(3, 4, Vector2Int(0, 0), Vector2Int(4, 3));
    Place(level, 0, 0, Enemy(100000), "target");
    UnitAttackStep* step = Step(level, 100000);
    for (const int32_t size : {11, 3, 11, 9})
    {
        level->get_Runtime()->AttackGroups->Clear();
        MatchGroup* group = Group(level, {}, 10);
        static const char* const kNames[] = {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "a10"};
        for (int32_t i = 0; i < size; ++i)
        {
            // Cell 0 belongs to the target, so attacker i stands on cell i + 1, split by the width
            // of 4: attacker 3 is on cell 4, which is (1, 0). Eleven attackers fill the board.
            const int32_t cell = i + 1;
            Place(level, cell / 4, cell % 4, Piece(1), kNames[i]);
            group->Cells->Add(level->GetCell(cell / 4, cell % 4));
        }
        const int64_t start = m_Now;
        Task* pass = step->Execute();
        std::vector<std::pair<int64_t, std::string>> timeline;
        const int64_t end = start + (size - 1) * 50 + 700;
        while (m_Now < end)
        {
            // The lines are taken before the clock moves on, so they carry the millisecond in
            // which they were written. The lines of the final millisecond are collected after the
            // loop.
            for (const std::string& line : TakeViews())
                timeline.emplace_back(m_Now - start, line);
            EXPECT_FALSE(pass->get_IsCompleted()) << size << " at " << m_Now - start;
            AdvanceTo(m_Now + 1);
        }
        for (const std::string& line : TakeViews())
            timeline.emplace_back(m_Now - start, line);
        EXPECT_TRUE(pass->get_IsCompletedSuccessfully()) << size;
        std::vector<std::pair<int64_t, std::string>> expected;
        for (int32_t i = 0; i < size; ++i)
        {
            const std::string name = kNames[i];
            expected.emplace_back(i * 50, name + " move 0 0 0.35 1");
            expected.emplace_back(i * 50 + 700, name + " spawn 0");
        }
        std::vector<std::pair<int64_t, std::string>> own;
        // The target's hits are set aside and only counted further down, which leaves the two
        // lines of each attacker to compare with their exact times.
        for (const auto& [at, line] : timeline)
            if (line.rfind("target", 0) != 0)
                own.push_back({at, line});
        std::stable_sort(own.begin(), own.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // The expected lines were built attacker by attacker and have to be put in time order:
        // with eleven, the last launch is at 500 ms, before the first release at 700. The stable
        // sort keeps lines of one moment in their order.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        EXPECT_EQ(expected, own) << size;
        size_t hits = 0;
        for (const auto& entry : timeline)
            hits += entry.second.rfind("target hit", 0) == 0 ? 1 : 0;
        EXPECT_EQ(static_cast<size_t>(size), hits) << size;
        AdvanceTo(m_Now + 100);
    }
}

// What work posted by a track's finish sees of its pass when it runs.
Task* g_PostedPass = nullptr;
std::vector<bool> g_PassDoneWhenPosted;

void NotePass(Tarvik::Object*)
{
    g_PassDoneWhenPosted.push_back(g_PostedPass->get_IsCompleted());
}

TEST_F(UnitAttackTest, APassEndsAfterTheWorkItsLastFinishPosted)
{
    // The pass's end is posted when its last finish has played, after whatever that finish posted itself: work
    // posted by the finish finds the pass still open. Passes of one and of two attackers, each run twice.
    LevelData* level = Board();
    Place(level, 0, 0, Enemy(100000), "target");
    UnitAttackStep* step = Step(level, 100000);
    // Built once and posted anew in each round; the state passed along with it is null and
    // NotePass doesn't use it.
    auto* note = Tarvik::SendOrPostCallbackBase::Create<Tarvik::SendOrPostCallback>(&NotePass);
    for (const int32_t size : {1, 2, 1, 2})
    {
        level->get_Runtime()->AttackGroups->Clear();
        MatchGroup* group = Group(level, {}, 10);
        for (int32_t column = 0; column < size; ++column)
        {
            Place(level, 2, column, Piece(1), "attacker");
            group->Cells->Add(level->GetCell(2, column));
        }
        g_PassDoneWhenPosted.clear();
        Task* pass = step->Execute();
        // Set as soon as Execute returns and before the clock moves. The finish that posts the
        // callback is at least 700 ms away, so NotePass finds the pass of its own round here.
        g_PostedPass = pass;
        // The last track to finish is the last one started. The action is appended after Execute,
        // so it is the final one of that track's list.
        AttackTrack* last = (*step->Tracks)[size - 1];
        last->Finish->Add(Tarvik::Action<>::FromLambda(
            [note] { Tarvik::SynchronizationContext::get_Current()->Post(note, nullptr); }));
        AdvanceTo(m_Now + (size - 1) * 50 + 700);
        // The pass is complete after the drain of that same millisecond, although the posted work
        // ran earlier in it and still saw it open.
        EXPECT_TRUE(pass->get_IsCompletedSuccessfully()) << size;
        EXPECT_EQ(std::vector<bool>{false}, g_PassDoneWhenPosted) << size;
        AdvanceTo(m_Now + 100);
        TakeViews();
    }
    // The global would go on pointing to the last round's task after the test.
    g_PostedPass = nullptr;
}

TEST_F(UnitAttackTest, APauseHoldsTheReplaysWaitsBegunWhileItLastsAndTheNextPassKeepsItsOwnTimes)
{
    // Two attackers: tracks start at 0 and 50 ms. The board pauses at 100 ms: the launch waits begun before run
    // out (hits at 350 and 400 ms), the hit waits begun during the pause hold both finishes until it ends at
    // 1000 ms. The next pass, unpaused, plays on its own times.
    LevelData* level = Board();
    Place(level, 0, 0, Enemy(100000), "target");
    UnitAttackStep* step = Step(level, 100000);
    for (const bool paused : {true, false})
    {
        level->get_Runtime()->AttackGroups->Clear();
        Place(level, 2, 0, Piece(1), "first");
        Place(level, 2, 1, Piece(1), "second");
        Group(level, {{2, 0}, {2, 1}}, 10);
        const int64_t start = m_Now;
        Task* pass = step->Execute();
        std::vector<std::pair<int64_t, std::string>> timeline;
        while (m_Now < start + 1200)
        {
            for (const std::string& line : TakeViews())
                if (line.rfind("target", 0) != 0)
                    timeline.emplace_back(m_Now - start, line);
            // Follows the taking of the lines, so the launches at 0 and 50 ms are already noted.
            // The waits that end at 350 and 400 were begun before this moment and are not held.
            if (paused && m_Now == start + 100)
                BoardDelay::SetPaused(true);
            if (paused && m_Now == start + 1000)
            {
                BoardDelay::SetPaused(false);
                // Both finishes run here without the clock moving. Their lines are collected at
                // once, or they would be stamped 1001 by the next turn of the loop.
                Drain();
                for (const std::string& line : TakeViews())
                    if (line.rfind("target", 0) != 0)
                        timeline.emplace_back(m_Now - start, line);
            }
            AdvanceTo(m_Now + 1);
        }
        // The pass that was held is complete by 1200 ms too: once its finishes have played,
        // nothing of the pause remains.
        EXPECT_TRUE(pass->get_IsCompletedSuccessfully()) << paused;
        const std::vector<std::pair<int64_t, std::string>> expected =
            paused ? std::vector<std::pair<int64_t, std::string>>{{0, "first move 0 0 0.35 1"},
                                                                  {50, "second move 0 0 0.35 1"},
                                                                  {1000, "first spawn 0"},
                                                                  {1000, "second spawn 0"}}
                   : std::vector<std::pair<int64_t, std::string>>{{0, "first move 0 0 0.35 1"},
                                                                  {50, "second move 0 0 0.35 1"},
                                                                  {700, "first spawn 0"},
                                                                  {750, "second spawn 0"}};
        // The unpaused round runs on the same step after the paused one, and its finishes have to
        // be back at 700 and 750 ms.
        EXPECT_EQ(expected, timeline) << paused;
        AdvanceTo(m_Now + 100);
    }
}

TEST_F(UnitAttackTest, TheNextLevelTakesTheTracksOfTheLastOnlyWhenNoReplayOfItStillWaits)
{
    for (const bool waiting : {false, true})
    {
        LevelData* first = Board();
        Place(first, 0, 0, Enemy(1000), "first target");
        Place(first, 2, 0, Piece(1), "first attacker");
        Group(first, {{2, 0}}, 10);
        auto* step = Tarvik::New<InterleavingAttackStep>(first);
        step->CritCountdown = 100;
        step->Round = 1;
        step->Execute();
        // After 2000 ms the replay is long over; after 100 ms its launch has played while its hit,
        // due at 350, still waits. The two rounds cover a track that is free and one that is not.
        AdvanceTo(m_Now + (waiting ? 100 : 2000));

        LevelData* next = Board();
        Place(next, 0, 3, Enemy(1000), "next target");
        Place(next, 2, 3, Piece(1), "next attacker");
        Group(next, {{2, 3}}, 10);
        step->BeginLevel(next);
        step->CritCountdown = 100;
        step->Round = 2;
        step->Execute();
        AdvanceTo(m_Now + 2000);
        const std::vector<std::string> views = TakeViews();
        // If the waiting track were taken over and emptied, round 1's lines would be missing; if
        // it were taken over without being emptied, they would appear twice. One of each is
        // expected in both rounds.
        EXPECT_EQ((std::vector<std::string>{"own after hit 1", "own after hit 2"}), Matching(views, "own after hit"))
            << waiting;
        EXPECT_EQ((std::vector<std::string>{"own finish 1", "own finish 2"}), Matching(views, "own finish")) << waiting;
        EXPECT_EQ(1u, Matching(views, "first target hit").size()) << waiting;
        EXPECT_EQ(1u, Matching(views, "next target hit").size()) << waiting;
    }
}

// --- moving elements ----------------------------------------------------------------------------------

class MovingElementTest : public TurnStepTest
{
protected:
    MovingElementStep* Step(LevelData* level)
    {
        auto* step = Tarvik::New<MovingElementStep>(level);
        // An unarmed step does nothing when executed, so each test gets it armed; one of them
        // disarms it again.
        step->Arm();
        Listen(step);
        return step;
    }
    Task* Run(MovingElementStep* step, bool afterMove)
    {
        // The step moves elements only after a move has been made. The signal raises MovesEnabled,
        // which the execution then uses up.
        if (afterMove)
            Bus()->Fire<MoveMadeSignal>();
        return step->Execute();
    }
};

TEST_F(MovingElementTest, ItSwapsWithADisplaceablePieceBelowAndAWallStopsIt)
{
    LevelData* level = Level(3, 1, Vector2Int(0, 0), Vector2Int(1, 3));
    // Replaces the ordinary cell at the bottom, so the walker has one cell to go and then a wall.
    PutCell(level, 2, 0, Tarvik::New<WallCell>());
    auto* walker = Tarvik::New<MovingElement>();
    Place<MovingElementView>(level, 0, 0, walker, "walker");
    auto* piece = Piece(1);
    Place(level, 1, 0, piece, "piece");
    MovingElementStep* step = Step(level);

    Task* first = Run(step, true);
    // The swap is complete in the model right after Execute, while the task stays open for the 200
    // ms that the two views need.
    EXPECT_EQ(walker, level->GetCell(1, 0)->Element);
    EXPECT_EQ(piece, level->GetCell(0, 0)->Element);
    EXPECT_EQ((std::vector<std::string>{"walker move 0 1 0.2 1", "piece move 0 0 0.2 1", "piece grid 0 0",
                                        "walker grid 0 1"}),
              TakeViews());
    AdvanceTo(199);
    EXPECT_FALSE(first->get_IsCompleted());
    AdvanceTo(200);
    EXPECT_TRUE(first->get_IsCompletedSuccessfully());
    // The move was used up by this run, so the next one needs a signal of its own.
    EXPECT_FALSE(step->MovesEnabled);

    // Ends at once: without a target there is no animation to wait for.
    EXPECT_TRUE(Run(step, true)->get_IsCompletedSuccessfully());
    EXPECT_EQ(walker, level->GetCell(1, 0)->Element) << "the wall below";

    // An enemy that cannot be displaced holds it as well; so does a barricade under it.
    LevelData* other = Level(2, 1, Vector2Int(0, 0), Vector2Int(1, 2));
    other->GetCell(0, 0)->SetElement(Tarvik::New<MovingElement>());
    other->GetCell(1, 0)->SetElement(Enemy(3));
    MovingElementStep* held = Step(other);
    // The comma operator sends the move first and then yields the target. The extra brackets keep
    // the macro from taking the comma as the start of another argument.
    EXPECT_EQ(nullptr, (Bus()->Fire<MoveMadeSignal>(), held->TryGetMoveTarget(other->GetCell(0, 0))));
    // With the enemy gone the same question finds the empty cell below. This shows that the enemy
    // was what held the element, and likewise the barricade added next.
    other->GetCell(1, 0)->SetElement(nullptr);
    EXPECT_EQ(other->GetCell(1, 0), held->TryGetMoveTarget(other->GetCell(0, 0)));
    auto* wall = Tarvik::New<Barricade>();
    // Positions are x and y, so this barricade lies between row 0 and row 1 of column 0, right
    // under the element.
    wall->From = Vector2Int(0, 0);
    wall->To = Vector2Int(0, 1);
    other->Barricades->Add(wall);
    EXPECT_EQ(nullptr, held->TryGetMoveTarget(other->GetCell(0, 0)));
}

TEST_F(MovingElementTest, ItPassesAGapColumnOrStaysWhenTheGapsLeadOffTheStage)
{
    LevelData* level = Level(4, 1, Vector2Int(0, 0), Vector2Int(1, 4));
    PutCell(level, 1, 0, Tarvik::New<GapCell>());
    PutCell(level, 2, 0, Tarvik::New<GapCell>());
    auto* walker = Tarvik::New<MovingElement>();
    level->GetCell(0, 0)->SetElement(walker);
    MovingElementStep* step = Step(level);
    Run(step, true);
    // Rows 1 and 2 are gaps, so one move carries it from row 0 to row 3.
    EXPECT_EQ(walker, level->GetCell(3, 0)->Element);
    AdvanceTo(200);

    // The same two gaps, but no row below them: there is nowhere to land, so the element stays and
    // the run ends at once.
    LevelData* open = Level(3, 1, Vector2Int(0, 0), Vector2Int(1, 3));
    PutCell(open, 1, 0, Tarvik::New<GapCell>());
    PutCell(open, 2, 0, Tarvik::New<GapCell>());
    auto* stays = Tarvik::New<MovingElement>();
    open->GetCell(0, 0)->SetElement(stays);
    EXPECT_TRUE(Run(Step(open), true)->get_IsCompletedSuccessfully());
    EXPECT_EQ(stays, open->GetCell(0, 0)->Element);
}

TEST_F(MovingElementTest, OnAnExitItLeavesOnceAndIsGone2000MsLater)
{
    LevelData* level = Level(1, 1, Vector2Int(0, 0), Vector2Int(1, 1));
    // This effect makes the cell an exit: a moving element standing on it leaves the board without
    // a move being made.
    level->GetCell(0, 0)->get_Effects()->Add(Tarvik::New<CellEffectKind2>());
    Place<MovingElementView>(level, 0, 0, Tarvik::New<MovingElement>(), "walker");
    MovingElementStep* step = Step(level);

    Run(step, false);
    EXPECT_EQ((std::vector<int32_t>{1, 1}), TakeReports()) << "when the exit starts, and for the leaving element";
    EXPECT_EQ(std::vector<std::string>{"ExitStarted"}, TakeHeard());
    EXPECT_EQ(std::vector<std::string>{"walker play exit 1"}, TakeViews());
    EXPECT_EQ(1, step->Exiting->Count());

    AdvanceTo(1000);
    // Halfway through the leaving. The step reports state 1 again but mustn't begin the exit a
    // second time, which would restart its 2000 ms.
    Run(step, false);
    EXPECT_EQ(std::vector<int32_t>{1}, TakeReports()) << "still leaving";
    EXPECT_TRUE(TakeHeard().empty()) << "the exit starts once";

    // The element keeps its cell for the whole of its exit, and nothing else can take the place
    // before 2000 ms.
    AdvanceTo(1999);
    EXPECT_FALSE(level->GetCell(0, 0)->get_IsEmpty());
    AdvanceTo(2000);
    EXPECT_TRUE(level->GetCell(0, 0)->get_IsEmpty());
    EXPECT_EQ(std::vector<std::string>{"walker spawn 0"}, TakeViews());
    // Remembers that an exit has just ended, so that the next execution reports state 1 once more.
    // That execution uses it up and the one after reports nothing.
    EXPECT_TRUE(step->ExitPending);

    Run(step, false);
    EXPECT_EQ(std::vector<int32_t>{1}, TakeReports()) << "the execution after the exit";
    Run(step, false);
    EXPECT_TRUE(TakeReports().empty());
    // Three executions found the element on this cell or dealt with its exit, yet the cell is
    // listed once.
    EXPECT_EQ(1, step->ExitCells->Count());
}

TEST_F(MovingElementTest, APausedBoardKeepsTheLeavingElementLonger)
{
    LevelData* level = Level(1, 1, Vector2Int(0, 0), Vector2Int(1, 1));
    level->GetCell(0, 0)->get_Effects()->Add(Tarvik::New<CellEffectKind2>());
    level->GetCell(0, 0)->SetElement(Tarvik::New<MovingElement>());
    MovingElementStep* step = Step(level);
    // Paused before the exit begins, so its wait of 2000 ms starts under the pause and holds past
    // 3000.
    BoardDelay::SetPaused(true);
    Run(step, false);
    AdvanceTo(3000);
    EXPECT_FALSE(level->GetCell(0, 0)->get_IsEmpty());
    BoardDelay::SetPaused(false);
    Drain();
    EXPECT_TRUE(level->GetCell(0, 0)->get_IsEmpty());
}

TEST_F(MovingElementTest, WithoutAMoveNothingMovesButExitsStart)
{
    LevelData* level = Level(3, 2, Vector2Int(0, 0), Vector2Int(2, 3));
    auto* walker = Tarvik::New<MovingElement>();
    level->GetCell(0, 0)->SetElement(walker);
    auto* leaving = Tarvik::New<MovingElement>();
    level->GetCell(2, 1)->SetElement(leaving);
    level->GetCell(2, 1)->get_Effects()->Add(Tarvik::New<CellEffectKind2>());
    auto* entry = Tarvik::New<CellEffectKind6>();
    // Entry and exit share the id 4, and the cell below the walker is free as well: it has two
    // ways to go and takes neither without a move.
    entry->PortalId = 4;
    level->GetCell(0, 0)->get_Effects()->Add(entry);
    auto* exit = Tarvik::New<CellEffectKind7>();
    exit->PortalId = 4;
    level->GetCell(2, 0)->get_Effects()->Add(exit);
    MovingElementStep* step = Step(level);

    // The run is complete at once although an exit has begun: the leaving goes on beside it and
    // isn't waited for.
    EXPECT_TRUE(Run(step, false)->get_IsCompletedSuccessfully());
    EXPECT_EQ(walker, level->GetCell(0, 0)->Element);
    EXPECT_EQ(std::vector<std::string>{"ExitStarted"}, TakeHeard());
    AdvanceTo(2000);

    // Unarmed, the step does nothing at all and keeps the move for its next armed run.
    step->Disarm();
    Bus()->Fire<MoveMadeSignal>();
    EXPECT_TRUE(Run(step, false)->get_IsCompletedSuccessfully());
    // The flag raised by the signal is still up, because the unarmed run returned before using it.
    EXPECT_TRUE(step->MovesEnabled);
    EXPECT_EQ(walker, level->GetCell(0, 0)->Element);
}

TEST_F(MovingElementTest, APortalCarriesTheElementToEachQualifyingExitInScanOrder)
{
    LevelData* level = Level(3, 3, Vector2Int(0, 0), Vector2Int(3, 3));
    auto* walker = Tarvik::New<MovingElement>();
    level->GetCell(0, 1)->SetElement(walker);
    // Blocks the way down, so that the portal is the way left to the walker.
    level->GetCell(1, 1)->SetElement(Enemy(3)); // below: cannot be displaced
    auto* entry = Tarvik::New<CellEffectKind6>();
    entry->PortalId = 7;
    level->GetCell(0, 1)->get_Effects()->Add(entry);
    auto* piece = Piece(2);
    for (auto [row, column] : {std::pair{2, 2}, std::pair{2, 0}})
    {
        auto* exit = Tarvik::New<CellEffectKind7>();
        exit->PortalId = 7;
        level->GetCell(row, column)->get_Effects()->Add(exit);
    }
    level->GetCell(2, 0)->SetElement(piece);
    MovingElementStep* step = Step(level);
    Run(step, true);
    // Scanned from the last cell: (2, 2) first, then (2, 0).
    EXPECT_EQ(walker, level->GetCell(2, 2)->Element);
    // The second exit is served as well although the walker has already gone to (2, 2): the piece
    // from (2, 0) ends up on the entry cell and leaves its own cell empty.
    EXPECT_EQ(piece, level->GetCell(0, 1)->Element);
    EXPECT_EQ(nullptr, level->GetCell(2, 0)->Element);
    EXPECT_TRUE(MovingElementStep::AllowsOthers(level->GetCell(0, 1)));
    EXPECT_FALSE(MovingElementStep::AllowsOthers(level->GetCell(2, 2)));
}
} // namespace

namespace
{
TEST_F(MovingElementTest, TheIdleRoutinePlaysEvery5To14SecondsUntilTheViewIsBusy)
{
    auto* view = Tarvik::New<MovingElementView>("walker");
    // A fixed seed makes the random waits and the choice of animation the same on each run, which
    // the exact count of one play by 14 seconds relies on.
    ZorvaEngine::Random::InitState(3);
    Task* idle = view->IdleRoutine();
    AdvanceTo(4999);
    EXPECT_TRUE(TakeViews().empty()) << "never before 5 s";
    AdvanceTo(14000);
    std::vector<std::string> played = TakeViews();
    ASSERT_EQ(1u, played.size());
    EXPECT_EQ(0u, played[0].rfind("walker play idle_", 0));
    // 46 more seconds hold at least three waits of at most 14 seconds, hence the lower bound of
    // three plays.
    AdvanceTo(60000);
    played = TakeViews();
    EXPECT_GE(played.size(), 3u);
    for (const std::string& line : played)
        EXPECT_TRUE(line == "walker play idle_1 1" || line == "walker play idle_2 1" || line == "walker play idle_3 1")
            << line;

    // Makes the view busy. The routine notices at the end of the wait it is in, so 15 seconds are
    // enough for it to end, and it must do so without another play.
    view->PlayExit();
    TakeViews();
    AdvanceTo(75000);
    EXPECT_TRUE(idle->get_IsCompletedSuccessfully());
    EXPECT_TRUE(TakeViews().empty());
}
} // namespace

// A sweep that found the board clean, then an attack pass, then a sweep: the second sweep takes whatever the
// attack's falls left standing, although the attack took off the board what it felled itself.
TEST_F(UnitAttackTest, ASweepAfterTheAttacksTakesWhatTheirFallsLeftStanding)
{
    struct Case
    {
        const char* what;
        // Puts the targets on row 0 (the attacker stands at (2, 1)) and returns the cells the second sweep empties.
        std::function<std::vector<std::pair<int32_t, int32_t>>(LevelData*)> put;
    };
    const auto whole = [](LevelData* level, int32_t column, std::initializer_list<int32_t> parts)
    {
        auto* unit = Tarvik::New<ElementKind16>();
        // Health equal to the attack's power of 10, so that one blow on the whole or on any part
        // fells it. The parts only point to their owner, and the attack removes just the cell it
        // struck.
        unit->SetMaxHealth(10);
        Place(level, 0, column, unit, "whole");
        for (int32_t at : parts)
        {
            auto* part = Tarvik::New<ElementKind6>();
            part->Owner = unit;
            Place(level, 0, at, part, "part");
        }
    };
    const auto cover = [](LevelData* level, int32_t column)
    {
        auto* layer = Tarvik::New<CellEffectKind5>();
        // Half the attack's power, so one blow destroys it.
        layer->MaxHealth = 5;
        layer->set_Health(5);
        level->GetCell(0, column)->get_Effects()->Add(layer);
        level->SetCellView(level->GetCell(0, column)->get_Id(), Tarvik::New<UnitView>("cover"));
        return layer;
    };
    // The listeners a case subscribes, unsubscribed after it.
    std::vector<std::function<void()>> leave;
    const Case cases[] = {
        {"a part struck: its whole and the other part fell with it",
         [&](LevelData* level)
         {
             // The attacker stands in column 1, so the part at (0, 1) is struck. The whole at (0,
             // 3) and the part at (0, 2) have lost their health with it but still stand.
             whole(level, 3, {1, 2});
             return std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {0, 3}};
         }},
        {"the whole struck: its parts fell with it",
         [&](LevelData* level)
         {
             // The other way round: the whole is in the attacker's column, and the parts in
             // columns 2 and 3 are left for the sweep.
             whole(level, 1, {2, 3});
             return std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {0, 3}};
         }},
        {"an enemy struck down, and someone who heard of it felled another",
         [&](LevelData* level)
         {
             Place(level, 0, 1, Enemy(5), "near");
             ElementKind2* other = Enemy(1000);
             Place(level, 0, 3, other, "other");
             // Sets the health to 0 while the attack is under way and leaves the enemy on its
             // cell; no attack ever strikes it, so taking it off is left to the sweep.
             auto* fell = Tarvik::Action<FlagSetSignal*>::FromLambda([other](FlagSetSignal*) { other->set_Health(0); });
             Bus()->Subscribe<FlagSetSignal>(fell);
             leave.push_back([fell] { Bus()->Unsubscribe<FlagSetSignal>(fell); });
             return std::vector<std::pair<int32_t, int32_t>>{{0, 3}};
         }},
        {"a cover struck down, and someone who heard of it spent another",
         [&](LevelData* level)
         {
             cover(level, 1);
             CellEffectKind5* other = cover(level, 3);
             auto* spent = Tarvik::Action<EffectDestroyedSignal*>::FromLambda([other](EffectDestroyedSignal*)
                                                                              { other->set_Health(0); });
             Bus()->Subscribe<EffectDestroyedSignal>(spent);
             leave.push_back([spent] { Bus()->Unsubscribe<EffectDestroyedSignal>(spent); });
             // No cells to list: the second cover lies on a cell without an element, which counts
             // as empty from the start. Its effects are checked apart, at the end of the case.
             return std::vector<std::pair<int32_t, int32_t>>{};
         }},
        {"an enemy struck down alone",
         [&](LevelData* level)
         {
             Place(level, 0, 1, Enemy(5), "near");
             return std::vector<std::pair<int32_t, int32_t>>{};
         }},
    };
    for (const Case& c : cases)
    {
        LevelData* level = Board();
        const std::vector<std::pair<int32_t, int32_t>> emptied = c.put(level);
        Place(level, 2, 1, Piece(1), "attacker");
        auto* sweep = Tarvik::New<DefeatedUnitSweepStep>(level);
        // This first sweep sees an intact board. It has to run before the attack, so that the
        // second can't pass the board over on the strength of what the first one found.
        sweep->Execute();
        AdvanceTo(m_Now + 10);
        for (const auto& [row, column] : emptied)
            ASSERT_FALSE(level->GetCell(row, column)->get_IsEmpty()) << c.what << ": nothing had fallen yet";
        Group(level, {{2, 1}}, 10);
        Step(level, 100)->Execute();
        AdvanceTo(m_Now + 2000);
        // Column 1 holds what was struck in each case, be it an element or a cover, so both the
        // element and the effects are checked.
        EXPECT_TRUE(level->GetCell(0, 1)->get_IsEmpty() && level->GetCell(0, 1)->get_Effects()->Count() == 0)
            << c.what << ": the attack takes off what it felled";
        sweep->Execute();
        AdvanceTo(m_Now + 10);
        for (const auto& [row, column] : emptied)
            EXPECT_TRUE(level->GetCell(row, column)->get_IsEmpty()) << c.what << ": (" << row << ", " << column << ")";
        if (std::string(c.what).find("cover") != std::string::npos)
        {
            EXPECT_EQ(0, level->GetCell(0, 3)->get_Effects()->Count()) << c.what;
        }
        // A listener left on the bus would act again in the next case, on a unit or cover of a
        // board that is no longer used.
        for (const auto& unsubscribe : leave)
            unsubscribe();
        leave.clear();
        TakeViews();
        TakeHeard();
    }
}
