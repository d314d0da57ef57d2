#pragma once
// Makes the HUD's character react to the match: game signals and the HUD's second action become reaction
// codes, queued and played one at a time as the character's animations (the smallest code of a frame
// wins); five seconds without a reaction bring the idle reaction. Code 15 is the return to rest. Detached, it
// stops its routines and plays nothing more.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Enumerator.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"

#include <cstdint>
#include <vector>

namespace ZorvaEngine
{
class Coroutine;
class WaitForEndOfFrame;
class WaitForSeconds;
} // namespace ZorvaEngine

namespace Zorva::Kits
{
class SignalBus;
}

namespace Tarvik
{
class SystemType;
}

namespace Game
{
class BattleHud;

class CharacterReactionController final : public Tarvik::Object
{
    TARVIK_CLASS(CharacterReactionController, Tarvik::Object)

public:
    static constexpr int32_t kRest = 15;
    static constexpr int32_t kIdle = 13;
    static constexpr int32_t kSecondAction = 14;
    static constexpr float kIdleSeconds = 5.0f;

    explicit CharacterReactionController(Zorva::Kits::SignalBus* bus);

    void Attach(BattleHud* window);
    void Detach();
    void QueueReaction(int32_t code);
    void TryPlay(bool restartIdle);
    static int32_t AnimationIndexFor(int32_t code);
    void OnAnimationComplete();
    void OnSignal(Tarvik::Object* signal);
    void OnHudSecondAction();

    Tarvik::Enumerator PlayRoutine();
    Tarvik::Enumerator IdleRoutine();

    bool get_IsPlaying() const { return isPlaying; }
    Tarvik::List<int32_t>* get_Pending() const { return pending; }
    ZorvaEngine::Coroutine* get_IdleRoutine() const { return idleRoutine; }
    // The signal classes the controller listens to, in the order of its table.
    static const std::vector<Tarvik::SystemType*>& SignalTypes();

    Zorva::Kits::SignalBus* signalBus = nullptr;
    BattleHud* hud = nullptr;
    bool isPlaying = false;
    Tarvik::List<int32_t>* pending = nullptr;
    ZorvaEngine::WaitForEndOfFrame* endOfFrame = nullptr;
    ZorvaEngine::WaitForSeconds* idleWait = nullptr;
    ZorvaEngine::Coroutine* playRoutine = nullptr;
    ZorvaEngine::Coroutine* idleRoutine = nullptr;

private:
    void BuildHandlerTable();
    void SubscribeAll();
    void UnsubscribeAll();
    // The reaction of each signal class, by its place in SignalTypes.
    void React(size_t type, Tarvik::Object* signal);

    Tarvik::Action<Tarvik::Object*>* m_OnSignal = nullptr;
    Tarvik::Action<>* m_OnSecond = nullptr;
};
} // namespace Game
