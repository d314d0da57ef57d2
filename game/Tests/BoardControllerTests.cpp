// The board's state loop on the virtual task clock: recording steps in a table of states, the steps that no
// cell wants and their clean-up, teardown during a wait, and the sequences of the level's start and settling.

#include "game/Tests/BoardTestFixture.h"
#include "game/Tests/RecordingStep.h"

#include "game/board/config/GameSignals.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/model/LevelSeed.h"
#include "game/board/model/Overlays.h"
#include "game/board/steps/BoardController.h"
#include "game/board/steps/BoardDelay.h"
#include "game/board/steps/BoardStateTable.h"
#include "game/board/steps/TurnOutcomeStep.h"
#include "game/board/ui/BoardSignals.h"
#include "game/util/KeyedListMap.h"
#include "game/util/ViewRegistry.h"
#include "game/views/BoardViewRecords.h"
#include "game/views/ColouredElement.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/BoardQuery.h"
#include "game/views/steps/BoardDirections.h"
#include "game/views/steps/LevelBonusStep.h"
#include "game/views/steps/LevelStartSteps.h"

#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "Platform/Kits/Tests/KitsTestFixture.h"
#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"
#include "Tools/board-play/BoardDriver.h"

#include "Tarvik/Registration.h"

#include <algorithm>
#include <string>
#include <vector>

namespace controllertest
{
// A step that notes when it is enabled or disabled ("<name> enable") and when it accepts a cell, accepting the
// cells as RecordingStep does: every cell, only the one at (AcceptRow, AcceptColumn), or none (-2).
class SwitchJournalStep final : public Game::BoardStep
{
    TARVIK_CLASS(SwitchJournalStep, Game::BoardStep)

public:
    SwitchJournalStep() = default;
    // The name is kept as a bare pointer, not copied, so the text must outlive the step; the tests
    // pass string literals. A row left at -1 makes the step accept every cell, whatever the column
    // says.
    explicit SwitchJournalStep(const char* name, int32_t row = -1, int32_t column = -1)
        : Name(name), AcceptRow(row), AcceptColumn(column)
    {
    }
    void Enable() override
    {
        // The base version still runs, because the tests read the step's Enabled flag as well as
        // the journal.
        BoardStep::Enable();
        steptest::Journal().push_back(std::string(Name) + " enable");
    }
    void Disable() override
    {
        BoardStep::Disable();
        steptest::Journal().push_back(std::string(Name) + " disable");
    }
    // Notes every call that accepts ("<name> accepts"): the calls a level's start makes that answer yes.
    bool AcceptsCell(Game::BoardCell* cell) override
    {
        // Row is compared with m_Y and column with m_X, so ("late", 2, 0) accepts just the cell at
        // x 0, y 2. A row of -2 equals no cell's row and refuses them all. With -1 the test stops
        // at its first half and the cell is not read.
        const bool accepts = AcceptRow == -1 || (cell->Position.m_Y == AcceptRow && cell->Position.m_X == AcceptColumn);
        // Refusals leave no line, so a test's expected journal does not depend on how many cells a
        // step turned down before the one it took.
        if (accepts)
            steptest::Journal().push_back(std::string(Name) + " accepts");
        return accepts;
    }

    const char* Name = "";
    int32_t AcceptRow = -1;
    int32_t AcceptColumn = -1;
};
} // namespace controllertest

namespace
{
using namespace Game;
using controllertest::SwitchJournalStep;
using steptest::Journal;
using steptest::RecordingStep;
using steptest::TestState;

// Runs a BoardController on a virtual clock that moves only when a test calls AdvanceTo. Tests
// fill the controller's state table by hand with recording steps, start the loop, move the time on
// and then compare two records: m_States, the states the loop announced on the signal bus, and the
// shared step journal.
class BoardControllerTest : public gametest::BoardTest
{
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        // The clock goes in before the controller is made and before any test starts a loop, so
        // that the loop's waits are counted on m_Clock and not in real time.
        Tarvik::SetTaskClock(&m_Clock);
        ZorvaEngine::ZorvaSynchronizationContext::InitializeSynchronizationContext();
        // The delay's pause and the step journal are shared by the whole test program, not held by
        // the controller, so each test starts both afresh.
        BoardDelay::Reset();
        Journal().clear();
        m_Controller = Tarvik::New<BoardController>();
        m_Controller->Board = Level(2, 2, {0, 0}, {2, 2});
        // Collects the announced states in order, from whichever controller fires them, since it
        // listens on the bus. The delegate is kept in a member because TearDown has to unsubscribe
        // the same one, and it captures this fixture.
        m_Listener = Tarvik::Action<BoardStateSignal*>::FromLambda([this](BoardStateSignal* s)
                                                                   { m_States.push_back(s->State); });
        Bus()->Subscribe<BoardStateSignal>(m_Listener);
    }
    void TearDown() override
    {
        // The order matters: the level is cancelled first, then time runs on so that a loop
        // standing in a wait can reach its end, and only then do the listener and the clock go.
        // The 200 ms cover the longest timed wait the recording steps here use, 100 ms. Both
        // m_Clock and the listener's target belong to the fixture and must not stay in use after
        // it.
        m_Controller->Teardown();
        AdvanceTo(m_Now + 200); // a loop still running reaches its next wait and stops
        Bus()->Unsubscribe<BoardStateSignal>(m_Listener);
        Tarvik::SetTaskClock(nullptr);
        Journal().clear();
        BoardTest::TearDown();
    }
    static Zorva::Kits::SignalBus* Bus()
    {
        return Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
    }
    void AdvanceTo(int64_t time)
    {
        // Time moves one millisecond at a time with a drain after each, because the next wait is
        // begun by a continuation that runs in the drain. A single jump of 5 ms could not pass
        // five waits begun one after the other. When the time asked for is already reached nothing
        // happens, not even a drain, so a test that needs one then must call Drain itself.
        while (m_Now < time)
        {
            ++m_Now;
            m_Clock.Advance(1);
            Drain();
        }
    }
    static Tarvik::Array<BoardStep*>* Steps(std::initializer_list<BoardStep*> steps)
    {
        // The array keeps the order of the list, which is the order in which a state runs its
        // steps; an empty list gives a state with no steps.
        auto* array = Tarvik::Array<BoardStep*>::New(static_cast<int32_t>(steps.size()));
        int32_t i = 0;
        for (BoardStep* step : steps)
            (*array)[i++] = step;
        return array;
    }
    static RecordingStep* Step(const char* name) { return Tarvik::New<RecordingStep>(name); }
    // States 0, 1, 3 and 4 with one recording step each (state 4 comes with the turn flow: a plain state).
    void InertTable()
    {
        // State 2 is left out, as the plain course never visits it: it runs 0, 1, 3, 4 and then
        // goes round between 3 and 4 for as long as the clock moves.
        Table(0, Tarvik::New<LevelStartSequence>(Steps({Step("s0")})));
        Table(1, Tarvik::New<RepeatingStepSequence>(Steps({Step("s1")})));
        Table(3, Tarvik::New<State3Sequence>(Steps({Step("s3")})));
        Table(4, Tarvik::New<TestState>(Steps({Step("s4")})));
    }
    // For keys that are still free. A test that replaces a state already put in by InertTable uses
    // Set on the table instead.
    void Table(int32_t key, BoardStepSequence* state) { m_Controller->StateTable->Add(key, state); }

    Tarvik::VirtualTaskClock m_Clock;
    int64_t m_Now = 0;
    BoardController* m_Controller = nullptr;
    std::vector<int32_t> m_States;
    Tarvik::Action<BoardStateSignal*>* m_Listener = nullptr;
    static int LogCount(const std::string& text)
    {
        // Counts the log lines that contain the text. The log keeps growing within a test, so
        // tests with several levels take the count beforehand and compare the difference.
        return static_cast<int>(std::count_if(Logged().begin(), Logged().end(),
                                              [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
};

TEST_F(BoardControllerTest, InertStepsCycleThroughTheTurnAndEachVisitRunsThreePhases)
{
    InertTable();
    // The first state is entered inside this call, before any time passes.
    Tarvik::Task* run = m_Controller->Run();
    AdvanceTo(5);
    // State 0 comes at 0 ms and one more state at each millisecond after it, so 5 ms give six
    // states.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 3, 4, 3, 4}), m_States);
    // An assertion, not an expectation, as the next comparison reads six lines from the start of
    // the journal and would run past its end if there were fewer.
    ASSERT_GE(Journal().size(), 6u);
    EXPECT_EQ((std::vector<std::string>{"s0 enter", "s0 execute", "s0 exit", "s1 enter", "s1 execute", "s1 exit"}),
              std::vector<std::string>(Journal().begin(), Journal().begin() + 6));
    EXPECT_FALSE(run->get_IsCompleted());
}

// States without steps pass their phases at once even on a paused board: only the wait between states holds.
// One begun while the board runs ends on its time; one begun while paused waits for the resume too, and the
// states after it go on one a millisecond again.
TEST_F(BoardControllerTest, TheWaitBetweenStatesIsAMillisecondAndOneBegunWhilePausedHoldsUntilTheResume)
{
    Table(0, Tarvik::New<LevelStartSequence>(Steps({})));
    Table(1, Tarvik::New<RepeatingStepSequence>(Steps({})));
    Table(3, Tarvik::New<State3Sequence>(Steps({})));
    Table(4, Tarvik::New<TestState>(Steps({})));
    Tarvik::Task* run = m_Controller->Run();
    EXPECT_EQ(std::vector<int32_t>{0}, m_States);
    // The wait after state 0 has already begun here, so it ends on its time at 1 ms and lets state
    // 1 in. The wait after state 1 is then the first to begin under the pause.
    BoardDelay::SetPaused(true);
    AdvanceTo(1);
    EXPECT_EQ((std::vector<int32_t>{0, 1}), m_States) << "begun while running";
    AdvanceTo(10);
    EXPECT_EQ((std::vector<int32_t>{0, 1}), m_States) << "begun while paused";
    BoardDelay::SetPaused(false);
    EXPECT_EQ((std::vector<int32_t>{0, 1}), m_States) << "the loop goes on in the drain";
    // The clock already stands at 10, so AdvanceTo(10) would do nothing; the resumed loop needs
    // this drain to go on.
    Drain();
    EXPECT_EQ((std::vector<int32_t>{0, 1, 3}), m_States);
    for (int64_t at = 11; at <= 14; ++at)
    {
        AdvanceTo(at);
        // Three states are in at 10 ms, so at 11 there are 11 - 7 = 4 of them, and at 14 there are
        // 7.
        EXPECT_EQ(static_cast<size_t>(at - 7), m_States.size()) << "one state a millisecond, at " << at;
    }
    EXPECT_EQ((std::vector<int32_t>{0, 1, 3, 4, 3, 4, 3}), m_States);
    EXPECT_FALSE(run->get_IsCompleted());
}

TEST_F(BoardControllerTest, ChoosingNineEndsAfterThatStatesExitAndOtherNumbersMustBeKeys)
{
    InertTable();
    auto* ender = Step("end");
    // What a step of state 3 reports becomes the next state. The number 9 is not looked up in the
    // table but ends the loop.
    ender->Report = 9;
    m_Controller->StateTable->Set(3, Tarvik::New<State3Sequence>(Steps({ender})));
    Tarvik::Task* run = m_Controller->Run();
    AdvanceTo(10);
    EXPECT_TRUE(run->get_IsCompletedSuccessfully());
    EXPECT_EQ((std::vector<int32_t>{0, 1, 3}), m_States);
    // The end takes effect only after the state has run its exit phase, so the step's exit is the
    // last line noted.
    EXPECT_EQ("end exit", Journal().back());

    // With 12 the same table has no such key. The second run starts over from state 0, enters 0, 1
    // and 3 again, and fails when it looks up what follows, which is why 3 is still among the
    // states while the task is faulted.
    ender->Report = 12;
    m_States.clear();
    run = m_Controller->Run();
    AdvanceTo(20);
    ASSERT_TRUE(run->get_IsFaulted());
    EXPECT_NE(nullptr, Tarvik::As<Tarvik::KeyNotFoundException>(run->get_Exception()));
    EXPECT_EQ((std::vector<int32_t>{0, 1, 3}), m_States);
}

TEST_F(BoardControllerTest, StepsThatNoCellAcceptsAreDisabledAndTakenOut)
{
    auto* nowhere = Step("nowhere");
    // No cell has row -2, so this step is the one to be taken out.
    nowhere->AcceptRow = -2;
    auto* lastA = Step("lastA");
    auto* lastB = Step("lastB");
    for (RecordingStep* step : {lastA, lastB})
    {
        // Row 1, column 1 is the last cell of the 2 by 2 board, so a search that stopped before
        // the last cell would drop these two steps by mistake.
        step->AcceptRow = 1;
        step->AcceptColumn = 1;
    }
    auto* everywhere = Step("everywhere");
    // Enabled beforehand, so that finding it disabled later shows that attaching switched it off,
    // and not merely that it was never on.
    nowhere->Enable();
    Table(0, Tarvik::New<LevelStartSequence>(Steps({nowhere, lastA})));
    Table(1, Tarvik::New<RepeatingStepSequence>(Steps({lastB, everywhere})));
    m_Controller->AttachCellSteps();
    m_Controller->EnableSteps();

    EXPECT_FALSE(nowhere->Enabled);
    EXPECT_TRUE(lastA->Enabled);
    EXPECT_TRUE(lastB->Enabled);
    EXPECT_TRUE(everywhere->Enabled);
    auto* first = (*m_Controller->StateTable)[0]->get_Steps();
    ASSERT_EQ(1, first->Count());
    EXPECT_EQ(lastA, (*first)[0]);
    // The second state loses nothing: one of its steps takes just the last cell, the other takes
    // them all.
    EXPECT_EQ(2, (*m_Controller->StateTable)[1]->get_Steps()->Count());

    // The step taken out is cleaned up at the level's end with the kept ones, once however often it ends.
    const auto cleanups = [] { return std::count(Journal().begin(), Journal().end(), "nowhere cleanup"); };
    EXPECT_EQ(0, cleanups());
    m_Controller->Teardown();
    m_Controller->Teardown();
    EXPECT_EQ(1, cleanups());
    EXPECT_EQ(1, std::count(Journal().begin(), Journal().end(), "lastA cleanup"));
}

TEST_F(BoardControllerTest, TeardownDuringAWaitStopsTheLoopAtTheNextWaitOnce)
{
    auto* waiting = Step("waiting");
    // State 1 begins at 1 ms, so this wait runs until about 101 ms, and the teardown at 50 ms
    // falls in the middle of it.
    waiting->WaitMs = 100;
    auto* after = Step("after");
    Table(0, Tarvik::New<LevelStartSequence>(Steps({Step("s0")})));
    Table(1, Tarvik::New<RepeatingStepSequence>(Steps({waiting, after})));
    Table(3, Tarvik::New<State3Sequence>(Steps({Step("s3")})));
    Tarvik::Task* play = m_Controller->Play();
    AdvanceTo(50);
    EXPECT_EQ(1, waiting->Executions);
    // Teardown only marks the level as cancelled; the loop itself stops when its wait is over. The
    // second call must add neither an error nor another log line.
    m_Controller->Teardown();
    m_Controller->Teardown();
    AdvanceTo(300);
    // Play turns the cancellation into one log line and a normal end of its task. Other errors
    // come through as a fault, as the test with the unknown state 6 shows.
    EXPECT_TRUE(play->get_IsCompletedSuccessfully());
    EXPECT_EQ(0, after->Executions);
    EXPECT_EQ((std::vector<int32_t>{0, 1}), m_States);
    EXPECT_EQ(1, LogCount(BoardController::kCancelledLine));
    m_Controller->Teardown();
    // If the controller's check were still subscribed, the cancelled level would make this call
    // raise.
    Bus()->Fire<DelayRequestedSignal>(); // no longer listening: nothing raises
    EXPECT_EQ(1, LogCount(BoardController::kCancelledLine));
}

// A wait request goes undelivered only when the running level's own check would hear it alone: any other
// listener hears every request, and once the level is cancelled the check raises at the next one.
TEST_F(BoardControllerTest, AWaitRequestGoesUnheardOnlyByARunningLevelsOwnCheck)
{
    struct Case
    {
        const char* what;
        Tarvik::DelegateBase* handler;
        bool passes;
    };
    // The check is known by the delegate object itself. A second delegate with the same target and
    // method does not pass, and neither does another method of the same controller, a free lambda
    // or no handler at all.
    const Case cases[] = {
        {"the controller's own check", m_Controller->m_WaitHandler, true},
        {"no handler", nullptr, false},
        {"the same method in another delegate",
         Tarvik::Action<>::Create(m_Controller, &BoardController::ThrowIfLevelCancelled), false},
        {"another method of the controller", Tarvik::Action<>::Create(m_Controller, &BoardController::AttachCellSteps),
         false},
        {"a handler of no controller", Tarvik::Action<>::FromLambda([] {}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.passes, BoardController::IsPassingWaitCheck(c.handler)) << c.what;

    int32_t heard = 0;
    auto* listener = Tarvik::Action<>::FromLambda([&heard] { ++heard; });
    Bus()->Subscribe<DelayRequestedSignal>(listener);
    // Each of these three calls makes one request at once, without the clock moving: two timed
    // waits and one wait for the resume give the count of 3.
    BoardDelay::Wait(5);
    BoardDelay::WhenResumed();
    BoardDelay::Wait(5);
    EXPECT_EQ(3, heard) << "a listener beside the controller hears every request";
    Bus()->Unsubscribe<DelayRequestedSignal>(listener);
    BoardDelay::Wait(5);
    EXPECT_EQ(3, heard);

    // Cancelling changes the answer for the very delegate that passed above, so the request is
    // delivered again and the check can raise from within the call to Wait.
    m_Controller->Cancellation->Cancel();
    EXPECT_FALSE(BoardController::IsPassingWaitCheck(m_Controller->m_WaitHandler));
    EXPECT_THROW(BoardDelay::Wait(5), Tarvik::ThrownException) << "a cancelled level stops at its next wait";
}

TEST_F(BoardControllerTest, AnotherErrorOfAStepFaultsTheLevel)
{
    InertTable();
    auto* ender = Step("bad");
    // A missing key is not a cancellation: Play must hand the error on through its task, and must
    // not log it as a cancelled level.
    ender->Report = 6; // no state 6 in this table
    m_Controller->StateTable->Set(3, Tarvik::New<State3Sequence>(Steps({ender})));
    Tarvik::Task* play = m_Controller->Play();
    AdvanceTo(10);
    ASSERT_TRUE(play->get_IsFaulted());
    EXPECT_EQ(0, LogCount(BoardController::kCancelledLine));
}

TEST_F(BoardControllerTest, TheTableHoldsTheBuiltStepsInTheirSlots)
{
    m_Controller->Board->Turns = Tarvik::New<TurnLimit>();
    m_Controller->BuildStateTable(m_Controller->Board);
    std::vector<int32_t> keys;
    for (auto& entry : *m_Controller->StateTable)
        keys.push_back(entry.key);
    // The loop above reads the keys in the order they were added, so this also pins the build
    // order, in which state 3 comes after 4 and 5.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 4, 5, 3, 6, 7, 8}), keys) << "every state, in build order";
    EXPECT_NE(nullptr, Tarvik::As<TurnOutcomeStep>((*(*m_Controller->StateTable)[3]->get_Steps())[0]));
    // Slots are counted from 1 here, so slot 3 is the last of state 3 and slot 4 is refused, while
    // the built step array read in the line before is indexed from 0.
    EXPECT_EQ(LevelBonusStep::StaticClass(), BoardStateTable::StepAt(3, 3)(m_Controller->Board)->GetClass());
    EXPECT_FALSE(BoardStateTable::PlaceStep(3, 4, nullptr)) << "state 3 has three slots";
    // There is no state 9 in the table of slots, as that number stands for the end of the loop.
    EXPECT_FALSE(BoardStateTable::PlaceStep(9, 1, nullptr));
}

// --- the sequences of the level's start and settling --------------------------------------------------

struct RepeatCase
{
    const char* name;
    std::vector<int32_t> choices; // what the step names on each pass; -1 nothing
    // When set, the sequence is cleared from within its own step's report, which is the moment a
    // teardown could reach it.
    bool releaseOnFirst;
    int32_t passes;
    int32_t next;
};

TEST_F(BoardControllerTest, TheSettlingSequenceRepeatsWhileItsStepsAskForIt)
{
    // A report of 1 asks for another pass. The script 1, 1, 3 thus runs three passes and ends with
    // 3 as the next state; no report at all keeps the default 3 after one pass. In the last case
    // the step does ask to repeat, but the cleared sequence ignores it and names 9, the end.
    const RepeatCase cases[] = {
        {"stays at 3", {-1}, false, 1, 3},
        {"repeats at 1", {1, 1, 3}, false, 3, 3},
        {"released mid-pass", {1}, true, 1, 9},
    };
    for (const RepeatCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* chooser = Step("chooser");
        // The value is dropped: the callback put in below ignores its argument and takes the
        // choice from the case's script.
        chooser->Report = 0;
        auto* sequence = Tarvik::New<RepeatingStepSequence>(Steps({chooser}));
        size_t pass = 0;
        // The choice goes through the sequence's own callback, after the test's script for this pass.
        Tarvik::Action<int32_t>* report = chooser->get_OnCompleted();
        // The sequence's own callback has to be read after the sequence was built with the step
        // and before it is replaced here. The new one captures the loop's variables by reference,
        // which holds because the whole execution ends inside this pass of the loop, as the check
        // on the returned task confirms.
        chooser->set_OnCompleted(Tarvik::Action<int32_t>::FromLambda(
            [&, sequence, report](int32_t)
            {
                // Past the end of the script the last choice is repeated: with 1, 1, 3 the passes
                // 0, 1 and 2 read 1, 1 and 3, and a fourth would read 3 again.
                const int32_t choice = c.choices[std::min(pass, c.choices.size() - 1)];
                ++pass;
                if (c.releaseOnFirst)
                    sequence->Clear();
                if (choice >= 0)
                    report->Invoke(choice);
            }));
        EXPECT_EQ(3, sequence->get_NextState());
        Tarvik::Task* execute = sequence->ExecuteAsync();
        EXPECT_TRUE(execute->get_IsCompletedSuccessfully());
        EXPECT_EQ(c.passes, chooser->Executions);
        EXPECT_EQ(c.next, sequence->get_NextState());
    }
    // Even without steps the start sequence is state 0 and leads to state 1.
    EXPECT_EQ(1, Tarvik::New<LevelStartSequence>(Steps({}))->get_NextState());
    EXPECT_EQ(0, Tarvik::New<LevelStartSequence>(Steps({}))->get_StateId());
}
} // namespace

namespace
{
// --- headless board views -------------------------------------------------------------------------------

TEST_F(BoardControllerTest, ElementViewsStandAtZEqualsYAndQueueMovesOnce)
{
    auto* view = Tarvik::New<ElementView>("piece");
    // The given z of 0 is replaced by y, here 3. Setting the position again with z already equal
    // to y must give the same result and not shift it further.
    view->SetPosition(ZorvaEngine::Vector3(2.0f, 3.0f, 0.0f));
    EXPECT_EQ(ZorvaEngine::Vector3(2.0f, 3.0f, 3.0f), view->get_Position());
    view->SetPosition(ZorvaEngine::Vector3(2.0f, 3.0f, 3.0f));
    EXPECT_EQ(ZorvaEngine::Vector3(2.0f, 3.0f, 3.0f), view->get_Position());

    // The second move has the same target as the one before it and is not queued again, so the
    // total is 150 + 300 = 450 ms and not 600.
    view->EnqueueMove(ZorvaEngine::Vector2(1.0f, 1.0f), 0.15f);
    view->EnqueueMove(ZorvaEngine::Vector2(1.0f, 1.0f), 0.15f);
    view->EnqueueMove(ZorvaEngine::Vector2(1.0f, 2.0f), 0.3f);
    EXPECT_EQ(450, view->QueuedMillis());
    // Playing puts the view at the last queued target at once; no clock is needed.
    view->PlayMoves();
    EXPECT_EQ(ZorvaEngine::Vector3(1.0f, 2.0f, 2.0f), view->get_Position());
    view->ClearMoves();
    EXPECT_EQ(0, view->QueuedMillis());
}

TEST_F(BoardControllerTest, ViewsJournalTheirCallsOnlyWhileJournallingIsOn)
{
    auto* view = Tarvik::New<ElementView>("piece");
    UnitView::Journal().clear();
    // The switch is a reference to one flag shared by all views, not a setting of this view. The
    // test leaves it on.
    UnitView::Journalling() = false;
    view->PlaceAt(1.0f, 2.0f);
    view->ShowState("count", 3);
    EXPECT_TRUE(UnitView::Journal().empty()) << "a game's views keep no record of their calls";
    EXPECT_EQ(ZorvaEngine::Vector2(1.0f, 2.0f), view->get_Point()) << "the view still does what it is asked";
    UnitView::Journalling() = true;
    view->ShowState("count", 4);
    EXPECT_EQ(std::vector<std::string>{"piece count 4"}, UnitView::Journal());
}

TEST_F(BoardControllerTest, AMoveEndsAtOnceAndReportsAtTheNextDrain)
{
    auto* view = Tarvik::New<ElementView>("piece");
    int32_t done = 0;
    // The view is at its target as soon as the call returns, but the callback is queued. Code that
    // relies on the callback must therefore not expect it within the call.
    view->MoveTo(Tarvik::Action<>::FromLambda([&done] { ++done; }), ZorvaEngine::Vector2(4.0f, 5.0f), 0.15f);
    EXPECT_EQ(ZorvaEngine::Vector3(4.0f, 5.0f, 5.0f), view->get_Position());
    EXPECT_EQ(0, done);
    Drain();
    EXPECT_EQ(1, done);
    // A move may be asked for without a callback; the drain after it must then find nothing to run
    // for it.
    view->MoveTo(nullptr, ZorvaEngine::Vector2(0.0f, 0.0f), 0.15f);
    Drain();
    EXPECT_EQ(1, done);
}

TEST_F(BoardControllerTest, PooledViewsComeBackUnderTheirKeyInTheLevelsAfterToo)
{
    ViewRegistry::NewPool();
    auto make = [](Tarvik::String* key) -> Tarvik::Object* { return Tarvik::New<ElementView>(key->ToUtf8().c_str()); };
    auto* key = Tarvik::String::New("Board/Elements/ColouredElement1");
    auto* first = Tarvik::Cast<ElementView>(ViewRegistry::Spawn(key, make));
    EXPECT_EQ("Board/Elements/ColouredElement1", first->get_Key()->ToUtf8());
    // Register is how a view is handed back: the next Spawn under the same key returns the same
    // object and does not call the maker.
    ViewRegistry::Register(first);
    EXPECT_EQ(first, ViewRegistry::Spawn(key, make));
    ViewRegistry::Register(first);
    // Done while the view lies in the pool, since what is tested is that the change of level does
    // not lose it.
    ViewRegistry::NewPool();
    EXPECT_EQ(first, ViewRegistry::Spawn(key, make)) << "a new level takes the views the old one handed back";
}
} // namespace

namespace
{
TEST(BoardDirectionsTest, FlagsOffsetsAndOpposites)
{
    using Game::BoardDirections;
    const struct
    {
        // One bit for each side: 1 is x - 1, 2 is x + 1, 4 is y + 1 and 8 is y - 1. Neither 0 nor
        // a combination such as 3 is a single direction, so both give 0 as the opposite and no
        // offset.
        int32_t flag, opposite;
        ZorvaEngine::Vector2Int offset;
    } flags[] = {{1, 2, {-1, 0}}, {2, 1, {1, 0}}, {4, 8, {0, 1}}, {8, 4, {0, -1}}, {0, 0, {0, 0}}, {3, 0, {0, 0}}};
    for (const auto& f : flags)
    {
        SCOPED_TRACE(f.flag);
        EXPECT_EQ(f.opposite, BoardDirections::Opposite(f.flag));
        EXPECT_EQ(f.offset, BoardDirections::Offset(f.flag));
        // These two have a zero offset, so there is no unit vector from which to read the flag
        // back.
        if (f.flag != 0 && f.flag != 3)
        {
            const ZorvaEngine::Vector2 unit(static_cast<float>(f.offset.m_X), static_cast<float>(f.offset.m_Y));
            EXPECT_EQ(f.flag, BoardDirections::FromUnit(unit));
            EXPECT_EQ(f.flag, BoardDirections::FromDominant(unit));
        }
    }
    // The larger part decides: 3 downwards beats 0.5 sideways, which gives 8. FromUnit accepts
    // just an exact unit vector and answers 0 for the same input.
    EXPECT_EQ(8, BoardDirections::FromDominant(ZorvaEngine::Vector2(0.5f, -3.0f)));
    EXPECT_EQ(0, BoardDirections::FromUnit(ZorvaEngine::Vector2(0.5f, -3.0f)));
    EXPECT_EQ(1, BoardDirections::FromDominant(ZorvaEngine::Vector2(-2.0f, 1.0f)));
    EXPECT_EQ(4, BoardDirections::FromDominant(ZorvaEngine::Vector2(1.0f, 1.0f))) << "a tie goes to the vertical axis";
}
} // namespace

namespace
{
// --- steps of the level's start ---------------------------------------------------------------------------

// An element with a view in the cell at (row, column); the overlay colours given are put on it.
ElementView* PutPiece(LevelData* level, int32_t row, int32_t column, std::initializer_list<int32_t> overlayColours)
{
    BoardCell* cell = level->GetCell(row, column);
    auto* element = Tarvik::New<ColouredElement>();
    for (int32_t colour : overlayColours)
    {
        auto* overlay = Tarvik::New<OverlayKind5>();
        overlay->set_ColorId(colour);
        element->Overlays->Add(overlay);
    }
    // The element is in its cell and its view is filed under the element's uid before a test
    // builds its step, because the steps tested below look at the cells and their views in their
    // constructors.
    cell->SetElement(element);
    auto* view = Tarvik::New<ElementView>("piece");
    view->SetPosition(
        ZorvaEngine::Vector3(static_cast<float>(cell->Position.m_X), static_cast<float>(cell->Position.m_Y), 0.0f));
    level->SetElementView(element->get_Uid(), view);
    return view;
}

TEST_F(BoardControllerTest, IdleIsHeldExactlyWhileAnOverlayOfColourOneLies)
{
    LevelData* level = m_Controller->Board;
    ElementView* held = PutPiece(level, 0, 0, {2, 1});
    ElementView* free = PutPiece(level, 0, 1, {2});
    ElementView* bare = PutPiece(level, 1, 0, {});
    // The constructor sets the flags of the pieces already lying on the board, without waiting for
    // a signal.
    auto* step = Tarvik::New<ElementFlagSyncStep>(level);
    EXPECT_FALSE(held->IdleAllowed);
    EXPECT_TRUE(free->IdleAllowed);
    EXPECT_TRUE(bare->IdleAllowed);

    // Index 1 is the overlay of colour 1, the second of the list 2, 1. The one of colour 2 stays,
    // and alone it does not hold the piece.
    level->GetCell(0, 0)->Element->Overlays->RemoveAt(1);
    auto* other = Tarvik::New<OverlayDestroyedSignal>();
    other->Value = 2;
    Bus()->Fire(other);
    EXPECT_FALSE(held->IdleAllowed) << "only a report with value 1 refreshes";
    // A destroyed layer with value 1 refreshes the flags just as a destroyed overlay does.
    auto* layer = Tarvik::New<LayerDestroyedSignal>();
    layer->Value = 1;
    Bus()->Fire(layer);
    EXPECT_TRUE(held->IdleAllowed);

    step->CleanUp();
    // Set by hand against the rule: this piece has no overlay of colour 1, so any refresh would
    // turn the flag back to true. That it stays false shows that the step did not hear the signal.
    free->SetIdleAllowed(false);
    auto* overlay = Tarvik::New<OverlayDestroyedSignal>();
    overlay->Value = 1;
    Bus()->Fire(overlay);
    EXPECT_FALSE(free->IdleAllowed) << "released: no longer listening";
}

TEST_F(BoardControllerTest, CoveredPiecesStandRaisedAndComeDownOnceWhenTheCoverFalls)
{
    LevelData* level = m_Controller->Board;
    auto* cover = Tarvik::New<CellEffectKind5>();
    level->GetCell(0, 0)->get_Effects()->Add(cover);
    ElementView* raised = PutPiece(level, 0, 0, {});
    auto* standing = Tarvik::New<CellEffectKind5>();
    level->GetCell(0, 1)->get_Effects()->Add(standing);
    ElementView* already = PutPiece(level, 0, 1, {});
    // Read after the effect was added to the cell, because the point shown depends on the cover.
    // The view is put there by hand, so it already stands where the step would move it.
    const ZorvaEngine::Vector2 top = BoardQuery::DisplayPoint(level->GetCell(0, 1));
    already->SetPosition(ZorvaEngine::Vector3(top.x, top.y, 0.0f));
    ElementView* plain = PutPiece(level, 1, 1, {});
    // Placing the views is also a call they may note, so the journal is emptied to leave only what
    // the step does.
    UnitView::Journal().clear();

    auto* step = Tarvik::New<RaisedCellStep>(level);
    // Both covered cells are recorded, including the one whose piece needed no move, as it too has
    // to come down later.
    EXPECT_EQ(2, step->RaisedCells->Count());
    EXPECT_EQ(BoardQuery::DisplayPoint(level->GetCell(0, 0)), raised->get_Point());
    EXPECT_GT(raised->get_Point().y, static_cast<float>(level->GetCell(0, 0)->Position.m_Y));
    EXPECT_EQ(top, already->get_Point());
    EXPECT_EQ(ZorvaEngine::Vector2(1.0f, 1.0f), plain->get_Point());
    EXPECT_EQ(1, std::count_if(UnitView::Journal().begin(), UnitView::Journal().end(),
                               [](const std::string& line) { return line.find("tween") != std::string::npos; }))
        << "only the piece not yet at its point moves";
    Drain();
    auto spawned = []
    {
        return std::count_if(UnitView::Journal().begin(), UnitView::Journal().end(),
                             [](const std::string& line) { return line.find("spawn") != std::string::npos; });
    };
    EXPECT_EQ(0, spawned()) << "no effect at the level's start";

    // The cover is taken off the cell before the signal is fired: the step then finds the cell's
    // point without a cover, which is 0, 0. The signal carries the kind of effect first and its
    // uid second, and kind 6 does not match.
    level->GetCell(0, 0)->get_Effects()->Remove(cover);
    Bus()->Fire(Tarvik::New<EffectDestroyedSignal>(6, cover->get_Uid()));
    EXPECT_NE(ZorvaEngine::Vector2(0.0f, 0.0f), raised->get_Point()) << "another kind changes nothing";
    Bus()->Fire(Tarvik::New<EffectDestroyedSignal>(5, cover->get_Uid()));
    EXPECT_EQ(ZorvaEngine::Vector2(0.0f, 0.0f), raised->get_Point());
    EXPECT_EQ(0, spawned()) << "the effect waits for the move's end";
    Drain();
    EXPECT_EQ(1, spawned());
    // The cell at row 0, column 1 is still covered and stays recorded.
    EXPECT_EQ(1, step->RaisedCells->Count());

    // Moved away by hand to a place the step would not choose. If the repeated signal were still
    // acted on, the view would go back to 0, 0.
    raised->SetPosition(ZorvaEngine::Vector3(3.0f, 3.0f, 0.0f));
    Bus()->Fire(Tarvik::New<EffectDestroyedSignal>(5, cover->get_Uid()));
    EXPECT_EQ(ZorvaEngine::Vector2(3.0f, 3.0f), raised->get_Point()) << "each cover comes down once";
    step->CleanUp();
}
} // namespace

namespace
{
TEST_F(BoardControllerTest, TeardownHandsTheBoardsViewsBackToThePool)
{
    ViewRegistry::NewPool();
    auto make = [](Tarvik::String* key) -> Tarvik::Object* { return Tarvik::New<ElementView>(key->ToUtf8().c_str()); };
    auto* pieceKey = Tarvik::String::New("Board/Elements/ColouredElement2");
    auto* cellKey = Tarvik::String::New("Board/Cells/Cell0");
    auto* piece = Tarvik::Cast<ElementView>(ViewRegistry::Spawn(pieceKey, make));
    auto* cell = Tarvik::Cast<ElementView>(ViewRegistry::Spawn(cellKey, make));
    LevelData* level = m_Controller->Board;
    // The views are filed under freely chosen numbers; no element or cell of the board needs to
    // have them for the teardown to find the views.
    level->SetElementView(7, piece);
    level->SetCellView(3, cell);

    m_Controller->Teardown();
    EXPECT_EQ(nullptr, level->GetElementView<ElementView>(7));
    EXPECT_EQ(1, ViewRegistry::get_Pool()->CountOf(pieceKey));
    EXPECT_EQ(1, ViewRegistry::get_Pool()->CountOf(cellKey));
    m_Controller->Teardown();
    EXPECT_EQ(1, ViewRegistry::get_Pool()->CountOf(pieceKey)) << "a second teardown hands nothing back twice";
    // The object itself comes back from the pool, not a new one made under the same key.
    EXPECT_EQ(piece, ViewRegistry::Spawn(pieceKey, make));
}
} // namespace

namespace
{
TEST_F(BoardControllerTest, ASwipeOnAnElementsViewRequestsTheSwapAtItsCellUntilTheLevelEnds)
{
    std::vector<std::string> requests;
    auto* heard = Tarvik::Action<SwapRequestSignal*>::FromLambda(
        [&requests](SwapRequestSignal* r)
        {
            requests.push_back(std::to_string(r->Position.m_X) + "," + std::to_string(r->Position.m_Y) + " " +
                               std::to_string(r->Direction.m_X) + "," + std::to_string(r->Direction.m_Y));
        });
    Bus()->Subscribe<SwapRequestSignal>(heard);
    LevelData* board = m_Controller->Board;
    auto* swiped = Tarvik::New<ColouredElement>();
    auto* other = Tarvik::New<ColouredElement>();
    board->GetCell(1, 0)->SetElement(other);
    board->GetCell(0, 1)->SetElement(swiped); // column 1, row 0
    struct Case
    {
        Tarvik::Object* model;
        ZorvaEngine::Vector2Int direction;
        const char* expected; // "" when nothing is requested
    };
    // Positions are x first, so the element at row 0, column 1 is requested as 1,0 and the one at
    // row 1, column 0 as 0,1. An element that lies in no cell, or none at all, leads to no request
    // and no error.
    for (const Case& c : {Case{swiped, {-1, 0}, "1,0 -1,0"}, Case{other, {0, 1}, "0,1 0,1"},
                          Case{Tarvik::New<ColouredElement>(), {1, 0}, ""}, Case{nullptr, {1, 0}, ""}})
    {
        requests.clear();
        Bus()->Fire(Tarvik::New<UnitSwipedSignal>(c.model, c.direction));
        EXPECT_EQ(c.expected[0] == '\0' ? std::vector<std::string>{} : std::vector<std::string>{c.expected}, requests)
            << c.expected;
    }
    requests.clear();
    m_Controller->Teardown();
    // The same swipe gave a request before, so silence now comes from the teardown and not from
    // the element.
    Bus()->Fire(Tarvik::New<UnitSwipedSignal>(swiped, ZorvaEngine::Vector2Int(1, 0)));
    EXPECT_TRUE(requests.empty()) << "a torn-down level takes no swipes";
    Bus()->Unsubscribe<SwapRequestSignal>(heard);
}
} // namespace

namespace
{
// Covers what a level leaves behind on a controller: a level is started or torn down while an
// earlier loop is held in a wait, stands between two states or has ended.
class LevelAfterLevelTest : public BoardControllerTest
{
protected:
    // A table of recording states whose settle waits in its first step (100 ms, or until the task ends); the
    // loop stands in that wait 50 ms on.
    Tarvik::Task* PlayIntoAWait(Tarvik::Task* until = nullptr)
    {
        m_Waiting = Step("waiting");
        m_Waiting->WaitMs = 100;
        // With a task given, the step's wait lasts until that task ends, which may be never;
        // otherwise it is the 100 ms set above.
        m_Waiting->Until = until;
        Table(0, Tarvik::New<LevelStartSequence>(Steps({Step("s0")})));
        Table(1, Tarvik::New<RepeatingStepSequence>(Steps({m_Waiting, Step("after")})));
        Table(3, Tarvik::New<State3Sequence>(Steps({Step("s3")})));
        Table(4, Tarvik::New<TestState>(Steps({Step("s4")})));
        Tarvik::Task* play = m_Controller->Play();
        // Counted from the present time, as earlier levels of the same test have already moved the
        // clock.
        AdvanceTo(m_Now + 50);
        EXPECT_EQ(1, m_Waiting->Executions);
        return play;
    }
    // The sample level, with its enemy and pieces.
    LevelData* Sample()
    {
        // The health and damage figures are set before the level is read.
        Stats()->DefaultHealth = Ints({60});
        for (int32_t colour = 1; colour <= 6; ++colour)
            Stats()->FriendlyDamage->Add(FriendlyDamageData{0, colour, Ints({3})});
        std::string error;
        LevelData* level = BoardDriver::ReadLevel(
            std::string(ZORVA_SOURCE_DIR) + "/content/game/chapters/0/levels/level000001_1.json", error);
        // An expectation, since an assertion cannot be used in a function that returns a value. On
        // a failed read the caller gets null, with the reason in the test's output.
        EXPECT_NE(nullptr, level) << error;
        return level;
    }
    // A new controller on a fresh pool, whose board holds a piece's view under key 7.
    LevelData* NewControllerWithABoard()
    {
        ViewRegistry::NewPool();
        m_Controller = Tarvik::New<BoardController>();
        LevelData* board = Level(2, 2, {0, 0}, {2, 2});
        m_Controller->Board = board;
        // Taken through the registry and not made directly, so the view has a key under which it
        // can go back to the pool.
        board->SetElementView(7, ViewRegistry::Spawn(Tarvik::String::New("Board/Elements/ColouredElement2"),
                                                     [](Tarvik::String* key) -> Tarvik::Object*
                                                     { return Tarvik::New<ElementView>(key->ToUtf8().c_str()); }));
        return board;
    }
    static std::ptrdiff_t At(const char* line)
    {
        // The place of the first line equal to the text, or End() if there is none. Tests
        // therefore write that a line is missing as End() == At(line), and that it is present as
        // At(line) < End().
        return std::find(Journal().begin(), Journal().end(), line) - Journal().begin();
    }
    static std::ptrdiff_t End() { return Journal().end() - Journal().begin(); }

    RecordingStep* m_Waiting = nullptr;
};

// The sample level with seed 5 on a controller for 400 ms, from the board's first state: the states entered
// and the board. The controller's loop keeps running.
struct SampleRun
{
    std::vector<int32_t> states;
    std::string board;
};

TEST_F(LevelAfterLevelTest, ALevelStartedWhileTheLastLoopIsHeldForGoodStartsAtOnceAndTheHeldLoopChangesNothing)
{
    const auto play = [this](BoardController* controller, Tarvik::Action<>* halfway)
    {
        // The seed covers both the reading and the start, and is cleared straight after, so that
        // two runs differ only through what the controller brings with it.
        LevelSeed::Set(5);
        LevelData* level = Sample();
        // The listener collects the states of all controllers in one list, so a run is the part
        // added since this point. A state entered by the held loop meanwhile would fall into that
        // part and break the comparison.
        const std::size_t from = m_States.size();
        Tarvik::Task* task = controller->StartLevel(level, 1);
        LevelSeed::Clear();
        EXPECT_LT(from, m_States.size()) << "the level starts at once";
        // The run is split at 200 ms so that the held wait can be ended while the new level is
        // under way; the total is 400 ms in either case.
        AdvanceTo(m_Now + 200);
        if (halfway != nullptr)
            halfway->Invoke();
        AdvanceTo(m_Now + 200);
        EXPECT_FALSE(task->get_IsCompleted()) << "it waits for a move";
        return SampleRun{{m_States.begin() + static_cast<std::ptrdiff_t>(from), m_States.end()},
                         BoardDriver::PrintBoard(level)};
    };
    auto* reference = Tarvik::New<BoardController>();
    // The yardstick: the same level and seed on a controller that has never played. It is torn
    // down and stopped before the others start, so nothing of it can mix with their states.
    const SampleRun fresh = play(reference, nullptr);
    reference->Teardown();
    AdvanceTo(m_Now + 200);
    ASSERT_FALSE(reference->get_IsRunning());
    ASSERT_EQ(1, LogCount(BoardController::kCancelledLine));

    for (const bool signalled : {true, false})
    {
        SCOPED_TRACE(signalled ? "the held wait ends in the middle of the next level" : "the held wait never ends");
        Journal().clear();
        const int logged = LogCount(BoardController::kCancelledLine);
        LevelData* held = NewControllerWithABoard();
        ElementView* view = held->GetElementView<ElementView>(7);
        // Its task ends only when the answer below sets the result. In the second round nobody
        // does, and the first loop stays in its wait for good.
        auto* never = Tarvik::New<Tarvik::TaskCompletionSource<bool>>();
        Tarvik::Task* first = PlayIntoAWait(never->get_Task());
        // The loop cannot stop yet, as its wait goes on; the teardown leaves it cancelled but
        // standing.
        m_Controller->Teardown();

        auto* answer = Tarvik::Action<>::FromLambda([never] { never->TrySetResult(true); });
        const SampleRun reused = play(m_Controller, signalled ? answer : nullptr);
        EXPECT_EQ(fresh.states, reused.states);
        EXPECT_EQ(fresh.board, reused.board);
        EXPECT_EQ(End(), At("after execute")) << "the held loop runs no further step";
        // Once the wait ends, the step finishes its own work, then the loop meets its
        // cancellation, logs it and ends. The new level is still running at this point, so the one
        // added log line can only be from the old loop.
        if (signalled)
        {
            EXPECT_LT(At("waiting done"), End()) << "its step ends its own work";
            EXPECT_TRUE(first->get_IsCompletedSuccessfully());
            EXPECT_EQ(logged + 1, LogCount(BoardController::kCancelledLine)) << "stopped by its own cancellation";
            EXPECT_EQ(nullptr, held->GetElementView<ElementView>(7)) << "its views went back once it stopped";
        }
        else
        {
            EXPECT_FALSE(first->get_IsCompleted());
            EXPECT_EQ(logged, LogCount(BoardController::kCancelledLine));
            EXPECT_EQ(view, held->GetElementView<ElementView>(7)) << "its loop may still run a step";
        }
        EXPECT_EQ(End(), At("waiting begin")) << "the held loop's steps are not readied for the next level";
        // Stops the new level before the next round, which replaces the controller and takes a
        // fresh count of the log.
        m_Controller->Teardown();
        AdvanceTo(m_Now + 200);
    }
}

// A level started at once on a controller whose last loop was torn down in the wait between two states: both
// loops wait between their states in the same millisecond, the old one stops at its wait's end and the new one
// plays as on a new controller.
TEST_F(LevelAfterLevelTest, ALevelStartedWhileTheLastLoopWaitsBetweenStatesPlaysAsOnANewController)
{
    const auto play = [this](BoardController* controller)
    {
        LevelSeed::Set(5);
        LevelData* level = Sample();
        const std::size_t from = m_States.size();
        Tarvik::Task* task = controller->StartLevel(level, 1);
        LevelSeed::Clear();
        AdvanceTo(m_Now + 400);
        EXPECT_FALSE(task->get_IsCompleted()) << "it waits for a move";
        return SampleRun{{m_States.begin() + static_cast<std::ptrdiff_t>(from), m_States.end()},
                         BoardDriver::PrintBoard(level)};
    };
    auto* reference = Tarvik::New<BoardController>();
    const SampleRun fresh = play(reference);
    reference->Teardown();
    AdvanceTo(m_Now + 200);

    const int logged = LogCount(BoardController::kCancelledLine);
    NewControllerWithABoard();
    // A plain test state in the place of state 0 sends the loop on to state 3, as it does from 4
    // in the usual round. State 3 has a recording step, so entering it would leave a line in the
    // journal.
    Table(0, Tarvik::New<TestState>(Steps({Step("s0")})));
    Table(3, Tarvik::New<State3Sequence>(Steps({Step("s3")})));
    Tarvik::Task* first = m_Controller->Play();
    ASSERT_FALSE(first->get_IsCompleted()) << "it stands in the wait after state 0";
    // No time has passed since Play, so the loop stands in the 1 ms wait after state 0, and the
    // new level starts before that wait can end.
    m_Controller->Teardown();
    const SampleRun reused = play(m_Controller);
    EXPECT_EQ(fresh.states, reused.states);
    EXPECT_EQ(fresh.board, reused.board);
    EXPECT_TRUE(first->get_IsCompletedSuccessfully());
    EXPECT_EQ(logged + 1, LogCount(BoardController::kCancelledLine)) << "stopped by its own cancellation";
    EXPECT_EQ(End(), At("s3 enter")) << "the old loop entered no further state";
    m_Controller->Teardown();
    AdvanceTo(m_Now + 200);
}

TEST_F(LevelAfterLevelTest, ALevelsStartAsksAndEnablesItsStepsAsAttachingThenEnablingThemDoes)
{
    // The sample board is full: cells in map order, rows outer. Attaching asks each step once up to the first
    // cell that accepts it; enabling asks every kept step of every state again, in the order of the first cell
    // each accepts (a step in two states twice), and then enables them in that order.
    auto* late = Tarvik::New<SwitchJournalStep>("late", 2, 0);
    auto* early = Tarvik::New<SwitchJournalStep>("early", 0, 1);
    auto* twice = Tarvik::New<SwitchJournalStep>("twice");
    auto* nowhere = Tarvik::New<SwitchJournalStep>("nowhere", -2);
    Table(0, Tarvik::New<LevelStartSequence>(Steps({late, twice, nowhere})));
    Table(1, Tarvik::New<RepeatingStepSequence>(Steps({early, twice})));
    Table(3, Tarvik::New<State3Sequence>(Steps({Step("s3")})));
    // Attaching gives the first four lines: each step once, in table order, then the step no cell
    // wanted is disabled. Enabling goes by cell: the one at 0, 0 is accepted by twice, once for
    // each of its two states, the one at row 0, column 1 by early, and the one at row 2, column 0
    // by late. The last four lines enable them in that same order.
    const std::vector<std::string> expected = {"late accepts",  "twice accepts", "early accepts", "nowhere disable",
                                               "twice accepts", "twice accepts", "early accepts", "late accepts",
                                               "twice enable",  "twice enable",  "early enable",  "late enable"};
    // The start builds the board (its cells learn their positions); the same board is then asked again.
    LevelData* level = Sample();
    for (const bool throughStart : {true, false})
    {
        SCOPED_TRACE(throughStart ? "the level's start" : "the cells asked again");
        Journal().clear();
        if (throughStart)
            m_Controller->StartLevel(level, 1);
        else
        {
            // The teardown of the first round leaves the board on the controller, which the second
            // round depends on.
            ASSERT_EQ(level, m_Controller->Board);
            m_Controller->AttachCellSteps();
            m_Controller->EnableSteps();
        }
        std::vector<std::string> switched;
        // Keeps just the lines of SwitchJournalStep; the phases that a started level runs are
        // noted in the same journal and would get in between.
        for (const std::string& line : Journal())
            if (line.ends_with(" enable") || line.ends_with(" disable") || line.ends_with(" accepts"))
                switched.push_back(line);
        EXPECT_EQ(expected, switched);
        // What is left in state 0 is late and twice, in both rounds.
        EXPECT_EQ(2, (*m_Controller->StateTable)[0]->get_Steps()->Count());
        EXPECT_FALSE(nowhere->Enabled);
        m_Controller->Teardown();
        AdvanceTo(m_Now + 200);
    }
}

TEST_F(LevelAfterLevelTest, AFinishedLevelKeepsItsViewsUntilTheNextLevelOrTheTeardown)
{
    for (const bool next : {true, false})
    {
        SCOPED_TRACE(next ? "the next level" : "the teardown");
        LevelData* ended = NewControllerWithABoard();
        ElementView* view = ended->GetElementView<ElementView>(7);
        // The pool outlives levels: the view itself is asked, not the pool's count under its key.
        const auto pooled = [view] { return static_cast<IPooledView*>(view)->m_InPool; };
        // The step reports the end at once, so the level finishes by itself in state 0, without a
        // teardown or a cancellation.
        Table(0, Tarvik::New<LevelStartSequence>(Steps({Tarvik::New<RecordingStep>("s0", BoardController::kEnd)})));
        Tarvik::Task* play = m_Controller->Play();
        AdvanceTo(m_Now + 50);
        ASSERT_TRUE(play->get_IsCompletedSuccessfully());
        EXPECT_EQ(view, ended->GetElementView<ElementView>(7)) << "the ended board is still on show";
        EXPECT_FALSE(pooled());

        LevelData* later = nullptr;
        if (next)
            m_Controller->StartLevel(later = Sample(), 1);
        else
            m_Controller->Teardown();
        // Either way the ended board no longer holds the view; a board that kept it would share it
        // with the next level.
        EXPECT_EQ(nullptr, ended->GetElementView<ElementView>(7));
        // Handed back before the next level's pool and build: it waits in the pool, or the next board took it.
        bool taken = false;
        // Searches the next board for the very same object. Cells missing from the map and cells
        // without an element are passed over.
        if (later != nullptr)
            for (int32_t row = 0; row < later->get_Map()->GetLength(0); ++row)
                for (int32_t column = 0; column < later->get_Map()->GetLength(1); ++column)
                    if (BoardCell* cell = later->get_Map()->Get(row, column); cell != nullptr && cell->Element)
                        taken = taken || later->FindElementView(cell->Element->get_Uid()) == view;
        // Both outcomes are right, as it depends on the next board whether it needs a view of that
        // key.
        EXPECT_TRUE(pooled() || taken);
        m_Controller->Teardown();
        AdvanceTo(m_Now + 200);
    }
}
} // namespace

// The counterpart of TARVIK_CLASS in the class itself; it stands outside the namespaces and so
// names the class in full.
TARVIK_REGISTER(controllertest::SwitchJournalStep, kitstest::kTestImage, "GameTests", "SwitchJournalStep") {}
