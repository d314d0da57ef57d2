/*
 * Picks which of two periods applies, counts down to its end in whole seconds and shows the result
 * on the text, the button and the ready and waiting objects. Setting a period leads through
 * Restart, which takes the target and the current time, to the Countdown coroutine, and each pass
 * of that goes through ShowRemaining. OnEnable and OnDisable start and stop the same coroutine and
 * add and remove the click listener. With two periods, the first has to be set before the second,
 * because the choice reads the first one's end as soon as a second exists.
 */
#include "game/ui/shop/OfferTimerWidget.h"

#include "game/boot/profile/ProfileRecords.h"
#include "game/meta/GameTime.h"
#include "game/meta/TimeFormat.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/GameObject.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Button.h"

#include "Tarvik/Registration.h"

#include <algorithm>

namespace Game
{
using ZorvaEngine::Events::EventCallback;
using ZorvaEngine::UI::Button;

void OfferTimerWidget::set_FirstPeriod(TimeWindow* period)
{
    firstPeriod = period;
    Restart();
}

void OfferTimerWidget::set_SecondPeriod(TimeWindow* period)
{
    secondPeriod = period;
    Restart();
}

// With now at 100, a first end at 160 and a second at 130, the answer is false and the second
// applies; with the first end at 90 it is already past, so the first applies whatever the second
// says. Equal ends that are still ahead pick the second, which gives the same target.
bool OfferTimerWidget::IsFirstPeriodCurrent()
{
    if (secondPeriod == nullptr)
        return true;
    const Tarvik::DateTime first = Tarvik::Ref<TimeWindow>(firstPeriod)->End;
    if (first.Ticks() < GameTime::Now().Ticks())
        return true;
    return first.Ticks() < secondPeriod->End.Ticks();
}

void OfferTimerWidget::Restart()
{
    TimeWindow* period = IsFirstPeriodCurrent() ? firstPeriod : secondPeriod;
    // Both times are stored before the coroutine starts, since Countdown subtracts them.
    target = Tarvik::Ref<TimeWindow>(period)->End;
    now = GameTime::Now();
    // The old coroutine has to stop first, or two loops would write to the same text and button.
    if (countdown != nullptr)
        StopCoroutine(countdown);
    if (get_isActiveAndEnabled())
        StartCountdown();
}

void OfferTimerWidget::StartCountdown()
{
    countdown = StartCoroutine(static_cast<Tarvik::IEnumerator*>(Countdown()));
}

Tarvik::Enumerator OfferTimerWidget::Countdown()
{
    // Integer division drops the fraction: 90.7 seconds ahead start the count at 90.
    int32_t secondsLeft = static_cast<int32_t>((target - now)._ticks / Tarvik::DateTime::kTicksPerSecond);
    while (secondsLeft > 0)
    {
        --secondsLeft;
        ShowRemaining(Tarvik::TimeSpan{secondsLeft * Tarvik::DateTime::kTicksPerSecond});
        co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(1.0f);
    }
    // A target already past shows zero, not the time since.
    ShowRemaining(Tarvik::TimeSpan{std::max<int32_t>(secondsLeft, 0) * Tarvik::DateTime::kTicksPerSecond});
}

void OfferTimerWidget::ShowRemaining(Tarvik::TimeSpan span)
{
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(timeText)->set_text(TimeFormat::FormatDurationShort(span));
    const bool ready = span.TotalSeconds() <= 0.0;
    Tarvik::Ref<Button>(claimButton)->set_interactable(ready);
    Tarvik::Ref<ZorvaEngine::GameObject>(readyObject)->SetActive(ready);
    Tarvik::Ref<ZorvaEngine::GameObject>(waitingObject)->SetActive(!ready);
}

void OfferTimerWidget::OnEnable()
{
    // Created once and kept, so that OnDisable removes the very object that was added here.
    if (m_ClaimCall == nullptr)
        m_ClaimCall = EventCallback::Create<EventCallback>(this, &OfferTimerWidget::OnClaimClicked);
    Tarvik::Ref<Button>(claimButton)->get_onClick()->AddListener(m_ClaimCall);
    if (countdown != nullptr)
        StopCoroutine(countdown);
    StartCountdown();
}

void OfferTimerWidget::OnDisable()
{
    if (ZorvaEngine::Object::op_Implicit(claimButton) && m_ClaimCall != nullptr)
        claimButton->get_onClick()->RemoveListener(m_ClaimCall);
    if (countdown != nullptr)
        StopCoroutine(countdown);
}

void OfferTimerWidget::OnClaimClicked()
{
    // Disabled before the event is raised, so a handler that switches the button on again is not
    // overruled afterwards.
    Tarvik::Ref<Button>(claimButton)->set_interactable(false);
    if (Claimed != nullptr)
        Claimed->Invoke();
}
} // namespace Game

TARVIK_REGISTER(Game::OfferTimerWidget, Game::kGameImage, "Game", "OfferTimerWidget")
{
    using Game::OfferTimerWidget;
    r.Constructor<>();
    r.Field("firstPeriod", &OfferTimerWidget::firstPeriod);
    r.Field("secondPeriod", &OfferTimerWidget::secondPeriod);
    r.Field("readyObject", &OfferTimerWidget::readyObject);
    r.Field("waitingObject", &OfferTimerWidget::waitingObject);
    r.Field("claimButton", &OfferTimerWidget::claimButton);
    r.Field("timeText", &OfferTimerWidget::timeText);
    r.Method("add_Claimed", &OfferTimerWidget::add_Claimed);
    r.Method("remove_Claimed", &OfferTimerWidget::remove_Claimed);
    r.Method("get_FirstPeriod", &OfferTimerWidget::get_FirstPeriod);
    r.Method("get_SecondPeriod", &OfferTimerWidget::get_SecondPeriod);
    r.Method("set_FirstPeriod", &OfferTimerWidget::set_FirstPeriod);
    r.Method("set_SecondPeriod", &OfferTimerWidget::set_SecondPeriod);
    r.Method("IsFirstPeriodCurrent", &OfferTimerWidget::IsFirstPeriodCurrent);
    r.Method("Restart", &OfferTimerWidget::Restart);
    r.Method("ShowRemaining", &OfferTimerWidget::ShowRemaining);
    r.Method("OnEnable", &OfferTimerWidget::OnEnable);
    r.Method("OnDisable", &OfferTimerWidget::OnDisable);
    r.Method("OnClaimClicked", &OfferTimerWidget::OnClaimClicked);
}
