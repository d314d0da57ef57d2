#pragma once
// The countdown of a timed offer (the shop's free gift): it counts once a second in game time to the time of
// the period that applies and turns its claim button on when that time has come. The owner sets one or two
// periods (the profile's offer windows; the time counted to is each window's end) and restarts it; a tap
// disables the button, so one ready period cannot be claimed twice, and raises Claimed. The widget decides
// nothing about the reward.

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/CommonClasses.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Enumerator.h"

#include <cstdint>

namespace ZorvaEngine
{
class Coroutine;
class GameObject;
namespace Events
{
class EventCallback;
}
namespace UI
{
class Button;
}
} // namespace ZorvaEngine

namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class TimeWindow;

class OfferTimerWidget final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(OfferTimerWidget, ZorvaEngine::MonoBehaviour)

public:
    OfferTimerWidget() = default;

    void add_Claimed(Tarvik::Action<>* h) { Tarvik::AddHandler(Claimed, h); }
    void remove_Claimed(Tarvik::Action<>* h) { Tarvik::RemoveHandler(Claimed, h); }
    TimeWindow* get_FirstPeriod() const { return firstPeriod; }
    TimeWindow* get_SecondPeriod() const { return secondPeriod; }
    // Each stores the period and restarts.
    void set_FirstPeriod(TimeWindow* period);
    void set_SecondPeriod(TimeWindow* period);

    // The first period unless a second one ends earlier while the first is still ahead.
    bool IsFirstPeriodCurrent();
    // Takes the applying period's time and now, and counts again (only while active and enabled).
    // NullReferenceException without a first period.
    void Restart();
    void ShowRemaining(Tarvik::TimeSpan span);

    void OnEnable();
    void OnDisable();
    void OnClaimClicked();

    Tarvik::Action<>* Claimed = nullptr;
    TimeWindow* firstPeriod = nullptr;
    TimeWindow* secondPeriod = nullptr;
    ZorvaEngine::GameObject* readyObject = nullptr;
    ZorvaEngine::GameObject* waitingObject = nullptr;
    ZorvaEngine::UI::Button* claimButton = nullptr;
    Zorva::Text::RGX_TextBase* timeText = nullptr;
    Tarvik::DateTime now{};
    Tarvik::DateTime target{};
    ZorvaEngine::Coroutine* countdown = nullptr;

private:
    void StartCountdown();
    Tarvik::Enumerator Countdown();

    ZorvaEngine::Events::EventCallback* m_ClaimCall = nullptr;
};
} // namespace Game
