// The board's turn machinery on the virtual task clock: the step base's defaults, a state running its
// steps phase by phase behind the pause gate, completion reports, clearing and failures, and the board
// delay's waits held by the gate.

#include "game/Tests/GameTestFixture.h"
#include "game/Tests/RecordingStep.h"

#include "game/board/config/GameSignals.h"
#include "game/board/steps/BoardDelay.h"
#include "game/board/steps/BoardStepSequence.h"
#include "game/views/steps/LevelStartSteps.h"

#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"

#include "Tarvik/Registration.h"

#include <string>
#include <vector>

namespace steptest
{
// A step whose Execute hands back no task at all.
class TasklessStep final : public Game::BoardStep
{
    TARVIK_CLASS(TasklessStep, Game::BoardStep)

public:
    Tarvik::Task* Execute() override { return nullptr; }
};

// A step with work in its execute phase only, and one below it that adds an exit of its own.
class ExecutingStep : public Game::BoardStep
{
    TARVIK_CLASS(ExecutingStep, Game::BoardStep)

public:
    Tarvik::Task* Execute() override
    {
        ++Executions;
        return BoardStep::Execute();
    }
    int32_t Executions = 0;
};
class ExitingStep final : public ExecutingStep
{
    TARVIK_CLASS(ExitingStep, ExecutingStep)

public:
    Tarvik::Task* Exit() override
    {
        ++Exits;
        return BoardStep::Exit();
    }
    int32_t Exits = 0;
};

// A step that plays one letter of its plan per execute: r asks for another pass at once, w asks for one after a
// 10 ms board wait, e names state 5 at once, q names nothing, f hands back no task (the phase fails), c clears
// the state it runs in.
class PassStep final : public Game::BoardStep
{
    TARVIK_CLASS(PassStep, Game::BoardStep)

public:
    Tarvik::Task* Execute() override
    {
        const char letter = Plan[Passes++];
        if (letter == 'r' || letter == 'w')
            get_OnCompleted()->Invoke(1);
        else if (letter == 'e')
            get_OnCompleted()->Invoke(5);
        else if (letter == 'f')
            return nullptr;
        else if (letter == 'c')
            State->Clear();
        return letter == 'w' ? Game::BoardDelay::Wait(10) : BoardStep::Execute();
    }

    const char* Plan = "";
    int32_t Passes = 0;
    Game::BoardStepSequence* State = nullptr;
};

// A step with an enter and exit of its own that notes whether its neighbours are active when they run.
class NeighbourSpyStep final : public Game::BoardStep
{
    TARVIK_CLASS(NeighbourSpyStep, Game::BoardStep)

public:
    Tarvik::Task* Enter() override
    {
        Note("enter");
        return BoardStep::Enter();
    }
    Tarvik::Task* Exit() override
    {
        Note("exit");
        return BoardStep::Exit();
    }
    void Note(const char* phase)
    {
        Journal().push_back(std::string(phase) + ":" + (Before->Active ? "B" : "b") + (After->Active ? "A" : "a"));
    }
    Game::BoardStep* Before = nullptr;
    Game::BoardStep* After = nullptr;
};

// States with work of their own on one side of each step's execute only, and one with none.
class PlainAroundState final : public Game::BoardStepSequence
{
    TARVIK_CLASS(PlainAroundState, Game::BoardStepSequence)

public:
    explicit PlainAroundState(Tarvik::Array<Game::BoardStep*>* steps) : BoardStepSequence(steps) {}
    int32_t get_StateId() override { return 42; }
    int32_t get_NextState() override { return 1; }
    void set_NextState(int32_t) override {}
};

class BeforeEachState final : public Game::BoardStepSequence
{
    TARVIK_CLASS(BeforeEachState, Game::BoardStepSequence)

public:
    explicit BeforeEachState(Tarvik::Array<Game::BoardStep*>* steps) : BoardStepSequence(steps) {}
    int32_t get_StateId() override { return 43; }
    int32_t get_NextState() override { return 1; }
    void set_NextState(int32_t) override {}
    Tarvik::Task* BeforeExecute(Game::BoardStep* step) override
    {
        Journal().push_back(std::string("before ") + static_cast<RecordingStep*>(step)->Name);
        return nullptr;
    }
};

class AfterEachState final : public Game::BoardStepSequence
{
    TARVIK_CLASS(AfterEachState, Game::BoardStepSequence)

public:
    explicit AfterEachState(Tarvik::Array<Game::BoardStep*>* steps) : BoardStepSequence(steps) {}
    int32_t get_StateId() override { return 44; }
    int32_t get_NextState() override { return 1; }
    void set_NextState(int32_t) override {}
    Tarvik::Task* AfterExecute(Game::BoardStep* step) override
    {
        Journal().push_back(std::string("after ") + static_cast<RecordingStep*>(step)->Name);
        return nullptr;
    }
};

int32_t s_DelayRequests = 0;
int32_t s_HeardState = -1;
} // namespace steptest

TARVIK_REGISTER(steptest::TasklessStep, kitstest::kTestImage, "GameTests", "TasklessStep") {}
TARVIK_REGISTER(steptest::ExecutingStep, kitstest::kTestImage, "GameTests", "ExecutingStep") {}
TARVIK_REGISTER(steptest::ExitingStep, kitstest::kTestImage, "GameTests", "ExitingStep") {}
TARVIK_REGISTER(steptest::PassStep, kitstest::kTestImage, "GameTests", "PassStep") {}
TARVIK_REGISTER(steptest::PlainAroundState, kitstest::kTestImage, "GameTests", "PlainAroundState") {}
TARVIK_REGISTER(steptest::BeforeEachState, kitstest::kTestImage, "GameTests", "BeforeEachState") {}
TARVIK_REGISTER(steptest::AfterEachState, kitstest::kTestImage, "GameTests", "AfterEachState") {}
TARVIK_REGISTER(steptest::NeighbourSpyStep, kitstest::kTestImage, "GameTests", "NeighbourSpyStep")
{
    r.Field("Before", &steptest::NeighbourSpyStep::Before);
    r.Field("After", &steptest::NeighbourSpyStep::After);
}

namespace
{
using namespace Game;
using steptest::Journal;
using steptest::RecordingStep;
using steptest::TestState;
using Tarvik::Task;

class BoardStepTest : public gametest::GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        Tarvik::SetTaskClock(&m_Clock);
        ZorvaEngine::ZorvaSynchronizationContext::InitializeSynchronizationContext();
        Journal().clear();
        steptest::s_DelayRequests = 0;
        steptest::s_HeardState = -1;
        Bus()->Subscribe<DelayRequestedSignal>(Tarvik::Action<>::FromLambda([] { ++steptest::s_DelayRequests; }));
        Bus()->Subscribe<BoardStateSignal>(Tarvik::Action<BoardStateSignal*>::FromLambda(
            [](BoardStateSignal* s) { steptest::s_HeardState = s->State; }));
    }
    void TearDown() override
    {
        Tarvik::SetTaskClock(nullptr);
        GameTest::TearDown();
    }
    static Zorva::Kits::SignalBus* Bus()
    {
        return Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
    }
    static Tarvik::Array<BoardStep*>* Steps(std::initializer_list<BoardStep*> steps)
    {
        auto* array = Tarvik::Array<BoardStep*>::New(static_cast<int32_t>(steps.size()));
        int32_t i = 0;
        for (BoardStep* step : steps)
            (*array)[i++] = step;
        return array;
    }
    // Moves the clock on and runs what resumed, until nothing more is posted.
    void Advance(int64_t milliseconds)
    {
        m_Clock.Advance(milliseconds);
        Drain();
    }
    static std::vector<std::string> Take()
    {
        std::vector<std::string> lines;
        lines.swap(Journal());
        return lines;
    }

    Tarvik::VirtualTaskClock m_Clock;
};

TEST_F(BoardStepTest, PlainStepFinishesEveryPhaseAtOnceAndOnlyEnterToExitIsActive)
{
    auto* step = Tarvik::New<BoardStep>();
    EXPECT_EQ(Bus(), step->SignalBus);
    EXPECT_FALSE(step->Active);
    EXPECT_FALSE(step->Armed);

    step->Exit();
    EXPECT_FALSE(step->Active) << "an exit without an enter";
    EXPECT_EQ(Task::get_CompletedTask(), step->Enter());
    EXPECT_TRUE(step->Active);
    EXPECT_EQ(Task::get_CompletedTask(), step->Execute());
    EXPECT_EQ(Task::get_CompletedTask(), step->Exit());
    EXPECT_FALSE(step->Active);

    step->Arm();
    step->Arm();
    EXPECT_TRUE(step->Armed);
    step->Disarm();
    EXPECT_FALSE(step->Armed);
    EXPECT_TRUE(step->IsReady());

    // In a state it never reports, so the state keeps its default next state.
    auto* state = Tarvik::New<TestState>(Steps({step}));
    EXPECT_NE(nullptr, step->get_OnCompleted());
    for (Task* phase : {state->EnterAsync(), state->ExecuteAsync(), state->ExitAsync()})
        EXPECT_TRUE(phase->get_IsCompletedSuccessfully());
    EXPECT_EQ(3, state->get_NextState());
}

TEST_F(BoardStepTest, PhasesRunStepByStepInListOrderAndAwaitEachStep)
{
    auto* state = Tarvik::New<TestState>(Steps(
        {Tarvik::New<RecordingStep>("a"), Tarvik::New<RecordingStep>("b", 5, 50), Tarvik::New<RecordingStep>("c")}));
    EXPECT_TRUE(state->get_Armed());

    EXPECT_TRUE(state->EnterAsync()->get_IsCompleted());
    EXPECT_EQ((std::vector<std::string>{"a enter", "b enter", "c enter"}), Take());

    Task* execute = state->ExecuteAsync();
    EXPECT_EQ((std::vector<std::string>{"a execute", "b execute"}), Take()) << "c waits for b's wait";
    EXPECT_EQ(5, state->get_NextState()) << "b reported while executing";
    Advance(49);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(execute->get_IsCompleted());
    Advance(1);
    EXPECT_EQ((std::vector<std::string>{"b done", "c execute"}), Take());
    EXPECT_TRUE(execute->get_IsCompletedSuccessfully());

    EXPECT_TRUE(state->ExitAsync()->get_IsCompleted());
    EXPECT_EQ((std::vector<std::string>{"a exit", "b exit", "c exit"}), Take());
    // One gate check before each step of each phase, one more for b's wait.
    EXPECT_EQ(10, steptest::s_DelayRequests);

    state->FireStateSignal();
    EXPECT_EQ(4, steptest::s_HeardState);
}

TEST_F(BoardStepTest, APhaseAStepsClassDoesNotOverrideOnlyMarksItAndAsksNoWaitOnARunningBoard)
{
    auto* plain = Tarvik::New<BoardStep>();
    auto* executing = Tarvik::New<steptest::ExecutingStep>();
    auto* exiting = Tarvik::New<steptest::ExitingStep>();
    EXPECT_EQ(0, plain->OwnPhases);
    EXPECT_EQ(BoardStep::kExecutePhase, executing->OwnPhases);
    EXPECT_EQ(BoardStep::kExecutePhase | BoardStep::kExitPhase, exiting->OwnPhases) << "inherited overrides count";
    auto* recording = Tarvik::New<RecordingStep>("r");
    EXPECT_EQ(BoardStep::kEnterPhase | BoardStep::kExecutePhase | BoardStep::kExitPhase, recording->OwnPhases);

    auto* state = Tarvik::New<TestState>(Steps({plain, executing, exiting}));
    EXPECT_TRUE(state->EnterAsync()->get_IsCompletedSuccessfully());
    EXPECT_TRUE(plain->Active && executing->Active && exiting->Active) << "skipped enters still mark the steps";
    EXPECT_EQ(0, steptest::s_DelayRequests);
    EXPECT_TRUE(state->ExecuteAsync()->get_IsCompletedSuccessfully());
    EXPECT_EQ(1, executing->Executions);
    EXPECT_EQ(1, exiting->Executions);
    EXPECT_EQ(2, steptest::s_DelayRequests) << "one gate check for each execute of its own";
    EXPECT_TRUE(state->ExitAsync()->get_IsCompletedSuccessfully());
    EXPECT_FALSE(plain->Active || executing->Active || exiting->Active);
    EXPECT_EQ(1, exiting->Exits);
    EXPECT_EQ(3, steptest::s_DelayRequests);

    // A phase with one step of its own marks the plain steps in list order around it: the one after it is
    // still unmarked when that step runs.
    auto* spy = Tarvik::New<steptest::NeighbourSpyStep>();
    spy->Before = Tarvik::New<BoardStep>();
    spy->After = Tarvik::New<BoardStep>();
    auto* mixed = Tarvik::New<TestState>(Steps({spy->Before, spy, spy->After}));
    Take();
    EXPECT_TRUE(mixed->EnterAsync()->get_IsCompletedSuccessfully());
    EXPECT_TRUE(spy->After->Active);
    EXPECT_TRUE(mixed->ExitAsync()->get_IsCompletedSuccessfully());
    EXPECT_FALSE(spy->After->Active);
    EXPECT_EQ((std::vector<std::string>{"enter:Ba", "exit:bA"}), Take());

    // On a paused board a skipped phase holds the next step as any other phase does.
    auto* held = Tarvik::New<RecordingStep>("held");
    auto* paused = Tarvik::New<TestState>(Steps({Tarvik::New<BoardStep>(), held}));
    BoardDelay::SetPaused(true);
    Task* enter = paused->EnterAsync();
    Advance(1000);
    EXPECT_TRUE(Take().empty()) << "the plain step's enter waits for the gate";
    BoardDelay::SetPaused(false);
    Drain();
    Drain();
    EXPECT_EQ(std::vector<std::string>{"held enter"}, Take());
    EXPECT_TRUE(enter->get_IsCompletedSuccessfully());
}

TEST_F(BoardStepTest, ClosedGateLetsTheRunningStepFinishAndHoldsTheNext)
{
    auto* state = Tarvik::New<TestState>(Steps({Tarvik::New<RecordingStep>("a"), Tarvik::New<RecordingStep>("b")}));
    BoardDelay::SetPaused(true);
    Task* enter = state->EnterAsync();
    Advance(1000);
    EXPECT_EQ(std::vector<std::string>{"a enter"}, Take());
    EXPECT_FALSE(enter->get_IsCompleted());

    BoardDelay::SetPaused(false);
    Drain();
    EXPECT_EQ(std::vector<std::string>{"b enter"}, Take());
    Drain();
    EXPECT_TRUE(enter->get_IsCompletedSuccessfully());

    // A state without steps never asks the gate, so it runs even while paused.
    BoardDelay::SetPaused(true);
    steptest::s_DelayRequests = 0;
    auto* empty = Tarvik::New<TestState>(Steps({}));
    for (Task* phase : {empty->EnterAsync(), empty->ExecuteAsync(), empty->ExitAsync()})
        EXPECT_TRUE(phase->get_IsCompletedSuccessfully());
    EXPECT_EQ(0, steptest::s_DelayRequests);
}

TEST_F(BoardStepTest, ClearCleansUpInOrderAndLeavesNothingToRun)
{
    auto* state = Tarvik::New<TestState>(Steps({Tarvik::New<RecordingStep>("a"), Tarvik::New<RecordingStep>("b", 7)}));
    state->Clear();
    EXPECT_EQ((std::vector<std::string>{"a cleanup", "b cleanup"}), Take());
    EXPECT_FALSE(state->get_Armed());
    EXPECT_EQ(0, state->get_Steps()->Count());

    BoardDelay::SetPaused(true);
    for (Task* phase : {state->EnterAsync(), state->ExecuteAsync(), state->ExitAsync()})
        EXPECT_TRUE(phase->get_IsCompletedSuccessfully());
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(3, state->get_NextState());
}

TEST_F(BoardStepTest, SharedStepReportsToTheStateBuiltLast)
{
    auto* shared = Tarvik::New<RecordingStep>("shared", 6);
    auto* first = Tarvik::New<TestState>(Steps({shared}));
    auto* second = Tarvik::New<TestState>(Steps({shared}));
    first->ExecuteAsync();
    EXPECT_EQ(3, first->get_NextState());
    EXPECT_EQ(6, second->get_NextState());
    // The last report wins.
    shared->get_OnCompleted()->Invoke(2);
    EXPECT_EQ(2, second->get_NextState());
}

TEST_F(BoardStepTest, FailuresStopConstructionOrThePhase)
{
    auto* wired = Tarvik::New<RecordingStep>("wired");
    EXPECT_EQ("NullReferenceException", RaisedBy(
                                            [&] {
                                                Tarvik::New<TestState>(Steps({wired, nullptr}));
                                            })
                                            .substr(0, 22));
    EXPECT_NE(nullptr, wired->get_OnCompleted()) << "steps before the null one are wired";

    // A step without a task fails the phase; the steps after it do not run.
    auto* state =
        Tarvik::New<TestState>(Steps({Tarvik::New<steptest::TasklessStep>(), Tarvik::New<RecordingStep>("after")}));
    Task* execute = state->ExecuteAsync();
    ASSERT_TRUE(execute->get_IsFaulted());
    EXPECT_EQ(std::string("ArgumentException"), execute->get_Exception()->GetClass()->Name());
    EXPECT_TRUE(Take().empty());

    // A null put into the list later fails every phase at it, with the steps before it run and none after.
    for (int32_t phase = 0; phase < 3; ++phase)
    {
        SCOPED_TRACE(phase);
        auto* holed =
            Tarvik::New<TestState>(Steps({Tarvik::New<RecordingStep>("before"), Tarvik::New<RecordingStep>("after")}));
        holed->get_Steps()->Insert(1, nullptr);
        Take();
        Task* run = phase == 0 ? holed->EnterAsync() : phase == 1 ? holed->ExecuteAsync() : holed->ExitAsync();
        ASSERT_TRUE(run->get_IsFaulted());
        EXPECT_EQ(std::string("NullReferenceException"), run->get_Exception()->GetClass()->Name());
        const char* const ran[] = {"before enter", "before execute", "before exit"};
        EXPECT_EQ(std::vector<std::string>{ran[phase]}, Take());
    }

    // Changing the list under a running phase fails it at its next step.
    auto* changing =
        Tarvik::New<TestState>(Steps({Tarvik::New<RecordingStep>("slow", -1, 10), Tarvik::New<RecordingStep>("next")}));
    Task* running = changing->ExecuteAsync();
    changing->get_Steps()->Add(Tarvik::New<RecordingStep>("late"));
    Advance(10);
    ASSERT_TRUE(running->get_IsFaulted());
    EXPECT_EQ(std::string("InvalidOperationException"), running->get_Exception()->GetClass()->Name());
    EXPECT_EQ((std::vector<std::string>{"slow execute", "slow done"}), Take());
}

// The settle's execute phase runs pass after pass while its steps ask for state 1: passes that finish at once
// finish the phase at once, a pass that waits holds it until the wait ends, a failing pass fails it, and a state
// cleared during a pass ends the level (9).
TEST_F(BoardStepTest, TheSettleRepeatsPassesWhileItsStepsAskForThem)
{
    struct Case
    {
        const char* plan;
        bool waits;
        int32_t next; // -1: the phase fails with ArgumentException
    };
    const Case cases[] = {
        {"q", false, 3},   {"rre", false, 5}, {"rrq", false, 3}, {"rwre", true, 5}, {"wq", true, 3},
        {"rf", false, -1}, {"wf", true, -1},  {"rc", false, 9},  {"wwc", true, 9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.plan);
        auto* step = Tarvik::New<steptest::PassStep>();
        step->Plan = c.plan;
        auto* state = Tarvik::New<RepeatingStepSequence>(Steps({step}));
        step->State = state;
        Task* execute = state->ExecuteAsync();
        EXPECT_EQ(!c.waits, execute->get_IsCompleted());
        for (int32_t i = 0; i < 10 && !execute->get_IsCompleted(); ++i)
            Advance(10);
        ASSERT_TRUE(execute->get_IsCompleted());
        EXPECT_EQ(static_cast<int32_t>(std::char_traits<char>::length(c.plan)), step->Passes);
        if (c.next < 0)
        {
            ASSERT_TRUE(execute->get_IsFaulted());
            EXPECT_EQ(std::string("ArgumentException"), execute->get_Exception()->GetClass()->Name());
            continue;
        }
        EXPECT_FALSE(execute->get_IsFaulted());
        EXPECT_EQ(c.next, state->get_NextState());
    }
}

TEST_F(BoardStepTest, BoardDelayEndsWhenItsTimeHasPassedAndTheGateIsOpen)
{
    // Wait(ms) begun at 0, pause and resume times (-1: never), the time it must end.
    const struct
    {
        const char* name;
        int32_t waitMs;
        int32_t pauseBefore; // 1: paused when the wait begins
        int64_t pauseAt, resumeAt, endsAt;
    } cases[] = {
        {"running", 500, 0, -1, -1, 500},
        {"held until the opening", 100, 1, -1, 300, 300},
        {"time still to run after the opening", 400, 1, -1, 300, 400},
        {"a later pause does not hold it", 100, 0, 50, 900, 100},
        {"zero while running", 0, 0, -1, -1, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        BoardDelay::Reset();
        steptest::s_DelayRequests = 0;
        if (c.pauseBefore != 0)
            BoardDelay::SetPaused(true);
        Task* wait = BoardDelay::Wait(c.waitMs);
        EXPECT_EQ(1, steptest::s_DelayRequests);
        int64_t endedAt = wait->get_IsCompleted() ? 0 : -1;
        for (int64_t t = 1; t <= 1000 && endedAt < 0; ++t)
        {
            if (t == c.pauseAt)
                BoardDelay::SetPaused(true);
            if (t == c.resumeAt)
                BoardDelay::SetPaused(false);
            m_Clock.Advance(1);
            if (wait->get_IsCompleted())
                endedAt = t;
        }
        EXPECT_EQ(c.endsAt, endedAt);
        m_Clock.Advance(1000); // let the case's delay run out before the next case begins
    }
}

// The request signal goes to the bus the delay uses at the time of the request: one set by hand, another one
// after it, then the project's again after a reset.
TEST_F(BoardStepTest, EveryWaitRequestIsHeardOnTheBusTheDelayUsesThen)
{
    int32_t heardA = 0, heardB = 0;
    auto* busA = Tarvik::New<Zorva::Kits::SignalBus>();
    auto* busB = Tarvik::New<Zorva::Kits::SignalBus>();
    busA->Subscribe<DelayRequestedSignal>(Tarvik::Action<>::FromLambda([&heardA] { ++heardA; }));
    BoardDelay::Wait(0);
    EXPECT_EQ(1, steptest::s_DelayRequests);
    BoardDelay::SignalBus = busA;
    BoardDelay::Wait(0);
    BoardDelay::WhenResumed();
    EXPECT_EQ(2, heardA);
    BoardDelay::SignalBus = busB;
    // Its first subscriber comes after the bus was first used for a request.
    BoardDelay::WhenResumed();
    busB->Subscribe<DelayRequestedSignal>(Tarvik::Action<>::FromLambda([&heardB] { ++heardB; }));
    BoardDelay::Wait(0);
    EXPECT_EQ(2, heardA);
    EXPECT_EQ(1, heardB);
    BoardDelay::Reset();
    BoardDelay::WhenResumed();
    EXPECT_EQ(2, steptest::s_DelayRequests);
    EXPECT_EQ(2, heardA);
    EXPECT_EQ(1, heardB);
}

// A state class with work on one side of each step's execute gets it around every step, through the loop's
// way in as through ExecuteAsync; a state class with none has nothing run around its steps.
TEST_F(BoardStepTest, WorkAroundEachStepRunsForAStateClassThatHasItOnEitherSide)
{
    const struct
    {
        const char* name;
        BoardStepSequence* (*make)(Tarvik::Array<BoardStep*>*);
        std::vector<std::string> journal;
    } cases[] = {
        {"before only",
         [](Tarvik::Array<BoardStep*>* steps) -> BoardStepSequence*
         { return Tarvik::New<steptest::BeforeEachState>(steps); },
         {"before a", "a execute", "before b", "b execute"}},
        {"after only",
         [](Tarvik::Array<BoardStep*>* steps) -> BoardStepSequence*
         { return Tarvik::New<steptest::AfterEachState>(steps); },
         {"a execute", "after a", "b execute", "after b"}},
        {"neither",
         [](Tarvik::Array<BoardStep*>* steps) -> BoardStepSequence*
         { return Tarvik::New<steptest::PlainAroundState>(steps); },
         {"a execute", "b execute"}},
    };
    for (const auto& c : cases)
        for (const bool loopsWay : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (loopsWay ? ", the loop's way" : ", ExecuteAsync"));
            Journal().clear();
            BoardStepSequence* state =
                c.make(Steps({Tarvik::New<RecordingStep>("a"), Tarvik::New<RecordingStep>("b")}));
            BoardStepSequence::PhaseRun run;
            Task* done = loopsWay ? state->StartPhase(1, run) : state->ExecuteAsync();
            ASSERT_TRUE(done->get_IsCompleted());
            EXPECT_FALSE(done->get_IsFaulted());
            EXPECT_FALSE(run.driving);
            EXPECT_EQ(c.journal, Journal());
        }
}

TEST_F(BoardStepTest, PausesAndResumesRepeatWithoutEffect)
{
    BoardDelay::SetPaused(true);
    Task* held = BoardDelay::WhenResumed();
    BoardDelay::SetPaused(true);
    EXPECT_EQ(held, BoardDelay::WhenResumed()) << "a second pause keeps the same gate";
    EXPECT_FALSE(held->get_IsCompleted());
    BoardDelay::SetPaused(false);
    EXPECT_TRUE(held->get_IsCompleted());
    BoardDelay::SetPaused(false);
    EXPECT_TRUE(BoardDelay::WhenResumed()->get_IsCompleted());
    EXPECT_EQ(3, steptest::s_DelayRequests);
}
} // namespace
