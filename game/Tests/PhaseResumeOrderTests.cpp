// Where the board's state loop goes on after a phase that waited: one drain after the phase's last step ends,
// behind whatever that drain posted, whether the loop goes through the phase's waits itself or a state's own
// phase method hands it a routine; and the player's poll, which the loop goes through as its routine would. The
// journal marks each drain with "|".

#include "game/Tests/BoardTestFixture.h"
#include "game/Tests/RecordingStep.h"

#include "game/board/model/LevelData.h"
#include "game/board/steps/BoardController.h"
#include "game/board/steps/BoardDelay.h"
#include "game/board/steps/TurnOutcomeStep.h"
#include "game/views/steps/LevelStartSteps.h"

#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"

#include "Tarvik/Registration.h"
#include "Tarvik/Threading.h"

#include <algorithm>
#include <string>
#include <vector>

namespace phaseordertest
{
// A state whose execute phase is its own method, which hands back the base's phase: the phase then goes on in
// a routine of its own.
class OwnExecuteState final : public Game::BoardStepSequence
{
    TARVIK_CLASS(OwnExecuteState, Game::BoardStepSequence)

public:
    explicit OwnExecuteState(Tarvik::Array<Game::BoardStep*>* steps) : BoardStepSequence(steps) {}
    int32_t get_StateId() override { return 4; }
    int32_t get_NextState() override { return 3; }
    void set_NextState(int32_t) override {}
    Tarvik::Task* ExecuteAsync() override { return BoardStepSequence::ExecuteAsync(); }
};
} // namespace phaseordertest

TARVIK_REGISTER(phaseordertest::OwnExecuteState, kitstest::kTestImage, "GameTests", "OwnExecuteState") {}

namespace
{
using namespace Game;
using steptest::Journal;
using steptest::RecordingStep;

enum class StateKind
{
    Plain,
    OwnExecute,
    Settling,
};

enum class Ending
{
    Finishes,
    Fails,
    TornDown,
};

struct OrderCase
{
    const char* name;
    StateKind kind;
    Ending ending;
    // The journal after the level starts and after each of five drains.
    std::vector<std::string> expected;
    // The drain after which the level's loop has ended (0: still running after the last).
    int32_t endedAfter;
};

class PhaseResumeOrderTest : public gametest::ClockedBoardTest
{
protected:
    void SetUp() override
    {
        ClockedBoardTest::SetUp();
        BoardDelay::Reset();
        Journal().clear();
        m_Controller = Tarvik::New<BoardController>();
        m_Controller->Board = Level(2, 2, {0, 0}, {2, 2});
    }
    void TearDown() override
    {
        m_Controller->Teardown();
        Advance(200); // a loop still running reaches its next wait and stops
        Journal().clear();
        ClockedBoardTest::TearDown();
    }
    static Tarvik::Array<BoardStep*>* Steps(std::initializer_list<BoardStep*> steps)
    {
        auto* array = Tarvik::Array<BoardStep*>::New(static_cast<int32_t>(steps.size()));
        int32_t i = 0;
        for (BoardStep* step : steps)
            (*array)[i++] = step;
        return array;
    }
    static BoardStepSequence* MakeState(StateKind kind, Tarvik::Array<BoardStep*>* steps)
    {
        switch (kind)
        {
        case StateKind::Plain:
            return Tarvik::New<steptest::TestState>(steps);
        case StateKind::OwnExecute:
            return Tarvik::New<phaseordertest::OwnExecuteState>(steps);
        case StateKind::Settling:
            return Tarvik::New<RepeatingStepSequence>(steps);
        }
        return nullptr;
    }
    // Work handed to the main thread's context beside the board's: notes itself, and once more a drain later.
    static void PostOther()
    {
        auto* again = Tarvik::SendOrPostCallbackBase::FromLambda<Tarvik::SendOrPostCallback>(
            [](Tarvik::Object*) { Journal().push_back("other again"); });
        auto* other = Tarvik::SendOrPostCallbackBase::FromLambda<Tarvik::SendOrPostCallback>(
            [again](Tarvik::Object*)
            {
                Journal().push_back("other");
                Tarvik::SynchronizationContext::get_Current()->Post(again, nullptr);
            });
        Tarvik::SynchronizationContext::get_Current()->Post(other, nullptr);
    }
    static void DrainOnce()
    {
        ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
        Journal().push_back("|");
    }

    BoardController* m_Controller = nullptr;
};

// The first step of the state waits on a source the test completes (or fails), together with work of its own
// on the context; the second step finishes at once. The next state is one plain step after the 1 ms wait.
TEST_F(PhaseResumeOrderTest, TheLoopGoesOnAfterAWaitingPhaseOneDrainAfterItsLastStepBehindThatDrainsPosts)
{
    const std::vector<std::string> start = {"a enter", "b enter", "a execute"};
    const OrderCase cases[] = {
        {"a plain state",
         StateKind::Plain,
         Ending::Finishes,
         {"a done", "other", "|", "b execute", "other again", "|", "a exit", "b exit", "|", "|", "|"},
         0},
        {"a state with its own execute",
         StateKind::OwnExecute,
         Ending::Finishes,
         {"a done", "other", "|", "b execute", "other again", "|", "a exit", "b exit", "|", "|", "|"},
         0},
        // The settling sequence's own routine ends a drain after the pass, and the loop a drain after that.
        {"the settling sequence",
         StateKind::Settling,
         Ending::Finishes,
         {"a done", "other", "|", "b execute", "other again", "|", "|", "a exit", "b exit", "|", "|"},
         0},
        {"a plain state whose step fails",
         StateKind::Plain,
         Ending::Fails,
         {"other", "|", "other again", "|", "|", "|", "|"},
         4},
        {"a state with its own execute whose step fails",
         StateKind::OwnExecute,
         Ending::Fails,
         {"other", "|", "other again", "|", "|", "|", "|"},
         4},
        {"the settling sequence whose step fails",
         StateKind::Settling,
         Ending::Fails,
         {"other", "|", "other again", "|", "|", "|", "|"},
         5},
        // Torn down while the first step waits: the second step never runs, the exits are not run by the
        // torn-down states, and the loop stops where it would have gone on.
        {"a plain state torn down",
         StateKind::Plain,
         Ending::TornDown,
         {"a done", "other", "|", "other again", "|", "|", "|", "|"},
         4},
        {"a state with its own execute torn down",
         StateKind::OwnExecute,
         Ending::TornDown,
         {"a done", "other", "|", "other again", "|", "|", "|", "|"},
         4},
        {"the settling sequence torn down",
         StateKind::Settling,
         Ending::TornDown,
         {"a done", "other", "|", "other again", "|", "|", "|", "|"},
         5},
    };
    for (const OrderCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Journal().clear();
        BoardDelay::Reset();
        m_Controller = Tarvik::New<BoardController>();
        m_Controller->Board = Level(2, 2, {0, 0}, {2, 2});
        auto* source = Tarvik::New<Tarvik::TaskCompletionSource<bool>>();
        auto* a = Tarvik::New<RecordingStep>("a");
        a->Until = source->get_Task();
        m_Controller->StateTable->Add(0, MakeState(c.kind, Steps({a, Tarvik::New<RecordingStep>("b")})));
        m_Controller->StateTable->Add(3, Tarvik::New<steptest::TestState>(Steps({Tarvik::New<RecordingStep>("c")})));
        Tarvik::Task* play = m_Controller->Play();
        ASSERT_EQ(start, Journal());
        if (c.ending == Ending::TornDown)
            m_Controller->Teardown();
        Journal().clear();
        if (c.ending == Ending::Fails)
            source->SetException(Tarvik::New<Tarvik::InvalidOperationException>("step failed"));
        else
            source->SetResult(true);
        PostOther();
        int32_t endedAfter = 0;
        for (int32_t drain = 1; drain <= 5; ++drain)
        {
            DrainOnce();
            if (endedAfter == 0 && play->get_IsCompleted())
                endedAfter = drain;
        }
        EXPECT_EQ(c.expected, Journal());
        EXPECT_EQ(c.endedAfter, endedAfter);
        if (c.ending == Ending::Fails)
        {
            EXPECT_TRUE(play->get_IsFaulted());
        }
        if (c.ending == Ending::TornDown)
        {
            EXPECT_TRUE(play->get_IsCompletedSuccessfully());
        }
        if (c.ending == Ending::Finishes)
        {
            // Once the wait between states has passed, the loop is in the next state.
            m_Clock.Advance(1);
            DrainOnce();
            EXPECT_EQ("c enter", Journal()[c.expected.size()]);
        }
        m_Controller->Teardown();
        for (int i = 0; i < 20; ++i)
        {
            m_Clock.Advance(1);
            Drain();
        }
    }
}

// Every step of a phase finishing at once: no drain is needed, the loop runs the state's three phases and
// reaches the wait between states before Play returns, for each kind of state.
TEST_F(PhaseResumeOrderTest, APhaseWhoseStepsFinishAtOnceGoesOnWithoutADrain)
{
    for (StateKind kind : {StateKind::Plain, StateKind::OwnExecute, StateKind::Settling})
    {
        SCOPED_TRACE(static_cast<int>(kind));
        Journal().clear();
        m_Controller = Tarvik::New<BoardController>();
        m_Controller->Board = Level(2, 2, {0, 0}, {2, 2});
        m_Controller->StateTable->Add(
            0, MakeState(kind, Steps({Tarvik::New<RecordingStep>("a"), Tarvik::New<RecordingStep>("b")})));
        m_Controller->StateTable->Add(3, Tarvik::New<steptest::TestState>(Steps({Tarvik::New<RecordingStep>("c")})));
        Tarvik::Task* play = m_Controller->Play();
        EXPECT_EQ((std::vector<std::string>{"a enter", "b enter", "a execute", "b execute", "a exit", "b exit"}),
                  Journal());
        EXPECT_FALSE(play->get_IsCompleted());
        m_Clock.Advance(1);
        DrainOnce();
        EXPECT_EQ("c enter", Journal()[6]);
        // The loop stops at its next wait, no longer hearing the board's waits.
        m_Controller->Teardown();
        for (int i = 0; i < 5; ++i)
        {
            m_Clock.Advance(1);
            Drain();
        }
    }
}
} // namespace

namespace phaseordertest
{
// The player's poll reached by a routine, as a state class with its own phase methods reaches it: enter and
// execute go to a State5Sequence over the same steps, so the loop awaits the poll's routine.
class PollByRoutineState final : public Game::BoardStepSequence
{
    TARVIK_CLASS(PollByRoutineState, Game::BoardStepSequence)

public:
    explicit PollByRoutineState(Tarvik::Array<Game::BoardStep*>* steps)
        : BoardStepSequence(steps), Poll(Tarvik::New<Game::State5Sequence>(steps))
    {
    }
    int32_t get_StateId() override { return 5; }
    int32_t get_NextState() override { return Poll->get_NextState(); }
    void set_NextState(int32_t state) override { Poll->set_NextState(state); }
    Tarvik::Task* EnterAsync() override { return Poll->EnterAsync(); }
    Tarvik::Task* ExecuteAsync() override { return Poll->ExecuteAsync(); }

    Game::State5Sequence* Poll;
};

// A step of the poll that follows a plan, a letter a pass: '.' nothing, 'w' a 10 ms board wait, 'u' a wait on
// the source the test completes, 'r' names state 3 and ends at once, 'R' names state 3 and waits on the source.
class PlannedPollStep final : public Game::BoardStep
{
    TARVIK_CLASS(PlannedPollStep, Game::BoardStep)

public:
    Tarvik::Task* Execute() override
    {
        const char letter = Plan[Passes < Length ? Passes : Length - 1];
        steptest::Journal().push_back("pass " + std::to_string(++Passes));
        if (letter == 'r' || letter == 'R')
            get_OnCompleted()->Invoke(3);
        if (letter == 'w')
            return Game::BoardDelay::Wait(10);
        if (letter == 'u' || letter == 'R')
            return Until;
        return BoardStep::Execute();
    }

    const char* Plan = ".";
    int32_t Length = 1;
    int32_t Passes = 0;
    Tarvik::Task* Until = nullptr;
};
} // namespace phaseordertest

TARVIK_REGISTER(phaseordertest::PollByRoutineState, kitstest::kTestImage, "GameTests", "PollByRoutineState") {}
TARVIK_REGISTER(phaseordertest::PlannedPollStep, kitstest::kTestImage, "GameTests", "PlannedPollStep") {}

namespace
{
// The state loop goes through the player's poll itself: every pass, wait, failure and teardown lands in the
// same drain, behind the same posts, as when the loop awaits the poll's routine.
TEST_F(PhaseResumeOrderTest, TheLoopGoesThroughThePlayersPollAsItsRoutineWould)
{
    const struct
    {
        const char* name;
        const char* plan;
        Ending ending;
    } cases[] = {
        {"names the next state at once", "r", Ending::Finishes},
        {"passes, waits, then names it after a wait", "..w.R", Ending::Finishes},
        {"a pass waits on the source", ".u.r", Ending::Finishes},
        {"the waited step fails", ".u", Ending::Fails},
        {"the first pass's waited step fails", "u", Ending::Fails},
        {"the first pass waits, then names it", "R", Ending::Finishes},
        {"torn down while a pass waits", ".u", Ending::TornDown},
        {"torn down between passes", "..", Ending::TornDown},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> journals[2];
        bool faulted[2] = {};
        for (const bool byRoutine : {false, true})
        {
            Journal().clear();
            BoardDelay::Reset();
            m_Controller = Tarvik::New<BoardController>();
            m_Controller->Board = Level(2, 2, {0, 0}, {2, 2});
            auto* source = Tarvik::New<Tarvik::TaskCompletionSource<bool>>();
            auto* step = Tarvik::New<phaseordertest::PlannedPollStep>();
            step->Plan = c.plan;
            step->Length = static_cast<int32_t>(std::char_traits<char>::length(c.plan));
            step->Until = source->get_Task();
            Tarvik::Array<BoardStep*>* steps = Steps({step, Tarvik::New<RecordingStep>("b")});
            BoardStepSequence* poll =
                byRoutine ? static_cast<BoardStepSequence*>(Tarvik::New<phaseordertest::PollByRoutineState>(steps))
                          : Tarvik::New<State5Sequence>(steps);
            m_Controller->StateTable->Add(0, poll);
            m_Controller->StateTable->Add(3,
                                          Tarvik::New<steptest::TestState>(Steps({Tarvik::New<RecordingStep>("c")})));
            Tarvik::Task* play = m_Controller->Play();
            for (int32_t ms = 1; ms <= 400 && !play->get_IsCompleted(); ++ms)
            {
                if (ms == 120)
                {
                    // Whatever the poll waits on now comes to an end, beside work of the test's own.
                    if (c.ending == Ending::TornDown)
                        m_Controller->Teardown();
                    if (c.ending == Ending::Fails)
                        source->TrySetException(Tarvik::New<Tarvik::InvalidOperationException>("step failed"));
                    else
                        source->TrySetResult(true);
                    PostOther();
                    Journal().push_back("at 120");
                }
                m_Clock.Advance(1);
                DrainOnce();
                if (play->get_IsCompleted())
                    Journal().push_back("ended at " + std::to_string(ms));
                else if (Journal().size() > 2 && Journal().back() == "|" && Journal()[Journal().size() - 2] == "|")
                    Journal().pop_back(); // quiet drains count as one: the time the loop ends tells them
            }
            faulted[byRoutine] = play->get_IsFaulted();
            journals[byRoutine] = Journal();

            m_Controller->Teardown();
            for (int i = 0; i < 200; ++i)
            {
                m_Clock.Advance(1);
                Drain();
            }
        }
        EXPECT_EQ(journals[1], journals[0]);
        EXPECT_EQ(faulted[1], faulted[0]);
        EXPECT_EQ(c.ending == Ending::Fails, faulted[0]);
        EXPECT_NE(journals[0].end(), std::find(journals[0].begin(), journals[0].end(), "pass 1"));
        if (c.ending == Ending::Finishes)
        {
            EXPECT_NE(journals[0].end(), std::find(journals[0].begin(), journals[0].end(), "c enter"));
        }
    }
}
} // namespace
