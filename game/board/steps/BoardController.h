#pragma once
// Runs battle levels one after another: builds each board, builds the state table on the first level and
// readies the same states and steps for every later one, leaves out the steps that have nothing to do on the
// board and runs the state loop until a state names 9 or the level is torn down. The controller only
// sequences the states; the steps do the work. Each level has its own cancellation, published in one static
// slot at its start. A level never waits for the last one's loop: while that loop has not stopped (held at a
// wait that may never end), the new level gets a table of its own and the old loop stops at its next wait.
// Main thread only.

#include "game/board/steps/BoardStepSequence.h"

#include "Tarvik/Dictionary.h"
#include "Tarvik/Exception.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/Task.h"

#include <cstdint>
#include <vector>

namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class BoardCell;
class BoardStep;
class DelayRequestedSignal;
class UnitSwipedSignal;
class LevelBuilder;
class LevelData;

// Raised at the next wait of a level that was torn down; it unwinds the running step and the state loop.
class LevelCancelledException final : public Tarvik::InvalidOperationException
{
    TARVIK_CLASS(LevelCancelledException, Tarvik::InvalidOperationException)

public:
    LevelCancelledException() : Tarvik::InvalidOperationException("The level was cancelled.") {}
};

// The running level's cancellation.
class LevelCancellation final : public Tarvik::Object
{
    TARVIK_CLASS(LevelCancellation, Tarvik::Object)

public:
    void Cancel() { Cancelled = true; }
    bool Cancelled = false;

    static LevelCancellation* Current;
};

class BoardController final : public Tarvik::Object
{
    TARVIK_CLASS(BoardController, Tarvik::Object)

public:
    static constexpr int32_t kEnd = 9;
    static constexpr const char* kCancelledLine = "The level's state loop stopped: the level was torn down.";

    // Creates the empty table and the builder, resolves the bus, publishes a new cancellation and listens
    // for the waits of the level.
    BoardController();

    // Tears down a level still playing; hands the last board's views back when its loop has stopped; a fresh
    // view pool, the board built by the builder, the profile's quest flag for the level, its missions (unless
    // already built); a new cancellation, the table built (first level, or a new one while the last loop has
    // not stopped) or its steps readied for this board, the steps this board needs, then Play.
    Tarvik::Task* StartLevel(LevelData* level, int32_t levelNumber);
    // The states that have a class, in build order, each with its steps for the board.
    void BuildStateTable(LevelData* board);
    // Every step of the table, cleaned up, then readied for the board in build order, and every state back at
    // its start with all of its steps.
    void ReadySteps(LevelData* board);
    // Leaves out of every state the steps that no cell of the board accepts, disabling them; the state keeps
    // them for later boards. Teardown cleans them up with the rest.
    void AttachCellSteps();
    // Enables every step that some cell accepts and disables the rest.
    void EnableSteps();
    // The state loop, from state 0 until a state names 9; a name that is no key ends it with the missing-key
    // error.
    Tarvik::Task* Run();
    // Run, where a torn-down level ends quietly with one log line and any other error faults the task.
    Tarvik::Task* Play();
    // At every wait of the level: once it is cancelled, stops listening and raises LevelCancelledException.
    void ThrowIfLevelCancelled();
    // Cleans up every step, disarms the states, disposes the board's mission handlers, hands the board's views
    // back to the pool (or has the loop do it once it has stopped), stops listening and cancels the level; a
    // second call changes nothing more. The next StartLevel readies the steps.
    void Teardown();
    // The loop of the level played last has not yet stopped.
    bool get_IsRunning() const;

    Tarvik::Dictionary<int32_t, BoardStepSequence*>* StateTable =
        Tarvik::New<Tarvik::Dictionary<int32_t, BoardStepSequence*>>();
    // Every state's steps as built, in slot order: what the states run is the part of them this board needs.
    Tarvik::Dictionary<int32_t, Tarvik::List<BoardStep*>*>* AllSteps =
        Tarvik::New<Tarvik::Dictionary<int32_t, Tarvik::List<BoardStep*>*>>();
    // The steps left out on this board: they listen on the bus from their construction, so they stop at the
    // level's end like the others instead of hearing every later level.
    Tarvik::List<BoardStep*>* DroppedSteps = Tarvik::New<Tarvik::List<BoardStep*>>();
    // Each state's list of kept steps, made at its first level and filled again at each later one once the
    // loop that went over it has stopped.
    Tarvik::Dictionary<int32_t, Tarvik::List<BoardStep*>*>* KeptSteps =
        Tarvik::New<Tarvik::Dictionary<int32_t, Tarvik::List<BoardStep*>*>>();
    Zorva::Kits::SignalBus* Bus = nullptr;
    LevelBuilder* Builder = nullptr;
    LevelData* Board = nullptr;
    LevelCancellation* Cancellation = Tarvik::New<LevelCancellation>();
    // The board's input: a swipe on an element's view becomes a swap request at the element's cell, in the
    // swipe's direction; a swipe on a view whose element is on no cell of the board is dropped.
    void OnUnitSwiped(UnitSwipedSignal* signal);

    // Whether the handler is a controller's own wait check (subscribed at every wait) whose level still runs: a
    // delivery to it would return at once. Asked at every wait request: inline.
    static bool IsPassingWaitCheck(const Tarvik::DelegateBase* handler)
    {
        if (handler == nullptr)
            return false;
        Tarvik::Object* target = handler->GetTarget();
        if (target == nullptr || target->GetClass() != StaticClass())
            return false;
        const auto* controller = static_cast<const BoardController*>(target);
        return controller->m_WaitHandler == handler && controller->Cancellation != nullptr &&
               !controller->Cancellation->Cancelled;
    }

    // Set while subscribed.
    Tarvik::Action<>* m_WaitHandler = nullptr;
    Tarvik::Action<UnitSwipedSignal*>* m_SwipeHandler = nullptr;
    // The same handlers, made once and subscribed again for every level.
    Tarvik::Action<>* m_WaitDelegate = nullptr;
    Tarvik::Action<UnitSwipedSignal*>* m_SwipeDelegate = nullptr;
    // The loop of the level played last; null before the first.
    Tarvik::Task* m_Loop = nullptr;
    // Every step was cleaned up by a teardown after its loop had stopped, and none has been readied since.
    bool m_StepsCleaned = false;
    // The state loops' wait between states, started again from state to state and level to level: each loop
    // awaits it at once, and a loop finds it still pending or not yet resumed (another level's loop unwinding)
    // only to make a new one.
    Tarvik::Task* m_Between = nullptr;

private:
    // Raises LevelCancelledException after any of its waits once its level is cancelled.
    Tarvik::Async<> RunStates(Tarvik::Dictionary<int32_t, BoardStepSequence*>* table, LevelCancellation* cancellation);
    Tarvik::Async<> PlayStates();
    // Once a loop has ended, however it ended: the controller stops listening when it was the current level's,
    // and a torn-down board hands its views back.
    void LoopStopped(LevelData* board, LevelCancellation* cancellation);
    // Every cell of the board, rows outer and columns inner; absent positions skipped.
    Tarvik::List<BoardCell*>* Cells();
    // The state's steps as built; a state put in the table by hand keeps the steps it was given.
    Tarvik::List<BoardStep*>* AllStepsOf(int32_t state, BoardStepSequence* sequence);
    void Subscribe();
    void Unsubscribe();
    // A step AttachCellSteps kept (one entry per state that holds it) with the index of the first of the cells
    // asked that accepts it.
    struct EnableEntry
    {
        int32_t cell;
        BoardStep* step;
    };
    // AttachCellSteps, giving the cells it asked (map order) and the kept steps in the order EnableSteps finds
    // them accepted.
    void AttachCellStepsFor(std::vector<BoardCell*>& cells, std::vector<EnableEntry>& enableOrder);
    // EnableSteps right after AttachCellSteps, from what that found: the same calls that accept and the same
    // steps enabled in the same order, without the calls that answer no.
    void EnableAttachedSteps(const std::vector<BoardCell*>& cells, const std::vector<EnableEntry>& order);
};
} // namespace Game
