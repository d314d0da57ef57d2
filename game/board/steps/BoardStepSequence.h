#pragma once
// One state of the board's state table: its steps in order. Every phase (enter, execute, exit) runs over the
// steps one after the other; before each step it asks the board delay whether the board runs and awaits both
// that and the step's own operation, so a pause lets the running step finish and holds the next one. Steps
// report the state that follows through the callback the sequence installs; the last report wins. Derived
// states fix their own number and a default next state (set before this constructor runs). Main thread only.

#include "game/board/steps/BoardStep.h"

#include "Tarvik/Array.h"
#include "Tarvik/List.h"
#include "Tarvik/Task.h"

#include <optional>

namespace Game
{
class BoardStateSignal;

class BoardStepSequence : public Tarvik::Object
{
    TARVIK_CLASS(BoardStepSequence, Tarvik::Object)

public:
    // Wires every step's completion callback to this state; a null step raises after the earlier ones are
    // wired and leaves the state unarmed.
    explicit BoardStepSequence(Tarvik::Array<BoardStep*>* steps);

    virtual int32_t get_StateId() = 0;
    virtual int32_t get_NextState() = 0;
    virtual void set_NextState(int32_t state) = 0;

    Zorva::Kits::SignalBus* GetSignalBus();
    virtual Tarvik::Task* EnterAsync();
    // Completes at once, touching no step, once the state is cleared.
    virtual Tarvik::Task* ExecuteAsync();
    Tarvik::Task* ExitAsync();
    virtual void OnStepCompleted(int32_t state) { set_NextState(state); }
    // Fires a BoardStateSignal carrying the state's number.
    void FireStateSignal();
    // Cleans up every step, forgets them and disarms the state: every phase completes at once afterwards, and
    // a phase that was waiting for a step goes on to no further step.
    void Clear();
    // A later level of the same controller: the state runs these steps (already wired to it), armed, and its
    // own values are back at a new state's. Derived states with values of their own reset them, then call
    // the base.
    virtual void BeginLevel(Tarvik::List<BoardStep*>* steps);

    // The state loop's way through a phase (0 enter, 1 execute, 2 exit), which runs as EnterAsync, ExecuteAsync
    // or ExitAsync would run it. Where the state's class leaves the phase to this class and a step waits, the
    // step's task comes back with `run` driving: the loop awaits it through run.Through, calls ContinuePhase until
    // that gives null, ends with run.Through.End() and raises run's failure, in place of the routine the phase
    // would make. Otherwise the phase's own task comes back, with `run` not driving.
    struct PhaseRun;
    Tarvik::Task* StartPhase(int32_t phase, PhaseRun& run);
    // Once the task the phase last handed back has finished: runs on to the next wait (that task) or to the
    // phase's end (null). A failure of that task or of a step ends the phase too, kept in `run`.
    Tarvik::Task* ContinuePhase(PhaseRun& run, Tarvik::Task* finished);

    // Plain-phase calls of a state class: a bit per phase method (enter, execute) that the class overrides, and
    // one for work of its own around each step's execute (BeforeExecute, AfterExecute).
    enum PhaseCall : uint8_t
    {
        kOwnEnterCall = 1,
        kOwnExecuteCall = 2,
        kAroundExecuteCall = 4,
    };
    // Runs once a state of class S is constructed: which phase methods S (or a class between it and this one)
    // overrides, told by the type of the member pointer. A state made another way keeps every bit.
    template <class S> static void AfterConstruction(S* state)
    {
        using Base = Tarvik::Task* (BoardStepSequence::*)();
        using Around = Tarvik::Task* (BoardStepSequence::*)(BoardStep*);
        constexpr bool around =
            !std::is_same_v<decltype(&S::BeforeExecute), Around> || !std::is_same_v<decltype(&S::AfterExecute), Around>;
        state->OwnPhaseCalls =
            static_cast<uint8_t>((std::is_same_v<decltype(&S::EnterAsync), Base> ? 0 : kOwnEnterCall) |
                                 (std::is_same_v<decltype(&S::ExecuteAsync), Base> ? 0 : kOwnExecuteCall) |
                                 (around ? kAroundExecuteCall : 0));
    }
    uint8_t OwnPhaseCalls = kOwnEnterCall | kOwnExecuteCall | kAroundExecuteCall;

    Tarvik::List<BoardStep*>* get_Steps() { return m_Steps; }
    void set_Steps(Tarvik::List<BoardStep*>* steps) { m_Steps = steps; }
    bool get_Armed() const { return m_Armed; }

    // Fields, public for the class's registration; use the accessors.
    Zorva::Kits::SignalBus* m_SignalBus = nullptr;
    Tarvik::List<BoardStep*>* m_Steps = Tarvik::New<Tarvik::List<BoardStep*>>();
    bool m_Armed = false;
    BoardStateSignal* m_StateSignal = nullptr;

    enum class Phase
    {
        Enter,
        Execute,
        Exit,
    };
    // Where a phase stands among its steps: the step at the iterator and how far its part has gone (0: not
    // begun, 1: before its execute work, 2: its own work, 3: after).
    struct PhaseCursor
    {
        Tarvik::List<BoardStep*>::Iterator at;
        Tarvik::List<BoardStep*>::Iterator end;
        BoardStep* step = nullptr;
        int32_t stage = 0;
    };
    struct PhaseRun
    {
        std::optional<PhaseCursor> cursor;
        Phase phase = Phase::Enter;
        bool driving = false;
        Tarvik::Exception* failure = nullptr;
        Tarvik::WaitThrough Through;

        void ThrowIfFailed() const
        {
            if (failure != nullptr)
                Tarvik::Raise(failure);
        }
    };

protected:
    // Work of the state itself around a step's execute phase; none by default.
    virtual Tarvik::Task* BeforeExecute(BoardStep* /*step*/) { return nullptr; }
    virtual Tarvik::Task* AfterExecute(BoardStep* /*step*/) { return nullptr; }
    // StartPhase as this class runs the phase, whatever the state's class overrides.
    Tarvik::Task* StartPlainPhase(Phase phase, PhaseRun& run);

private:
    // The phase's steps in order. A phase whose steps all finish at once (most of them) costs no routine and no
    // task; at the first wait the rest of the phase goes on in a routine of its own.
    Tarvik::Task* RunPhase(Phase phase);
    // The phase's first run up to a wait: null with `pending` set at a wait; otherwise the phase's task
    // (completed, or failed as a routine's would end).
    Tarvik::Task* FirstWait(Phase phase, PhaseCursor& cursor, Tarvik::Task*& pending);
    Tarvik::Async<> FinishPhase(Phase phase, PhaseCursor cursor, Tarvik::Task* pending);
    // Runs the phase on from the cursor up to the first task that has not finished: that task, with the cursor
    // past it; null at the phase's end.
    Tarvik::Task* Advance(Phase phase, PhaseCursor& cursor);
    // On a running board where no step's class has work of its own in the enter or exit phase, the phase only
    // marks the steps: done here, without a routine. False otherwise, with the steps before the first one that
    // has work of its own (or is null) marked, as the phase would mark them first.
    bool MarkOnly(BoardStep::Phase own, bool active);
};
} // namespace Game

// A state whose sequence holds nothing but its number and the state it names next unless a step says
// otherwise.
#define BOARD_STATE_SEQUENCE(Name, Id, Next)                                                                           \
    class Name final : public BoardStepSequence                                                                        \
    {                                                                                                                  \
        TARVIK_CLASS(Name, BoardStepSequence)                                                                          \
                                                                                                                       \
    public:                                                                                                            \
        explicit Name(Tarvik::Array<BoardStep*>* steps) : BoardStepSequence(steps) {}                                  \
        int32_t get_StateId() override { return Id; }                                                                  \
        int32_t get_NextState() override { return m_NextState; }                                                       \
        void set_NextState(int32_t state) override { m_NextState = state; }                                            \
        void BeginLevel(Tarvik::List<BoardStep*>* steps) override                                                      \
        {                                                                                                              \
            m_NextState = Next;                                                                                        \
            BoardStepSequence::BeginLevel(steps);                                                                      \
        }                                                                                                              \
        int32_t m_NextState = Next;                                                                                    \
    };
