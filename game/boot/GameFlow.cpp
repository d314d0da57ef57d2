/*
 * Moves the game from state to state: each change goes through GoTo, which makes a state current,
 * enters it and runs it with the flow's own transition. A state ends by raising Finished with that
 * transition and a payload; the handler bound to that state picks the successor, and Advance
 * invokes the transition, which leads back into GoTo. Wire must have run before Start or Dispose.
 * The registrations at the end publish the types and their members to the runtime.
 */
#include "game/boot/GameFlow.h"

#include "game/boot/BattleState.h"
#include "game/boot/MenuState.h"
#include "game/boot/StartupState.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"

#include "Tarvik/Registration.h"

namespace Game
{
// With the flow subscribed, the next state has already been entered and run when this call
// returns, so a state must complete its own clean-up before calling it.
void GameState::OnFinished(Tarvik::Object* sender, StateTransitionArgs* args)
{
    if (StateFinishedHandler* handler = Finished)
        handler->Invoke(sender, args);
}

GameFlow::GameFlow(GameState* startupState, GameState* battleState, GameState* menuState)
{
    Wire(startupState, battleState, menuState);
}

void GameFlow::Construct(StartupState* startup, BattleState* battle, MenuState* menu)
{
    Wire(startup, battle, menu);
}

// Both construction routes end here. The three states must be non-null, since each is subscribed
// to at once, and the handlers are kept in fields so that Dispose can hand back the very ones
// added.
void GameFlow::Wire(GameState* startup, GameState* battle, GameState* menu)
{
    startupState = startup;
    battleState = battle;
    menuState = menu;
    m_Transition = StateTransition::Create(this, &GameFlow::GoTo);
    m_StartupHandler = StateFinishedHandler::Create(this, &GameFlow::OnStartupFinished);
    m_MenuHandler = StateFinishedHandler::Create(this, &GameFlow::OnMenuFinished);
    m_BattleHandler = StateFinishedHandler::Create(this, &GameFlow::OnBattleFinished);
    startupState->add_Finished(m_StartupHandler);
    battleState->add_Finished(m_BattleHandler);
    menuState->add_Finished(m_MenuHandler);
}

// currentState is set before Enter, so code reached from Enter or Run already reads the new state.
void GameFlow::GoTo(GameState* state, Tarvik::Object* payload)
{
    currentState = state;
    state->Enter(payload);
    state->Run(m_Transition);
}

void GameFlow::Dispose()
{
    startupState->remove_Finished(m_StartupHandler);
    battleState->remove_Finished(m_BattleHandler);
    menuState->remove_Finished(m_MenuHandler);
}

// StateChanged comes after the new state's Enter and Run have returned, so listeners read an
// updated currentState. Start calls GoTo directly and raises nothing: the first StateChanged
// belongs to the step from start-up to menu.
void GameFlow::Advance(GameState* next, StateTransitionArgs* args)
{
    args->Transition->Invoke(next, args->Payload);
    if (Tarvik::Action<>* handler = StateChanged)
        handler->Invoke();
}

void GameFlow::OnStartupFinished(Tarvik::Object*, StateTransitionArgs* args)
{
    Advance(menuState, args);
}

void GameFlow::OnMenuFinished(Tarvik::Object*, StateTransitionArgs* args)
{
    Advance(battleState, args);
}

void GameFlow::OnBattleFinished(Tarvik::Object*, StateTransitionArgs* args)
{
    Advance(menuState, args);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(IState, kGameImage, "Game", "IState")
{
    r.Method("Name", &IState::Name);
    r.Method("Enter", &IState::Enter);
    r.Method("Exit", &IState::Exit);
    r.Method("Run", &IState::Run);
}

TARVIK_REGISTER(StateTransitionArgs, kGameImage, "Game", "StateTransitionArgs")
{
    r.Field("Transition", &StateTransitionArgs::Transition);
    r.Field("Payload", &StateTransitionArgs::Payload);
}

TARVIK_REGISTER(GameState, kGameImage, "Game", "GameState")
{
    r.Implements<IState>();
    r.Field("context", &GameState::context);
    r.Field("Finished", &GameState::Finished);
    r.Method("get_Kind", &GameState::get_Kind);
    r.Method("add_Finished", &GameState::add_Finished);
    r.Method("remove_Finished", &GameState::remove_Finished);
}

TARVIK_REGISTER(GameFlow, kGameImage, "Game", "GameFlow")
{
    r.Constructor<>();
    r.Constructor<GameState*, GameState*, GameState*>();
    r.Method("Construct", &GameFlow::Construct).Attribute<Zorva::Kits::InjectAttribute>();
    r.Field("currentState", &GameFlow::currentState);
    r.Field("StateChanged", &GameFlow::StateChanged);
    r.Field("startupState", &GameFlow::startupState);
    r.Field("battleState", &GameFlow::battleState);
    r.Field("menuState", &GameFlow::menuState);
    r.Method("Start", &GameFlow::Start);
    r.Method("GoTo", &GameFlow::GoTo);
    r.Method("get_CurrentState", &GameFlow::get_CurrentState);
    r.Method("add_StateChanged", &GameFlow::add_StateChanged);
    r.Method("remove_StateChanged", &GameFlow::remove_StateChanged);
    r.Method("Dispose", &GameFlow::Dispose);
}
