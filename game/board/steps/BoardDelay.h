#pragma once
// Every timed wait of the board flow goes through here. A wait ends when its time has passed on the task
// clock and the board is not paused: one pause gate holds every wait begun while it is closed, so the whole
// board flow freezes at its next wait while a popup is open. A wait reads the gate when it begins, so a wait
// begun while the board runs is not held by a later pause. Every request fires a DelayRequestedSignal.
// Main thread only.

#include "Tarvik/Object.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class BoardDelay final : public Tarvik::Object
{
    TARVIK_CLASS(BoardDelay, Tarvik::Object)

public:
    // Completes once the milliseconds have passed and the gate (as it is now) has opened.
    static Tarvik::Task* Wait(int32_t milliseconds);
    // Wait for a loop that awaits every wait it makes and keeps its delay to itself: the delay it awaited last
    // (held in `delay`, null at first) starts again instead of a new one. The same signal, gate and time.
    static Tarvik::Task* WaitAgain(Tarvik::Task*& delay, int32_t milliseconds);
    // The gate's current task: completed while the board runs, pending while it is paused. Asked before every
    // step's phase: inline.
    static Tarvik::Task* WhenResumed()
    {
        FireRequested();
        return CurrentGate()->get_Task();
    }
    // The gate is open: a wait begun now is held by its time alone. Fires nothing.
    static bool IsRunning() { return CurrentGate()->get_Task()->get_IsCompletedSuccessfully(); }
    // True closes the gate, false opens it; repeating either changes nothing. Each call fires PauseSignal with
    // the value.
    static void SetPaused(bool paused);
    // The board's starting state: the gate open and the signal bus resolved again on next use (a new
    // project context).
    static void Reset();

    static Tarvik::TaskCompletionSource<bool>* Gate;
    static Zorva::Kits::SignalBus* SignalBus;

private:
    // Asked before every step: inline once the first gate is made.
    static Tarvik::TaskCompletionSource<bool>* CurrentGate() { return Gate != nullptr ? Gate : FirstGate(); }
    static Tarvik::TaskCompletionSource<bool>* FirstGate();
    static void FireRequested();
};
} // namespace Game
