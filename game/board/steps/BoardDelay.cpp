#include "game/board/steps/BoardDelay.h"

#include "game/board/config/GameSignals.h"
#include "game/board/model/HealthRules.h"
#include "game/board/steps/BoardController.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Array.h"
#include "Tarvik/Registration.h"

using namespace Game;

Tarvik::TaskCompletionSource<bool>* BoardDelay::Gate = nullptr;
Zorva::Kits::SignalBus* BoardDelay::SignalBus = nullptr;

Tarvik::TaskCompletionSource<bool>* BoardDelay::FirstGate()
{
    // The board starts running: the first gate is open.
    Gate = Tarvik::New<Tarvik::TaskCompletionSource<bool>>();
    Gate->TrySetResult(true);
    return Gate;
}

namespace
{
// The signal carries nothing: one record serves every request. Its bus's list of the signal's subscribers is
// kept beside it: the bus keeps a class's list for its life, so only a new bus is asked again.
DelayRequestedSignal* s_Requested = nullptr;
Zorva::Kits::SignalBus* s_RequestedBus = nullptr;
Zorva::Kits::SignalBus::DeliveryList* s_RequestedList = nullptr;
} // namespace

void BoardDelay::FireRequested()
{
    Zorva::Kits::SignalBus* bus = ResolveSignalBus(SignalBus);
    if (bus != s_RequestedBus) [[unlikely]]
    {
        if (s_Requested == nullptr)
            s_Requested = Tarvik::New<DelayRequestedSignal>();
        s_RequestedList = bus->DeliveryListOf(Tarvik::TypeOf<DelayRequestedSignal>());
        s_RequestedBus = bus;
    }
    // Most requests are heard by the running level's controller alone, whose check then passes: nothing to deliver.
    if (s_RequestedList->Count() == 1 && BoardController::IsPassingWaitCheck((*s_RequestedList)[0].handler))
        return;
    bus->FireTo(s_RequestedList, s_Requested);
}

Tarvik::Task* BoardDelay::Wait(int32_t milliseconds)
{
    Tarvik::Task* delay = nullptr;
    return WaitAgain(delay, milliseconds);
}

Tarvik::Task* BoardDelay::WaitAgain(Tarvik::Task*& delay, int32_t milliseconds)
{
    FireRequested();
    Tarvik::Task* gate = CurrentGate()->get_Task();
    delay = Tarvik::Task::DelayAgain(delay, milliseconds);
    // An open gate adds nothing to the wait: the delay alone is awaited.
    if (gate->get_IsCompletedSuccessfully())
        return delay;
    auto* both = Tarvik::Array<Tarvik::Task*>::New(2);
    (*both)[0] = delay;
    (*both)[1] = gate;
    return Tarvik::Task::WhenAll(both);
}

void BoardDelay::SetPaused(bool paused)
{
    Tarvik::TaskCompletionSource<bool>* gate = CurrentGate();
    if (!paused)
        gate->TrySetResult(true);
    else if (gate->get_Task()->get_IsCompleted())
        Gate = Tarvik::New<Tarvik::TaskCompletionSource<bool>>();
    // Told on the board's bus when there is one; a pause without a project (a screen on its own) tells nobody.
    if (SignalBus != nullptr || Zorva::Kits::ProjectContext::HasInstance())
        ResolveSignalBus(SignalBus)->Fire(Tarvik::New<PauseSignal>(paused));
}

void BoardDelay::Reset()
{
    // Waits held by the old gate stay held: they belong to a board that is gone.
    Gate = nullptr;
    SignalBus = nullptr;
    s_RequestedBus = nullptr;
    s_RequestedList = nullptr;
}

TARVIK_REGISTER(BoardDelay, kGameImage, "Game", "BoardDelay")
{
    r.StaticField("Gate", &BoardDelay::Gate);
    r.StaticField("SignalBus", &BoardDelay::SignalBus);
    r.Method("Wait", &BoardDelay::Wait);
    r.Method("WhenResumed", &BoardDelay::WhenResumed);
    r.Method("SetPaused", &BoardDelay::SetPaused);
}
