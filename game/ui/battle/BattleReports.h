#pragma once
// The battle windows' reports reach the client state at once when it is initialised, and wait in its
// deferred actions otherwise (a window shown before the backend started loses no report).

#include "game/boot/backend/ClientState.h"

#include "Tarvik/Delegate.h"

#include <utility>

namespace Game::BattleReports
{
template <class F> void Send(F report)
{
    ClientState* state = ClientState::get_Instance();
    if (state->get_IsInitialized())
        report(state);
    else
        state->get_DeferredActions()->Add(
            Tarvik::Action<>::FromLambda([report] { report(ClientState::get_Instance()); }));
}
} // namespace Game::BattleReports
