/*
 * Shows content download progress on a loading screen and in a popup with an animated character.
 * Both subscribe to two signals on a shared bus while enabled: one carries package counts and
 * becomes a text, the other carries a fraction and moves a bar through a tween. Both also keep the
 * device's screen awake from enable to disable. The popup's character runs apart from the signals:
 * PlayCharacterAsync starts an animation and its task ends once that animation has completed.
 */
#include "game/ui/battle/LoadingScreens.h"

#include "game/board/config/GameSignals.h"
#include "game/meta/AudioManager.h"
#include "game/ui/windows/LockCounter.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Localization/LocalizationTable.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "Platform/Kits/Skeleton/SkeletonGraphic.h"
#include "Platform/Kits/Tweening/TweenKit.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Vector3.h"
#include "packages/ui/Core/Text.h"
#include "packages/ui/Image.h"
#include "packages/ui/Slider.h"

#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
using Zorva::Kits::SignalBus;
using Zorva::Kits::TweenKit;

namespace
{
// The never-dim and the system setting of the screen's sleep timeout.
constexpr int32_t kNeverSleep = -1;
constexpr int32_t kSystemSetting = -2;

// Takes the caller's field by reference, so a bus resolved from the project context is stored
// there and reused; one set beforehand is kept. OnDisable relies on that stored field to find the
// bus it subscribed to.
SignalBus* BusOf(SignalBus*& bus)
{
    if (bus == nullptr && Zorva::Kits::ProjectContext::HasInstance())
        bus = Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<SignalBus>();
    return Tarvik::Ref<SignalBus>(bus).operator->();
}

// A full fraction jumps there; any other eases from the current value. Earlier tweens run on to their ends.
void EaseTo(Tarvik::Func<float>* current, float fraction, float seconds, Tarvik::Action<float>* setter)
{
    // Approximately rather than equality, so a fraction that misses 1 by rounding, such as
    // 0.9999999, also counts as full and gets a duration of 0.
    const bool instant = ZorvaEngine::Mathf::Approximately(fraction, 1.0f);
    TweenKit::To(current, setter, fraction, instant ? 0.0f : seconds);
}
} // namespace

// Used by both screens: 3 done of 12 gives "3/12".
Tarvik::String* CountText(int32_t done, int32_t total)
{
    return Tarvik::String::New(std::to_string(done) + "/" + std::to_string(total));
}

void LoadingScreen::OnEnable()
{
    // The handlers are made once and kept, because unsubscribing needs the same delegates that
    // were subscribed. Their presence also tells OnDisable that there is something to undo.
    if (m_CountHandler == nullptr)
    {
        m_CountHandler = Tarvik::Action<ContentPackagesSignal*>::Create(this, &LoadingScreen::OnCountProgress);
        m_FractionHandler = Tarvik::Action<ContentProgressSignal*>::Create(this, &LoadingScreen::OnFractionProgress);
    }
    ZorvaEngine::Screen::set_sleepTimeout(kNeverSleep);
    SignalBus* bus = BusOf(signalBus);
    bus->Subscribe<ContentPackagesSignal>(m_CountHandler);
    bus->Subscribe<ContentProgressSignal>(m_FractionHandler);
    // The opening state: the bar is hidden and empty and the preparing indicator stands in for it
    // until the first fraction arrives.
    Tarvik::Ref<ZorvaEngine::GameObject>(barGroup)->SetActive(false);
    Tarvik::Ref<ZorvaEngine::UI::Image>(fillImage)->set_fillAmount(0.0f);
    // The key may be unset; the check keeps a null key from being converted.
    Tarvik::Ref<ZorvaEngine::UI::Text>(label)->set_text(
        Zorva::Kits::LocalizationTable::Text(labelKey == nullptr ? "" : labelKey->ToUtf8().c_str()));
    Tarvik::Ref<ZorvaEngine::GameObject>(preparingIndicator)->SetActive(true);
}

void LoadingScreen::OnDisable()
{
    // Comes before the early return, so the system's sleep setting is given back on every disable.
    ZorvaEngine::Screen::set_sleepTimeout(kSystemSetting);
    if (m_CountHandler == nullptr)
        return;
    // The engine's own check is used instead of a null test, as the label may already be destroyed
    // when the screen is torn down. The text replaces the last package count, which was written to
    // the same label.
    if (ZorvaEngine::Object::op_Implicit(label))
        label->set_text(Zorva::Kits::LocalizationTable::Text(labelKey == nullptr ? "" : labelKey->ToUtf8().c_str()));
    // Reads the field directly and not through BusOf, so disabling never resolves a bus that was
    // not used.
    if (signalBus != nullptr)
    {
        signalBus->Unsubscribe<ContentPackagesSignal>(m_CountHandler);
        signalBus->Unsubscribe<ContentProgressSignal>(m_FractionHandler);
    }
    // Raised last, when the screen no longer listens to the bus. A disable without an earlier
    // enable returns above and does not raise it.
    if (Closed != nullptr)
        Closed->Invoke();
}

// The count overwrites the localized text in the label, as the screen has one label for both.
void LoadingScreen::OnCountProgress(ContentPackagesSignal* signal)
{
    Tarvik::Ref<ContentPackagesSignal> counts(signal);
    Tarvik::Ref<ZorvaEngine::UI::Text>(label)->set_text(CountText(counts->Done, counts->ToDownload));
}

void LoadingScreen::OnFractionProgress(ContentProgressSignal* signal)
{
    // Repeated for every fraction; after the first one the two calls leave the objects as they
    // are.
    Tarvik::Ref<ZorvaEngine::GameObject>(preparingIndicator)->SetActive(false);
    Tarvik::Ref<ZorvaEngine::GameObject>(barGroup)->SetActive(true);
    EaseTo(Tarvik::Func<float>::Create(this, &LoadingScreen::GetFill),
           Tarvik::Ref<ContentProgressSignal>(signal)->Progress, kFillSeconds,
           Tarvik::Action<float>::Create(this, &LoadingScreen::SetFill));
}

// The tween takes its starting value from here, so a new fraction continues from where the bar
// stands instead of from 0.
float LoadingScreen::GetFill()
{
    return Tarvik::Ref<ZorvaEngine::UI::Image>(fillImage)->get_fillAmount();
}

void LoadingScreen::SetFill(float value)
{
    Tarvik::Ref<ZorvaEngine::UI::Image>(fillImage)->set_fillAmount(value);
}

void DownloadPopup::OnEnable()
{
    if (m_CountHandler == nullptr)
    {
        m_CountHandler = Tarvik::Action<ContentPackagesSignal*>::Create(this, &DownloadPopup::OnCountProgress);
        m_FractionHandler = Tarvik::Action<ContentProgressSignal*>::Create(this, &DownloadPopup::OnFractionProgress);
    }
    AudioManager::PlaySound(Tarvik::String::New(kOpenSound), 0, 1.0f);
    ZorvaEngine::Screen::set_sleepTimeout(kNeverSleep);
    Tarvik::Ref<ZorvaEngine::UI::Slider> bar(slider);
    // Set straight to 0 without a tween, and hidden, so an earlier download's position is not seen
    // on reopening. The first fraction signal shows the bar.
    bar->set_value(0.0f);
    bar->get_gameObject()->SetActive(false);
    SignalBus* bus = BusOf(signalBus);
    bus->Subscribe<ContentPackagesSignal>(m_CountHandler);
    bus->Subscribe<ContentProgressSignal>(m_FractionHandler);
    auto* rect = Tarvik::Cast<ZorvaEngine::RectTransform>(
        Tarvik::Ref<Zorva::Kits::Skeletons::SkeletonGraphic>(character)->get_transform());
    // Fits the character to its rectangle: a rect half as high as kCharacterHeight gives a scale
    // of 0.5 on all axes. The rect is in local space and does not change with the scale, so doing
    // this on every enable does not add up.
    const float s = rect->get_rect().get_height() / kCharacterHeight;
    rect->set_localScale(ZorvaEngine::Vector3(s, s, s));
}

void DownloadPopup::OnDisable()
{
    ZorvaEngine::Screen::set_sleepTimeout(kSystemSetting);
    if (m_CountHandler == nullptr)
        return;
    if (signalBus != nullptr)
    {
        signalBus->Unsubscribe<ContentPackagesSignal>(m_CountHandler);
        signalBus->Unsubscribe<ContentProgressSignal>(m_FractionHandler);
    }
    // Hidden again so the next opening does not show an old count. The check covers a text
    // destroyed before the popup is disabled.
    if (ZorvaEngine::Object::op_Implicit(countText))
        countText->get_gameObject()->SetActive(false);
}

void DownloadPopup::OnCountProgress(ContentPackagesSignal* signal)
{
    Tarvik::Ref<ZorvaEngine::UI::Text> text(countText);
    // The text is shown by the first count signal after opening; later ones find it active and
    // only change the words.
    if (!text->get_gameObject()->get_activeSelf())
        text->get_gameObject()->SetActive(true);
    Tarvik::Ref<ContentPackagesSignal> counts(signal);
    text->set_text(CountText(counts->Done, counts->ToDownload));
}

void DownloadPopup::OnFractionProgress(ContentProgressSignal* signal)
{
    Tarvik::Ref<ZorvaEngine::UI::Slider> bar(slider);
    bar->get_gameObject()->SetActive(true);
    // Same easing as the loading screen's, but on the slider's value and with the popup's own
    // duration.
    EaseTo(Tarvik::Func<float>::Create(this, &DownloadPopup::GetSliderValue),
           Tarvik::Ref<ContentProgressSignal>(signal)->Progress, kSliderSeconds,
           Tarvik::Action<float>::Create(this, &DownloadPopup::SetSliderValue));
}

float DownloadPopup::GetSliderValue()
{
    return Tarvik::Ref<ZorvaEngine::UI::Slider>(slider)->get_value();
}

// Lets the waiting PlayCharacter go on by releasing the counter it stored. The track entry is not
// needed, since only one pending counter is kept.
void DownloadPopup::OnCharacterAnimationDone(Zorva::Kits::Skeletons::TrackEntry*)
{
    if (m_Pending != nullptr)
        m_Pending->Release();
}

void DownloadPopup::SetSliderValue(float value)
{
    Tarvik::Ref<ZorvaEngine::UI::Slider>(slider)->set_value(value);
}

// Asking for the state the character already has plays nothing and gives a finished task, so a
// caller can await the result either way. The flag is set when an animation starts, not when it
// ends: a second show during the appear animation returns at once and does not wait for it.
Tarvik::Task* DownloadPopup::PlayCharacterAsync(bool show, bool alternative)
{
    if (shown == show)
    {
        ZorvaEngine::Debug::Log(Tarvik::String::New(std::string("Download popup: the character is already ") +
                                                    (show ? "shown" : "hidden")));
        return Tarvik::Task::get_CompletedTask();
    }
    return PlayCharacter(show, alternative);
}

Tarvik::Async<> DownloadPopup::PlayCharacter(bool show, bool alternative)
{
    shown = show;
    // The counter turns the animation's callback into something to await: acquired here, released
    // in OnCharacterAnimationDone, and its notifier is awaited below.
    LockCounter* counter = Tarvik::New<LockCounter>()->Acquire();
    // Stored before the animation starts, so the completion handler finds it. The local variable
    // keeps this call waiting on its own counter.
    m_Pending = counter;
    co_await Tarvik::Task::Delay(10);
    // Show picks the appear or disappear pair and alternative the variant in it: show with
    // alternative false plays appearAnimation.
    Tarvik::String* animation = show ? (alternative ? appearAnimationAlt : appearAnimation)
                                     : (alternative ? disappearAnimationAlt : disappearAnimation);
    Tarvik::Ref<Zorva::Kits::Skeletons::AnimationState> state(
        Tarvik::Ref<Zorva::Kits::Skeletons::SkeletonGraphic>(character)->get_AnimationState());
    // Played once on track 0, not looped. The handler is attached to this entry alone, so the idle
    // loop started later does not call it.
    Tarvik::Ref<Zorva::Kits::Skeletons::TrackEntry> entry(state->SetAnimation(0, animation, false));
    entry->add_Complete(
        Zorva::Kits::Skeletons::TrackEntry::CompleteHandler::Create(this, &DownloadPopup::OnCharacterAnimationDone));
    co_await counter->get_Notifier();
    // The idle loop replaces the finished appear animation on the same track. After a disappear
    // animation nothing more is started.
    if (show)
        state->SetAnimation(0, idleAnimation, true);
}
} // namespace Game

TARVIK_REGISTER(Game::LoadingScreen, Game::kGameImage, "Game", "LoadingScreen")
{
    using Game::LoadingScreen;
    r.Field("Closed", &LoadingScreen::Closed);
    r.Field("barGroup", &LoadingScreen::barGroup);
    r.Field("preparingIndicator", &LoadingScreen::preparingIndicator);
    r.Field("fillImage", &LoadingScreen::fillImage);
    r.Field("label", &LoadingScreen::label);
    r.Field("labelKey", &LoadingScreen::labelKey);
    r.Field("signalBus", &LoadingScreen::signalBus);
    r.Method("get_Id", &LoadingScreen::get_Id);
    r.Method("OnEnable", &LoadingScreen::OnEnable);
    r.Method("OnDisable", &LoadingScreen::OnDisable);
    r.Method("OnCountProgress", &LoadingScreen::OnCountProgress);
    r.Method("OnFractionProgress", &LoadingScreen::OnFractionProgress);
    r.Method("SetFill", &LoadingScreen::SetFill);
}

// PlayCharacterAsync is registered but PlayCharacter is not, so a call by name passes the check
// against the shown flag.
TARVIK_REGISTER(Game::DownloadPopup, Game::kGameImage, "Game", "DownloadPopup")
{
    using Game::DownloadPopup;
    r.Field("character", &DownloadPopup::character);
    r.Field("appearAnimation", &DownloadPopup::appearAnimation);
    r.Field("appearAnimationAlt", &DownloadPopup::appearAnimationAlt);
    r.Field("disappearAnimation", &DownloadPopup::disappearAnimation);
    r.Field("disappearAnimationAlt", &DownloadPopup::disappearAnimationAlt);
    r.Field("idleAnimation", &DownloadPopup::idleAnimation);
    r.Field("slider", &DownloadPopup::slider);
    r.Field("countText", &DownloadPopup::countText);
    r.Field("signalBus", &DownloadPopup::signalBus);
    r.Field("shown", &DownloadPopup::shown);
    r.Method("get_Id", &DownloadPopup::get_Id);
    r.Method("get_FixedFactor", &DownloadPopup::get_FixedFactor);
    r.Method("OnEnable", &DownloadPopup::OnEnable);
    r.Method("OnDisable", &DownloadPopup::OnDisable);
    r.Method("OnCountProgress", &DownloadPopup::OnCountProgress);
    r.Method("OnFractionProgress", &DownloadPopup::OnFractionProgress);
    r.Method("SetSliderValue", &DownloadPopup::SetSliderValue);
    r.Method("OnCharacterAnimationDone", &DownloadPopup::OnCharacterAnimationDone);
    r.Method("PlayCharacterAsync", &DownloadPopup::PlayCharacterAsync);
}
