#pragma once
// The booster charge bar of the battle HUD. The board fills a counter towards a target; the ring shows the
// ratio as a radial fill with a marker at its tip, and once the target is reached the button is ready: it
// shows, pulses every five seconds, and a tap asks the game for the booster. The presenter turns the
// board's two signals and the HUD's tap into calls on the HUD, which forwards them to the button.

#include "game/board/config/GameSignals.h"

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Enumerator.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace ZorvaEngine
{
class Animator;
class Coroutine;
class GameObject;
class Renderer;
class Transform;
namespace UI
{
class Button;
class Image;
} // namespace UI
} // namespace ZorvaEngine

namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class BattleHud;
class GameItem;

// The board reveals the charge bar after a delay in seconds.
class BoosterRevealSignal final : public SignalBase
{
    TARVIK_CLASS(BoosterRevealSignal, SignalBase)

public:
    BoosterRevealSignal() = default;
    explicit BoosterRevealSignal(float delay) : Delay(delay) {}
    float get_Delay() const { return Delay; }

    float Delay = 0.0f;
};

class ChargeProgressSignal final : public SignalBase
{
    TARVIK_CLASS(ChargeProgressSignal, SignalBase)

public:
    ChargeProgressSignal() = default;
    ChargeProgressSignal(int32_t target, float current) : Target(target), Current(current) {}

    int32_t Target = 0;
    float Current = 0.0f;
};

class BoosterChargeRing : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(BoosterChargeRing, ZorvaEngine::MonoBehaviour)

public:
    static constexpr float kFillSeconds = 0.3f;
    // Above this and not full, the ring stops short of looking full.
    static constexpr float kAlmostFull = 0.95f;
    static constexpr float kNothing = 0.01f;
    static constexpr const char* kFullLog = "Booster charge full";

    BoosterChargeRing() = default;

    void SetProgress(int32_t target, float current);
    void SetFill(float value);
    void OnFillTweenComplete(bool full);

    ZorvaEngine::UI::Image* fillImage = nullptr;
    ZorvaEngine::Transform* marker = nullptr;
    ZorvaEngine::Renderer* glow = nullptr;
};

class BoosterChargeButton : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(BoosterChargeButton, ZorvaEngine::MonoBehaviour)

public:
    static constexpr const char* kReadyTrigger = "ready";
    static constexpr const char* kRevealTrigger = "reveal";
    static constexpr const char* kPulseTrigger = "pulse";
    static constexpr float kPulseSeconds = 5.0f;

    BoosterChargeButton() = default;

    void add_Clicked(Tarvik::Action<>* handler) { Tarvik::AddHandler(Clicked, handler); }
    void remove_Clicked(Tarvik::Action<>* handler) { Tarvik::RemoveHandler(Clicked, handler); }

    void OnEnable();
    void OnDisable();
    void OnButtonClick();
    void SetProgress(int32_t target, float current);
    void PlayReveal(float delay);
    void SetReady(bool value);
    void SetMarkerActive(bool active);

    Tarvik::Enumerator PulseRoutine();
    Tarvik::Enumerator RevealRoutine(float delay);

    Tarvik::Action<>* Clicked = nullptr;
    BoosterChargeRing* ring = nullptr;
    ZorvaEngine::UI::Button* button = nullptr;
    ZorvaEngine::Animator* animator = nullptr;
    ZorvaEngine::GameObject* readyObjectA = nullptr;
    ZorvaEngine::GameObject* readyObjectB = nullptr;
    ZorvaEngine::GameObject* revealObjectA = nullptr;
    ZorvaEngine::GameObject* revealObjectB = nullptr;
    ZorvaEngine::GameObject* markerObject = nullptr;
    float revealHoldSeconds = 0.0f;
    bool ready = false;

private:
    void StopPulse();

    ZorvaEngine::Coroutine* m_Pulse = nullptr;
};

class BoosterChargePresenter final : public Tarvik::Object
{
    TARVIK_CLASS(BoosterChargePresenter, Tarvik::Object)

public:
    // The kind of the item a tap on the ready bar asks for.
    static constexpr int32_t kRewardKind = 7;
    static constexpr const char* kReadySound = "booster_charge_ready";

    void Initialize(BattleHud* hudView);
    void Dispose();
    void ResetView();
    void OnRevealSignal(BoosterRevealSignal* signal);
    void OnProgressSignal(ChargeProgressSignal* signal);
    void OnViewClicked();

    Zorva::Kits::SignalBus* signalBus = nullptr;
    BattleHud* view = nullptr;
    GameItem* rewardItem = nullptr;

private:
    Tarvik::Action<BoosterRevealSignal*>* m_Reveal = nullptr;
    Tarvik::Action<ChargeProgressSignal*>* m_Progress = nullptr;
    Tarvik::Action<>* m_Clicked = nullptr;
};
} // namespace Game
