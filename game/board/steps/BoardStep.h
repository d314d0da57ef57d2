#pragma once
// The base of every step of the board's state table. A step does one piece of a turn in three phases
// (enter, execute, exit) that the step sequence awaits one after the other, and names the state that follows
// through its completion callback. A step that overrides nothing finishes every phase at once and never
// reports. Derived steps subscribe in Enter before calling the base, unsubscribe in Exit before calling it,
// call the base CleanUp first, and fire their armed state after the base Arm or Disarm. The sequence runs only
// the phases a step's class overrides; the others it does itself (Enter marks the step active, Exit inactive).

#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"

#include <cstdint>
#include <span>
#include <type_traits>

namespace Tarvik
{
class Task;
}
namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class BoardCell;
class LevelData;
class UnitCensus;

class BoardStep : public Tarvik::Object
{
    TARVIK_CLASS(BoardStep, Tarvik::Object)

public:
    // Resolves the signal bus from the project-wide container (made on first use); a step is not usable
    // without one, so a missing bus raises here.
    BoardStep();

    virtual Tarvik::Action<int32_t>* get_OnCompleted() { return OnCompleted; }
    virtual void set_OnCompleted(Tarvik::Action<int32_t>* callback) { OnCompleted = callback; }
    virtual Tarvik::Task* Enter();
    virtual Tarvik::Task* Execute();
    virtual Tarvik::Task* Exit();
    virtual void CleanUp() {}
    virtual void Arm() { Armed = true; }
    virtual void Disarm() { Armed = false; }
    virtual bool IsReady() { return true; }
    // Level start enables the steps that some cell of the board accepts and disables the rest.
    virtual void Enable() { Enabled = true; }
    virtual void Disable() { Enabled = false; }
    // Whether the step has work on a board holding this cell. Asked many times per cell at level start, so it
    // must change nothing.
    virtual bool AcceptsCell(BoardCell* /*cell*/) { return true; }
    // The answer of FirstAcceptedAfter when the cells must be asked one by one.
    static constexpr int32_t kAskEachCell = -2;
    // At a level's start, once the board's first cell said no: the index in cells (the board's, map order) of
    // the first that AcceptsCell accepts (-1: none) where the step knows it without asking each cell (its
    // answer is the same for every cell, or the census of that board tells), kAskEachCell otherwise. A step
    // whose accepting call publishes makes that call here.
    virtual int32_t FirstAcceptedAfter(LevelData* /*board*/, const UnitCensus* /*census*/,
                                       std::span<BoardCell* const> /*cells*/)
    {
        return kAskEachCell;
    }
    // A controller runs level after level on the same steps. Before each level after its first it cleans every
    // step up, then readies it for the new board here: afterwards the step is what a step newly made for that
    // board would be, its subscriptions again in the order of construction. The base clears its own flags
    // (it holds no board); a class with a board or state of its own calls it first, then re-binds and resets.
    virtual void BeginLevel(LevelData* board);

    Zorva::Kits::SignalBus* SignalBus = nullptr;
    bool Active = false;
    bool Armed = false;
    bool Enabled = false;
    // Installed by the sequence; invoked with the number of the state that follows.
    Tarvik::Action<int32_t>* OnCompleted = nullptr;
    // The controller's note of the level start's pass that asked the step last, and the first cell that
    // accepted it then (-1: none): a step is asked once per pass however many states hold it.
    uint32_t AttachPass = 0;
    int32_t AttachFirst = -1;

    // The phases a step's class has its own work in, each bit one of Phase. A step made another way than
    // through New (or the runtime's constructor wrappers) keeps all three.
    enum Phase : uint8_t
    {
        kEnterPhase = 1,
        kExecutePhase = 2,
        kExitPhase = 4,
    };
    uint8_t OwnPhases = kEnterPhase | kExecutePhase | kExitPhase;
    bool HasOwn(Phase phase) const { return (OwnPhases & phase) != 0; }

    // Runs once a step of class S is constructed: which of the three phases S (or a class between it and this
    // one) overrides, told by the type of the member pointer, at compile time.
    template <class S> static void AfterConstruction(S* step)
    {
        using Base = Tarvik::Task* (BoardStep::*)();
        step->OwnPhases = static_cast<uint8_t>((std::is_same_v<decltype(&S::Enter), Base> ? 0 : kEnterPhase) |
                                               (std::is_same_v<decltype(&S::Execute), Base> ? 0 : kExecutePhase) |
                                               (std::is_same_v<decltype(&S::Exit), Base> ? 0 : kExitPhase));
    }
};
} // namespace Game
