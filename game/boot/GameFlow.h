#pragma once
// The game's state machine: start-up, menu and battle, each owning one additively loaded scene. A state
// finishes by raising Finished with the transition it was handed and the payload for the next state; the
// flow then makes the next state current (start-up to menu, menu to battle, battle to menu) and raises
// StateChanged. The flow never calls Exit: each state exits itself before it finishes.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
class BattleState;
class GameState;
class MenuState;
class StartupState;
class StateTransitionArgs;

// (state, payload): makes the state current and runs it.
using StateTransition = Tarvik::Action<GameState*, Tarvik::Object*>;
using StateFinishedHandler = Tarvik::Action<Tarvik::Object*, StateTransitionArgs*>;

class IState
{
    TARVIK_INTERFACE(IState)

public:
    // A fixed name per state, carried by analytics events.
    virtual Tarvik::String* Name() = 0;
    virtual void Enter(Tarvik::Object* payload) = 0;
    virtual void Exit() = 0;
    virtual void Run(StateTransition* transition) = 0;
};

class StateTransitionArgs final : public Tarvik::Object
{
    TARVIK_CLASS(StateTransitionArgs, Tarvik::Object)

public:
    StateTransitionArgs() = default;
    StateTransitionArgs(StateTransition* transition, Tarvik::Object* payload) : Transition(transition), Payload(payload)
    {
    }

    StateTransition* Transition = nullptr;
    Tarvik::Object* Payload = nullptr;
};

class GameState : public Tarvik::Object, public IState
{
    TARVIK_CLASS(GameState, Tarvik::Object)

public:
    static constexpr int32_t kStartup = 0;
    static constexpr int32_t kMenu = 1;
    static constexpr int32_t kBattle = 2;

    int32_t get_Kind() const { return m_Kind; }
    Tarvik::Object* get_context() const { return context; }
    void set_context(Tarvik::Object* value) { context = value; }
    void add_Finished(StateFinishedHandler* handler) { Tarvik::AddHandler(Finished, handler); }
    void remove_Finished(StateFinishedHandler* handler) { Tarvik::RemoveHandler(Finished, handler); }

    void Enter(Tarvik::Object*) override {}
    void Exit() override {}

    Tarvik::Object* context = nullptr;
    StateFinishedHandler* Finished = nullptr;

protected:
    explicit GameState(int32_t kind) : m_Kind(kind) {}
    // Raises Finished when it has subscribers.
    virtual void OnFinished(Tarvik::Object* sender, StateTransitionArgs* args);

private:
    int32_t m_Kind = 0;
};

// The states are kept through their common base, so the collector always sees the start of each object.
class GameFlow final : public Tarvik::Object
{
    TARVIK_CLASS(GameFlow, Tarvik::Object)

public:
    // The container's way: made empty, then Construct.
    GameFlow() = default;
    GameFlow(GameState* startupState, GameState* battleState, GameState* menuState);
    void Construct(StartupState* startup, BattleState* battle, MenuState* menu);

    void Start() { GoTo(startupState, nullptr); }
    void GoTo(GameState* state, Tarvik::Object* payload);
    GameState* get_CurrentState() const { return currentState; }
    void add_StateChanged(Tarvik::Action<>* handler) { Tarvik::AddHandler(StateChanged, handler); }
    void remove_StateChanged(Tarvik::Action<>* handler) { Tarvik::RemoveHandler(StateChanged, handler); }
    // Unsubscribes from the three states.
    void Dispose();

    GameState* currentState = nullptr;
    Tarvik::Action<>* StateChanged = nullptr;
    GameState* startupState = nullptr;
    GameState* battleState = nullptr;
    GameState* menuState = nullptr;

private:
    void OnStartupFinished(Tarvik::Object* sender, StateTransitionArgs* args);
    void OnMenuFinished(Tarvik::Object* sender, StateTransitionArgs* args);
    void OnBattleFinished(Tarvik::Object* sender, StateTransitionArgs* args);
    void Advance(GameState* next, StateTransitionArgs* args);
    void Wire(GameState* startup, GameState* battle, GameState* menu);

    StateTransition* m_Transition = nullptr;
    StateFinishedHandler* m_StartupHandler = nullptr;
    StateFinishedHandler* m_MenuHandler = nullptr;
    StateFinishedHandler* m_BattleHandler = nullptr;
};
} // namespace Game
